// The transport rail over a session whose audio engine runs on the null device: Play and
// Stop, the labels that follow the session, routing, and the engine's warning strip.

#include "TransportFixture.h"

#include "support/DrawnText.h"

#include "Veltrane/Audio/ZaveAudioEngine.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Platform/NullAudioDevice.h"

#include "Veltrane/Teacher/TeacherExperience.h"

#include "Common/Files.h"
#include "Session/SessionAccess.h"

#include <QQmlProperty>
#include <QSettings>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cmath>
#include <functional>

using namespace transporttest;

namespace {

// Three root properties steer the rail from a test. An empty currentTool sets showsZaveTools, as
// on the shell; a name such as "tempo" makes it a tool page's rail. With handsOver false openTool
// is null, so no host takes the tools; with it true they collect in handed. concat assigns a new
// array, because changing the old one in place would not notify bindings.
const char* const railScene = R"(
Item {
    id: root
    property QtObject session
    property string currentTool: ""
    property bool handsOver: false
    property var handed: []
    Rectangle { anchors.fill: parent; color: ZaveStyle.pageFace }
    TransportRail {
        objectName: "rail"
        width: parent.width
        session: root.session
        currentTool: root.currentTool
        showsZaveTools: root.currentTool === ""
        openTool: root.handsOver ? function (tool) { root.handed = root.handed.concat([tool]) } : null
    }
}
)";

// A machine without an output device: the audio session plays to the null route and says why.
class NoOutputDevice final : public platform::AudioBackend {
public:
    // The backend keeps a reference, so the clock has to outlive it and the devices it makes.
    explicit NoOutputDevice(common::Clock& clock) : m_clock(clock) {}
    platform::AudioOutputRoute defaultOutput(bool) override {
        platform::AudioOutputRoute route;
        route.name = QStringLiteral("No output");
        // The session passes this text on as the reason;
        // PlayWithNoOutputDeviceSaysSoAtOnceAndStaysPlay expects it at the head of the warning's
        // help detail.
        route.problem = QStringLiteral("No audio output device was found.");
        return route;
    }
    std::unique_ptr<platform::AudioDevice> makeOutput(const platform::AudioOutputRoute&,
                                                      const platform::AudioStreamFormat& format) override {
        // A device is still handed out, in the format asked for, so the absence of an output is
        // told through the route's problem and not through a null pointer.
        return std::make_unique<platform::NullAudioDevice>(format, m_clock);
    }
    // The audio system itself counts as present; what is lacking is a device in it.
    bool isAvailable() const override { return true; }

private:
    common::Clock& m_clock;
};

// Sound heard on the null device: the loudest sample the graph has written, and how often the
// devices were read.
struct Heard {
    // Both values are atomic so that a test can poll them while a device writes its blocks.
    std::atomic<float> peak{0};
    std::atomic<int> deviceReads{0};
};

// Wraps a NullAudioDevice and stands between it and the real callback. It registers itself as the
// device's callback, passes each block on, then measures what came back. The callback base is
// private because only the wrapped device should call process.
class ListeningDevice final : public platform::AudioDevice, private platform::AudioIOCallback {
public:
    ListeningDevice(const platform::AudioStreamFormat& format, common::Clock& clock, Heard& heard)
        : m_device(format, clock), m_heard(heard) {}
    QString name() const override { return m_device.name(); }
    // It reports a real device although the one inside is null, so playing through it counts as
    // playing to a working card.
    bool isNull() const override { return false; }
    platform::AudioStreamFormat format() const override { return m_device.format(); }
    void start(platform::AudioIOCallback* callback) override {
        // The callback is stored before the device starts, since process uses it without a null
        // check and the first block may come as soon as the device runs.
        m_callback = callback;
        m_device.start(this);
    }
    void stop() override { m_device.stop(); }
    bool isRunning() const override { return m_device.isRunning(); }

private:
    void process(const platform::AudioBlockTime& time, const float* const* input, int inputChannels,
                 float* const* output, int channels, int frames) noexcept override {
        // The callback has to run first: it fills the output that the loop below scans.
        m_callback->process(time, input, inputChannels, output, channels, frames);
        // The scan begins from the stored peak, so the value can rise but never fall. Blocks that
        // reach 0.2, 0.5 and 0.3 leave 0.5.
        float peak = m_heard.peak.load();
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                peak = std::max(peak, std::abs(output[c][i]));
        // The load above and this store are separate steps, which gives the right maximum as long
        // as one device at a time writes to the same Heard.
        m_heard.peak.store(peak);
    }
    platform::NullAudioDevice m_device;
    Heard& m_heard;
    platform::AudioIOCallback* m_callback = nullptr;
};

// A sound card that works, heard through the null device on the test's clock.
class ListeningBackend final : public platform::AudioBackend {
public:
    ListeningBackend(common::Clock& clock, Heard& heard) : m_clock(clock), m_heard(heard) {}
    platform::AudioOutputRoute defaultOutput(bool) override {
        // Counting here shows when the session first asks about devices;
        // TheFirstPlayAfterTheStartSounds expects 0 after the first frame and 1 after warming.
        m_heard.deviceReads.fetch_add(1);
        platform::AudioOutputRoute route;
        route.name = QStringLiteral("Test card");
        route.sampleRate = 48000;
        // Clearing isNull marks this as a route to a card, unlike the route NoOutputDevice
        // returns, and problem stays unset so there is nothing to warn about.
        route.isNull = false;
        route.device = 1;
        return route;
    }
    std::unique_ptr<platform::AudioDevice> makeOutput(const platform::AudioOutputRoute&,
                                                      const platform::AudioStreamFormat& format) override {
        // Devices made by this backend share one Heard, so the peak covers the whole run even if
        // the output is made more than once.
        return std::make_unique<ListeningDevice>(format, m_clock, m_heard);
    }
    bool isAvailable() const override { return true; }

private:
    common::Clock& m_clock;
    Heard& m_heard;
};

// The engine and session are started before the scene is shown, because the rail is bound to the
// session. Tests that need another backend or scene drop these and build them again in the same
// order.
class TransportRail : public TransportTest {
protected:
    void SetUp() override {
        startOnTheEngine();
        show(railScene, QSize(560, 160));
    }
    // Runs `check` in every theme at each of `sizes`, told where it stands.
    void inEveryLook(std::initializer_list<ZaveTextSize> sizes, const std::function<void(const std::string&)>& check) {
        // The appearance is shared and is not put back here: after the loops the last size and the
        // last theme stay in force, so a test that goes on in a particular look has to set it
        // again.
        for (ZaveTextSize size : sizes) {
            ZaveAppearance::shared()->setTextSize(size);
            for (Theme theme : everyTheme) {
                ZaveAppearance::shared()->setSelectedTheme(theme);
                // Settling before the check lets bindings and layout catch up with the new look;
                // without it the check could measure the previous one.
                scene->settle();
                check(styletest::themeName(theme) + std::string(" at ") + zavetextsize::name(size).toStdString());
            }
        }
    }
    bool shown(const char* objectName) const {
        // False covers both an item that was never made and one that exists but is hidden.
        // isVisible also takes hidden ancestors into account, so a key inside a hidden strip is
        // not shown.
        auto* found = scene->tryFind(QString::fromUtf8(objectName), scene->window().contentItem());
        return found && found->isVisible();
    }
};

TEST_F(TransportRail, PlayStartsThePlanAndStopStopsIt) {
    ASSERT_NE(engine(), nullptr);
    // The accessible name says more than the drawn text: "Play musical layers" for Play and "Stop
    // music and release all keys" for Stop, so the two are checked separately.
    EXPECT_EQ(accessibleName(QStringLiteral("transport.primary")), QStringLiteral("Play musical layers"));
    click(QStringLiteral("transport.primary"));
    EXPECT_TRUE(engine()->isTransportRunning());
    EXPECT_EQ(text(QStringLiteral("transport.primary")), QStringLiteral("Stop"));
    EXPECT_EQ(accessibleName(QStringLiteral("transport.primary")), QStringLiteral("Stop music and release all keys"));
    // The same key is pressed again, so this press has to act as Stop because the transport is
    // running.
    click(QStringLiteral("transport.primary"));
    EXPECT_FALSE(engine()->isTransportRunning());
    EXPECT_EQ(text(QStringLiteral("transport.primary")), QStringLiteral("Play"));
}

// As in the app: the audio session reads no device until the first frame is up and the
// session warms the audio; the first Play after that sounds.
TEST_F(TransportRail, TheFirstPlayAfterTheStartSounds) {
    // The first pass warms the audio before Play, the second lets Play itself be the first use of
    // the audio. Sound has to come either way.
    for (const bool warmed : {true, false}) {
        SCOPED_TRACE(warmed ? "warmed after the first frame" : "played before any warming");
        // SetUp has already built a scene and session on its own backend. The scene goes first
        // because it is bound to the session, then both are rebuilt on the listening backend.
        scene.reset();
        session.reset();
        Heard heard;
        // The empty braces pass no engines of the test's own, and onFirstUse puts off reading the
        // devices, which the check after show relies on.
        startOnTheEngine(std::make_unique<ListeningBackend>(clock, heard), {}, platform::AudioSession::Start::onFirstUse);
        show(railScene, QSize(560, 160));
        EXPECT_EQ(heard.deviceReads.load(), 0) << "the first frame opened the audio system";
        if (warmed) {
            session->warmUpAudio();
            EXPECT_EQ(heard.deviceReads.load(), 1);
        }
        click(QStringLiteral("transport.primary"));
        ASSERT_TRUE(engine()->isTransportRunning());
        // An empty message means the engine found a usable route, so silence further down could
        // not be blamed on a missing device.
        EXPECT_TRUE(session->audioMessage().isEmpty()) << session->audioMessage().toStdString();
        // At most 40 steps of 50 ms, two seconds on the test's clock, and the loop ends as soon as
        // a sample reaches 0.01. The clock moves only when advanced, so nothing here waits in real
        // time.
        for (int step = 0; step < 40 && heard.peak.load() < 0.01f; ++step) {
            clock.advance(std::chrono::milliseconds(50));
            // Events are run after each step so that work queued by the new time is done before
            // the peak is read again.
            QCoreApplication::processEvents();
        }
        EXPECT_GT(heard.peak.load(), 0.01f) << "the first Play was silent";
        click(QStringLiteral("transport.primary"));
        EXPECT_FALSE(engine()->isTransportRunning());
    }
}

TEST_F(TransportRail, AnythingSoundingMakesThePrimaryKeyAStop) {
    engine()->setAuditioning(true);
    scene->settle();
    EXPECT_EQ(text(QStringLiteral("transport.primary")), QStringLiteral("Stop"));
    // The audition ends before the microphone opens, so the second Stop rests on the microphone
    // alone.
    engine()->setAuditioning(false);
    session->editCore([](VTSessionCore& core) { core.microphoneActive = true; });
    scene->settle();
    EXPECT_EQ(text(QStringLiteral("transport.primary")), QStringLiteral("Stop"));
}

// Stem and take players whose state a test sets.
class StemsPlaying final : public SessionStemPlayer {
public:
    // Stopping changes nothing here: playing moves only when the test sets it, so the label is
    // judged against a state the test fully controls.
    void stop() override {}
    bool isPlaying() const override { return playing; }
    QString status() const override { return {}; }
    // A plain field, so setting it tells nobody; the test has to emit changed() afterwards for the
    // rail to look again.
    bool playing = false;
};

class TakePlaying final : public SessionRecordingPlayer {
public:
    void stop() override {}
    // A take is playing exactly when an id is set, so there is no separate flag to keep in step.
    // As with the stem player, the test emits changed() itself.
    std::optional<QUuid> playingID() const override { return playing; }
    std::optional<QUuid> playing;
};

// Puts players and a recorder of the test's own into the session, so that a source of sound can be
// switched on without real playback or capture.
class TransportRailSources : public TransportTest {
protected:
    void SetUp() override {
        SessionEngines engines;
        auto stemPlayer = std::make_unique<StemsPlaying>();
        auto recorder = std::make_unique<StateRecorder>();
        auto takePlayer = std::make_unique<TakePlaying>();
        // The raw pointers are taken before the moves below, which leave the unique_ptrs empty.
        stems = stemPlayer.get();
        capture = recorder.get();
        takes = takePlayer.get();
        engines.stemPlayer = std::move(stemPlayer);
        engines.recorder = std::move(recorder);
        engines.recordingPlayer = std::move(takePlayer);
        // Ownership of the three objects goes with engines; the fixture keeps plain pointers to
        // steer them.
        startOnTheEngine(nullptr, std::move(engines));
        show(railScene, QSize(560, 160));
    }
    void setRecorder(SessionRecorder::State state) {
        // The state is set before the signal, so a listener that reads it on changed() sees the
        // new one.
        capture->current = state;
        emit capture->changed();
    }

    // These three do not own what they point to; the objects were handed over in SetUp.
    StemsPlaying* stems = nullptr;
    StateRecorder* capture = nullptr;
    TakePlaying* takes = nullptr;
};

// Every source of sound or capture, each alone, turns Play into Stop, and Play comes back when
// it ends; a recorder that is idle, saved or failed does not.
TEST_F(TransportRailSources, EverySourceOfSoundMakesThePrimaryKeyAStop) {
    using State = SessionRecorder::State;
    struct Source {
        const char* name;
        // Called with true to begin the source and with false to end it, so one loop can drive
        // them all alike.
        std::function<void(bool)> set;
    };
    // Makes a setter for one recorder state. Switching off always goes to idle, so the state under
    // test does not run on into the next source.
    auto recorderIn = [this](State state) {
        return [this, state](bool on) { setRecorder(on ? state : State::idle); };
    };
    // The engine and session sources go through their own setters or editCore, while the stem and
    // take players are plain fields followed by a changed() signal. Each entry touches a single
    // source, so a Stop label can be traced to it.
    const Source sources[] = {
        {"the transport", [this](bool on) { engine()->setTransportRunning(on); }},
        {"an audition", [this](bool on) { engine()->setAuditioning(on); }},
        {"a keyboard note", [this](bool on) { engine()->setSoundingKeyboardNotes(on ? std::set<int>{60} : std::set<int>{}); }},
        {"the stem player", [this](bool on) { stems->playing = on; emit stems->changed(); }},
        {"a stem playback waiting to start",
         [this](bool on) {
             // Here nothing plays yet: a pending playback with a fresh id is enough to turn the
             // key into Stop.
             session->setPendingAudioPlayback(on ? std::optional(ZaveSession::PendingAudioPlayback{QUuid::createUuid(), {}})
                                                 : std::nullopt);
         }},
        {"the recorder asking for the microphone", recorderIn(State::requestingPermission)},
        {"the recorder preparing", recorderIn(State::preparing)},
        {"the recorder recording", recorderIn(State::recording)},
        {"the recorder stopping", recorderIn(State::stopping)},
        {"the recorder saving", recorderIn(State::saving)},
        {"the microphone", [this](bool on) { session->editCore([on](VTSessionCore& core) { core.microphoneActive = on; }); }},
        {"the take player", [this](bool on) { takes->playing = on ? std::optional(QUuid::createUuid()) : std::nullopt; emit takes->changed(); }},
    };
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        // An assertion, because a Stop left over from the source before would make the check after
        // set(true) pass for the wrong reason.
        ASSERT_EQ(text(QStringLiteral("transport.primary")), QStringLiteral("Play"));
        source.set(true);
        scene->settle();
        EXPECT_EQ(text(QStringLiteral("transport.primary")), QStringLiteral("Stop"));
        EXPECT_EQ(accessibleName(QStringLiteral("transport.primary")), QStringLiteral("Stop music and release all keys"));
        source.set(false);
        scene->settle();
        EXPECT_EQ(text(QStringLiteral("transport.primary")), QStringLiteral("Play"));
    }
    // These two states follow a capture that has ended, so the key has to offer Play although the
    // recorder is not idle.
    for (State state : {State::saved, State::failed}) {
        SCOPED_TRACE(int(state));
        setRecorder(state);
        scene->settle();
        EXPECT_EQ(text(QStringLiteral("transport.primary")), QStringLiteral("Play"));
    }
}

TEST_F(TransportRail, LabelsFollowTheSession) {
    editTempo(92.7);
    scene->settle();
    // The label gives whole beats and cuts the fraction off: 92.7 reads as 92, where rounding
    // would give 93.
    EXPECT_EQ(accessibleName(QStringLiteral("transport.tempo")), QStringLiteral("Tempo, 92 beats per minute"));
    // The expected count is read from the session, so the test does not depend on how many layers
    // are enabled at the start.
    EXPECT_EQ(accessibleName(QStringLiteral("transport.mixer")),
              QStringLiteral("Mixer, %1 playable layers enabled").arg(session->enabledLayerCount()));
    // Toggling changes the count by one, so a label that was set once and never updated fails the
    // second comparison.
    session->toggleLayer(QStringLiteral("Drums"), &VTAudioLayer::enabled);
    scene->settle();
    EXPECT_EQ(accessibleName(QStringLiteral("transport.mixer")),
              QStringLiteral("Mixer, %1 playable layers enabled").arg(session->enabledLayerCount()));
}

// A save the disk refuses shows "Changes not saved" with Retry under the keys until a save
// succeeds; while the saved music needs recovery the strip stays away (recovery speaks for
// itself, and Retry could not save then).
TEST_F(TransportRail, AFailedSaveShowsRetryUntilASaveSucceedsButNotInRecovery) {
    // The folder is copied into the lambdas, so faults hit the session's own files and leave paths
    // elsewhere alone.
    const QString folder = root();
    auto fullDisk = [folder] {
        // The faults last as long as the returned object lives: holding it keeps the disk full,
        // and resetting it frees the disk.
        return std::make_unique<common::files::InjectedFaults>([folder](common::files::FileCall call, const QString& path) {
            using common::files::FileCall;
            // Opening, writing and renaming under the folder fail with ENOSPC. Any other call, or
            // a path outside it, gets 0, which means no fault.
            const bool writes = call == FileCall::open || call == FileCall::write || call == FileCall::rename;
            return writes && path.startsWith(folder) ? ENOSPC : 0;
        });
    };
    const auto failASave = [&](double tempo) {
        // The edit gives the save something new to write; the callers pass different tempos, 133
        // and then 134.
        session->editCore([tempo](VTSessionCore& core) { core.transport.tempoBPM = tempo; });
        session->saveNow();
        // The failure is waited for, since the save may still be under way when saveNow returns.
        waitFor([&] { return session->storageState() == StorageState::failed; });
        scene->settle();
    };
    ASSERT_FALSE(shown("transport.saveAttention"));
    auto faults = fullDisk();
    failASave(133);
    ASSERT_TRUE(shown("transport.saveAttention"));
    EXPECT_EQ(text(QStringLiteral("transport.saveAttentionText")), QStringLiteral("Changes not saved"));

    click(QStringLiteral("transport.saveRetry"));
    // The wait ends on any outcome, so the check below can tell a retry that failed again from one
    // that went through.
    waitFor([&] { return session->storageState() != StorageState::saving; });
    scene->settle();
    EXPECT_EQ(session->storageState(), StorageState::failed);
    EXPECT_TRUE(shown("transport.saveAttention")) << "the disk is still full";

    // Dropping the faults frees the disk, so the same Retry press now succeeds without a new edit.
    faults.reset();
    click(QStringLiteral("transport.saveRetry"));
    waitFor([&] { return session->storageState() == StorageState::saved; });
    scene->settle();
    EXPECT_FALSE(shown("transport.saveAttention"));

    faults = fullDisk();
    failASave(134);
    ASSERT_TRUE(shown("transport.saveAttention"));
    // No save has succeeded since the failure, so it is the need for recovery that takes the strip
    // away.
    ZaveSessionAccess::requireRecovery(*session);
    scene->settle();
    EXPECT_FALSE(shown("transport.saveAttention"));
}

// Play asks for the drum grid, dropping a chosen backing, only from the shell's rail on the
// Rhythm page with no tool shown; anywhere else it plays the backing.
TEST_F(TransportRail, PlayPrefersTheDrumGridOnlyOnTheRhythmPageWithNoTool) {
    using Sound = ZaveSession::StandaloneSound;
    // The first row meets all three conditions: the Rhythm page, an empty rail tool and no tool
    // shown. Each later row breaks exactly one of them, so a wrong result points to the condition
    // that was ignored.
    const struct {
        const char* where;
        VTDestination destination;
        const char* railTool;
        std::optional<ZaveTool> shown;
        bool drumGrid;
    } rows[] = {
        {"the Rhythm page", VTDestination::rhythm, "", std::nullopt, true},
        {"the Harmony page", VTDestination::harmony, "", std::nullopt, false},
        {"a tool sheet over the Rhythm page", VTDestination::rhythm, "", ZaveTool::mixer, false},
        {"a tool page's rail", VTDestination::rhythm, "tempo", std::nullopt, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.where);
        session->navigate(row.destination);
        session->setPresentedTool(row.shown);
        // The backing is chosen again for each row, because the drum grid row drops it.
        session->setPracticeBacking(Sound::click);
        // An empty string makes this the shell's rail, and "tempo" a tool page's rail, through the
        // bindings in railScene.
        scene->root()->setProperty("currentTool", QString::fromLatin1(row.railTool));
        scene->settle();
        click(QStringLiteral("transport.primary"));
        ASSERT_TRUE(engine()->isTransportRunning());
        // For the Rhythm page both values have to be empty, the sound that plays and the backing
        // that was chosen; elsewhere both stay at click.
        EXPECT_EQ(session->standaloneSound(), row.drumGrid ? std::nullopt : std::optional(Sound::click));
        EXPECT_EQ(session->practiceBacking(), row.drumGrid ? std::nullopt : std::optional(Sound::click));
        // Stopping brings the key back to Play, so the next row's first press starts the transport
        // and does not stop it.
        click(QStringLiteral("transport.primary"));
        EXPECT_FALSE(engine()->isTransportRunning());
    }
}

TEST_F(TransportRail, ToolKeysRouteThroughTheSessionOrTheHost) {
    // currentTool is empty and openTool is null here, so the key has to open the tool through the
    // session.
    click(QStringLiteral("transport.mixer"));
    EXPECT_EQ(session->presentedTool(), std::optional(ZaveTool::mixer));

    // On the tempo tool's own page its key does nothing; a host takes the other tools.
    session->setPresentedTool(std::nullopt);
    scene->root()->setProperty("currentTool", QStringLiteral("tempo"));
    scene->root()->setProperty("handsOver", true);
    scene->settle();
    click(QStringLiteral("transport.tempo"));
    click(QStringLiteral("transport.record"));
    // One entry after two clicks: the tempo key did nothing on its own page, and the record key
    // handed over the name "recorder". The session's presented tool stays empty because the host
    // took the request.
    EXPECT_EQ(scene->root()->property("handed").toStringList(), QStringList{QStringLiteral("recorder")});
    EXPECT_FALSE(session->presentedTool().has_value());
    // With currentTool set, showsZaveTools is false, so the rail leaves out the key for all tools.
    EXPECT_FALSE(shown("transport.allTools"));
}

TEST_F(TransportRail, AStalledFeedShowsTheEnginesWarning) {
    EXPECT_FALSE(shown("transport.attention"));
    click(QStringLiteral("transport.primary"));
    ASSERT_TRUE(engine()->isTransportRunning());
    // 100 steps of 5 ms make the same half second as the leap below, but in small steps the feed
    // keeps up. This shows that the sudden jump causes the warning, not the length of the run.
    for (int i = 0; i < 100; ++i) {
        clock.advance(std::chrono::milliseconds(5));
        QCoreApplication::processEvents();
    }
    ASSERT_FALSE(shown("transport.attention")) << "a steady run shows no warning";

    // The process is held up for half a second: the feed wakes past what it had rendered ahead.
    clock.leap(std::chrono::milliseconds(500));
    scene->settle();
    const QString stalled = QStringLiteral("Audio could not keep up. Press Play to restart.");
    EXPECT_EQ(engine()->message(), std::optional(stalled));
    // The engine stopped the transport by itself, with no press of the key, so the label has to go
    // back to Play as well.
    EXPECT_FALSE(engine()->isTransportRunning());
    ASSERT_TRUE(shown("transport.attention"));
    // The detail begins with the engine's message, then a blank line and the advice. Only its
    // beginning is compared.
    EXPECT_TRUE(QQmlProperty::read(item(QStringLiteral("transport.attentionHelp")), QStringLiteral("detail"))
                    .toString()
                    .startsWith(stalled + QStringLiteral("\n\nPress Stop, then Play")));
    EXPECT_EQ(text(QStringLiteral("transport.primary")), QStringLiteral("Play"));
    shootEveryTheme(QStringLiteral("rail-warning"));

    // Play again starts a new run, and the engine clears its message with it.
    click(QStringLiteral("transport.primary"));
    // A single press is enough after a stall, as the key already says Play.
    EXPECT_TRUE(engine()->isTransportRunning());
    EXPECT_FALSE(shown("transport.attention"));
}

// A page under the rail: the engine's warning coming and going must not move what is under the
// pointer, so a click aimed before the change lands on the same control after it.
const char* const railOverPageScene = R"(
Item {
    id: root
    property QtObject session
    property var clicked: []
    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        TransportRail { session: root.session; Layout.fillWidth: true }
        Repeater {
            model: ["first", "second"]
            ZaveSecondaryButton {
                objectName: "page." + modelData
                text: modelData
                Layout.fillWidth: true
                onClicked: root.clicked = root.clicked.concat([modelData])
            }
        }
        Item { Layout.fillHeight: true }
    }
}
)";

TEST_F(TransportRail, TheWarningComingAndGoingMovesNothingUnderThePointer) {
    scene.reset();
    // The import goes in front because this scene uses ColumnLayout and Layout. The joined string
    // is a temporary that lives to the end of the full expression, so the pointer from c_str stays
    // valid throughout the call.
    show(("import QtQuick.Layouts\n" + std::string(railOverPageScene)).c_str(), QSize(560, 360));
    for (ZaveTextSize size : {zavetextsize::standard, ZaveTextSize::accessibility5}) {
        SCOPED_TRACE(zavetextsize::name(size).toStdString());
        ZaveAppearance::shared()->setTextSize(size);
        scene->settle();
        ASSERT_FALSE(shown("transport.attention"));
        // The point is taken once, before the warning appears, and used for both clicks. It lies
        // 10 below the button's top edge, so a page pushed down by more than that would no longer
        // have "first" under it.
        const QPoint aimed = item(QStringLiteral("page.first"))->mapToScene(QPointF(20, 10)).toPoint();

        // Stopping with a message raises the warning without a stall or even a running transport.
        engine()->stopAll(QStringLiteral("Audio stopped."));
        scene->settle();
        ASSERT_TRUE(shown("transport.attention"));
        // The click goes to the stored point and not to a named item, so it would show if the
        // button had moved.
        QTest::mouseClick(&scene->window(), Qt::LeftButton, {}, aimed);
        scene->settle();
        EXPECT_EQ(scene->root()->property("clicked").toStringList(), QStringList{QStringLiteral("first")});

        // Play clears the message; the same aim still lands on the same button.
        click(QStringLiteral("transport.primary"));
        ASSERT_FALSE(shown("transport.attention"));
        QTest::mouseClick(&scene->window(), Qt::LeftButton, {}, aimed);
        scene->settle();
        EXPECT_EQ(scene->root()->property("clicked").toStringList(),
                  (QStringList{QStringLiteral("first"), QStringLiteral("first")}));
        // The transport is stopped and the list emptied, so the next text size starts from the
        // same state.
        click(QStringLiteral("transport.primary"));
        scene->root()->setProperty("clicked", QStringList{});
    }
}

TEST_F(TransportRail, PlayWithNoOutputDeviceSaysSoAtOnceAndStaysPlay) {
    scene.reset();
    session.reset();
    startOnTheEngine(std::make_unique<NoOutputDevice>(clock));
    show(railScene, QSize(560, 160));
    // The second press comes with the warning already up, and it has to give the same result as
    // the first.
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        click(QStringLiteral("transport.primary"));
        // The device from makeOutput could run, so the refusal rests on the route: Play must not
        // claim to run when nobody can hear it.
        EXPECT_FALSE(engine()->isTransportRunning()) << "nothing plays to nowhere";
        EXPECT_EQ(text(QStringLiteral("transport.primary")), QStringLiteral("Play"));
        ASSERT_TRUE(shown("transport.attention"));
        EXPECT_TRUE(QQmlProperty::read(item(QStringLiteral("transport.attentionHelp")), QStringLiteral("detail"))
                        .toString()
                        .startsWith(QStringLiteral("No audio output device was found.\n\n")));
    }

    // The engine's own message comes first.
    engine()->stopAll(QStringLiteral("Audio stopped."));
    scene->settle();
    // The route still has its problem, so two messages compete here and the engine's takes the
    // lead.
    EXPECT_TRUE(QQmlProperty::read(item(QStringLiteral("transport.attentionHelp")), QStringLiteral("detail"))
                    .toString()
                    .startsWith(QStringLiteral("Audio stopped.\n\n")));
}

TEST_F(TransportRail, StudentsAndLessonsOnTheShellTogglesTheStudentPanel) {
    EXPECT_FALSE(shown("teacher.shortcut")) << "teacher mode is off";
    // Switched on elsewhere (the shell's menu), the entry appears at once.
    TeacherExperience::setTeacherMode(true);
    scene->settle();
    ASSERT_TRUE(shown("teacher.shortcut"));

    // A tool is opened first so that closing it can be seen when the panel opens.
    session->setPresentedTool(ZaveTool::mixer);
    click(QStringLiteral("teacher.shortcut"));
    EXPECT_TRUE(session->showsStudentPanel());
    EXPECT_FALSE(session->presentedTool().has_value()) << "the panel closes any tool";
    // On the shell the entry toggles the session's panel, and the rail's own sheet stays out of
    // it.
    EXPECT_FALSE(shown("teacher.studentsSheet"));
    click(QStringLiteral("teacher.shortcut"));
    EXPECT_FALSE(session->showsStudentPanel());

    // Also takes the entry away again at once, and leaves teacher mode off when the test ends.
    TeacherExperience::setTeacherMode(false);
    scene->settle();
    EXPECT_FALSE(shown("teacher.shortcut"));
}

TEST_F(TransportRail, StudentsAndLessonsOffTheShellOpensItsOwnSheet) {
    // The setting is written directly and the scene is then shown anew, so the rail has to pick
    // the mode up as it is built and not from a change.
    QSettings().setValue(TeacherExperience::teacherModeKey, true);
    show(railScene, QSize(560, 400));
    // A tool name makes this a tool page's rail, where the entry opens a sheet of its own in place
    // of the shell's panel.
    scene->root()->setProperty("currentTool", QStringLiteral("tempo"));
    session->setPresentedTool(ZaveTool::tempo);
    scene->settle();
    // Looks for the objects themselves and not for visible items: the sheet and its workspace must
    // not exist at all until the first opening.
    for (const char* made : {"teacher.studentsSheet", "teacher.workspace"})
        EXPECT_EQ(scene->root()->findChild<QObject*>(QString::fromUtf8(made)), nullptr)
            << made << " was made before the sheet was first shown";

    click(QStringLiteral("teacher.shortcut"));
    ASSERT_TRUE(shown("teacher.studentsSheet"));
    EXPECT_TRUE(shown("teacher.workspace"));
    EXPECT_EQ(text(QStringLiteral("teacher.workspaceTitle")), QStringLiteral("Students & Lessons"));
    EXPECT_TRUE(shown("teacher.addStudent")) << "the sheet holds the teacher workspace";
    EXPECT_FALSE(session->showsStudentPanel()) << "the shell's panel is left alone";
    EXPECT_EQ(session->presentedTool(), std::optional(ZaveTool::tempo)) << "the tool stays";
    auto* sheet = item(QStringLiteral("teacher.studentsSheet"));
    // The window is 400 high, so half of it is 200, give or take 1 for rounding.
    EXPECT_NEAR(sheet->height(), 200, 1) << "it rises to half the window";
    shootEveryTheme(QStringLiteral("rail-students"));

    // The page behind stays usable at half height: Play plays.
    click(QStringLiteral("transport.primary"));
    EXPECT_TRUE(engine()->isTransportRunning());
    click(QStringLiteral("transport.primary"));

    // The grabber raises it to nearly the whole window and back.
    click(QStringLiteral("teacher.studentsGrabber"));
    // Raised, the sheet leaves 24 of the window free: 400 - 24 = 376.
    EXPECT_NEAR(sheet->height(), 400 - 24, 1);
    click(QStringLiteral("teacher.studentsGrabber"));
    EXPECT_NEAR(sheet->height(), 200, 1);

    // Done and Escape both dismiss it, and it opens again afterwards.
    click(QStringLiteral("teacher.done"));
    EXPECT_FALSE(shown("teacher.studentsSheet"));
    click(QStringLiteral("teacher.shortcut"));
    ASSERT_TRUE(shown("teacher.studentsSheet"));
    // The key goes to the window and not to a named item, so the open sheet has to receive it by
    // itself.
    QTest::keyClick(&scene->window(), Qt::Key_Escape);
    scene->settle();
    EXPECT_FALSE(shown("teacher.studentsSheet"));
    click(QStringLiteral("teacher.shortcut"));
    EXPECT_TRUE(shown("teacher.studentsSheet"));
}

TEST_F(TransportRail, AtTheLargestTextSizesEveryLookStacksSymbolOverTitle) {
    // True when the key holds a title of that name that is visible and has text. An empty title
    // counts as absent, so a key drawn as artwork alone reads as having none.
    const auto titleShown = [&](const char* key, const char* title) {
        auto* found = scene->tryFind(QString::fromUtf8(title), item(QString::fromUtf8(key)));
        return found && found->isVisible() && !found->property("text").toString().isEmpty();
    };
    const char* const keys[] = {"transport.primary", "transport.mixer", "transport.record"};
    // The stacked title has to be there and the one beside the symbol gone, so a look that drew
    // both would fail too.
    inEveryLook({ZaveTextSize::xxxLarge, ZaveTextSize::accessibility5}, [&](const std::string& where) {
        for (const char* key : keys) {
            EXPECT_TRUE(titleShown(key, "railKeyStackedTitle")) << key << " in " << where;
            EXPECT_FALSE(titleShown(key, "railKeyTitle")) << key << " in " << where;
            // 44 is the least height accepted for a key, checked again for the students' entry.
            EXPECT_GE(item(QString::fromUtf8(key))->height(), 44) << key << " in " << where;
        }
        // The two ways of showing the tempo exclude each other: at these sizes the number takes
        // the place of the display.
        EXPECT_FALSE(shown("transport.tempoDisplay")) << where;
        EXPECT_TRUE(shown("transport.tempoNumber")) << where;
    });
    ZaveAppearance::shared()->setTextSize(ZaveTextSize::accessibility5);
    shootEveryTheme(QStringLiteral("rail-largest-text"));

    // Below them the console shows its artwork and tempo display; the original look shows the
    // symbol beside the title while that fits the key, and stacks them when it does not.
    ZaveAppearance::shared()->setTextSize(zavetextsize::standard);
    ZaveAppearance::shared()->setSelectedTheme(Theme::darkConsole);
    scene->settle();
    // Neither title is shown, since the console's artwork stands for the key at this size.
    EXPECT_FALSE(titleShown("transport.mixer", "railKeyTitle"));
    EXPECT_FALSE(titleShown("transport.mixer", "railKeyStackedTitle"));
    EXPECT_TRUE(shown("transport.tempoDisplay"));
    ZaveAppearance::shared()->setSelectedTheme(Theme::original);
    scene->settle();
    EXPECT_TRUE(titleShown("transport.mixer", "railKeyTitle"));
    scene->window().resize(300, 160);
    // The root is narrowed along with the window, because the rail takes its width from the root.
    // At 300 instead of 560 the title no longer fits beside the symbol.
    scene->root()->setWidth(300);
    scene->settle();
    EXPECT_TRUE(titleShown("transport.mixer", "railKeyStackedTitle"));
    EXPECT_FALSE(titleShown("transport.mixer", "railKeyTitle"));
}

// Each key's title as drawn reads at 4.5:1 or more on its key, Play and Stop included (their
// fill is the accent the text checks leave out): the original look's ivory on its orange was
// 3.17:1.
TEST_F(TransportRail, EveryKeysTitleStandsOutFromItsKeyInEveryLook) {
    // Returns whichever of the two titles is showing, or null when the key has artwork alone.
    const auto titleOf = [&](const char* key) -> QQuickItem* {
        for (const char* name : {"railKeyTitle", "railKeyStackedTitle"}) {
            QQuickItem* found = scene->tryFind(QString::fromUtf8(name), item(QString::fromUtf8(key)));
            if (found && found->isVisible() && !found->property("text").toString().isEmpty())
                return found;
        }
        return nullptr;
    };
    const auto judge = [&](const std::string& where) {
        const QImage shot = scene->grab();
        // Scales scene coordinates to pixels of the shot: a shot 1120 wide of a window 560 wide
        // gives 2, so x = 20 becomes 40. The max keeps a window of zero width from causing a
        // division by zero.
        const double ratio = shot.width() / std::max(1.0, double(scene->window().width()));
        int judged = 0;
        for (const char* key : {"transport.primary", "transport.mixer", "transport.record"}) {
            QQuickItem* title = titleOf(key);
            if (!title)
                continue; // the console's artwork alone
            // The box of the text is used and not the whole item, which may be larger than the
            // lines drawn in it.
            const QRectF lines = title->mapRectToScene(testsupport::drawntext::contentBox(title));
            const QColor ink = title->property("color").value<QColor>();
            // toAlignedRect rounds outwards to whole pixels, so the area taken from the shot
            // covers the text completely.
            const QColor behind = testsupport::drawntext::backgroundBehind(
                shot, QRectF(lines.topLeft() * ratio, lines.size() * ratio).toAlignedRect(), ink);
            EXPECT_GE(testsupport::contrastRatio(ink, behind), 4.5)
                << key << " \"" << title->property("text").toString().toStdString() << "\" in " << where << ": "
                << ink.name().toStdString() << " on " << behind.name().toStdString();
            // Keys without a title are skipped, so the count is what keeps a run that found
            // nothing to judge from passing.
            ++judged;
        }
        return judged;
    };
    int judged = 0;
    inEveryLook({zavetextsize::standard, ZaveTextSize::accessibility5}, [&](const std::string& where) { judged += judge(where); });
    // Playing: the key says Stop on the same fill.
    click(QStringLiteral("transport.primary"));
    // Confirms that the key really says Stop before the second pass, which would otherwise judge
    // Play twice.
    ASSERT_EQ(text(QStringLiteral("transport.primary")), QStringLiteral("Stop"));
    inEveryLook({zavetextsize::standard, ZaveTextSize::accessibility5}, [&](const std::string& where) { judged += judge(where + " playing"); });
    // Each pass, stopped and playing, has to judge at least 3 + 4 * 3 = 15 titles, so 30 in all.
    // Fewer would mean that titles had gone missing from some look.
    EXPECT_GE(judged, 2 * (3 + 4 * 3)) << "the original look at both sizes and every console at the largest";
    ZaveAppearance::shared()->setTextSize(zavetextsize::standard);
    ZaveAppearance::shared()->setSelectedTheme(Theme::original);
}

TEST_F(TransportRail, TheStudentsEntryGrowsWithItsText) {
    // Teacher mode is on before the scene is shown, so the entry is there from the first look.
    TeacherExperience::setTeacherMode(true);
    show(railScene, QSize(560, 240));
    inEveryLook({zavetextsize::standard, ZaveTextSize::accessibility5}, [&](const std::string& where) {
        auto* entry = item(QStringLiteral("teacher.shortcut"));
        auto* title = item(QStringLiteral("teacher.shortcutTitle"));
        // In a lambda the assertion ends this one call only; the loop goes on to the next look.
        ASSERT_TRUE(entry && title) << where;
        EXPECT_GE(entry->height(), 44) << where;
        // contentHeight is the height of the text as laid out, which may exceed the item's own
        // height. Mapping that box into the entry catches lines that spill out of it.
        const QRectF drawn = title->mapRectToItem(entry, QRectF(0, 0, title->width(), title->property("contentHeight").toReal()));
        EXPECT_TRUE(QRectF(0, 0, entry->width(), entry->height()).contains(drawn))
            << where << ": the title spans " << drawn.top() << " to " << drawn.bottom() << " in an entry "
            << entry->height() << " high";
    });
    shootEveryTheme(QStringLiteral("rail-teacher-largest-text"));

    // Off the shell the entry opens the students sheet, whose title keeps clear of "Done".
    scene->root()->setProperty("currentTool", QStringLiteral("tempo"));
    scene->window().resize(560, 500);
    scene->root()->setHeight(500);
    click(QStringLiteral("teacher.shortcut"));
    ASSERT_TRUE(shown("teacher.studentsSheet"));
    inEveryLook({ZaveTextSize::accessibility5}, [&](const std::string& where) {
        auto* title = item(QStringLiteral("teacher.workspaceTitle"));
        auto* done = item(QStringLiteral("teacher.done"));
        ASSERT_TRUE(title && done) << where;
        // The title is centred, so half of the unused width is taken off each side: an item 300
        // wide with text 200 wide loses 50 left and right. What remains is where the words are,
        // and not the empty margins, which may lie under "Done".
        const QRectF drawn = title->mapRectToScene(QRectF(0, 0, title->width(), title->property("contentHeight").toReal()))
                                 .adjusted((title->width() - title->property("contentWidth").toReal()) / 2, 0,
                                           -(title->width() - title->property("contentWidth").toReal()) / 2, 0);
        // The title's parent is taken as its bar, so moving the title into another container
        // changes what this checks.
        const QRectF bar = title->parentItem()->mapRectToScene(QRectF(QPointF(), title->parentItem()->size()));
        EXPECT_FALSE(drawn.intersects(done->mapRectToScene(QRectF(QPointF(), done->size())))) << where;
        EXPECT_TRUE(bar.contains(drawn)) << where << ": the title runs out of its bar";
    });
    shootEveryTheme(QStringLiteral("rail-students-largest-text"));
    TeacherExperience::setTeacherMode(false);
}

// The Play key's menu (right click or press and hold): "Transport & loop" opens the transport
// tool, "Stop / release all" stops and lets held keys go. The menu is the kit's themed one.
TEST_F(TransportRail, PlayKeysMenuOpensTheTransportToolAndStopsEverything) {
    rightClick(QStringLiteral("transport.primary"));
    // Looked up as a QObject, because a menu is a popup and not an item in the visual tree.
    auto* menu = scene->root()->findChild<QObject*>(QStringLiteral("transport.primaryMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->property("visible").toBool());
    // Only the start is compared, because the QML engine adds a suffix of its own to the class
    // name of a type written in QML.
    EXPECT_TRUE(QByteArray(menu->metaObject()->className()).startsWith("ZaveMenu")) << menu->metaObject()->className();
    auto* open = menuRow(QStringLiteral("transport.primaryMenu"), QStringLiteral("transport.transportAndLoop"));
    ASSERT_NE(open, nullptr);
    testsupport::click(scene->window(), open);
    scene->settle();
    EXPECT_EQ(session->presentedTool(), std::optional(ZaveTool::transport));

    // The tool just opened is put away so that the second half starts from the plain rail.
    session->setPresentedTool(std::nullopt);
    click(QStringLiteral("transport.primary"));
    ASSERT_TRUE(engine()->isTransportRunning());
    // Held notes are written straight into the core, so that there is something to release besides
    // the running transport; the entry has to end both.
    session->editCore([](VTSessionCore& core) { core.keyboard.heldNotes = {60, 64}; });
    rightClick(QStringLiteral("transport.primary"));
    auto* stop = menuRow(QStringLiteral("transport.primaryMenu"), QStringLiteral("transport.stopReleaseAll"));
    ASSERT_NE(stop, nullptr);
    testsupport::click(scene->window(), stop);
    scene->settle();
    EXPECT_FALSE(engine()->isTransportRunning());
    EXPECT_TRUE(session->core().keyboard.heldNotes.empty());
}

// The same menu from the keyboard: the context-menu key or Shift+F10 on the focused Play key
// opens it, and its entry acts as from a right click.
TEST_F(TransportRail, PlayKeysMenuOpensFromTheKeyboard) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* name;
    };
    const Case cases[] = {{Qt::Key_Menu, Qt::NoModifier, "menu key"}, {Qt::Key_F10, Qt::ShiftModifier, "Shift+F10"}};
    for (const Case& c : cases) {
        // Cleared in each round, otherwise the tool opened by the first key would satisfy the
        // check for the second.
        session->setPresentedTool(std::nullopt);
        auto* primary = item(QStringLiteral("transport.primary"));
        ASSERT_NE(primary, nullptr);
        // Key events go to the item with active focus, so the Play key has to hold it before the
        // menu key is sent.
        primary->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&scene->window(), c.key, c.modifiers);
        scene->settle();
        auto* menu = scene->root()->findChild<QObject*>(QStringLiteral("transport.primaryMenu"));
        ASSERT_NE(menu, nullptr) << c.name;
        EXPECT_TRUE(menu->property("visible").toBool()) << c.name;
        auto* open = menuRow(QStringLiteral("transport.primaryMenu"), QStringLiteral("transport.transportAndLoop"));
        ASSERT_NE(open, nullptr) << c.name;
        testsupport::click(scene->window(), open);
        scene->settle();
        EXPECT_EQ(session->presentedTool(), std::optional(ZaveTool::transport)) << c.name;
    }
}

TEST_F(TransportRail, Screenshots) {
    editTempo(104);
    // The result has to be above zero, so a run in which no text was judged fails instead of
    // passing unnoticed.
    EXPECT_GT(shootEveryTheme(QStringLiteral("rail")), 0) << "no body text was judged";
}

} // namespace
