/*
 * Pins the six-string grips that ZaveGuitarShape lists for a chord, and what each grip says about
 * itself. A chord, or a root with pitch classes, goes into shapes(), which moves named catalogue
 * rows to the root, drops unusable and duplicate ones, sorts the rest by highest fret and puts
 * certain open forms last. describe and expectGrips compare such a list by name and chart text.
 * The later tests build single grips by hand to check playableVariant, notes, omittedDegrees and
 * diagramBase. Frets are plain ints here, with −1 for a muted string.
 */
#include "GuitarTestHelpers.h"
#include "Veltrane/Guitar/ZaveGuitarShape.h"

#include <gtest/gtest.h>

namespace {

struct NamedGrip {
    QString name;
    QString frets;
};

std::vector<NamedGrip> describe(const std::vector<ZaveGuitarShape>& shapes) {
    std::vector<NamedGrip> out;
    for (const auto& s : shapes) {
        QStringList parts;
        // Any negative fret prints as ×, so the chart text alone cannot tell a real mute from a
        // row that slid below the nut.
        for (int f : s.frets)
            parts << (f < 0 ? QStringLiteral("×") : QString::number(f));
        out.push_back({s.name, parts.join(QLatin1Char(' '))});
    }
    return out;
}

void expectGrips(const std::vector<ZaveGuitarShape>& actual, const std::vector<NamedGrip>& expected) {
    const auto got = describe(actual);
    // A failed ASSERT leaves only this helper, not the calling test, so a loop over cases goes on
    // to the next one. The caller's SCOPED_TRACE tells which case failed.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(got[i].name, expected[i].name) << "grip " << i;
        EXPECT_EQ(got[i].frets, expected[i].frets) << "grip " << i;
    }
}

} // namespace

TEST(GuitarShape, FamilyGripsSortByHighestFret) {
    expectGrips(ZaveGuitarShape::shapes(ZaveChord{0, ZaveChordQuality::major}),
                {{"C-shape", "× 3 2 0 1 0"}, {"A-shape", "× 3 5 5 5 3"}, {"E-shape", "8 10 10 9 8 8"},
                 {"D-shape", "× × 10 12 13 12"}});
}

TEST(GuitarShape, WorkedChordLists) {
    struct Case {
        int root;
        std::vector<int> pcs;
        std::vector<NamedGrip> grips;
    };
    // The sorted part follows the highest fret: for G it runs 5, 8, 10, 12. Open G form reaches
    // only fret 3 and Open B7 form only fret 2, yet both stand at the end, because they are placed
    // after the sorted grips and not among them.
    const std::vector<Case> cases{
        {0, {0, 4, 7},
         {{"C-shape", "× 3 2 0 1 0"}, {"A-shape", "× 3 5 5 5 3"}, {"E-shape", "8 10 10 9 8 8"},
          {"D-shape", "× × 10 12 13 12"}}},
        {7, {7, 11, 2},
         {{"E-shape", "3 5 5 4 3 3"}, {"D-shape", "× × 5 7 8 7"}, {"C-shape", "× 10 9 7 8 7"},
          {"A-shape", "× 10 12 12 12 10"}, {"Open G form", "3 2 0 0 0 3"}}},
        {11, {11, 3, 6, 9},
         {{"A7-shape", "× 2 4 2 4 2"}, {"Top four · 7 root on G string", "× × 4 4 4 5"},
          {"6th-string 7 · skip A", "7 × 7 8 7 ×"}, {"E7-shape", "7 9 7 8 7 7"},
          {"D7-shape", "× × 9 11 10 11"}, {"C7-shape", "× 14 13 14 12 ×"}, {"Open B7 form", "× 2 1 2 0 2"}}},
        {2, {2, 6, 9, 0, 4},
         {{"5th-string 9 form · with fifth", "× 5 4 5 5 5"}, {"9 form", "× 5 4 5 5 ×"},
          {"6th-string 9 form · skip A", "10 × 10 11 10 12"}, {"Top four · 9 form", "× × 12 11 13 12"}}},
        // A catalogue row moved below the nut is dropped, never kept with that string muted.
        {4, {4, 8, 11},
         {{"E-shape", "0 2 2 1 0 0"}, {"D-shape", "× × 2 4 5 4"}, {"C-shape", "× 7 6 4 5 4"},
          {"A-shape", "× 7 9 9 9 7"}}},
        // Equal frets keep the first name in candidate order.
        {9, {9, 1, 5, 7},
         {{"5th-string 7(♯5)", "× 0 3 0 2 1"}, {"5th-string aug7 form", "× 0 3 0 2 ×"},
          {"6th-string 7(♯5) · skip A", "5 × 5 6 6 5"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        expectGrips(ZaveGuitarShape::shapes(c.root, c.pcs), c.grips);
    }
}

TEST(GuitarShape, RowsMovedBelowTheNutAreNotListed) {
    // Each of these rows, moved down an octave, puts one played string on fret −1; read as a
    // muted string it would make a grip the row never had, and shift every later index.
    struct Case {
        const char* chord;
        int root;
        std::vector<int> pcs;
        NamedGrip artefact;
    };
    // In the E case the row holds E G♯ B D♯, with the D♯ at fret −1 of the top string. Read as
    // muted, × × 2 1 0 × would sound just E G♯ B, a complete E triad, and the tone filter would
    // let it through.
    const std::vector<Case> cases{
        {"E", 4, {4, 8, 11}, {"Top four · maj7 root on D string", "× × 2 1 0 ×"}},
        {"C♯m", 1, {1, 4, 8}, {"Top four · m(add9) form", "× × 2 1 2 ×"}},
        {"Fm7", 5, {5, 8, 0, 3}, {"6th-string m11 form · compact", "1 × 1 1 × ×"}},
        {"B♭7", 10, {10, 2, 5, 8}, {"Open B7 form", "× 1 0 1 × 1"}},
        {"E♭aug", 3, {3, 7, 11}, {"Open E augmented form", "× 2 1 0 0 ×"}},
        {"A♭6", 8, {8, 0, 3, 5}, {"5th-string 6 form", "× × 1 1 1 1"}},
    };
    // Name and frets must both match to fail, so the same frets under another name, or the same
    // row at another position, may still be listed.
    for (const auto& c : cases)
        for (const auto& grip : describe(ZaveGuitarShape::shapes(c.root, c.pcs)))
            EXPECT_FALSE(grip.name == c.artefact.name && grip.frets == c.artefact.frets) << c.chord;
}

TEST(GuitarShape, FretLabelsOfWorkedList) {
    const auto shapes = ZaveGuitarShape::shapes(0, {0, 4, 7});
    QStringList labels;
    for (const auto& s : shapes)
        labels << s.fretLabel();
    EXPECT_EQ(labels, (QStringList{"× · 3 · 2 · 0 · 1 · 0", "× · 3 · 5 · 5 · 5 · 3", "8 · 10 · 10 · 9 · 8 · 8",
                                   "× · × · 10 · 12 · 13 · 12"}));
    EXPECT_EQ((ZaveGuitarShape{"", fretsOf("× × × × × ×")}.fretLabel()), "× · × · × · × · × · ×");
}

TEST(GuitarShape, OpenGFormsOnlyForExactGChords) {
    struct Case {
        int root;
        std::vector<int> pcs;
        QString lastName; // empty: no open G form at the end
    };
    const std::vector<Case> cases{
        {7, {7, 11, 2}, "Open G form"},
        {7, {7, 11, 2, 5}, "Open G7 form"},
        {7, {7, 11, 2, 6}, "Open Gmaj7 form"},
        {7, {7, 11, 2, 9}, ""},  // extra tone
        {7, {7, 11}, ""},        // missing tone
        {0, {0, 4, 7}, ""},      // other root
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pcs.size());
        const auto shapes = ZaveGuitarShape::shapes(c.root, c.pcs);
        int openG = 0;
        // Adds 1 for each name with this prefix, which also covers Open G7 and Open Gmaj7. Exactly
        // one such form may appear, and only when the pitch classes match its chord with no tone
        // more or less.
        for (const auto& s : shapes)
            openG += s.name.startsWith(QStringLiteral("Open G"));
        if (c.lastName.isEmpty()) {
            EXPECT_EQ(openG, 0);
        } else {
            ASSERT_FALSE(shapes.empty());
            EXPECT_EQ(shapes.back().name, c.lastName);
            EXPECT_EQ(openG, 1);
        }
    }
}

TEST(GuitarShape, EmptyChordHasNoGrips) {
    EXPECT_TRUE(ZaveGuitarShape::shapes(0, {}).empty());
    // Root 7 is tried as well because G is the root that gets an extra open form; with no tones,
    // that form must stay away too.
    EXPECT_TRUE(ZaveGuitarShape::shapes(7, {}).empty());
}

TEST(GuitarShape, G7DeduplicatesBeforeMutingTheTopString) {
    // The two rows differ only on the top string: moved to G, C7-shape is × 10 9 10 8 7 and Open
    // B7 form is × 10 9 10 8 10. Duplicates are removed while they still differ, and muting then
    // makes both × 10 9 10 8 ×. Removing duplicates after the muting would drop one of them and
    // shift the indexes of later grips.
    const auto shapes = ZaveGuitarShape::shapes(7, {7, 11, 2, 5});
    ASSERT_GE(shapes.size(), 3u);
    EXPECT_EQ(shapes.back().name, "Open G7 form");
    const auto& b7 = shapes[shapes.size() - 2];
    EXPECT_EQ(b7.name, "Open B7 form");
    EXPECT_EQ(b7.frets, fretsOf("× 10 9 10 8 ×"));
    const auto c7 = std::find_if(shapes.begin(), shapes.end(), [](const auto& s) { return s.name == "C7-shape"; });
    ASSERT_NE(c7, shapes.end());
    EXPECT_EQ(c7->frets, b7.frets);
}

TEST(GuitarShape, EleventhChordAcceptsGripsWithoutTheNinth) {
    // The tones are C E♭ G B♭ D F. × 3 1 3 1 1 sounds C E♭ B♭ C F, so it lacks the fifth as well
    // as the ninth; contains() allows such further omissions.
    const std::vector<int> pcs{0, 3, 7, 10, 2, 5};
    const auto shapes = ZaveGuitarShape::shapes(0, pcs);
    ASSERT_EQ(shapes.size(), 7u);
    EXPECT_EQ(shapes.front().name, "5th-string m11 form · compact");
    EXPECT_EQ(shapes.front().fretLabel(), "× · 3 · 1 · 3 · 1 · 1");
    for (const auto& s : shapes)
        EXPECT_TRUE(s.omittedDegrees(0, pcs).contains("9")) << s.name.toStdString();
}

TEST(GuitarShape, NeverListsForeignTonesAndTriadsNeedAllThree) {
    struct Case {
        int root;
        std::vector<int> pcs;
    };
    for (const auto& c : std::vector<Case>{{0, {0, 4, 7}}, {4, {4, 8, 11}}, {9, {9, 0, 4}}, {0, {0, 4, 7, 10}},
                                           {2, {2, 6, 9, 0, 4}}, {5, {5, 9, 0, 2}}}) {
        for (const auto& s : ZaveGuitarShape::shapes(c.root, c.pcs)) {
            for (int n : s.notes()) {
                // Notes are MIDI numbers, so % 12 reduces them to pitch classes 0 to 11, the form
                // that pcs uses.
                EXPECT_NE(std::find(c.pcs.begin(), c.pcs.end(), n % 12), c.pcs.end()) << s.name.toStdString();
            }
            // Only three-tone chords must be complete; larger ones may leave tones out, but may
            // not add any.
            if (c.pcs.size() == 3) {
                EXPECT_TRUE(s.omittedDegrees(c.root, c.pcs).isEmpty()) << s.name.toStdString();
            }
            for (int f : s.frets) {
                EXPECT_TRUE(f >= -1 && f <= 24);
            }
        }
    }
    // A dominant seventh may drop its fifth: the C7-shape sounds 1 3 ♭7 only.
    const auto c7 = ZaveGuitarShape::shapes(0, {0, 4, 7, 10});
    const auto it = std::find_if(c7.begin(), c7.end(), [](const auto& s) { return s.name == "C7-shape"; });
    ASSERT_NE(it, c7.end());
    EXPECT_EQ(it->omittedDegrees(0, {0, 4, 7, 10}), QStringList{"5"});
}

TEST(GuitarShape, OpenB7FormStaysLastAtItsHomeRoot) {
    // At its home root the form has an open B string, so its top string keeps fret 2. Moved up to
    // G it has no open string and loses that note.
    const auto shapes = ZaveGuitarShape::shapes(11, {11, 3, 6, 9});
    EXPECT_EQ(shapes.back().name, "Open B7 form");
    EXPECT_EQ(shapes.back().frets, fretsOf("× 2 1 2 0 2"));
}

TEST(GuitarShape, PlayableVariantMutesAwkwardStringsOnce) {
    struct Case {
        QString name;
        QString frets;
        QString expected;
    };
    // Which string is muted depends on the row: the top one for Open B7 form and C7-shape, the D
    // string for m9 form, the A string for G-shape add9 form. The last row stands for grips that
    // need no change.
    const std::vector<Case> cases{
        {"Open B7 form", "× 4 3 4 2 4", "× 4 3 4 2 ×"},
        {"C7-shape", "× 5 4 5 3 2", "× 5 4 5 3 ×"},
        {"m9 form", "× 2 4 6 3 5", "× 2 × 6 3 5"},
        {"G-shape add9 form", "5 4 2 4 2 5", "5 × 2 4 2 5"},
        {"C7-shape", "× 3 2 3 1 0", "× 3 2 3 1 0"}, // uses an open string: unchanged
        {"A-shape", "× 3 5 5 5 3", "× 3 5 5 5 3"},
    };
    for (const auto& c : cases) {
        const ZaveGuitarShape shape{c.name, fretsOf(c.frets)};
        const auto once = shape.playableVariant();
        EXPECT_EQ(once.frets, fretsOf(c.expected)) << c.name.toStdString();
        EXPECT_EQ(once.name, c.name);
        // A second pass must change nothing, so callers may apply it to a grip that has already
        // been through it.
        EXPECT_EQ(once.playableVariant(), once);
    }
}

TEST(GuitarShape, NotesOmittedDegreesAndDiagramBase) {
    EXPECT_EQ((ZaveGuitarShape{"", fretsOf("× 3 2 0 1 0")}.notes()), (std::vector<int>{48, 52, 55, 60, 64}));
    // Frets 14 13 14 12 on the A, D, G and B strings sound B D♯ A B; F♯, the fifth of B7, is
    // missing.
    EXPECT_EQ((ZaveGuitarShape{"", fretsOf("× 14 13 14 12 ×")}.omittedDegrees(11, {11, 3, 6, 9})),
              QStringList{"5"});
    // Labels follow the order of pcs, not the degree order.
    EXPECT_EQ((ZaveGuitarShape{"", fretsOf("× 3 × 3 5 5")}.omittedDegrees(0, {0, 4, 7, 10, 2, 9})),
              (QStringList{"5", "9"}));

    // The base stays 1 while the highest fret is at most 4, as in × 2 4 2 4 2. Where a row reaches
    // fret 5, the diagram starts at the lowest pressed fret: 3 for × 3 5 5 5 3. An all-muted grip
    // has no pressed fret and still gets 1.
    const std::vector<std::pair<QString, int>> bases{
        {"× 3 5 5 5 3", 3}, {"× 2 4 2 4 2", 1}, {"0 0 0 0 0 0", 1}, {"3 5 5 4 3 3", 3}, {"× × × × × ×", 1}};
    for (const auto& [frets, base] : bases)
        EXPECT_EQ((ZaveGuitarShape{"", fretsOf(frets)}.diagramBase()), base) << frets.toStdString();
}

TEST(GuitarShape, DegreeLabels) {
    // The index is the distance from the root in semitones. 2, 5 and 9 read as 9, 11 and 13, so a
    // second, fourth or sixth carries the name of the extension even in a chord without a seventh.
    QStringList labels;
    for (int i = 0; i < 12; ++i)
        labels << chorddegrees::label(i);
    EXPECT_EQ(labels, (QStringList{"1", "♭2", "9", "♭3", "3", "11", "♭5", "5", "♭6", "13", "♭7", "7"}));
}
