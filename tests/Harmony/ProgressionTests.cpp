/*
 * Follows a progression from preset through styling to latching and preview. A preset fills the
 * steps with colour chords anchored to the current key, which stepSpec then transposes; styling
 * turns such steps back into diatonic ones where it can. Replacement and the latch recognise a
 * step by its id, not its position. A preview holds only while the harmony still matches the state
 * it was built from.
 */
#include "HarmonyTestSupport.h"

#include "Veltrane/Harmony/ZaveProgression.h"

#include <functional>

using namespace harmonytest;
using Labels = std::vector<QString>;

namespace {

// Going through stepSpec makes the labels reflect the current key, overrides and colour chords,
// not the stored degrees alone.
Labels stepLabels(const ZaveHarmony& h) {
    Labels out;
    for (int i = 0; i < int(h.progressionSteps.size()); ++i)
        out.push_back(h.stepSpec(i).label);
    return out;
}

} // namespace

TEST(ZaveProgressionPreset, NamesAndLookup) {
    QStringList names;
    for (auto p : common::json::allCases<ZaveProgressionPreset>())
        names << progressionpreset::id(p);
    EXPECT_EQ(names.join("|"), "12-bar blues|Minor 12-bar blues|ii–V–I–vi|iiø–V–i–VI|I–vi–IV–V|I–V–vi–IV");
    EXPECT_EQ(progressionpreset::fromRawValue("ii–V–I–vi"), ZaveProgressionPreset::jazz);
    EXPECT_EQ(progressionpreset::fromRawValue("ii-V-I-vi"), std::nullopt); // hyphens, not en dashes
}

TEST(ZaveProgressionPreset, ApplyInC) {
    ZaveHarmony h;
    h.chordLevel = ZaveChordLevel::seventh;
    h.selectedStep = 3;
    h.selectedDegree = 2;
    progressionpreset::apply(ZaveProgressionPreset::majorBlues, h);
    EXPECT_EQ(stepLabels(h), (Labels{"C7", "C7", "C7", "C7", "F7", "F7", "C7", "C7", "G7", "F7", "C7", "G7"}));
    EXPECT_EQ(h.view, "progression");
    EXPECT_EQ(h.selectedStep, 0);
    EXPECT_EQ(h.selectedDegree, 2);
    EXPECT_EQ(h.chordLevel, ZaveChordLevel::seventh);
    EXPECT_EQ(outcome([&] { h.validate(); }), "ok");

    progressionpreset::apply(ZaveProgressionPreset::minorBlues, h);
    EXPECT_EQ(stepLabels(h),
              (Labels{"Cm7", "Cm7", "Cm7", "Cm7", "Fm7", "Fm7", "Cm7", "Cm7", "A♭7", "G7", "Cm7", "G7"}));

    progressionpreset::apply(ZaveProgressionPreset::minorJazz, h);
    EXPECT_EQ(stepLabels(h), (Labels{"Dm7♭5", "G7", "Cm7", "A♭maj7"}));
    EXPECT_EQ(h.progressionSteps[0].color, (ZaveChord{2, ZaveChordQuality::m7b5}));
}

TEST(ZaveProgressionPreset, MinorBluesInA) {
    ZaveHarmony h;
    h.keyPc = 9;
    progressionpreset::apply(ZaveProgressionPreset::minorBlues, h);
    EXPECT_EQ(h.palette, ZaveHarmonyPalette::minor);
    ASSERT_EQ(h.progressionSteps.size(), 12u);
    const auto& first = h.progressionSteps[0];
    EXPECT_EQ(first.color, (ZaveChord{9, ZaveChordQuality::m7}));
    // The context holds absolute pitch classes, root first: 9 plus 0, 3, 7, 10 gives 9, 0, 4, 7.
    EXPECT_EQ(first.colorContext, (ZaveLensContext{"m7", {9, 0, 4, 7}}));
    EXPECT_EQ(first.colorAnchorKey, 9);
    EXPECT_EQ(first.degree, 0);
    EXPECT_EQ(first.duration, 1);
    const auto& ninth = h.progressionSteps[8];
    EXPECT_EQ(ninth.color, (ZaveChord{5, ZaveChordQuality::dominant7}));
    EXPECT_EQ(ninth.colorContext, (ZaveLensContext{"7", {5, 9, 0, 3}}));
    for (const auto& s : h.progressionSteps) {
        EXPECT_EQ(s.colorOrigin, "Minor 12-bar blues");
        EXPECT_EQ(s.colorDetail, std::nullopt);
    }
}

TEST(ZaveProgressionPreset, MovesWithTheKey) {
    ZaveHarmony h;
    h.keyPc = 3;
    progressionpreset::apply(ZaveProgressionPreset::pop, h);
    EXPECT_EQ(stepLabels(h), (Labels{"E♭", "B♭", "Cm", "A♭"}));
    // The preset is not applied again. The steps are anchored at 3, so key 5 moves them up two
    // semitones and E♭ becomes F.
    h.keyPc = 5;
    EXPECT_EQ(stepLabels(h), (Labels{"F", "C", "Dm", "B♭"}));
}

// Styling rewrites a step only if its root lies in the harmony's scale. Dsus4 in C major becomes
// degree 1 with palette and level pinned, so it reads Dm and loses its colour fields. The two
// steps on E♭ have no degree in C major and come back as they were. The inversion is reset to 0,
// while bass note and spacing survive.
TEST(ZaveProgressionStyling, StyledProgression) {
    auto h = withDegrees({0, 0, 2, 4});
    auto& sus = h.progressionSteps[0];
    sus.color = ZaveChord{2, ZaveChordQuality::major};
    sus.colorContext = ZaveLensContext{"sus4", {2, 7, 9}};
    sus.colorAnchorKey = 0;
    sus.colorOrigin = "Chosen chord";
    auto& flat = h.progressionSteps[1];
    flat.color = ZaveChord{3, ZaveChordQuality::major};
    h.progressionSteps[2].paletteOverride = ZaveHarmonyPalette::minor; // E♭, outside C major
    auto& slash = h.progressionSteps[3];
    slash.bassIndex = 1;
    slash.bassPitchClass = 2;
    slash.voicingSpacing = ZaveChordSpacing::open;

    const auto styled = h.styledProgression(ZaveChordLevel::triad, ZaveOpenFamily::spacious);
    ASSERT_EQ(styled.size(), 4u);
    EXPECT_EQ(styled[0].id, sus.id);
    EXPECT_EQ(styled[0].degree, 1);
    EXPECT_EQ(styled[0].color, std::nullopt);
    EXPECT_EQ(styled[0].colorContext, std::nullopt);
    EXPECT_EQ(styled[0].colorAnchorKey, std::nullopt);
    EXPECT_EQ(styled[0].colorOrigin, std::nullopt);
    EXPECT_EQ(styled[0].paletteOverride, ZaveHarmonyPalette::major);
    EXPECT_EQ(styled[0].levelOverride, ZaveChordLevel::triad);
    EXPECT_EQ(styled[1], flat);
    EXPECT_EQ(styled[2], h.progressionSteps[2]);
    EXPECT_EQ(styled[3].bassIndex, 0);
    EXPECT_EQ(styled[3].bassPitchClass, 2);
    EXPECT_EQ(styled[3].voicingSpacing, ZaveChordSpacing::open);

    auto styledHarmony = h;
    styledHarmony.progressionSteps = styled;
    EXPECT_EQ(styledHarmony.stepSpec(0).label, "Dm");
    // Already styled: styling again changes nothing.
    EXPECT_EQ(styledHarmony.styledProgression(ZaveChordLevel::triad, ZaveOpenFamily::spacious), styled);
    // The harmony itself is untouched, and plain diatonic steps gain their overrides.
    EXPECT_EQ(h.progressionSteps[0].color, (ZaveChord{2, ZaveChordQuality::major}));
    const ZaveHarmony plain;
    EXPECT_NE(plain.styledProgression(ZaveChordLevel::triad, ZaveOpenFamily::spacious), plain.progressionSteps);
}

TEST(ZaveProgressionStyling, RotateAndReplace) {
    ZaveHarmony h; // I–vi–IV–V
    // Rotation puts the selected step first and moves those before it to the end, so I, vi, IV, V
    // from step 1 becomes vi, IV, V, I. The selection follows to index 0.
    h.selectedStep = 1;
    const auto vi = h.progressionSteps[1].id;
    h.rotateProgression();
    EXPECT_EQ(stepLabels(h), (Labels{"Am", "F", "G", "C"}));
    EXPECT_EQ(h.selectedStep, 0);
    EXPECT_EQ(h.progressionSteps[0].id, vi);

    auto single = withDegrees({3});
    const auto before = single;
    single.rotateProgression();
    EXPECT_EQ(single, before);

    auto replaced = h;
    // The copy keeps its id, which is how the step to replace is found. A step from make has a new
    // id, matches nothing and leaves the harmony unchanged.
    auto changed = h.progressionSteps[2];
    changed.degree = 6;
    replaced.replaceProgressionStep(changed);
    EXPECT_EQ(replaced.progressionSteps[2].degree, 6);
    auto stranger = ZaveProgressionStep::make(1);
    const auto unchanged = h;
    h.replaceProgressionStep(stranger);
    EXPECT_EQ(h, unchanged);
}

// The latch stores notes under a step id and pass number. While both stay the same, edited notes
// are ignored, so the chord holds as it sounds; a change in either takes the new notes.
TEST(ZaveProgressionLatch, HoldsNotesForOneStepAndPass) {
    ZaveProgressionLatch latch;
    EXPECT_EQ(latch.id, std::nullopt);
    EXPECT_EQ(latch.cycle, std::nullopt);
    EXPECT_TRUE(latch.sounding.empty());

    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    const std::vector<int> first{48, 52, 55}, edited{50, 53, 57};
    EXPECT_EQ(latch.resolve(a, 0, first), first);
    EXPECT_EQ(latch.resolve(a, 0, edited), first);
    EXPECT_EQ(latch.resolve(a, 1, edited), edited); // next pass re-latches
    EXPECT_EQ(latch.resolve(b, 1, first), first);   // next step re-latches
    EXPECT_EQ(latch.id, b);
    EXPECT_EQ(latch.cycle, 1);

    const int* storage = latch.sounding.data();
    latch.resolve(a, 2, std::vector<int>{36, 40, 43, 47, 50});
    EXPECT_EQ(latch.sounding.data(), storage) << "re-latching must reuse the reserved storage";

    latch.reset();
    EXPECT_EQ(latch, ZaveProgressionLatch());
}

TEST(ZaveProgressionPreview, Applicability) {
    ZaveHarmony h;
    h.view = "progression";
    h.selectedStep = 2;
    auto replacement = h.progressionSteps[2];
    replacement.color = ZaveChord{8, ZaveChordQuality::major};
    // The preview records key, palette, steps and the step being tried. It applies only in the
    // progression view, with the first three unchanged and the tried step still selected.
    const ZaveProgressionPreview preview{h.keyPc, h.palette, h.progressionSteps, replacement};
    EXPECT_TRUE(preview.isApplicable(h));

    // Current state counts, not history, so leaving a step and coming back still applies.
    // Selection 4 is one past the last of four steps and must give false.
    struct Case {
        const char* name;
        std::function<void(ZaveHarmony&)> change;
        bool applies;
    } cases[] = {
        {"drone view", [](ZaveHarmony& x) { x.view = "drone"; }, false},
        {"key", [](ZaveHarmony& x) { x.keyPc = 2; }, false},
        {"palette", [](ZaveHarmony& x) { x.palette = ZaveHarmonyPalette::minor; }, false},
        {"other step changed", [](ZaveHarmony& x) { x.progressionSteps[0].duration = 2; }, false},
        {"tried step changed", [](ZaveHarmony& x) { x.progressionSteps[2].bassIndex = 1; }, false},
        {"another step selected", [](ZaveHarmony& x) { x.selectedStep = 1; }, false},
        {"selection outside", [](ZaveHarmony& x) { x.selectedStep = 4; }, false},
        {"negative selection", [](ZaveHarmony& x) { x.selectedStep = -1; }, false},
        {"reselected", [](ZaveHarmony& x) { x.selectedStep = 1; x.selectedStep = 2; }, true},
        {"unrelated field", [](ZaveHarmony& x) { x.chordLevel = ZaveChordLevel::seventh; }, true},
    };
    for (const auto& c : cases) {
        auto changed = h;
        c.change(changed);
        EXPECT_EQ(preview.isApplicable(changed), c.applies) << c.name;
    }
    // Seventh-level styling adds overrides to the plain steps, which is what makes before and
    // after differ.
    const ZaveProgressionUndo undo{0, h.progressionSteps, h.styledProgression(ZaveChordLevel::seventh,
                                                                              ZaveOpenFamily::lush)};
    EXPECT_EQ(undo, undo);
    EXPECT_NE(undo.before, undo.after);
}
