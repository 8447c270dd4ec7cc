// The playback plan (hits, clicks, bar windows, loops, positions) and the tempo map.

#include "support/TestSupport.h"

#include "Veltrane/Audio/ZavePlaybackPlan.h"
#include "Veltrane/Audio/ZaveTransport.h"
#include "Drums/DrumsTestSupport.h"
#include "Veltrane/Drums/ZaveGroove.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

using Hit = ZaveScheduledHit;
using V = ZavePercussionVoice;
using testsupport::outcome;

// GoogleTest finds this by argument-dependent lookup, so it sits beside the hit type in the global
// namespace and not in the unnamed one below, where that lookup would miss it. Failed comparisons
// then show tick, voice and gain instead of raw bytes.
void PrintTo(const ZaveScheduledHit& h, std::ostream* os) {
    *os << "{" << h.tick << ", " << percussionvoice::rawValue(h.voice).toStdString() << ", " << h.gain << "}";
}

namespace {

// Each beat forms its own group, and both vectors hold one entry per beat, so their lengths follow
// the numerator. The cast to size_t means the numerator must not be negative.
VTMeasure measureOf(const QString& id, qint64 numerator, qint64 denominator) {
    std::vector<qint64> grouping(size_t(numerator), 1);
    return {id, {numerator, denominator, grouping}, std::vector<qint64>(size_t(numerator), 2)};
}

// `count` measures m1, m2, … of one meter, no events.
VTMusicalTimeline timelineOf(int count, qint64 numerator = 4, qint64 denominator = 4) {
    VTMusicalTimeline t;
    // Ids count from 1, so in 4/4 measure mN starts at tick (N - 1) * 3840. The loop and position
    // tests below rely on this: m3 starts at 7680.
    for (int i = 1; i <= count; ++i)
        t.measures.push_back(measureOf(QStringLiteral("m%1").arg(i), numerator, denominator));
    return t;
}

VTTimelineEvent drum(const QString& measure, qint64 tick, const QString& reference, QString id = {}) {
    // The default id joins reference and tick but leaves out the measure. Pass an id when the same
    // reference falls on the same tick of two measures and the events must stay distinct.
    if (id.isEmpty())
        id = reference + QString::number(tick);
    return {id, VTTimelineConsumer::drums, {measure, tick}, 0, reference};
}

// Builds a plan with no groove, so events stay at their written ticks. Failures pass through to
// the caller, which the refusal tests depend on. Of the values checked through this helper, the
// tempo changes only how far a flam's grace note lies ahead.
ZavePlaybackPlan planOf(const VTMusicalTimeline& t, std::optional<VTMeasureLoop> loop = std::nullopt,
                        double tempo = 120) {
    return ZavePlaybackPlan::make(t, loop, nullptr, tempo);
}

// Keeps the plan's own order, as drumsOf does for the other voices, so comparing the result with a
// list also checks the order of the hits.
std::vector<Hit> clicksOf(const ZavePlaybackPlan& plan) {
    std::vector<Hit> out;
    for (const Hit& h : plan.hits)
        if (percussionvoice::isClick(h.voice))
            out.push_back(h);
    return out;
}

std::vector<Hit> drumsOf(const ZavePlaybackPlan& plan) {
    std::vector<Hit> out;
    for (const Hit& h : plan.hits)
        if (!percussionvoice::isClick(h.voice))
            out.push_back(h);
    return out;
}

} // namespace

TEST(PlaybackPlan, EveryMeasureClicksItsBeatsAndCountsItsGrid) {
    struct Case {
        qint64 numerator, denominator;
        std::vector<Hit> clicks;
        int grids;
    };
    // Only the first beat is accented, even though every beat is a group of its own. The grid is
    // not a fixed number of ticks: 16 grids over 3840 ticks in 4/4 make 240 each, while 8 over the
    // same length in 2/2 make 480.
    const Case cases[] = {
        {4, 4, {{0, V::accentedClick, 1}, {960, V::click, 1}, {1920, V::click, 1}, {2880, V::click, 1}}, 16},
        {6, 8,
         {{0, V::accentedClick, 1},
          {480, V::click, 1},
          {960, V::click, 1},
          {1440, V::click, 1},
          {1920, V::click, 1},
          {2400, V::click, 1}},
         12},
        {3, 4, {{0, V::accentedClick, 1}, {960, V::click, 1}, {1920, V::click, 1}}, 12},
        {2, 2, {{0, V::accentedClick, 1}, {1920, V::click, 1}}, 8},
    };
    for (const Case& c : cases) {
        const auto plan = planOf(timelineOf(1, c.numerator, c.denominator));
        const std::string meter = std::to_string(c.numerator) + "/" + std::to_string(c.denominator);
        EXPECT_EQ(plan.hits, c.clicks) << meter;
        ASSERT_EQ(plan.bars.size(), 1u) << meter;
        // The clicks are evenly spaced from tick 0, so the second click's tick is the beat length
        // and multiplying by the click count gives the bar length: 6 * 480 = 2880 in 6/8. A case
        // therefore needs at least two clicks.
        EXPECT_EQ(plan.bars[0], (ZavePlaybackPlan::BarWindow{0, double(c.clicks.size()) * (c.clicks[1].tick), 0, c.grids}))
            << meter;
        EXPECT_EQ(plan.gridsPerCycle, c.grids) << meter;
        EXPECT_FALSE(plan.repeats);
    }
}

TEST(PlaybackPlan, ALoopPlaysOnlyItsMeasuresAndRepeats) {
    const auto plan = planOf(timelineOf(5), VTMeasureLoop{"m3", "m4"});
    // Two 4/4 measures precede m3, so the range starts at 2 * 3840 and ends at 4 * 3840. The end
    // is exclusive: the click at 15360 would belong to m5.
    EXPECT_EQ(plan.range, (VTTickRange{7680, 15360}));
    EXPECT_TRUE(plan.repeats);
    EXPECT_EQ(plan.gridsPerCycle, 32);
    ASSERT_EQ(plan.bars.size(), 2u);
    // Bar windows keep the timeline's ticks but count grids from the loop's start, so m3 begins at
    // grid 0 and m4 at grid 16.
    EXPECT_EQ(plan.bars[0], (ZavePlaybackPlan::BarWindow{7680, 3840, 0, 16}));
    EXPECT_EQ(plan.bars[1], (ZavePlaybackPlan::BarWindow{11520, 3840, 16, 16}));
    const auto clicks = clicksOf(plan);
    ASSERT_EQ(clicks.size(), 8u);
    EXPECT_EQ(clicks.front().tick, 7680);
    // The last beat of m4 lies one quarter note before the range's end: 15360 - 960.
    EXPECT_EQ(clicks.back().tick, 14400);

    // Just past the loop's end lies the first beat of measure 3 again, one cycle on.
    EXPECT_EQ(plan.events(15360, 16320), (std::vector<Hit>{{15360, V::accentedClick, 1}}));
    // Spanning the wrap: the last beat of one cycle, then the first of the next.
    EXPECT_EQ(plan.events(14000, 15400), (std::vector<Hit>{{14400, V::click, 1}, {15360, V::accentedClick, 1}}));
    // Before the range nothing plays.
    EXPECT_TRUE(plan.events(0, 7680).empty());
}

TEST(PlaybackPlan, SpansThatAreEmptyOrTooLongYieldNothing) {
    const auto plan = planOf(timelineOf(2), VTMeasureLoop{"m1", "m1"});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A span includes its start and excludes its end, so equal ends hold nothing even though a
    // click lies exactly on 960. Reversed and non-finite spans also give an empty list rather than
    // a failure.
    EXPECT_TRUE(plan.events(960, 960).empty());
    EXPECT_TRUE(plan.events(1920, 960).empty());
    EXPECT_TRUE(plan.events(nan, 960).empty());
    EXPECT_TRUE(plan.events(0, inf).empty());
    // Exactly 128 cycles from the loop's start touches a 129th: refused.
    EXPECT_TRUE(plan.events(0, 128 * 3840.0).empty());
    // Ending just before the 128th cycle ends: every hit of 128 cycles.
    EXPECT_EQ(plan.events(0, 128 * 3840.0 - 1).size(), 128u * 4);

    std::vector<Hit> out;
    out.reserve(16);
    // appendEvents adds to what the vector already holds. The first call gives four clicks, the
    // second the downbeat of the next cycle at 3840. That shared edge belongs to the second span
    // alone, so adjoining spans neither repeat nor lose a hit.
    plan.appendEvents(0, 3840, out);
    plan.appendEvents(3840, 4000, out);
    EXPECT_EQ(out.size(), 5u);
}

TEST(PlaybackPlan, DrumEventsMapToVoicesAndLevels) {
    struct Case {
        const char* reference;
        // Empty when the reference makes no sound. Such an event is passed over and the plan is
        // still built, unlike an event in an unknown measure, which makes building fail.
        std::optional<Hit> hit;
    };
    // The piece picks the voice and the articulation can change it: cym is a hat by default but
    // becomes openHat, ride or crash, and snare.cross shares its voice with stick. Ghost lowers
    // the gain to 0.38 and accent raises it to 1.18.
    const Case cases[] = {
        {"native-editor.drums.kick.hit", Hit{480, V::kick, 1}},
        {"native-editor.drums.snare.hit", Hit{480, V::snare, 1}},
        {"native-editor.drums.hat.hit", Hit{480, V::hat, 1}},
        {"pwa-groove.cym.ghost", Hit{480, V::hat, 0.38}},
        {"pwa-groove.cym.open", Hit{480, V::openHat, 1}},
        {"pwa-groove.cym.accentRide", Hit{480, V::ride, 1.18}},
        {"pwa-groove.cym.crash", Hit{480, V::crash, 1}},
        {"pwa-groove.snare.accent", Hit{480, V::snare, 1.18}},
        {"pwa-groove.snare.cross", Hit{480, V::cross, 1}},
        {"pwa-groove.stick.normal", Hit{480, V::cross, 1}},
        {"pwa-groove.rack.normal", Hit{480, V::rack, 1}},
        {"pwa-groove.floor.ghost", Hit{480, V::floor, 0.38}},
        {"pwa-groove.kick.accentCrash", std::nullopt}, // no such sound on a kick
        {"pwa-groove.cym.cross", std::nullopt},
        {"pwa-groove.cym.normal.extra", std::nullopt},
        {"pwa-groove.bell.normal", std::nullopt},
        {"pwa-groove.kick.loud", std::nullopt},
        {"native-editor.drums.tom.hit", std::nullopt},
    };
    for (const Case& c : cases) {
        auto t = timelineOf(1);
        t.events.push_back(drum("m1", 480, QString::fromUtf8(c.reference)));
        const auto hits = drumsOf(planOf(t));
        const std::vector<Hit> expected = c.hit ? std::vector<Hit>{*c.hit} : std::vector<Hit>{};
        EXPECT_EQ(hits, expected) << c.reference;
    }

    // Only the drums consumer makes hits.
    auto t = timelineOf(1);
    // The reference is one that sounds as a kick for the drums consumer, so the consumer alone
    // keeps this event silent.
    t.events.push_back({"p", VTTimelineConsumer::progression, {"m1", 0}, 0, "native-editor.drums.kick.hit"});
    EXPECT_TRUE(drumsOf(planOf(t)).empty());
}

TEST(PlaybackPlan, AFlamAddsAGraceNoteAheadOfItsHit) {
    auto t = timelineOf(2);
    t.events.push_back(drum("m1", 0, "pwa-groove.snare.flam"));
    t.events.push_back(drum("m1", 960, "pwa-groove.kick.flam"));
    // The grace note lies before the loop's start: it plays at the start instead.
    t.events.push_back(drum("m2", 0, "pwa-groove.rack.flam"));

    // 120 bpm is 120 * 960 / 60 = 1920 ticks a second, and 0.028 of that is 53.76 ticks. The lead
    // is fixed in time, so in ticks it grows with the tempo.
    const double flam = 120.0 * 960 / 60 * 0.028; // 28 ms at 120 bpm
    EXPECT_NEAR(flam, 53.76, 1e-9);
    // The grace note of the flam at tick 0 is held at 0 and still comes before its main hit. The
    // one for m2 starts inside m1, at 3786.24, because the range covers both measures.
    EXPECT_EQ(drumsOf(planOf(t, std::nullopt, 120)),
              (std::vector<Hit>{{0, V::snare, 0.55}, {0, V::snare, 1}, {960 - flam, V::kick, 0.55}, {960, V::kick, 1},
                                {3840 - flam, V::rack, 0.55}, {3840, V::rack, 1}}));
    // At 60 bpm the lead is 26.88 ticks, which would put the grace note before 3840. It is held at
    // the loop's start and not moved to the end of the previous cycle. The flams in m1 are outside
    // the loop and drop out.
    EXPECT_EQ(drumsOf(planOf(t, VTMeasureLoop{"m2", "m2"}, 60)),
              (std::vector<Hit>{{3840, V::rack, 0.55}, {3840, V::rack, 1}}));
}

TEST(PlaybackPlan, HitsAtOneTickSoundInVoiceNameOrder) {
    // The events are added out of voice order on purpose. The two snare hits share tick and voice,
    // and the expected list keeps them in the order they were added, full hit before ghost, so
    // gain does not break the tie.
    auto t = timelineOf(1);
    t.events.push_back(drum("m1", 0, "native-editor.drums.snare.hit"));
    t.events.push_back(drum("m1", 0, "pwa-groove.cym.open"));
    t.events.push_back(drum("m1", 0, "native-editor.drums.kick.hit"));
    t.events.push_back(drum("m1", 0, "pwa-groove.snare.cross"));
    t.events.push_back(drum("m1", 0, "pwa-groove.snare.ghost"));
    const auto plan = planOf(t);
    std::vector<Hit> atZero;
    for (const Hit& h : plan.hits)
        if (h.tick == 0)
            atZero.push_back(h);
    EXPECT_EQ(atZero, (std::vector<Hit>{{0, V::accentedClick, 1},
                                        {0, V::cross, 1},
                                        {0, V::kick, 1},
                                        {0, V::openHat, 1},
                                        {0, V::snare, 1},
                                        {0, V::snare, 0.38}}));
}

TEST(PlaybackPlan, AGroovePlaysItsSwungPositionsAndMustMatchTheTimeline) {
    ZaveGroove groove;
    groove.id = testsupport::uuid(1);
    groove.title = "Swung";
    groove.meter = {4, 4, {1, 1, 1, 1}};
    groove.swingPercent = 75;
    groove.measures = {ZaveGrooveMeasure::blank("m1", groove.meter)};
    // The indices are beat and then slot within the beat. Slot 2 of beat 0 is written at tick 480,
    // and at 75 % swing it sounds at 0.75 * 960 = 720.
    groove.measures[0].data["cym"][0][2] = ZaveArticulation::normal;
    groove.measures[0].data["kick"][0][0] = ZaveArticulation::accent;
    const VTMusicalTimeline own = groove.timeline();

    // Eighth swing at 75 %: the off-beat hat sounds at three quarters of the beat.
    EXPECT_EQ(drumsOf(ZavePlaybackPlan::make(own, std::nullopt, &groove, 120)),
              (std::vector<Hit>{{0, V::kick, 1.18}, {720, V::hat, 1}}));

    VTMusicalTimeline edited = own;
    // With one event gone, the timeline no longer equals what the groove produces. make compares
    // the two and refuses, instead of quietly preferring one of them.
    edited.events.pop_back();
    EXPECT_EQ(outcome([&] { ZavePlaybackPlan::make(edited, std::nullopt, &groove, 120); }),
              "Groove and playback timeline disagree");
}

namespace {

// The drum hits as each event read alone places them: its voice and gain, its swung tick from
// the groove's one-at-a-time look-up, a flam's grace note ahead; sorted by tick, voice, gain.
std::vector<Hit> hitsReadOneByOne(const VTMusicalTimeline& t, const ZaveGroove& groove, VTTickRange range, double tempo) {
    std::vector<Hit> out;
    const double flam = tempo * double(kTicksPerQuarterNote) / 60 * 0.028;
    for (const VTTimelineEvent& e : t.events) {
        const auto hit = e.consumer == VTTimelineConsumer::drums ? ZaveGroove::gridHit(e.contentReference) : std::nullopt;
        // An event of another consumer, or one whose reference is not a grid hit, leaves both
        // optionals empty. The voice test below thus also guards the later reads of hit.
        const auto voice = hit ? percussionvoice::groove(hit->first, hit->second) : std::nullopt;
        const double tick = groove.scheduledTick(e, t);
        // The swung tick decides whether a hit is in range, not the written one. The grace note
        // gets no test of its own: it follows its main hit and is only held at the lower edge.
        if (!voice || tick < double(range.lower) || tick >= double(range.upper))
            continue;
        if (hit->second == ZaveArticulation::flam)
            out.push_back({std::max(double(range.lower), tick - flam), *voice, 0.55});
        out.push_back({tick, *voice, percussionvoice::gain(hit->second)});
    }
    // The list is in event order here; the comparison passes both sides through sorted().
    return out;
}

// Takes a copy, so the caller's list stays as it was. Ordering by all three fields removes
// differences in tie order, so comparing two sorted lists asks only whether they hold the same
// hits, duplicates included.
std::vector<Hit> sorted(std::vector<Hit> hits) {
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        return std::tie(a.tick, a.voice, a.gain) < std::tie(b.tick, b.voice, b.gain);
    });
    return hits;
}

} // namespace

TEST(PlaybackPlan, AGroovesHitsAreThoseOfEachEventReadAlone) {
    for (const auto& [what, groove] : drumstest::variedGrooves()) {
        const VTMusicalTimeline t = groove.timeline();
        // The whole timeline, the second measure to the last, and the second measure alone. Each
        // groove therefore needs at least two measures.
        const std::optional<VTMeasureLoop> loops[] = {
            std::nullopt, VTMeasureLoop{t.measures[1].id, t.measures.back().id}, VTMeasureLoop{t.measures[1].id, t.measures[1].id}};
        for (const auto& loop : loops)
            for (double tempo : {60.0, 174.0}) {
                const ZavePlaybackPlan plan = ZavePlaybackPlan::make(t, loop, &groove, tempo);
                EXPECT_EQ(sorted(drumsOf(plan)), sorted(hitsReadOneByOne(t, groove, plan.range, tempo)))
                    << what << (loop ? ", looped" : "") << " at " << tempo;
                // Two empty lists would also compare equal, so this makes sure the check above had
                // hits to compare. It requires an audible hit in the second measure of every
                // groove, as one loop covers nothing else.
                EXPECT_FALSE(drumsOf(plan).empty()) << what;
                // The same as a plan without the groove except for the drums' swung places.
                const ZavePlaybackPlan unswung = ZavePlaybackPlan::make(t, loop, nullptr, tempo);
                EXPECT_EQ(clicksOf(plan), clicksOf(unswung)) << what;
                EXPECT_EQ(plan.bars, unswung.bars) << what;
                EXPECT_EQ(plan.range, unswung.range) << what;
            }
    }
}

TEST(PlaybackPlan, BuildingRefusesBrokenInput) {
    auto unknown = timelineOf(2);
    unknown.events.push_back(drum("m9", 0, "native-editor.drums.kick.hit"));
    auto badMeter = timelineOf(1);
    badMeter.measures[0].meter.denominator = 3;
    struct Case {
        const char* what;
        VTMusicalTimeline timeline;
        std::optional<VTMeasureLoop> loop;
        bool fails;
    };
    // The last case is the control: a loop that starts and ends on the same measure is valid, so a
    // check that refused equal ends would show up here.
    const Case cases[] = {
        {"reversed loop", timelineOf(3), VTMeasureLoop{"m3", "m1"}, true},
        {"loop over an unknown measure", timelineOf(3), VTMeasureLoop{"m1", "m7"}, true},
        {"event in an unknown measure", unknown, std::nullopt, true},
        {"invalid meter", badMeter, std::nullopt, true},
        {"one-measure loop", timelineOf(3), VTMeasureLoop{"m2", "m2"}, false},
    };
    // outcome gives "ok" when the call returns and the failure's message otherwise. The table
    // accepts any message; only the reversed loop has its wording pinned below.
    for (const Case& c : cases)
        EXPECT_EQ(outcome([&] { planOf(c.timeline, c.loop); }) != "ok", c.fails) << c.what;
    EXPECT_EQ(outcome([&] { planOf(timelineOf(3), VTMeasureLoop{"m3", "m1"}); }), "Reversed loop");
}

TEST(PlaybackPlan, PositionsEndWithAOneShotRangeAndWrapInALoop) {
    auto t = timelineOf(2);
    // m3 starts at 7680 and ends at 10560, which is the first tick without a position.
    t.measures.push_back(measureOf("m3", 6, 8)); // 2880 ticks, 12 grids
    const auto once = planOf(t);
    EXPECT_EQ(once.position(0), (VTMusicalPosition{"m1", 0}));
    // Ticks within the measure are rounded down: 4000.7 - 3840 = 160.7 gives 160.
    EXPECT_EQ(once.position(4000.7), (VTMusicalPosition{"m2", 160}));
    EXPECT_EQ(once.position(10559), (VTMusicalPosition{"m3", 2879}));
    EXPECT_FALSE(once.position(10560));
    EXPECT_FALSE(once.position(-1));
    EXPECT_FALSE(once.position(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(once.harmonyPosition(10560));

    using HP = ZavePlaybackPlan::HarmonyPosition;
    // The values are bars elapsed, grids elapsed, the whole grid within the bar, and that bar's
    // grid count. The first two keep their fractions.
    EXPECT_EQ(once.harmonyPosition(0), (HP{0, 0, 0, 16}));
    EXPECT_EQ(once.harmonyPosition(3839), (HP{3839.0 / 3840, 3839.0 / 3840 * 16, 15, 16}));
    EXPECT_EQ(once.harmonyPosition(3840 + 1920), (HP{1.5, 24, 8, 16}));
    // Halfway through the 6/8 bar is 1440 / 240 = 6 grids in. The two bars before it add 32, for
    // 38 in all.
    EXPECT_EQ(once.harmonyPosition(7680 + 1440), (HP{2.5, 32 + 6, 6, 12}));

    const auto looped = planOf(t, VTMeasureLoop{"m2", "m3"});
    EXPECT_FALSE(looped.position(3839));
    EXPECT_FALSE(looped.harmonyPosition(3839));
    EXPECT_EQ(looped.position(3840), (VTMusicalPosition{"m2", 0}));
    // Two cycles of 6720 ticks on, halfway through m3.
    const double x = 3840 + 2 * 6720 + 3840 + 1440;
    // x is 22560. One cycle is 3840 + 2880 = 6720 ticks, so taking off the loop's start and two
    // cycles leaves 5280, which is 1440 into m3.
    EXPECT_EQ(looped.position(x), (VTMusicalPosition{"m3", 1440}));
    // position wraps, but the harmony totals go on counting through the cycles: two cycles of 2
    // bars and 28 grids, plus 1.5 bars and 22 grids, give 5.5 bars and 78 grids.
    EXPECT_EQ(looped.harmonyPosition(x), (HP{2 * 2 + 1.5, 2 * 28 + 16 + 6, 6, 12}));

}

TEST(TempoMap, ATempoChangeKeepsThePositionAndMovesItsSpeed) {
    auto clock = ZaveTransport::make(10, 3840, 120); // 1920 ticks a second from 10 s on
    EXPECT_EQ(clock.tick(9), 3840);                  // before the run: time does not run backwards
    EXPECT_EQ(clock.tick(11), 3840 + 1920);

    const double before = clock.tick(12.25);
    clock.setTempo(100, 12.25);
    // Exact equality holds only if the new segment starts from the tick already reached, 3840 +
    // 2.25 * 1920 = 8160. Recomputing the past at the new tempo would make playback jump.
    EXPECT_EQ(clock.tick(12.25), before);
    EXPECT_DOUBLE_EQ(clock.tick(13.25), before + 1600);
    EXPECT_EQ(clock.tick(11), 3840 + 1920); // the past keeps its tempo
    EXPECT_EQ(clock.bpm(12), 120);
    // A segment includes its first instant, so the new tempo already applies at 12.25. Before the
    // run there is no tempo at all, although tick still answers with the starting tick.
    EXPECT_EQ(clock.bpm(12.25), 100);
    EXPECT_FALSE(clock.bpm(9));
    // The inverse lands on the same times.
    for (double s : {10.0, 11.5, 12.25, 14.0})
        EXPECT_DOUBLE_EQ(clock.seconds(clock.tick(s)), s) << s;

    // A later change dated earlier replaces the one it overtakes.
    const double at12 = clock.tick(12);
    clock.setTempo(60, 12);
    // The change at 12.25 is dropped because the new one starts before it. What remains is the
    // first segment and one from second 12 at tick 3840 + 2 * 1920 = 7680.
    ASSERT_EQ(clock.segments.size(), 2u);
    EXPECT_EQ(clock.segments[1], (ZaveTransport::Segment{12, at12, 60}));
}

TEST(TempoMap, OutOfRangeTemposAndEarlyChangesAreIgnored) {
    const auto start = ZaveTransport::make(5, 0, 92);
    // The limits are 30 and 240, both included, as the two accepted changes at the end show. A
    // refused tempo leaves the transport equal to its starting state, with no segment added.
    for (double bpm : {29.9, 241.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        auto clock = start;
        clock.setTempo(bpm, 6);
        EXPECT_EQ(clock, start) << bpm;
    }
    auto clock = start;
    clock.setTempo(100, 4.99);
    EXPECT_EQ(clock, start);
    clock.setTempo(30, 6);
    clock.setTempo(240, 7);
    EXPECT_EQ(clock.segments.size(), 3u);
}

TEST(TempoMap, PruningKeepsEveryLaterTick) {
    auto clock = ZaveTransport::make(0, 0, 120);
    clock.setTempo(60, 1);
    clock.setTempo(180, 2);
    clock.setTempo(90, 3);
    const auto ticks = [&] {
        std::vector<double> out;
        // Steps of 0.25 are exact in binary, so both calls sample identical times, and these lie
        // on both sides of the change at second 3.
        for (double s = 2.5; s < 5; s += 0.25)
            out.push_back(clock.tick(s));
        return out;
    };
    const auto before = ticks();
    clock.prune(2.5);
    // The segments from 0 and 1 ended by 2.5 and go. The one from 2 began earlier but is still in
    // force then, so it must stay: it carries the tick, 2880, from which later positions are
    // counted.
    EXPECT_EQ(clock.segments.size(), 2u);
    EXPECT_EQ(clock.segments.front().seconds, 2);
    EXPECT_EQ(ticks(), before);
    clock.prune(0); // nothing ended before the first segment
    EXPECT_EQ(clock.segments.size(), 2u);
}
