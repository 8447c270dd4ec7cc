/*
 * Checks musical time from the smallest part up: meters, measures and their cell grids, then
 * timelines, loops over measures, the JSON form and the fixture's timeline. Small factories build
 * the values, and validation failures go through outcome(), which turns a raised fidelity error
 * into text to compare with the expected message. The expected ticks follow from 960 per quarter
 * note, so a 4/4 measure is 3840 long. Where a value breaks several rules, the expected text fixes
 * which rule is checked first.
 */
#include "Veltrane/Model/VTMusicalTimeline.h"
#include "Common/Json.h"
#include "Veltrane/Model/ZaveFixture.h"

#include "SessionTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Builds the measure without validating it, which lets the tests make broken measures as easily as
// sound ones.
VTMeasure measure(const QString& id, qint64 num, qint64 den, std::vector<qint64> grouping, std::vector<qint64> subs) {
    return {id, {num, den, std::move(grouping)}, std::move(subs)};
}

// Four groups of one pulse, each pulse split into four: 16 cells of 240 ticks, 3840 in all.
VTMeasure fourFour(const QString& id) { return measure(id, 4, 4, {1, 1, 1, 1}, {4, 4, 4, 4}); }

VTMusicalTimeline twoBars() { return {{fourFour("measure-1"), fourFour("measure-2")}, {}}; }

// The default duration of 0 makes the event a point, which is valid even on the timeline's last
// tick.
VTTimelineEvent hit(const QString& id, const QString& measureID, qint64 tick, qint64 duration = 0) {
    return {id, VTTimelineConsumer::drums, {measureID, tick}, duration, QStringLiteral("native-editor.drums.kick.hit")};
}

using sessiontest::outcome;

} // namespace

TEST(VTMeter, ValidationRulesInOrder) {
    // Some rows break more than one rule, so they also fix the order. 33 groups of one do not fill
    // 32 pulses either, yet the group count is what gets reported; {4, 4, {33}} fails on the group
    // itself before the sum is compared. {0, 4} adds up to 4 and is still refused, since a group
    // cannot be empty.
    struct Case {
        VTMeter meter;
        const char* expected;
    } cases[] = {
        {{32, 16, {32}}, "ok"},
        {{7, 8, {2, 2, 3}}, "ok"},
        {{33, 4, {33}}, "Meter numerator out of representable range"},
        {{0, 4, {1}}, "Meter numerator out of representable range"},
        {{4, 3, {4}}, "Unsupported denominator"},
        {{4, 1, {4}}, "Unsupported denominator"},
        {{4, 32, {4}}, "Unsupported denominator"},
        {{4, 4, {}}, "Invalid grouping"},
        {{4, 4, {0, 4}}, "Invalid grouping"},
        {{4, 4, {33}}, "Invalid grouping"},
        {{6, 8, {3, 3, 1}}, "Grouping must fill the measure"},
        {{7, 8, {3, 3}}, "Grouping must fill the measure"},
        {{32, 4, std::vector<qint64>(33, 1)}, "Too many groups"},
        // The numerator is checked before the denominator.
        {{40, 3, {}}, "Meter numerator out of representable range"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outcome([&] { c.meter.validate(); }), QString::fromUtf8(c.expected))
            << c.meter.numerator << "/" << c.meter.denominator;
}

TEST(VTMeasure, ValidationAndLengths) {
    // Subdivisions are counted per pulse, not per group: 4/4 needs four entries even when its
    // grouping is the single group {4}.
    EXPECT_EQ(outcome([] { measure("m", 4, 4, {4}, {4, 4, 4}).validate(); }), "Missing pulse subdivisions");
    EXPECT_EQ(outcome([] { measure("m", 4, 4, {4}, {4, 1, 4, 4}).validate(); }), "Unverified subdivision");
    EXPECT_EQ(outcome([] { measure("m", 4, 4, {4}, {4, 6, 4, 4}).validate(); }), "Unverified subdivision");
    EXPECT_EQ(outcome([] { measure("", 4, 4, {4}, {4, 4, 4, 4}).validate(); }), "Missing measure identity");
    // The meter is checked before the identity.
    EXPECT_EQ(outcome([] { measure("", 4, 5, {4}, {4, 4, 4, 4}).validate(); }), "Unsupported denominator");

    // An eighth-note pulse is 480 ticks, so six give 2880. Three cells per pulse make 18 cells of
    // 160 ticks, and cell 3 opens the second pulse at 480.
    const auto sixEight = measure("m", 6, 8, {3, 3}, {3, 3, 3, 3, 3, 3}).wholeMeasure();
    EXPECT_EQ(sixEight.durationTicks, 2880);
    EXPECT_EQ(sixEight.cells.size(), 18u);
    EXPECT_EQ(sixEight.cells[1].startTick, 160);
    EXPECT_EQ(sixEight.cells[3].startTick, 480); // second pulse
}

TEST(VTMeasure, WholeMeasureGridOfSevenEight) {
    const auto grid = measure("m", 7, 8, {2, 2, 3}, {2, 2, 2, 2, 2, 2, 2}).wholeMeasure();
    ASSERT_EQ(grid.cells.size(), 14u);
    // Walks the cells with a running end, so a gap or an overlap fails at the cell where it
    // starts. The last end must equal the measure's length, 14 x 240 = 3360.
    qint64 expectedStart = 0;
    for (const auto& cell : grid.cells) {
        EXPECT_EQ(cell.startTick, expectedStart);
        EXPECT_EQ(cell.endTick - cell.startTick, 240);
        expectedStart = cell.endTick;
        // Grouping {2, 2, 3} starts groups at pulses 0, 2 and 4, and just the first cell of such a
        // pulse carries the mark.
        const bool groupStart = cell.subdivision == 0 && (cell.pulse == 0 || cell.pulse == 2 || cell.pulse == 4);
        EXPECT_EQ(cell.beginsGroup, groupStart) << cell.pulse << "." << cell.subdivision;
    }
    EXPECT_EQ(expectedStart, grid.durationTicks);

    // Tick 250 falls in 240 to 480, the second cell of pulse 0; tick 500 is past 480 and so
    // belongs to pulse 1. Ends are exclusive: the measure's full length finds no cell, and neither
    // does another measure's id or an absent position.
    EXPECT_EQ(grid.cell(VTMusicalPosition{"m", 250})->subdivision, 1);
    EXPECT_EQ(grid.cell(VTMusicalPosition{"m", 500})->pulse, 1);
    EXPECT_FALSE(grid.cell(VTMusicalPosition{"m", grid.durationTicks}).has_value());
    EXPECT_FALSE(grid.cell(VTMusicalPosition{"other", 0}).has_value());
    EXPECT_FALSE(grid.cell(std::nullopt).has_value());
}

TEST(VTMusicalTimeline, TickArithmetic) {
    const auto t = twoBars();
    // Measures lie end to end: measure-2 starts at 3840, so its tick 100 is 3940 overall. Tick
    // 3840 is refused in measure-1 because it is already the first tick of measure-2.
    EXPECT_EQ(t.absoluteTick({"measure-2", 100}), 3940);
    EXPECT_EQ(t.durationTicks(), 7680);
    EXPECT_EQ(outcome([&] { t.validate(VTMusicalPosition{"measure-1", 0}); }), "ok");
    EXPECT_EQ(outcome([&] { t.validate(VTMusicalPosition{"measure-1", 3840}); }), "Position outside measure");
    EXPECT_EQ(outcome([&] { t.validate(VTMusicalPosition{"measure-1", -1}); }), "Position outside measure");
    EXPECT_EQ(outcome([&] { t.absoluteTick({"nowhere", 0}); }), "unknown:nowhere");
}

TEST(VTMusicalTimeline, ValidationRulesInOrder) {
    auto withEvents = [](std::vector<VTTimelineEvent> events) {
        auto t = twoBars();
        t.events = std::move(events);
        return t;
    };
    // The ids must differ, or the 1024-measure case would fail on the duplicate check instead of
    // passing. The extra measure has its own id too, so its list is wrong in its count alone.
    std::vector<VTMeasure> many(1024, fourFour("x"));
    for (size_t i = 0; i < many.size(); ++i)
        many[i].id = QString::number(i);
    auto tooMany = many;
    tooMany.push_back(fourFour("extra"));
    VTTimelineEvent noReference = hit("a", "measure-1", 0);
    noReference.contentReference.clear();

    // Two rows fix the order of the checks. The second measure "a" fails on its denominator 3, so
    // a measure is validated before its id is compared; two events with empty ids fail as
    // duplicates, so identity is checked before provenance. An event may end exactly at the
    // timeline's end: 3840 + 3839 + 1 = 7680 passes, and one tick more does not.
    struct Case {
        const char* name;
        VTMusicalTimeline timeline;
        const char* expected;
    } cases[] = {
        {"no measures", {}, "Invalid measure count"},
        {"1024 measures", {many, {}}, "ok"},
        {"1025 measures", {tooMany, {}}, "Invalid measure count"},
        {"invalid before duplicate", {{fourFour("a"), measure("a", 4, 3, {4}, {4, 4, 4, 4})}, {}}, "Unsupported denominator"},
        {"duplicate measure", {{fourFour("a"), fourFour("a")}, {}}, "Duplicate measure identity"},
        {"duplicate empty event ids", withEvents({hit("", "measure-1", 0), hit("", "measure-1", 1)}), "Duplicate event identity"},
        {"empty event id", withEvents({hit("", "measure-1", 0)}), "Missing event provenance"},
        {"empty reference", withEvents({noReference}), "Missing event provenance"},
        {"unknown measure", withEvents({hit("a", "gone", 0)}), "unknown:gone"},
        {"outside measure", withEvents({hit("a", "measure-1", 3840)}), "Position outside measure"},
        {"last tick", withEvents({hit("a", "measure-2", 3839)}), "ok"},
        {"ends at the end", withEvents({hit("a", "measure-2", 3839, 1)}), "ok"},
        {"one tick beyond", withEvents({hit("a", "measure-2", 3839, 2)}), "Event beyond timeline"},
        {"negative duration", withEvents({hit("a", "measure-1", 0, -1)}), "Event beyond timeline"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outcome([&] { c.timeline.validate(); }), QString::fromUtf8(c.expected)) << c.name;
}

TEST(VTMeasureLoop, TickRanges) {
    // The lengths are 3840, 2880 and 3840, so b covers 3840 to 6720 and the loop from a to c ends
    // at 10560. The last measure is part of the loop, and the range ends on the tick after it.
    VTMusicalTimeline t{{fourFour("a"), measure("b", 6, 8, {3, 3}, {2, 2, 2, 2, 2, 2}), fourFour("c")}, {}};
    EXPECT_EQ((VTMeasureLoop{"b", "b"}.tickRange(t)), (VTTickRange{3840, 6720}));
    EXPECT_EQ((VTMeasureLoop{"a", "c"}.tickRange(t)), (VTTickRange{0, 10560}));
    EXPECT_EQ(outcome([&] { VTMeasureLoop{"c", "a"}.tickRange(t); }), "Reversed loop");
    EXPECT_EQ(outcome([&] { VTMeasureLoop{"x", "a"}.tickRange(t); }), "unknown:x");
    EXPECT_EQ(outcome([&] { VTMeasureLoop{"a", "y"}.tickRange(t); }), "unknown:y");
}

TEST(VTMusicalTimeline, ReplacingEditingGrid) {
    // The measure to replace is found by its id, and the result is a new timeline; the original
    // must keep its own grid.
    const auto original = twoBars();
    auto finer = fourFour("measure-2");
    finer.subdivisionsPerPulse = {3, 3, 2, 4};
    const auto changed = original.replacingEditingGrid(finer);
    EXPECT_EQ(changed.measures[1].subdivisionsPerPulse, (std::vector<qint64>{3, 3, 2, 4}));
    EXPECT_EQ(original.measures[1].subdivisionsPerPulse, (std::vector<qint64>{4, 4, 4, 4}));

    // Only the subdivisions may change this way. One variant alters just the grouping and another
    // just the denominator, and both are refused; the third keeps the meter but has three entries
    // for four pulses.
    auto otherGrouping = fourFour("measure-2");
    otherGrouping.meter.grouping = {2, 2};
    auto otherDenominator = measure("measure-2", 4, 8, {1, 1, 1, 1}, {4, 4, 4, 4});
    auto badGrid = fourFour("measure-2");
    badGrid.subdivisionsPerPulse = {4, 4, 4};
    EXPECT_EQ(outcome([&] { original.replacingEditingGrid(otherGrouping); }), "Meter change needs explicit lossless migration");
    EXPECT_EQ(outcome([&] { original.replacingEditingGrid(otherDenominator); }), "Meter change needs explicit lossless migration");
    EXPECT_EQ(outcome([&] { original.replacingEditingGrid(badGrid); }), "Missing pulse subdivisions");
    EXPECT_EQ(outcome([&] { original.replacingEditingGrid(fourFour("zz")); }), "unknown:zz");
}

TEST(VTMusicalTimeline, JsonRoundTripAndStrictKeys) {
    const auto& t = ZaveFixture::timeline();
    const auto json = common::json::write(t.toJson());
    EXPECT_EQ(VTMusicalTimeline::fromJson(common::json::parse(json)), t);
    EXPECT_NE(json.find("\"consumer\":\"drums\""), std::string::npos);

    // Each edit starts from a fresh toJson(), so one broken key or value cannot hide the next.
    auto missing = t.toJson();
    missing["measures"][0].erase("subdivisionsPerPulse");
    EXPECT_THROW(VTMusicalTimeline::fromJson(missing), common::DecodingError);
    auto badConsumer = t.toJson();
    badConsumer["events"][0]["consumer"] = "bass";
    EXPECT_THROW(VTMusicalTimeline::fromJson(badConsumer), common::DecodingError);
    // Reading does not validate: an invalid meter decodes.
    auto invalidMeter = t.toJson();
    invalidMeter["measures"][0]["meter"]["denominator"] = 3;
    EXPECT_NO_THROW(VTMusicalTimeline::fromJson(invalidMeter));
}

TEST(ZaveFixture, InitialTimeline) {
    const auto& t = ZaveFixture::timeline();
    EXPECT_NO_THROW(t.validate());
    EXPECT_EQ(t.measures.size(), 3u);
    EXPECT_EQ(t.events.size(), 36u);
    EXPECT_EQ(t.durationTicks(), 11520);
    EXPECT_EQ(t.measures[2].subdivisionsPerPulse, (std::vector<qint64>{2, 3, 4, 2}));
    const auto it = std::find_if(t.events.begin(), t.events.end(),
                                 [](const VTTimelineEvent& e) { return e.id == "measure-2-Snare-2880"; });
    // Stops the test when the id is absent, since the lines below read through the iterator.
    ASSERT_NE(it, t.events.end());
    // The event's own tick counts from the start of measure-2, hence 3840 + 2880 = 6720.
    EXPECT_EQ(t.absoluteTick(it->position), 6720);
    EXPECT_EQ(it->contentReference, "native-editor.drums.snare.hit");
    EXPECT_EQ(t.events.front().id, "measure-1-Kick-0");
    EXPECT_EQ(t.events.back().id, "measure-3-Hat-3360");
    EXPECT_EQ(t.events[2].id, "measure-1-Snare-960");
}
