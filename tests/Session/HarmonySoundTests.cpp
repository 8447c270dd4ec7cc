// The progression sound as the mixer shows it, choosing one, and the drone's source: which
// layers switch, what the harmony keeps, the user's drone-source choice and the guards.

#include "SessionFixture.h"

using namespace sessiontest;

namespace {

using PS = ZaveProgressionSound;

// The table is indexed by the enumerator's numeric value, so its order has to match the
// declaration of ZaveProgressionSound. A further enumerator without a name here would read past
// the end of the array.
const char* soundName(PS sound) {
    static const char* names[] = {"drone", "pluck", "both", "off"};
    return names[static_cast<int>(sound)];
}

// Each test starts from a loaded session, because choosing a sound changes nothing before the
// load. HarmonySoundBeforeLoad overrides SetUp to show just that, and inherits the rest.
class HarmonySound : public SessionTest {
protected:
    void SetUp() override { startAndLoad(); }
    // Switches the layer in the mixer directly, without going through chooseProgressionSound, so
    // the sound fields kept in the harmony are not written. An id that matches no layer changes
    // nothing and reports nothing.
    void setEnabled(const char* id, bool enabled) {
        session->editCore([&](VTSessionCore& core) {
            for (auto& l : core.mixer.layers)
                if (l.id == QLatin1String(id))
                    l.enabled = enabled;
        });
    }
    // A composition that no edit of a single sound field can make valid again.
    void breakTheGate() {
        // Works on a copy and puts it back with setComposition, which takes the bad gate as it is.
        // Later harmony edits then meet it: their check covers the whole composition, so they are
        // refused with "Invalid rhythmic gate" although the sound itself is fine.
        ZaveComposition broken = session->composition();
        broken.gate.length = 150;
        session->setComposition(broken);
    }
};

TEST_F(HarmonySound, IsReadFromTheMixerAndTheDroneSource) {
    // An enabled drone layer counts only while it follows the progression. In the row {false,
    // true, true} both layers are on, yet the sound shown is pluck; with the keys off as well, the
    // same static drone shows as off.
    const struct {
        bool follows, drone, keys;
        PS shown;
    } rows[] = {
        {true, true, true, PS::both},   {true, true, false, PS::drone}, {true, false, true, PS::pluck},
        {true, false, false, PS::off},  {false, true, true, PS::pluck}, {false, true, false, PS::off},
    };
    for (const auto& row : rows) {
        // Setting the override explicitly keeps the result independent of whether the progression
        // is playing, which decides the source when there is no override.
        session->setDroneSourceOverride(row.follows);
        setEnabled("Drone", row.drone);
        setEnabled("Progression", row.keys);
        EXPECT_EQ(session->progressionSound(), row.shown)
            << "follows " << row.follows << ", drone " << row.drone << ", keys " << row.keys;
    }
}

TEST_F(HarmonySound, WithoutAChoiceTheDroneFollowsOnlyWhileTheProgressionPlays) {
    setEnabled("Drone", true);
    setEnabled("Progression", true);
    // The rest of the test depends on there being no user choice: with one, starting playback
    // would not be the only thing that can move the result from pluck to both.
    ASSERT_FALSE(session->droneSourceOverride());
    EXPECT_EQ(session->progressionSound(), PS::pluck) << "stopped: the drone holds still";
    session->play(true);
    EXPECT_EQ(session->progressionSound(), PS::both);
}

TEST_F(HarmonySound, ChoosingSwitchesTheLayersAndKeepsTheChoice) {
    const struct {
        PS sound;
        bool drone, keys;
    } rows[] = {{PS::drone, true, false}, {PS::pluck, false, true}, {PS::both, true, true}, {PS::off, false, false}};
    // The rows share one session, so each begins with the layers the row before it left. The last
    // row, for instance, has to switch off two layers that both had just switched on.
    for (const auto& row : rows) {
        // A static drone chosen before: only drone and both replace it.
        session->setDroneFollowsProgression(false);
        session->chooseProgressionSound(row.sound);
        settle();
        const char* name = soundName(row.sound);
        EXPECT_EQ(layer("Drone").enabled, row.drone) << name;
        EXPECT_EQ(layer("Progression").enabled, row.keys) << name;
        EXPECT_TRUE(layer("Keyboard").enabled) << name << ": the keyboard layer is left alone";
        const ZaveHarmony& harmony = session->composition().harmony;
        EXPECT_EQ(harmony.progressionSound, row.sound) << name;
        EXPECT_EQ(harmony.progressionKeysEnabled, std::optional(row.keys)) << name;
        // The expected value is row.drone for two different reasons: drone and both set it to
        // true, while pluck and off leave the false written at the top of the loop.
        EXPECT_EQ(harmony.droneFollowsProgression, std::optional(row.drone)) << name;
        EXPECT_EQ(session->droneSourceOverride(), std::optional(row.drone)) << name;
        // This goes the other way round: the sound is read back from the mixer and the drone
        // source, not from the stored choice compared above.
        EXPECT_EQ(session->progressionSound(), row.sound) << name;
        // Heard at once with the drone source chosen.
        const PlaybackConfiguration& sent = audio->configurations.back();
        EXPECT_EQ(sent.composition.harmony.droneFollowsProgression, std::optional(row.drone)) << name;
        // The whole mixer is compared, so the layer switches must reach the engine in the same
        // configuration as the new harmony.
        EXPECT_EQ(sent.mixer, session->core().mixer) << name;
        EXPECT_FALSE(session->errorMessage()) << name;
    }
}

// Keys alone or silence leave a drone that follows the progression following it.
TEST_F(HarmonySound, PluckOrOffKeepsTheDroneSourceChosenBefore) {
    // Starting from true is what makes this test tell: from false, a pluck that wrongly cleared
    // the source could not be told from one that left it alone.
    for (PS sound : {PS::pluck, PS::off}) {
        const char* name = soundName(sound);
        session->setDroneFollowsProgression(true);
        session->chooseProgressionSound(sound);
        settle();
        EXPECT_EQ(session->composition().harmony.droneFollowsProgression, std::optional(true)) << name;
        EXPECT_EQ(audio->configurations.back().composition.harmony.droneFollowsProgression, std::optional(true)) << name;
        EXPECT_FALSE(layer("Drone").enabled) << name;
    }
}

TEST_F(HarmonySound, ChoosingIsSaved) {
    session->chooseProgressionSound(PS::both);
    finishSaving();
    const ZaveDocument saved = savedDocument();
    ASSERT_TRUE(saved.workspace.composition);
    EXPECT_EQ(saved.workspace.composition->harmony.progressionSound, PS::both);
    // The layer is looked up by kind in the document read back from the store. The check against
    // end() must come before the dereference below.
    const auto drone = std::find_if(saved.workspace.mixer.layers.begin(), saved.workspace.mixer.layers.end(),
                                    [](const VTAudioLayer& l) { return l.kind == VTLayerKind::drone; });
    ASSERT_NE(drone, saved.workspace.mixer.layers.end());
    EXPECT_TRUE(drone->enabled);
}

TEST_F(HarmonySound, AMixerWithoutADroneLayerReadsTheKeysAlone) {
    session->editCore([](VTSessionCore& core) {
        std::erase_if(core.mixer.layers, [](const VTAudioLayer& l) { return l.kind == VTLayerKind::drone; });
    });
    // The choice is stored as both, but with no drone layer to switch on, reading the mixer finds
    // the keys alone and gives pluck.
    session->chooseProgressionSound(PS::both);
    EXPECT_EQ(session->progressionSound(), PS::pluck);
    EXPECT_EQ(session->composition().harmony.progressionSound, PS::both);
}

TEST_F(HarmonySound, ARefusedHarmonyEditSaysWhyAndKeepsTheComposition) {
    breakTheGate();
    // Copied after the gate is broken, so the comparison at the end covers the bad gate too: a
    // refused edit neither repairs nor partly changes the composition.
    const ZaveComposition before = session->composition();
    session->chooseProgressionSound(PS::both);
    EXPECT_EQ(session->errorMessage(), std::optional(QStringLiteral("The change could not be applied: Invalid rhythmic gate")));
    EXPECT_EQ(session->composition(), before);
}

TEST_F(HarmonySound, TheDroneSourceChoiceStandsEvenWhenTheHarmonyRefusesIt) {
    breakTheGate();
    session->setDroneFollowsProgression(true);
    EXPECT_EQ(session->droneSourceOverride(), std::optional(true));
    EXPECT_TRUE(session->droneFollowsProgression());
    // The source lives in two places. The session's override took true, while the harmony's own
    // field keeps its earlier false because the edit was refused; droneFollowsProgression() goes
    // by the override.
    EXPECT_EQ(session->composition().harmony.droneFollowsProgression, std::optional(false));
    EXPECT_TRUE(session->errorMessage());
}

TEST_F(HarmonySound, TheDroneSourceChoiceEndsWhenProgressionPlaybackStarts) {
    session->setDroneFollowsProgression(false);
    EXPECT_EQ(session->composition().harmony.droneFollowsProgression, std::optional(false));
    int announced = 0;
    // Connected after the choice was made, so the count covers only what play(true) announces.
    QObject::connect(session.get(), &ZaveSession::droneSourceOverrideChanged, [&] { ++announced; });
    session->play(true);
    EXPECT_FALSE(session->droneSourceOverride());
    // The choice was false, so a true here shows that it no longer counts: without an override the
    // drone follows the playing progression.
    EXPECT_TRUE(session->droneFollowsProgression());
    EXPECT_EQ(announced, 1) << "views showing the source hear that the choice ended";
}

class HarmonySoundBeforeLoad : public HarmonySound {
protected:
    // Starts the session without loading the saved music, which is the state the guards are about.
    void SetUp() override { start(); }
};

TEST_F(HarmonySoundBeforeLoad, ChoosingASoundDoesNothing) {
    // Both are held by value, so the later comparisons set the state before the call against the
    // state after it.
    const VTSessionCore core = session->core();
    const ZaveComposition composition = session->composition();
    session->chooseProgressionSound(PS::both);
    EXPECT_EQ(session->core(), core);
    EXPECT_EQ(session->composition(), composition);
    EXPECT_FALSE(session->droneSourceOverride());
    EXPECT_FALSE(session->errorMessage());
}

// Unlike the refused edit above, an unloaded session gives no error: the override is taken, and
// the harmony is left alone silently.
TEST_F(HarmonySoundBeforeLoad, TheDroneSourceChoiceStandsButTheHarmonyWaits) {
    const ZaveComposition composition = session->composition();
    session->setDroneFollowsProgression(true);
    EXPECT_EQ(session->droneSourceOverride(), std::optional(true));
    EXPECT_EQ(session->composition(), composition);
    EXPECT_FALSE(session->errorMessage());
}

} // namespace
