// Renders every built-in kit (the synthesised ones from their recipes, the Wood Kit from its
// resource pieces) and reports the rate in samples of finished audio per second.

#include "BenchMain.h"
#include "BatterloCore/Audio/AudioFile.h"
#include "BatterloCore/Audio/BuiltinKits.h"
#include "BatterloCore/Audio/NativeShape.h"

#include <QTemporaryDir>
#include <QFile>

#include <benchmark/benchmark.h>

using namespace batterlo;

namespace {

// SourceAudio::read takes a file name, so the asset's bytes go through a file in a temporary
// directory, which is deleted when dir leaves scope.
SourceAudio decode(const KitAsset& asset) {
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("sample.wav")));
    f.open(QIODevice::WriteOnly);
    f.write(asset.data);
    // Flushes QFile's buffer; without it the read below could find a short file.
    f.close();
    return SourceAudio::read(f.fileName());
}

// Counts samples over all channels, not frames: a stereo asset with 1000 samples per channel adds
// 2000. Channel 0's length stands for every channel, and an asset without channels adds 0.
std::int64_t framesOf(const PortableKit& kit) {
    std::int64_t frames = 0;
    for (const auto& asset : kit.assets) {
        const SourceAudio audio = decode(asset);
        frames += audio.channels.empty() ? 0 : std::int64_t(audio.channels[0].size() * audio.channels.size());
    }
    return frames;
}

void BM_MakeKit(benchmark::State& state, const char* id) {
    // Counted on a kit made before the loop, so the decoding it needs stays out of the measured
    // time.
    const std::int64_t samples = framesOf(BuiltinKits::make(id));
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        PortableKit kit = BuiltinKits::make(id);
        benchmark::DoNotOptimize(kit.assets.data());
    }
    // kIsRate divides the total by the measured time: 100000 samples over 10 iterations in 2 s
    // gives 500000 per second.
    state.counters["samples_per_second"] =
        benchmark::Counter(double(samples) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// What the app does with the Wood Kit: decode every sample and shape it once at 48 kHz.
void BM_PrepareWoodKit(benchmark::State& state) {
    const PortableKit kit = BuiltinKits::make("wood");
    std::int64_t samples = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        // Starts again each pass, because the total is multiplied by the iteration count at the
        // end.
        samples = 0;
        for (const auto& [role, positions] : kit.mapping) {
            for (qint64 p : positions) {
                // The temporary file's write and read are part of each pass. An asset mapped more
                // than once is decoded, shaped and counted each time.
                const SourceAudio source = decode(kit.assets[size_t(p)]);
                // A role without an entry in shapes gets a default KitShape; at() alone would
                // throw.
                const auto shape = kit.shapes.count(role) ? kit.shapes.at(role) : KitShape{};
                const SourceAudio shaped = NativeShape::render(source, shape, 48000);
                samples += std::int64_t(shaped.channels[0].size() * shaped.channels.size());
                benchmark::DoNotOptimize(shaped.channels.data());
            }
        }
    }
    state.counters["samples_per_second"] =
        benchmark::Counter(double(samples) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// One shaped sample with the reverb on: the expensive convolution path.
void BM_ShapeWithReverb(benchmark::State& state) {
    // Decoded once before the loop, so only the shaping repeats.
    const SourceAudio snare = decode(BuiltinKits::make("studio").assets[1]);
    const KitShape shape{1, 0, 1, 0.2, 0.1, 0, 0.5};
    std::int64_t samples = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        const SourceAudio shaped = NativeShape::render(snare, shape, 48000);
        // Assigned, not added: one pass's count, scaled by the iterations below.
        samples = std::int64_t(shaped.channels[0].size() * shaped.channels.size());
        benchmark::DoNotOptimize(shaped.channels.data());
    }
    state.counters["samples_per_second"] =
        benchmark::Counter(double(samples) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

// The second argument only names the run, as in BM_MakeKit/studio; the third is the id passed to
// BuiltinKits::make.
BENCHMARK_CAPTURE(BM_MakeKit, studio, "studio")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MakeKit, wood, "wood")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MakeKit, analog808, "analog808")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MakeKit, rhythm78, "rhythm78")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MakeKit, earlyDigital, "earlyDigital")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareWoodKit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeWithReverb)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
