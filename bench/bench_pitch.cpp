// Cost and accuracy of one pitch estimate over the tuner's 4096-sample window, against aubio's
// yin on the same frames when aubio is installed, and of the worker's per-buffer windowing on the audio
// thread.

#include "BenchMain.h"
#include "Veltrane/Tuner/ZavePitchDetector.h"
#include "Veltrane/Tuner/ZavePitchWorker.h"

#include <benchmark/benchmark.h>

#ifdef VELTRANE_HAVE_AUBIO
#include <aubio/aubio.h>
#endif

#include <algorithm>
#include <cmath>
#include <functional>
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

// A detector's reading of one 4096-sample frame, in hertz (0 when it has none).
using Reading = std::function<double(std::span<const float>)>;

double ourReading(std::span<const float> frame) {
    return ZavePitchDetector::estimate(frame, 48000).frequency.value_or(0);
}

double errorCents(double reading, double frequency) {
    return reading > 0 ? std::abs(1200.0 * std::log2(reading / frequency)) : 1200.0;
}

// The largest error over the 32 frames of a tone, in cents (1200 for a frame with no reading).
double worstCents(const Reading& read, const std::vector<float>& samples, double frequency) {
    double worst = 0;
    for (std::size_t f = 0; f < kFrames; ++f)
        worst = std::max(worst, errorCents(read(std::span<const float>(samples).subspan(f * kHop, kFrame)), frequency));
    return worst;
}

// Accuracy over every semitone from C1 to D6 (32 frames each, 48 kHz): the counters are the
// 95th percentile and the largest of the errors in cents, and the tones that gave no reading.
// Timing is not the point here; it runs once.
void sweepAccuracy(benchmark::State& state, const Reading& read) {
    std::vector<double> errors;
    double missing = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        errors.clear();
        missing = 0;
        for (int note = 24; note <= 86; ++note) {
            const double frequency = 440.0 * std::pow(2.0, (note - 69) / 12.0);
            const auto samples = frames(frequency, 48000);
            for (std::size_t f = 0; f < kFrames; ++f) {
                const double reading = read(std::span<const float>(samples).subspan(f * kHop, kFrame));
                missing += reading > 0 ? 0 : 1;
                errors.push_back(errorCents(reading, frequency));
            }
        }
    }
    std::sort(errors.begin(), errors.end());
    state.counters["p95_cents"] = errors[std::size_t(0.95 * double(errors.size() - 1))];
    state.counters["max_cents"] = errors.back();
    state.counters["no_reading"] = missing;
}

void accuracyC1toD6(benchmark::State& state) { sweepAccuracy(state, ourReading); }
BENCHMARK(accuracyC1toD6)->Iterations(1)->Unit(benchmark::kMillisecond);

// args: frequency × 100; 48 kHz frames. The counter "cents" is the largest error over the frames. The counter "hz" is the mean reading (0 when absent).
void estimateFrame(benchmark::State& state) {
    const double rate = 48000;
    const auto samples = frames(double(state.range(0)) / 100, rate);
    std::size_t frame = 0;
    double sum = 0;
    std::int64_t count = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        const auto estimate = ZavePitchDetector::estimate(std::span<const float>(samples).subspan(frame * kHop, kFrame), rate);
        benchmark::DoNotOptimize(estimate);
        sum += estimate.frequency.value_or(0);
        ++count;
        frame = (frame + 1) % kFrames;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hz"] = sum / double(std::max<std::int64_t>(count, 1));
    state.counters["cents"] = worstCents(ourReading, samples, double(state.range(0)) / 100);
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
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        aubio_pitch_do(yin, inputs[frame], output);
        sum += output->data[0];
        ++count;
        frame = (frame + 1) % kFrames;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hz"] = sum / double(std::max<std::int64_t>(count, 1));
    state.counters["cents"] = worstCents(
        [&](std::span<const float> frame) {
            std::copy(frame.begin(), frame.end(), inputs[0]->data);
            aubio_pitch_do(yin, inputs[0], output);
            return double(output->data[0]);
        },
        samples, double(state.range(0)) / 100);
    del_fvec(output);
    for (fvec_t* input : inputs)
        del_fvec(input);
    del_aubio_pitch(yin);
}
BENCHMARK(aubioYinFrame)->Apply(pitchArgs);

void aubioYinAccuracyC1toD6(benchmark::State& state) {
    char method[] = "yin";
    aubio_pitch_t* yin = new_aubio_pitch(method, kFrame, kFrame, 48000);
    fvec_t* input = new_fvec(kFrame);
    fvec_t* output = new_fvec(1);
    sweepAccuracy(state, [&](std::span<const float> frame) {
        std::copy(frame.begin(), frame.end(), input->data);
        aubio_pitch_do(yin, input, output);
        return double(output->data[0]);
    });
    del_fvec(output);
    del_fvec(input);
    del_aubio_pitch(yin);
}
BENCHMARK(aubioYinAccuracyC1toD6)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

// Other rates and lengths the tuner accepts.
void estimateAtRate(benchmark::State& state) {
    const double rate = double(state.range(0));
    const auto samples = tone(double(state.range(1)), rate, 4096);
    benchsupport::CountedBody counted(state);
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
    benchsupport::CountedBody counted(state);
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
    benchsupport::CountedBody counted(state);
    for (auto _ : state)
        worker.submit(channels, 1, 512, 48000);
}
BENCHMARK(workerSubmit);

} // namespace

BENCHMARK_MAIN();
