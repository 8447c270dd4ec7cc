/*
 * Exercises the edits that change a groove's shape: appending, inserting, clearing and removing
 * bars, and cycling the hand mark of a cell. Each bar edit has to keep three things in step: the
 * bar numbers of the notes, those of the sticking marks, and the flat subdivisions list, which
 * holds one step count per beat, bar after bar. Most tests start from a small groove with a kick
 * and a snare in each bar and compare whole lists, so the stored order counts too. The last test
 * runs the same edits on inconsistent grooves and extreme bar numbers.
 */
#include "BatterloCore/Groove.h"
#include "Common/Json.h"

#include <gtest/gtest.h>

#include <limits>

using namespace batterlo;
using Hand = StickingMark::Hand;

namespace {

// A groove of `bars` bars of 4/4, one kick per bar on beat 0 and one snare on beat 1, step 0.
Groove barsGroove(qint64 bars) {
    // A default groove already holds 12 notes, so they are cleared first. Afterwards notes[2 * b]
    // is the kick of bar b and notes[2 * b + 1] its snare, which the tests rely on when they index
    // notes.
    Groove g;
    g.notes.clear();
    g.bars = bars;
    g.subdivisions.assign(size_t(bars * 4), 4);
    for (qint64 b = 0; b < bars; ++b) {
        g.notes.push_back(GrooveNote::make(DrumRole::kick, b, 0, 0, "normal"));
        g.notes.push_back(GrooveNote::make(DrumRole::snare, b, 1, 0, "ghost"));
    }
    return g;
}

// Bars are listed in stored order, not sorted, so a comparison shows both the renumbering and
// where copies were placed.
std::vector<qint64> noteBars(const Groove& g) {
    std::vector<qint64> out;
    for (const auto& n : g.notes)
        out.push_back(n.bar);
    return out;
}

} // namespace

TEST(GrooveEditing, AppendCopyingOrBlank) {
    Groove g;
    const auto original = g.notes;
    Groove copy = g;
    copy.appendMeasure(0);
    EXPECT_EQ(copy.bars, 2);
    ASSERT_EQ(copy.notes.size(), 24u);
    EXPECT_EQ(copy.subdivisions, std::vector<qint64>(8, 4));
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(copy.notes[i], original[i]);
        // Copies follow the originals in the same order, 12 places later, and get new ids so that
        // ids stay unique within the groove.
        const auto& c = copy.notes[12 + i];
        EXPECT_EQ(c.bar, 1);
        EXPECT_NE(c.id, original[i].id);
        EXPECT_EQ(c.role, original[i].role);
        EXPECT_EQ(c.beat, original[i].beat);
        EXPECT_EQ(c.step, original[i].step);
    }
    EXPECT_FALSE(copy.sticking);

    Groove blank = g;
    blank.appendMeasure();
    EXPECT_EQ(blank.bars, 2);
    EXPECT_EQ(blank.notes, original);
    EXPECT_EQ(blank.subdivisions, std::vector<qint64>(8, 4));

    // With one bar, index 1 is already out of range. A bad source index cancels the edit; it does
    // not fall back to a blank bar.
    Groove outside = g;
    outside.appendMeasure(1);
    outside.appendMeasure(-1);
    EXPECT_EQ(outside, g);
}

TEST(GrooveEditing, AppendCopiesMarksAndSliceOfTheSource) {
    Groove g = barsGroove(2);
    // Bar 1 owns entries 4 to 7, the four eights, and exactly that slice is repeated at the end.
    g.subdivisions = {4, 3, 2, 4, 8, 8, 8, 8};
    g.notes[2].probability = 0.5;
    // The marks are deliberately out of bar order: the copies go to the end and keep the relative
    // order of their sources.
    g.sticking = std::vector<StickingMark>{{1, 0, 0, Hand::left}, {0, 0, 0, Hand::right}, {1, 2, 1, Hand::right}};
    g.appendMeasure(1);
    EXPECT_EQ(g.bars, 3);
    EXPECT_EQ(g.subdivisions, (std::vector<qint64>{4, 3, 2, 4, 8, 8, 8, 8, 8, 8, 8, 8}));
    EXPECT_EQ(noteBars(g), (std::vector<qint64>{0, 0, 1, 1, 2, 2}));
    EXPECT_EQ(g.notes[4].probability, 0.5);
    EXPECT_EQ(g.notes[5].articulation, "ghost");
    EXPECT_EQ(*g.sticking, (std::vector<StickingMark>{{1, 0, 0, Hand::left}, {0, 0, 0, Hand::right},
                                                      {1, 2, 1, Hand::right}, {2, 0, 0, Hand::left},
                                                      {2, 2, 1, Hand::right}}));
}

TEST(GrooveEditing, BarLimit) {
    // Sixteen bars is the maximum, and an edit that would exceed it changes nothing, whether blank
    // or copying.
    Groove full = barsGroove(16);
    for (auto edit : std::vector<std::function<void(Groove&)>>{
             [](Groove& g) { g.appendMeasure(); }, [](Groove& g) { g.appendMeasure(0); },
             [](Groove& g) { g.insertMeasure(0, true); }, [](Groove& g) { g.insertMeasure(3, false); }}) {
        Groove g = full;
        edit(g);
        EXPECT_EQ(g, full);
    }
    Groove fifteen = barsGroove(15);
    fifteen.appendMeasure();
    EXPECT_EQ(fifteen.bars, 16);
    Groove fifteenInsert = barsGroove(15);
    fifteenInsert.insertMeasure(14, true);
    EXPECT_EQ(fifteenInsert.bars, 16);
    // 16 bars × 4 beats gives 64 entries, so the list grew together with the bar count.
    EXPECT_EQ(fifteenInsert.subdivisions.size(), 64u);
}

TEST(GrooveEditing, SixEightUsesTwoStepBeats) {
    Groove g = barsGroove(1);
    g.beats = 6;
    g.denominator = 8;
    g.subdivisions = {3, 3, 3, 3, 3, 3};
    g.appendMeasure();
    // The new bar gets the blank default for an eighth-note beat, 2 steps, and does not take over
    // the 3 of the bar before it.
    EXPECT_EQ(g.subdivisions, (std::vector<qint64>{3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2}));
    g.clearMeasure(0);
    EXPECT_EQ(g.subdivisions, std::vector<qint64>(12, 2));
    EXPECT_TRUE(g.notes.empty());
}

TEST(GrooveEditing, ClearMeasure) {
    Groove g = barsGroove(2);
    g.subdivisions = {3, 3, 3, 3, 2, 2, 2, 2};
    // This note lies in a bar the groove does not have, to show that clearing matches on the
    // stored bar number alone.
    g.notes.push_back(GrooveNote::make(DrumRole::ride, 5, 0, 0, "normal"));
    g.sticking = std::vector<StickingMark>{{5, 0, 0, Hand::left}, {1, 0, 0, Hand::right}};

    Groove outside = g;
    outside.clearMeasure(5); // no bar 5: notes and marks still go, subdivisions stay
    EXPECT_EQ(noteBars(outside), (std::vector<qint64>{0, 0, 1, 1}));
    EXPECT_EQ(*outside.sticking, (std::vector<StickingMark>{{1, 0, 0, Hand::right}}));
    EXPECT_EQ(outside.subdivisions, g.subdivisions);

    g.clearMeasure(1);
    EXPECT_EQ(noteBars(g), (std::vector<qint64>{0, 0, 5}));
    // The cleared bar goes back to the default of 4 steps per beat; bar 0 keeps its threes.
    EXPECT_EQ(g.subdivisions, (std::vector<qint64>{3, 3, 3, 3, 4, 4, 4, 4}));
    // Clearing the only marked bar leaves an empty but present list...
    g.sticking = std::vector<StickingMark>{{1, 0, 0, Hand::right}};
    g.clearMeasure(1);
    ASSERT_TRUE(g.sticking);
    EXPECT_TRUE(g.sticking->empty());
    EXPECT_EQ(g.toJson()["sticking"], common::json::Value::array());
    // ...while cycling the last mark away removes it.
    Groove c = barsGroove(1);
    // Three calls go from no mark to right, to left and back to none.
    c.cycleHand(0, 0, 0);
    c.cycleHand(0, 0, 0);
    c.cycleHand(0, 0, 0);
    EXPECT_FALSE(c.sticking);
    EXPECT_FALSE(c.toJson().contains("sticking"));
}

TEST(GrooveEditing, InsertBlankAfterFirstBar) {
    Groove g = barsGroove(2);
    g.subdivisions = {4, 4, 4, 4, 3, 3, 3, 3};
    const auto ids = std::vector<QUuid>{g.notes[0].id, g.notes[1].id, g.notes[2].id, g.notes[3].id};
    g.insertMeasure(0, false);
    EXPECT_EQ(g.bars, 3);
    // Only bars after the insertion point move up by one, and the moved notes keep their ids
    // because they are not copies.
    EXPECT_EQ(noteBars(g), (std::vector<qint64>{0, 0, 2, 2}));
    EXPECT_EQ(g.notes[2].id, ids[2]);
    EXPECT_EQ(g.subdivisions, (std::vector<qint64>{4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 3, 3}));
    // The groove had no sticking before, yet inserting leaves an empty list behind, which is then
    // written to JSON. Appending to a groove without marks leaves it unset.
    ASSERT_TRUE(g.sticking);
    EXPECT_TRUE(g.sticking->empty());
    EXPECT_EQ(g.toJson()["sticking"], common::json::Value::array());
}

TEST(GrooveEditing, InsertDuplicate) {
    Groove g = barsGroove(3);
    g.subdivisions = {4, 4, 4, 4, 2, 3, 2, 3, 4, 4, 4, 4};
    g.sticking = std::vector<StickingMark>{{2, 0, 0, Hand::left}, {1, 1, 2, Hand::right}};
    g.insertMeasure(1, true);
    EXPECT_EQ(g.bars, 4);
    // Old bar 2 becomes bar 3, then the copies of bar 1 are added at the end as bar 2. The notes
    // are therefore no longer sorted by bar, and code using them must not assume that they are.
    EXPECT_EQ(noteBars(g), (std::vector<qint64>{0, 0, 1, 1, 3, 3, 2, 2}));
    EXPECT_EQ(g.notes[6].role, DrumRole::kick);
    EXPECT_NE(g.notes[6].id, g.notes[2].id);
    EXPECT_EQ(g.subdivisions, (std::vector<qint64>{4, 4, 4, 4, 2, 3, 2, 3, 2, 3, 2, 3, 4, 4, 4, 4}));
    // Marks follow the same pattern: 2 moves to 3 in place, and the copy of the mark in bar 1
    // comes last.
    EXPECT_EQ(*g.sticking, (std::vector<StickingMark>{{3, 0, 0, Hand::left}, {1, 1, 2, Hand::right},
                                                      {2, 1, 2, Hand::right}}));
    Groove same = barsGroove(2);
    const Groove before = same;
    // An index equal to the bar count is out of range too, so this does nothing instead of adding
    // a bar at the end.
    same.insertMeasure(2, true);
    same.insertMeasure(-1, false);
    EXPECT_EQ(same, before);
}

TEST(GrooveEditing, RemoveMeasure) {
    Groove one = barsGroove(1);
    const Groove before = one;
    // A groove keeps at least one bar, so removing the only one has no effect.
    one.removeMeasure(0);
    EXPECT_EQ(one, before);

    Groove g = barsGroove(3);
    g.subdivisions = {4, 4, 4, 4, 3, 3, 3, 3, 2, 2, 2, 2};
    g.sticking = std::vector<StickingMark>{{1, 0, 0, Hand::left}, {2, 0, 0, Hand::right}, {0, 0, 0, Hand::left}};
    Groove outside = g;
    outside.removeMeasure(3);
    EXPECT_EQ(outside, g);
    g.removeMeasure(1);
    EXPECT_EQ(g.bars, 2);
    EXPECT_EQ(noteBars(g), (std::vector<qint64>{0, 0, 1, 1}));
    EXPECT_EQ(g.subdivisions, (std::vector<qint64>{4, 4, 4, 4, 2, 2, 2, 2}));
    // The mark in bar 1 is dropped and the one in bar 2 moves down to 1; the survivors keep their
    // order.
    EXPECT_EQ(*g.sticking, (std::vector<StickingMark>{{1, 0, 0, Hand::right}, {0, 0, 0, Hand::left}}));
}

TEST(GrooveEditing, CycleHand) {
    Groove g;
    g.cycleHand(0, 1, 3);
    EXPECT_EQ(*g.sticking, (std::vector<StickingMark>{{0, 1, 3, Hand::right}}));
    g.cycleHand(0, 1, 3);
    EXPECT_EQ(*g.sticking, (std::vector<StickingMark>{{0, 1, 3, Hand::left}}));
    g.cycleHand(0, 1, 3);
    EXPECT_FALSE(g.sticking);

    const Groove before = g;
    // Each cell is just outside the default grid of 1 bar, 4 beats and 4 steps. The sticking must
    // stay unset, not turn into an empty list.
    for (auto [bar, beat, step] : std::vector<std::tuple<qint64, qint64, qint64>>{
             {0, 1, 4}, {0, 1, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 4, 0}, {0, -1, 0}})
        g.cycleHand(bar, beat, step);
    EXPECT_EQ(g, before);

    // Duplicate marks at one cell collapse; other marks keep their order.
    g.sticking = std::vector<StickingMark>{{0, 0, 0, Hand::right}, {0, 2, 0, Hand::left}, {0, 0, 0, Hand::left}};
    // The first mark at the cell, right, decides the outcome, left. The duplicate disappears and
    // the result stands behind the untouched mark on beat 2.
    g.cycleHand(0, 0, 0);
    EXPECT_EQ(*g.sticking, (std::vector<StickingMark>{{0, 2, 0, Hand::left}, {0, 0, 0, Hand::left}}));
    g.cycleHand(0, 0, 0);
    EXPECT_EQ(*g.sticking, (std::vector<StickingMark>{{0, 2, 0, Hand::left}}));
}

TEST(GrooveEditing, MalformedGroovesNeverCrash) {
    const qint64 big = std::numeric_limits<qint64>::max();
    std::vector<Groove> odd;
    {
        // One groove is altered step by step and copied into the list after each change, so later
        // entries inherit earlier oddities. The subdivisions stay at the single entry 4
        // throughout.
        Groove g;
        g.subdivisions = {4}; // shorter than bars × beats
        odd.push_back(g);
        g.bars = 3;
        odd.push_back(g);
        g.beats = 0;
        odd.push_back(g);
        g.beats = -4;
        odd.push_back(g);
        g.beats = big;
        odd.push_back(g);
        g.bars = -2;
        odd.push_back(g);
        g.bars = 2;
        g.beats = 4;
        g.notes.push_back(GrooveNote::make(DrumRole::kick, big, 0, 0, "normal"));
        g.sticking = std::vector<StickingMark>{{big, 0, 0, Hand::right}};
        odd.push_back(g);
    }
    for (const Groove& start : odd) {
        for (qint64 bar : {qint64(-1), qint64(0), qint64(1), qint64(2), qint64(5), big}) {
            // Each bar number starts from a new copy, but the edits run one after another on it,
            // so later ones also meet the state left by earlier ones.
            Groove g = start;
            g.clearMeasure(bar);
            g.appendMeasure(bar);
            g.appendMeasure();
            g.insertMeasure(bar, true);
            g.insertMeasure(bar, false);
            g.removeMeasure(bar);
            g.cycleHand(bar, 0, 0);
            (void)g.activeNotes();
            (void)g.duration();
            (void)g.playbackStep(bar, 0, 0.5);
            // Two appends and two inserts can each add a bar. The bound of 4096 entries apiece
            // keeps a huge beat count from turning into a huge allocation.
            EXPECT_LE(g.subdivisions.size(), start.subdivisions.size() + 4 * 4096);
        }
    }
    // A far-out bar number is carried along without overflowing.
    Groove g = odd.back();
    // Bars after 0 move up by one, but adding one to the largest qint64 would overflow, so that
    // bar number has to stay put.
    g.insertMeasure(0, false);
    EXPECT_EQ(g.notes.back().bar, big);
}
