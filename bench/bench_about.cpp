// Opening About & privacy: from making the page to the first frame that shows it (target under
// 150 ms, as every other tool). The page lists the licences of what the app ships, collapsed;
// the first opening of the process also compiles the page's types and is reported apart
// ("first_ms"). Runs offscreen where no display exists.

#include "BenchSupport.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_ShellScreensPlugin)

namespace {

constexpr const char* aboutPage = "import QtQuick\nimport Veltrane.ShellScreens\nZaveCreditsView { property QtObject session }";

void BM_OpenAbout(benchmark::State& state) {
    static benchsupport::LoadedSession& loaded = benchsupport::forTheRun<benchsupport::LoadedSession>();
    static benchsupport::AppWindow& window = benchsupport::forTheRun<benchsupport::AppWindow>(QSize(430, 900));
    static const double first = window.open(&loaded.session, aboutPage, QStringLiteral("about.version"));
    state.counters["first_ms"] = first;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        const double ms = window.open(&loaded.session, aboutPage, QStringLiteral("about.version"));
        if (ms < 0) {
            state.SkipWithError("About never drew");
            break;
        }
        state.SetIterationTime(ms / 1000);
    }
}

} // namespace

BENCHMARK(BM_OpenAbout)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

int main(int argc, char** argv) { return benchsupport::runBenchmarks(argc, argv); }
