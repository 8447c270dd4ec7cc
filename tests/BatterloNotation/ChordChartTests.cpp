/*
 * Tests the chord chart from its input rules to its drawing, and the fret window of chord grips.
 * The drawing tests paint onto a recording canvas and then look up texts and lines by position
 * instead of comparing pixels. At the full width of 1100 a row holds four bars of 275, the first
 * row starts at 55 and each row is 135 high; the expected coordinates are built from these
 * numbers. Refused input must leave the canvas without a single operation.
 */
#include "BatterloCore/Notation/ChordChart.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using batterlo::ChordChartRenderer;
using batterlo::ChordGripLayout;
using Segment = batterlo::ChordChartRenderer::Segment;
using recording::Canvas;
using recording::Kind;
using recording::near;
using recording::Op;

namespace {

std::unique_ptr<Canvas> drawn(const QStringList& chords, const std::vector<double>& durations,
                              const QStringList& signatures = {}, double width = 1100) {
    auto canvas = std::make_unique<Canvas>(2400, 2400);
    // The painter is destroyed before the function is left, which ends painting while the canvas
    // still exists. Returning the pointer moves only ownership, so the device keeps its address.
    QPainter p(canvas.get());
    ChordChartRenderer::draw(chords, durations, signatures, QRectF(0, 0, width, 800), p);
    return canvas;
}

} // namespace

TEST(ChordChartRenderer, SplitsChordsIntoBars) {
    using Bars = ChordChartRenderer::Bars;
    EXPECT_EQ(ChordChartRenderer::bars({"C", "G"}, {1, 1}),
              (Bars{{Segment{"C", 0, 0, 1, 1, false}}, {Segment{"G", 1, 0, 1, 1, false}}}));
    // A segment holds the chord's name and index, its start and length within the bar, the chord's
    // whole duration, and whether it continues from the bar before. C lasts 1.5 bars, so it fills
    // bar 1 and half of bar 2; F takes the other half and carries its remaining 0.5 into bar 3,
    // which stays half empty.
    EXPECT_EQ(ChordChartRenderer::bars({"C", "F"}, {1.5, 1}),
              (Bars{{Segment{"C", 0, 0, 1, 1.5, false}},
                    {Segment{"C", 0, 0, 0.5, 1.5, true}, Segment{"F", 1, 0.5, 0.5, 1, false}},
                    {Segment{"F", 1, 0, 0.5, 1, true}}}));
    // D gets 0.5 of bar 2 and then two full bars, always with its total of 2.5. Only its first
    // segment is not marked as continued.
    EXPECT_EQ(ChordChartRenderer::bars({"Am", "D"}, {1.5, 2.5}),
              (Bars{{Segment{"Am", 0, 0, 1, 1.5, false}},
                    {Segment{"Am", 0, 0, 0.5, 1.5, true}, Segment{"D", 1, 0.5, 0.5, 2.5, false}},
                    {Segment{"D", 1, 0, 1, 2.5, true}},
                    {Segment{"D", 1, 0, 1, 2.5, true}}}));
}

TEST(ChordChartRenderer, RefusesBadInput) {
    const double inf = std::numeric_limits<double>::infinity();
    QStringList many;
    std::vector<double> ones;
    for (int i = 0; i < 65; ++i) {
        many << "C";
        ones.push_back(1);
    }
    struct Case { const char* name; QStringList chords; std::vector<double> durations; };
    // The last row has nine chords whose durations are acceptable one by one but add up to 8 * 64
    // + 1 = 513. In the mismatch row both lists are valid alone and only their sizes differ.
    const Case cases[] = {
        {"quarter bar", {"C"}, {0.25}}, {"zero", {"C"}, {0}},        {"negative", {"C"}, {-1}},
        {"infinite", {"C"}, {inf}},     {"above 64", {"C"}, {64.5}}, {"empty name", {""}, {1}},
        {"101 characters", {QString(101, QChar('x'))}, {1}},          {"65 chords", many, ones},
        {"count mismatch", {"C", "G"}, {1}},                           {"no chords", {}, {}},
        {"total above 512", {"C", "D", "E", "F", "G", "A", "B", "C", "D"}, {64, 64, 64, 64, 64, 64, 64, 64, 1}},
    };
    for (const Case& c : cases) {
        // All three entry points have to agree on what is refused, so that a chart without a
        // height is never drawn in part.
        EXPECT_FALSE(ChordChartRenderer::bars(c.chords, c.durations)) << c.name;
        EXPECT_FALSE(ChordChartRenderer::canvasHeight(c.chords, c.durations)) << c.name;
        EXPECT_TRUE(drawn(c.chords, c.durations)->ops().empty()) << c.name;
    }
    // The longest name accepted, one character below the refused case in the table.
    EXPECT_TRUE(ChordChartRenderer::bars({QString(100, QChar('x'))}, {1}));
    // Characters are user-perceived: 100 accented letters made of two code points each fit.
    QString accented;
    for (int i = 0; i < 100; ++i)
        accented += QStringLiteral("e\u0301");
    EXPECT_TRUE(ChordChartRenderer::bars({accented}, {1}));
}

TEST(ChordChartRenderer, CanvasHeight) {
    struct Case { int bars; std::int64_t height; };
    // One row needs 515 and each further row adds 135. Five bars need two rows, 515 + 135 = 650,
    // and nine need three, 785.
    for (const Case& c : {Case{1, 515}, Case{4, 515}, Case{5, 650}, Case{8, 650}, Case{9, 785}}) {
        QStringList chords;
        std::vector<double> durations;
        for (int i = 0; i < c.bars; ++i) {
            chords << "C";
            durations.push_back(1);
        }
        EXPECT_EQ(ChordChartRenderer::canvasHeight(chords, durations), c.height) << c.bars;
    }
}

TEST(ChordChartRenderer, TimeSignatureRules) {
    // The numerator is refused at 0 and at 33, the denominator cannot be 5, and spaces are refused
    // wherever they stand. A leading plus sign is accepted.
    for (const char* bad : {"4/5", "0/4", "33/4", "4", "4/4/4", "4/", "/4", " 4/4", "4 /4", "a/4"}) {
        EXPECT_FALSE(ChordChartRenderer::timeSignatureNumerator(bad)) << bad;
        // The bad signature comes second although the chart has one bar, so signatures are checked
        // even when no bar would show them.
        EXPECT_TRUE(drawn({"C"}, {1}, {"4/4", bad})->ops().empty()) << bad;
    }
    EXPECT_EQ(ChordChartRenderer::timeSignatureNumerator("+3/4"), 3);
    EXPECT_EQ(ChordChartRenderer::timeSignatureNumerator("12/8"), 12);
    QStringList tooMany;
    for (int i = 0; i < 65; ++i)
        tooMany << "4/4";
    EXPECT_TRUE(drawn({"C"}, {1}, tooMany)->ops().empty());
}

TEST(ChordChartRenderer, DrawsHeaderChangesAndFrames) {
    // Two signatures over five bars repeat in turn: 3/4, 4/4, 3/4, 4/4, 3/4. Bar 1 shows its own
    // in the header.
    const auto c = drawn({"C", "D", "E", "F", "G"}, {1, 1, 1, 1, 1}, {"3/4", "4/4"});
    const auto threeFour = c->texts("3/4");
    const auto fourFour = c->texts("4/4");
    // Header plus the changes of bars 3 and 5 (counting from 1); bars 2 and 4 show 4/4.
    ASSERT_EQ(threeFour.size(), 3u);
    EXPECT_TRUE(near(threeFour[0].baseline, {0, 24}));
    EXPECT_TRUE(near(threeFour[1].baseline, {2 * 275 + 211, 55 + 23}));
    ASSERT_EQ(fourFour.size(), 2u);
    EXPECT_TRUE(near(fourFour[0].baseline, {275 + 211, 55 + 23}));
    // Chord names sit 12 in from the bar's left edge, on the bar's 72 line.
    EXPECT_TRUE(near(c->texts("G").front().baseline, {12, 135 + 55 + 72}));

    const auto wide = c->linesOfWidth(2);
    // A line may be recorded from top to bottom or the other way, so the smaller y is taken as its
    // top.
    auto verticalAt = [&](double x, double top) {
        return std::any_of(wide.begin(), wide.end(), [&](const Op& o) {
            return near(o.line.x1(), x) && near(o.line.x2(), x) && near(std::min(o.line.y1(), o.line.y2()), top);
        });
    };
    EXPECT_TRUE(verticalAt(0, 55)) << "first bar of a row: thick left line";
    EXPECT_TRUE(verticalAt(1100, 55)) << "fourth bar: thick right line";
    EXPECT_TRUE(verticalAt(0, 190)) << "second row starts thick";
    EXPECT_TRUE(verticalAt(275, 190)) << "last bar: thick right line";
    // The border between two bars inside a row is not drawn with the thick pen.
    EXPECT_FALSE(verticalAt(275, 55));
}

TEST(ChordChartRenderer, HalfFilledLastBar) {
    const auto c = drawn({"C", "F"}, {1.5, 1});
    // Bar 3 (index 2) is half filled: beat numbers 1 and 2 only, and an end line 137.5 in.
    const double x0 = 2 * 275;
    // Half of 275 is 137.5, so the line is expected at 550 + 137.5 = 687.5.
    const auto endLine = c->where([&](const Op& o) {
        return o.kind == Kind::line && near(o.width(), 2) && near(o.line.x1(), x0 + 137.5);
    });
    ASSERT_EQ(endLine.size(), 1u);
    EXPECT_TRUE(near(std::min(endLine[0].line.y1(), endLine[0].line.y2()), 55 + 31));
    EXPECT_TRUE(near(std::max(endLine[0].line.y1(), endLine[0].line.y2()), 55 + 135 - 10));
    // Counts the texts on the beat-number baseline that start inside one bar. The right edge is
    // excluded, so a text that starts exactly there belongs to the next bar only.
    auto beatNumbersIn = [&](double left) {
        return c->where([&](const Op& o) {
            return o.kind == Kind::text && near(o.baseline.y(), 55 + 107) && o.baseline.x() >= left &&
                   o.baseline.x() < left + 275;
        }).size();
    };
    EXPECT_EQ(beatNumbersIn(0), 4u);
    EXPECT_EQ(beatNumbersIn(x0), 2u);
}

TEST(ChordChartRenderer, CompoundBarBeatNumbersAndScale) {
    const auto c = drawn({"C"}, {1}, {"12/8"}, 550);
    const auto twelve = c->texts("12");
    ASSERT_EQ(twelve.size(), 1u);
    // The 275 of a bar less 12 on either side leaves 251 for twelve beats, about 20.9 each.
    const double slot = 251.0 / 12;
    EXPECT_NEAR(twelve.front().scale(), 0.5, 1e-9);
    // Beat 12 lies 11 slots in, at 12 + 230.08 = 242.08, and the half-width chart scales that to
    // about 121.04. The text size below is compared before scaling.
    EXPECT_NEAR(twelve.front().textCentre.x(), (12 + 11 * slot) * 0.5, 0.05) << "centred on its beat";
    EXPECT_LE(twelve.front().textSize, 0.8 * slot + 1e-9);
}

TEST(ChordGripLayout, FretWindow) {
    struct Case { std::vector<std::int64_t> frets; std::int64_t base, rows; };
    // Zeros and negative frets do not affect the window. If the highest fret is 4 or less the base
    // is 1, otherwise it is the lowest fretted position. There are at least four rows, and more
    // when the span needs them: 8 to 12 gives 12 - 8 + 1 = 5.
    const Case cases[] = {
        {{0, 3, 2, 0, 1, 0}, 1, 4}, {{5, 7, 7, 6, 5, 5}, 5, 4}, {{8, 10, 12, 0}, 8, 5},
        {{}, 1, 4},                 {{0, 0, 0}, 1, 4},          {{-1, 4, 0}, 1, 4},
        {{5}, 5, 4},                {{1, 9}, 1, 9},
    };
    for (const Case& c : cases) {
        const ChordGripLayout layout(c.frets);
        EXPECT_EQ(layout.base, c.base);
        EXPECT_EQ(layout.rows, c.rows);
    }
    const ChordGripLayout open({0, 3, 2, 0, 1, 0});
    // Fret 1 sits in the middle of the first of four rows, 0.5 / 4 = 0.125.
    EXPECT_DOUBLE_EQ(open.fraction(1), 0.125);
    EXPECT_LT(ChordGripLayout({5, 7}).fraction(3), 0) << "no clamping below the base";
}
