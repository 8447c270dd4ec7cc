/*
 * Checks the scale tables and the arithmetic built on them: mode intervals and names, lens
 * families, degree labels, keyboard notes and the practice circuit. Intervals count semitones from
 * a mode's own root, while pitch classes are absolute, with C as 0. Enum values are looked up by
 * their exact display text, and an unknown text or index gives an empty result.
 */
#include "LensTestHelpers.h"
#include "Veltrane/Lenses/ZaveScaleModel.h"

#include <gtest/gtest.h>

using V = std::vector<int>;

// A mode is its parent collection read from another degree. Dorian starts the major scale 0 2 4 5
// 7 9 11 on its second note, and subtracting 2 with wrap-around gives 0 2 3 5 7 9 10.
TEST(ScaleModel, ModeIntervalsAndNames) {
    struct Case {
        ZaveScaleCollection collection;
        int index;
        QString name;
        V intervals;
    };
    const std::vector<Case> cases{
        {ZaveScaleCollection::major, 1, "Dorian", {0, 2, 3, 5, 7, 9, 10}},
        {ZaveScaleCollection::major, 5, "Natural minor / Aeolian", {0, 2, 3, 5, 7, 8, 10}},
        {ZaveScaleCollection::melodicMinor, 6, "Altered", {0, 1, 3, 4, 6, 8, 10}},
        {ZaveScaleCollection::melodicMinor, 1, "Dorian ♭2", {0, 1, 3, 5, 7, 9, 10}},
        {ZaveScaleCollection::harmonicMinor, 4, "Phrygian dominant", {0, 1, 4, 5, 7, 8, 10}},
        {ZaveScaleCollection::harmonicMinor, 1, "Locrian ♮6", {0, 1, 3, 5, 6, 9, 10}},
        {ZaveScaleCollection::harmonicMinor, 2, "Ionian ♯5", {0, 2, 4, 5, 8, 9, 11}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scalecollection::name(c.collection, c.index), c.name);
        EXPECT_EQ(scalecollection::intervals(c.collection, c.index), c.intervals) << c.name.toStdString();
    }
    for (auto collection : scalecollection::allCases)
        for (int i = 0; i < 7; ++i) {
            const V iv = scalecollection::intervals(collection, i);
            ASSERT_EQ(iv.size(), 7u);
            EXPECT_EQ(iv.front(), 0);
            EXPECT_TRUE(std::is_sorted(iv.begin(), iv.end()));
            EXPECT_FALSE(scalecollection::name(collection, i).isEmpty());
        }
    // Valid indices run from 0 to 6; one step past either end gives an empty value.
    EXPECT_TRUE(scalecollection::intervals(ZaveScaleCollection::major, 7).empty());
    EXPECT_TRUE(scalecollection::name(ZaveScaleCollection::major, -1).isEmpty());
}

// The church modes are a second view of the major collection, so names and intervals have to agree
// in both. parentDegree is an offset in semitones, not an index: Lydian has index 3 and offset 5.
TEST(ScaleModel, ChurchModes) {
    EXPECT_EQ(scalemode::intervals(ZaveScaleMode::aeolian), (V{0, 2, 3, 5, 7, 8, 10}));
    EXPECT_EQ(scalemode::intervals(ZaveScaleMode::lydian), scalecollection::intervals(ZaveScaleCollection::major, 3));
    V parents;
    QStringList names;
    for (auto m : scalemode::allCases) {
        parents.push_back(scalemode::parentDegree(m));
        names << scalemode::rawValue(m);
        EXPECT_EQ(scalecollection::name(ZaveScaleCollection::major, scalemode::index(m)), scalemode::rawValue(m));
    }
    EXPECT_EQ(parents, (V{0, 2, 4, 5, 7, 9, 11}));
    EXPECT_EQ(names, (QStringList{"Major / Ionian", "Dorian", "Phrygian", "Lydian", "Mixolydian",
                                  "Natural minor / Aeolian", "Locrian"}));
}

// Lookup matches case and spacing exactly: the enum identifier "melodicMinor" and a doubled space
// both fail.
TEST(ScaleModel, RawValuesAreExact) {
    EXPECT_EQ(scalecollection::fromRawValue("Major"), ZaveScaleCollection::major);
    EXPECT_EQ(scalecollection::fromRawValue("Melodic minor"), ZaveScaleCollection::melodicMinor);
    EXPECT_FALSE(scalecollection::fromRawValue("major").has_value());
    EXPECT_FALSE(scalecollection::fromRawValue("melodicMinor").has_value());
    EXPECT_EQ(scalelensfamily::fromRawValue("3 notes/string"), ZaveScaleLensFamily::threeNotesPerString);
    EXPECT_EQ(scalelensfamily::fromRawValue("CAGED"), ZaveScaleLensFamily::caged);
    EXPECT_FALSE(scalelensfamily::fromRawValue("caged").has_value());
    EXPECT_EQ(scalemode::fromRawValue("Natural minor / Aeolian"), ZaveScaleMode::aeolian);
    EXPECT_FALSE(scalemode::fromRawValue("Natural minor /  Aeolian").has_value());
    EXPECT_EQ(scalelensfamily::rawValue(ZaveScaleLensFamily::pentatonic), "Pentatonic");
}

TEST(ScaleModel, FamilyPitchClasses) {
    // The list starts on the tonic and wraps at 12, so A minor pentatonic is 9 0 2 4 7 and not
    // sorted. A negative tonic wraps too: -3 gives 9.
    EXPECT_EQ(scalelensfamily::pitchClasses(ZaveScaleLensFamily::pentatonic, 9, true), (V{9, 0, 2, 4, 7}));
    EXPECT_EQ(scalelensfamily::pitchClasses(ZaveScaleLensFamily::pentatonic, 0, false), (V{0, 2, 4, 7, 9}));
    EXPECT_EQ(scalelensfamily::pitchClasses(ZaveScaleLensFamily::caged, 2, false), (V{2, 4, 6, 7, 9, 11, 1}));
    EXPECT_EQ(scalelensfamily::pitchClasses(ZaveScaleLensFamily::positions, -3, false).front(), 9);
    // These are places within the seven-note scale. Natural minor 0 2 3 5 7 8 10 at places 0, 2,
    // 3, 4, 6 gives the pentatonic 0 3 5 7 10.
    EXPECT_EQ(scalelensfamily::scaleIndices(ZaveScaleLensFamily::pentatonic, true), (V{0, 2, 3, 4, 6}));
    EXPECT_EQ(scalelensfamily::scaleIndices(ZaveScaleLensFamily::threeNotesPerString, true).size(), 7u);
}

// With seven notes that include the tonic, the number is the note's place in the scale and the
// accidental its distance from the major degree. Pitch class 4 is fourth in the altered scale, one
// below the major fourth at 5, hence ♭4. Without such a scale, or for a note outside it, the
// chromatic name is used.
TEST(ScaleModel, DegreeLabels) {
    const V altered{0, 1, 3, 4, 6, 8, 10};
    const V dDorian{2, 4, 5, 7, 9, 11, 0};
    struct Case {
        int pc;
        int tonic;
        std::optional<V> scale;
        QString label;
    };
    const std::vector<Case> cases{
        {4, 0, std::nullopt, "3"},
        {4, 0, altered, "♭4"},
        {4, 0, V{0, 2, 4, 7, 9}, "3"},  // pentatonic: chromatic names
        {5, 2, dDorian, "♭3"},
        {11, 2, dDorian, "6"},
        {6, 0, V{0, 2, 4, 6, 7, 9, 11}, "♯4"},
        {4, 0, V{1, 2, 4, 5, 7, 9, 11}, "3"},  // seven notes without the tonic
        {1, 0, V{0, 2, 4, 5, 7, 9, 11}, "♭2"}, // outside the scale
        {-10, 2, std::nullopt, "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scalelensfamily::degree(c.pc, c.tonic, c.scale), c.label) << c.pc << " over " << c.tonic;
    QStringList alteredLabels;
    for (int p : altered)
        alteredLabels << scalelensfamily::degree(p, 0, altered);
    EXPECT_EQ(alteredLabels, (QStringList{"1", "♭2", "♭3", "♭4", "♭5", "♭6", "♭7"}));
}

// Seven scale notes plus the octave make eight, with middle C at 60 for octave 4. Out-of-range
// arguments are clamped: octave 9 gives the notes of octave 6, octave 0 starts at 36 in octave 2,
// step 12 acts as 6 and step -3 as 0.
TEST(ScaleModel, KeyboardPositionNotes) {
    const V cMajor{11, 0, 2, 4, 5, 7, 9};
    EXPECT_EQ(ZaveScaleLensPosition::notes(cMajor, 0, 0, 4), (V{60, 62, 64, 65, 67, 69, 71, 72}));
    EXPECT_EQ(ZaveScaleLensPosition::notes(cMajor, 0, 2, 9), (V{88, 89, 91, 93, 95, 96, 98, 100}));
    EXPECT_EQ(ZaveScaleLensPosition::notes(cMajor, 0, 12, 4).front(), 71); // starts on the seventh degree
    EXPECT_EQ(ZaveScaleLensPosition::notes(cMajor, 0, -3, 0).front(), 36);
    EXPECT_TRUE(ZaveScaleLensPosition::notes({}, 0, 0, 4).empty());
    // 21 folds onto 9 and the second 4 is dropped, so three distinct notes and the closing octave
    // remain.
    EXPECT_EQ(ZaveScaleLensPosition::notes({9, 0, 4, 4, 21}, 9, 0, 4).size(), 4u);
}

// The circuit climbs from the lowest tonic to the top, descends to the bottom and climbs back to
// the tonic. With 60 inside 55–64 it goes up to 64, down to 55 and ends on 60. Without a tonic
// among the notes there is no circuit, and the tonic itself is matched modulo 12.
TEST(ScaleModel, Circuit) {
    struct Case {
        V available;
        int tonic;
        V expected;
    };
    const std::vector<Case> cases{
        {{60, 62, 64, 65, 67, 69, 71, 72}, 0, {60, 62, 64, 65, 67, 69, 71, 72, 71, 69, 67, 65, 64, 62, 60}},
        {{55, 57, 59, 60, 62, 64}, 0, {60, 62, 64, 62, 60, 59, 57, 55, 57, 59, 60}},
        {{60}, 0, {60}},
        {{62, 60, 62, 64}, 12, {60, 62, 64, 62, 60}}, // tonic lowest: no climb back, duplicates once
        {{62, 64, 65}, 0, {}},
        {{}, 0, {}},
        {{48, 50, 60}, -12, {48, 50, 60, 50, 48}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZaveScaleLensPosition::circuit(c.available, c.tonic), c.expected);
}

TEST(ScaleModel, BlackKeys) {
    V black;
    for (int n = 60; n < 72; ++n)
        if (ZaveScaleLensPosition::isBlack(n))
            black.push_back(n % 12);
    EXPECT_EQ(black, (V{1, 3, 6, 8, 10}));
    // -2 wraps to 10, so notes below zero are classed correctly as well.
    EXPECT_TRUE(ZaveScaleLensPosition::isBlack(-2));
}
