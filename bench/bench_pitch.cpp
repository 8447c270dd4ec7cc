// Cost of one pitch estimate over the tuner's 4096-sample window, against aubio's yin on the
// same frames when aubio is installed, and of the worker's per-buffer windowing on the audio
// thread.

#include "Veltrane/Tuner/ZavePitchDetector.h"
#include "Veltrane/Tuner/ZavePitchWorker.h"

#include <benchmark/benchmark.h>

#ifdef VELTRANE_HAVE_AUBIO
#include <aubio/aubio.h>
#endif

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

constexpr std::size_t kFrame = 4096;
constexpr std::size_t kHop = 1024;
constexpr std::size_t kFrames = 32;

// 32 frames of 4096 samples, 1024 apart, as the command-line tools read a file.
std::vector<float> frames(double frequency, double rate) { return tone(frequency, rate, kFrame + kHop * (kFrames - 1)); }

// Frequencies in hertz × 100 (82.41 Hz is E2, 1318.5 Hz is E6, above the tuner's range).
void pitchArgs(benchmark::internal::Benchmark* b) {
    for (int centiHertz : {8241, 44000, 131850})
        b->Arg(centiHertz);
}

// args: frequency × 100; 48 kHz frames. The counter "hz" is the mean reading (0 when absent).
void estimateFrame(benchmark::State& state) {
    const double rate = 48000;
    const auto samples = frames(double(state.range(0)) / 100, rate);
    std::size_t frame = 0;
    double sum = 0;
    std::int64_t count = 0;
    for (auto _ : state) {
        const auto estimate = ZavePitchDetector::estimate(std::span<const float>(samples).subspan(frame * kHop, kFrame), rate);
        benchmark::DoNotOptimize(estimate);
        sum += estimate.frequency.value_or(0);
        ++count;
        frame = (frame + 1) % kFrames;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hz"] = sum / double(std::max<std::int64_t>(count, 1));
}
BENCHMARK(estimateFrame)->Apply(pitchArgs);

#ifdef VELTRANE_HAVE_AUBIO
// The peer: aubio's pitch object with its yin method (default tolerance and silence gate), as
// `aubiopitch -p yin -B 4096` runs it; its hop is the whole frame, so each call reads exactly
// the frame the estimate above reads.
void aubioYinFrame(benchmark::State& state) {
    const double rate = 48000;
    const auto samples = frames(double(state.range(0)) / 100, rate);
    char method[] = "yin";
    aubio_pitch_t* yin = new_aubio_pitch(method, kFrame, kFrame, uint_t(rate));
    std::vector<fvec_t*> inputs;
    for (std::size_t f = 0; f < kFrames; ++f) {
        inputs.push_back(new_fvec(kFrame));
        std::copy_n(samples.begin() + std::ptrdiff_t(f * kHop), kFrame, inputs.back()->data);
    }
    fvec_t* output = new_fvec(1);
    std::size_t frame = 0;
    double sum = 0;
    std::int64_t count = 0;
    for (auto _ : state) {
        aubio_pitch_do(yin, inputs[frame], output);
        sum += output->data[0];
        ++count;
        frame = (frame + 1) % kFrames;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hz"] = sum / double(std::max<std::int64_t>(count, 1));
    del_fvec(output);
    for (fvec_t* input : inputs)
        del_fvec(input);
    del_aubio_pitch(yin);
}
BENCHMARK(aubioYinFrame)->Apply(pitchArgs);
#endif

// Other rates and lengths the tuner accepts.
void estimateAtRate(benchmark::State& state) {
    const double rate = double(state.range(0));
    const auto samples = tone(double(state.range(1)), rate, 4096);
    for (auto _ : state) {
        auto estimate = ZavePitchDetector::estimate(samples, rate);
        benchmark::DoNotOptimize(estimate);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(estimateAtRate)->Args({44100, 82})->Args({96000, 440})->Args({48000, 1100})->Args({48000, 40});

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
