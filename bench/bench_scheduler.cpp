// The render-ahead scheduler's work.
//
// BM_SchedulerSteps: a minute of music rendered offline through the scheduler's own render
// step (drum kit, click, drone, progression and strum, every layer sounding), in 40 ms steps
// as the feeding timer makes them. Reports the real-time factor; the target is at least 400×
// on one core. Its instructions per minute of music: bench/count-instructions.
//
// BM_SchedulerOnNullDevice: the scheduler playing the same music on the null device at real
// time, the way the app plays it. Reports the blocks the device delivered late and whether the
// run stopped with a message; both should be 0. VELTRANE_SOAK_SECONDS sets the length
// (default 600).
//
//   build/bench/bench_scheduler --benchmark_filter=Steps --benchmark_counters_tabular=true

#include "BenchMain.h"
#include "EveryLayer.h"
#include "SoakSeconds.h"

#include "Veltrane/AudioGraph/AudioGraphEngine.h"
#include "Veltrane/Audio/ZaveAudioGraph.h"
#include "Veltrane/Audio/ZaveAudioScheduler.h"
#include "Veltrane/Audio/ZaveKitDecoder.h"
#include "Veltrane/Audio/ZavePercussionBank.h"
#include "Veltrane/Audio/ZaveStepRenderer.h"
#include "Veltrane/Model/ZaveFixture.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

constexpr double kSchedulerRate = 48000;
constexpr std::uint32_t kSchedulerStep = 1920; // 40 ms

// The new session's three bars of rock beat, looped at 120 bpm, under the default harmony
// (a drone, the progression on the keys, the default strum), every layer at full level.
ZaveStepRenderer::Content everyLayerSounding(bool electric, bool gated) {
    ZaveComposition composition;
    composition.keyboardTone = electric ? ZaveKeyboardTone::electricPiano : ZaveKeyboardTone::warmPiano;
    composition.gate.enabled = gated;
    composition.gate.target = ZaveGateTarget::both;
    return everyLayerContent(composition);
}

void BM_SchedulerSteps(benchmark::State& state) {
    const auto content = everyLayerSounding(state.range(0) == 1, state.range(1) == 1);
    ZaveAudioGraph graph(kSchedulerRate);
    graph.installPercussion(ZavePercussionBank::make(ZaveBuiltInDrumKit::warm, kSchedulerRate));
    constexpr double seconds = 60;
    const auto frames = std::int64_t(seconds * kSchedulerRate);
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        counted.pause();
        ZaveStepRenderer renderer(graph);
        renderer.clear(); // every minute starts from silence
        renderer.prepare(content);
        const auto clock = ZaveTransport::make(0, 0, 120);
        counted.resume();
        for (std::int64_t first = 0; first < frames; first += kSchedulerStep) {
            const auto buffers =
                renderer.render(content, clock, 0, first, kSchedulerStep, clock.tick(double(first) / kSchedulerRate),
                                clock.tick(double(first + kSchedulerStep) / kSchedulerRate));
            benchmark::DoNotOptimize(buffers[4]->channel(0));
        }
    }
    state.counters["realtime_factor"] = benchmark::Counter(seconds * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SchedulerOnNullDevice(benchmark::State& state) {
    auto& clock = common::Clock::shared();
    platform::AudioSession session(std::make_unique<platform::NullAudioBackend>(kSchedulerRate, clock), clock);
    session.setPreferredIOBufferDuration(0.005);
    session.setActive(true);
    ZaveAudioGraph graph(kSchedulerRate, &session);
    graph.installPercussion(ZavePercussionBank::make(ZaveBuiltInDrumKit::warm, kSchedulerRate));
    const auto content = everyLayerSounding(false, false);
    graph.applyMixer(content.mixer, false);
    graph.engine->start();

    std::atomic<int> stops{0};
    std::atomic<int> reports{0};
    const double seconds = soakSeconds();
    for (auto _ : state) {
        ZaveAudioScheduler scheduler(
            graph,
            [&](const QUuid&, bool running, const std::optional<VTMusicalPosition>&, std::optional<int>,
                const ZaveRhythmVisualState&, const std::optional<QString>& message) {
                ++reports;
                if (!running || message)
                    ++stops;
            },
            clock);
        scheduler.configure(content, 120);
        scheduler.start(QUuid::createUuid());
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        scheduler.stop();
    }
    state.counters["seconds"] = seconds;
    state.counters["late_blocks"] = double(graph.engine->lateBlocks());
    state.counters["stops"] = double(stops.load());
    state.counters["reports"] = double(reports.load());
    graph.engine->stop();
}

} // namespace

// tone (0 warm piano, 1 electric piano), gate (0 off, 1 on drone and keys)
BENCHMARK(BM_SchedulerSteps)
    ->ArgNames({"electric", "gated"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SchedulerOnNullDevice)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv) { return benchsupport::runPlainBenchmarks(argc, argv); }
