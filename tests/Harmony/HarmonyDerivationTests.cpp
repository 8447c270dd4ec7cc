/*
 * Tests how a harmony turns a key, a palette and zero-based degrees into pitch classes, labels and
 * notes. Data runs from the scale to diatonic chords, through step overrides and colour chords to
 * stepSpec, and on to stepChord, which adds inversion, spacing and bass. Pitch classes run from 0
 * to 11 and keep chord order; sounding notes are absolute pitches where 48 is a C. Several tests
 * change one harmony in sequence, so later expectations depend on settings left by earlier lines.
 */
#include "HarmonyTestSupport.h"

using namespace harmonytest;
using Notes = std::vector<int>;

TEST(ZaveHarmony, NewHarmonyValues) {
    const ZaveHarmony a, b;
    // Steps get fresh ids and equality compares them, so two new harmonies differ. Copying the ids
    // across makes them equal, which shows that nothing else varies.
    EXPECT_NE(a, b);
    auto sameIDs = b;
    for (size_t i = 0; i < sameIDs.progressionSteps.size(); ++i)
        sameIDs.progressionSteps[i].id = a.progressionSteps[i].id;
    EXPECT_EQ(a, sameIDs);

    ASSERT_EQ(a.progressionSteps.size(), 4u);
    std::vector<int> degrees;
    for (const auto& s : a.progressionSteps) {
        degrees.push_back(s.degree);
        EXPECT_EQ(s.duration, 1);
        EXPECT_EQ(s.bassIndex, 0);
        EXPECT_FALSE(s.color || s.paletteOverride || s.levelOverride || s.familyOverride || s.voicingSpacing
                     || s.bassPitchClass || s.colorAnchorKey || s.colorContext || s.colorOrigin || s.colorDetail);
    }
    EXPECT_EQ(degrees, (std::vector<int>{0, 5, 3, 4}));
    EXPECT_EQ(a.droneFollowsProgression, std::optional<bool>(false));
    EXPECT_EQ(a.progressionKeysEnabled, std::optional<bool>(false));
    EXPECT_FALSE(a.showRelativeMinors || a.showKeySignatures || a.droneTonicOctaveUp);
    EXPECT_EQ(a.view, "drone");
    EXPECT_EQ(a.lensInstrument, ZaveLensInstrument::guitar);
    EXPECT_EQ(a.circleRelation, ZaveCircleRelation::clean);
    EXPECT_EQ(a.circleInterval, 7);
    EXPECT_EQ(a.ear, (ZaveEarPractice{60, 7, std::nullopt, 0, 0, ""}));
    EXPECT_EQ(outcome([&] { a.validate(); }), "ok");
}

TEST(ZaveHarmony, ScalesAndSpelling) {
    ZaveHarmony h;
    h.keyPc = 9;
    h.palette = ZaveHarmonyPalette::minor;
    // The scale starts at the key and wraps at 12 instead of being sorted: from 9 the minor steps
    // give 9, 11, then 12 and 14 as 0 and 2.
    EXPECT_EQ(h.scale(), (Notes{9, 11, 0, 2, 4, 5, 7}));

    h.keyPc = 1;
    // Each degree takes the next letter, so the sixth note, pitch class 9, is written B𝄫 rather
    // than A. Chord 5 takes its label from this spelling.
    EXPECT_EQ(h.scaleNames(), (std::vector<QString>{"D♭", "E♭", "F♭", "G♭", "A♭", "B𝄫", "C♭"}));
    EXPECT_EQ(h.chord(5), (ZaveLabelledChord{"B𝄫", {9, 1, 4}}));
    h.keyPc = 8;
    EXPECT_EQ(h.scaleNames().back(), "G♭");
    h.palette = ZaveHarmonyPalette::major;
    h.keyPc = 6;
    EXPECT_EQ(h.scaleNames(), (std::vector<QString>{"F♯", "G♯", "A♯", "B", "C♯", "D♯", "E♯"}));
}

TEST(ZaveHarmony, DiatonicChords) {
    ZaveHarmony c;
    std::vector<QString> triads;
    for (int d = 0; d < 7; ++d)
        triads.push_back(c.chord(d).label);
    EXPECT_EQ(triads, (std::vector<QString>{"C", "Dm", "Em", "F", "G", "Am", "Bdim"}));
    EXPECT_EQ(c.chord(6), (ZaveLabelledChord{"Bdim", {11, 2, 5}}));

    c.chordLevel = ZaveChordLevel::seventh;
    EXPECT_EQ(c.chord(4), (ZaveLabelledChord{"G7", {7, 11, 2, 5}}));

    c.chordLevel = ZaveChordLevel::open;
    c.openFamily = ZaveOpenFamily::lush;
    // G13 leaves out the eleventh, pitch class 0. Dm11 below keeps its eleventh, 7, so the notes
    // depend on both family and degree.
    EXPECT_EQ(c.chord(4), (ZaveLabelledChord{"G13", {7, 11, 2, 5, 9, 4}}));
    c.openFamily = ZaveOpenFamily::spacious;
    EXPECT_EQ(c.chord(4).label, "G9sus");
    EXPECT_EQ(c.chord(1), (ZaveLabelledChord{"Dm11", {2, 5, 9, 0, 4, 7}}));

    ZaveHarmony a;
    a.keyPc = 9;
    a.palette = ZaveHarmonyPalette::minor;
    a.chordLevel = ZaveChordLevel::seventh;
    EXPECT_EQ(a.chord(1), (ZaveLabelledChord{"Bm7♭5", {11, 2, 5, 9}}));
    a.chordLevel = ZaveChordLevel::open;
    a.openFamily = ZaveOpenFamily::suspended;
    EXPECT_EQ(a.chord(6).label, "G9sus4");
}

TEST(ZaveHarmony, StepSpecOverridesAndColourChords) {
    auto h = withDegrees({2, 0, 0, 0});
    h.progressionSteps[0].paletteOverride = ZaveHarmonyPalette::minor;
    EXPECT_EQ(h.stepSpec(0), (ZaveLabelledChord{"E♭", {3, 7, 10}}));

    auto& colour = h.progressionSteps[1];
    colour.color = ZaveChord{9, ZaveChordQuality::minor};
    colour.colorAnchorKey = 0;
    // A context replaces the notes and suffix that the chord quality would give, while the root
    // still comes from the colour chord.
    auto& context = h.progressionSteps[2];
    context.color = ZaveChord{0, ZaveChordQuality::major};
    context.colorContext = ZaveLensContext{"sus4", {0, 5, 7}};
    context.colorAnchorKey = 0;
    auto& unanchored = h.progressionSteps[3];
    unanchored.color = ZaveChord{9, ZaveChordQuality::minor};

    EXPECT_EQ(h.stepSpec(1), (ZaveLabelledChord{"Am", {9, 0, 4}}));
    // Moving the key from 0 to 2 shifts a colour chord by key minus anchor: root 9 becomes 11, and
    // the context 0, 5, 7 becomes 2, 7, 9. The step without an anchor stays on Am.
    h.keyPc = 2;
    EXPECT_EQ(h.stepSpec(1), (ZaveLabelledChord{"Bm", {11, 2, 6}}));
    EXPECT_EQ(h.stepSpec(2), (ZaveLabelledChord{"Dsus4", {2, 7, 9}}));
    EXPECT_EQ(h.stepSpec(3), (ZaveLabelledChord{"Am", {9, 0, 4}}));
}

// The lowest chord note goes in the octave from 48 and each later one at the next higher match: G7
// in second inversion starts at 50, then 5, 7 and 11 give 53, 55 and 59. bassIndex wraps by chord
// size, so 5 on four notes acts as 1. Open spacing lifts the second note an octave, turning 52,
// 55, 60 into 52, 60, 67.
TEST(ZaveHarmony, StepChordVoicingsAndSlashLabels) {
    struct Case {
        const char* name;
        int degree;
        int bassIndex;
        std::optional<int> bassPitchClass;
        std::optional<ZaveChordSpacing> spacing;
        std::optional<ZaveChordLevel> level;
        ZaveVoicedChord expected;
    } cases[] = {
        {"first inversion", 0, 1, {}, {}, {}, {"C/E", {52, 55, 60}}},
        {"first inversion, open", 0, 1, {}, ZaveChordSpacing::open, {}, {"C/E", {52, 60, 67}}},
        {"close spacing", 0, 1, {}, ZaveChordSpacing::close, {}, {"C/E", {52, 55, 60}}},
        {"bass G", 0, 0, 7, {}, {}, {"C/G", {43, 48, 52, 55}}},
        {"bass index ignored under a bass note", 0, 2, 7, {}, {}, {"C/G", {43, 48, 52, 55}}},
        {"bass on the root", 0, 0, 0, {}, {}, {"C", {36, 48, 52, 55}}},
        {"bassIndex 3 is root position", 0, 3, {}, {}, {}, {"C", {48, 52, 55}}},
        {"seventh, second inversion", 4, 2, {}, {}, ZaveChordLevel::seventh, {"G7/D", {50, 53, 55, 59}}},
        {"bassIndex 5 on four notes", 4, 5, {}, {}, ZaveChordLevel::seventh, {"G7/B", {59, 62, 65, 67}}},
    };
    for (const auto& c : cases) {
        auto h = withDegrees({c.degree});
        auto& s = h.progressionSteps[0];
        s.bassIndex = c.bassIndex;
        s.bassPitchClass = c.bassPitchClass;
        s.voicingSpacing = c.spacing;
        s.levelOverride = c.level;
        EXPECT_EQ(h.stepChord(0), c.expected) << c.name;
    }

    auto open = withDegrees({1});
    open.chordLevel = ZaveChordLevel::open;
    EXPECT_EQ(open.stepChord(0), (ZaveVoicedChord{"Dm11", {50, 53, 57, 60, 64, 67}}));
}

TEST(ZaveHarmony, StaticVoicingHelpers) {
    EXPECT_EQ(ZaveHarmony::voiced({0, 4, 7}, 1, 3), (Notes{52, 55, 60}));
    EXPECT_EQ(ZaveHarmony::voiced({0, 4, 7, 11}, 3, 3), (Notes{59, 60, 64, 67}));
    EXPECT_EQ(ZaveHarmony::voiced({}, 2, 3), Notes{});
    // Every note must lie above the one before, so a repeated pitch class climbs an octave instead
    // of sounding twice at 48.
    EXPECT_EQ(ZaveHarmony::voiced({0, 0}, 0, 3), (Notes{48, 60}));

    // The bass is the nearest matching pitch strictly below the lowest note. Pitch class 0 under
    // 48 gives 36, and 4 under 36 gives 28 although 40 is already in the chord.
    EXPECT_EQ(ZaveHarmony::withBass({48, 52, 55}, 7), (Notes{43, 48, 52, 55}));
    EXPECT_EQ(ZaveHarmony::withBass({48, 52, 55}, 0), (Notes{36, 48, 52, 55}));
    EXPECT_EQ(ZaveHarmony::withBass({36, 40, 43}, 4), (Notes{28, 36, 40, 43}));
    EXPECT_EQ(ZaveHarmony::withBass({48, 52, 55}, std::nullopt), (Notes{48, 52, 55}));
    EXPECT_EQ(ZaveHarmony::withBass({}, 4), Notes{});

    EXPECT_EQ(ZaveHarmony::slashLabel("C", 0, 4), "C/E");
    EXPECT_EQ(ZaveHarmony::slashLabel("C", 0, 0), "C");
    EXPECT_EQ(ZaveHarmony::slashLabel("C", 0, std::nullopt), "C");
    EXPECT_EQ(ZaveHarmony::slashLabel("Am", 9, 10), "Am/B♭");

    // Order matters because the lens picks a voicing by index: inversions first, then the form
    // with the second note an octave up, then the root an octave down.
    EXPECT_EQ(ZaveHarmony::voicingOptions({0, 4, 7}),
              (std::vector<Notes>{{48, 52, 55}, {52, 55, 60}, {55, 60, 64}, {48, 55, 64}, {36, 52, 55}}));
    // A single note has no distinct spread form, so 52 and its lower octave remain. An empty chord
    // gives one empty voicing, not an empty list.
    EXPECT_EQ(ZaveHarmony::voicingOptions({4}), (std::vector<Notes>{{52}, {40}}));
    EXPECT_EQ(ZaveHarmony::voicingOptions({0, 4, 7, 11}).size(), 6u);
    EXPECT_EQ(ZaveHarmony::voicingOptions({}), (std::vector<Notes>{{}}));
}

TEST(ZaveHarmony, DroneNotes) {
    ZaveHarmony h;
    EXPECT_EQ(h.droneNotes(), (Notes{36, 40, 43}));
    h.droneIsSingleNote = true;
    h.droneBassPitchClass = 7; // ignored for a single note
    EXPECT_EQ(h.droneNotes(), (Notes{36}));
    h.droneIsSingleNote = false;
    h.droneBassPitchClass.reset();
    h.droneTonicOctaveUp = true;
    EXPECT_EQ(h.droneNotes(), (Notes{48, 52, 55}));

    // The octave flag is still on but lifts only the tonic degree: the first inversion of G starts
    // at 47, not 59. Bass 0 then goes below it, to 36.
    h.selectedDegree = 4;
    h.inversion = 1;
    h.droneBassPitchClass = 0;
    EXPECT_EQ(h.droneNotes(), (Notes{36, 47, 50, 55}));

    ZaveHarmony top;
    top.selectedDegree = 6;
    const auto without = top.droneNotes();
    top.droneTonicOctaveUp = true;
    EXPECT_EQ(top.droneNotes(), without);

    // Step overrides play no part in the drone.
    ZaveHarmony over;
    over.progressionSteps[0].paletteOverride = ZaveHarmonyPalette::minor;
    EXPECT_EQ(over.droneNotes(), (Notes{36, 40, 43}));
}

TEST(ZaveHarmony, QualityTablesAndParsing) {
    // Lookups match the raw text exactly, including case. Progression qualities write m7♭5 with
    // the ♭ sign and chord qualities with a plain b, so their strings are not interchangeable.
    EXPECT_EQ(progressionquality::fromRawValue("sus4"), ZaveProgressionQuality::sus4);
    EXPECT_EQ(progressionquality::fromRawValue("Sus4"), std::nullopt);
    EXPECT_EQ(progressionquality::fromRawValue("Major"), ZaveProgressionQuality::major);
    EXPECT_EQ(progressionquality::fromRawValue("major"), std::nullopt);
    EXPECT_EQ(progressionquality::fromRawValue("m7♭5"), ZaveProgressionQuality::halfDim);
    EXPECT_EQ(chordquality::fromRawValue("m7♭5"), std::nullopt);
    EXPECT_EQ(chordquality::fromRawValue("m7b5"), ZaveChordQuality::m7b5);
    EXPECT_EQ(chordquality::fromRawValue("custom"), std::nullopt);

    const auto all = common::json::allCases<ZaveProgressionQuality>();
    ASSERT_EQ(all.size(), 20u);
    QStringList names, suffixes;
    int identical = 0;
    for (auto q : all) {
        names << progressionquality::rawValue(q);
        suffixes << progressionquality::suffix(q);
        identical += progressionquality::identicalChordQuality(q).has_value();
    }
    EXPECT_EQ(names.join(","), "Major,Minor,maj7,m7,7,sus2,sus4,add9,m(add9),6,m6,6/9,maj9,m9,9,m11,13,dim,m7♭5,°7");
    EXPECT_EQ(suffixes.join(","), ",m,maj7,m7,7,sus2,sus4,add9,m(add9),6,m6,6/9,maj9,m9,9,m11,13,dim,m7♭5,°7");
    EXPECT_EQ(identical, 8);
    EXPECT_EQ(progressionquality::identicalChordQuality(ZaveProgressionQuality::diminished7), ZaveChordQuality::dim7);
    EXPECT_EQ(progressionquality::identicalChordQuality(ZaveProgressionQuality::halfDim), ZaveChordQuality::m7b5);
    // Intervals are reduced to one octave but keep stacking order, so the ninth (14) appears as 2
    // after the seventh and the thirteenth (21) as 9.
    EXPECT_EQ(progressionquality::intervals(ZaveProgressionQuality::thirteen), (Notes{0, 4, 7, 10, 2, 9}));

    EXPECT_EQ(ZaveChord({9, ZaveChordQuality::m7}).pcs(), (Notes{9, 0, 4, 7}));
    EXPECT_EQ(chordquality::suffix(ZaveChordQuality::dim7), "°7");

    EXPECT_EQ(arpeggio::fromRawValue("Half diminished 7"), ZaveArpeggio::halfDim);
    EXPECT_EQ(arpeggio::intervals(ZaveArpeggio::augmented), (Notes{0, 4, 8}));
    EXPECT_EQ(common::json::allCases<ZaveArpeggio>().size(), 8u);
    EXPECT_EQ(arpeggio::fromRawValue("major triad"), std::nullopt);
}
