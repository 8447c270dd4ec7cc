/*
 * Checks how a progression step takes on, keeps and gives up a chord from outside its scale.
 * Suggestions are computed from a harmony by category and step, then written into a step, which
 * afterwards holds either a scale degree with overrides or a colour chord with the key it was
 * chosen in. The later cases read such steps back through stepSpec and the lens. Pitch classes
 * count from 0 for C to 11 for B, and each case builds its own harmony, so no state passes between
 * them.
 */
#include "HarmonyTestSupport.h"

using namespace harmonytest;
using Labels = std::vector<QString>;

TEST(ZaveColourChords, BorrowedChords) {
    ZaveHarmony c;
    const auto major = c.colorSuggestions("Borrow", 0);
    EXPECT_EQ(labels(major), (Labels{"Fm", "B♭", "A♭", "E♭", "D", "Gm"}));
    EXPECT_EQ(major[0].origin, "Parallel minor · iv");
    EXPECT_EQ(major[1].origin, "Mixolydian / parallel minor · ♭VII");
    EXPECT_EQ(major[0].detail, "Turns the major IV into minor; often a strong change of light.");
    // A borrowed chord is held as a root and a quality with no degree, since Fm has no place in
    // the C major scale; 5 is F.
    EXPECT_EQ(major[0].color, (ZaveChord{5, ZaveChordQuality::minor}));
    EXPECT_EQ(major[0].degree, std::nullopt);
    // The id is the origin followed directly by the label, so one chord offered from two origins
    // has two ids.
    EXPECT_EQ(major[0].id(), "Parallel minor · ivFm");
    // The index plays no part, even past the end.
    EXPECT_EQ(c.colorSuggestions("Borrow", 99), major);

    ZaveHarmony a;
    a.keyPc = 9;
    a.palette = ZaveHarmonyPalette::minor;
    const auto minor = a.colorSuggestions("Borrow", 0);
    EXPECT_EQ(labels(minor), (Labels{"A", "D", "F♯m", "Bm", "E", "B♭"}));
    EXPECT_EQ(minor[5].origin, "Phrygian · ♭II");
}

TEST(ZaveColourChords, LeadingChords) {
    ZaveHarmony c; // I–vi–IV–V
    // Step 3 is the last of four, so the next chord wraps round to step 0, C. Its dominant is 0 +
    // 7, G; its leading tone 0 + 11, B; a whole step below it is 0 + 10, B♭.
    const auto lead = c.colorSuggestions("Lead", 3);
    EXPECT_EQ(labels(lead), (Labels{"G7", "B°7", "B♭7"}));
    EXPECT_EQ(lead[0].origin, "Secondary dominant → next chord");
    EXPECT_EQ(lead[1].origin, "Leading-tone diminished → next chord");
    EXPECT_EQ(lead[2].detail,
              "A dominant-type chord a whole step below the target can resolve with a softer, sideways pull.");
    EXPECT_TRUE(c.colorSuggestions("Lead", 4).empty());
    EXPECT_TRUE(c.colorSuggestions("Lead", -1).empty());

    // A lone step is its own next chord: the target is G, so the dominant is 7 + 7 = 14, or 2, D.
    auto one = withDegrees({4});
    EXPECT_EQ(labels(one.colorSuggestions("Lead", 0)), (Labels{"D7", "F♯°7", "F7"}));
}

TEST(ZaveColourChords, Substitutes) {
    ZaveHarmony c;
    const auto subs = c.colorSuggestions("Substitute", 0);
    ASSERT_EQ(labels(subs), (Labels{"Am", "Cm"}));
    EXPECT_EQ(subs[0].origin, "Related diatonic role");
    // A related role stays inside the scale, so it carries a degree (5, counted from 0, is vi) and
    // no colour.
    EXPECT_EQ(subs[0].degree, 5);
    EXPECT_EQ(subs[0].color, std::nullopt);
    EXPECT_EQ(subs[1].origin, "Parallel-quality substitution");
    // Any other category gives the substitutes; past the end gives nothing.
    EXPECT_EQ(c.colorSuggestions("", 0), subs);
    // Category names match by exact case, so this one falls through to the substitutes.
    EXPECT_EQ(c.colorSuggestions("borrow", 0), subs);
    EXPECT_TRUE(c.colorSuggestions("Substitute", 4).empty());

    auto seventh = withDegrees({4, 0});
    seventh.chordLevel = ZaveChordLevel::seventh;
    const auto g7 = seventh.colorSuggestions("Substitute", 0);
    // The related role follows the seventh level while the parallel stays a plain triad. The
    // tritone entry is six semitones from the root: 7 + 6 = 13, or 1, D♭.
    EXPECT_EQ(labels(g7), (Labels{"Bm7♭5", "Gm", "D♭7"}));
    EXPECT_EQ(g7[0].degree, 6);
    EXPECT_EQ(g7[2].origin, "Tritone substitution");

    // iii relates to I, and the parallel of a minor chord is major.
    auto third = withDegrees({2, 0});
    EXPECT_EQ(labels(third.colorSuggestions("Substitute", 0)), (Labels{"C", "E"}));

    // A colour step has no related role; no shared tones gives the chromatic mediant.
    auto colour = withDegrees({0, 0});
    colour.progressionSteps[0].color = ZaveChord{1, ZaveChordQuality::major}; // D♭ F A♭ against C E G
    colour.progressionSteps[0].colorAnchorKey = 0;
    const auto mediant = colour.colorSuggestions("Substitute", 0);
    // {1, 5, 8} and {0, 4, 7} share nothing, which brings in the mediant, here three semitones
    // above the root: 1 + 3 = 4, E.
    EXPECT_EQ(labels(mediant), (Labels{"D♭m", "E"}));
    EXPECT_EQ(mediant[1].origin, "Chromatic mediant");

    // A maj7 chord gets a minor parallel and no tritone substitute.
    auto maj7 = withDegrees({0, 0});
    maj7.chordLevel = ZaveChordLevel::seventh;
    EXPECT_EQ(labels(maj7.colorSuggestions("Substitute", 0)), (Labels{"Am7", "Cm"}));
}

TEST(ZaveColourChords, ApplyingSuggestions) {
    auto h = withDegrees({0, 5});
    auto& step = h.progressionSteps[0];
    step.bassPitchClass = 4;
    step.bassIndex = 2;
    step.duration = 2;
    step.voicingSpacing = ZaveChordSpacing::open;
    step.colorContext = ZaveLensContext{"sus4", {0, 5, 7}};
    const auto borrow = h.colorSuggestions("Borrow", 0)[0];
    h.keyPc = 0;
    borrow.applying(h, 0);
    const auto& after = h.progressionSteps[0];
    EXPECT_EQ(after.color, (ZaveChord{5, ZaveChordQuality::minor}));
    // A context left behind would go on supplying its own name and tones in place of the new
    // chord, as the Dsus4 step in IndependentStep shows.
    EXPECT_EQ(after.colorContext, std::nullopt);
    EXPECT_EQ(after.colorAnchorKey, 0);
    EXPECT_EQ(after.colorOrigin, "Parallel minor · iv");
    EXPECT_EQ(after.colorDetail, borrow.detail);
    EXPECT_EQ(after.bassIndex, 0);
    EXPECT_EQ(after.bassPitchClass, 4);
    EXPECT_EQ(after.duration, 2);
    EXPECT_EQ(after.voicingSpacing, ZaveChordSpacing::open);
    // The chosen bass is kept as a fixed pitch class: 4 is E, which is not in F A♭ C, hence the
    // slash label.
    EXPECT_EQ(h.stepChord(0).label, "Fm/E");

    // A degree suggestion turns the step diatonic again, pinned to the current settings.
    h.chordLevel = ZaveChordLevel::seventh;
    const auto related = h.colorSuggestions("Substitute", 1)[0];
    ASSERT_EQ(related.degree, 0);
    related.applying(h, 0);
    const auto& diatonic = h.progressionSteps[0];
    EXPECT_EQ(diatonic.degree, 0);
    EXPECT_EQ(diatonic.color, std::nullopt);
    EXPECT_EQ(diatonic.colorAnchorKey, std::nullopt);
    EXPECT_EQ(diatonic.paletteOverride, ZaveHarmonyPalette::major);
    EXPECT_EQ(diatonic.levelOverride, ZaveChordLevel::seventh);
    EXPECT_EQ(diatonic.familyOverride, ZaveOpenFamily::spacious);
    EXPECT_EQ(diatonic.colorOrigin, "Related diatonic role");

    // With two steps only 0 and 1 are valid; any other index must leave the whole harmony
    // unchanged.
    const auto before = h;
    related.applying(h, 2);
    related.applying(h, -1);
    EXPECT_EQ(h, before);
}

TEST(ZaveColourChords, IndependentStep) {
    auto h = withDegrees({3, 0});
    auto& original = h.progressionSteps[0];
    original.duration = 4;
    original.bassIndex = 2;
    original.bassPitchClass = 9;
    original.paletteOverride = ZaveHarmonyPalette::minor;
    original.colorDetail = "old detail";
    const QUuid id = original.id;

    // The root must lie in 0 to 11 and the id must belong to a step; otherwise the result is
    // empty, so callers have to test it.
    EXPECT_EQ(h.independentStep(id, 12, ZaveProgressionQuality::major), std::nullopt);
    EXPECT_EQ(h.independentStep(id, -1, ZaveProgressionQuality::major), std::nullopt);
    EXPECT_EQ(h.independentStep(QUuid::createUuid(), 0, ZaveProgressionQuality::major), std::nullopt);

    h.keyPc = 5;
    const auto dim7 = h.independentStep(id, 11, ZaveProgressionQuality::diminished7);
    ASSERT_TRUE(dim7);
    EXPECT_EQ(dim7->color, (ZaveChord{11, ZaveChordQuality::dim7}));
    EXPECT_EQ(dim7->colorContext, std::nullopt);
    // The anchor records the key in force when the chord was chosen, while the root 11 is taken as
    // it stands.
    EXPECT_EQ(dim7->colorAnchorKey, 5);
    EXPECT_EQ(dim7->colorOrigin, "Chosen chord");
    EXPECT_EQ(dim7->colorDetail, std::nullopt);
    EXPECT_EQ(dim7->bassIndex, 0);
    EXPECT_EQ(dim7->duration, 4);
    EXPECT_EQ(dim7->bassPitchClass, 9);
    EXPECT_EQ(dim7->paletteOverride, ZaveHarmonyPalette::minor);
    EXPECT_EQ(dim7->id, id);

    h.keyPc = 0;
    const auto sus4 = h.independentStep(id, 2, ZaveProgressionQuality::sus4);
    ASSERT_TRUE(sus4);
    // The quality holds only a major base; the real tones sit in the context: 2, 2 + 5 = 7 and 2 +
    // 7 = 9.
    EXPECT_EQ(sus4->color, (ZaveChord{2, ZaveChordQuality::major}));
    EXPECT_EQ(sus4->colorContext, (ZaveLensContext{"sus4", {2, 7, 9}}));
    auto placed = h;
    placed.replaceProgressionStep(*sus4);
    EXPECT_EQ(placed.stepSpec(0), (ZaveLabelledChord{"Dsus4", {2, 7, 9}}));

    const auto m6 = h.independentStep(id, 9, ZaveProgressionQuality::minorSixth);
    // The base reads major even for a minor sixth, so code that looked at the colour alone would
    // get the wrong third. The context has the true one: 9 + 3 = 12, or 0.
    EXPECT_EQ(m6->color, (ZaveChord{9, ZaveChordQuality::major}));
    EXPECT_EQ(m6->colorContext, (ZaveLensContext{"m6", {9, 0, 4, 6}}));
}

TEST(ZaveColourChords, PinProgressionChords) {
    auto h = withDegrees({0, 1, 2});
    h.chordLevel = ZaveChordLevel::seventh;
    h.progressionSteps[1].levelOverride = ZaveChordLevel::open;
    h.progressionSteps[2].color = ZaveChord{3, ZaveChordQuality::major};
    h.pinProgressionChords();
    const auto& s = h.progressionSteps;
    EXPECT_EQ(s[0].paletteOverride, ZaveHarmonyPalette::major);
    EXPECT_EQ(s[0].levelOverride, ZaveChordLevel::seventh);
    EXPECT_EQ(s[0].familyOverride, ZaveOpenFamily::spacious);
    // Pinning fills in only what a step leaves open, so an existing override wins over the current
    // level.
    EXPECT_EQ(s[1].levelOverride, ZaveChordLevel::open);
    // A colour step is skipped, as its chord does not come from the palette.
    EXPECT_EQ(s[2].paletteOverride, std::nullopt);

    const auto pinned = h.stepSpec(0);
    h.chordLevel = ZaveChordLevel::triad;
    h.palette = ZaveHarmonyPalette::minor;
    // Without the overrides, step 0 would now read as a triad from the minor palette.
    EXPECT_EQ(h.stepSpec(0), pinned);

    ZaveHarmony empty;
    empty.progressionSteps.clear();
    empty.pinProgressionChords();
    EXPECT_TRUE(empty.progressionSteps.empty());
}

TEST(ZaveColourChords, ChooseLensFromSelection) {
    ZaveHarmony h;
    h.chordLevel = ZaveChordLevel::seventh;
    h.selectedDegree = 4;
    h.droneBassPitchClass = 2;
    h.voicingIndex = 5;
    h.lensContext = ZaveLensContext{"sus2", {0, 2, 7}};
    h.chooseLensFromSelection();
    EXPECT_EQ(h.lens, (ZaveChord{7, ZaveChordQuality::dominant7}));
    EXPECT_EQ(h.lensContext, std::nullopt);
    EXPECT_EQ(h.lensBassPitchClass, 2);
    EXPECT_EQ(h.voicingIndex, 0);

    h.chordLevel = ZaveChordLevel::open;
    h.openFamily = ZaveOpenFamily::lush;
    h.chooseLensFromSelection();
    EXPECT_EQ(h.lens, (ZaveChord{7, ZaveChordQuality::major}));
    EXPECT_EQ(h.lensContext, (ZaveLensContext{"13", {7, 11, 2, 5, 9, 4}}));
    EXPECT_EQ(h.lensLabel(), "G13");

    // Progression view: the selected step, its own bass, and a context in the step's order.
    auto p = withDegrees({0, 0});
    p.view = "progression";
    p.selectedStep = 1;
    p.keyPc = 3;
    p.droneBassPitchClass = 5;
    auto& step = p.progressionSteps[1];
    step.color = ZaveChord{0, ZaveChordQuality::major};
    step.colorContext = ZaveLensContext{"6/9", {0, 4, 7, 9, 2}};
    step.colorAnchorKey = 0;
    p.chooseLensFromSelection();
    EXPECT_EQ(p.lens, (ZaveChord{3, ZaveChordQuality::major}));
    // The key is 3 and the step's anchor 0, so every tone moves up three semitones and keeps its
    // place in the list: 9 becomes 12, or 0.
    EXPECT_EQ(p.lensContext, (ZaveLensContext{"6/9", {3, 7, 10, 0, 5}}));
    // The step has no bass of its own, and the drone's 5 does not stand in for it in this view.
    EXPECT_EQ(p.lensBassPitchClass, std::nullopt);

    // Sets match regardless of order: a minor-seventh colour step without context.
    step.colorContext.reset();
    step.color = ZaveChord{9, ZaveChordQuality::m7};
    step.bassPitchClass = 4;
    p.chooseLensFromSelection();
    EXPECT_EQ(p.lens, (ZaveChord{0, ZaveChordQuality::m7}));
    // Unlike the root, which moves from 9 to 0, the bass is not shifted by the change of key.
    EXPECT_EQ(p.lensBassPitchClass, 4);
}
