// Cost of the separation signal path on a three-minute 44.1 kHz stereo song: the short-time
// spectrum, masks from a trivial predictor (each estimate the mixture's magnitude) and the
// overlap-add resynthesis of four stems, everything but the model and the files.
// "x_realtime" is seconds of song separated per second of CPU time of the process (one
// core's worth: the path runs on one thread).

#include "BenchMain.h"
#include "Veltrane/Stems/ZaveSeparationStream.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <numbers>
#include <random>

namespace {

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

std::vector<float> song(double seconds) {
    const auto frames = std::int64_t(seconds * 44100);
    std::vector<float> x(size_t(2 * frames));
    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    for (std::int64_t j = 0; j < frames; ++j) {
        const double t = double(j) / 44100;
        const float tone = float(0.3 * std::sin(2 * std::numbers::pi * 220 * t) + 0.2 * std::sin(2 * std::numbers::pi * 55 * t));
        const float click = (j % 22050) < 200 ? noise(random) * 8 : 0.0f;
        x[size_t(2 * j)] = tone + click;
        x[size_t(2 * j + 1)] = tone * 0.8f + noise(random);
    }
    return x;
}

void BM_SeparationSignalPath(benchmark::State& state) {
    const double seconds = 180;
    const std::vector<float> input = song(seconds);
    const qint64 frames = qint64(input.size() / 2);
    double cpu = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        qint64 position = 0;
        double checksum = 0;
        const double before = cpuSeconds();
        ZaveSeparationStream::process(
            frames,
            [&](qint64 count) {
                std::vector<float> block(input.begin() + 2 * position, input.begin() + 2 * (position + count));
                position += count;
                return block;
            },
            [](const std::vector<float>& magnitudes) { return std::vector<std::vector<float>>(4, magnitudes); },
            [&](const std::array<std::vector<float>, 4>& stems) { checksum += stems[0].front(); }, {});
        cpu += cpuSeconds() - before;
        benchmark::DoNotOptimize(checksum);
    }
    state.counters["x_realtime"] = seconds * double(state.iterations()) / cpu;
}
BENCHMARK(BM_SeparationSignalPath)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
