// The Harmony page's two speed goals. Opening the Harmony destination in the app's window: from
// making it to the first frame that shows it, beside the same for an empty face (the floor of
// any screen on this machine); the first opening of the process also compiles the page's types
// and is reported apart ("first_ms"). And the circle of fifths redrawn on a key change: from
// the key edit to the frame that shows the new key. Runs offscreen where no display exists.

#include "BenchSupport.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_SessionControlsScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_TransportScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_DrumsScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_MyMusicScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_LensesScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_HarmonyScreensPlugin)

namespace {

// A loaded session on the app's engine over a null device, the circle marking the fifths.
struct Loaded : benchsupport::LoadedSession {
    Loaded() {
        session.editComposition([](ZaveComposition& c) {
            c.harmony.showRelativeMinors = true;
            c.harmony.showKeySignatures = true;
            c.harmony.circleRelation = ZaveCircleRelation::fifths;
        });
        QCoreApplication::processEvents();
    }
};

// The Harmony destination as the shell shows it.
constexpr const char* harmonyPage = "import QtQuick\nimport Veltrane.HarmonyScreens\nHarmonyView { }";
// The circle of fifths tool.
constexpr const char* circlePage = "import QtQuick\nimport Veltrane.Style\nimport Veltrane.HarmonyScreens\n"
                                   "ZavePage { property alias session: circle.session\n ZaveCircleView { id: circle } }";

benchsupport::AppWindow& appWindow() {
    static benchsupport::AppWindow& window = benchsupport::forTheRun<benchsupport::AppWindow>(QSize(430, 1600));
    return window;
}

void BM_OpenEmptyPage(benchmark::State& state) {
    static Loaded& loaded = benchsupport::forTheRun<Loaded>();
    benchsupport::timeOpening(state, appWindow(), &loaded.session, benchsupport::emptyPage, QString());
}

void BM_OpenHarmonyPage(benchmark::State& state) {
    static Loaded& loaded = benchsupport::forTheRun<Loaded>();
    const QString lastPad = QStringLiteral("harmony.degree.7");
    static const double first = appWindow().open(&loaded.session, harmonyPage, lastPad);
    state.counters["first_ms"] = first;
    benchsupport::timeOpening(state, appWindow(), &loaded.session, harmonyPage, lastPad);
}

void BM_CircleRedrawOnKeyChange(benchmark::State& state) {
    static Loaded& loaded = benchsupport::forTheRun<Loaded>();
    std::unique_ptr<QQuickItem> page;
    if (appWindow().open(&loaded.session, circlePage, QStringLiteral("circle.diagram"), &page) < 0) {
        state.SkipWithError("the circle never drew");
        return;
    }
    QQuickWindow& window = appWindow().window;
    int key = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        key = (key + 7) % 12;
        QElapsedTimer timer;
        benchsupport::waitForFrame(window, [&] {
            timer.start();
            loaded.session.editComposition([key](ZaveComposition& c) {
                c.harmony.keyPc = key;
                c.harmony.selectedDegree = 0;
                c.harmony.inversion = 0;
            });
            window.requestUpdate();
        });
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    page.reset();
    QCoreApplication::processEvents();
}

} // namespace

BENCHMARK(BM_OpenEmptyPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_OpenHarmonyPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_CircleRedrawOnKeyChange)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);

int main(int argc, char** argv) { return benchsupport::runBenchmarks(argc, argv); }
