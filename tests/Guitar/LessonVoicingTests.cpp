/*
 * Pins which single guitar grip ZaveLessonGuitarVoicings::choose picks for a chord in a lesson. A
 * root, pitch classes and a preference text go in, with an optional bass note and a strict flag;
 * out comes either nothing or a shape with a flag that tells whether the preference was met. The
 * first test fixes exact choices, and the later ones cover bass notes, open chords away from their
 * root and agreement with the list from ZaveGuitarShape::shapes.
 */
#include "GuitarTestHelpers.h"
#include "Veltrane/Guitar/ZaveLessonGuitarVoicings.h"

#include <gtest/gtest.h>

TEST(LessonGuitarVoicings, ChoicesByPreference) {
    struct Case {
        const char* title;
        int root;
        std::vector<int> pcs;
        QString preference;
        // Strict rules out the open-string version of a barre shape: E as 0 2 2 1 0 0 moves up 12
        // frets to 12 14 14 13 12 12. A grip without open strings, such as B7 at × 2 4 2 4 2,
        // stays where it is.
        bool strict;
        QString name;
        QString frets;
        // False marks a fallback: a grip is still returned, but not the kind asked for. F gets the
        // same E-shape 1 3 3 2 1 1 for both texts, matched under "Automatic" and unmatched under
        // "Open / easy". An unknown text behaves like "Automatic" but is reported as unmatched.
        bool matched;
    };
    const std::vector<Case> cases{
        {"C automatic", 0, {0, 4, 7}, "Automatic", false, "Open C", "× 3 2 0 1 0", true},
        {"C open", 0, {0, 4, 7}, "Open / easy", false, "Open C", "× 3 2 0 1 0", true},
        {"C unknown text", 0, {0, 4, 7}, "Campfire", false, "Open C", "× 3 2 0 1 0", false},
        {"C E-barre", 0, {0, 4, 7}, "E-root barre", false, "E-shape", "8 10 10 9 8 8", true},
        {"E E-barre", 4, {4, 8, 11}, "E-root barre", false, "E-shape", "0 2 2 1 0 0", true},
        {"E E-barre strict", 4, {4, 8, 11}, "E-root barre", true, "E-shape", "12 14 14 13 12 12", true},
        {"Am A-barre strict", 9, {9, 0, 4}, "A-root barre", true, "Am-shape", "× 12 14 14 13 12", true},
        {"F open", 5, {5, 9, 0}, "Open / easy", false, "E-shape", "1 3 3 2 1 1", false},
        {"F automatic", 5, {5, 9, 0}, "Automatic", false, "E-shape", "1 3 3 2 1 1", true},
        {"Bm automatic", 11, {11, 2, 6}, "Automatic", false, "Am-shape", "× 2 4 4 3 2", true},
        {"B7 A-barre strict", 11, {11, 3, 6, 9}, "A-root barre", true, "A7-shape", "× 2 4 2 4 2", true},
        {"Gm7b5 automatic", 7, {7, 10, 1, 5}, "Automatic", false, "6th-string half-diminished shape", "3 × 3 3 2 ×",
         true},
        {"Csus4 automatic", 0, {0, 5, 7}, "Automatic", false, "Open sus4 form", "× 3 5 5 6 3", true},
        {"Csus4 E-barre", 0, {0, 5, 7}, "E-root barre", false, "Open sus4 form", "× 3 5 5 6 3", false},
        {"Em7 open", 4, {4, 7, 11, 2}, "Open / easy", false, "Open Em7", "0 2 0 0 0 0", true},
        {"Dmaj7 automatic", 2, {2, 6, 9, 1}, "Automatic", false, "Open Dmaj7", "× × 0 2 2 2", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const auto choice = ZaveLessonGuitarVoicings::choose(c.root, c.pcs, c.preference, std::nullopt, c.strict);
        // Guards the reads through choice below; on failure the test ends here and the trace names
        // the case.
        ASSERT_TRUE(choice.has_value());
        EXPECT_EQ(choice->shape.name, c.name);
        EXPECT_EQ(choice->shape.frets, fretsOf(c.frets));
        EXPECT_EQ(choice->matchedPreference, c.matched);
    }
}

TEST(LessonGuitarVoicings, FamilyListOfBMinorIsSortedByHighestFret) {
    // Highest frets are 4, 9 and 12. Name and label are checked together, so neither a renamed nor
    // a moved grip can pass.
    QStringList names;
    for (const auto& s : ZaveGuitarShape::shapes(ZaveChord{11, ZaveChordQuality::minor}))
        names << s.name + ' ' + s.fretLabel();
    EXPECT_EQ(names, (QStringList{"Am-shape × · 2 · 4 · 4 · 3 · 2", "Em-shape 7 · 9 · 9 · 7 · 7 · 7",
                                  "Dm-shape × · × · 9 · 11 · 12 · 10"}));
}

TEST(LessonGuitarVoicings, BassNotesNoGripStartsOnGiveNothing) {
    // E belongs to the C chord and D does not, yet both give an empty result instead of a grip
    // with C in the bass. Callers have to test the optional before using it.
    EXPECT_FALSE(ZaveLessonGuitarVoicings::choose(0, {0, 4, 7}, "Automatic", 4).has_value());
    EXPECT_FALSE(ZaveLessonGuitarVoicings::choose(0, {0, 4, 7}, "Automatic", 2).has_value());
    // The root given as the bass changes nothing.
    const auto withRoot = ZaveLessonGuitarVoicings::choose(0, {0, 4, 7}, "Automatic", 0);
    ASSERT_TRUE(withRoot.has_value());
    EXPECT_EQ(withRoot->shape.name, "Open C");
}

TEST(LessonGuitarVoicings, OpenRowsOnlyAtTheirOwnRoot) {
    const auto dFlat = ZaveLessonGuitarVoicings::choose(1, {1, 5, 8}, "Open / easy");
    ASSERT_TRUE(dFlat.has_value());
    // The trailing space limits the check to names with "Open" as a separate first word. D♭ has no
    // open chord of its own, so a fallback comes back with the match flag off.
    EXPECT_FALSE(dFlat->shape.name.startsWith("Open "));
    EXPECT_FALSE(dFlat->matchedPreference);
}

TEST(LessonGuitarVoicings, ChosenGripsAreCatalogueGripsOrOpenChords) {
    // The harmony model stores the index of the chosen grip; an open-string choice must be
    // present in the grip list of the same chord (possibly under another name).
    for (int root = 0; root < 12; ++root) {
        for (ZaveChordQuality q : chordquality::allCases) {
            const ZaveChord chord{root, q};
            const auto choice = ZaveLessonGuitarVoicings::choose(root, chord.pcs(), "Automatic");
            // A chord without any choice is skipped and does not fail the test.
            if (!choice)
                continue;
            EXPECT_TRUE(choice->matchedPreference);
            const auto list = ZaveGuitarShape::shapes(root, chord.pcs());
            // Compares frets and not names, since the same grip may carry different names in the
            // two places. A grip missing from the list passes only if its name starts with "Open
            // ".
            const bool listed = std::any_of(list.begin(), list.end(),
                                            [&](const auto& s) { return s.frets == choice->shape.frets; });
            const bool open = choice->shape.name.startsWith("Open ");
            EXPECT_TRUE(listed || open) << root << ' ' << choice->shape.name.toStdString();
        }
    }
}
