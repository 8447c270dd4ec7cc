// The record checks of the audio and chart libraries against the document's asset list, for
// libraries of 1,000 and 10,000 entries with one asset each (listed in reverse order, plus as
// many documents that match nothing). Each check looks every entry's asset up once, so the time
// per entry stays flat as the library grows.

#include "BenchMain.h"
#include "Veltrane/AudioLibrary/ZaveAudioLibrary.h"
#include "Veltrane/Charts/ZaveChartLibrary.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

QUuid id(int n, int space) { return QUuid(uint(n), ushort(space), 0, 0, 0, 0, 0, 0, 0, 0, 1); }

std::vector<ZaveAsset> assetsFor(int n, ZaveAssetKind kind, const QString& extension) {
    std::vector<ZaveAsset> assets;
    assets.reserve(std::size_t(2 * n));
    for (int i = n - 1; i >= 0; --i)
        assets.push_back({id(i, 1), kind, QStringLiteral("File"), extension, 1024, {}});
    for (int i = 0; i < n; ++i)
        assets.push_back({id(i, 9), ZaveAssetKind::document, QStringLiteral("Other"), QStringLiteral("txt"), 1024, {}});
    return assets;
}

void BM_AudioLibraryCheck(benchmark::State& state) {
    const int n = int(state.range(0));
    ZaveAudioLibrary library;
    for (int i = 0; i < n; ++i) {
        ZaveAudioItem item;
        item.id = id(i, 2);
        item.assetID = id(i, 1);
        item.info = ZaveAudioInfo{44100, 44100 * 60, 2};
        library.items.push_back(item);
    }
    const std::vector<ZaveAsset> assets = assetsFor(n, ZaveAssetKind::audio, QStringLiteral("wav"));
    benchsupport::CountedBody counted(state);
    for (auto _ : state)
        library.validate(assets);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_ChartLibraryCheck(benchmark::State& state) {
    const int n = int(state.range(0));
    ZaveChartLibrary library;
    for (int i = 0; i < n; ++i) {
        ZaveChart chart;
        chart.assetID = id(i, 1);
        library.charts.push_back(chart);
    }
    const std::vector<ZaveAsset> assets = assetsFor(n, ZaveAssetKind::document, QStringLiteral("pdf"));
    benchsupport::CountedBody counted(state);
    for (auto _ : state)
        library.validate(assets);
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

BENCHMARK(BM_AudioLibraryCheck)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartLibraryCheck)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
