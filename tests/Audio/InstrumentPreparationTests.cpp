// The instruments every graph plays (the nylon guitar's recordings, the kit's percussion) made
// on a worker: a keyboard opened before they are ready, keys pressed meanwhile, a failure to
// load them, and that they are made once. On the null device and virtual time.

#include "support/TestSupport.h"

#include "AudioTestSupport.h"
#include "NullEngineSupport.h"

#include "Veltrane/Audio/ZaveSampleBank.h"
#include "Veltrane/AudioGraph/ZaveAudioError.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>

namespace instrumenttest {

using namespace std::chrono_literals;
using AS = platform::AudioSession;

// Factories that count their calls, note whether one ran on the test's thread (the thread the
// null device renders on, and the main thread), and wait while `release` is false.
struct CountedInstruments {
    std::atomic<int> nylonMade{0};
    std::atomic<int> percussionMade{0};
    std::atomic<int> percussionFinished{0};
    std::atomic<bool> ranOnTestThread{false};
    std::atomic<bool> release{true};
    std::optional<QString> nylonFailure; // set before the engine asks
    QThread* const testThread = QThread::currentThread();

    void begin(std::atomic<int>& count) {
        ++count;
        if (QThread::currentThread() == testThread)
            ranOnTestThread = true;
        while (!release)
            std::this_thread::sleep_for(1ms);
    }
    ZaveAudioGraph::NylonFactory nylon() {
        return [this] {
            begin(nylonMade);
            if (nylonFailure)
                throw ZaveAudioError::unavailable(*nylonFailure);
            ZaveNylonNotes notes;
            notes[60] = std::make_shared<const ZaveKitPCM>(ZaveKitPCM{std::vector<float>(64, 0.1f), 48000});
            return notes;
        };
    }
    ZaveAudioGraph::PercussionFactory percussion() {
        return [this](ZaveBuiltInDrumKit, double rate, const ZaveCancelToken&) {
            begin(percussionMade);
            ZaveAudioGraph::PercussionBank bank;
            bank.values[ZavePercussionVoice::kick][1.0] = audiotest::constant(rate, 16, 0.5f);
            ++percussionFinished;
            return bank;
        };
    }
};

VTAudioLayer progressionLayer() {
    VTAudioLayer l;
    l.id = QStringLiteral("progression");
    l.kind = VTLayerKind::progression;
    l.level = 0.8;
    return l;
}

struct Instruments : nullengine::Fixture {
    Instruments() { useCountedInstruments(); }
    ~Instruments() override {
        made.release = true;
        engine.reset(); // before the factories it may still be running go
    }

    void useCountedInstruments() {
        engine->setMixer(VTMixer{{progressionLayer()}});
        engine->setNylonFactory(made.nylon());
        engine->setPercussionFactory(made.percussion());
    }
    void freshEngine() {
        made.release = true;
        engine = std::make_unique<ZaveAudioEngine>(session.get(), clock);
        made.nylonMade = 0;
        made.percussionMade = 0;
        made.percussionFinished = 0;
        useCountedInstruments();
    }

    CountedInstruments made;
    const QUuid owner = testsupport::uuid(1);
};

TEST_F(Instruments, AKeyboardOpenedBeforeTheAudioSystemWaitsForWarmUp) {
    engine->prepareKeyboard(4, owner);
    QCoreApplication::processEvents();
    // Nothing is made and the audio system stays shut while the page is being made.
    EXPECT_EQ(engine->graph(), nullptr);
    EXPECT_EQ(engine->instruments(), nullptr);
    EXPECT_EQ(made.nylonMade, 0);
    EXPECT_EQ(made.percussionMade, 0);
    EXPECT_FALSE(session->isActive());
    EXPECT_TRUE(engine->keyboardOwners().contains(owner));

    engine->warmUp();
    ASSERT_TRUE(testsupport::waitUntil([&] { return engine->graph() && engine->graph()->keys.contains(72); }));
    for (int note = 60; note <= 72; ++note)
        EXPECT_TRUE(engine->graph()->keys.contains(note)) << note;
    EXPECT_EQ(engine->graph()->sampledGuitar.size(), 1u); // the factory's recordings
    EXPECT_EQ(engine->graph()->percussion.size(), 1u);
    EXPECT_EQ(engine->preparedDrumKit(), ZaveBuiltInDrumKit::warm);
    EXPECT_EQ(made.nylonMade, 1);
    EXPECT_EQ(made.percussionMade, 1);
    EXPECT_FALSE(made.ranOnTestThread);
    EXPECT_FALSE(engine->message());
}

TEST_F(Instruments, KeysPressedBeforeTheInstrumentsSoundWhenTheyArrive) {
    struct Case {
        const char* what;
        bool warmedUp;  // the app had opened the audio system; otherwise the press opens it
        bool letGo;     // the keys were let go before the instruments arrived
    };
    const Case cases[] = {
        {"after warm-up", true, false},
        {"before warm-up", false, false},
        {"let go before they arrived", true, true},
    };
    for (const Case& c : cases) {
        freshEngine();
        made.release = false;
        if (c.warmedUp)
            engine->warmUp();
        engine->prepareKeyboard(4, owner);
        engine->setHeldNotes({60, 64});
        // The press returns at once: the notes are held, nothing sounds yet.
        EXPECT_EQ(engine->graph(), nullptr) << c.what;
        EXPECT_TRUE(engine->soundingKeyboardNotes().empty()) << c.what;
        EXPECT_EQ(engine->heldNotes(), (std::set<int>{60, 64})) << c.what;
        EXPECT_FALSE(engine->message()) << c.what;
        if (c.letGo)
            engine->setHeldNotes({});

        made.release = true;
        ASSERT_TRUE(testsupport::waitUntil([&] { return engine->graph() && engine->graph()->keys.contains(72); }))
            << c.what;
        if (c.letGo) {
            run(0.05);
            EXPECT_TRUE(engine->soundingKeyboardNotes().empty()) << c.what;
            for (const auto& slot : engine->graph()->keyboardSlots)
                EXPECT_FALSE(slot.note) << c.what;
        } else {
            ASSERT_EQ(engine->soundingKeyboardNotes(), (std::set<int>{60, 64})) << c.what;
            auto& slot = engine->graph()->keyboardSlots[0];
            EXPECT_EQ(slot.note, 60) << c.what;
            nullengine::NodeRecorder probe(*engine->graph()->engine, *slot.node);
            run(0.05);
            EXPECT_TRUE(probe.onset()) << c.what;
        }
        EXPECT_EQ(made.nylonMade, 1) << c.what;
        EXPECT_EQ(made.percussionMade, 1) << c.what;
        EXPECT_FALSE(made.ranOnTestThread) << c.what;
    }
}

TEST_F(Instruments, AreMadeOnceForEverySoundThatFollows) {
    warmUp();
    engine->prepareKeyboard(4, owner);
    ASSERT_NE(engine->graph(), nullptr); // ready: the keyboard gets its graph at once
    engine->setHeldNotes({60});
    EXPECT_EQ(engine->soundingKeyboardNotes(), (std::set<int>{60}));
    engine->setHeldNotes({});
    engine->warmUp();
    engine->ensureGraph(); // as a Play does
    run(0.05);

    // A lost device drops the graph; the next one, at the same rate, takes the same instruments.
    const auto* instruments = engine->instruments();
    session->postRouteChange(AS::RouteChangeReason::oldDeviceUnavailable);
    run(0.05);
    ASSERT_EQ(engine->graph(), nullptr);
    engine->setHeldNotes({62});
    EXPECT_EQ(engine->soundingKeyboardNotes(), (std::set<int>{62}));
    EXPECT_EQ(engine->instruments(), instruments);
    EXPECT_EQ(made.nylonMade, 1);
    EXPECT_EQ(made.percussionMade, 1);
}

// A Play soon after warm-up, before the worker's instruments have reached the main thread,
// builds its graph from them instead of making them again.
TEST_F(Instruments, APlayRightAfterWarmUpTakesTheWarmUpsInstruments) {
    struct Case {
        const char* what;
        bool finished; // the worker had made them; otherwise it is still making them
    };
    for (const Case& c : {Case{"made, not yet handed over", true}, Case{"still being made", false}}) {
        freshEngine();
        made.release = c.finished;
        engine->warmUp();
        // Waited for without running the event loop, which would hand them over.
        const auto until = std::chrono::steady_clock::now() + 30s;
        const std::atomic<int>& reached = c.finished ? made.percussionFinished : made.nylonMade; // the first made
        while (reached == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        ASSERT_EQ(reached, 1) << c.what;
        ASSERT_EQ(engine->instruments(), nullptr) << c.what;
        made.release = true;

        engine->ensureGraph(); // as a Play does
        ASSERT_NE(engine->instruments(), nullptr) << c.what;
        const auto* instruments = engine->instruments();
        EXPECT_EQ(engine->graph()->percussion.size(), 1u) << c.what;
        EXPECT_EQ(engine->graph()->sampledGuitar.size(), 1u) << c.what;
        // The worker's turn comes and changes nothing.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !engine->preparingInstruments(); })) << c.what;
        EXPECT_EQ(engine->instruments(), instruments) << c.what;
        EXPECT_EQ(made.nylonMade, 1) << c.what;
        EXPECT_EQ(made.percussionMade, 1) << c.what;
        EXPECT_FALSE(made.ranOnTestThread) << c.what;
    }
}

TEST_F(Instruments, AnotherKitIsRenderedAheadWithTheRecordingsAlreadyDecoded) {
    warmUp();
    ZaveComposition composition;
    composition.builtInDrumKit = ZaveBuiltInDrumKit::dry;
    engine->setComposition(composition);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return engine->instruments() && engine->instruments()->kit == ZaveBuiltInDrumKit::dry; }));
    engine->ensureGraph();
    EXPECT_EQ(engine->preparedDrumKit(), ZaveBuiltInDrumKit::dry);
    EXPECT_EQ(made.nylonMade, 1);
    EXPECT_EQ(made.percussionMade, 2);
}

TEST_F(Instruments, AFailureToLoadThemIsReported) {
    const QString failure = QStringLiteral("A bundled instrument note is missing.");
    struct Case {
        const char* what;
        bool pressed;
    };
    for (const Case& c : {Case{"a key held", true}, Case{"the keyboard open", false}}) {
        freshEngine();
        made.nylonFailure = failure;
        int releases = 0;
        engine->onReleaseKeys = [&] { ++releases; };
        engine->warmUp();
        engine->prepareKeyboard(4, owner);
        if (c.pressed)
            engine->setHeldNotes({60});
        ASSERT_TRUE(testsupport::waitUntil([&] { return engine->message() == failure; })) << c.what;
        EXPECT_EQ(engine->graph(), nullptr) << c.what;
        EXPECT_TRUE(engine->heldNotes().empty()) << c.what;
        EXPECT_TRUE(engine->soundingKeyboardNotes().empty()) << c.what;
        // The pressed keys are let go on screen, with the reason.
        EXPECT_EQ(releases, c.pressed ? 1 : 0) << c.what;
        // A sound asked for later meets the same failure, reported by its caller.
        EXPECT_EQ(testsupport::outcome([&] { engine->ensureGraph(); }), failure) << c.what;
    }
}

// The null backend, counting reads of the default output: the first one opens the audio system.
class CountingBackend final : public platform::AudioBackend {
public:
    CountingBackend(common::Clock& clock, std::atomic<int>& reads) : m_inner(48000, clock), m_reads(reads) {}
    platform::AudioOutputRoute defaultOutput(bool rescan) override {
        ++m_reads;
        return m_inner.defaultOutput(rescan);
    }
    std::unique_ptr<platform::AudioDevice> makeOutput(const platform::AudioOutputRoute& route,
                                                      const platform::AudioStreamFormat& format) override {
        return m_inner.makeOutput(route, format);
    }
    bool isAvailable() const override { return true; }

private:
    platform::NullAudioBackend m_inner;
    std::atomic<int>& m_reads;
};

// A start on the Harmony page with the electric piano chosen: the saved composition is applied
// and the page's keyboard opened before the first frame; the audio system opens at warm-up.
TEST(AudioSystem, StaysShutWhileASavedPageIsMadeUntilWarmUp) {
    common::VirtualClock clock;
    std::atomic<int> reads{0};
    AS session(std::make_unique<CountingBackend>(clock, reads), clock, nullptr, AS::Start::onFirstUse);
    ZaveAudioEngine engine(&session, clock);
    PlaybackConfiguration configuration;
    configuration.composition.keyboardTone = ZaveKeyboardTone::electricPiano;
    configuration.mixer = VTMixer{{progressionLayer()}};
    engine.configure(configuration);
    engine.prepareKeyboard(4, testsupport::uuid(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(reads.load(), 0);
    EXPECT_EQ(engine.graph(), nullptr);

    engine.warmUp();
    EXPECT_EQ(reads.load(), 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return engine.graph() && engine.graph()->keys.contains(72); }));
    EXPECT_TRUE(engine.graph()->keys.at(60).loop); // the electric piano's keys
}

TEST(BundledInstruments, AreMadeOnAWorkerAtTheOutputsRate) {
    common::VirtualClock clock;
    AS session(std::make_unique<platform::NullAudioBackend>(44100, clock), clock);
    ZaveAudioEngine engine(&session, clock);
    engine.warmUp();
    ASSERT_TRUE(testsupport::waitUntil([&] { return engine.instruments() != nullptr; }));
    const auto& made = *engine.instruments();
    EXPECT_EQ(made.sampleRate, 44100);
    // Every note the strum voices, each made at the output's rate and its own pitch.
    ASSERT_EQ(made.nylon.size(), std::size_t(ZaveSampleBank::strumHigh - ZaveSampleBank::strumLow + 1));
    EXPECT_EQ(made.nylon.begin()->first, ZaveSampleBank::strumLow);
    EXPECT_EQ(made.nylon.rbegin()->first, ZaveSampleBank::strumHigh);
    for (const auto& [midi, note] : made.nylon)
        EXPECT_EQ(note->sampleRate, 44100) << midi;
    ASSERT_FALSE(made.percussion.values.empty());
    EXPECT_EQ(made.percussion.values.begin()->second.begin()->second->format().sampleRate, 44100);
    EXPECT_FALSE(engine.message());
}

// The piano notes the progression sounds are decoded at warm-up, on a worker, so the first Play
// does not decode them between the press and its first sound.
TEST(BundledInstruments, ThePianoNotesOfTheProgressionAreDecodedAtWarmUp) {
    common::VirtualClock clock;
    AS session(std::make_unique<platform::NullAudioBackend>(44100, clock), clock);
    ZaveAudioEngine engine(&session, clock);
    ZaveComposition composition;
    composition.harmony.keyPc = 11; // B: notes no other test here decodes
    engine.setComposition(composition);
    engine.setMixer(VTMixer{{progressionLayer()}});
    const std::set<int> notes = audiotest::progressionNotes(composition.harmony);
    ASSERT_FALSE(notes.empty());
    const auto decoded = [&] {
        const auto cached = ZaveSampleBank::shared().cachedPianoNotes();
        return std::all_of(notes.begin(), notes.end(),
                           [&](int note) { return std::find(cached.begin(), cached.end(), note) != cached.end(); });
    };
    ASSERT_FALSE(decoded()) << "the fixture's notes were decoded before warm-up";
    engine.warmUp();
    EXPECT_TRUE(testsupport::waitUntil(decoded));
    EXPECT_EQ(engine.graph(), nullptr) << "the audio output stays shut until something sounds";
    EXPECT_FALSE(engine.message());
}

} // namespace instrumenttest
