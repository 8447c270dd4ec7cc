/*
 * Builds lesson diagrams in memory, hands them to the renderer and checks page sizes, texts and
 * line work. CanvasHeights goes through render() and looks at the size of the image it gets. The
 * other tests go through the local paint() helper, which asks canvasHeight() for a height, paints
 * onto a recording canvas and returns it, so that text and lines can be looked up by content or
 * pen width. The footer marks a completed page: a body that stops leaves its title but neither
 * caption nor footer.
 */
#include "BatterloCore/Groove.h"
#include "Common/Json.h"
#include "LessonDiagrams/LessonDiagram.h"
#include "BatterloNotation/RecordingCanvas.h"
#include "Veltrane/Teacher/TeacherPreviewRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using recording::Canvas;
using recording::Kind;
using recording::near;
using recording::Op;

namespace {

// Painted::finished() searches for this text, so it has to match what the renderer prints, middle
// dot included.
const QString kFooter = QStringLiteral("Veltrane · Lesson material");

TeacherDiagram make(const char* kind, const char* title = "Lesson") {
    TeacherDiagram d;
    d.kind = kind;
    d.title = title;
    d.caption = "Caption";
    return d;
}

// Numbering starts at 0: names(3) gives C0, C1, C2, and names(0) gives an empty list.
QStringList names(int n, const QString& prefix = "C") {
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << prefix + QString::number(i);
    return out;
}

// Fills in one subdivision value per beat across the bars, with beats left at the Groove default.
// The result is JSON text because that is the form in which a diagram carries its groove.
QString notation(qint64 bars, qint64 subdivision) {
    batterlo::Groove g;
    g.bars = bars;
    g.subdivisions.assign(std::size_t(bars * g.beats), subdivision);
    return QString::fromStdString(g.toJson().dump());
}

// Owns the canvas so the recorded operations can still be queried after painting. A line of pen
// width 4 is taken as the nut of a chord grip, so the number of nuts is the number of grips drawn.
struct Painted {
    std::unique_ptr<Canvas> canvas;
    bool hasText(const QString& text) const { return !canvas->texts(text).empty(); }
    bool finished() const { return hasText(kFooter); }
    std::vector<Op> nuts() const { return canvas->linesOfWidth(4); }
};

Painted paint(const TeacherDiagram& d) {
    const auto description = d.toJson();
    const auto height = TeacherPreviewRenderer::canvasHeight(description);
    // Not fatal: without a height the test fails here, but painting goes on with 900.
    EXPECT_TRUE(height);
    Painted p{std::make_unique<Canvas>(1200, int(height.value_or(900)))};
    // The painter holds a raw pointer to the canvas and is destroyed after the return value is
    // built. The canvas sits on the heap, so handing over p does not move it.
    QPainter painter(p.canvas.get());
    TeacherPreviewRenderer::paint(description, height.value_or(900), painter);
    return p;
}

} // namespace

TEST(TeacherPreviewRenderer, CanvasHeights) {
    struct Case { const char* name; TeacherDiagram diagram; std::optional<int> height; };
    auto chart = [](int bars) {
        auto d = make("progression", "Song form");
        d.chords = names(bars);
        d.durations.assign(std::size_t(bars), 1);
        return d;
    };
    // Has the same five bars as the 650-high chart below; the title alone turns it into a page of
    // 900.
    auto chordScale = chart(5);
    chordScale.title = "Chord Scale of C";
    auto emptyChart = chart(0);
    auto grid = [](int rows) {
        auto d = make("groove");
        d.notes = names(rows);
        return d;
    };
    auto staff = [](qint64 bars) {
        auto d = make("groove");
        d.grooveNotation = notation(bars, 4);
        return d;
    };
    // One chord with one duration, so the counts agree and the NaN is what leaves the diagram
    // without an image.
    auto notANumber = chart(1);
    notANumber.durations = {std::numeric_limits<double>::quiet_NaN()};
    // An absent height means that render() must return no image. The fifth bar makes a chart 135
    // higher, 515 to 650, while grids of 24 and 6000 rows share 1340.
    const Case cases[] = {
        {"circle", make("circle"), 900},
        {"chart of 4 bars", chart(4), 515},
        {"chart of 5 bars", chart(5), 650},
        {"chord scale progression", chordScale, 900},
        {"chart without chords", emptyChart, std::nullopt},
        {"groove with 12 rows", grid(12), 900},
        {"groove with 24 rows", grid(24), 1340},
        // A wrap-up's diagram may list any number of rows; more than a grid draws never size the page.
        {"groove with 6000 rows", grid(6000), 1340},
        {"groove staff of 2 bars", staff(2), 900},
        {"groove staff of 3 bars without rows", staff(3), 1080},
        {"groove staff of 4 bars without rows", staff(4), 1340},
        {"duration that is not a number", notANumber, std::nullopt},
        {"unknown kind", make("scale"), 900},
    };
    for (const Case& c : cases) {
        const auto image = TeacherPreviewRenderer::render(c.diagram);
        // Stops at the first mismatch, so a present image guarantees that c.height can be
        // dereferenced below.
        ASSERT_EQ(image.has_value(), c.height.has_value()) << c.name;
        if (!image)
            continue;
        EXPECT_EQ(image->width(), 1200) << c.name;
        EXPECT_EQ(image->height(), *c.height) << c.name;
    }
}

// paint() expects a height for each of these diagrams too, so the refusal happens while drawing
// and not when the page is sized.
TEST(TeacherPreviewRenderer, BodiesThatStopLeaveOnlyTheTitle) {
    auto circle = make("circle");
    circle.notes = names(11);
    circle.chords = names(12);
    auto many = make("progression", "chord scale");
    many.chords = names(65);
    many.durations.assign(65, 1);
    auto mismatch = make("progression", "chord scale");
    mismatch.chords = names(3);
    mismatch.durations = {1, 1};
    auto fiveBars = make("groove");
    fiveBars.grooveNotation = notation(5, 4);
    auto sixSteps = make("groove");
    sixSteps.grooveNotation = notation(1, 6);
    auto strum = make("strum");
    strum.counts = names(12);
    strum.strumA = names(12);
    strum.strumB = names(12);
    auto badDot = make("scale");
    badDot.dots = {{0, 3, 0}, {7, 1, 0}};
    for (const TeacherDiagram& d : {circle, many, mismatch, fiveBars, sixSteps, strum, badDot}) {
        const Painted p = paint(d);
        EXPECT_TRUE(p.hasText(d.title)) << d.kind.toStdString();
        EXPECT_FALSE(p.hasText("Caption")) << d.kind.toStdString();
        EXPECT_FALSE(p.finished()) << d.kind.toStdString();
    }
    // A 24-wide ellipse counts as a dot. One of the two appears, so dots are judged as they are
    // drawn, not as a list beforehand.
    const Painted dotted = paint(badDot);
    EXPECT_EQ(dotted.canvas->where([](const Op& o) { return o.kind == Kind::ellipse && near(o.rect.width(), 24); }).size(), 1u)
        << "dots before the bad one are drawn";
}

TEST(TeacherPreviewRenderer, ChordScaleProgressionLayouts) {
    auto grips = make("progression", "Chord scale → C major");
    grips.chords = names(8);
    grips.durations.assign(8, 1);
    grips.notes = names(8, "label");
    grips.progressionFrets.assign(8, {0, 3, 2, 0, 1, 0});
    const Painted g = paint(grips);
    EXPECT_TRUE(g.hasText("Chord progression")) << "an arrow in the title is replaced";
    EXPECT_EQ(g.nuts().size(), 8u);
    // Index 4 is the fifth grip in drawing order. It sits 275 below the first row at 370, so a row
    // holds four grips.
    EXPECT_NEAR(g.nuts()[4].line.y1(), 370 + 275, 1e-9) << "second row of grips";
    EXPECT_TRUE(g.hasText("label5"));
    EXPECT_TRUE(g.finished());

    auto list = grips;
    // Seven fret lists for eight chords: instead of stopping, the body falls back to a list with
    // durations and no grips.
    list.progressionFrets.pop_back();
    const Painted l = paint(list);
    EXPECT_TRUE(l.nuts().empty());
    EXPECT_TRUE(l.hasText("1 bar"));
    EXPECT_TRUE(l.finished());

    // The list draws 32 entries, C0 to C31, and then stops before the footer.
    auto thirtyThree = make("progression", "chord scale");
    thirtyThree.chords = names(33);
    thirtyThree.durations.assign(33, 0.5);
    const Painted t = paint(thirtyThree);
    EXPECT_TRUE(t.hasText("C31"));
    EXPECT_FALSE(t.hasText("C32"));
    EXPECT_EQ(t.canvas->texts("0.5 bars").size(), 32u);
    EXPECT_FALSE(t.finished());
}

TEST(TeacherPreviewRenderer, ChartCircleStrumAndFrame) {
    auto chart = make("progression", "Blues");
    chart.chords = {"C7", "F7"};
    chart.durations = {1.5, 1};
    chart.counts = {"3/4"};
    const Painted c = paint(chart);
    ASSERT_TRUE(c.hasText("3/4"));
    EXPECT_TRUE(near(c.canvas->texts("3/4").front().baseline, {50, 190 + 24}, 0.05));
    EXPECT_TRUE(c.finished());

    auto circle = make("circle");
    circle.notes = names(12, "K");
    circle.chords = names(12, "m");
    const Painted r = paint(circle);
    ASSERT_TRUE(r.hasText("K3"));
    // Twelve keys stand 30 degrees apart from the top, so K3 is a quarter turn round: x is the
    // centre 600 plus the radius 280. Entry 0 is at the top, at x = 600.
    EXPECT_NEAR(r.canvas->texts("K3").front().textCentre.x(), 600 + 280, 0.05);
    EXPECT_NEAR(r.canvas->texts("m0").front().textCentre.x(), 600, 0.05);
    EXPECT_EQ(r.canvas->texts("m0").front().pen.color(), lessondiagram::colours::gold());

    auto strum = make("strum");
    strum.counts = names(8);
    strum.strumA = QStringList(8, "↓");
    strum.strumB = QStringList(8, "·");
    const Painted s = paint(strum);
    EXPECT_EQ(s.canvas->linesOfWidth(0.65).size(), 10u) << "two five-line staves";
    EXPECT_TRUE(s.hasText("A"));
    EXPECT_TRUE(s.hasText("B"));
    EXPECT_TRUE(s.finished());

    auto other = make("mode");
    const Painted o = paint(other);
    EXPECT_TRUE(o.hasText("Caption"));
    EXPECT_TRUE(o.finished());
    EXPECT_TRUE(near(o.canvas->texts(kFooter).front().bounds().top(), 900 - 29 + 0, 8));
}

TEST(TeacherPreviewRenderer, ChordGripAndGrooveTable) {
    auto chord = make("chord");
    chord.notes = {"C", "E", "G"};
    chord.chordFrets = {-1, 3, 2, 0, 1, 0};
    chord.stringNames = {"E", "A", "D", "G", "B"};
    const Painted refused = paint(chord);
    // Unlike the bodies that stop, a chord with mismatched names just loses its grip; the page
    // still gets its footer.
    EXPECT_TRUE(refused.nuts().empty()) << "five names for six frets: no grip";
    EXPECT_TRUE(refused.finished());

    chord.stringNames.push_back("e");
    const Painted grip = paint(chord);
    ASSERT_EQ(grip.nuts().size(), 1u);
    EXPECT_TRUE(near(grip.nuts().front().line.p1(), {420, 320}));
    EXPECT_TRUE(grip.hasText("C   E   G"));

    auto table = make("groove");
    table.notes = names(12, "lane");
    table.chords = QStringList(12, "x-x-");
    table.counts = {"1 + 2 +", "3 + 4 +"};
    table.caption = "a · b · c · d · e";
    const Painted t = paint(table);
    EXPECT_EQ(t.canvas->linesOfWidth(0.5).size(), 12u);
    EXPECT_TRUE(t.hasText("a · b · c · d"));
    EXPECT_TRUE(t.hasText("• normal · > accent · (•) ghost · × cross · ○ open · ◇ ride · ✳ crash · •• flam"));
    EXPECT_EQ(t.canvas->texts("3 + 4 +").front().pen.color(), lessondiagram::colours::gold());

    auto staff = make("groove");
    staff.grooveNotation = notation(2, 4);
    const Painted s = paint(staff);
    // The staff has its own legend, different from the table's above.
    EXPECT_TRUE(s.hasText("× cymbal · > accent · ( ) ghost · grace note: flam · Stick lane: cross-stick"));
    EXPECT_EQ(s.canvas->linesOfWidth(0.75).size(), 10u) << "two staff bars";
}
