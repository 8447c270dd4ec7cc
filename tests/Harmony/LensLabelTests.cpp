/*
 * Checks the chord lens, which presents one chord as a label, degree names, notes and grips, and
 * then the labels and bar lookup of the harmony itself. A lens is a root with a quality; an
 * optional context replaces the quality's notes and suffix, and its pitch classes are absolute,
 * not relative to the root. Voicing and shape indices choose from a computed list and are clamped
 * to its end.
 */
#include "HarmonyTestSupport.h"

#include "Veltrane/Guitar/ZaveFretboardFingering.h"
#include "Veltrane/Guitar/ZaveGuitarShape.h"
#include "Veltrane/Guitar/ZaveLessonGuitarVoicings.h"

#include <algorithm>
#include <limits>

using namespace harmonytest;
using Labels = std::vector<QString>;

namespace {

ZaveHarmony lensOn(int root, ZaveChordQuality quality) {
    ZaveHarmony h;
    h.lens = {root, quality};
    return h;
}

bool hasOpenString(const ZaveGuitarShape& s) { return std::find(s.frets.begin(), s.frets.end(), 0) != s.frets.end(); }

} // namespace

TEST(ZaveChordLens, LabelsAndDegrees) {
    EXPECT_EQ(lensOn(9, ZaveChordQuality::m7).lensLabel(), "Am7");
    EXPECT_EQ(lensOn(1, ZaveChordQuality::m7b5).lensLabel(), "D♭m7♭5");
    EXPECT_EQ(lensOn(6, ZaveChordQuality::major).lensLabel(), "F♯");
    auto withContext = lensOn(2, ZaveChordQuality::major);
    // The context supplies the suffix, and the lens bass adds no slash: the label is Dsus4, not
    // Dsus4/A.
    withContext.lensContext = ZaveLensContext{"sus4", {2, 7, 9}};
    withContext.lensBassPitchClass = 9;
    EXPECT_EQ(withContext.lensLabel(), "Dsus4");

    EXPECT_EQ(lensOn(0, ZaveChordQuality::dim7).lensDegrees(), (Labels{"1", "♭3", "♭5", "𝄫7"}));
    EXPECT_EQ(lensOn(0, ZaveChordQuality::dominant7).lensDegrees(), (Labels{"1", "3", "5", "♭7"}));

    // The suffix decides how an interval is named, since the number alone is ambiguous: 9
    // semitones is the sixth in 6/9 but the thirteenth in 13, and 6 semitones is ♯11 in maj7(♯11)
    // but ♭5 in m7♭5. A context with no notes gives no degrees instead of falling back to the
    // major chord.
    struct Case {
        QString suffix;
        std::vector<int> pcs;
        Labels expected;
    } cases[] = {
        {"6/9", {0, 4, 7, 9, 2}, {"1", "3", "5", "6", "9"}},
        {"m11", {0, 3, 7, 10, 2, 5}, {"1", "♭3", "5", "♭7", "9", "11"}},
        {"sus2", {0, 2, 7}, {"1", "2", "5"}},
        {"sus4", {0, 5, 7}, {"1", "4", "5"}},
        {"13", {0, 4, 7, 10, 2, 9}, {"1", "3", "5", "♭7", "9", "13"}},
        {"maj7(♯11)", {0, 4, 7, 11, 6}, {"1", "3", "5", "7", "♯11"}},
        {"m7♭5", {0, 3, 6, 10}, {"1", "♭3", "♭5", "♭7"}},
        {"", {}, {}},
    };
    for (const auto& c : cases) {
        auto h = lensOn(0, ZaveChordQuality::major);
        h.lensContext = ZaveLensContext{c.suffix, c.pcs};
        EXPECT_EQ(h.lensDegrees(), c.expected) << c.suffix.toStdString();
    }
    // Intervals are taken from the lens root, wrapping below it.
    auto g = lensOn(7, ZaveChordQuality::major);
    g.lensContext = ZaveLensContext{"sus4", {7, 0, 2}};
    EXPECT_EQ(g.lensDegrees(), (Labels{"1", "4", "5"}));
}

TEST(ZaveChordLens, LensNotes) {
    auto h = lensOn(0, ZaveChordQuality::major);
    EXPECT_EQ(h.lensNotes(), (std::vector<int>{48, 52, 55}));
    h.voicingIndex = 3;
    EXPECT_EQ(h.lensNotes(), (std::vector<int>{48, 55, 64}));
    h.voicingIndex = 13; // past the end: the last voicing
    EXPECT_EQ(h.lensNotes(), (std::vector<int>{36, 52, 55}));
    // The bass is added after the voicing is picked: index 1 gives 52, 55, 60, then 7 goes below
    // it as 43.
    h.voicingIndex = 1;
    h.lensBassPitchClass = 7;
    EXPECT_EQ(h.lensNotes(), (std::vector<int>{43, 52, 55, 60}));
    h.lensBassPitchClass.reset();
    h.voicingIndex = 0;
    h.lensContext = ZaveLensContext{"sus2", {0, 2, 7}};
    EXPECT_EQ(h.lensNotes(), (std::vector<int>{48, 50, 55}));
}

TEST(ZaveChordLens, ChooseLensQuality) {
    auto g = lensOn(7, ZaveChordQuality::m7);
    g.voicingIndex = 4;
    g.lensBassPitchClass = 2;
    // sus4 has no matching chord quality, so the lens keeps its root, takes major as the quality
    // and stores the real notes in the context: 0, 5, 7 from root 7 become 7, 0, 2. The voicing
    // and bass chosen for the previous chord are cleared.
    g.chooseLensQuality(ZaveProgressionQuality::sus4);
    EXPECT_EQ(g.lens, (ZaveChord{7, ZaveChordQuality::major}));
    EXPECT_EQ(g.lensContext, (ZaveLensContext{"sus4", {7, 0, 2}}));
    EXPECT_EQ(g.lensLabel(), "Gsus4");
    EXPECT_EQ(g.lensDegrees(), (Labels{"1", "4", "5"}));
    EXPECT_EQ(g.voicingIndex, 0);
    EXPECT_EQ(g.lensBassPitchClass, std::nullopt);

    // A quality with an exact match must also drop the earlier context, or that would still
    // override the new chord's label and notes.
    g.chooseLensQuality(ZaveProgressionQuality::diminished);
    EXPECT_EQ(g.lens.quality, ZaveChordQuality::dim);
    EXPECT_EQ(g.lensContext, std::nullopt);

    const std::pair<ZaveProgressionQuality, ZaveChordQuality> matches[] = {
        {ZaveProgressionQuality::maj7, ZaveChordQuality::maj7},
        {ZaveProgressionQuality::halfDim, ZaveChordQuality::m7b5},
        {ZaveProgressionQuality::diminished7, ZaveChordQuality::dim7},
        {ZaveProgressionQuality::minor, ZaveChordQuality::minor},
    };
    for (auto [pq, cq] : matches) {
        g.chooseLensQuality(pq);
        EXPECT_EQ(g.lens.quality, cq);
    }

    auto c = lensOn(0, ZaveChordQuality::major);
    c.chooseLensQuality(ZaveProgressionQuality::sixNine);
    EXPECT_EQ(c.lensContext, (ZaveLensContext{"6/9", {0, 4, 7, 9, 2}}));
    EXPECT_EQ(c.lensDegrees(), (Labels{"1", "3", "5", "6", "9"}));

    // The same quality again still clears the bass and the voicing.
    auto same = lensOn(0, ZaveChordQuality::major);
    same.voicingIndex = 2;
    same.lensBassPitchClass = 4;
    same.chooseLensQuality(ZaveProgressionQuality::major);
    EXPECT_EQ(same.voicingIndex, 0);
    EXPECT_EQ(same.lensBassPitchClass, std::nullopt);
}

TEST(ZaveChordLens, GuitarShapesAndFingerings) {
    auto c = lensOn(0, ZaveChordQuality::major);
    const auto shapes = c.lensGuitarShapes();
    ASSERT_FALSE(shapes.empty());
    EXPECT_EQ(shapes, ZaveGuitarShape::shapes(0, {0, 4, 7}));
    c.guitarShapeIndex = 127;
    EXPECT_EQ(c.lensGuitarShape(), shapes.back());
    c.guitarShapeIndex = 0;
    EXPECT_EQ(c.lensGuitarShape(), shapes.front());

    c.lensInstrument = ZaveLensInstrument::ukulele;
    c.lensBassPitchClass = 4;
    const auto fingerings = c.lensStringFingerings();
    // The bass goes into the search along with the chord notes. The ukulele strings are listed G,
    // C, E, A with the G above the C, so the pitches are not ascending.
    EXPECT_EQ(fingerings, ZaveFretboardFingering::chordOptions(0, {0, 4, 7}, {67, 60, 64, 69}, 4));
    if (!fingerings.empty()) {
        c.guitarShapeIndex = 127;
        EXPECT_EQ(c.lensStringFingering(), fingerings.back());
        c.guitarShapeIndex = 0;
        EXPECT_EQ(c.lensStringFingering(), fingerings.front());
    }

    // A chord no table can grip gives no shape.
    auto cluster = lensOn(0, ZaveChordQuality::major);
    cluster.lensContext = ZaveLensContext{"cluster", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
    if (cluster.lensGuitarShapes().empty()) {
        EXPECT_EQ(cluster.lensGuitarShape(), std::nullopt);
    }
    cluster.lensInstrument = ZaveLensInstrument::bass;
    if (cluster.lensStringFingerings().empty()) {
        EXPECT_EQ(cluster.lensStringFingering(), std::nullopt);
    }
}

// Recomputes the expected index for each root and quality. An automatic choice with an open string
// gives that grip's position in the shape list, or 0 if it is not there; a grip without open
// strings, or no choice at all, gives 0. Starting from 99 proves that the reset writes the index
// even when the answer is 0.
TEST(ZaveChordLens, ResetLensGuitarShapePointsAtTheOpenAutomaticGrip) {
    int openChecked = 0, barreChecked = 0;
    for (int root = 0; root < 12; ++root)
        for (auto q : chordquality::allCases) {
            auto h = lensOn(root, q);
            h.guitarShapeIndex = 99;
            h.resetLensGuitarShape();
            const auto pcs = ZaveChord{root, q}.pcs();
            const auto shapes = ZaveGuitarShape::shapes(root, pcs);
            const auto choice = ZaveLessonGuitarVoicings::choose(root, pcs, "Automatic");
            int expected = 0;
            if (choice && hasOpenString(choice->shape)) {
                const auto at = std::find_if(shapes.begin(), shapes.end(),
                                             [&](const ZaveGuitarShape& s) { return s.frets == choice->shape.frets; });
                expected = at == shapes.end() ? 0 : int(at - shapes.begin());
                ++openChecked;
            } else if (choice) {
                ++barreChecked;
            }
            EXPECT_EQ(h.guitarShapeIndex, expected) << h.lensLabel().toStdString();
        }
    // Without these counts the loop could pass while one of the two branches never ran.
    EXPECT_GT(openChecked, 0);
    EXPECT_GT(barreChecked, 0);
}

TEST(ZaveHarmonyLabels, RelativePairsModesAndNumerals) {
    struct Pair {
        int key;
        ZaveHarmonyPalette palette;
        const char* expected;
    } pairs[] = {
        {9, ZaveHarmonyPalette::minor, "C major · A minor"},
        {7, ZaveHarmonyPalette::major, "G major · E minor"},
        {1, ZaveHarmonyPalette::major, "D♭ major · B♭ minor"},
        {3, ZaveHarmonyPalette::minor, "F♯ major · D♯ minor"},
        {11, ZaveHarmonyPalette::minor, "D major · B minor"},
    };
    // The major name comes first, three semitones above the minor. Key 3 minor belongs to 6, F♯
    // major, so it is spelled D♯ rather than E♭.
    for (const auto& p : pairs) {
        ZaveHarmony h;
        h.keyPc = p.key;
        h.palette = p.palette;
        EXPECT_EQ(h.relativePairLabel(), p.expected);
    }

    ZaveHarmony major, minor;
    minor.palette = ZaveHarmonyPalette::minor;
    // Minor starts five modes into the same cycle, so its degree 4 is mode 9, which wraps to 2,
    // Phrygian. Degrees outside 0 to 6 wrap too: -1 becomes 6.
    EXPECT_EQ(major.modeName(0), "Ionian");
    EXPECT_EQ(minor.modeName(0), "Aeolian");
    EXPECT_EQ(minor.modeName(4), "Phrygian");
    EXPECT_EQ(major.modeName(6), "Locrian");
    EXPECT_EQ(minor.modeName(6), "Mixolydian");
    EXPECT_EQ(major.modeName(-1), "Locrian");
    EXPECT_EQ(major.modeName(9), "Phrygian");

    Labels numerals;
    for (int d = 0; d < 7; ++d)
        numerals.push_back(major.roman(d));
    EXPECT_EQ(numerals, (Labels{"I", "ii", "iii", "IV", "V", "vi", "vii°"}));
    major.chordLevel = ZaveChordLevel::open;
    EXPECT_EQ(major.roman(6), "vii°");
    major.chordLevel = ZaveChordLevel::seventh;
    EXPECT_EQ(major.roman(6), "viiø7");
    // Minor numerals are measured against the major scale, hence the flat on III and VI.
    EXPECT_EQ(minor.roman(2), "♭III");
    minor.chordLevel = ZaveChordLevel::seventh;
    EXPECT_EQ(minor.roman(1), "iiø7");
    EXPECT_EQ(minor.roman(5), "♭VImaj7");
}

TEST(ZaveHarmonyLabels, StepRootNames) {
    auto h = withDegrees({6, 2, 0});
    h.keyPc = 1;
    h.palette = ZaveHarmonyPalette::minor;
    EXPECT_EQ(h.stepRootName(0), "C♭");
    // The override changes the scale the name is taken from: degree 2 of D♭ major is F, where
    // minor would give F♭.
    h.progressionSteps[1].paletteOverride = ZaveHarmonyPalette::major;
    EXPECT_EQ(h.stepRootName(1), "F");
    h.progressionSteps[2].color = ZaveChord{11, ZaveChordQuality::major};
    h.progressionSteps[2].colorAnchorKey = 0;
    EXPECT_EQ(h.stepRootName(2), "C"); // moved up a semitone with the key
}

TEST(ZaveHarmonyLabels, StepIndexAtBar) {
    auto h = withDegrees({0, 1, 2});
    h.progressionSteps[2].duration = 2;
    // Durations 1, 1 and 2 make a four-bar loop, so bar 9 wraps to 1. A negative bar is not
    // wrapped: -3 would land on 1 but gives step 0. 1e9 is a multiple of 4, so the last case also
    // lands on bar 1.
    const std::pair<double, int> cases[] = {{0, 0},   {0.999, 0}, {1, 1}, {2, 2},  {3.5, 2},
                                            {4, 0},   {9, 1},     {-3, 0}, {1e9 + 1, 1}};
    for (auto [bar, index] : cases)
        EXPECT_EQ(h.stepIndex(bar), index) << bar;
    EXPECT_EQ(h.stepIndex(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(h.stepIndex(std::numeric_limits<double>::infinity()), 0);

    auto halves = withDegrees({0, 1});
    halves.progressionSteps[0].duration = 0.5;
    halves.progressionSteps[1].duration = 0.5;
    EXPECT_EQ(halves.stepIndex(0.5), 1);
    EXPECT_EQ(halves.stepIndex(0.25), 0);
    EXPECT_EQ(halves.stepIndex(1.75), 1);

    // A step of length 0 covers no time, so at bar 1 step 2 is already playing. When all lengths
    // are 0, or there are no steps, there is no loop to wrap into and the answer is 0.
    auto zero = withDegrees({0, 1, 2});
    zero.progressionSteps[1].duration = 0;
    EXPECT_EQ(zero.stepIndex(1), 2);
    zero.progressionSteps[0].duration = 0;
    zero.progressionSteps[2].duration = 0;
    EXPECT_EQ(zero.stepIndex(1), 0);

    ZaveHarmony empty;
    empty.progressionSteps.clear();
    EXPECT_EQ(empty.stepIndex(3), 0);
}
