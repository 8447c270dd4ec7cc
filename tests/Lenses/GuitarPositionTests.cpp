/*
 * Checks the fretboard patterns built from pitch classes and a tonic: three-note-per-string runs,
 * CAGED and pentatonic boxes, arpeggios, and the common list that joins root shapes to the runs.
 * Many cases pass the result through summary(), so a single string list settles labels, fret
 * ranges and order together. Strings count from 0 at low E, frets from 0 at the nut, and a spot's
 * midi is the open string plus the fret. Input that cannot be laid out is expected to give an
 * empty list.
 */
#include "LensTestHelpers.h"
#include "Veltrane/Lenses/ZaveScaleModel.h"

#include <gtest/gtest.h>

using V = std::vector<int>;
using Position = ZaveScaleGuitarPosition;

namespace {

const V cMajor{0, 2, 4, 5, 7, 9, 11};

// Takes the first spot of each position, so no position may be empty; for the runs below that spot
// lies on the low E string.
V startFrets(const std::vector<Position>& positions) {
    V out;
    for (const auto& p : positions)
        out.push_back(p.spots.front().fret);
    return out;
}

} // namespace

// One record is changed step by step to show which field wins in the label: an explicit
// fingeringLabel replaces the box and shape text, and the three-notes text is what remains when
// nothing is set.
TEST(GuitarPosition, RecordLabelsAndRanges) {
    Position p;
    EXPECT_EQ(p.fretRange(), (Position::FretRange{0, 0}));
    EXPECT_EQ(p.patternLabel(), "Three notes per string");
    // The frets run 7, 5, 9, so the range has to come from the smallest and largest fret, not from
    // the first and last spot.
    p.spots = {{0, 7, 47}, {1, 5, 50}, {2, 9, 59}};
    EXPECT_EQ(p.fretRange(), (Position::FretRange{5, 9}));
    EXPECT_EQ(p.notes(), (V{47, 50, 59}));
    EXPECT_EQ(p.spots[2].id(), "2.9");
    p.shapeName = "A minor";
    EXPECT_EQ(p.patternLabel(), "A minor shape");
    p.openVariant = true;
    EXPECT_EQ(p.patternLabel(), "A minor shape · open");
    p.openVariant = false;
    p.shapeName = "E minor";
    p.boxNumber = 1;
    EXPECT_EQ(p.patternLabel(), "Box 1 · E minor shape");
    p.fingeringLabel = "Pattern 1 · 3NPS · root";
    EXPECT_EQ(p.patternLabel(), "Pattern 1 · 3NPS · root");
    EXPECT_EQ(Position::stringNames(), (QStringList{"Low E", "A", "D", "G", "B", "High E"}));
}

TEST(GuitarPosition, ThreeNotesPerStringInCMajor) {
    const auto all = Position::positions(cMajor, 24, 5);
    // These are the C major notes on the low E string, E at 0 up to B at 19. The next start, C at
    // 20, is the run from fret 8 an octave up; that one spans 8–13, so it would need fret 25.
    EXPECT_EQ(startFrets(all), (V{0, 1, 3, 5, 7, 8, 10, 12, 13, 15, 17, 19}));
    ASSERT_FALSE(all.empty());
    V frets;
    for (const auto& s : all.front().spots) {
        frets.push_back(s.fret);
        EXPECT_EQ(s.midi, Position::tuning()[size_t(s.string)] + s.fret);
    }
    // Eighteen scale notes in a row without a gap or repeat: E F G on the low string, then A B C,
    // D E F, G A B, C D E and F G A.
    EXPECT_EQ(frets, (V{0, 1, 3, 0, 2, 3, 0, 2, 3, 0, 2, 4, 1, 3, 5, 1, 3, 5}));
    for (const auto& p : all) {
        ASSERT_EQ(p.spots.size(), 18u);
        for (size_t k = 0; k < 18; ++k)
            EXPECT_EQ(p.spots[k].string, int(k / 3));
    }
}

// The runs need exactly seven pitch classes, so six, eight and five are refused. A top fret of 4
// is too low even for the lowest run, which reaches fret 5, and 25 lies above the accepted limit
// of 24.
TEST(GuitarPosition, ThreeNotesPerStringRefusals) {
    EXPECT_TRUE(Position::positions({0, 2, 4, 5, 7, 9}, 24, 5).empty());
    EXPECT_TRUE(Position::positions({0, 2, 4, 5, 7, 9, 10, 11}, 24, 5).empty());
    EXPECT_TRUE(Position::positions({0, 2, 4, 7, 9}, 24, 5).empty());
    EXPECT_TRUE(Position::positions(cMajor, 4, 5).empty());
    EXPECT_TRUE(Position::positions(cMajor, 25, 5).empty());
    EXPECT_TRUE(Position::commonPositions({0, 2, 4, 5, 7, 9}, 0).empty());
}

// Patterns are numbered by the degree they start on, not by their place on the neck. The first
// copy of each comes in degree order, so Pattern 3 at the nut follows Pattern 2 at fret 10. Octave
// copies come after that, and Patterns 1 and 2 have none because theirs would pass fret 24.
TEST(GuitarPosition, RootFirstPatternsForCMajor) {
    const auto ordered = Position::rootFirstPositions(cMajor, 0);
    EXPECT_EQ(summary(ordered),
              (QStringList{"Pattern 1 · 3NPS · root (8–13)", "Pattern 2 · 3NPS · 2 (10–15)",
                           "Pattern 3 · 3NPS · 3 (0–5)", "Pattern 4 · 3NPS · 4 (1–7)", "Pattern 5 · 3NPS · 5 (3–8)",
                           "Pattern 6 · 3NPS · 6 (5–10)", "Pattern 7 · 3NPS · 7 (7–12)",
                           "Pattern 3 · 3NPS · 3 (12–17)", "Pattern 4 · 3NPS · 4 (13–19)",
                           "Pattern 5 · 3NPS · 5 (15–20)", "Pattern 6 · 3NPS · 6 (17–22)",
                           "Pattern 7 · 3NPS · 7 (19–24)"}));
}

TEST(GuitarPosition, RootFirstLabelsSpellTheScalesOwnDegrees) {
    // C harmonic minor and C Lydian: the third and the raised fourth.
    const auto minor = Position::rootFirstPositions({0, 2, 3, 5, 7, 8, 11}, 0);
    // The index below is the pattern number less one, which holds because the first copies lead
    // the list.
    ASSERT_GE(minor.size(), 3u);
    EXPECT_EQ(minor[2].patternLabel(), "Pattern 3 · 3NPS · ♭3");
    const auto lydian = Position::rootFirstPositions({0, 2, 4, 6, 7, 9, 11}, 0);
    ASSERT_GE(lydian.size(), 4u);
    EXPECT_EQ(lydian[3].patternLabel(), "Pattern 4 · 3NPS · ♯4");
}

// The two root shapes lead, the whole root-first list follows unchanged, and the octave copies of
// the shapes close it: 7–10 returns as 19–22 and 2–6 as 14–18.
TEST(GuitarPosition, CommonPositionsForCMajor) {
    const auto list = Position::commonPositions(cMajor, 0);
    const auto patterns = summary(Position::rootFirstPositions(cMajor, 0));
    QStringList expected{"E shape · 6th-string root (7–10)", "A shape · 5th-string root (2–6)"};
    expected << patterns;
    expected << "E shape · 6th-string root (19–22)" << "A shape · 5th-string root (14–18)";
    EXPECT_EQ(summary(list), expected);
}

TEST(GuitarPosition, CommonPositionsForDDorian) {
    const auto list = Position::commonPositions({2, 4, 5, 7, 9, 11, 0}, 2);
    ASSERT_GE(list.size(), 3u);
    EXPECT_EQ(summary({list.front()}), QStringList{"E minor-derived · 6th-string root (9–14)"});
    // The last entry is the octave copy of the 5th-string shape, so its root D is at fret 17 on
    // the A string, not at 5.
    EXPECT_EQ(summary({list.back()}), QStringList{"A minor-derived · 5th-string root (17–21)"});
    // No second 6th-string shape: the lower octave would pass below the nut, the higher above fret 24.
    int sixth = 0;
    // Counting by the first letter works because the runs start with "Pattern" and the 5th-string
    // shapes with "A". The dereference requires each entry of the common list to carry a
    // fingeringLabel.
    for (const auto& p : list)
        sixth += p.fingeringLabel->startsWith("E");
    EXPECT_EQ(sixth, 1);
}

TEST(GuitarPosition, CommonPositionLabels) {
    struct Case {
        V pcs;
        int tonic;
        QString sixth;
        QString fifth;
    };
    // Natural minor earns the plain "shape" wording. Mixolydian is named after the major shape as
    // "derived", and the last two scales after the minor one; the fourth holds both 3 and 4 above
    // the tonic and still counts as minor.
    const std::vector<Case> cases{
        {{9, 11, 0, 2, 4, 5, 7}, 9, "E minor shape · 6th-string root", "A minor shape · 5th-string root"},
        {{7, 9, 11, 0, 2, 4, 5}, 7, "E-derived · 6th-string root", "A-derived · 5th-string root"},
        {{0, 2, 3, 5, 7, 9, 11}, 0, "E minor-derived · 6th-string root", "A minor-derived · 5th-string root"},
        {{0, 1, 3, 4, 6, 8, 10}, 0, "E minor-derived · 6th-string root", "A minor-derived · 5th-string root"},
    };
    for (const auto& c : cases) {
        const auto list = Position::commonPositions(c.pcs, c.tonic);
        ASSERT_GE(list.size(), 2u);
        EXPECT_EQ(list[0].patternLabel(), c.sixth);
        EXPECT_EQ(list[1].patternLabel(), c.fifth);
    }
    // Seven pitch classes without the tonic: nothing at all.
    EXPECT_TRUE(Position::commonPositions({1, 2, 4, 5, 7, 9, 11}, 0).empty());
}

TEST(GuitarPosition, CagedShapes) {
    // The shapes go up the neck in the order C, A, G, E, D and then repeat twelve frets higher.
    EXPECT_EQ(summary(Position::boxedPositions(0, false, false, 24)),
              (QStringList{"C shape (0–3)", "A shape (2–6)", "G shape (4–8)", "E shape (7–10)", "D shape (9–13)",
                           "C shape (12–15)", "A shape (14–18)", "G shape (16–20)", "E shape (19–22)"}));
    const auto d = summary(Position::boxedPositions(2, false, false, 24));
    ASSERT_GE(d.size(), 2);
    // Touching fret 0 does not make a shape "open": the D shape of D carries the word at 0–3,
    // while the C shape of C above has the same range without it.
    EXPECT_EQ(d.mid(0, 2), (QStringList{"D shape · open (0–3)", "C shape (2–5)"}));
    const auto e = summary(Position::boxedPositions(4, false, false, 24));
    EXPECT_EQ(e.mid(0, 2), (QStringList{"E shape · open (0–2)", "D shape (1–5)"}));
    const auto gMinor = summary(Position::boxedPositions(7, true, false, 24));
    ASSERT_GE(gMinor.size(), 2);
    EXPECT_EQ(gMinor.mid(0, 2), (QStringList{"G minor shape (0–4)", "E minor shape (2–6)"}));
    EXPECT_EQ(gMinor.back(), "C minor shape (19–23)");
    // The tonic is taken modulo 12, so 14 gives the same positions as 2.
    EXPECT_EQ(Position::boxedPositions(14, false, false, 24), Position::boxedPositions(2, false, false, 24));
}

TEST(GuitarPosition, PentatonicBoxes) {
    // A box number belongs to its shape letter, in minor and major alike: E is 1, D is 2, C is 3,
    // A is 4 and G is 5. The list is sorted by fret, so it need not begin with Box 1.
    EXPECT_EQ(summary(Position::boxedPositions(9, true, true, 24)),
              (QStringList{"Box 4 · A minor shape (0–3)", "Box 5 · G minor shape (2–5)", "Box 1 · E minor shape (5–8)",
                           "Box 2 · D minor shape (7–10)", "Box 3 · C minor shape (9–13)",
                           "Box 4 · A minor shape (12–15)", "Box 5 · G minor shape (14–17)",
                           "Box 1 · E minor shape (17–20)", "Box 2 · D minor shape (19–22)"}));
    EXPECT_EQ(summary(Position::boxedPositions(0, false, true, 12)),
              (QStringList{"Box 3 · C shape (0–3)", "Box 4 · A shape (2–5)", "Box 5 · G shape (5–8)",
                           "Box 1 · E shape (7–10)"}));
    // E major starts with an open shape in the CAGED list, but the pentatonic boxes have no open
    // variant and begin with the D shape.
    const auto e = Position::boxedPositions(4, false, true, 24);
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(summary({e.front()}), QStringList{"Box 2 · D shape (1–5)"});
    for (const auto& p : e) {
        EXPECT_FALSE(p.openVariant);
        std::map<int, int> perString;
        for (const auto& s : p.spots)
            ++perString[s.string];
        for (const auto& [string, count] : perString)
            EXPECT_EQ(count, 2);
    }
}

// 25 and -1 fall outside the accepted range. A top fret of 0 is inside it, but no shape fits on
// the open strings alone.
TEST(GuitarPosition, BoxRangeLimits) {
    EXPECT_TRUE(Position::boxedPositions(0, false, false, 25).empty());
    EXPECT_TRUE(Position::boxedPositions(0, false, false, -1).empty());
    EXPECT_TRUE(Position::boxedPositions(0, false, false, 0).empty());
    EXPECT_TRUE(Position::boxedPositions(0, false, true, 0).empty());
}

TEST(GuitarPosition, ArpeggioFingerings) {
    // First the three roots in string order, then their octave copies. The 4th-string copy is
    // absent here because 9–13 would become 21–25; for A minor 7 below, 7–10 becomes 19–22 and
    // stays.
    EXPECT_EQ(summary(Position::arpeggioPositions({0, 4, 7}, 0)),
              (QStringList{"6th-string root · 2 octaves (7–10)", "5th-string root · 1 octave (2–5)",
                           "4th-string root · 1 octave (9–13)", "6th-string root · 2 octaves (19–22)",
                           "5th-string root · 1 octave (14–17)"}));
    EXPECT_EQ(summary(Position::arpeggioPositions({9, 0, 4, 7}, 9)),
              (QStringList{"6th-string root · 2 octaves (5–8)", "5th-string root · 1 octave (0–3)",
                           "4th-string root · 1 octave (7–10)", "6th-string root · 2 octaves (17–20)",
                           "5th-string root · 1 octave (12–15)", "4th-string root · 1 octave (19–22)"}));

    // Order and repeats in the input do not matter: the fingering starts on the tonic C at midi 48
    // and climbs to E at 52 and G at 55.
    const auto first = Position::arpeggioPositions({7, 0, 4, 4}, 0).front();
    ASSERT_GE(first.spots.size(), 3u);
    EXPECT_EQ(first.spots[0], (Position::Spot{0, 8, 48}));
    EXPECT_EQ(first.spots[1], (Position::Spot{1, 7, 52}));
    EXPECT_EQ(first.spots[2], (Position::Spot{1, 10, 55}));
    for (const auto& p : Position::arpeggioPositions({0, 4, 7}, 0)) {
        EXPECT_FALSE(p.shapeName.has_value());
        EXPECT_FALSE(p.boxNumber.has_value());
    }

    // Refused in turn: five pitch classes, a set without a third, and a set without the tonic.
    EXPECT_TRUE(Position::arpeggioPositions({0, 2, 4, 7, 9}, 0).empty());
    EXPECT_TRUE(Position::arpeggioPositions({0, 5, 7}, 0).empty());
    EXPECT_TRUE(Position::arpeggioPositions({4, 7, 11}, 0).empty());
}

TEST(GuitarPosition, LegacyArpeggioWindows) {
    const auto windows = Position::legacyArpeggioPositions({0, 4, 7}, 0);
    // Starts 0 to 18 would make nineteen five-fret windows. Frets 7–11 hold exactly the chord
    // tones of 6–10, and 12–16 those of 11–15, so these two repeats are absent and seventeen
    // remain.
    ASSERT_EQ(windows.size(), 17u);
    EXPECT_EQ(windows.front().patternLabel(), "Arpeggio · frets 0–4");
    EXPECT_EQ(windows.back().patternLabel(), "Arpeggio · frets 18–22");
    QStringList labels;
    for (const auto& w : windows)
        labels << w.patternLabel();
    for (int missing : {7, 12, 19})
        EXPECT_FALSE(labels.contains(QStringLiteral("Arpeggio · frets %1–%2").arg(missing).arg(missing + 4)));
    EXPECT_TRUE(Position::legacyArpeggioPositions({}, 0).empty());
    // A chord with tones on only some strings in every window is never kept.
    EXPECT_TRUE(Position::legacyArpeggioPositions({1}, 1).empty());
}
