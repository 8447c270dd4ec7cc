/*
 * Checks the drum score renderer by painting into a recording canvas and comparing coordinates,
 * stroke widths and counts with expected numbers. A drawing test builds a groove, paints one bar
 * of it and picks the symbols out of the record by their kind and measurements. Tests that watch
 * the painter itself set one up by hand, because the shared helper ends its painter before it
 * returns. The last two tests ask for line breaks and metrics and paint nothing. Expected
 * positions repeat the layout's numbers, so a changed margin or pen width in the renderer touches
 * several tests here.
 */
#include "BatterloCore/Notation/DrumScoreRenderer.h"
#include "GrooveFixtures.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>

using batterlo::BeatRange;
using batterlo::DrumRole;
using batterlo::DrumScoreRenderer;
using fixtures::groove;
using recording::Canvas;
using recording::Kind;
using recording::near;
using recording::Op;

namespace {

// Sorts the record of one drawing into symbols by pen width or oval size. If the renderer changes
// such a size, a filter returns nothing: tests that expect the symbol fail, but tests that expect
// none still pass.
struct Drawn {
    // Kept on the heap so that its address survives a move of the struct; the painter in draw()
    // still points at it while the result is returned.
    std::unique_ptr<Canvas> canvas = std::make_unique<Canvas>(2400, 1200);

    // Both conditions matter: augmentation dots are ellipses too, but 2.6 wide instead of 9.
    std::vector<Op> ovals() const {
        return canvas->where([](const Op& o) { return o.kind == Kind::ellipse && o.filled() && near(o.rect.width(), 9); });
    }
    std::vector<Op> stems() const { return canvas->linesOfWidth(1.2); }
    // Compares the pen width, not the size of the outline. Each flag is a path of its own, so a
    // sixteenth counts as two.
    std::vector<Op> flags() const {
        return canvas->where([](const Op& o) { return o.kind == Kind::path && near(o.width(), 1.8); });
    }
    // 3.5 selects the first beam and 2.8 the second. The clef's bars are 3.5 wide as well, but
    // they are recorded as rectangles and do not turn up among these lines.
    std::vector<Op> beamSegments(double width) const { return canvas->linesOfWidth(width); }
    std::vector<Op> dots() const {
        return canvas->where([](const Op& o) { return o.kind == Kind::ellipse && near(o.rect.width(), 2.6); });
    }
};

// The arguments are in another order than the renderer's: here the key labels come last and can be
// left out. The painter is declared after the result and so is destroyed first, which leaves no
// active painter on the canvas the caller gets.
Drawn draw(const batterlo::Groove& g, qint64 bar, QRectF rect, bool counts = false, bool compact = false,
           std::optional<BeatRange> range = std::nullopt, QStringList keys = {}) {
    Drawn d;
    QPainter p(d.canvas.get());
    DrumScoreRenderer::draw(g, bar, rect, p, counts, keys, true, compact, range);
    return d;
}

// 190 is more than the 184 a measure needs with counts, so the scale is 1 and expected values are
// plain layout units. The width of 1110 puts the right end of the staff at 1090.
const QRectF kNormal(0, 0, 1110, 190);

} // namespace

// A single kick stands on the first drawn beat, so its head shows where the notes begin. The
// normal layout keeps the time signature in both bars. The compact one drops it after the opening
// of bar 0, and the first note moves left from 64 to 44. Two-digit meters push it right instead,
// from 64 to 76.
TEST(DrumScoreRenderer, LayoutPlacesTimeSignatureAndFirstNote) {
    struct Case {
        const char* name;
        qint64 beats, denominator;
        qint64 bar;
        bool compact;
        std::optional<BeatRange> range;
        std::optional<double> timeSignatureX; // none: no time signature
        double firstNoteX;
    };
    const Case cases[] = {
        {"compact 4/4 bar 0", 4, 4, 0, true, std::nullopt, 42, 64},
        {"compact 12/8 bar 0", 12, 8, 0, true, std::nullopt, 42, 76},
        {"compact 10/8 bar 0", 10, 8, 0, true, std::nullopt, 42, 76},
        {"compact 4/4 bar 1", 4, 4, 1, true, std::nullopt, std::nullopt, 44},
        {"compact range from beat 2", 4, 4, 0, true, BeatRange{2, 4}, std::nullopt, 44},
        {"normal bar 0", 4, 4, 0, false, std::nullopt, 60, 88},
        {"normal bar 1", 4, 4, 1, false, std::nullopt, 60, 88},
    };
    for (const Case& c : cases) {
        // The kick has to follow the start of the range. Left on beat 0 it would lie outside a
        // range from beat 2, and there would be no head to measure.
        const qint64 first = c.range ? c.range->first : 0;
        auto g = groove(c.beats, c.denominator, std::vector<qint64>(std::size_t(c.beats), 4),
                        {{DrumRole::kick, c.bar, first, 0}}, 2);
        const Drawn d = draw(g, c.bar, QRectF(0, 0, 900, 160), false, c.compact, c.range);
        // In 4/4 the search for "4" finds both digits, so the numerator is taken from the front
        // and the denominator from the back. That relies on the upper digit being painted first.
        const auto numerator = d.canvas->texts(QString::number(c.beats));
        const auto denominator = d.canvas->texts(QString::number(c.denominator));
        if (c.timeSignatureX) {
            ASSERT_FALSE(numerator.empty()) << c.name;
            EXPECT_TRUE(near(numerator.front().textCentre, {*c.timeSignatureX, 68}, 0.05)) << c.name;
            ASSERT_FALSE(denominator.empty()) << c.name;
            EXPECT_TRUE(near(denominator.back().textCentre, {*c.timeSignatureX, 88}, 0.05)) << c.name;
            EXPECT_DOUBLE_EQ(numerator.front().textSize, 18) << c.name;
        } else {
            // Searching by text size instead of by digit also catches a time signature drawn with
            // the wrong numbers.
            const auto big = d.canvas->where([](const Op& o) { return o.kind == Kind::text && o.textSize == 18; });
            EXPECT_TRUE(big.empty()) << c.name;
        }
        const auto heads = d.ovals();
        ASSERT_EQ(heads.size(), 1u) << c.name;
        EXPECT_TRUE(near(heads.front().centre(), {c.firstNoteX, 93}, 0.05)) << c.name;
    }
}

TEST(DrumScoreRenderer, StaffClefBarlineAndMeasureNumber) {
    auto g = groove(4, 4, {4, 4, 4, 4}, {{DrumRole::snare, 0, 1, 0}});
    const Drawn whole = draw(g, 0, kNormal);
    const auto staff = whole.canvas->linesOfWidth(0.75);
    ASSERT_EQ(staff.size(), 5u);
    // Lines are 10 apart, at 58, 68, 78, 88 and 98. Head, dot and beam positions in the other
    // tests are measured against these.
    for (std::size_t i = 0; i < staff.size(); ++i) {
        EXPECT_TRUE(near(staff[i].line.p1(), {16, 58 + 10.0 * double(i)}));
        EXPECT_TRUE(near(staff[i].line.p2(), {1090, 58 + 10.0 * double(i)}));
    }
    const auto barline = whole.canvas->linesOfWidth(1.6);
    ASSERT_EQ(barline.size(), 1u);
    EXPECT_TRUE(near(barline.front().line.p1(), {1090, 58}));
    EXPECT_TRUE(near(barline.front().line.p2(), {1090, 98}));
    const auto clef = whole.canvas->where([](const Op& o) { return o.kind == Kind::rect && near(o.rect.width(), 3.5); });
    ASSERT_EQ(clef.size(), 2u);
    EXPECT_TRUE(near(clef[0].bounds().topLeft(), {30, 68}));
    EXPECT_TRUE(near(clef[1].bounds().topLeft(), {37, 68}));
    const auto number = whole.canvas->texts("1");
    ASSERT_FALSE(number.empty());
    EXPECT_TRUE(near(number.front().textCentre, {1085, 11}, 0.05));

    // The end of a range is exclusive: {0, 2} draws beats 0 and 1, {2, 4} reaches the end of a 4/4
    // bar and {2, 5} is refused as too long.
    const Drawn partial = draw(g, 0, kNormal, false, false, BeatRange{0, 2});
    EXPECT_TRUE(partial.canvas->linesOfWidth(1.6).empty()) << "a range short of the last beat has no barline";
}

// Each case spoils one argument and keeps the rest valid, so the refusal can be traced to that
// argument.
TEST(DrumScoreRenderer, RefusesBadInputWithoutTouchingThePainter) {
    auto g = groove(4, 4, {4, 4, 4, 4}, {{DrumRole::snare, 0, 1, 0}});
    auto shortSubdivisions = g;
    shortSubdivisions.subdivisions.pop_back();
    struct Case {
        const char* name;
        batterlo::Groove groove;
        qint64 bar;
        QRectF rect;
        std::optional<BeatRange> range;
    };
    const Case cases[] = {
        {"rectangle 159 wide", g, 0, QRectF(0, 0, 159, 160), std::nullopt},
        {"zero height", g, 0, QRectF(0, 0, 600, 0), std::nullopt},
        {"empty range", g, 0, kNormal, BeatRange{2, 2}},
        {"range beyond the bar", g, 0, kNormal, BeatRange{2, 5}},
        {"negative range", g, 0, kNormal, BeatRange{-1, 2}},
        {"bar beyond the groove", g, 1, kNormal, std::nullopt},
        {"too few subdivisions", shortSubdivisions, 0, kNormal, std::nullopt},
    };
    for (const Case& c : cases) {
        Canvas canvas(2000, 1000);
        QPainter p(&canvas);
        const QPen pen(Qt::red, 3.25);
        p.setPen(pen);
        p.setBrush(Qt::green);
        // The offset makes the transform differ from the identity, so a reset to defaults is
        // noticed as well as a forgotten restore.
        p.translate(7, 9);
        DrumScoreRenderer::draw(c.groove, c.bar, c.rect, p, true, {}, true, false, c.range);
        EXPECT_TRUE(canvas.ops().empty()) << c.name;
        EXPECT_EQ(p.pen(), pen) << c.name;
        EXPECT_EQ(p.brush().color(), QColor(Qt::green)) << c.name;
        EXPECT_EQ(p.transform(), QTransform::fromTranslate(7, 9)) << c.name;
    }
}

// A bar is drawn up to 64 beats and up to the 1024th bar of a groove; one more draws nothing.
TEST(DrumScoreRenderer, DrawsUpToTheMeterLimitsAndNoFurther) {
    // Bars count from 0, so index 1023 is the 1024th. The last case asks for index 0, which
    // exists, and still gets nothing: the length of the whole groove is limited, not just the
    // index of the bar.
    const struct {
        const char* name;
        batterlo::Groove groove;
        qint64 bar;
        bool draws;
    } cases[] = {
        {"64 beats", groove(64, 4, std::vector<qint64>(64, 4), {{DrumRole::snare, 0, 63, 0}}), 0, true},
        {"65 beats", groove(65, 4, std::vector<qint64>(65, 4), {{DrumRole::snare, 0, 64, 0}}), 0, false},
        {"bar 1024 of 1024", groove(1, 4, {4}, {{DrumRole::snare, 1023, 0, 0}}, 1024), 1023, true},
        {"bar 1 of 1025", groove(1, 4, {4}, {{DrumRole::snare, 0, 0, 0}}, 1025), 0, false},
    };
    for (const auto& c : cases) {
        Canvas canvas(2000, 1000);
        QPainter p(&canvas);
        DrumScoreRenderer::draw(c.groove, c.bar, kNormal, p, true, {}, true, false, std::nullopt);
        EXPECT_EQ(!canvas.ops().empty(), c.draws) << c.name;
    }
}

TEST(DrumScoreRenderer, RestoresThePainterAfterDrawing) {
    // The flam, the accent, the open hat, the triplet beat and the two-step beat send the renderer
    // through varied symbols before the pen and transform are compared.
    auto g = groove(4, 4, {4, 3, 4, 2}, {{DrumRole::snare, 0, 1, 0, "flam"}, {DrumRole::hatOpen, 0, 2, 3, "accent"}});
    Canvas canvas(2000, 1000);
    QPainter p(&canvas);
    const QPen pen(Qt::red, 3.25);
    p.setPen(pen);
    p.translate(7, 9);
    DrumScoreRenderer::draw(g, 0, kNormal, p, true);
    EXPECT_FALSE(canvas.ops().empty());
    EXPECT_EQ(p.pen(), pen);
    EXPECT_EQ(p.transform(), QTransform::fromTranslate(7, 9));
}

TEST(DrumScoreRenderer, ScalesDownIntoShortRectangles) {
    auto g = groove(4, 4, {4, 4, 4, 4}, {});
    // With counts a measure is 184 high, so the scale is 92 / 184 = 0.5. The staff's corner at
    // (16, 58) therefore lands at (8, 29).
    const Drawn half = draw(g, 0, QRectF(0, 0, 400, 92), true);
    const auto staff = half.canvas->linesOfWidth(0.75);
    ASSERT_EQ(staff.size(), 5u);
    EXPECT_NEAR(staff.front().scale(), 0.5, 1e-9);
    // Logical width is twice the rectangle: the staff ends at (800 − 20) × 0.5.
    EXPECT_TRUE(near(staff.front().line.p1(), {8, 29}));
    EXPECT_TRUE(near(staff.front().line.p2(), {390, 29}));

    const Drawn tall = draw(g, 0, QRectF(0, 0, 400, 400), true);
    EXPECT_NEAR(tall.canvas->linesOfWidth(0.75).front().scale(), 1, 1e-9) << "never scaled up";
}

// With nothing after it, a note lasts to the end of its four-step beat. Step 0 fills the beat and
// needs no flag, step 2 leaves half of it for one flag, and step 3 leaves a quarter of it for two.
TEST(DrumScoreRenderer, LoneNotesGetStemsAndFlags) {
    struct Case { const char* name; qint64 step; std::size_t flags; };
    const Case cases[] = {{"quarter", 0, 0}, {"eighth after a rest", 2, 1}, {"sixteenth after a dotted rest", 3, 2}};
    for (const Case& c : cases) {
        auto g = groove(4, 4, {4, 4, 4, 4}, {{DrumRole::snare, 0, 0, c.step}});
        const Drawn d = draw(g, 0, kNormal);
        EXPECT_EQ(d.stems().size(), 1u) << c.name;
        EXPECT_EQ(d.flags().size(), c.flags) << c.name;
    }
}

TEST(DrumScoreRenderer, FourSixteenthsShareTwoBeams) {
    auto g = groove(4, 4, {4, 4, 4, 4},
                    {{DrumRole::snare, 0, 0, 0}, {DrumRole::snare, 0, 0, 1}, {DrumRole::snare, 0, 0, 2},
                     {DrumRole::hatClosed, 0, 0, 3}});
    const Drawn d = draw(g, 0, kNormal);
    // The beam lies 32 above the highest head of the group, here at 21, and the snares' stems must
    // reach it too although their heads are lower.
    const double beamY = 53 - 32; // the hi-hat is the highest head
    const auto stems = d.stems();
    ASSERT_EQ(stems.size(), 4u);
    // The smaller y is the upper end of a stem, whichever way the line was drawn.
    for (const Op& s : stems)
        EXPECT_NEAR(std::min(s.line.y1(), s.line.y2()), beamY, 1e-9);
    // Four stems leave three gaps, and each beam is painted as one segment per gap. The second
    // beam runs 5.5 lower, at 26.5. Stems stand 4 to the right of the head's centre, so the beam
    // starts at 92.
    const auto first = d.beamSegments(3.5), second = d.beamSegments(2.8);
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(second.size(), 3u);
    EXPECT_NEAR(first.front().line.y1(), beamY, 1e-9);
    EXPECT_NEAR(second.front().line.y1(), beamY + 5.5, 1e-9);
    EXPECT_NEAR(first.front().line.x1(), 88 + 4, 1e-9);
    EXPECT_TRUE(d.flags().empty());
}

// Both notes share the first beam, while the second belongs to the sixteenth alone and shrinks to
// a stub. The stub starts at the sixteenth's stem and runs towards the dotted eighth: left when
// the sixteenth comes second, right when it comes first.
TEST(DrumScoreRenderer, SecondBeamStubsPointAwayFromTheLongNote) {
    struct Case { const char* name; qint64 a, b; bool compact; bool stubLeft; };
    const Case cases[] = {
        {"dotted eighth then sixteenth, wide", 0, 3, false, true},
        {"dotted eighth then sixteenth, narrow", 0, 3, true, true},
        {"sixteenth then dotted eighth", 0, 1, false, false},
    };
    for (const Case& c : cases) {
        auto g = groove(4, 4, {4, 4, 4, 4}, {{DrumRole::snare, 0, 0, c.a}, {DrumRole::snare, 0, 0, c.b}});
        const QRectF rect = c.compact ? QRectF(0, 0, 160, 160) : kNormal;
        const Drawn d = draw(g, 0, rect, false, c.compact);
        const auto heads = d.ovals();
        ASSERT_EQ(heads.size(), 2u) << c.name;
        const double xa = heads[0].centre().x(), xb = heads[1].centre().x();
        ASSERT_EQ(d.beamSegments(3.5).size(), 1u) << c.name;
        const auto stubs = d.beamSegments(2.8);
        ASSERT_EQ(stubs.size(), 1u) << c.name;
        const QLineF stub = stubs.front().line;
        // The stub takes 0.4 of the distance but at most 8, a cap reached at 20 apart. In kNormal
        // the heads of steps 0 and 3 are 0.75 × 247.5 = 185.6 apart, so it is 8 long. In the 160
        // wide case notes start at 64, which leaves less than 24 per beat and 18 between the
        // heads, so the length stays below 7.2.
        const double length = std::min(0.4 * std::abs(xb - xa), 8.0);
        const double from = (c.stubLeft ? xb : xa) + 4;
        EXPECT_NEAR(stub.x1(), from, 1e-6) << c.name;
        EXPECT_NEAR(stub.x2(), c.stubLeft ? from - length : from + length, 1e-6) << c.name;
    }
}

// Six hi-hats, one per beat, are beamed in groups, with one segment less than the group has notes:
// 2 + 2 for two threes, 1 + 1 + 1 for three pairs. A triplet beat breaks its own group into three
// flagged notes and leaves the other group whole. A grouping of 2 + 2 covers four of six beats,
// and then nothing is beamed.
TEST(DrumScoreRenderer, CompoundMeterBeamGroups) {
    struct Case {
        const char* name;
        std::optional<std::vector<qint64>> grouping;
        std::vector<qint64> subdivisions;
        std::size_t firstBeams;
        std::size_t flags;
    };
    const Case cases[] = {
        {"two groups of three", std::nullopt, {2, 2, 2, 2, 2, 2}, 4, 0},
        {"a triplet beat splits its group", std::nullopt, {3, 2, 2, 2, 2, 2}, 2, 3},
        {"grouping 2+2+2", std::vector<qint64>{2, 2, 2}, {2, 2, 2, 2, 2, 2}, 3, 0},
        {"grouping that does not fill the bar", std::vector<qint64>{2, 2}, {2, 2, 2, 2, 2, 2}, 0, 6},
    };
    for (const Case& c : cases) {
        auto g = groove(6, 8, c.subdivisions, {});
        g.grouping = c.grouping;
        for (qint64 b = 0; b < 6; ++b)
            g.notes.push_back(batterlo::GrooveNote::make(DrumRole::hatClosed, 0, b, 0, "normal"));
        const Drawn d = draw(g, 0, kNormal);
        EXPECT_EQ(d.beamSegments(3.5).size(), c.firstBeams) << c.name;
        EXPECT_EQ(d.flags().size(), c.flags) << c.name;
    }
}

TEST(DrumScoreRenderer, DotsSitInSpacesAndAboveLineHeads) {
    struct Case { DrumRole role; double dotY; };
    // The snare's 73 and the kick's 93 are the middles of the spaces 68–78 and 88–98. The ride's
    // dot goes to 53, which is 5 above the top line.
    for (const Case& c : {Case{DrumRole::ride, 53}, Case{DrumRole::snare, 73}, Case{DrumRole::kick, 93}}) {
        // The kick on step 3 cuts the first note to three of four steps, a dotted eighth. The kick
        // itself is a plain sixteenth, hence a single dot in all.
        auto g = groove(4, 4, {4, 4, 4, 4}, {{c.role, 0, 0, 0}, {DrumRole::kick, 0, 0, 3}});
        const Drawn d = draw(g, 0, kNormal);
        const auto dots = d.dots();
        ASSERT_EQ(dots.size(), 1u);
        EXPECT_TRUE(near(dots.front().centre(), {88 + 8 + 1.3, c.dotY}));
    }
}

TEST(DrumScoreRenderer, TripletBracketOnlyForTripletBeats) {
    // A three-step beat whose one note stands at its start needs neither bracket nor number.
    auto plain = groove(4, 4, {3, 4, 4, 4}, {{DrumRole::snare, 0, 0, 0}});
    EXPECT_TRUE(draw(plain, 0, kNormal).canvas->linesOfWidth(0.8).empty());
    EXPECT_TRUE(draw(plain, 0, kNormal).canvas->texts("3").empty());

    auto triplet = groove(4, 4, {3, 4, 4, 4}, {{DrumRole::snare, 0, 0, 0}, {DrumRole::snare, 0, 0, 2}});
    const Drawn d = draw(triplet, 0, kNormal);
    EXPECT_EQ(d.canvas->linesOfWidth(0.8).size(), 4u);
    // The room between the first note and the right margin of 12 is shared equally: 990 / 4 =
    // 247.5 per beat. The bracket reaches 3 beyond both notes, from 85 to 88 + 165 + 3 = 256, so
    // the number is centred at 170.5.
    const double beatWidth = (1090.0 - 88 - 12) / 4;
    const double x1 = 88 - 3, x2 = 88 + beatWidth * 2 / 3 + 3;
    const auto three = d.canvas->texts("3");
    ASSERT_EQ(three.size(), 1u);
    EXPECT_TRUE(near(three.front().textCentre, {(x1 + x2) / 2, 10}, 0.05));
}

TEST(DrumScoreRenderer, StickingCountsKeyLabelsAndLegend) {
    auto g = groove(4, 4, {4, 4, 4, 2}, {{DrumRole::snare, 0, 0, 0}, {DrumRole::clap, 0, 3, 1}});
    // R, L and the counts are expected although the groove's own flags are off. Counts depend on
    // the argument given to draw(), as the second drawing without them shows.
    g.showSticking = false;
    g.showCount = false;
    g.sticking = std::vector<batterlo::StickingMark>{{0, 0, 0, batterlo::StickingMark::Hand::right},
                                                     {0, 1, 2, batterlo::StickingMark::Hand::left}};
    const Drawn d = draw(g, 0, kNormal, true, false, BeatRange{0, 2}, {"Am", "G"});
    // Two drawn beats share the full width, 495 each. The left-hand mark on step 2 of beat 1 then
    // stands at 88 + 495 + 247.5 = 830.5.
    const double beatWidth = (1090.0 - 88 - 12) / 2;
    ASSERT_EQ(d.canvas->texts("R").size(), 1u);
    EXPECT_TRUE(near(d.canvas->texts("R").front().textCentre, {88, 125}, 0.05));
    ASSERT_EQ(d.canvas->texts("L").size(), 1u);
    EXPECT_TRUE(near(d.canvas->texts("L").front().textCentre, {88 + beatWidth + beatWidth / 2, 125}, 0.05));
    EXPECT_TRUE(near(d.canvas->texts("e").front().textCentre, {88 + beatWidth / 4, 145}, 0.05));
    EXPECT_EQ(d.canvas->texts("2").size(), 1u);
    EXPECT_TRUE(d.canvas->texts("3").empty()) << "beats outside the range are not counted";
    EXPECT_TRUE(near(d.canvas->texts("G").front().textCentre, {88 + beatWidth, 13}, 0.05));
    const QString legend = QStringLiteral("▲ Tamb: line 4 · Clap: line 3 · Perc: line 2 · Cowbell: top space");
    ASSERT_EQ(d.canvas->texts(legend).size(), 1u) << "a clap outside the drawn range still shows the legend";
    EXPECT_TRUE(near(d.canvas->texts(legend).front().textCentre, {555, 169}, 0.05));

    // Without the count row the legend moves up by 24, the same difference as between the measure
    // heights 184 and 160.
    const Drawn noCounts = draw(g, 0, kNormal, false);
    EXPECT_TRUE(noCounts.canvas->texts("e").empty());
    EXPECT_TRUE(near(noCounts.canvas->texts(legend).front().textCentre, {555, 145}, 0.05));
}

TEST(DrumScoreRenderer, UnsupportedSubdivisionLeavesTheBeatEmpty) {
    // Six steps are not supported, so beat 1 loses its note, key label and count. The beats after
    // it are still drawn, as label "C" shows.
    auto g = groove(4, 4, {4, 6, 4, 4}, {{DrumRole::snare, 0, 1, 0}});
    const Drawn d = draw(g, 0, kNormal, true, false, std::nullopt, {"A", "B", "C", "D"});
    EXPECT_TRUE(d.ovals().empty());
    EXPECT_TRUE(d.canvas->texts("B").empty());
    EXPECT_TRUE(d.canvas->texts("2").empty());
    EXPECT_EQ(d.canvas->texts("C").size(), 1u);
}

// Ranges join without gaps, each starting where the one before ended, and a range holds at least
// one beat even when the width is too small for it. In 12/8 the breaks fall between groups of
// three beats. An unusable width or too long a meter gives an empty list.
TEST(DrumScoreRenderer, FitsBeatsIntoSystems) {
    struct Case {
        const char* name;
        batterlo::Groove groove;
        double width;
        std::vector<BeatRange> expected;
    };
    auto g44 = groove(4, 4, {4, 4, 4, 4}, {});
    auto g128 = groove(12, 8, std::vector<qint64>(12, 2), {});
    auto g65 = groove(65, 4, std::vector<qint64>(65, 4), {});
    const Case cases[] = {
        {"4/4 sixteenths in 300", g44, 300, {{0, 3}, {3, 4}}},
        {"4/4 in a wide system", g44, 2000, {{0, 4}}},
        {"tiny width keeps one beat per range", g44, 10, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},
        {"12/8 breaks at group boundaries", g128, 300, {{0, 6}, {6, 12}}},
        {"infinite width", g44, std::numeric_limits<double>::infinity(), {}},
        {"not a number", g44, std::numeric_limits<double>::quiet_NaN(), {}},
        {"65 beats", g65, 300, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DrumScoreRenderer::fittedBeatRanges(c.groove, 0, c.width), c.expected) << c.name;
    EXPECT_TRUE(DrumScoreRenderer::fittedBeatRanges(g44, 1, 300).empty());
}

// These offsets must agree with the head positions 88, 64 and 44 that the layout test reads from
// the drawing.
TEST(DrumScoreRenderer, Metrics) {
    auto g = groove(4, 4, {4, 4, 4, 4}, {});
    EXPECT_EQ(DrumScoreRenderer::measureHeight(true), 184);
    EXPECT_EQ(DrumScoreRenderer::measureHeight(false), 160);
    EXPECT_EQ(DrumScoreRenderer::firstNoteOffset(g, 0, 0, false), 88);
    EXPECT_EQ(DrumScoreRenderer::firstNoteOffset(g, 0, 0, true), 64);
    EXPECT_EQ(DrumScoreRenderer::firstNoteOffset(g, 0, 1, true), 44);
}
