// The tuner listening in real time: the null microphone sings a voice-like note (five
// harmonics, breath noise, slight vibrato) at 44.1, 48 and 96 kHz into the tuner, which runs
// exactly as in the app (1024-frame taps, one estimate at a time on the worker's thread).
// Reports the detector's CPU time over the wall time listened (the target: at most 5 % of one
// core), the whole process's CPU over the same time, and the readings published per second.
// VELTRANE_TUNER_SECONDS sets how long each run listens (default 10).

#include "BenchMain.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Tuner/ZavePitchWorker.h"
#include "Veltrane/Tuner/ZaveTuner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace {

double listenSeconds() {
    const char* text = std::getenv("VELTRANE_TUNER_SECONDS");
    const double seconds = text ? std::atof(text) : 10.0;
    return seconds > 0 ? seconds : 10.0;
}

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

std::vector<float> voice(double rate, double seconds) {
    std::mt19937 random(47);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    std::vector<float> out(std::size_t(rate * seconds));
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / rate;
        phase += 196.0 * std::pow(2.0, 8.0 * std::sin(2 * std::numbers::pi * 5 * t) / 1200) / rate;
        double v = 0;
        const double amps[] = {1.0, 0.7, 0.5, 0.3, 0.2};
        for (int h = 0; h < 5; ++h)
            v += amps[h] * std::sin(2 * std::numbers::pi * phase * (h + 1));
        out[i] = float(0.15 * v + 0.02 * noise(random));
    }
    return out;
}

void tunerListening(benchmark::State& state) {
    const double rate = double(state.range(0));
    const double seconds = listenSeconds();
    platform::NullAudioBackend::NullInput input;
    input.sampleRate = rate;
    input.recording = std::make_shared<const std::vector<float>>(voice(rate, seconds + 2));
    auto* backend = new platform::NullAudioBackend(rate);
    backend->setInput(input);
    platform::AudioSession session{std::unique_ptr<platform::AudioBackend>(backend)};

    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        ZaveTuner tuner(session);
        tuner.beforeInput = [] { return true; };
        std::uint64_t readings = 0;
        QObject::connect(&tuner, &ZaveTuner::estimateChanged, [&] { readings += tuner.estimate() ? 1 : 0; });
        auto starting = tuner.start();
        QCoreApplication::processEvents();
        if (!tuner.isListening()) {
            state.SkipWithError(tuner.status().toStdString().c_str());
            return;
        }
        const double cpuBefore = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        // The event loop sleeps between readings, as the app's does.
        QEventLoop loop;
        QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
        loop.exec();
        const double elapsed = double(wall.nsecsElapsed()) * 1e-9;
        const double detector = tuner.worker()->estimateCpuSeconds();
        const auto estimates = tuner.worker()->estimates();
        const double process = processCpuSeconds() - cpuBefore;
        tuner.stop();
        state.counters["detector_cpu_percent"] = 100.0 * detector / elapsed;
        state.counters["process_cpu_percent"] = 100.0 * process / elapsed;
        state.counters["estimates_per_s"] = double(estimates) / elapsed;
        state.counters["readings_per_s"] = double(readings) / elapsed;
        state.counters["ms_per_estimate"] = estimates ? 1000.0 * detector / double(estimates) : 0;
    }
}
BENCHMARK(tunerListening)->Arg(44100)->Arg(48000)->Arg(96000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchsupport::runSpecified();
    benchmark::Shutdown();
    return 0;
}
