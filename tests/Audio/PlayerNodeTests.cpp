#include "support/TestSupport.h"

#include "AudioTestSupport.h"
#include "support/AllocationCounter.h"

#include "Veltrane/AudioGraph/AudioThread.h"
#include "Veltrane/AudioGraph/ZaveAudioError.h"

using namespace audiotest;

namespace {

// An audition player goes straight to the main mixer: the output is its signal × 0.89.
constexpr float outputGain = 0.89f;
// Players start at host time 0.01 s, frame 480 of the output.
constexpr double start = 0.01;
constexpr std::size_t s0 = 480;

} // namespace

TEST(PlayerNode, BuffersWithoutATimeFollowOneAnotherAndALoopRepeats) {
    OfflineGraph o;
    auto* p = o.graph.auditionNodes[0];
    p->scheduleBuffer(constant(o.rate(), 100, 0.1f));
    p->scheduleBuffer(signal(o.rate(), 50, [](std::uint32_t i) { return i < 25 ? 0.2f : 0.3f; }), std::nullopt, true);
    p->play(start);
    const auto out = o.render(s0 + 1000);
    EXPECT_EQ(out[s0 - 1], 0.0f);
    EXPECT_FLOAT_EQ(out[s0], 0.1f * outputGain);
    EXPECT_FLOAT_EQ(out[s0 + 99], 0.1f * outputGain);
    for (std::size_t i = 100; i < 1000; ++i)
        ASSERT_FLOAT_EQ(out[s0 + i], ((i - 100) % 50 < 25 ? 0.2f : 0.3f) * outputGain) << i;
}

TEST(PlayerNode, TimedBuffersStartOnTheirFrameWithSilenceBetween) {
    OfflineGraph o;
    auto* p = o.graph.auditionNodes[1];
    p->scheduleBuffer(constant(o.rate(), 100, 0.1f), 0);
    p->scheduleBuffer(constant(o.rate(), 100, 0.2f), 300);
    // Without a time, right after the previous one.
    p->scheduleBuffer(constant(o.rate(), 10, 0.3f));
    p->play(start);
    const auto out = o.render(s0 + 600);
    EXPECT_FLOAT_EQ(out[s0 + 99], 0.1f * outputGain);
    EXPECT_EQ(out[s0 + 100], 0.0f);
    EXPECT_EQ(out[s0 + 299], 0.0f);
    EXPECT_FLOAT_EQ(out[s0 + 300], 0.2f * outputGain);
    EXPECT_FLOAT_EQ(out[s0 + 400], 0.3f * outputGain);
    EXPECT_EQ(out[s0 + 410], 0.0f);
}

TEST(PlayerNode, AStartInThePastSkipsWhatWouldAlreadyHaveSounded) {
    OfflineGraph o;
    o.render(4800); // host time is now 0.1 s
    auto* p = o.graph.auditionNodes[2];
    p->scheduleBuffer(signal(o.rate(), 4800, [](std::uint32_t i) { return float(i) / 4800.0f; }), 0);
    p->play(0.1 - 0.001); // 48 frames ago
    const auto out = o.render(240);
    // Once the limiter's look-ahead has passed, the player is heard where it would have been.
    EXPECT_FLOAT_EQ(out[100], 148.0f / 4800.0f * outputGain);
    EXPECT_FLOAT_EQ(out[200], 248.0f / 4800.0f * outputGain);
}

TEST(PlayerNode, StoppingDropsWhatWasQueuedAndTheNextPlayStartsAfresh) {
    OfflineGraph o;
    auto* p = o.graph.auditionNodes[3];
    p->scheduleBuffer(constant(o.rate(), 48000, 0.4f));
    p->play(0.0);
    o.render(480);
    EXPECT_TRUE(p->isPlaying());
    p->stop();
    EXPECT_FALSE(p->isPlaying());
    const auto stopped = o.render(960); // frames 480…1440
    // What had already passed into the limiter's look-ahead still leaves; nothing after it.
    EXPECT_EQ(peak({stopped.begin() + 100, stopped.end()}), 0.0f);
    // The timeline starts again at 0 with the next play; the dropped buffer never returns.
    p->scheduleBuffer(constant(o.rate(), 10, 0.5f), 240);
    p->play(0.035); // frame 1680
    const auto out = o.render(1440);
    EXPECT_EQ(std::find_if(out.begin(), out.end(), [](float v) { return v != 0; }) - out.begin(), 1680 + 240 - 1440);
    EXPECT_EQ(peak({out.begin() + 490, out.end()}), 0.0f);
}

// Dropping from a frame keeps what plays before it (a buffer across it ends there, looping or
// not), and what is scheduled from that frame on follows without a gap; the audio thread
// applies it without allocating. (The player renders the limiter's look-ahead, 96 frames,
// ahead of what is heard, so the drops lie beyond that.)
TEST(PlayerNode, DroppingFromAFrameKeepsWhatPlaysBeforeIt) {
    struct Case {
        const char* name;
        bool loops;
        std::int64_t drop;
    };
    for (const Case& c : {Case{"inside a buffer", false, 300}, Case{"inside a loop", true, 300},
                          Case{"between buffers", false, 500}}) {
        SCOPED_TRACE(c.name);
        OfflineGraph o;
        auto* p = o.graph.auditionNodes[3];
        p->scheduleBuffer(constant(o.rate(), c.loops ? 50 : 400, 0.1f), 0, c.loops);
        p->scheduleBuffer(constant(o.rate(), 200, 0.2f), 600);
        p->scheduleBuffer(constant(o.rate(), 10, 0.3f)); // untimed: dropped whatever the frame
        p->play(start);
        std::vector<float> out = o.render(s0 + 100);
        p->dropScheduled(c.drop);
        p->scheduleBuffer(constant(o.rate(), 100, 0.5f), c.drop);
        auto block = audio::AudioBuffer::make({o.rate(), 2}, 240);
        testsupport::AllocationCounter counter;
        o.graph.engine->renderOffline(240, *block);
        EXPECT_EQ(counter.count(), 0u);
        out.insert(out.end(), block->channel(0), block->channel(0) + 240);
        const auto rest = o.render(600);
        out.insert(out.end(), rest.begin(), rest.end());
        for (std::int64_t i = 0; i < 900; ++i) {
            float expected = 0.0f;
            if (i < std::min<std::int64_t>(c.drop, 400) && (c.loops || i < 400))
                expected = 0.1f;
            if (i >= c.drop && i < c.drop + 100)
                expected = 0.5f;
            ASSERT_FLOAT_EQ(out[s0 + std::size_t(i)], expected * outputGain) << i;
        }
    }
}

TEST(PlayerNode, VolumeScalesThePlayerAndStoppedEnginesDropEverything) {
    OfflineGraph o;
    auto* p = o.graph.auditionNodes[4];
    p->setVolume(0.5f);
    p->scheduleBuffer(constant(o.rate(), 48000, 0.4f));
    p->play(0.0);
    const auto out = o.render(2400);
    EXPECT_FLOAT_EQ(out[2000], 0.2f * outputGain);
    o.graph.engine->stop();
    EXPECT_FALSE(p->isPlaying());
    o.graph.engine->start();
    EXPECT_EQ(peak(o.render(2400)), 0.0f);
}

// The test build keeps the thread checks: a control call made while rendering stops the
// program with the rule it broke, the same call from the control side goes through.
TEST(PlayerNodeDeathTest, AControlCallFromTheAudioThreadStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    OfflineGraph o;
    auto* p = o.graph.auditionNodes[0];
    const auto buffer = constant(o.rate(), 10, 0.1f);
    EXPECT_DEATH(
        {
            const audio::thread::RenderingScope rendering;
            p->scheduleBuffer(buffer);
        },
        "never runs on the audio thread");
    EXPECT_EQ(testsupport::outcome([&] { p->scheduleBuffer(buffer); }), QStringLiteral("ok"));
}

TEST(PlayerNode, RefusesBuffersItCannotPlay) {
    OfflineGraph o;
    auto* p = o.graph.auditionNodes[5];
    using testsupport::outcome;
    const QString noMemory = QStringLiteral("The local instrument could not allocate audio.");
    EXPECT_EQ(outcome([&] { p->scheduleBuffer(nullptr); }), noMemory);
    EXPECT_EQ(outcome([&] { p->scheduleBuffer(constant(44100, 10, 0.1f)); }), noMemory);
    EXPECT_EQ(outcome([&] { audio::AudioBuffer::make({48000, 1}, 0); }), noMemory);
    EXPECT_EQ(outcome([&] { audio::AudioBuffer::make({0, 1}, 10); }), noMemory);
    // A full queue: the player holds at most its queue's worth of buffers.
    auto small = constant(o.rate(), 10, 0.1f);
    for (std::size_t i = 0; i < audio::PlayerNode::queueCapacity; ++i)
        p->scheduleBuffer(small);
    EXPECT_EQ(outcome([&] { p->scheduleBuffer(small); }), noMemory);
    // Played buffers make room again.
    p->play(0.0);
    o.render(2400);
    EXPECT_EQ(outcome([&] { p->scheduleBuffer(small); }), QStringLiteral("ok"));
}
