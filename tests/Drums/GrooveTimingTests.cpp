/*
 * Checks how a groove grid becomes timeline events, swung playback ticks, staff notes and lesson
 * text. The timeline tests fill cells, call timeline() and look up events by id, then ask
 * scheduledTick for the absolute tick after swing. Two tests hold a quicker route to the plain
 * one: makesTimeline must agree with comparing against timeline(), and TickPlacer with
 * scheduledTick. The remaining tests cover reading a hit from its content reference, staffGroove
 * and the lesson grid. Events carry plain ticks within their measure; swing enters only when they
 * are scheduled.
 */
#include "DrumsTestSupport.h"

#include "BatterloCore/Groove.h"

#include <gtest/gtest.h>

using namespace drumstest;

namespace {

std::vector<QString> eventIDs(const VTMusicalTimeline& t) {
    std::vector<QString> ids;
    for (const auto& e : t.events)
        ids.push_back(e.id);
    return ids;
}

// Returns a reference into t, so the timeline must outlive it. An absent id throws, which fails
// the test instead of leaving a dangling result; with duplicate ids the first match wins.
const VTTimelineEvent& eventWithID(const VTMusicalTimeline& t, const QString& id) {
    for (const auto& e : t.events)
        if (e.id == id)
            return e;
    throw std::runtime_error("no event " + id.toStdString());
}

} // namespace

TEST(GrooveTimeline, EventsInLaneOrderWithIdsTicksAndReferences) {
    ZaveGroove g = blankGroove({4, 4, {4}}, 2);
    auto& m1 = g.measures[0];
    // The pulse now uses three cells, but its fourth storage slot remains and can still hold a
    // hit.
    m1.subdivisions[1] = 3;
    set(m1, ZaveDrumRole::kick, 0, 2, ZaveArticulation::accent);
    set(m1, ZaveDrumRole::cym, 1, 2, ZaveArticulation::open);  // third triplet cell
    set(m1, ZaveDrumRole::cym, 1, 3, ZaveArticulation::normal); // unused fourth cell of a triplet pulse
    set(m1, ZaveDrumRole::snare, 3, 1, ZaveArticulation::ghost);
    set(g.measures[1], ZaveDrumRole::stick, 0, 0, ZaveArticulation::cross);
    // This event lies in the second measure, yet is expected first in the list below.
    g.extraEvents.push_back({"extra", VTTimelineConsumer::click, {"m2", 100}, 0, "click.beat"});

    const VTMusicalTimeline t = g.timeline();
    ASSERT_EQ(t.measures.size(), 2u);
    EXPECT_EQ(t.measures[0].subdivisionsPerPulse, (std::vector<qint64>{4, 3, 4, 4}));
    EXPECT_EQ(t.measures[0].meter, g.meter);
    // Order is extra events, then measure by measure and lane by lane, not by time: in m1 the cym
    // in pulse 1 and the snare in pulse 3 precede the kick in pulse 0. The hit in the unused
    // triplet slot produces no event. An id reads groove, measure, lane, pulse, cell.
    EXPECT_EQ(eventIDs(t), (std::vector<QString>{"extra", "groove.m1.cym.1.2", "groove.m1.snare.3.1",
                                                  "groove.m1.kick.0.2", "groove.m2.stick.0.0"}));
    const auto& kick = eventWithID(t, "groove.m1.kick.0.2");
    // A quarter pulse is 960 ticks, so one of four cells is 240 and cell 2 starts at 480.
    EXPECT_EQ(kick.position, (VTMusicalPosition{"m1", 480}));
    EXPECT_EQ(kick.consumer, VTTimelineConsumer::drums);
    EXPECT_EQ(kick.durationTicks, 0);
    EXPECT_EQ(kick.contentReference, "pwa-groove.kick.accent");
    // A triplet cell is 960 / 3 = 320 ticks, so cell 2 of pulse 1 starts at 960 + 640.
    EXPECT_EQ(eventWithID(t, "groove.m1.cym.1.2").position.tick, 960 + 640);
    EXPECT_EQ(eventWithID(t, "groove.m1.snare.3.1").contentReference, "pwa-groove.snare.ghost");
}

TEST(GrooveTimeline, EmptyGridGivesOnlyExtraEventsAndErrorsPassThrough) {
    ZaveGroove g = blankGroove();
    g.extraEvents.push_back({"x", VTTimelineConsumer::drums, {"m1", 10}, 0, "native-editor.drums.floor.hit"});
    EXPECT_EQ(g.timeline().events, g.extraEvents);

    // An extra event with the id of a generated one breaks the timeline's own check.
    set(g.measures[0], ZaveDrumRole::kick, 0, 0, ZaveArticulation::normal);
    g.extraEvents[0].id = "groove.m1.kick.0.0";
    EXPECT_EQ(outcome([&] { g.timeline(); }), "Duplicate event identity");
    // The duplicate id is still present, so the different message shows that the groove's range
    // check comes before the event identity check.
    g.tempo = 10;
    EXPECT_EQ(outcome([&] { g.timeline(); }), "Unsupported groove range");
}

TEST(GrooveTimeline, SevenEightPulseAndSwing) {
    ZaveGroove g = blankGroove({7, 8, {2, 2, 3}});
    g.swingPercent = 60;
    set(g.measures[0], ZaveDrumRole::kick, 2, 1, ZaveArticulation::normal);
    const auto t = g.timeline();
    const auto& e = eventWithID(t, "groove.m1.kick.2.1");
    // The pulse is an eighth, 480 ticks with two cells of 240. The event itself stores the unswung
    // tick 1200; at 60 % swing the second cell is scheduled at 960 + 288 = 1248.
    EXPECT_EQ(e.position.tick, 2 * 480 + 240);
    EXPECT_DOUBLE_EQ(g.scheduledTick(e, t), 2 * 480 + 480 * 0.6);
}

TEST(GrooveTimeline, SwingFractions) {
    ZaveGroove g = blankGroove();
    g.measures[0].subdivisions = {2, 3, 4, 4};
    // Must be a reference: the hits set further down change which swing applies, and fractions has
    // to see them.
    auto& m = g.measures[0];
    for (double swing : {50.0, 75.0}) {
        g.swingPercent = swing;
        const double s = swing / 100;
        // With two cells, the swing percentage is directly the position of the second one. Triplet
        // pulses ignore swing.
        EXPECT_EQ(g.fractions(m, 0), (std::vector<double>{0, s}));
        EXPECT_EQ(g.fractions(m, 1), (std::vector<double>{0, 1.0 / 3, 2.0 / 3}));
    }
    g.swingPercent = 50;
    EXPECT_EQ(g.fractions(m, 2), (std::vector<double>{0, 0.25, 0.5, 0.75}));
    g.swingPercent = 75;
    // Eighth swing moves the middle of the pulse to 0.75 and splits both parts evenly: 0.75 / 2 =
    // 0.375 and 0.75 + 0.25 / 2 = 0.875.
    EXPECT_EQ(g.fractions(m, 2), (std::vector<double>{0, 0.375, 0.75, 0.875}));

    // A stick note on cell 1 keeps eighth swing; a kick on cell 1 switches to sixteenth swing.
    set(m, ZaveDrumRole::stick, 2, 1, ZaveArticulation::cross);
    EXPECT_EQ(g.fractions(m, 2), (std::vector<double>{0, 0.375, 0.75, 0.875}));
    set(m, ZaveDrumRole::kick, 3, 3, ZaveArticulation::normal);
    // With the kick on an odd cell the middle stays at 0.5 and the swing happens inside each half.
    // At 75 % the odd cells sit two thirds into their halves: 0.5 × 2/3 = 1/3 and 0.5 + 1/3 = 5/6,
    // not at 0.375 and 0.875.
    const auto sixteenth = g.fractions(m, 3);
    ASSERT_EQ(sixteenth.size(), 4u);
    EXPECT_DOUBLE_EQ(sixteenth[1], 1.0 / 3);
    EXPECT_DOUBLE_EQ(sixteenth[2], 0.5);
    EXPECT_DOUBLE_EQ(sixteenth[3], 5.0 / 6);
    // At 50 % sixteenth swing also falls back to even spacing, so the choice of swing kind makes
    // no difference there.
    g.swingPercent = 50;
    EXPECT_EQ(g.fractions(m, 3), (std::vector<double>{0, 0.25, 0.5, 0.75}));
}

TEST(GrooveTimeline, ScheduledTicks) {
    ZaveGroove g = blankGroove({4, 4, {4}}, 2);
    g.swingPercent = 75;
    set(g.measures[1], ZaveDrumRole::cym, 1, 2, ZaveArticulation::normal);
    // Has the same plain tick as the cym hit, so the pair shows that swing moves the groove's hit
    // and leaves the click alone.
    g.extraEvents.push_back({"click", VTTimelineConsumer::click, {"m2", 960 + 480}, 0, "click.beat"});
    const auto t = g.timeline();

    // Eighth swing at 75 %: the third cell sits at 0.75 of the pulse.
    EXPECT_DOUBLE_EQ(g.scheduledTick(eventWithID(t, "groove.m2.cym.1.2"), t), 3840 + 960 + 720);
    // Scheduled ticks count from the start of the timeline: m2 begins after one 4/4 measure of 4 ×
    // 960 = 3840 ticks.
    EXPECT_DOUBLE_EQ(g.scheduledTick(eventWithID(t, "click"), t), 3840 + 960 + 480);
    // A groove event inside a cell moves to the cell's swung start.
    const VTTimelineEvent inside{"groove.m2.cym.1.2", VTTimelineConsumer::drums, {"m2", 960 + 500}, 0, "x"};
    EXPECT_DOUBLE_EQ(g.scheduledTick(inside, t), 3840 + 960 + 720);
    // A groove event in a measure the groove does not hold plays at its plain tick.
    VTMusicalTimeline other = t;
    other.measures.push_back({"m9", g.meter, {4, 4, 4, 4}});
    // The added m9 is the third measure, starting at 2 × 3840 = 7680. The groove has no grid for
    // it, so 480 stays 480 in spite of 75 % swing.
    const VTTimelineEvent foreign{"groove.m9.kick.0.2", VTTimelineConsumer::drums, {"m9", 480}, 0, "x"};
    EXPECT_DOUBLE_EQ(g.scheduledTick(foreign, other), 7680 + 480);

    // A measure's end is exclusive: 3840 is its length and therefore already outside.
    const VTTimelineEvent outside{"groove.m2.kick.9.0", VTTimelineConsumer::drums, {"m2", 3840}, 0, "x"};
    EXPECT_EQ(outcome([&] { g.scheduledTick(outside, t); }), "Position outside measure");
    const VTTimelineEvent missing{"groove.m7.kick.0.0", VTTimelineConsumer::drums, {"m7", 0}, 0, "x"};
    // For a measure absent from the timeline, the error text is just the measure id.
    EXPECT_EQ(outcome([&] { g.scheduledTick(missing, t); }), "m7");
}

TEST(GrooveTimeline, ReadingATimelineInPlaceAgreesWithBuildingIt) {
    for (const auto& [what, groove] : variedGrooves()) {
        const VTMusicalTimeline own = groove.timeline();
        // The variations below call front(), back() and pop_back() and compute size() - 1, none of
        // which is valid on an empty list, so the test must stop here.
        ASSERT_FALSE(own.events.empty()) << what;
        std::vector<std::pair<std::string, VTMusicalTimeline>> variants{{"own", own}};
        // Applies one change to a fresh copy of own, so changes never add up and a mismatch points
        // to a single field.
        const auto vary = [&](const std::string& how, const std::function<void(VTMusicalTimeline&)>& change) {
            VTMusicalTimeline t = own;
            change(t);
            variants.emplace_back(how, std::move(t));
        };
        // Extra events come first in a timeline, so the last event is a grid hit whenever the grid
        // produced one.
        const size_t last = own.events.size() - 1;
        vary("last event dropped", [&](auto& t) { t.events.pop_back(); });
        vary("event added", [&](auto& t) { t.events.push_back(t.events.front()); });
        vary("events swapped", [&](auto& t) { std::swap(t.events.front(), t.events.back()); });
        vary("id one longer", [&](auto& t) { t.events[last].id += u'0'; });
        vary("id one shorter", [&](auto& t) { t.events[last].id.chop(1); });
        vary("id of another lane", [&](auto& t) { t.events[last].id.replace(u'.', u'_'); });
        vary("reference", [&](auto& t) { t.events[last].contentReference += u'x'; });
        vary("reference lane", [&](auto& t) { t.events[last].contentReference = "pwa-groove.zz.normal"; });
        vary("tick", [&](auto& t) { t.events[last].position.tick += 1; });
        // Moves the event to the other end of the timeline's measures. With a single measure front
        // and back are the same, and the event stays where it is.
        vary("measure of an event", [&](auto& t) { t.events[last].position.measureID = t.measures.front().id == t.events[last].position.measureID ? t.measures.back().id : t.measures.front().id; });
        vary("consumer", [&](auto& t) { t.events[last].consumer = VTTimelineConsumer::click; });
        vary("duration", [&](auto& t) { t.events[last].durationTicks = 1; });
        vary("measure id", [&](auto& t) { t.measures.back().id += u'x'; });
        vary("subdivisions", [&](auto& t) { t.measures.front().subdivisionsPerPulse.front() = 3; });
        vary("meter grouping", [&](auto& t) { t.measures.front().meter.grouping = {1}; });
        vary("measure added", [&](auto& t) { t.measures.push_back(t.measures.back()); t.measures.back().id = "extra"; });
        // Keeps the leading extra events and cuts off the grid hits; this relies on the extras
        // being placed first.
        vary("extra events only", [&](auto& t) { t.events.assign(t.events.begin(), t.events.begin() + qsizetype(groove.extraEvents.size())); });
        // The expected answer is computed, not fixed to false, because a change can have no effect
        // on some grooves: swapping a lone event, or setting 3 where the pulse already has 3
        // cells.
        for (const auto& [how, t] : variants)
            EXPECT_EQ(groove.makesTimeline(t), groove.timeline() == t) << what << ", " << how;
    }
    ZaveGroove broken = blankGroove();
    broken.swingPercent = 90;
    // An invalid groove raises the same error as timeline() instead of answering false.
    EXPECT_EQ(outcome([&] { broken.makesTimeline(blankGroove().timeline()); }), "Unsupported groove range");
}

TEST(GrooveTimeline, PlacingManyEventsGivesEachOnesScheduledTick) {
    for (const auto& [what, groove] : variedGrooves()) {
        const VTMusicalTimeline t = groove.timeline();
        // One placer serves the whole timeline, so anything it keeps between calls must not alter
        // a later result.
        ZaveGroove::TickPlacer placed(groove, t);
        // EXPECT_EQ compares the ticks exactly, without the tolerance of EXPECT_DOUBLE_EQ: both
        // routes must give the identical number.
        for (const VTTimelineEvent& e : t.events)
            EXPECT_EQ(placed(e), groove.scheduledTick(e, t)) << what << ", " << e.id.toStdString();
        // Events the grid did not make: inside a cell, past the grid, in a measure the groove lacks.
        VTMusicalTimeline other = t;
        // The placer is given a timeline with one more measure than its groove, so it must handle
        // measures that have no grid.
        other.measures.push_back({"elsewhere", groove.meter, t.measures.front().subdivisionsPerPulse});
        ZaveGroove::TickPlacer placedOther(groove, other);
        const qint64 length = groove.meter.lengthTicks();
        // The measures are visited out of order (last, first, added, last again), so a placer that
        // assumed rising positions would fail. The second event uses length - 1, the last tick
        // still inside.
        const VTTimelineEvent odd[] = {
            {"groove.x", VTTimelineConsumer::drums, {t.measures.back().id, 500}, 0, "x"},
            {"groove.y", VTTimelineConsumer::drums, {t.measures.front().id, length - 1}, 0, "x"},
            {"groove.z", VTTimelineConsumer::drums, {"elsewhere", 480}, 0, "x"},
            {"plain", VTTimelineConsumer::drums, {t.measures.back().id, 700}, 0, "x"},
        };
        for (const VTTimelineEvent& e : odd)
            EXPECT_EQ(placedOther(e), groove.scheduledTick(e, other)) << what << ", " << e.id.toStdString();
        // Tick length is the first one past the measure. Errors must match those of scheduledTick
        // as well.
        const VTTimelineEvent outside{"groove.o", VTTimelineConsumer::drums, {t.measures.front().id, length}, 0, "x"};
        EXPECT_EQ(outcome([&] { placed(outside); }), "Position outside measure") << what;
        const VTTimelineEvent missing{"groove.m", VTTimelineConsumer::drums, {"m77", 0}, 0, "x"};
        EXPECT_EQ(outcome([&] { placed(missing); }), "m77") << what;
    }
}

TEST(GrooveTimeline, GridHitsAreReadFromTheirReferences) {
    using R = ZaveDrumRole;
    using A = ZaveArticulation;
    // A grid reference has exactly three parts: the prefix, a lane and an articulation, matched
    // with case. One part too many, a missing or empty part, or a changed prefix gives nullopt.
    // The native hat hit is the one accepted outside that form and reads as a normal cym; the
    // floor hit of the same family does not.
    const struct {
        const char* reference;
        std::optional<std::pair<R, A>> hit;
    } cases[] = {
        {"pwa-groove.kick.accent", std::pair{R::kick, A::accent}},
        {"pwa-groove.stick.cross", std::pair{R::stick, A::cross}},
        {"pwa-groove.cym.accentCrash", std::pair{R::cym, A::accentCrash}},
        {"native-editor.drums.hat.hit", std::pair{R::cym, A::normal}},
        {"native-editor.drums.floor.hit", std::nullopt},
        {"pwa-groove.kick.accent.extra", std::nullopt},
        {"pwa-groove.kick", std::nullopt},
        {"pwa-groove..normal", std::nullopt},
        {"pwa-groove.kick.", std::nullopt},
        {"pwa-groove.Kick.normal", std::nullopt},
        {"pwa-groove.kick.Normal", std::nullopt},
        {"pwa-grooves.kick.normal", std::nullopt},
        {"xpwa-groove.kick.normal", std::nullopt},
        {"pwa-groove.kïck.normal", std::nullopt},
        {"", std::nullopt},
    };
    // The references include a non-ASCII letter, so they are decoded as UTF-8 before parsing.
    for (const auto& c : cases)
        EXPECT_EQ(ZaveGroove::gridHit(QString::fromUtf8(c.reference)), c.hit) << c.reference;
}

TEST(GrooveNotation, StaffGroove) {
    ZaveGroove g = blankGroove({4, 4, {4}}, 2);
    g.title = "Shuffle";
    g.tempo = 96;
    g.swingPercent = 60;
    auto& m1 = g.measures[0];
    // Three different cell counts in one measure show that the note ids below don't depend on
    // them.
    m1.subdivisions = {4, 3, 2, 4};
    set(m1, ZaveDrumRole::cym, 0, 0, ZaveArticulation::normal);
    set(m1, ZaveDrumRole::cym, 0, 1, ZaveArticulation::cross);      // no note (still sounds)
    set(m1, ZaveDrumRole::cym, 0, 2, ZaveArticulation::accentCrash);
    set(m1, ZaveDrumRole::cym, 1, 1, ZaveArticulation::open);
    set(m1, ZaveDrumRole::snare, 1, 0, ZaveArticulation::open);     // no note
    set(m1, ZaveDrumRole::snare, 2, 0, ZaveArticulation::cross);
    set(m1, ZaveDrumRole::snare, 2, 3, ZaveArticulation::normal);   // unused cell of a 2-cell pulse
    set(m1, ZaveDrumRole::stick, 3, 1, ZaveArticulation::flam);
    set(g.measures[1], ZaveDrumRole::kick, 0, 0, ZaveArticulation::accent);
    set(g.measures[1], ZaveDrumRole::rack, 1, 3, ZaveArticulation::accentRide); // ride on a tom: no note

    const batterlo::Groove s = g.staffGroove();
    EXPECT_EQ(s.title, "Shuffle");
    EXPECT_EQ(s.tempo, 96);
    EXPECT_EQ(s.swing, 60);
    EXPECT_EQ(s.bars, 2);
    EXPECT_EQ(s.beats, 4);
    EXPECT_EQ(s.denominator, 4);
    EXPECT_EQ(s.grouping, (std::vector<qint64>{4}));
    EXPECT_EQ(s.showCount, true);
    // One flat list, measure after measure: 2 bars × 4 pulses = 8 entries.
    EXPECT_EQ(s.subdivisions, (std::vector<qint64>{4, 3, 2, 4, 4, 4, 4, 4}));
    EXPECT_FALSE(s.note || s.sticking || s.variationSeed || s.showToms || s.showPercussion || s.showSticking);

    struct Expected {
        batterlo::DrumRole role;
        qint64 bar, beat, step;
        const char* articulation;
        const char* id;
    };
    using R = batterlo::DrumRole;
    // Lane and articulation together pick the role: a cym becomes closed hat, open hat or crash,
    // and a cross on the snare shares its role with the stick lane. The end of the id is measure ×
    // 4096 + lane × 512 + slot + 1, where slot = pulse × 4 + cell whatever the pulse uses. The
    // stick hit in pulse 3, cell 1 thus has slot 13, though the pulses before it use only three
    // and two cells.
    const Expected expected[] = {
        {R::hatClosed, 0, 0, 0, "normal", "00000000-0000-4000-8000-000000000001"},
        {R::crash, 0, 0, 2, "accent", "00000000-0000-4000-8000-000000000003"},
        {R::hatOpen, 0, 1, 1, "open", "00000000-0000-4000-8000-000000000006"},
        {R::cross, 0, 2, 0, "cross", "00000000-0000-4000-8000-000000000609"},     // snare lane 3: 3*512+1+8
        {R::cross, 0, 3, 1, "flam", "00000000-0000-4000-8000-000000000a0e"},      // stick lane 5: 2560+1+13
        {R::kick, 1, 0, 0, "accent", "00000000-0000-4000-8000-000000001801"},     // 4096 + 4*512 + 1
    };
    // Has to stop the test on a mismatch, since the loop indexes expected by the position in
    // s.notes.
    ASSERT_EQ(s.notes.size(), std::size(expected));
    for (size_t i = 0; i < s.notes.size(); ++i) {
        const auto& n = s.notes[i];
        EXPECT_EQ(n.role, expected[i].role) << i;
        EXPECT_EQ((std::array{n.bar, n.beat, n.step}), (std::array{expected[i].bar, expected[i].beat, expected[i].step})) << i;
        EXPECT_EQ(n.articulation, expected[i].articulation) << i;
        EXPECT_EQ(n.id, QUuid::fromString(QString::fromLatin1(expected[i].id))) << i;
        EXPECT_EQ(n.probability, std::nullopt);
    }
    EXPECT_EQ(g.staffGroove().notes, s.notes); // same ids, same order, every time

    // Without hits the staff still receives its full rhythm grid, only no notes.
    const auto empty = blankGroove().staffGroove();
    EXPECT_TRUE(empty.notes.empty());
    EXPECT_EQ(empty.subdivisions, (std::vector<qint64>{4, 4, 4, 4}));
}

TEST(GrooveLessonGrid, ByteForByteLayout) {
    ZaveGrooveMeasure m = ZaveGrooveMeasure::blank("m", {4, 4, {4}});
    m.subdivisions = {4, 4, 2, 3};
    set(m, ZaveDrumRole::snare, 0, 0, ZaveArticulation::normal);
    set(m, ZaveDrumRole::snare, 0, 2, ZaveArticulation::ghost);
    set(m, ZaveDrumRole::snare, 1, 0, ZaveArticulation::accent);
    set(m, ZaveDrumRole::snare, 1, 2, ZaveArticulation::normal);
    set(m, ZaveDrumRole::snare, 2, 0, ZaveArticulation::normal);
    set(m, ZaveDrumRole::snare, 2, 2, ZaveArticulation::crash); // beyond the 2 cells in use
    for (int c = 0; c < 3; ++c)
        set(m, ZaveDrumRole::snare, 3, c, ZaveArticulation::normal);

    // A cell is three characters with a space between cells, so n cells take 4n - 1. The fullest
    // pulse sets the width for the measure, here 4 × 4 - 1 = 15; shorter pulses are padded with
    // spaces, including the last.
    EXPECT_EQ(m.lessonGridCounts().toUtf8(),
              QByteArray("1   e   &   a   | 2   e   &   a   | 3   &           | 4   tri let    "));
    // Cells in use but empty show a middle dot, while cells beyond a pulse's count stay blank.
    // That keeps the crash in pulse 2, slot 2 out of the row. Parentheses mark a ghost, and > an
    // accent.
    EXPECT_EQ(m.lessonGridRow(ZaveDrumRole::snare).toUtf8(),
              QString::fromUtf8("\u2022   \u00B7   (\u2022) \u00B7   | >   \u00B7   \u2022   \u00B7   | \u2022   \u00B7"
                                "           | \u2022   \u2022   \u2022      ")
                  .toUtf8());

    // Narrower pulses everywhere: width 4 × 3 − 1 = 11.
    ZaveGrooveMeasure triplets = ZaveGrooveMeasure::blank("t", {2, 4, {2}});
    triplets.subdivisions = {3, 2};
    set(triplets, ZaveDrumRole::cym, 1, 1, ZaveArticulation::accentCrash);
    EXPECT_EQ(triplets.lessonGridCounts(), "1   tri let | 2   &      ");
    // An accented crash takes two characters, > and the crash sign, and still fits its cell, so
    // the columns stay aligned with the counts.
    EXPECT_EQ(triplets.lessonGridRow(ZaveDrumRole::cym),
              QString::fromUtf8("\u00B7   \u00B7   \u00B7   | \u00B7   >\u2733     "));

    // Two-digit pulse numbers fill the three-character cell.
    ZaveGrooveMeasure wide = ZaveGrooveMeasure::blank("w", {11, 8, {3, 3, 3, 2}});
    // A blank 11/8 measure has two cells a pulse, hence 4 × 2 - 1 = 7 characters: "10", two
    // spaces, "&" and two more of padding.
    EXPECT_TRUE(wide.lessonGridCounts().endsWith("| 10  &   | 11  &  "));

    // A missing lane gives an empty row.
    wide.data.erase("stick");
    EXPECT_EQ(wide.lessonGridRow(ZaveDrumRole::stick), "");
}
