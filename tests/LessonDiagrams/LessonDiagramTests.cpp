/*
 * Checks the lesson diagrams mostly by drawing onto a canvas that records paint operations, then
 * asking which lines, dots, rectangles and texts were drawn and where. Parsed fields, canvas
 * heights and notation limits are compared as plain values, and text placement is compared pixel
 * by pixel on real images. Most drawing cases use a fresh page so that recorded operations don't
 * mix, while refused inputs often share one to show that none of them left a mark. Expected
 * coordinates are written out as numbers from the drawings' layout, so a change of layout must be
 * matched here.
 */
#include "LessonDiagrams/LessonDiagram.h"
#include "Common/Json.h"
#include "BatterloCore/Notation/NotationFonts.h"
#include "BatterloCore/Notation/NotationText.h"
#include "BatterloNotation/RecordingCanvas.h"

#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <gtest/gtest.h>

#include <limits>

using namespace lessondiagram;
using recording::Canvas;
using recording::Kind;
using recording::near;
using recording::Op;

namespace {

// Member order matters: the painter needs the canvas and the page needs the painter, and
// destruction in reverse order ends the painter before its canvas goes away.
struct Page {
    std::unique_ptr<Canvas> canvas = std::make_unique<Canvas>(1200, 900);
    std::unique_ptr<QPainter> painter = std::make_unique<QPainter>(canvas.get());
    DiagramPage page{*painter, 900};

    // Finds dots by width alone, so the radius is doubled: radius 8 matches ellipses 16 wide.
    // Tests use 8 for grips and 12 for the fretboard.
    std::vector<Op> dotsOfRadius(double r) const {
        return canvas->where([r](const Op& o) { return o.kind == Kind::ellipse && near(o.rect.width(), 2 * r); });
    }
};

} // namespace

TEST(NotationFonts, CoverEveryGlyphTheDrawingsUse) {
    ASSERT_TRUE(batterlo::notation::ensureFonts());
    const QString glyphs = QStringLiteral("·×○•◇✳…♭♯♮↑↓▲→–ø°");
    for (auto face : {batterlo::notation::Face::sans, batterlo::notation::Face::mono}) {
        // QRawFont gives the physical font that was actually picked. Comparing its family name
        // catches a silent substitution, which could otherwise pass the glyph checks with some
        // other font.
        const QRawFont raw = QRawFont::fromFont(batterlo::notation::font(face, 20, nullptr));
        ASSERT_TRUE(raw.isValid());
        EXPECT_EQ(raw.familyName(), batterlo::notation::familyName(face));
        // Walks UTF-16 units, which works because each of these glyphs fits in one. A character
        // outside the basic plane would be split into two surrogates and tested wrongly.
        for (QChar c : glyphs)
            EXPECT_TRUE(raw.supportsCharacter(c)) << QString(c).toStdString();
    }
}

TEST(DiagramFields, WrongTypesCountAsAbsent) {
    const auto json = common::json::parse(std::string_view(R"({
        "kind": "chord", "title": 5, "notes": ["C", 1], "pitches": [60, 64.0, 67],
        "chordFrets": [0, true], "durations": [1, 0.5, 2], "dots": [[0, 3, 7], [1, "x"]],
        "tonic": 2.5, "stringNames": [], "progressionFrets": [[0, 1], []], "big": [18446744073709551615]
    })"));
    const DiagramFields f(json);
    EXPECT_EQ(f.string("kind"), QStringLiteral("chord"));
    EXPECT_FALSE(f.string("title"));
    EXPECT_FALSE(f.strings("notes"));
    EXPECT_EQ(f.integers("pitches"), (std::vector<std::int64_t>{60, 64, 67}));
    EXPECT_FALSE(f.integers("chordFrets")) << "Booleans are not numbers";
    EXPECT_EQ(f.numbers("durations"), (std::vector<double>{1, 0.5, 2}));
    EXPECT_FALSE(f.integerLists("dots"));
    EXPECT_FALSE(f.integer("tonic"));
    EXPECT_EQ(f.strings("stringNames"), QStringList{});
    EXPECT_EQ(f.integerLists("progressionFrets"), (std::vector<std::vector<std::int64_t>>{{0, 1}, {}}));
    EXPECT_FALSE(f.integers("big"));
    EXPECT_FALSE(f.has("caption"));
    EXPECT_TRUE(f.stringsOrEmpty("missing").isEmpty());
}

// Heights never drop below 900 here. Past that, six more lanes add 260: 18 lanes give 1080 and 24
// give 1340, the tallest page.
TEST(LessonDiagram, DurationTextAndGrooveHeights) {
    EXPECT_EQ(durationText(1), "1 bar");
    EXPECT_EQ(durationText(2), "2 bars");
    EXPECT_EQ(durationText(0.5), "0.5 bars");
    EXPECT_EQ(durationText(1.5), "1.5 bars");
    EXPECT_EQ(grooveCanvasHeight(0, std::nullopt), 900);
    EXPECT_EQ(grooveCanvasHeight(12, std::nullopt), 900);
    EXPECT_EQ(grooveCanvasHeight(24, std::nullopt), 1340);
    EXPECT_EQ(grooveCanvasHeight(18, std::nullopt), 1080);
    // Counts beyond what a page can draw are bounded before the height is worked out.
    EXPECT_EQ(grooveCanvasHeight(30, std::nullopt), 1340);
    EXPECT_EQ(grooveCanvasHeight(6000, std::nullopt), 1340);
    // The largest possible count must be bounded before any multiplication, or the height would
    // overflow.
    EXPECT_EQ(grooveCanvasHeight(std::numeric_limits<qsizetype>::max(), 4), 1340);
    EXPECT_EQ(grooveCanvasHeight(0, 5000), 1340);
    // Negative counts fall back to the minimum height instead of shrinking the page.
    EXPECT_EQ(grooveCanvasHeight(-6, -1), 900);
    EXPECT_EQ(grooveCanvasHeight(0, 2), 900);
    // Staff bars end at 190 + 230 × bars; the caption starts 112 above the bottom.
    for (qint64 bars = 1; bars <= 4; ++bars)
        EXPECT_LE(190 + 230 * bars, grooveCanvasHeight(0, bars) - 112) << bars;
}

// The page places its text itself, measuring each line once; the pixels must be those of the
// notation text helper it stands in for, which the app's previews and notaprint drew with.
TEST(LessonDiagram, TextLandsWhereTheNotationHelperPutsIt) {
    struct Case {
        const char* name;
        QString text;
        double x, top, width, size;
        bool centred;
    };
    const Case cases[] = {
        {"title", QStringLiteral("Rock groove with ghost notes"), 50, 101.5, 1100, 39, false},
        {"centred label", QStringLiteral("Cmaj7"), 50.25, 20, 137.5, 32, true},
        {"symbols", QStringLiteral("\u00D7 \u00B7 \u25CB \u2022 \u25C7 \u2733 \u2191\u2193"), 10, 60, 500, 22, false},
        {"cut short", QString(200, QLatin1Char('w')), 30, 120, 400, 21, false},
        {"cut short and centred", QStringLiteral("A long chord name that cannot fit"), 700, 120, 90, 18, true},
        {"only room for the ellipsis", QStringLiteral("Gmaj13"), 900, 10, 4, 30, true},
        {"empty", QString(), 100, 200, 100, 20, false},
    };
    for (const Case& c : cases) {
        QImage page(1200, 260, QImage::Format_ARGB32_Premultiplied);
        page.fill(colours::paper());
        // Copies of a QImage share pixels until one is painted on, so this one stays blank while
        // the others are drawn.
        const QImage blank = page;
        QImage helper = page;
        {
            // The inner scope ends the painter before the image is compared.
            QPainter painter(&page);
            DiagramPage diagram(painter, 260);
            diagram.text(c.text, c.x, c.top, c.width, c.size, colours::gold(), c.centred);
        }
        {
            QPainter painter(&helper);
            DiagramPage diagram(painter, 260); // same render hints
            // The frame is 1.5 times the text size high, for example 58.5 for the 39 title. The
            // helper places text within that height, so another factor could move it away from the
            // page's own placing.
            batterlo::notation::drawTextInFrame(painter, c.text, QRectF(c.x, c.top, c.width, 1.5 * c.size),
                                                batterlo::notation::Face::sans, c.size, colours::gold(), c.centred);
        }
        EXPECT_TRUE(page == helper) << c.name;
        // Guards against two equally blank images passing. Ink is expected except for the empty
        // text and the frame 4 wide, where even the ellipsis leaves no mark.
        EXPECT_EQ(page != blank, !c.text.isEmpty() && c.width > 10) << c.name << ": ink where there is room for it";
    }
}

// In a grip, -1 is a muted string, 0 an open one and a positive number the pressed fret. The first
// chord therefore gives three dots, two circles and one cross.
TEST(LessonDiagram, GripWindowDotsAndMarkers) {
    Page p;
    ASSERT_TRUE(drawGrip(p.page, {-1, 3, 2, 0, 1, 0}, kGripStringNames, QRectF(420, 320, 360, 300)));
    EXPECT_EQ(p.canvas->linesOfWidth(4).size(), 1u) << "base 1 draws the nut";
    EXPECT_EQ(p.canvas->linesOfWidth(1).size(), 4u) << "four fret rows";
    const auto dots = p.dotsOfRadius(8);
    ASSERT_EQ(dots.size(), 3u);
    // String 1 (x 492) pressed at fret 3: the middle of row 3 of 4.
    EXPECT_TRUE(near(dots[0].centre(), {492, 320 + 300 * 2.5 / 4}));
    EXPECT_EQ(p.canvas->texts("○").size(), 2u);
    EXPECT_EQ(p.canvas->texts("×").size(), 1u);
    EXPECT_TRUE(p.canvas->where([](const Op& o) { return o.kind == Kind::text && o.text == "1"; }).empty());

    Page high;
    // The lowest pressed fret is 5, so the window starts there: no thick nut line, and one "5"
    // label to say where the neck is.
    ASSERT_TRUE(drawGrip(high.page, {5, 7, 7, 6, 5, 5}, kGripStringNames, QRectF(420, 320, 360, 300)));
    EXPECT_TRUE(high.canvas->linesOfWidth(4).empty());
    ASSERT_EQ(high.canvas->texts("5").size(), 1u);
    // The first of four rows runs from 320 to 395. The label's baseline is only held to within 30
    // of 340.5.
    EXPECT_NEAR(high.canvas->texts("5").front().baseline.y() - 0, 320 + 300.0 / 8 - 17 + 0, 30);

    // The top of the neck and a muted string are drawn; one fret past either is not.
    Page top;
    ASSERT_TRUE(drawGrip(top.page, {-1, 24}, {"E", "A"}, QRectF(0, 0, 100, 100)));
    EXPECT_EQ(top.dotsOfRadius(8).size(), 1u);
    EXPECT_EQ(top.canvas->texts("×").size(), 1u);

    // Each call breaks one rule: a fret below -1, more frets than names, a fret past 24, no
    // strings, and nine strings. Sharing one page shows that input is checked before anything is
    // drawn.
    Page refused;
    EXPECT_FALSE(drawGrip(refused.page, {-2, 0}, {"E", "A"}, QRectF(0, 0, 100, 100)));
    EXPECT_FALSE(drawGrip(refused.page, {0, 1, 2}, {"E", "A"}, QRectF(0, 0, 100, 100)));
    EXPECT_FALSE(drawGrip(refused.page, {0, 25}, {"E", "A"}, QRectF(0, 0, 100, 100)));
    EXPECT_FALSE(drawGrip(refused.page, {}, {}, QRectF(0, 0, 100, 100)));
    EXPECT_FALSE(drawGrip(refused.page, std::vector<std::int64_t>(9, 0), QStringList(9, "E"), QRectF(0, 0, 100, 100)));
    EXPECT_TRUE(refused.canvas->ops().empty());
}

// Notation is drawn up to four bars of twelve beats over a quarter or an eighth, two to four
// steps a beat and 1200 notes; one past any of these is left to the text rows.
TEST(LessonDiagram, NotationIsDrawnUpToItsLimits) {
    struct Case {
        const char* name;
        qint64 bars, beats, denominator, subdivision;
        std::size_t notes;
        bool drawn;
    };
    const Case cases[] = {
        {"one bar", 1, 4, 4, 4, 4, true},
        {"four bars", 4, 4, 4, 4, 16, true},
        {"five bars", 5, 4, 4, 4, 20, false},
        {"no bars", 0, 4, 4, 4, 0, false},
        {"twelve beats", 1, 12, 8, 3, 12, true},
        {"thirteen beats", 1, 13, 8, 3, 13, false},
        {"no beats", 1, 0, 4, 4, 0, false},
        {"over eighths", 2, 6, 8, 2, 12, true},
        {"over halves", 1, 4, 2, 4, 4, false},
        {"over sixteenths", 1, 4, 16, 4, 4, false},
        {"two steps", 1, 4, 4, 2, 4, true},
        {"one step", 1, 4, 4, 1, 4, false},
        {"five steps", 1, 4, 4, 5, 4, false},
        {"1200 notes", 4, 4, 4, 4, 1200, true},
        {"1201 notes", 4, 4, 4, 4, 1201, false},
    };
    for (const Case& c : cases) {
        batterlo::Groove g;
        g.bars = c.bars;
        g.beats = c.beats;
        g.denominator = c.denominator;
        // One entry per beat across all bars, so two bars of six beats need 12. The clamp keeps a
        // negative product from turning into a huge size.
        g.subdivisions.assign(std::size_t(std::max<qint64>(c.bars * c.beats, 0)), c.subdivision);
        // Every note is the same kick at the same place, since only the number of notes matters
        // for this limit.
        g.notes.assign(c.notes, batterlo::GrooveNote::make(batterlo::DrumRole::kick, 0, 0, 0, QStringLiteral("normal")));
        EXPECT_EQ(isDrawableNotation(g), c.drawn) << c.name;
    }
    // The underscore is needed because short is a keyword.
    batterlo::Groove short_;
    short_.bars = 2;
    short_.subdivisions.assign(7, 4); // one beat without its steps
    EXPECT_FALSE(isDrawableNotation(short_));
}

// The keyboard starts at the C at or below the lowest pitch and ends on a C. Pitches 60 to 67 fit
// one octave, 7 + 1 = 8 white keys. Wide ranges stop at three octaves, 22 keys: from 40 it runs C2
// to C5, so 95 is accepted but lies beyond the last key.
TEST(LessonDiagram, KeyboardRange) {
    struct Case { std::vector<std::int64_t> pitches; int whiteKeys; std::vector<QString> labels; };
    const Case cases[] = {
        {{60, 64, 67}, 8, {"C4", "C5"}},
        {{40, 95}, 22, {"C2", "C3", "C4", "C5"}},
        {{0, 127}, 22, {"C-1", "C0", "C1", "C2"}},
    };
    for (const Case& c : cases) {
        Page p;
        ASSERT_TRUE(drawKeyboard(p.page, c.pitches));
        // White keys are told apart from other rectangles by their height of 230 and their fill.
        const auto whites = p.canvas->where([](const Op& o) { return o.kind == Kind::rect && near(o.rect.height(), 230) && o.filled(); });
        EXPECT_EQ(int(whites.size()), c.whiteKeys);
        for (const QString& label : c.labels)
            EXPECT_EQ(p.canvas->texts(label).size(), 1u) << label.toStdString();
    }
    // Pitches must lie in 0 to 127, and one bad pitch refuses the whole list even beside a valid
    // 60.
    Page p;
    EXPECT_FALSE(drawKeyboard(p.page, {}));
    EXPECT_FALSE(drawKeyboard(p.page, {128}));
    EXPECT_FALSE(drawKeyboard(p.page, {-1, 60}));
    EXPECT_TRUE(p.canvas->ops().empty());
}

TEST(LessonDiagram, FretboardWindowAndDots) {
    {
        Page p;
        // With no names given the board has six strings, index 0 on the bottom line at 660 and
        // index 5 at 370, 58 apart. Open strings sit at x 145, left of the board's edge at 180.
        // The first marker's third value equals the tonic 0, hence its gold dot.
        EXPECT_EQ(drawFretboard(p.page, {{0, 0, 0}, {5, 0, 4}}, {}, 0), FretboardResult::drawn);
        EXPECT_EQ(p.canvas->texts("0").size(), 1u);
        for (const char* f : {"1", "2", "3", "4"})
            EXPECT_EQ(p.canvas->texts(f).size(), 1u) << f;
        const auto dots = p.dotsOfRadius(12);
        ASSERT_EQ(dots.size(), 2u);
        EXPECT_TRUE(near(dots[0].centre(), {145, 660}));
        EXPECT_TRUE(near(dots[1].centre(), {145, 370}));
        EXPECT_EQ(dots[0].brush.color(), colours::gold()) << "the tonic dot";
        EXPECT_EQ(dots[1].brush.color(), colours::teal());
    }
    {
        Page p;
        EXPECT_EQ(drawFretboard(p.page, {{1, 7, 0}, {2, 9, 0}}, {"G"}, std::nullopt), FretboardResult::invalidMarker)
            << "string index beyond one name";
        Page q;
        // The window of four frets starts at the lowest marker, 7, and shows 7 to 10. Each fret is
        // 860 / 4 = 215 wide, so the first dot is centred at 287.5.
        EXPECT_EQ(drawFretboard(q.page, {{0, 7, 0}, {0, 9, 0}}, {"G"}, std::nullopt), FretboardResult::drawn);
        for (const char* f : {"7", "8", "9", "10"})
            EXPECT_EQ(q.canvas->texts(f).size(), 1u) << f;
        EXPECT_TRUE(q.canvas->texts("6").empty());
        const auto dots = q.dotsOfRadius(12);
        ASSERT_EQ(dots.size(), 2u);
        EXPECT_TRUE(near(dots[0].centre(), {180 + 0.5 * 860 / 4, 660})) << "one string sits at the bottom line";
    }
    Page p;
    // The marker itself is valid, so the refusal comes from the nine names alone.
    EXPECT_EQ(drawFretboard(p.page, {{0, 1, 0}}, QStringList(9, "E"), std::nullopt), FretboardResult::tooManyStrings);
    EXPECT_EQ(drawFretboard(p.page, {{6, 3, 0}}, {}, std::nullopt), FretboardResult::invalidMarker);
    EXPECT_EQ(drawFretboard(p.page, {{0, -1, 0}}, {}, std::nullopt), FretboardResult::invalidMarker);
    // A marker needs all three values; two are refused.
    EXPECT_EQ(drawFretboard(p.page, {{0, 3}}, {}, std::nullopt), FretboardResult::invalidMarker);

    Page far;
    EXPECT_EQ(drawFretboard(far.page, {{0, 1, 0}, {0, 1000000000000, 0}}, {}, std::nullopt),
              FretboardResult::invalidMarker)
        << "a fret beyond 24 is refused instead of stretching the window";
    // Few operations prove that no loop ran up to the huge fret.
    EXPECT_LT(far.canvas->ops().size(), 100u);
    Page top;
    EXPECT_EQ(drawFretboard(top.page, {{0, 24, 0}}, {}, std::nullopt), FretboardResult::drawn);
}

TEST(LessonDiagram, GrooveGridRowsAndRefusals) {
    QStringList labels, rows;
    for (int i = 0; i < 12; ++i) {
        labels << QStringLiteral("Lane %1").arg(i);
        rows << QString(40, QChar('x'));
    }
    {
        Page p;
        EXPECT_EQ(drawGrooveGrid(p.page, labels, rows, {"1 e & a", "2 e & a"}, GridFace::monospaced),
                  GrooveGridResult::drawn);
        // One thin rule per lane, so index 6 is the first lane of the second bar, six lanes making
        // a bar.
        const auto rules = p.canvas->linesOfWidth(0.5);
        ASSERT_EQ(rules.size(), 12u);
        EXPECT_NEAR(rules[6].line.y1(), 250 + 260 + 2, 1e-9) << "second bar starts 260 lower";
        const auto row = p.canvas->where([](const Op& o) { return o.kind == Kind::text && o.text.startsWith("xxx"); });
        ASSERT_EQ(row.size(), 12u);
        EXPECT_DOUBLE_EQ(row.front().textSize, 22) << "860 / (40 × 0.65) is capped to 22";
    }
    {
        Page p;
        QStringList longRows = rows;
        longRows[3] = QString(80, QChar('x'));
        drawGrooveGrid(p.page, labels, longRows, {"1", "2"}, GridFace::monospaced);
        const auto row = p.canvas->where([](const Op& o) { return o.kind == Kind::text && o.text.startsWith("xxx"); });
        // The longest row sets the text size: 860 / 52 is about 16.5, below the cap of 22. The
        // size is read from the first recorded row, though the long one is at index 3.
        EXPECT_NEAR(row.front().textSize, 860 / (80 * 0.65), 1e-9);
    }
    Page p;
    // Seven lanes don't fill whole bars of six.
    EXPECT_EQ(drawGrooveGrid(p.page, labels.mid(0, 7), rows.mid(0, 7), {"1"}, GridFace::monospaced),
              GrooveGridResult::invalidGrid);
    EXPECT_EQ(drawGrooveGrid(p.page, {}, {}, {}, GridFace::monospaced), GrooveGridResult::invalidGrid);
    EXPECT_EQ(drawGrooveGrid(p.page, labels, rows.mid(0, 6), {"1", "2"}, GridFace::monospaced),
              GrooveGridResult::invalidGrid);
    // The grid itself is sound, but twelve lanes are two bars and need exactly two count lines, so
    // this has its own result.
    EXPECT_EQ(drawGrooveGrid(p.page, labels, rows, {"1", "2", "3"}, GridFace::monospaced),
              GrooveGridResult::missingCounts);
}
