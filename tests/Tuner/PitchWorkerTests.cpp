/*
 * Drives ZavePitchWorker with generated sine buffers and checks how many estimates come back and
 * which pitch they carry. A SineSource makes the samples, feed() submits them as a single channel,
 * and the worker reports into a Collector whose mutex guards what it gathers. Most tests close the
 * worker's scope before reading the results without the lock; those that keep it alive read under
 * the lock. The Collector is declared before the worker in each test, so it outlives the callback
 * that points to it.
 */
#include "Veltrane/Tuner/ZavePitchWorker.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

// Collects results; optionally holds the worker inside its first result until released.
struct Collector {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<ZavePitchDetector::Estimate> results;
    bool holdFirst = false;
    bool entered = false;
    bool released = false;

    ZavePitchWorker::Result callback() {
        return [this](const ZavePitchDetector::Estimate& e) {
            std::unique_lock guard(lock);
            entered = true;
            // Notified before the result is stored, but still under the lock: unless the call is
            // held below, a woken waiter sees the result already in place.
            changed.notify_all();
            // Only a call that finds no results is held. Waiting gives up the mutex, which lets
            // awaitEntered() and release() run meanwhile.
            if (holdFirst && results.empty())
                changed.wait(guard, [this] { return released; });
            results.push_back(e);
        };
    }
    void awaitEntered() {
        std::unique_lock guard(lock);
        // The time limit turns a worker that never calls back into a failure instead of a hang.
        ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(30), [this] { return entered; }));
    }
    void release() {
        std::lock_guard guard(lock);
        released = true;
        changed.notify_all();
    }
};

// Consecutive buffers of one continuous sine.
struct SineSource {
    double frequency;
    double rate;
    // Carried across calls so that buffers join without a phase jump: after three buffers of 1024,
    // the next begins at sample 3072.
    std::size_t position = 0;

    std::vector<float> next(int frames) {
        std::vector<float> out(static_cast<std::size_t>(frames));
        for (auto& v : out)
            v = float(0.5 * std::sin(2.0 * std::numbers::pi * frequency * double(position++) / rate));
        return out;
    }
};

void feed(ZavePitchWorker& worker, const std::vector<float>& samples, double rate) {
    // This array is local and callers often pass a temporary vector, so neither outlives the
    // submit() call.
    const float* channels[] = {samples.data()};
    worker.submit(channels, 1, int(samples.size()), rate);
}

} // namespace

TEST(PitchWorker, FirstEstimateComesWithTheFourthBuffer) {
    // Three buffers give 3072 samples, short of the 4096-sample window; the fourth fills it
    // exactly.
    for (int buffers = 3; buffers <= 4; ++buffers) {
        Collector collector;
        SineSource source{440, 48000};
        {
            ZavePitchWorker worker(collector.callback());
            for (int i = 0; i < buffers; ++i)
                feed(worker, source.next(1024), 48000);
        } // the destructor finishes a queued estimate
        ASSERT_EQ(collector.results.size(), buffers == 4 ? 1u : 0u);
        if (buffers == 4) {
            ASSERT_TRUE(collector.results[0].frequency.has_value());
            EXPECT_NEAR(*collector.results[0].frequency, 440.0, 0.1);
        }
    }
}

TEST(PitchWorker, BuffersWhilePendingStartNothing) {
    Collector collector;
    // Set before the worker exists, so no callback can be reading it yet.
    collector.holdFirst = true;
    SineSource source{440, 48000};
    {
        ZavePitchWorker worker(collector.callback());
        for (int i = 0; i < 4; ++i)
            feed(worker, source.next(1024), 48000);
        collector.awaitEntered();
        // These 6144 samples exceed a whole window, so a second result would show up if they were
        // queued behind the held estimate.
        for (int i = 0; i < 6; ++i)
            feed(worker, source.next(1024), 48000);
        // Must come before the scope ends: the destructor finishes the estimate, whose callback is
        // still waiting for this release.
        collector.release();
    }
    EXPECT_EQ(collector.results.size(), 1u);
}

TEST(PitchWorker, WindowSlidesAfterAnEstimate) {
    Collector collector;
    SineSource source{220, 48000};
    ZavePitchWorker worker(collector.callback());
    for (int i = 0; i < 4; ++i)
        feed(worker, source.next(1024), 48000);
    collector.awaitEntered();
    {
        // Wait until the first estimate is delivered and no longer pending.
        std::unique_lock guard(collector.lock);
        ASSERT_TRUE(collector.changed.wait_for(guard, std::chrono::seconds(30), [&] { return !collector.results.empty(); }));
    }
    // The window is kept full, so one more buffer is enough for the next estimate once the
    // worker is free again; keep feeding until it arrives.
    for (int i = 0; i < 2000; ++i) {
        feed(worker, source.next(256), 48000);
        std::unique_lock guard(collector.lock);
        // The short wait paces the feeding and ends early on a result; 2000 rounds of 5 ms cap it
        // at about ten seconds.
        if (collector.changed.wait_for(guard, std::chrono::milliseconds(5), [&] { return collector.results.size() >= 2; }))
            break;
    }
    std::lock_guard guard(collector.lock);
    ASSERT_GE(collector.results.size(), 2u);
    ASSERT_TRUE(collector.results[1].frequency.has_value());
    EXPECT_NEAR(*collector.results[1].frequency, 220.0, 0.1);
}

TEST(PitchWorker, RateChangeRestartsTheWindow) {
    Collector collector;
    {
        ZavePitchWorker worker(collector.callback());
        SineSource first{440, 48000};
        for (int i = 0; i < 3; ++i)
            feed(worker, first.next(1024), 48000);
        SineSource second{330, 44100};
        // Both rates together give 6144 samples, enough for a window if the old ones were kept;
        // the new rate alone gives only 3072.
        for (int i = 0; i < 3; ++i)
            feed(worker, second.next(1024), 44100);
    }
    EXPECT_TRUE(collector.results.empty());

    Collector after;
    {
        ZavePitchWorker worker(after.callback());
        SineSource first{440, 48000};
        for (int i = 0; i < 3; ++i)
            feed(worker, first.next(1024), 48000);
        SineSource second{330, 44100};
        // Four buffers at the new rate fill a window by themselves, so the one estimate must read
        // 330 Hz, with no trace of the 440 Hz tone.
        for (int i = 0; i < 4; ++i)
            feed(worker, second.next(1024), 44100);
    }
    ASSERT_EQ(after.results.size(), 1u);
    ASSERT_TRUE(after.results[0].frequency.has_value());
    EXPECT_NEAR(*after.results[0].frequency, 330.0, 0.1);
}

TEST(PitchWorker, UsesOnlyTheFirstChannelAndTheLatestSamples) {
    Collector collector;
    {
        ZavePitchWorker worker(collector.callback());
        SineSource left{440, 48000};
        // A different pitch on the second channel makes reading or mixing it visible in the
        // result.
        SineSource right{150, 48000};
        const auto l = left.next(6000); // larger than the window: only its last 4096 count
        const auto r = right.next(6000);
        const float* channels[] = {l.data(), r.data()};
        worker.submit(channels, 2, 6000, 48000);
    }
    ASSERT_EQ(collector.results.size(), 1u);
    ASSERT_TRUE(collector.results[0].frequency.has_value());
    EXPECT_NEAR(*collector.results[0].frequency, 440.0, 0.1);
}

TEST(PitchWorker, IgnoresEmptyBuffers) {
    Collector collector;
    {
        ZavePitchWorker worker(collector.callback());
        std::vector<float> samples(4096, 0.1f);
        const float* channels[] = {samples.data()};
        // Each call breaks one condition: no channel array, no channels, then no frames. The 4096
        // frames of the first two would otherwise fill a window.
        worker.submit(nullptr, 1, 4096, 48000);
        worker.submit(channels, 0, 4096, 48000);
        worker.submit(channels, 1, 0, 48000);
    }
    EXPECT_TRUE(collector.results.empty());
}

// submit() runs on the audio thread: it may not allocate, whatever the buffer sizes.
TEST(PitchWorker, SubmittingAllocatesNothing) {
    Collector collector;
    SineSource source{330, 48000};
    std::vector<std::vector<float>> buffers;
    // Sizes below, equal to and above the window, rendered up front so that their own allocations
    // are not counted.
    for (int frames : {1024, 240, 4096, 6000, 17})
        buffers.push_back(source.next(frames));
    ZavePitchWorker worker(collector.callback());
    // Starts after the worker is built, leaving its set-up out of the count.
    const testsupport::AllocationCounter counter;
    for (int round = 0; round < 40; ++round)
        for (const auto& b : buffers)
            feed(worker, b, 48000);
    EXPECT_EQ(counter.count(), 0u);
    // Lets the worker finish first, so the check below shows that the submits really led to
    // estimates.
    worker.drain();
    std::lock_guard guard(collector.lock);
    EXPECT_FALSE(collector.results.empty());
}
