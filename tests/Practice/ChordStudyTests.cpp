/*
 * Checks how a chord exploration limits, changes and describes itself, working on plain values
 * with no shared state. Tests begin from a C major triad or a default-built study, change just the
 * fields they need, and compare results with numbers worked out by hand. Pitch classes run from 0
 * (C) to 11, and frets are listed from the low E string to the high one, with -1 for a string that
 * is not played. The shape tests go further and rebuild the expected list from the guitar shape
 * library, so they follow changes made there.
 */
#include "PracticeTestSupport.h"

#include "Veltrane/Practice/ZavePracticeChordStudy.h"

#include <set>

using testsupport::failure;
using practicetest::u;

namespace {
// Sets only the root and tones, so the tests lean on the defaults being valid too: six strings at
// -1 and both displays off.
ZavePracticeChordStudy cMajor() {
    ZavePracticeChordStudy s;
    s.root = 0;
    s.pitchClasses = {0, 4, 7};
    return s;
}
} // namespace

TEST(ChordStudy, RangeCheck) {
    struct Case {
        const char* name;
        std::function<void(ZavePracticeChordStudy&)> edit;
        bool valid;
    };
    // The row of 40 perceived characters swaps each é for e plus a combining accent. That makes 80
    // UTF-16 units, so the suffix limit of 40 must count what a reader sees, not QString::size().
    const std::vector<Case> cases{
        {"untouched", [](auto&) {}, true},
        {"limits that pass", [](auto& s) {
             // Several upper limits are met at once, so a check that is off by one fails here.
             // Fret -1 (not played), 0 (open) and 24 are all accepted in the same list.
             s.suffix = QString(40, QLatin1Char('x'));
             s.fretStart = 23;
             s.referenceIndex = 3;
             s.frets = {-1, 24, 0, -1, 24, 0};
             s.pitchClasses = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
         }, true},
        {"40 perceived characters", [](auto& s) { s.suffix = QString(40, QChar(0x00E9)).replace(QChar(0x00E9), u("e\xCC\x81")); }, true},
        {"root 12", [](auto& s) { s.root = 12; }, false},
        {"root -1", [](auto& s) { s.root = -1; }, false},
        {"suffix of 41", [](auto& s) { s.suffix = QString(41, QLatin1Char('x')); }, false},
        {"no pitch classes", [](auto& s) { s.pitchClasses.clear(); }, false},
        {"13 pitch classes", [](auto& s) { s.pitchClasses = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0}; }, false},
        {"repeated pitch class", [](auto& s) { s.pitchClasses = {0, 4, 4}; }, false},
        {"pitch class -1", [](auto& s) { s.pitchClasses = {0, -1}; }, false},
        {"pitch class 12", [](auto& s) { s.pitchClasses = {0, 12}; }, false},
        {"reference 4", [](auto& s) { s.referenceIndex = 4; }, false},
        {"reference -1", [](auto& s) { s.referenceIndex = -1; }, false},
        {"fret start 24", [](auto& s) { s.fretStart = 24; }, false},
        {"fret start -1", [](auto& s) { s.fretStart = -1; }, false},
        {"five frets", [](auto& s) { s.frets.pop_back(); }, false},
        {"seven frets", [](auto& s) { s.frets.push_back(-1); }, false},
        {"fret 25", [](auto& s) { s.frets[2] = 25; }, false},
        {"fret -2", [](auto& s) { s.frets[5] = -2; }, false},
    };
    for (const auto& c : cases) {
        // A fresh study per row keeps one row's edit from reaching the next.
        ZavePracticeChordStudy s = cMajor();
        c.edit(s);
        // All rejected rows share one message, so the row name is what tells a failing case apart.
        const auto reason = failure([&] { s.validate(); });
        if (c.valid)
            EXPECT_EQ(reason, std::nullopt) << c.name;
        else
            EXPECT_EQ(reason, QStringLiteral("Invalid practice chord exploration")) << c.name;
    }
}

TEST(ChordStudy, TransposeAndToggle) {
    ZavePracticeChordStudy s = cMajor();
    s.suffix = QStringLiteral("add");
    s.showsTones = s.showsShapes = true;
    s.referenceIndex = 2;
    s.fretStart = 7;
    s.frets = {3, 2, 0, 0, 0, 3};
    // 14 semitones wrap to 2: root 0 becomes 2, and tones 0, 4, 7 become 2, 6, 9. The suffix
    // survives, while the picked frets and the display choices go back to their defaults.
    const auto up = s.transposed(14);
    EXPECT_EQ(up.root, 2);
    EXPECT_EQ(up.pitchClasses, (std::vector<int>{2, 6, 9}));
    EXPECT_EQ(up.suffix, QStringLiteral("add"));
    EXPECT_EQ(up.frets, std::vector<int>(6, -1));
    EXPECT_FALSE(up.showsTones || up.showsShapes);
    EXPECT_EQ(up.referenceIndex + up.fretStart, 0);
    // Going down must wrap to 0..11, where a bare C++ remainder would leave -1. The tones keep
    // their order, 11, 3, 6, and are not sorted.
    const auto down = s.transposed(-1);
    EXPECT_EQ(down.root, 11);
    EXPECT_EQ(down.pitchClasses, (std::vector<int>{11, 3, 6}));

    ZavePracticeChordStudy t = cMajor();
    // A string holds one fret: another fret replaces it, and the same fret again clears it to -1.
    t.toggleFret(0, 3);
    EXPECT_EQ(t.frets[0], 3);
    t.toggleFret(0, 5);
    EXPECT_EQ(t.frets[0], 5);
    t.toggleFret(0, 5);
    EXPECT_EQ(t.frets[0], -1);
    // Strings outside 0..5 and frets outside 0..24 change nothing, so passing -1 is not a way to
    // clear a string.
    const auto before = t;
    for (auto [string, fret] : std::vector<std::pair<int, int>>{{6, 3}, {-1, 3}, {0, 25}, {0, -1}})
        t.toggleFret(string, fret);
    EXPECT_EQ(t, before);
    t.frets = {0, 1}; // a short list read from outside is never indexed past its end
    t.toggleFret(4, 2);
    EXPECT_EQ(t.frets, (std::vector<int>{0, 1}));
    EXPECT_EQ(t.pickedNotes(), (std::vector<int>{40, 46}));
}

TEST(ChordStudy, NotesAndQualities) {
    ZavePracticeChordStudy s = cMajor();
    // Each note is the open string plus its fret: 45+3=48, 50+2=52, 55+0, 59+1=60, 64+0. The
    // unplayed low string adds no entry.
    s.frets = {-1, 3, 2, 0, 1, 0};
    EXPECT_EQ(s.pickedNotes(), (std::vector<int>{48, 52, 55, 60, 64}));

    ZavePracticeChordStudy m7;
    m7.suffix = QStringLiteral("m7");
    // The tones match in whatever order they are stored, but the suffix must be the exact
    // spelling: "m7" is found and "min7" is not, though the tones are the same.
    m7.pitchClasses = {10, 7, 3, 0};
    EXPECT_EQ(m7.standardQuality(), ZaveChordQuality::m7);
    m7.suffix = QStringLiteral("min7");
    EXPECT_EQ(m7.standardQuality(), std::nullopt);
    // Tones alone do not decide the quality: these are those of a major seventh, but the suffix
    // was left at its default.
    ZavePracticeChordStudy maj7Tones;
    maj7Tones.pitchClasses = {0, 4, 7, 11};
    EXPECT_EQ(maj7Tones.standardQuality(), std::nullopt);
    ZavePracticeChordStudy halfDim;
    halfDim.root = 2;
    halfDim.suffix = u("m7♭5");
    halfDim.pitchClasses = {2, 5, 8, 0};
    EXPECT_EQ(halfDim.standardQuality(), ZaveChordQuality::m7b5);
}

TEST(ChordStudy, ReferenceShapes) {
    // Reduces a shape to the pitch classes it sounds, ignoring octaves and doubled notes. The
    // table holds the open strings as MIDI notes.
    auto soundingSet = [](const ZaveGuitarShape& g) {
        std::set<int> out;
        const int open[] = {40, 45, 50, 55, 59, 64};
        for (size_t i = 0; i < g.frets.size(); ++i)
            if (g.frets[i] >= 0)
                out.insert((open[i] + g.frets[i]) % 12);
        return out;
    };
    for (int root = 0; root < 12; ++root)
        for (ZaveChordQuality q : chordquality::allCases) {
            ZavePracticeChordStudy s;
            s.root = root;
            s.pitchClasses = ZaveChord{root, q}.pcs();
            const auto shapes = s.referenceShapes();
            EXPECT_LE(shapes.size(), 4u);
            const std::set<int> wanted(s.pitchClasses.begin(), s.pitchClasses.end());
            for (const auto& g : shapes) {
                EXPECT_EQ(g.frets.size(), 6u);
                EXPECT_EQ(soundingSet(g), wanted) << root << ' ' << g.name.toStdString();
            }
            // Kept in the family order.
            std::vector<ZaveGuitarShape> family;
            // Filters before counting to four, so a shape that lacks a chord tone or adds a
            // foreign one does not use up a place.
            for (const auto& g : ZaveGuitarShape::shapes(ZaveChord{root, q}))
                if (soundingSet(g) == wanted && g.frets.size() == 6 && family.size() < 4)
                    family.push_back(g);
            EXPECT_EQ(shapes, family);
        }

    ZavePracticeChordStudy custom;
    custom.pitchClasses = {0, 2, 7};
    // A set of tones with no matching suffix takes its shapes from the overload for root and
    // tones, cut to the first four.
    auto named = ZaveGuitarShape::shapes(0, {0, 2, 7});
    if (named.size() > 4)
        named.resize(4);
    EXPECT_EQ(custom.referenceShapes(), named);
}

TEST(ChordStudy, Summary) {
    EXPECT_EQ(cMajor().summary(), u("C · C, E, G\nMy frets (low E to high E): × × × × × ×"));
    ZavePracticeChordStudy s;
    s.root = 10;
    s.suffix = QStringLiteral("7");
    // Tones print in stored order, so D comes before the root B♭.
    s.pitchClasses = {2, 10, 5, 8};
    s.frets = {6, 8, -1, 7, 9, -1};
    EXPECT_EQ(s.summary(), u("B♭7 · D, B♭, F, A♭\nMy frets (low E to high E): 6 8 × 7 9 ×"));
}
