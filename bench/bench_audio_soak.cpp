// Ten minutes of the output graph on the null device and the real clock, fed the way the
// transport feeds it (five players topped up to 0.3 s ahead every 40 ms from another thread),
// with sixteen keyboard voices looping. Reports the blocks the device delivered late and the
// output frames that fell silent while every player had audio queued; both should be 0.
// VELTRANE_SOAK_SECONDS shortens or lengthens the run (default 600).
// Beside it, a bare real-time thread wakes every 5 ms on the same clock and counts the wakes
// that came more than 10 ms late (a block's deadline): those are the machine's own scheduling
// delays, which no audio code can make up for; a late block only says something about ours
// when the bare thread stays on time.

#include "BenchMain.h"
#include "EveryLayer.h"
#include "SoakSeconds.h"

#include "Veltrane/Audio/ZaveAudioGraph.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <thread>

#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <vector>

namespace {

audio::SharedAudioBuffer tone(double rate, std::uint32_t frames, double hz, double amplitude) {
    auto b = audio::AudioBuffer::make({rate, 1}, frames);
    for (std::uint32_t i = 0; i < frames; ++i)
        b->channel(0)[i] = float(amplitude * (0.6 + 0.4 * std::sin(2.0 * std::numbers::pi * hz * double(i) / rate)));
    return b;
}

// Counts the wakes of a 5 ms SCHED_FIFO timer (priority as the device thread's) that came
// more than 10 ms late, until `stop`.
void probeWakeLatency(const std::atomic<bool>& stop, std::atomic<std::uint64_t>& lateWakes, std::atomic<double>& worstMs) {
    sched_param param{};
    param.sched_priority = 70;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    while (!stop.load(std::memory_order_relaxed)) {
        next.tv_nsec += 5'000'000;
        if (next.tv_nsec >= 1'000'000'000) {
            next.tv_nsec -= 1'000'000'000;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const double lateMs = double(now.tv_sec - next.tv_sec) * 1e3 + double(now.tv_nsec - next.tv_nsec) / 1e6;
        if (lateMs > 10.0)
            lateWakes.fetch_add(1, std::memory_order_relaxed);
        if (lateMs > worstMs.load(std::memory_order_relaxed))
            worstMs.store(lateMs, std::memory_order_relaxed);
    }
}

void nullDeviceSoak(benchmark::State& state) {
    constexpr double rate = 48000;
    auto& clock = common::Clock::shared();
    platform::AudioSession session(std::make_unique<platform::NullAudioBackend>(rate, clock), clock);
    session.setPreferredIOBufferDuration(0.005);
    ZaveAudioGraph graph(rate, &session);
    VTMixer mixer = everyLayerMixer();
    for (auto& layer : mixer.layers) {
        layer.level = 0.5;
        layer.tone = 0.3;
    }
    graph.applyMixer(mixer, false);

    // Counts output frames that are exactly silent once the timed players have started.
    std::atomic<double> startHost{1e300};
    std::atomic<std::uint64_t> silentFrames{0};
    std::atomic<std::uint64_t> tappedFrames{0};
    graph.engine->installTap(*graph.output, 1024, [&](const audio::AudioBuffer& b, const audio::AudioTime& t) {
        const double first = *t.hostSeconds;
        const double start = startHost.load(std::memory_order_relaxed);
        for (std::uint32_t i = 0; i < b.frameLength(); ++i) {
            if (first + double(i) / rate < start + 0.01)
                continue;
            tappedFrames.fetch_add(1, std::memory_order_relaxed);
            if (b.channel(0)[i] == 0.0f)
                silentFrames.fetch_add(1, std::memory_order_relaxed);
        }
    });
    graph.engine->start();

    for (std::size_t k = 0; k < graph.keyboardSlots.size(); ++k) {
        graph.keyboardSlots[k].node->scheduleBuffer(tone(rate, 4800, 200.0 + 30.0 * double(k), 0.02), std::nullopt, true);
        graph.keyboardSlots[k].node->play();
    }

    std::vector<audio::PlayerNode*> timed{graph.kitNode, graph.clickNode};
    timed.insert(timed.end(), graph.compositionNodes.begin(), graph.compositionNodes.end());
    // One 40 ms step's buffer per player, reused: the feed measures scheduling, not synthesis.
    std::vector<audio::SharedAudioBuffer> steps;
    for (std::size_t i = 0; i < timed.size(); ++i)
        steps.push_back(tone(rate, 1920, 110.0 * double(i + 1), 0.05));

    const double seconds = soakSeconds();
    std::atomic<bool> probeStop{false};
    std::atomic<std::uint64_t> lateWakes{0};
    std::atomic<double> worstWakeMs{0};
    std::thread probe([&] { probeWakeLatency(probeStop, lateWakes, worstWakeMs); });
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        const double origin = audio::hostSeconds(clock) + 0.08;
        std::int64_t frame = 0;
        auto renderUntil = [&](double until) {
            const auto target = std::int64_t(std::llround(rate * (until - origin)));
            while (frame < target) {
                for (std::size_t i = 0; i < timed.size(); ++i)
                    timed[i]->scheduleBuffer(steps[i], frame);
                frame += 1920;
            }
        };
        renderUntil(audio::hostSeconds(clock) + 0.3);
        startHost.store(origin);
        for (auto* node : timed)
            node->play(origin);
        auto next = std::chrono::steady_clock::now();
        while (audio::hostSeconds(clock) < origin + seconds) {
            next += std::chrono::milliseconds(40);
            std::this_thread::sleep_until(next);
            renderUntil(audio::hostSeconds(clock) + 0.3);
        }
    }
    const auto late = graph.engine->lateBlocks();
    graph.engine->stop();
    probeStop.store(true);
    probe.join();
    state.counters["machine_late_wakes"] = double(lateWakes.load());
    state.counters["machine_worst_wake_ms"] = worstWakeMs.load();
    state.counters["seconds"] = seconds;
    state.counters["late_blocks"] = double(late);
    state.counters["silent_frames"] = double(silentFrames.load());
    state.counters["checked_frames"] = double(tappedFrames.load());
}
BENCHMARK(nullDeviceSoak)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
