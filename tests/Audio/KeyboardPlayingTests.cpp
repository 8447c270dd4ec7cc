// The touch keyboard on the engine: which voice sounds which held note, at what level, how a
// let-go note fades, when nothing may sound, and what is rendered ahead of the first touch.
// On the null device and virtual time.

#include "support/TestSupport.h"

#include "NullEngineSupport.h"

#include "Veltrane/Audio/ZaveAudioEngine.h"
#include "Veltrane/Audio/ZaveElectricPianoNotes.h"


#include <cmath>

namespace keyboardtest {

VTAudioLayer progressionLayer(double level = 0.8) {
    VTAudioLayer l;
    l.id = QStringLiteral("progression");
    l.kind = VTLayerKind::progression;
    l.level = level;
    return l;
}

struct Keys : nullengine::Fixture {
    Keys() { engine->setMixer(VTMixer{{progressionLayer()}}); }
    // The instruments are ready, as they are soon after the app's first frame.
    void SetUp() override { warmUp(); }

    ZaveAudioGraph::KeyboardSlot& slot(std::size_t i) { return engine->graph()->keyboardSlots[i]; }
    std::vector<std::optional<int>> notes(std::size_t count) {
        std::vector<std::optional<int>> out;
        for (std::size_t i = 0; i < count; ++i)
            out.push_back(slot(i).note);
        return out;
    }
};

std::set<int> range(int from, int count) {
    std::set<int> out;
    for (int i = 0; i < count; ++i)
        out.insert(from + i);
    return out;
}

TEST_F(Keys, HeldNotesTakeVoicesInOrderAtAnEvenLevel) {
    engine->setHeldNotes({60, 64, 67});
    EXPECT_EQ(notes(4), (std::vector<std::optional<int>>{60, 64, 67, std::nullopt}));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(slot(i).node->volume(), 0.74 / std::sqrt(3.0), 1e-6) << i;
    EXPECT_EQ(engine->soundingKeyboardNotes(), (std::set<int>{60, 64, 67}));
    EXPECT_EQ(engine->statusLabel(), QStringLiteral("Keyboard"));

    // A fourth note: every voice at 0.37.
    const QUuid held = slot(0).token;
    engine->setHeldNotes({60, 64, 67, 72});
    EXPECT_EQ(slot(3).note, 72);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(slot(i).node->volume(), 0.37, 1e-6) << i;
    EXPECT_EQ(slot(0).token, held); // a held note never restarts

    // Letting go of 64 fades its voice out over about 60 ms; the others rise again.
    engine->setHeldNotes({60, 67, 72});
    EXPECT_FALSE(slot(1).note);
    EXPECT_EQ(engine->soundingKeyboardNotes(), (std::set<int>{60, 67, 72}));
    for (std::size_t i : {0, 2, 3})
        EXPECT_NEAR(slot(i).node->volume(), 0.74 / std::sqrt(3.0), 1e-6) << i;
    EXPECT_NEAR(slot(1).node->volume(), 0.37 * 11 / 12, 1e-6);
    run(0.0275);
    EXPECT_NEAR(slot(1).node->volume(), 0.37 * 6 / 12, 1e-6);
    EXPECT_TRUE(slot(1).node->isPlaying());
    run(0.04);
    EXPECT_NEAR(slot(1).node->volume(), 0, 1e-6);
    EXPECT_FALSE(slot(1).node->isPlaying());
    EXPECT_TRUE(slot(0).node->isPlaying());
}

TEST_F(Keys, APressedNoteIsHeardFromItsVoice) {
    engine->setHeldNotes({69});
    nullengine::NodeRecorder probe(*engine->graph()->engine, *slot(0).node);
    const double pressed = now();
    run(0.05);
    ASSERT_TRUE(probe.onset());
    EXPECT_LT(*probe.onset() - pressed, 0.03);
}

TEST_F(Keys, SixteenVoicesTakeTheLowestNotes) {
    engine->setHeldNotes(range(50, 17));
    EXPECT_EQ(engine->soundingKeyboardNotes(), range(50, 16));
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(slot(i).node->volume(), 0.74 / std::sqrt(17.0), 1e-6) << i;
}

TEST_F(Keys, ANoteTakesAVoiceLetGoInTheSameChange) {
    engine->setHeldNotes({60, 64, 67});
    engine->setHeldNotes({60, 65, 67});
    EXPECT_EQ(slot(1).note, 65);
    const QUuid token = slot(1).token;
    // The old note's fade finds the voice taken and leaves it alone.
    run(0.1);
    EXPECT_EQ(slot(1).token, token);
    EXPECT_NEAR(slot(1).node->volume(), 0.74 / std::sqrt(3.0), 1e-6);
    EXPECT_TRUE(slot(1).node->isPlaying());
}

TEST_F(Keys, TheSameNotesAgainChangeNothing) {
    engine->setHeldNotes({60, 64});
    const QUuid first = slot(0).token, second = slot(1).token;
    engine->setHeldNotes({60, 64});
    EXPECT_EQ(slot(0).token, first);
    EXPECT_EQ(slot(1).token, second);
}

TEST_F(Keys, NothingSoundsWhileTheProgressionLayerIsNotHeard) {
    auto muted = progressionLayer();
    muted.muted = true;
    auto disabled = progressionLayer();
    disabled.enabled = false;
    auto soloDrums = progressionLayer();
    soloDrums.id = "drums";
    soloDrums.kind = VTLayerKind::drums;
    soloDrums.soloed = true;
    auto soloKeys = progressionLayer();
    soloKeys.id = "keys";
    soloKeys.kind = VTLayerKind::keyboard;
    soloKeys.soloed = true;
    struct Case {
        const char* what;
        VTMixer mixer;
        bool sounds;
    };
    const Case cases[] = {
        {"muted", VTMixer{{muted}}, false},
        {"level 0", VTMixer{{progressionLayer(0)}}, false},
        {"disabled", VTMixer{{disabled}}, false},
        {"another layer soloed", VTMixer{{progressionLayer(), soloDrums}}, false},
        {"no progression layer", VTMixer{}, false},
        {"a keyboard layer soloed", VTMixer{{progressionLayer(), soloKeys}}, true},
    };
    for (const Case& c : cases) {
        engine->setHeldNotes({});
        engine->setMixer(c.mixer);
        engine->setHeldNotes({60, 64});
        EXPECT_EQ(engine->soundingKeyboardNotes().size(), c.sounds ? 2u : 0u) << c.what;
    }
}

TEST_F(Keys, TheMicrophoneSilencesTheKeyboard) {
    engine->setHeldNotes({60});
    engine->setMicrophoneActive(true);
    engine->setHeldNotes({60, 64});
    EXPECT_TRUE(engine->heldNotes().empty());
    EXPECT_TRUE(engine->soundingKeyboardNotes().empty());
    EXPECT_FALSE(slot(0).note);
    EXPECT_FALSE(slot(0).node->isPlaying());

    // Opening a keyboard view only registers it.
    const QUuid owner = testsupport::uuid(7);
    const std::size_t cached = engine->graph()->keys.size();
    engine->prepareKeyboard(4, owner);
    EXPECT_TRUE(engine->keyboardOwners().contains(owner));
    EXPECT_EQ(engine->graph()->keys.size(), cached);
}

TEST_F(Keys, OpeningTheKeyboardRendersItsOctaveAhead) {
    struct Case {
        int octave;
        int low;
        int high;
    };
    for (const Case& c : {Case{8, 108, 120}, Case{0, 12, 24}, Case{4, 60, 72}}) {
        engine->prepareKeyboard(c.octave, std::nullopt);
        // The keys are made on a worker and taken in by the main thread.
        ASSERT_TRUE(testsupport::waitUntil([&] { return engine->graph()->keys.contains(c.high); })) << c.octave;
        for (int note = c.low; note <= c.high; ++note)
            EXPECT_TRUE(engine->graph()->keys.contains(note)) << c.octave << " " << note;
    }
    EXPECT_EQ(engine->graph()->keys.size(), 39u);
    // Past 32 cached notes, opening cuts the cache back to the octave shown.
    engine->prepareKeyboard(6, std::nullopt);
    ASSERT_TRUE(testsupport::waitUntil([&] { return engine->graph()->keys.size() == 13u; }));
    EXPECT_EQ(engine->graph()->keys.size(), 13u);
    EXPECT_EQ(engine->graph()->keys.begin()->first, 84);
    EXPECT_EQ(engine->graph()->keys.rbegin()->first, 96);
}

// The key cache keeps 32 notes; a press or an opening that finds more cuts it back, a press
// to that note alone, an opening to the octave shown.
TEST_F(Keys, TheKeyCacheIsCutBackOnlyPastThirtyTwoNotes) {
    const auto keys = [&]() -> auto& { return engine->graph()->keys; };
    // The octave from C1 made ahead, then `pressed` keys from C4 up pressed one after another.
    const auto cacheOf = [&](int pressed) {
        if (engine->graph())
            keys().clear();
        engine->prepareKeyboard(0, std::nullopt);
        EXPECT_TRUE(testsupport::waitUntil([&] { return keys().contains(24); }));
        for (int i = 0; i < pressed; ++i)
            engine->setHeldNotes({60 + i});
        engine->setHeldNotes({});
    };
    cacheOf(19);
    EXPECT_EQ(keys().size(), 32u);
    cacheOf(20);
    EXPECT_EQ(keys().size(), 1u);
    EXPECT_TRUE(keys().contains(79));

    // Opening the next octave up (twelve keys more) from 20 and from 21 notes.
    for (const auto& [pressed, kept] : {std::pair{7, std::size_t(32)}, std::pair{8, std::size_t(13)}}) {
        cacheOf(pressed);
        engine->prepareKeyboard(1, std::nullopt);
        EXPECT_TRUE(testsupport::waitUntil([&] { return keys().contains(36); })) << pressed;
        EXPECT_EQ(keys().size(), std::size_t(25 + pressed)) << pressed;
        engine->prepareKeyboard(0, std::nullopt);
        EXPECT_EQ(keys().size(), kept) << pressed;
        EXPECT_TRUE(keys().contains(12) && keys().contains(24)) << pressed;
    }
}

TEST_F(Keys, AnElectricPianoNoteRingsWhileHeld) {
    ZaveComposition composition;
    composition.keyboardTone = ZaveKeyboardTone::electricPiano;
    engine->setComposition(composition);
    engine->setHeldNotes({57});
    ASSERT_TRUE(engine->graph()->keys.at(57).loop);
    run(4, 0.05); // well past the 2.4 s attack
    EXPECT_TRUE(slot(0).node->isPlaying());
    EXPECT_EQ(engine->soundingKeyboardNotes(), (std::set<int>{57}));
}

TEST_F(Keys, OpeningTheElectricPianoTakesItsKeysFromTheSharedStore) {
    ZaveComposition composition;
    composition.keyboardTone = ZaveKeyboardTone::electricPiano;
    engine->setComposition(composition);
    electricpianonotes::forget();
    engine->prepareKeyboard(3, std::nullopt);
    // Nothing is made on the calling thread: the keys arrive later.
    EXPECT_FALSE(engine->graph()->keys.contains(48));
    ASSERT_TRUE(testsupport::waitUntil([&] { return engine->graph()->keys.contains(60); }));
    for (int note = 48; note <= 60; ++note) {
        const auto& keys = engine->graph()->keys.at(note);
        // The very buffers the store keeps, not a second making of them.
        EXPECT_EQ(keys.attack, electricpianonotes::key(note, engine->graph()->sampleRate()).attack) << note;
        ASSERT_TRUE(keys.loop) << note;
    }
    const auto stored = electricpianonotes::storedNotes();
    for (int note = 48; note <= 60; ++note)
        EXPECT_NE(std::find(stored.begin(), stored.end(), note), stored.end()) << note;
}

TEST_F(Keys, KeysMadeForAnotherSoundAreNotTakenIn) {
    engine->prepareKeyboard(2, std::nullopt); // warm piano, on its way
    ZaveComposition composition;
    composition.keyboardTone = ZaveKeyboardTone::electricPiano;
    engine->setComposition(composition);
    testsupport::waitUntil([] { return false; }, 1000); // time for the warm piano's keys to come back
    // Either none arrived, or the electric piano's (a press would have made them).
    for (const auto& [note, keys] : engine->graph()->keys)
        EXPECT_TRUE(keys.loop) << note;
}

} // namespace keyboardtest
