/*
 * Checks how a style, meter, detail level and variation number become a drum pattern, and that the
 * offered meters keep their order and labels. Patterns are examined in two forms: rows turns a
 * generated measure into text, which shows where hits fall, while groovestyles::velocities gives
 * the exact strength of a cell. Both are indexed by cells counted from the start of the measure.
 * The last test crosses the styles with the offered meters to check that results are valid and
 * repeatable.
 */
#include "DrumsTestSupport.h"

#include "Veltrane/Drums/ZaveGrooveStyle.h"

#include <gtest/gtest.h>

using namespace drumstest;

namespace {

// One character per cell in use: '.' empty, 'g' ghost, 'n' normal, 'A' accent.
std::string row(const ZaveGrooveMeasure& m, ZaveDrumRole lane) {
    // Pulses are joined without a separator, so a string index counts cells from the start of the
    // measure: with four cells a pulse, index 6 is pulse 1, cell 2.
    std::string out;
    for (size_t p = 0; p < m.subdivisions.size(); ++p)
        for (qint64 c = 0; c < m.subdivisions[p]; ++c) {
            const ZaveCell a = m.cell(lane, qint64(p), c);
            // Articulations other than ghost and accent also come out as 'n', so this text can't
            // tell an open or cross hit from a normal one.
            out += !a ? '.' : *a == ZaveArticulation::ghost ? 'g' : *a == ZaveArticulation::accent ? 'A' : 'n';
        }
    return out;
}

// The result order is kick, snare, cym, rack, so tests index it with 0 to 3. Floor and stick have
// no place in it; they are checked here instead, so a generated hit on either lane fails the
// calling test.
std::array<std::string, 4> rows(ZaveGrooveStyle style, const VTMeter& meter, double detail, qint64 variation) {
    const auto m = groovestyles::measure(style, "g", meter, detail, variation);
    EXPECT_EQ(row(m, ZaveDrumRole::floor).find_first_not_of('.'), std::string::npos);
    EXPECT_EQ(row(m, ZaveDrumRole::stick).find_first_not_of('.'), std::string::npos);
    return {row(m, ZaveDrumRole::kick), row(m, ZaveDrumRole::snare), row(m, ZaveDrumRole::cym),
            row(m, ZaveDrumRole::rack)};
}

using Rows = std::array<std::string, 4>;

} // namespace

TEST(ZaveMeterChoice, TwentyTwoChoicesInOrder) {
    QStringList labels;
    for (const auto& c : ZaveMeterChoice::all()) {
        labels << c.label();
        EXPECT_NO_THROW(c.meter.validate()) << c.label().toStdString();
        EXPECT_EQ(c.id(), c.label());
    }
    // U+00B7 with a space on both sides separates meter from grouping; the same text serves as the
    // id.
    const QString dot = QStringLiteral(" \u00B7 ");
    const QStringList expected = {
        "2/4" + dot + "2",        "3/4" + dot + "3",        "4/4" + dot + "4",        "5/4" + dot + "3+2",
        "5/4" + dot + "2+3",      "7/4" + dot + "4+3",      "7/4" + dot + "3+4",      "7/4" + dot + "2+2+3",
        "5/8" + dot + "2+3",      "5/8" + dot + "3+2",      "6/8" + dot + "3+3",      "6/8" + dot + "2+2+2",
        "7/8" + dot + "2+2+3",    "7/8" + dot + "3+2+2",    "7/8" + dot + "2+3+2",    "9/8" + dot + "3+3+3",
        "9/8" + dot + "2+2+2+3",  "11/8" + dot + "3+3+3+2", "11/8" + dot + "3+3+2+3", "11/8" + dot + "2+3+3+3",
        "11/8" + dot + "2+2+3+2+2", "12/8" + dot + "3+3+3+3"};
    EXPECT_EQ(labels, expected);
    EXPECT_TRUE(ZaveMeterChoice::contains({6, 8, {3, 3}}));
    // Membership includes the grouping: 4/4 is offered as one group of 4, so 4/4 split 2+2 is not
    // a choice.
    EXPECT_FALSE(ZaveMeterChoice::contains({4, 4, {2, 2}}));
}

TEST(ZaveGrooveStyle, NamesAndRawValues) {
    QStringList names, raws;
    for (auto s : groovestyles::allCases) {
        names << groovestyles::name(s);
        raws << groovestyles::rawValue(s);
    }
    EXPECT_EQ(names, (QStringList{"Straight Rock", "Indie", "Funk", "Soul", "Shuffle", "Latin"}));
    EXPECT_EQ(raws, (QStringList{"straight", "indie", "funk", "soul", "shuffle", "latin"}));
    // Lookup takes the raw value, not the display name, and is case-sensitive: "funk" exists,
    // "Funk" yields nullopt.
    EXPECT_EQ(groovestyles::fromRawValue("Funk"), std::nullopt);
}

TEST(ZaveGrooveStyle, WorkedExamples) {
    EXPECT_EQ(rows(ZaveGrooveStyle::straight, {4, 4, {4}}, 50, 0),
              (Rows{"A.....n.A.....n.", "....A.......A...", "ngngngngngngngng", "................"}));
    // An eighth-note pulse has two cells, so seven pulses give 14 characters. The snare at index 4
    // is pulse 2, where the second group starts; the kick accent at index 8 is pulse 4, where the
    // third starts.
    EXPECT_EQ(rows(ZaveGrooveStyle::funk, {7, 8, {2, 2, 3}}, 60, 0),
              (Rows{"A.n...n.A.n...", "....n.........", "Agngngngngngng", ".g...g...g...."}));
    EXPECT_EQ(rows(ZaveGrooveStyle::indie, {3, 4, {3}}, 30, 0),
              (Rows{"A...n.......", "....n.......", "A...n...n...", "............"}));
}

TEST(ZaveGrooveStyle, PatternPathDetailAndVariation) {
    // Detail 0 is the skeleton alone; latin's skeleton has rack hits.
    EXPECT_EQ(rows(ZaveGrooveStyle::straight, {4, 4, {4}}, 0, 0),
              (Rows{"A.......A.......", "....A.......A...", "n...n...n...n...", "................"}));
    // Index 3 is the rack row. Its accents at 0, 6 and 12 are pulse 0, the middle of pulse 1 and
    // pulse 3.
    EXPECT_EQ(rows(ZaveGrooveStyle::latin, {4, 4, {4}}, 0, 0)[3], "A.....A.....A...");
    // The pattern path ignores the grouping of 4/4.
    EXPECT_EQ(rows(ZaveGrooveStyle::straight, {4, 4, {2, 2}}, 0, 0), rows(ZaveGrooveStyle::straight, {4, 4, {4}}, 0, 0));

    // Detail 100 applies every event; thresholds are inclusive.
    const auto full = groovestyles::velocities(ZaveGrooveStyle::straight, {4, 4, {4}}, 100, 0);
    EXPECT_DOUBLE_EQ(full[groovestyles::cym][15], 1.0);
    EXPECT_DOUBLE_EQ(full[groovestyles::kick][10], 0.78);
    EXPECT_DOUBLE_EQ(groovestyles::velocities(ZaveGrooveStyle::straight, {4, 4, {4}}, 90, 0)[groovestyles::cym][15], 1.0);
    // Just under the threshold of 90 the cell is not silent: it keeps the weaker 0.42 it has from
    // a lower detail level.
    EXPECT_DOUBLE_EQ(groovestyles::velocities(ZaveGrooveStyle::straight, {4, 4, {4}}, 89.9, 0)[groovestyles::cym][15], 0.42);

    // Variation 5 shifts only events from threshold 45 whose k + j + 5 is divisible by 5.
    const Rows plain = rows(ZaveGrooveStyle::straight, {4, 4, {4}}, 100, 0);
    // Same detail as plain, so a difference between the two can come only from the variation.
    const Rows varied = rows(ZaveGrooveStyle::straight, {4, 4, {4}}, 100, 5);
    EXPECT_EQ(plain[1], "...gA..g...gA..g");
    EXPECT_EQ(varied[1], "...gA..g..g.A..g"); // snare event 4, cell 11 → 10
    EXPECT_EQ(plain[3], ".......g.......g");
    EXPECT_EQ(varied[3], "........g....g.g"); // rack 7 → 8, plus the odd-variation mark at 13
    EXPECT_EQ(varied[2][3], 'n');              // variation mark: cym at 2r + 1 = 3

    // Negative variation: cym at 15, kick at 4, rack at 9.
    const auto neg = groovestyles::velocities(ZaveGrooveStyle::straight, {4, 4, {4}}, 0, -1);
    EXPECT_DOUBLE_EQ(neg[groovestyles::cym][15], 0.62);
    EXPECT_DOUBLE_EQ(neg[groovestyles::kick][4], 0.68);
    EXPECT_DOUBLE_EQ(neg[groovestyles::rack][9], 0.48);
}

TEST(ZaveGrooveStyle, GenericPath) {
    // 6/8 in two groups: kick accent on the first, snare on the second, none mid-bar.
    EXPECT_EQ(rows(ZaveGrooveStyle::straight, {6, 8, {3, 3}}, 0, 0),
              (Rows{"A...........", "......n.....", "A.n.n.n.n.n.", "............"}));
    // 2/4, one group: the snare lands on pulse 1 with 0.86.
    const auto twoFour = groovestyles::velocities(ZaveGrooveStyle::straight, {2, 4, {2}}, 0, 0);
    // Quarter-note pulses have four cells, so index 4 is the first cell of pulse 1.
    EXPECT_DOUBLE_EQ(twoFour[groovestyles::snare][4], 0.86);
    EXPECT_DOUBLE_EQ(twoFour[groovestyles::kick][0], 0.95);

    // Style touches: soul's accented back-beat group, shuffle's last cells, indie's last pulse.
    EXPECT_DOUBLE_EQ(groovestyles::velocities(ZaveGrooveStyle::soul, {6, 8, {3, 3}}, 0, 0)[groovestyles::snare][6], 0.94);
    EXPECT_DOUBLE_EQ(groovestyles::velocities(ZaveGrooveStyle::shuffle, {3, 4, {3}}, 0, 0)[groovestyles::cym][7], 0.48);
    EXPECT_DOUBLE_EQ(groovestyles::velocities(ZaveGrooveStyle::indie, {5, 4, {3, 2}}, 0, 0)[groovestyles::kick][16], 0.6);
    // In 3/8 index 4 is the last pulse (two cells each), and here indie adds no kick, unlike in
    // 5/4 above.
    EXPECT_DOUBLE_EQ(groovestyles::velocities(ZaveGrooveStyle::indie, {3, 8, {3}}, 0, 0)[groovestyles::kick][4], 0.0);
    // Variation v: kick at 3v and cym at 3v + s, modulo the measure.
    const auto varied = groovestyles::velocities(ZaveGrooveStyle::straight, {5, 8, {2, 3}}, 0, 4);
    EXPECT_DOUBLE_EQ(varied[groovestyles::kick][2], 0.62); // 12 mod 10
    EXPECT_DOUBLE_EQ(varied[groovestyles::cym][4], 0.66);  // 14 mod 10: pulse start 0.66 beats 0.58
}

TEST(ZaveGrooveStyle, EveryChoiceValidatesAndRepeats) {
    for (auto style : groovestyles::allCases)
        for (const auto& choice : ZaveMeterChoice::all())
            for (double detail : {0.0, 55.0, 100.0})
                for (qint64 v : {qint64(0), qint64(3), qint64(-7), std::numeric_limits<qint64>::max()}) {
                    ZaveGroove g = blankGroove(choice.meter);
                    g.measures[0] = groovestyles::measure(style, "m1", choice.meter, detail, v);
                    ASSERT_EQ(outcome([&] { g.validate(); }), "ok") << choice.label().toStdString();
                    auto again = groovestyles::measure(style, "other", choice.meter, detail, v);
                    // The measure was built under another id; once the ids match, equality proves
                    // that the id has no influence on the pattern.
                    again.id = "m1";
                    ASSERT_EQ(again, g.measures[0]);
                }
}
