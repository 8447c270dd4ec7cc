/*
 * Pins the fingerings that ZaveFretboardFingering finds for a chord on four-string tunings, some
 * as exact text and some by property. A root, pitch classes, a tuning as MIDI notes and an
 * optional bass go in; rankedOptions gives frets with a score, lowest score first, and
 * chordOptions gives the same frets in the same order. listing and textOf turn results into chart
 * text, so a changed weight, tie or order shows as a readable difference. A muted string is an
 * empty optional here, not −1.
 */
#include "GuitarTestHelpers.h"
#include "Veltrane/Guitar/ZaveFretboardFingering.h"
#include "Veltrane/Model/ZaveChord.h"

#include <gtest/gtest.h>

namespace {

const std::vector<int> ukulele = lensinstrument::tuning(ZaveLensInstrument::ukulele);
const std::vector<int> bass = lensinstrument::tuning(ZaveLensInstrument::bass);

// "0 0 0 3 (6); 0 0 0 × (12); …"
QString listing(const std::vector<ZaveFretboardFingering::RankedOption>& options) {
    QStringList parts;
    for (const auto& o : options)
        parts << QStringLiteral("%1 (%2)").arg(textOf(o.frets)).arg(o.score);
    return parts.join(QStringLiteral("; "));
}

} // namespace

TEST(FretboardFingering, WorkedRankings) {
    struct Case {
        const char* title;
        std::vector<int> tuning;
        int root;
        std::vector<int> pcs;
        std::optional<int> bassNote;
        QString expected;
    };
    // Each score in this table equals 2 × the highest fret + 20 × the span of the pressed frets +
    // 12 per muted string + 4 when the lowest note is not the root. Ukulele 0 4 0 3 gives 8 + 20 +
    // 0 + 4 = 32. Lowest goes by pitch, not by string: 0 0 0 3 has G on its first string, but the
    // C next to it sounds lower, so it scores 6 without the 4. Ties are pinned in their order too.
    const std::vector<Case> cases{
        {"ukulele C", ukulele, 0, {0, 4, 7}, std::nullopt,
         "0 0 0 3 (6); 0 0 0 × (12); 0 0 0 7 (14); 0 0 0 10 (20); 0 × 0 3 (22); 0 0 × 7 (26); "
         "0 0 0 15 (30); × 0 0 10 (32); 0 4 0 3 (32); 0 4 3 3 (32); 0 0 8 7 (36); 0 0 12 × (36)"},
        {"ukulele C/E", ukulele, 0, {0, 4, 7}, 4,
         "0 × 0 3 (22); 0 4 0 3 (32); 0 4 3 3 (32); 0 12 0 × (40); 12 12 0 × (40); × 4 3 3 (44); "
         "0 4 × 3 (44); 0 × 0 15 (46); 5 4 3 3 (54); 0 16 0 15 (56); 5 7 0 7 (58); 0 24 0 × (64)"},
        {"bass C", bass, 0, {0, 4, 7}, std::nullopt,
         "0 3 × 0 (22); 0 10 10 0 (24); 0 × 5 5 (26); 0 3 2 0 (30); 3 3 2 0 (30); 0 × 10 0 (36); "
         "0 10 10 × (36); × 3 2 0 (38); 3 3 2 × (42); 0 10 10 9 (44); 0 15 × 0 (46); 0 22 22 0 (48)"},
        // A bass outside the chord is required and allowed, and the +4 applies.
        {"ukulele C/D", ukulele, 0, {0, 4, 7}, 2, "0 2 0 3 (30); 12 14 12 15 (94)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(listing(ZaveFretboardFingering::rankedOptions(c.root, c.pcs, c.tuning, c.bassNote)), c.expected);
        const auto plain = ZaveFretboardFingering::chordOptions(c.root, c.pcs, c.tuning, c.bassNote);
        const auto ranked = ZaveFretboardFingering::rankedOptions(c.root, c.pcs, c.tuning, c.bassNote);
        // Stops the test on a length mismatch, before the loop indexes past the shorter list.
        ASSERT_EQ(plain.size(), ranked.size());
        for (size_t i = 0; i < plain.size(); ++i)
            EXPECT_EQ(plain[i].frets, ranked[i].frets);
    }
}

TEST(FretboardFingering, G7OnUkuleleCarriesTheNonRootBassPenalty) {
    // 0 2 1 2 sounds G D F B with D lowest, so the score is 2 × 2 + 20 for the one-fret span + 4 =
    // 28.
    const auto options = ZaveFretboardFingering::rankedOptions(7, {7, 11, 2, 5}, ukulele);
    ASSERT_FALSE(options.empty());
    EXPECT_EQ(textOf(options.front().frets), "0 2 1 2");
    EXPECT_EQ(options.front().score, 28);
}

TEST(FretboardFingering, ExtendedChordsOnFourStrings) {
    // Cmaj9: the fifth is optional and never sounded.
    const auto maj9 = ZaveFretboardFingering::rankedOptions(0, {0, 4, 7, 11, 2}, ukulele);
    // Five tones cannot all sound on four strings. 7 0 7 7 gives D C B E; the missing G adds 1000
    // to the 14 for fret 7, so a fingering that leaves a tone out ranks behind complete ones with
    // ordinary scores.
    ASSERT_EQ(maj9.size(), 10u);
    EXPECT_EQ(textOf(maj9.front().frets), "7 0 7 7");
    EXPECT_EQ(maj9.front().score, 1014);
    for (const auto& o : maj9)
        EXPECT_GE(o.score, 1000);

    // C13: four required tones fit on four strings; with bass F five do not.
    const std::vector<int> c13{0, 4, 7, 10, 2, 9};
    // Six tones on four strings leave two out, hence at least 2 × 1000 for each option.
    const auto thirteen = ZaveFretboardFingering::rankedOptions(0, c13, ukulele);
    ASSERT_EQ(thirteen.size(), 12u);
    for (const auto& o : thirteen)
        EXPECT_GE(o.score, 2000);
    EXPECT_TRUE(ZaveFretboardFingering::chordOptions(0, c13, ukulele, 5).empty());
}

TEST(FretboardFingering, RefusedInputsGiveEmptyLists) {
    const std::vector<int> guitar = lensinstrument::tuning(ZaveLensInstrument::guitar);
    // The guitar tuning is refused even for a plain triad, and so is a chord with more required
    // tones than there are strings, as in the {60} case.
    EXPECT_TRUE(ZaveFretboardFingering::chordOptions(0, {0, 4, 7}, guitar).empty());
    EXPECT_TRUE(ZaveFretboardFingering::chordOptions(0, {0, 4, 7}, {}).empty());
    EXPECT_TRUE(ZaveFretboardFingering::chordOptions(0, {}, ukulele).empty());
    EXPECT_TRUE(ZaveFretboardFingering::chordOptions(0, {0, 4, 7}, {60}).empty());
    // One string serves a chord with a single required pitch class.
    const auto single = ZaveFretboardFingering::chordOptions(0, {0}, {60});
    ASSERT_FALSE(single.empty());
    EXPECT_EQ(textOf(single.front().frets), "0");
}

TEST(FretboardFingering, EveryOptionIsDistinctPlayableAndOrdered) {
    for (const auto& tuning : {ukulele, bass}) {
        const auto options = ZaveFretboardFingering::rankedOptions(0, {0, 4, 7}, tuning);
        for (size_t i = 0; i < options.size(); ++i) {
            // 99 marks "no pressed fret yet". Open and muted strings stay out of the span, so 0 0
            // 0 15 counts as 0 and not 15; the check below turns a leftover 99 into 0 for an
            // all-open fingering.
            int low = 99, high = 0;
            for (const auto& f : options[i].frets)
                if (f && *f > 0) {
                    low = std::min(low, *f);
                    high = std::max(high, *f);
                }
            EXPECT_LE(high - (low == 99 ? 0 : low), 3) << textOf(options[i].frets).toStdString();
            for (size_t j = 0; j < i; ++j) {
                EXPECT_NE(options[i].frets, options[j].frets);
            }
            if (i > 0) {
                EXPECT_LE(options[i - 1].score, options[i].score);
            }
        }
    }
    // The all-open C6 ukulele fingering is scored once although every window finds it.
    const auto c6 = ZaveFretboardFingering::chordOptions(0, {0, 4, 7, 9}, ukulele);
    EXPECT_EQ(std::count(c6.begin(), c6.end(), ZaveFretboardFingering{optionalFretsOf("0 0 0 0")}), 1);
}

TEST(FretboardFingering, NotesAndOmittedDegrees) {
    const ZaveFretboardFingering c{optionalFretsOf("0 0 0 3")};
    // notes() answers in rising pitch, not in string order: the strings sound 67 60 64 72. The
    // extra parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(c.notes(ukulele), (std::vector<int>{60, 64, 67, 72}));
    const ZaveFretboardFingering partial{optionalFretsOf("0 0 0 ×")};
    EXPECT_EQ(partial.omittedDegrees(0, {0, 4, 7, 11}, ukulele), QStringList{"7"});
    // Strings beyond the shorter list are ignored.
    EXPECT_EQ((ZaveFretboardFingering{optionalFretsOf("2 2")}.notes(ukulele)), (std::vector<int>{62, 69}));
}
