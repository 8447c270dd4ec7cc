/*
 * Checks how a bar of strum slots is spelled into note and rest pieces, how the pieces are grouped
 * under beams, and what is finally painted. The spelling and grouping tests compare returned
 * values directly. The drawing tests paint onto a recording canvas and pick out shapes by kind,
 * pen width or size, so those numbers tell a head, beam or dot apart. Most expected horizontal
 * positions come from one shared formula.
 */
#include "BatterloCore/Notation/StrumScoreRenderer.h"
#include "Common/Json.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

using batterlo::StrumScoreRenderer;
using Part = batterlo::StrumScoreRenderer::Part;
using recording::Canvas;
using recording::Kind;
using recording::near;
using recording::Op;

namespace {

const QString D = QStringLiteral("D");
const QString E = QStringLiteral("·");

// Each stroke index must lie in 0 to n - 1, since it is written straight into the list; a repeated
// index keeps its last value.
QStringList row(int n, std::initializer_list<std::pair<int, QString>> strokes) {
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << E;
    for (const auto& [i, s] : strokes)
        out[i] = s;
    return out;
}

QStringList counts(int n) {
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QString::number(i);
    return out;
}

// An empty countTexts is replaced by one number per slot, so a test of mismatched counts has to
// pass a non-empty list.
std::unique_ptr<Canvas> drawn(const QStringList& strokes, const QStringList& countTexts = {}, double width = 680) {
    auto canvas = std::make_unique<Canvas>(1400, 400);
    QPainter p(canvas.get());
    StrumScoreRenderer::draw(strokes, countTexts.isEmpty() ? counts(int(strokes.size())) : countTexts,
                             QStringLiteral("A"), QRectF(0, 0, width, 150), p);
    return canvas;
}

// Centre of slot i, valid only at the default width of 680: n slots share 616 units after a left
// margin of 46. With 16 slots each is 38.5 wide, so slot 0 centres on 65.25.
double slotX(int i, int n) { return (i + 0.5) * (616.0 / n) + 46; }

} // namespace

TEST(StrumScoreRenderer, SpellsTheBar) {
    struct Case { const char* name; QStringList strokes; std::vector<Part> expected; };
    // Each Part begins with its start slot and its length in slots. A stroke on slot 1 of 16
    // sounds for 15 slots, so it is split into 3 slots that finish the beat and 12 for the other
    // three beats. Both pieces share the last value, 1, and only the first has tieTo set.
    const Case cases[] = {
        {"silent 16", row(16, {}), {{0, 16, 0, true, false, true, false, false, false, 0}}},
        {"whole note of 8", row(8, {{0, D}}), {{0, 8, 0, false, true, true, false, false, false, 0}}},
        {"single stroke on slot 1 of 16", row(16, {{1, D}}),
         {{0, 1, 2, true, false, false, true, false, false, 0},
          {1, 3, 1, false, true, false, true, true, true, 1},
          {4, 12, 0, false, false, true, true, true, false, 1}}},
        {"eighths of 8 slots", row(8, {{0, D}, {1, D}}),
         {{0, 1, 1, false, true, false, true, false, false, 0},
          {1, 1, 1, false, true, false, true, false, true, 1},
          {2, 6, 0, false, false, true, true, true, false, 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrumScoreRenderer::parts(c.strokes), c.expected) << c.name;
    EXPECT_TRUE(StrumScoreRenderer::parts(row(12, {})).empty());
}

TEST(StrumScoreRenderer, PartJsonRoundTrip) {
    const Part p{1, 3, 1, false, true, false, true, true, true, 1};
    const auto json = p.toJson();
    EXPECT_EQ(json.at("tieTo"), true);
    EXPECT_EQ(json.at("units"), 3);
    EXPECT_EQ(Part::fromJson(json), p);
}

TEST(StrumScoreRenderer, BeamGroupsPerBeat) {
    QStringList evens = row(16, {});
    QStringList all = row(16, {});
    for (int i = 0; i < 16; ++i) {
        all[i] = D;
        if (i % 2 == 0)
            evens[i] = D;
    }
    // Strokes on even slots make two eighths per beat; strokes on all slots make four sixteenths,
    // so the second group starts at slot 4.
    const auto eighthGroups = StrumScoreRenderer::beamGroups(StrumScoreRenderer::parts(evens), 16);
    ASSERT_EQ(eighthGroups.size(), 4u);
    for (const auto& g : eighthGroups)
        EXPECT_EQ(g.size(), 2u);
    const auto sixteenthGroups = StrumScoreRenderer::beamGroups(StrumScoreRenderer::parts(all), 16);
    ASSERT_EQ(sixteenthGroups.size(), 4u);
    EXPECT_EQ(sixteenthGroups[1].front().start, 4);
    EXPECT_TRUE(StrumScoreRenderer::beamGroups(StrumScoreRenderer::parts(all), 12).empty());
    // A tied continuation never joins a beam.
    EXPECT_TRUE(StrumScoreRenderer::beamGroups(StrumScoreRenderer::parts(row(16, {{1, D}})), 16).empty());
}

TEST(StrumScoreRenderer, DrawsRestsHeadsAndBeams) {
    {
        const auto c = drawn(row(16, {}));
        const auto rests = c->where([](const Op& o) { return o.kind == Kind::rect && near(o.rect.width(), 12); });
        ASSERT_EQ(rests.size(), 1u);
        // The whole-bar rest is centred on slot 0, not on the middle of the bar: its left edge is
        // 65.25 - 6 = 59.25.
        EXPECT_TRUE(near(rests.front().bounds().topLeft(), {slotX(0, 16) - 6, 66}));
        EXPECT_TRUE(c->linesOfWidth(4).empty()) << "no filled slash heads";
    }
    {
        const auto c = drawn(row(8, {{0, D}}));
        EXPECT_TRUE(c->linesOfWidth(1.3).empty()) << "a whole note has no stem";
        const auto hollow = c->where([](const Op& o) { return o.kind == Kind::rect && near(o.rect.width(), 12) && o.stroked(); });
        EXPECT_EQ(hollow.size(), 1u);
    }
    {
        QStringList all = row(16, {});
        for (auto& s : all)
            s = D;
        const auto c = drawn(all);
        const auto first = c->linesOfWidth(4);
        // 16 filled slashes are 4-wide strokes too; beams are the horizontal ones at y 46.
        const auto beams = c->where([](const Op& o) {
            return o.kind == Kind::line && near(o.width(), 4) && near(o.line.y1(), 46) && near(o.line.y2(), 46);
        });
        EXPECT_EQ(beams.size(), 4u);
        const auto second = c->where([](const Op& o) { return o.kind == Kind::line && near(o.width(), 3) && near(o.line.y1(), 52); });
        EXPECT_EQ(second.size(), 4u);
        // Beam ends lie 6 to the right of the slot centres, so the first beat's beam runs from
        // 71.25 to 186.75.
        EXPECT_TRUE(near(beams.front().line.p1(), {slotX(0, 16) + 6, 46}));
        EXPECT_TRUE(near(beams.front().line.p2(), {slotX(3, 16) + 6, 46}));
    }
}

TEST(StrumScoreRenderer, SixteenthRestThenTiedStroke) {
    const auto c = drawn(row(16, {{1, D}}));
    // Ellipse width separates two kinds of dot: 5 for those of the sixteenth rest, 3 for those
    // that lengthen a note.
    const auto restDots = c->where([](const Op& o) { return o.kind == Kind::ellipse && near(o.rect.width(), 5); });
    EXPECT_EQ(restDots.size(), 2u);
    EXPECT_EQ(c->texts("↓").size(), 1u) << "direction only over the first piece";
    const auto ties = c->where([](const Op& o) { return o.kind == Kind::path && near(o.width(), 1.2); });
    ASSERT_EQ(ties.size(), 1u);
    EXPECT_TRUE(near(ties.front().path.elementAt(0), QPointF(slotX(1, 16) + 8, 88)));
    const auto dots = c->where([](const Op& o) { return o.kind == Kind::ellipse && near(o.rect.width(), 3); });
    EXPECT_EQ(dots.size(), 2u) << "dotted eighth and dotted half";
}

TEST(StrumScoreRenderer, StrokeSymbols) {
    const auto c = drawn(row(8, {{0, QStringLiteral("PM ↓")}, {2, QStringLiteral("↑")}, {4, QStringLiteral("×")}}));
    ASSERT_EQ(c->texts("PM").size(), 1u);
    EXPECT_TRUE(near(c->texts("PM").front().textCentre, {slotX(0, 8), 12}, 0.05));
    EXPECT_EQ(c->texts("↓").size(), 1u);
    ASSERT_EQ(c->texts("↑").size(), 1u);
    EXPECT_TRUE(near(c->texts("↑").front().textCentre, {slotX(2, 8), 30}, 0.05));
    EXPECT_EQ(c->texts("×").size(), 1u);
    EXPECT_EQ(c->linesOfWidth(2.2).size(), 2u) << "muted stroke draws a cross head";
}

TEST(StrumScoreRenderer, LoneSixteenthStubDirection) {
    // Beat 0: eighth (slots 0-1) then two sixteenths: the last sixteenth's second beam
    // joins its neighbour. Beat 1: sixteenth, eighth, sixteenth: stubs right then left.
    const auto c = drawn(row(16, {{0, D}, {2, D}, {3, D}, {4, D}, {5, D}, {7, D}}));
    // The indexes below rely on the beams being recorded from left to right. A stub reaches 10
    // from its stem at +6, so it ends at +16 or -4: 235.25 for slot 4 and 330.75 for slot 7.
    const auto second = c->where([](const Op& o) { return o.kind == Kind::line && near(o.width(), 3); });
    ASSERT_EQ(second.size(), 3u);
    EXPECT_TRUE(near(second[0].line.p1(), {slotX(2, 16) + 6, 52}));
    EXPECT_TRUE(near(second[0].line.p2(), {slotX(3, 16) + 6, 52}));
    EXPECT_TRUE(near(second[1].line.p2(), {slotX(4, 16) + 16, 52})) << "first of the group: stub to the right";
    EXPECT_TRUE(near(second[2].line.p2(), {slotX(7, 16) - 4, 52})) << "last of the group: stub to the left";
}

TEST(StrumScoreRenderer, ScalesToWidthAndRefusesMismatches) {
    const auto half = drawn(row(16, {}), {}, 340);
    const auto staff = half->linesOfWidth(0.65);
    ASSERT_EQ(staff.size(), 5u);
    EXPECT_TRUE(near(staff.front().line.p1(), {16, 27}));
    // Twelve counts match the twelve slots, so here the bar length itself is refused; the next
    // line has an accepted length but too few counts. Neither may paint anything, not even the
    // staff.
    EXPECT_TRUE(drawn(row(12, {}), counts(12))->ops().empty());
    EXPECT_TRUE(drawn(row(16, {}), counts(8))->ops().empty());
}
