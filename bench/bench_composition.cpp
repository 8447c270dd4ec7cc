// Every timed layer rendered offline for a minute of music, as the scheduler renders it:
// drum kit and click from the playback plan, then drone, progression and strum, in blocks of
// 40 ms. The target is at least 400× real time on one core with every layer sounding; its
// instructions per minute of music: bench/count-instructions.
//
//   build/bench/bench_composition --benchmark_counters_tabular=true

#include "BenchMain.h"
#include "Veltrane/Audio/ZaveCompositionAudio.h"
#include "Veltrane/Audio/ZaveKitRenderer.h"
#include "Veltrane/Audio/ZavePercussionBank.h"
#include "Veltrane/Audio/ZavePlaybackPlan.h"
#include "Veltrane/Audio/ZaveSampleBank.h"
#include "Veltrane/Audio/ZaveTransport.h"
#include "Veltrane/Model/ZaveFixture.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr double kBenchRate = 48000;
constexpr qint64 kBlock = 1920; // 40 ms
constexpr double kSeconds = 60;

enum Layers { compositionOnly = 0, everyLayer = 1 };

// The starting groove (three bars of rock beat, looped) at 120 bpm under the default harmony:
// a drone triad, I–vi–IV–V on the keys, the default strum pattern.
void BM_TimedLayers(benchmark::State& state) {
    const bool electric = state.range(0) == 1;
    const bool gated = state.range(1) == 1;
    const bool withKit = state.range(2) == everyLayer;

    const VTMusicalTimeline& timeline = ZaveFixture::timeline();
    const auto plan = ZavePlaybackPlan::make(timeline, VTMeasureLoop{"measure-1", "measure-3"}, nullptr, 120);
    const auto clock = ZaveTransport::make(0, 0, 120);
    ZaveComposition composition;
    composition.keyboardTone = electric ? ZaveKeyboardTone::electricPiano : ZaveKeyboardTone::warmPiano;
    composition.gate.enabled = gated;
    composition.gate.target = ZaveGateTarget::both;
    const ZaveNylonNotes& nylon = ZaveSampleBank::shared().nylonNotes();
    const ZaveGuitarRecordings recordings;
    const auto bank = ZavePercussionBank::make(ZaveBuiltInDrumKit::warm, kBenchRate);

    const VTLayerKind kinds[] = {VTLayerKind::drone, VTLayerKind::progression, VTLayerKind::strum};
    const auto frames = qint64(kSeconds * kBenchRate);
    std::vector<float> block(static_cast<size_t>(kBlock));
    std::vector<ZaveScheduledHit> hits;
    hits.reserve(256);
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        counted.pause();
        ZaveCompositionAudio layers[3];
        for (int l = 0; l < 3; ++l)
            layers[l].prepare(kinds[l], composition, kBenchRate);
        ZaveKitRenderer drums, clicks;
        counted.resume();
        for (qint64 first = 0; first < frames; first += kBlock) {
            if (withKit) {
                hits.clear();
                plan.appendEvents(clock.tick(double(first) / kBenchRate), clock.tick(double(first + kBlock) / kBenchRate),
                                  hits);
                drums.enqueue(hits, clock, 0, kBenchRate, false);
                clicks.enqueue(hits, clock, 0, kBenchRate, true);
                drums.render(nullptr, first, block, kBenchRate, bank.values);
                clicks.render(nullptr, first, block, kBenchRate, bank.values);
            }
            for (int l = 0; l < 3; ++l)
                layers[l].render(kinds[l], composition, recordings, nylon, plan, clock, 0, first, block, kBenchRate);
        }
        benchmark::DoNotOptimize(block.data());
    }
    state.counters["realtime_factor"] =
        benchmark::Counter(kSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

// tone (0 warm piano, 1 electric piano), gate (0 off, 1 on both layers), layers
BENCHMARK(BM_TimedLayers)
    ->ArgNames({"electric", "gated", "kit"})
    ->Args({0, 0, everyLayer})
    ->Args({1, 0, everyLayer})
    ->Args({0, 1, everyLayer})
    ->Args({0, 0, compositionOnly})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) { return benchsupport::runPlainBenchmarks(argc, argv); }
