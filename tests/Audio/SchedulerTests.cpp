// The render-ahead scheduler: its arithmetic, one render step of the five layers, and the
// timing loop on the null device and virtual time (start, feeding, reports, loops, tempo
// changes, stalls, the keyboard gate).

#include "support/TestSupport.h"

#include "AudioTestSupport.h"
#include "NullEngineSupport.h"
#include "SchedulerTestSupport.h"
#include "support/AllocationCounter.h"

#include "Veltrane/Audio/ZaveAudioGraph.h"
#include "Veltrane/Audio/ZaveAudioScheduler.h"
#include "Veltrane/Audio/ZaveKitDecoder.h"
#include "Veltrane/Audio/ZaveSchedulerMath.h"
#include "Veltrane/Audio/ZaveStepRenderer.h"
#include "Veltrane/Drums/ZaveGrooveStyle.h"

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <set>

namespace schedulertest {

using schedulersupport::measureOf;
using schedulersupport::timelineOf;
using schedulersupport::layerOf;
using schedulersupport::mixerOf;
using schedulersupport::everyLayer;
using schedulersupport::impulses;
using schedulersupport::impulseOf;
using schedulersupport::contentOf;
constexpr double kRate = 48000;
using V = ZavePercussionVoice;

// ---- Arithmetic ----

TEST(SchedulerMath, WhichLayersSound) {
    auto soloed = [](VTAudioLayer l) {
        l.soloed = true;
        return l;
    };
    auto disabled = [](VTAudioLayer l) {
        l.enabled = false;
        return l;
    };
    auto muted = [](VTAudioLayer l) {
        l.muted = true;
        return l;
    };
    struct Case {
        const char* what;
        VTMixer mixer;
        std::array<bool, 5> audible; // drums, click, drone, progression, strum
    };
    const Case cases[] = {
        {"no layers", VTMixer{}, {false, false, false, false, false}},
        {"all", everyLayer(), {true, true, true, true, true}},
        {"muted drums, silent click",
         VTMixer{{muted(layerOf(VTLayerKind::drums)), layerOf(VTLayerKind::click, 0), layerOf(VTLayerKind::drone)}},
         {false, false, true, false, false}},
        {"a soloed layer at level 0 is silent and silences the rest",
         VTMixer{{soloed(layerOf(VTLayerKind::drums, 0)), layerOf(VTLayerKind::click)}},
         {false, false, false, false, false}},
        {"a soloed but disabled layer silences nothing",
         VTMixer{{disabled(soloed(layerOf(VTLayerKind::drums))), layerOf(VTLayerKind::click)}},
         {false, true, false, false, false}},
        {"soloing the keyboard silences nothing",
         VTMixer{{soloed(layerOf(VTLayerKind::keyboard)), layerOf(VTLayerKind::strum)}},
         {false, false, false, false, true}},
        {"solo", VTMixer{{layerOf(VTLayerKind::drums), soloed(layerOf(VTLayerKind::progression))}},
         {false, false, false, true, false}},
        {"any layer of the kind may sound",
         VTMixer{{muted(layerOf(VTLayerKind::drone)), layerOf(VTLayerKind::drone, 0.5)}},
         {false, false, true, false, false}},
    };
    for (const auto& c : cases)
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_EQ(schedulermath::audible(c.mixer, schedulermath::layers[i]), c.audible[i]) << c.what << ", layer " << i;
}

TEST(SchedulerMath, VisualStateOfAPosition) {
    const auto idle = schedulermath::visualState(0, std::nullopt, 92, std::nullopt);
    EXPECT_EQ(idle, ZaveRhythmVisualState::idle());

    ZavePlaybackPlan::HarmonyPosition h{5.999, 95.9, 15, 16};
    const auto state = schedulermath::visualState(12.5, h, 120, schedulermath::StrumContact{12.25, true});
    EXPECT_EQ(state.heardSeconds, 12.5);
    EXPECT_EQ(state.bar, 5.999);
    EXPECT_EQ(state.masterPhase, 95.9);
    EXPECT_EQ(state.beat, 3);
    EXPECT_DOUBLE_EQ(state.gridSeconds, 0.125);
    EXPECT_EQ(state.strumContactSeconds, 12.25);
    EXPECT_TRUE(state.strumUp);
    h.bar = 2.25;
    EXPECT_EQ(schedulermath::visualState(1, h, 60, std::nullopt).beat, 1);
}

TEST(SchedulerMath, TheKeyboardGateOpensWithItsAttackAndClosesQuickly) {
    // One time constant in: 1 − 1/e of the way.
    const double e = 1 - std::exp(-1.0);
    EXPECT_NEAR(schedulermath::gateLevel(0.0001, true, 0, 0.0025), 0.0001 + 0.9999 * e, 1e-12);
    EXPECT_NEAR(schedulermath::gateLevel(0.0001, true, 100, 0.0875), 0.0001 + 0.9999 * e, 1e-12);
    EXPECT_NEAR(schedulermath::gateLevel(1, false, 100, 0.0025), 1 - 0.9999 * e, 1e-12);
    // No time, or time running backwards, changes nothing.
    EXPECT_DOUBLE_EQ(schedulermath::gateLevel(0.3, true, 18, 0), 0.3);
    EXPECT_DOUBLE_EQ(schedulermath::gateLevel(0.3, false, 18, -1), 0.3);
}

// ---- One render step ----

struct StepFixture : testing::Test {
    StepFixture() : graph(kRate), renderer(graph) { graph.installPercussion(impulses(kRate)); }

    // Renders the next `seconds` of `content` in steps of the given sizes (cycled), as the
    // scheduler does from an origin at host time 0, and returns each layer's frames end to end.
    std::array<std::vector<float>, 5> renderRun(const ZaveStepRenderer::Content& content, double seconds,
                                                const std::vector<std::uint32_t>& steps = {1920}) {
        if (!clock)
            clock = ZaveTransport::make(0, double(content.plan.range.lower), 120);
        std::array<std::vector<float>, 5> out;
        const auto end = frame + std::int64_t(std::llround(seconds * kRate));
        for (std::size_t i = 0; frame < end; ++i) {
            const auto n = std::uint32_t(std::min<std::int64_t>(steps[i % steps.size()], end - frame));
            const auto buffers = renderer.render(content, *clock, 0, frame, n, clock->tick(double(frame) / kRate),
                                                 clock->tick(double(frame + n) / kRate));
            for (std::size_t l = 0; l < 5; ++l) {
                EXPECT_EQ(buffers[l]->frameLength(), n) << "layer " << l;
                out[l].insert(out[l].end(), buffers[l]->channel(0), buffers[l]->channel(0) + n);
            }
            frame += n;
        }
        return out;
    }

    ZaveAudioGraph graph;
    ZaveStepRenderer renderer;
    std::optional<ZaveTransport> clock;
    std::int64_t frame = 0;
};

// Frames holding sound, with their values.
std::vector<std::pair<std::int64_t, float>> soundsIn(const std::vector<float>& x) {
    std::vector<std::pair<std::int64_t, float>> out;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i] != 0)
            out.emplace_back(std::int64_t(i), x[i]);
    return out;
}

TEST_F(StepFixture, AStartingGrooveWithClickLandsEveryOnsetOnItsSample) {
    // Two bars of the straight style at 120 bpm, played from its own grid.
    ZaveGroove groove;
    groove.id = QUuid::createUuid();
    groove.title = QStringLiteral("Straight");
    groove.meter = {4, 4, {1, 1, 1, 1}};
    for (int m = 0; m < 2; ++m)
        groove.measures.push_back(groovestyles::measure(ZaveGrooveStyle::straight, QStringLiteral("bar%1").arg(m),
                                                        groove.meter, 0.6, m));
    const auto timeline = groove.timeline();
    const auto plan = ZavePlaybackPlan::make(timeline, std::nullopt, &groove, 120);

    // Steps of uneven length, as late timers make them.
    const auto layers = renderRun(contentOf(plan, everyLayer()), 4.2, {1920, 1933, 14400, 1907, 2400, 1});

    // Expected from the grid: bar m, pulse p, cell c of four sounds at (m × 4 + p + c / 4) beats.
    std::set<std::int64_t> expectedDrums;
    for (std::size_t m = 0; m < groove.measures.size(); ++m)
        for (ZaveDrumRole role : grooveroles::allCases)
            for (qint64 p = 0; p < 4; ++p)
                for (qint64 c = 0; c < 4; ++c)
                    if (const auto cell = groove.measures[m].cell(role, p, c)) {
                        ASSERT_NE(*cell, ZaveArticulation::flam); // a flam would add a grace note
                        if (percussionvoice::groove(role, *cell))
                            expectedDrums.insert(std::llround((double(m * 4 + std::size_t(p)) + double(c) / 4) * 0.5 * kRate));
                    }
    std::set<std::int64_t> drums;
    for (const auto& [frame, value] : soundsIn(layers[0]))
        drums.insert(frame);
    EXPECT_EQ(drums, expectedDrums);
    EXPECT_GE(expectedDrums.size(), 8u); // the groove is not empty

    std::vector<std::pair<std::int64_t, float>> expectedClicks;
    for (int beat = 0; beat < 8; ++beat)
        expectedClicks.emplace_back(std::int64_t(beat * 24000), impulseOf(beat % 4 ? V::click : V::accentedClick));
    EXPECT_EQ(soundsIn(layers[1]), expectedClicks);
    // The default harmony sounds on the drone, progression and strum layers beside them.
    for (std::size_t l = 2; l < 5; ++l)
        EXPECT_GT(audiotest::peak(layers[l]), 0.01f) << l;
}

TEST_F(StepFixture, MutedLayersGetSilenceAndForgetTheirVoices) {
    // Every hit rings for a second.
    ZaveAudioGraph::PercussionBank ringing;
    auto ring = audio::AudioBuffer::make({kRate, 1}, 48000);
    std::fill_n(ring->channel(0), 48000, 0.5f);
    for (V voice : percussionvoice::allCases)
        ringing.values[voice][1.0] = ring;
    graph.installPercussion(ringing);
    const auto plan = ZavePlaybackPlan::make(timelineOf(2), std::nullopt, nullptr, 120);
    auto content = contentOf(plan, everyLayer());

    EXPECT_EQ(renderRun(content, 0.2)[1].back(), 0.5f); // the first click rings
    content.mixer.layers[1].muted = true;
    const auto muted = renderRun(content, 0.1);
    EXPECT_TRUE(soundsIn(muted[1]).empty());
    // Unmuted, nothing of the old click is left; the next beat (0.5 s) sounds afresh.
    content.mixer.layers[1].muted = false;
    const auto back = renderRun(content, 0.3);
    const auto sounds = soundsIn(back[1]);
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.front().first, std::int64_t(0.2 * kRate)); // 0.5 s from the start of the run
    EXPECT_EQ(sounds.front().second, 0.5f);

    // A mixer without layers: every layer silent, every step still of full length.
    content.mixer = VTMixer{};
    for (const auto& layer : renderRun(content, 1.0, {1700, 2100}))
        EXPECT_TRUE(soundsIn(layer).empty());
}

TEST_F(StepFixture, WarmStepsAllocateNothing) {
    ZaveGroove groove;
    groove.id = QUuid::createUuid();
    groove.meter = {4, 4, {1, 1, 1, 1}};
    groove.measures.push_back(groovestyles::measure(ZaveGrooveStyle::funk, QStringLiteral("bar"), groove.meter, 1, 3));
    const auto plan = ZavePlaybackPlan::make(groove.timeline(), VTMeasureLoop{QStringLiteral("bar"), QStringLiteral("bar")},
                                             &groove, 120);
    const auto content = contentOf(plan, everyLayer());
    const ZaveTransport clock = ZaveTransport::make(0, 0, 120);
    auto step = [&](std::int64_t first, std::uint32_t n) {
        const auto buffers = renderer.render(content, clock, 0, first, n, clock.tick(double(first) / kRate),
                                             clock.tick(double(first + n) / kRate));
        return buffers[0]->frameLength();
    };
    std::int64_t first = 0;
    for (; first < std::int64_t(kRate); first += 1920)
        step(first, 1920);
    const testsupport::AllocationCounter counter;
    std::uint64_t frames = 0;
    for (int i = 0; i < 500; ++i, first += 1920) // 20 s of looping groove
        frames += step(first, i % 3 ? 1920 : 2000);
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_GT(frames, 0u);
}

// ---- The timing loop ----

struct Reported {
    QUuid token;
    bool running = false;
    std::optional<VTMusicalPosition> position;
    std::optional<int> step;
    ZaveRhythmVisualState visual;
    std::optional<QString> message;
    double at = 0;
};

struct LoopFixture : nullengine::Fixture {
    LoopFixture() : graph(kRate, session.get()) {
        session->setActive(true);
        graph.installPercussion(impulses(kRate));
        graph.engine->start();
        makeScheduler(graph);
    }
    ~LoopFixture() override { scheduler.reset(); }

    void makeScheduler(ZaveAudioGraph& g) {
        scheduler.reset();
        scheduler = std::make_unique<ZaveAudioScheduler>(
            g,
            [this](const QUuid& token, bool running, const std::optional<VTMusicalPosition>& position,
                   std::optional<int> step, const ZaveRhythmVisualState& visual, const std::optional<QString>& message) {
                const std::lock_guard hold(lock);
                reports.push_back({token, running, position, step, visual, message, now()});
            },
            clock);
    }

    void play(const VTMusicalTimeline& timeline, std::optional<VTMeasureLoop> loop = std::nullopt,
              VTMixer mixer = mixerOf({VTLayerKind::drums, VTLayerKind::click}), double tempo = 120,
              ZaveComposition composition = {}) {
        plan = ZavePlaybackPlan::make(timeline, loop, nullptr, tempo);
        scheduler->configure(contentOf(*plan, mixer, std::move(composition)), tempo);
        token = QUuid::createUuid();
        started = now();
        scheduler->start(token);
    }

    std::vector<Reported> taken() {
        const std::lock_guard hold(lock);
        return std::exchange(reports, {});
    }

    ZaveAudioGraph graph;
    // Graphs rendered by hand, outliving the scheduler that plays into them.
    std::vector<std::unique_ptr<ZaveAudioGraph>> offline;
    std::unique_ptr<ZaveAudioScheduler> scheduler;
    std::optional<ZavePlaybackPlan> plan;
    QUuid token;
    double started = 0;
    std::mutex lock;
    std::vector<Reported> reports;
};

TEST_F(LoopFixture, StartsEightyMillisecondsOnWithThreeTenthsOfASecondQueued) {
    play(timelineOf(4));
    auto s = scheduler->snapshot();
    EXPECT_TRUE(s.running);
    EXPECT_DOUBLE_EQ(s.origin, started + 0.08);
    EXPECT_DOUBLE_EQ(s.scheduledUntil, s.origin + 0.3);
    EXPECT_EQ(s.frame, 14400);
    ASSERT_TRUE(s.clock);
    EXPECT_EQ(s.clock->segments, (std::vector<ZaveTransport::Segment>{{s.origin, 0, 120}}));

    // The first feed finds everything already rendered, and nothing heard yet.
    advance(0.04);
    EXPECT_EQ(scheduler->snapshot().frame, 14400);
    EXPECT_TRUE(taken().empty());

    // From then on: every 40 ms up to 0.3 s ahead, reports with the run's token at least
    // 35 ms apart, the heard position moving on.
    run(1.0);
    s = scheduler->snapshot();
    EXPECT_NEAR(s.scheduledUntil, now() + 0.3, 0.041);
    EXPECT_EQ(s.frame, std::llround((s.scheduledUntil - s.origin) * kRate));
    const auto reports = taken();
    ASSERT_GE(reports.size(), 10u);
    double lastTick = -1;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const auto& r = reports[i];
        EXPECT_EQ(r.token, token);
        EXPECT_TRUE(r.running);
        EXPECT_FALSE(r.message);
        ASSERT_TRUE(r.position);
        EXPECT_GE(r.visual.heardSeconds, s.origin);
        if (i > 0) {
            EXPECT_GE(r.at - reports[i - 1].at, 0.035 - 1e-9);
        }
        const double tick = (r.visual.heardSeconds - s.origin) * 1920;
        EXPECT_GT(tick, lastTick);
        lastTick = tick;
        EXPECT_EQ(r.position->measureID, QStringLiteral("m%1").arg(int(tick / 3840) + 1));
        EXPECT_NEAR(double(r.position->tick), std::fmod(tick, 3840.0), 1.0);
        EXPECT_EQ(r.visual.beat, int(std::fmod(tick, 3840.0) / 960));
        EXPECT_DOUBLE_EQ(r.visual.gridSeconds, 0.125);
    }
}

// Clicks of a run as (host seconds − origin, sample value), from a tap on the click player.
std::vector<std::pair<double, float>> clicksOf(const nullengine::NodeRecorder& recorder, double origin) {
    std::vector<std::pair<double, float>> out;
    for (const auto& s : recorder.samples())
        out.emplace_back(s.host - origin, s.value);
    return out;
}

void expectClicksAt(const std::vector<std::pair<double, float>>& heard, const std::vector<std::pair<double, V>>& expected) {
    ASSERT_EQ(heard.size(), expected.size());
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_NEAR(heard[i].first, expected[i].first, 0.5 / kRate) << "click " << i;
        EXPECT_EQ(heard[i].second, impulseOf(expected[i].second)) << "click " << i;
    }
}

TEST_F(LoopFixture, ALoopWrapsOnItsBeat) {
    nullengine::NodeRecorder clicks(*graph.engine, *graph.clickNode);
    play(timelineOf(3), VTMeasureLoop{QStringLiteral("m2"), QStringLiteral("m2")});
    const double origin = scheduler->snapshot().origin;
    run(4.3);
    std::vector<std::pair<double, V>> expected;
    for (int beat = 0; beat < 9; ++beat)
        expected.emplace_back(beat * 0.5, beat % 4 ? V::click : V::accentedClick);
    expectClicksAt(clicksOf(clicks, origin), expected);
    // The heard position wraps to the loop's measure.
    bool wrapped = false;
    for (const auto& r : taken()) {
        ASSERT_TRUE(r.position);
        EXPECT_EQ(r.position->measureID, QStringLiteral("m2"));
        wrapped = wrapped || (r.visual.heardSeconds > origin + 2.0 && r.visual.bar >= 1.0);
    }
    EXPECT_TRUE(wrapped);
}

TEST_F(LoopFixture, ATempoChangeTakesHoldAtTheFirstUnscheduledFrame) {
    nullengine::NodeRecorder clicks(*graph.engine, *graph.clickNode);
    play(timelineOf(8));
    const double origin = scheduler->snapshot().origin;
    run(1.01);
    const double change = scheduler->snapshot().scheduledUntil;
    scheduler->configure(contentOf(*plan, mixerOf({VTLayerKind::click})), 90);
    const auto s = scheduler->snapshot();
    ASSERT_TRUE(s.clock);
    const double changeTick = (change - origin) * 1920;
    ASSERT_EQ(s.clock->segments.size(), 2u);
    EXPECT_DOUBLE_EQ(s.clock->segments[1].seconds, change);
    EXPECT_NEAR(s.clock->segments[1].tick, changeTick, 1e-6);
    run(4.0);

    // Beats before the change at 120 bpm, after it at 90, counted on from the tick reached:
    // none missing, none twice.
    std::vector<std::pair<double, V>> expected;
    for (int beat = 0;; ++beat) {
        const double tick = beat * 960.0;
        const double at = tick < changeTick ? tick / 1920 : change - origin + (tick - changeTick) / 1440;
        if (origin + at > now() - 0.1)
            break;
        expected.emplace_back(at, beat % 4 ? V::click : V::accentedClick);
    }
    const auto heard = clicksOf(clicks, origin);
    ASSERT_GE(heard.size(), expected.size());
    expectClicksAt({heard.begin(), heard.begin() + std::ptrdiff_t(expected.size())}, expected);
    // Reports follow the new tempo once it is heard.
    const auto reports = taken();
    EXPECT_DOUBLE_EQ(reports.back().visual.gridSeconds, 60.0 / 90 / 4);

    // The same tempo again leaves the clock as it is.
    const auto before = scheduler->snapshot().clock;
    scheduler->configure(contentOf(*plan, mixerOf({VTLayerKind::click})), 90);
    EXPECT_EQ(scheduler->snapshot().clock, before);
}

TEST_F(LoopFixture, AOneShotPlanStopsByItselfOnceItsEndIsHeard) {
    play(timelineOf(1));
    run(2.0);
    EXPECT_TRUE(scheduler->snapshot().running);
    run(0.3);
    EXPECT_FALSE(scheduler->snapshot().running);
    const auto reports = taken();
    ASSERT_FALSE(reports.empty());
    EXPECT_FALSE(reports.back().running);
    EXPECT_FALSE(reports.back().message);
    EXPECT_EQ(reports.back().visual, ZaveRhythmVisualState::idle());
    EXPECT_EQ(reports.back().token, token);
    EXPECT_EQ(std::count_if(reports.begin(), reports.end(), [](const Reported& r) { return !r.running; }), 1);
}

TEST_F(LoopFixture, StopsWhenTheOutputFallsBehind) {
    // The graph stops: the feed finds nothing to keep up with.
    play(timelineOf(4));
    run(0.5);
    graph.engine->stop();
    run(0.05);
    auto reports = taken();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().message, QStringLiteral("Audio could not keep up. Press Play to restart."));
    EXPECT_FALSE(reports.back().running);
    EXPECT_FALSE(scheduler->snapshot().running);
}

// A feed held up until more than 5 ms before the queued audio runs out renders on; one held
// up until within 5 ms of it stops the run, as the output would run dry before new audio
// reached it.
TEST_F(LoopFixture, AFeedWithinFiveMillisecondsOfTheQueuedEndStopsTheRun) {
    struct Case {
        double beforeEnd;
        bool keepsUp;
    };
    for (const Case& c : {Case{0.0051, true}, Case{0.0049, false}}) {
        SCOPED_TRACE(testing::Message() << c.beforeEnd * 1000 << " ms before the end");
        play(timelineOf(8));
        run(0.5);
        taken();
        const double until = scheduler->snapshot().scheduledUntil;
        // The next feed, due long before, wakes only then.
        clock.leap(nullengine::seconds(until - c.beforeEnd - now()));
        const auto s = scheduler->snapshot();
        const auto reports = taken();
        if (c.keepsUp) {
            EXPECT_TRUE(s.running);
            EXPECT_NEAR(s.scheduledUntil, until - c.beforeEnd + 0.3, 1e-6);
            for (const auto& r : reports) {
                EXPECT_TRUE(r.running);
                EXPECT_FALSE(r.message);
            }
        } else {
            EXPECT_FALSE(s.running);
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_FALSE(reports[0].running);
            EXPECT_EQ(reports[0].message, QStringLiteral("Audio could not keep up. Press Play to restart."));
            EXPECT_EQ(reports[0].token, token);
        }
        scheduler->stop();
        taken();
    }
}

// The feeder runs every 40 ms from the start, and each feed reports the position heard.
TEST_F(LoopFixture, FeedsAndReportsEveryFortyMilliseconds) {
    const auto start = clock.uptime();
    play(timelineOf(4));
    run(0.5);
    const auto reports = taken();
    ASSERT_FALSE(reports.empty());
    const double first = std::chrono::duration<double>(start).count();
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const double k = std::round((reports[i].at - first) / 0.04);
        EXPECT_NEAR(reports[i].at, first + k * 0.04, 1e-9) << "report " << i;
        if (i > 0) {
            EXPECT_NEAR(reports[i].at - reports[i - 1].at, 0.04, 1e-9) << "report " << i;
        }
    }
    EXPECT_NEAR(reports.back().at, first + 0.48, 1e-9);
}

// Reports come at least 35 ms apart: after a feed held up by 4.9 ms the next, on time, is
// 35.1 ms later and reports; after one held up by 5.1 ms it is 34.9 ms later and does not.
TEST_F(LoopFixture, ReportsComeAtLeastThirtyFiveMillisecondsApart) {
    using std::chrono::microseconds;
    using std::chrono::milliseconds;
    struct Case {
        microseconds late;
        bool reportsOnTime;
    };
    for (const Case& c : {Case{microseconds(4900), true}, Case{microseconds(5100), false}}) {
        SCOPED_TRACE(testing::Message() << c.late.count() << " µs late");
        const auto start = clock.uptime();
        play(timelineOf(4));
        run(0.5);
        taken();
        // The feed due at 0.52 s runs late, the one at 0.56 s on time.
        clock.leap(start + milliseconds(520) + c.late - clock.uptime());
        clock.advance(start + milliseconds(561) - clock.uptime());
        const auto reports = taken();
        const double first = std::chrono::duration<double>(start).count();
        ASSERT_EQ(reports.size(), c.reportsOnTime ? 2u : 1u);
        EXPECT_NEAR(reports[0].at, first + 0.52 + std::chrono::duration<double>(c.late).count(), 1e-9);
        if (c.reportsOnTime) {
            EXPECT_NEAR(reports[1].at, first + 0.56, 1e-9);
        }
        scheduler->stop();
        taken();
    }
}

TEST_F(LoopFixture, StopsWhenTheOutputNeverPlays) {
    // A graph that runs but is never rendered: no render time at all.
    auto& silent = *offline.emplace_back(std::make_unique<ZaveAudioGraph>(kRate));
    silent.engine->enableOfflineRendering(2, now());
    silent.engine->start();
    makeScheduler(silent);
    play(timelineOf(4));
    run(0.5);
    EXPECT_TRUE(taken().empty());
    run(0.1);
    auto reports = taken();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].message, QStringLiteral("Audio output stopped. Press Play to restart."));
    EXPECT_GT(reports[0].at, started + 0.08 + 0.5);

    // One that rendered a moment and then froze: its heard time falls behind the clock.
    auto& frozen = *offline.emplace_back(std::make_unique<ZaveAudioGraph>(kRate));
    frozen.engine->enableOfflineRendering(2, now());
    frozen.engine->start();
    makeScheduler(frozen);
    play(timelineOf(4));
    auto block = audio::AudioBuffer::make({kRate, 2}, 4800);
    frozen.engine->renderOffline(4800, *block);
    run(0.8);
    reports = taken();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().message, QStringLiteral("Audio output stopped. Press Play to restart."));
}

// The engine's calls hand their work over and return, as on the system clock: nothing has
// started when start() returns; the run starts as the clock moves on, with what was
// configured and installed before it, in order. A waiting call runs what was queued first.
TEST_F(LoopFixture, ConfigureInstallAndStartReturnBeforeTheQueueRunsThem) {
    nullengine::NodeRecorder clicks(*graph.engine, *graph.clickNode);
    const auto louder = impulses(kRate);
    ZavePercussionBank doubled;
    for (const auto& [voice, levels] : louder.values)
        for (const auto& [gain, buffer] : levels) {
            auto copy = audio::AudioBuffer::make(buffer->format(), 1);
            copy->channel(0)[0] = 2 * buffer->channel(0)[0];
            doubled.values[voice][gain] = copy;
        }
    scheduler->installPercussion(doubled);
    play(timelineOf(2), std::nullopt, mixerOf({VTLayerKind::click}));
    EXPECT_FALSE(graph.clickNode->isPlaying());
    EXPECT_TRUE(taken().empty());
    advance(0.001);
    EXPECT_TRUE(graph.clickNode->isPlaying());
    const auto s = scheduler->snapshot();
    EXPECT_TRUE(s.running);
    EXPECT_DOUBLE_EQ(s.origin, started + 0.08);
    run(0.2);
    ASSERT_FALSE(clicks.samples().empty());
    EXPECT_EQ(clicks.samples().front().value, 2 * impulseOf(V::accentedClick));

    // Stopped, configured and started again without a move of the clock: the snapshot waits
    // for both.
    scheduler->stop();
    EXPECT_FALSE(graph.clickNode->isPlaying());
    scheduler->configure(contentOf(*plan, mixerOf({VTLayerKind::click})), 90);
    token = QUuid::createUuid();
    scheduler->start(token);
    const auto again = scheduler->snapshot();
    EXPECT_TRUE(again.running);
    EXPECT_EQ(again.tempo, 90);
    EXPECT_DOUBLE_EQ(again.origin, now() + 0.08);
}

// A pattern past the drone's voice limit stops the run once, with the sentence the engine
// shows; the same pattern at the limit plays on.
TEST_F(LoopFixture, TheVoiceLimitStopsTheRunWithItsSentence) {
    for (const auto level : {ZaveChordLevel::seventh, ZaveChordLevel::open}) {
        SCOPED_TRACE(int(level));
        play(schedulersupport::shortBars(6, 16), VTMeasureLoop{"m1", "m6"}, mixerOf({VTLayerKind::drone}), 240,
             schedulersupport::crowdedDrone(level));
        run(2.0);
        const auto reports = taken();
        ASSERT_FALSE(reports.empty());
        if (level == ZaveChordLevel::seventh) {
            EXPECT_TRUE(scheduler->snapshot().running);
            EXPECT_FALSE(reports.back().message);
            scheduler->stop();
            continue;
        }
        EXPECT_FALSE(scheduler->snapshot().running);
        EXPECT_EQ(reports.back().message, QStringLiteral("Harmony stopped: the pattern exceeds the local voice limit."));
        EXPECT_FALSE(reports.back().running);
        EXPECT_EQ(std::count_if(reports.begin(), reports.end(), [](const Reported& r) { return !r.running; }), 1);
    }
}

TEST_F(LoopFixture, ARestartBeginsAgainWithTheNewToken) {
    play(timelineOf(4));
    run(1.3);
    const QUuid first = token;
    token = QUuid::createUuid();
    scheduler->start(token);
    const auto s = scheduler->snapshot();
    EXPECT_DOUBLE_EQ(s.origin, now() + 0.08);
    taken();
    run(0.3);
    const auto reports = taken();
    ASSERT_FALSE(reports.empty());
    for (const auto& r : reports) {
        EXPECT_EQ(r.token, token);
        EXPECT_NE(r.token, first);
    }
    EXPECT_EQ(reports.front().position->measureID, QStringLiteral("m1"));
    EXPECT_LT(reports.front().position->tick, 960);
}

TEST_F(LoopFixture, TheKeyboardGatePulsesWithTheProgressionGate) {
    ZaveComposition composition;
    composition.gate.enabled = true;
    composition.gate.target = ZaveGateTarget::progression;
    composition.gate.attack = 0;
    composition.gate.pattern = {1, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0};
    play(timelineOf(4), std::nullopt, mixerOf({VTLayerKind::progression}), 120, composition);
    const double origin = scheduler->snapshot().origin;
    for (int step = 0; step < 8; ++step) {
        // Most of the way through each sixteenth (0.125 s at 120 bpm).
        run(origin + (step + 0.8) * 0.125 - now());
        const double level = scheduler->snapshot().keyboardGateLevel;
        EXPECT_FLOAT_EQ(graph.keyboardGate->outputVolume(), float(level));
        if (composition.gate.pattern[std::size_t(step)])
            EXPECT_NEAR(level, 1.0, 1e-3) << step;
        else
            EXPECT_NEAR(level, 0.0001, 1e-3) << step;
    }
    scheduler->stop();
    EXPECT_EQ(graph.keyboardGate->outputVolume(), 1.0f);

    // Gating the drone alone leaves the keys open.
    composition.gate.target = ZaveGateTarget::drone;
    play(timelineOf(4), std::nullopt, mixerOf({VTLayerKind::progression}), 120, composition);
    for (int i = 0; i < 10; ++i) {
        run(0.0625);
        EXPECT_EQ(graph.keyboardGate->outputVolume(), 1.0f);
    }
}

// The gate moves on its own 5 ms tick, counted from the start, and only then: the level
// holds until a microsecond before each tick and moves at it by 5 ms of its envelope.
TEST_F(LoopFixture, TheKeyboardGateMovesEveryFiveMilliseconds) {
    using std::chrono::microseconds;
    using std::chrono::milliseconds;
    ZaveComposition composition;
    composition.gate.enabled = true;
    composition.gate.target = ZaveGateTarget::progression;
    composition.gate.attack = 100; // opens with a time constant of 87.5 ms
    composition.gate.pattern = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const auto start = clock.uptime();
    play(timelineOf(4), std::nullopt, mixerOf({VTLayerKind::progression}), 120, composition);
    const auto levelAt = [&](common::Clock::Duration t) {
        clock.advance(start + t - clock.uptime());
        const double level = scheduler->snapshot().keyboardGateLevel;
        EXPECT_FLOAT_EQ(graph.keyboardGate->outputVolume(), float(level));
        return level;
    };
    // The second sixteenth, open, is heard from 205 ms to 330 ms after the start.
    double level = levelAt(milliseconds(250));
    ASSERT_GT(level, 0.1);
    ASSERT_LT(level, 0.9);
    const double perTick = std::exp(-0.005 / 0.0875);
    for (int k = 1; k <= 12; ++k) {
        const auto tick = milliseconds(250 + 5 * k);
        EXPECT_EQ(levelAt(tick - microseconds(1)), level) << "tick " << k;
        const double next = levelAt(tick);
        EXPECT_NEAR(1 - next, (1 - level) * perTick, 1e-9) << "tick " << k;
        level = next;
    }
}

TEST_F(LoopFixture, AMuteIsHeardFromTheFirstUnscheduledFrame) {
    nullengine::NodeRecorder clicks(*graph.engine, *graph.clickNode);
    VTMixer mixer = mixerOf({VTLayerKind::click});
    mixer.layers[0].muted = true;
    play(timelineOf(4), std::nullopt, mixer);
    const double origin = scheduler->snapshot().origin;
    run(0.6);
    mixer.layers[0].muted = false;
    const double from = scheduler->snapshot().scheduledUntil;
    scheduler->configure(contentOf(*plan, mixer), 120);
    run(1.0);
    const auto heard = clicksOf(clicks, origin);
    ASSERT_FALSE(heard.empty());
    // The first click is the first beat at or after the first frame not yet scheduled.
    EXPECT_NEAR(heard.front().first, std::ceil((from - origin) / 0.5) * 0.5, 0.5 / kRate);
}

TEST_F(LoopFixture, ReportsTheLastStrumHeard) {
    play(timelineOf(4), std::nullopt, mixerOf({VTLayerKind::strum}));
    run(1.5);
    auto reports = taken();
    ASSERT_FALSE(reports.empty());
    const auto& last = reports.back().visual;
    ASSERT_TRUE(last.strumContactSeconds);
    // A contact is reported once it has been heard, and the pattern strums within a beat.
    EXPECT_LE(*last.strumContactSeconds, last.heardSeconds);
    EXPECT_GT(*last.strumContactSeconds, last.heardSeconds - 0.5);
    bool sawUp = false;
    for (const auto& r : reports)
        sawUp = sawUp || r.visual.strumUp;
    EXPECT_TRUE(sawUp);

    // A muted strum layer shows no strum.
    VTMixer muted = mixerOf({VTLayerKind::strum, VTLayerKind::click});
    muted.layers[0].muted = true;
    scheduler->configure(contentOf(*plan, muted), 120);
    run(0.5);
    reports = taken();
    ASSERT_FALSE(reports.empty());
    EXPECT_FALSE(reports.back().visual.strumContactSeconds);
    EXPECT_FALSE(reports.back().visual.strumUp);
}

// The path the app runs: the system clock, the null device's own thread, the queue's own
// timers. Configure and start return at once; the run is reported from the queue and stops
// when asked.
TEST(SchedulerOnTheSystemClock, RunsReportsAndStops) {
    platform::AudioSession session(std::make_unique<platform::NullAudioBackend>(kRate));
    session.setActive(true);
    ZaveAudioGraph graph(kRate, &session);
    graph.installPercussion(impulses(kRate));
    graph.engine->start();
    std::mutex lock;
    std::condition_variable reported;
    std::vector<Reported> reports;
    ZaveAudioScheduler scheduler(graph, [&](const QUuid& token, bool running,
                                            const std::optional<VTMusicalPosition>& position, std::optional<int> step,
                                            const ZaveRhythmVisualState& visual, const std::optional<QString>& message) {
        const std::lock_guard hold(lock);
        reports.push_back({token, running, position, step, visual, message, 0});
        reported.notify_all();
    });
    const auto plan = ZavePlaybackPlan::make(timelineOf(8), std::nullopt, nullptr, 120);
    const QUuid token = QUuid::createUuid();
    scheduler.configure(contentOf(plan, mixerOf({VTLayerKind::click})), 120);
    scheduler.start(token);
    {
        std::unique_lock hold(lock);
        ASSERT_TRUE(reported.wait_for(hold, std::chrono::seconds(10), [&] { return reports.size() >= 3; }));
        for (const auto& r : reports) {
            EXPECT_EQ(r.token, token);
            EXPECT_TRUE(r.running);
            EXPECT_FALSE(r.message);
            ASSERT_TRUE(r.position);
            EXPECT_EQ(r.position->measureID, QStringLiteral("m1"));
        }
    }
    EXPECT_TRUE(scheduler.snapshot().running);
    scheduler.stop();
    EXPECT_FALSE(scheduler.snapshot().running);
    EXPECT_FALSE(graph.clickNode->isPlaying());
}

} // namespace schedulertest
