// Cost of one pitch estimate over the tuner's 4096-sample window, and of the worker's
// per-buffer windowing on the audio thread.

#include "Veltrane/Tuner/ZavePitchDetector.h"
#include "Veltrane/Tuner/ZavePitchWorker.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

std::vector<float> tone(double frequency, double rate, std::size_t count) {
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = float(0.5 * std::sin(2.0 * std::numbers::pi * frequency * double(i) / rate) +
                       0.1 * std::sin(4.0 * std::numbers::pi * frequency * double(i) / rate));
    return out;
}

// args: sample rate, frequency
void estimateFrame(benchmark::State& state) {
    const double rate = double(state.range(0));
    const auto samples = tone(double(state.range(1)), rate, 4096);
    for (auto _ : state) {
        auto estimate = ZavePitchDetector::estimate(samples, rate);
        benchmark::DoNotOptimize(estimate);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("4096-sample frame");
}
BENCHMARK(estimateFrame)->Args({48000, 440})->Args({44100, 82})->Args({96000, 440})->Args({48000, 1100});

// Refused early: quiet input costs only the level measurement.
void estimateSilence(benchmark::State& state) {
    const std::vector<float> samples(4096, 0.0f);
    for (auto _ : state) {
        auto estimate = ZavePitchDetector::estimate(samples, 48000);
        benchmark::DoNotOptimize(estimate);
    }
}
BENCHMARK(estimateSilence);

// What the audio thread pays per 512-frame buffer (estimates run on the worker's thread).
void workerSubmit(benchmark::State& state) {
    ZavePitchWorker worker([](const ZavePitchDetector::Estimate&) {});
    const auto samples = tone(440, 48000, 512);
    const float* channels[] = {samples.data()};
    for (auto _ : state)
        worker.submit(channels, 1, 512, 48000);
}
BENCHMARK(workerSubmit);

} // namespace

BENCHMARK_MAIN();
