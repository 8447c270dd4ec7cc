// The on-screen keyboard's session operations: opening, the register, the held keys and the
// chord lens sent to the keyboard; then, on the real engine over the null device, how soon a
// pressed key is heard.

#include "SessionFixture.h"

#include "Audio/NullEngineSupport.h"
#include "Veltrane/Platform/AudioDevice.h"
#include "Veltrane/Harmony/ZaveHarmonyTypes.h"

using namespace sessiontest;

namespace {

// The players a pressed key silences, writing into one shared log so their order shows.
struct SilenceLog {
    // Each stop appends one entry, and the three players share the vector, so comparing it with a
    // list checks both which players were stopped and in what order.
    std::vector<QString> entries;
};

// Stands in for the tuner: it ignores the hooks it is given, and a stop only leaves its name in
// the log, whatever id is passed.
class LoggingTuner final : public SessionTuner {
public:
    explicit LoggingTuner(SilenceLog& log) : m_log(log) {}
    void installHooks(Hooks) override {}
    void stop(const std::optional<QString>&) override { m_log.entries.push_back(QStringLiteral("tuner")); }

private:
    SilenceLog& m_log;
};

class LoggingRecordingPlayer final : public SessionRecordingPlayer {
public:
    explicit LoggingRecordingPlayer(SilenceLog& log) : m_log(log) {}
    void stop() override { m_log.entries.push_back(QStringLiteral("take player")); }
    // Reports that no take is playing, so an entry in the log shows that stop is called without
    // regard to what the player says about itself.
    std::optional<QUuid> playingID() const override { return std::nullopt; }

private:
    SilenceLog& m_log;
};

class LoggingStemPlayer final : public SessionStemPlayer {
public:
    explicit LoggingStemPlayer(SilenceLog& log) : m_log(log) {}
    void stop() override { m_log.entries.push_back(QStringLiteral("stems")); }
    // Like the take player, it claims to be idle, yet a key press is still expected to stop it.
    bool isPlaying() const override { return false; }
    QString status() const override { return {}; }

private:
    SilenceLog& m_log;
};

// The first text answers a register outside 0 to 8. The second answers a note that is refused
// during a press, whether its number is out of range or the microphone has been taken meanwhile.
const QString outOfRange = QStringLiteral("The change could not be applied: Keyboard register out of range");
const QString unavailable = QStringLiteral("The change could not be applied: Keyboard input unavailable");

// Runs the session with the fake audio engine and three logging players. The tests compare three
// records: the shared log, the held sets sent to the engine, and the number of core changes.
class KeyboardOperations : public SessionTest {
protected:
    void SetUp() override {
        // The players are handed over with start(), so they have to be in place before it. The
        // load is awaited and settled before the counter is connected, which keeps the core
        // changes made by loading out of coreWrites.
        SessionEngines engines;
        engines.tuner = std::make_unique<LoggingTuner>(log);
        engines.recordingPlayer = std::make_unique<LoggingRecordingPlayer>(log);
        engines.stemPlayer = std::make_unique<LoggingStemPlayer>(log);
        start(std::move(engines));
        testsupport::await(session->loadSavedMusic());
        settle();
        QObject::connect(session.get(), &ZaveSession::coreChanged, [this] { ++coreWrites; });
    }

    std::set<qint64> held() const { return session->core().keyboard.heldNotes; }
    // Puts the keys down and then clears the records, so a test sees only what its own call
    // causes. The keyboard must be open already, since notes are ignored while it is closed.
    void hold(const std::set<int>& notes) {
        session->setKeyboardNotes(notes);
        log.entries.clear();
        audio->heldNotes.clear();
        coreWrites = 0;
    }
    // Edits a copy of the core and sets it whole. One test calls this from inside a coreChanged
    // handler, in the middle of a press.
    void setMicrophone(bool active) {
        VTSessionCore core = session->core();
        core.microphoneActive = active;
        session->setCore(core);
    }

    SilenceLog log;
    int coreWrites = 0;
    const QUuid owner = testsupport::uuid(45);
};

TEST_F(KeyboardOperations, OpeningMarksThePlacementAndReadiesTheVoicesForItsOwner) {
    session->openKeyboard(VTKeyboardPlacement::toolDock, owner);
    EXPECT_TRUE(session->core().keyboard.isOpen);
    EXPECT_EQ(session->core().keyboard.placement, VTKeyboardPlacement::toolDock);
    ASSERT_EQ(audio->keyboardPreparations.size(), 1u);
    // The pair holds the register and the owner. The loaded session stands at register 4, and
    // opening readies that one for the owner passed in.
    EXPECT_EQ(audio->keyboardPreparations[0].first, 4);
    EXPECT_EQ(audio->keyboardPreparations[0].second, owner);
}

// Builds its own session instead of using the fixture, whose SetUp would load the saved music.
TEST(KeyboardOperationsBeforeLoad, OpeningWorksBeforeTheSavedMusicHasLoaded) {
    QTemporaryDir tmp;
    common::VirtualClock clock;
    ZaveStore store(tmp.path() + QStringLiteral("/Veltrane"));
    SessionEngines engines;
    auto fake = std::make_unique<RecordingAudio>();
    // The raw pointer is taken before the engine is moved away, so the test can still read the
    // fake's records once it has been handed to the session.
    RecordingAudio* audio = fake.get();
    engines.audio = std::move(fake);
    ZaveSession session(store, std::move(engines), clock);
    session.openKeyboard(VTKeyboardPlacement::harmony, testsupport::uuid(1));
    EXPECT_TRUE(session.core().keyboard.isOpen);
    EXPECT_EQ(audio->keyboardPreparations.size(), 1u);
    // Nothing of the lens reaches the keyboard before the load.
    const auto tones = session.core().keyboard.chordTonePitchClasses;
    session.useLensOnKeyboard();
    EXPECT_EQ(session.core().keyboard.chordTonePitchClasses, tones);
    // A lens that had been applied would have raised this token, as it does after the load.
    EXPECT_EQ(session.keyboardResetToken(), 0u);
}

TEST_F(KeyboardOperations, RegistersOutsideZeroToEightAreRefusedButStillReleaseTheKeys) {
    struct Case {
        int requested;
        qint64 register_;
        std::optional<QString> message;
    };
    // Covers both ends of the range from each side: 0 and 8 are accepted, -1 and 9 leave the
    // register at 4 and set the message.
    const Case cases[] = {{9, 4, outOfRange}, {-1, 4, outOfRange}, {8, 8, std::nullopt}, {0, 0, std::nullopt}};
    for (const Case& c : cases) {
        // Puts back the starting register for each case, as an accepted one changes it: without
        // this, the case after 8 would begin at 8.
        session->editCore([](VTSessionCore& core) { core.keyboard.octave = 4; });
        session->setErrorMessage(std::nullopt);
        session->openKeyboard(VTKeyboardPlacement::toolDock, owner);
        hold({60, 64});
        // Opening has just added a preparation of its own. Clearing it here lets the count of one
        // below stand for setOctave alone.
        audio->keyboardPreparations.clear();
        const quint64 token = session->keyboardResetToken();

        session->setOctave(c.requested);
        EXPECT_EQ(session->core().keyboard.octave, c.register_) << c.requested;
        EXPECT_TRUE(held().empty()) << c.requested;
        // The token moves by one for refused registers as well, because the keys are released
        // either way.
        EXPECT_EQ(session->keyboardResetToken(), token + 1) << c.requested;
        EXPECT_EQ(session->errorMessage(), c.message) << c.requested;
        ASSERT_FALSE(audio->heldNotes.empty()) << c.requested;
        EXPECT_TRUE(audio->heldNotes.back().empty()) << c.requested;
        // The engine is readied for the register in the core, for no owner.
        ASSERT_EQ(audio->keyboardPreparations.size(), 1u) << c.requested;
        // For the request 9 this is 4, the register that was kept, and not the one asked for.
        EXPECT_EQ(audio->keyboardPreparations[0].first, c.register_) << c.requested;
        EXPECT_FALSE(audio->keyboardPreparations[0].second) << c.requested;
    }
}

TEST_F(KeyboardOperations, TheRegisterIsKeptWithTheSavedMusic) {
    session->setOctave(6);
    testsupport::await(session->saveNow());
    EXPECT_EQ(session->snapshot().workspace.keyboardOctave, 6);
}

TEST_F(KeyboardOperations, LettingGoOfEveryKeyWritesOncePerKeyAndSilencesNothing) {
    session->openKeyboard(VTKeyboardPlacement::harmony, owner);
    hold({60, 64, 67});
    ASSERT_EQ(held(), (std::set<qint64>{60, 64, 67}));

    session->setKeyboardNotes({});
    EXPECT_TRUE(held().empty());
    // Three held keys make three core changes, one for each release, while the engine is told
    // once, with the final empty set.
    EXPECT_EQ(coreWrites, 3);
    // Stopping the other players belongs to pressing a key. A call that only releases leaves them
    // playing.
    EXPECT_TRUE(log.entries.empty());
    ASSERT_EQ(audio->heldNotes.size(), 1u);
    EXPECT_TRUE(audio->heldNotes[0].empty());
}

TEST_F(KeyboardOperations, APressSilencesTheOtherPlayersFirstThenReleasesAndPresses) {
    session->openKeyboard(VTKeyboardPlacement::harmony, owner);
    session->setKeyboardNotes({60, 67});
    // Sets up a library start that is still waiting, so the press has something to cancel besides
    // the three players.
    session->setPendingAudioPlayback(ZaveSession::PendingAudioPlayback{testsupport::uuid(3), std::nullopt});
    log.entries.clear();
    audio->heldNotes.clear();
    coreWrites = 0;
    const quint64 request = session->audioPlayRequest();

    // The new set is compared with the held one: 60 is in both and stays untouched, 67 is only in
    // the old set and is released, 64 is only in the new one and is pressed.
    session->setKeyboardNotes({60, 64});
    EXPECT_EQ(log.entries, (std::vector<QString>{"tuner", "take player", "stems"}));
    EXPECT_FALSE(session->pendingAudioPlayback()) << "a library start not yet begun is dropped";
    EXPECT_EQ(session->audioPlayRequest(), request + 1);
    EXPECT_EQ(held(), (std::set<qint64>{60, 64}));
    EXPECT_EQ(coreWrites, 2) << "67 let go, 64 pressed";
    // The core passes through a state with only 60 held, but the engine never sees it: it gets a
    // single call with the finished set.
    ASSERT_EQ(audio->heldNotes.size(), 1u);
    EXPECT_EQ(audio->heldNotes[0], (std::set<int>{60, 64}));
}

TEST_F(KeyboardOperations, NotesAreIgnoredWhileClosedOrWhileTheMicrophoneListens) {
    struct Case {
        const char* what;
        bool open;
        bool microphone;
    };
    // Each case breaks one condition only: the keyboard is closed with the microphone off, or open
    // with the microphone on. Either is enough to ignore the notes.
    for (const Case& c : {Case{"closed", false, false}, Case{"microphone", true, true}}) {
        VTSessionCore core = session->core();
        core.keyboard.isOpen = c.open;
        core.microphoneActive = c.microphone;
        session->setCore(core);
        log.entries.clear();
        audio->heldNotes.clear();
        // The counter is reset after setCore, since setting up the case changes the core too.
        coreWrites = 0;
        session->setErrorMessage(std::nullopt);

        session->setKeyboardNotes({60});
        EXPECT_TRUE(held().empty()) << c.what;
        EXPECT_EQ(coreWrites, 0) << c.what;
        EXPECT_TRUE(log.entries.empty()) << c.what;
        EXPECT_TRUE(audio->heldNotes.empty()) << c.what << ": not even the engine is called";
        // Being closed or listening at the start is not an error and stays silent, in contrast to
        // a microphone taken halfway through a press.
        EXPECT_FALSE(session->errorMessage()) << c.what;
    }
}

TEST_F(KeyboardOperations, ANoteOutsideTheMidiRangeStopsThePressButKeepsWhatWasPressed) {
    session->openKeyboard(VTKeyboardPlacement::harmony, owner);
    // A std::set is walked in ascending order, so 60 and 64 are pressed before 128 is refused.
    // MIDI notes end at 127.
    session->setKeyboardNotes({60, 64, 128, 130});
    EXPECT_EQ(held(), (std::set<qint64>{60, 64}));
    EXPECT_EQ(session->errorMessage(), unavailable);
    ASSERT_FALSE(audio->heldNotes.empty());
    EXPECT_EQ(audio->heldNotes.back(), (std::set<int>{60, 64})) << "the engine gets the held set as it stands";

    session->setErrorMessage(std::nullopt);
    // With 60 and 64 held, 64 is released first because the new set lacks it. Then -1 is refused;
    // 60 was already down and needs no press.
    session->setKeyboardNotes({-1, 60});
    EXPECT_EQ(held(), (std::set<qint64>{60})) << "64 let go before the refused press";
    EXPECT_EQ(session->errorMessage(), unavailable);
}

TEST_F(KeyboardOperations, TheMicrophoneTakenDuringAPressStopsTheRemainingNotes) {
    session->openKeyboard(VTKeyboardPlacement::harmony, owner);
    // A change handler that takes the microphone once the first note is held.
    bool taken = false;
    // The handler runs inside the press, when the change for the first note is announced. The flag
    // is set before setMicrophone because that changes the core again; without it the handler
    // would call itself over and over.
    QObject::connect(session.get(), &ZaveSession::coreChanged, [&] {
        if (!taken && session->core().keyboard.heldNotes.size() == 1) {
            taken = true;
            setMicrophone(true);
        }
    });
    // 60 goes down and the handler takes the microphone, so 64 is refused and 67 is not pressed.
    // The condition is therefore checked for each note, not once per call, and the note already
    // held stays.
    session->setKeyboardNotes({60, 64, 67});
    EXPECT_EQ(held(), (std::set<qint64>{60}));
    EXPECT_EQ(session->errorMessage(), unavailable);
}

class LensOnKeyboard : public KeyboardOperations {
protected:
    // Edits the harmony through editComposition, so an invalid lens shows up as an error here. The
    // streamed text is evaluated only when the assertion fails, so an empty message is not
    // dereferenced.
    void setLens(const std::function<void(ZaveHarmony&)>& edit) {
        session->editComposition([&](ZaveComposition& c) { edit(c.harmony); });
        ASSERT_FALSE(session->errorMessage()) << session->errorMessage()->toStdString();
    }
};

// The expected register is the lowest note divided by 12, rounded down, less 1: 40 gives 3 - 1 =
// 2, 48 gives 4 - 1 = 3, and 59 also gives 3, being the last note before the next register.
TEST_F(LensOnKeyboard, TheRegisterFollowsTheLowestNoteOfTheLensVoicing) {
    struct Case {
        const char* what;
        std::function<void(ZaveHarmony&)> lens;
        int lowest;
        qint64 register_;
    };
    const Case cases[] = {
        {"E major, root dropped an octave (E2)",
         [](ZaveHarmony& h) {
             // The lens is set before the voicing because the list of voicings is built from the
             // lens's pitch classes. The last entry is the one with the root an octave down, which
             // puts E at 40.
             h.lens = ZaveChord{4, ZaveChordQuality::major};
             h.voicingIndex = int(ZaveHarmony::voicingOptions(h.lensPitchClasses()).size()) - 1;
         },
         40, 2},
        {"C major in root position (C3)",
         [](ZaveHarmony& h) {
             h.lens = ZaveChord{0, ZaveChordQuality::major};
             h.voicingIndex = 0;
         },
         48, 3},
        {"B major in root position (B3)",
         [](ZaveHarmony& h) {
             h.lens = ZaveChord{11, ZaveChordQuality::major};
             h.voicingIndex = 0;
         },
         59, 3},
    };
    for (const Case& c : cases) {
        setLens(c.lens);
        // Checks the voicing itself first, so that a wrong lens setup fails here and is not
        // mistaken for a wrong register.
        const auto notes = session->composition().harmony.lensNotes();
        ASSERT_EQ(*std::min_element(notes.begin(), notes.end()), c.lowest) << c.what;
        const quint64 token = session->keyboardResetToken();
        session->useLensOnKeyboard();
        EXPECT_EQ(session->core().keyboard.octave, c.register_) << c.what;
        EXPECT_EQ(session->keyboardResetToken(), token + 2) << c.what << ": released, then released by the register";
        EXPECT_FALSE(session->errorMessage()) << c.what;
    }
}

TEST_F(LensOnKeyboard, ALensContextGivesTheTonesButTheLensChordGivesTheRoot) {
    // Starts from D major and changes its quality to sus4, which creates a lens context beside the
    // unchanged chord.
    setLens([](ZaveHarmony& h) {
        h.lens = ZaveChord{2, ZaveChordQuality::major};
        h.chooseLensQuality(ZaveProgressionQuality::sus4);
    });
    ASSERT_TRUE(session->composition().harmony.lensContext);
    session->useLensOnKeyboard();
    // The tones are D, G and A: 7 stands where D major has its third, 6. Tones taken from the lens
    // chord would contain 6.
    EXPECT_EQ(session->core().keyboard.chordTonePitchClasses, (std::set<qint64>{2, 7, 9}));
    EXPECT_EQ(session->core().keyboard.rootPitchClass, 2);

    // Clearing the context makes the lens chord the source of the tones again.
    setLens([](ZaveHarmony& h) {
        h.lensContext = std::nullopt;
        h.lens = ZaveChord{9, ZaveChordQuality::m7};
    });
    session->useLensOnKeyboard();
    // The minor seventh chord on 9 adds 3, 7 and 10 semitones, taken modulo 12: 12 becomes 0, 16
    // becomes 4 and 19 becomes 7.
    EXPECT_EQ(session->core().keyboard.chordTonePitchClasses, (std::set<qint64>{9, 0, 4, 7}));
    EXPECT_EQ(session->core().keyboard.rootPitchClass, 9);
}

// On the real engine: a press is heard within one output block (plus the key's own 6 ms rise).
class KeyboardOnTheEngine : public EngineSessionTest {};

TEST_F(KeyboardOnTheEngine, APressIsHeardWithinOneDeviceBlock) {
    startOnTheEngine();
    session->enableLayer(QStringLiteral("Progression"));
    session->warmUpAudio(); // as the app does once its first frame is up
    const QUuid owner = testsupport::uuid(9);
    session->openKeyboard(VTKeyboardPlacement::toolDock, owner);
    // Opening readies the graph and the octave off the main thread; wait until they are in.
    ASSERT_TRUE(testsupport::waitUntil([&] { return engine->graph() && engine->graph()->keys.contains(72); }));
    // Read only after the wait, since there is no graph until the background work has delivered
    // it.
    ZaveAudioEngine::Graph* graph = engine->graph();
    const double rate = audioSession.sampleRate();
    // The length of one output block in seconds, frames divided by frames per second. It is the
    // unit for the press offset, the latency correction and the limit below.
    const double block = double(platform::blockFramesFor(audioSession.preferredIOBufferDuration(), rate)) / rate;
    ASSERT_GT(block, 0);

    // Which slot will take the note is not known beforehand, so each gets a recorder, and all are
    // attached before the key goes down.
    std::vector<std::unique_ptr<nullengine::NodeRecorder>> probes;
    for (auto& slot : graph->keyboardSlots)
        probes.push_back(std::make_unique<nullengine::NodeRecorder>(*graph->engine, *slot.node));
    // Land the press somewhere inside a block.
    clock.advance(nullengine::seconds(block * 0.37));
    QCoreApplication::processEvents();
    // Taken from the same virtual clock that drives the device, so it can be compared directly
    // with the recorded onsets.
    const double pressed = audio::hostSeconds(clock);
    session->setKeyboardNotes({69});
    EXPECT_EQ(session->core().keyboard.heldNotes, (std::set<qint64>{69}));
    EXPECT_EQ(engine->soundingKeyboardNotes(), (std::set<int>{69}));
    // Moves 100 ms ahead in steps of 1 ms and handles events after each, so that work posted to
    // the main thread runs between blocks and not all at the end.
    for (double done = 0; done < 0.1; done += 0.001) {
        clock.advance(nullengine::seconds(0.001));
        QCoreApplication::processEvents();
    }
    // Keeps the earliest onset of all slots. Slots that stayed silent have none and are skipped.
    std::optional<double> onset;
    for (const auto& probe : probes)
        if (probe->onset() && (!onset || *probe->onset() < *onset))
            onset = probe->onset();
    ASSERT_TRUE(onset);
    // The null device stamps a block as heard two blocks after the graph rendered it, as an
    // output device's own latency; what counts here is when the sample left the graph.
    const double leftGraph = *onset - 2 * block;
    const double rise = 0.006; // the sampled piano note's own rise
    // A press inside a block has to wait for the next one to be rendered, which is at most one
    // block away; the rise is added because the onset shows only once the note is loud enough.
    EXPECT_LE(leftGraph - pressed, block + rise) << "block " << block;
    // Guards the latency correction: sound leaving the graph before the key was pressed would mean
    // that too much had been subtracted.
    EXPECT_GE(leftGraph - pressed, 0.0);
    // The recorders are attached to the graph's engine and nodes, so they are dropped while the
    // graph is still there.
    probes.clear();
}

// The Harmony page opens its keyboard while it is being made, before the app opens the audio
// system: the keyboard works at once and a key pressed then sounds when the instruments are in.
TEST_F(KeyboardOnTheEngine, AKeyPressedBeforeTheInstrumentsAreReadySoundsWhenTheyArrive) {
    startOnTheEngine();
    session->enableLayer(QStringLiteral("Progression"));
    session->openKeyboard(VTKeyboardPlacement::harmony, testsupport::uuid(9));
    EXPECT_TRUE(session->core().keyboard.isOpen);
    // Confirms the situation under test: the keyboard is open, but there is no graph yet that
    // could sound a note.
    EXPECT_EQ(engine->graph(), nullptr);

    session->setKeyboardNotes({69});
    // The core holds the note at once, though the engine has nothing to play it with. The wait
    // that follows covers the engine catching up.
    EXPECT_EQ(session->core().keyboard.heldNotes, (std::set<qint64>{69}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return engine->soundingKeyboardNotes() == std::set<int>{69}; }));
    // The arrival of the instruments must not release the key, so the held set is compared a
    // second time.
    EXPECT_EQ(session->core().keyboard.heldNotes, (std::set<qint64>{69}));
    EXPECT_FALSE(engine->message());
    ASSERT_TRUE(testsupport::waitUntil([&] { return engine->graph()->keys.contains(72); }));
}

} // namespace
