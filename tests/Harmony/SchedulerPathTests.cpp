#include "HarmonyTestSupport.h"

#include "support/AllocationCounter.h"
#include "Veltrane/Harmony/ZaveProgression.h"

#include <array>

using harmonytest::withDegrees;

namespace {

// A progression that walks every branch the scheduler can meet: level and palette overrides,
// open voicings, colour chords with and without tones of their own, inversions, open
// spacing and chosen basses.
ZaveHarmony everyKindOfStep() {
    ZaveHarmony h = withDegrees({0, 1, 4, 5, 0, 0, 3, 2});
    h.keyPc = 2;
    h.progressionSteps[1].levelOverride = ZaveChordLevel::open;
    h.progressionSteps[1].familyOverride = ZaveOpenFamily::lush;
    h.progressionSteps[2].levelOverride = ZaveChordLevel::seventh;
    h.progressionSteps[2].bassIndex = 2;
    h.progressionSteps[3].paletteOverride = ZaveHarmonyPalette::minor;
    h.progressionSteps[3].voicingSpacing = ZaveChordSpacing::open;
    h.progressionSteps[4].color = ZaveChord{9, ZaveChordQuality::m7b5};
    h.progressionSteps[4].colorAnchorKey = 0;
    h.progressionSteps[4].bassPitchClass = 3;
    h.progressionSteps[5].color = ZaveChord{0, ZaveChordQuality::major};
    h.progressionSteps[5].colorContext = ZaveLensContext{"13(♯11)", {0, 2, 4, 6, 7, 9, 10, 11}};
    h.progressionSteps[5].colorAnchorKey = 0;
    h.progressionSteps[6].color = ZaveChord{5, ZaveChordQuality::dim7};
    h.progressionSteps[7].bassIndex = 1;
    h.progressionSteps[7].voicingSpacing = ZaveChordSpacing::open;
    h.selectedDegree = 0;
    h.inversion = 2;
    h.droneBassPitchClass = 7;
    h.droneTonicOctaveUp = true;
    return h;
}

} // namespace

TEST(HarmonyOnTheAudioThread, StepAndDroneNotesAllocateNothing) {
    const ZaveHarmony h = everyKindOfStep();
    h.validate();
    const std::size_t steps = h.progressionSteps.size();
    std::array<ZaveChordNotes, 8> chords;
    std::array<std::array<int, ZaveChordNotes::capacity>, 8> latched{};
    ZaveChordNotes drone;
    ZaveProgressionLatch latch;

    // What the composition renderer does at each event, for every bar of one pass.
    std::uint64_t allocations = 0;
    {
        testsupport::AllocationCounter counter;
        for (std::size_t bar = 0; bar < steps; ++bar) {
            const int step = h.stepIndex(double(bar) + 0.5);
            chords[size_t(step)] = h.stepChordNotes(step);
            const auto& sounding = latch.resolve(h.progressionSteps[size_t(step)].id, 0, chords[size_t(step)].notes());
            std::copy(sounding.begin(), sounding.end(), latched[size_t(step)].begin());
            drone = h.droneChordNotes();
        }
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0u);

    // The same notes the screens read from stepChord and droneNotes.
    for (std::size_t i = 0; i < steps; ++i) {
        EXPECT_EQ(chords[i].toVector(), h.stepChord(int(i)).notes) << "step " << i;
        EXPECT_TRUE(std::equal(chords[i].notes().begin(), chords[i].notes().end(), latched[i].begin())) << "step " << i;
    }
    EXPECT_EQ(drone.toVector(), h.droneNotes());
}
