// What the visual kit's controls cost each: a page of 30 of each control the shell's first frame
// shows most (keys, tiles, steppers, shortcut rows, help buttons, symbols, equipment surfaces),
// made and drawn in the app's window, beside the empty page (the floor of any screen). Arg 0 is
// the original look (the app's first start), 1 Black Console. `objects` counts the QObjects one
// page holds, so a change that makes fewer shows here before it shows in the start time.
//
//   build/bench/bench_style_kit --benchmark_counters_tabular=true

#include "BenchSupport.h"

#include "Veltrane/Style/ZaveAppearance.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)

namespace {

constexpr const char* kitPage = R"(import QtQuick
import QtQuick.Layouts
import Veltrane.Style
Rectangle {
    property QtObject session
    color: ZaveStyle.pageFace
    Flow {
        objectName: "kit"
        anchors.fill: parent
        Repeater {
            model: 30
            Column {
                ZaveAdaptiveButton { text: "Play"; symbol: "play.fill"; prominent: index % 2 === 0 }
                ZaveKeyStyle { text: "Key" }
                ZaveChoiceTile { title: "Guitar" }
                ZaveStepper { from: 30; to: 240; value: 120 }
                ZaveShortcutButton { width: 200; title: "Drums & groove"; icon: "waveform" }
                ZaveHelpButton { title: "Help" }
                ZaveConsoleSymbol { systemName: index % 2 === 0 ? "play.fill" : "mic" }
                ZaveSymbol { name: "chevron.right" }
                ZaveEquipmentSurface { width: 80; height: 20 }
            }
        }
    }
}
)";

constexpr ZaveConsoleTheme themes[] = {ZaveConsoleTheme::original, ZaveConsoleTheme::slateConsole};

benchsupport::AppWindow& appWindow() {
    static benchsupport::AppWindow& window = benchsupport::forTheRun<benchsupport::AppWindow>(QSize(1600, 1600));
    return window;
}

int objectsUnder(QObject* object) {
    int count = 1;
    for (QObject* child : object->children())
        count += objectsUnder(child);
    if (auto* item = qobject_cast<QQuickItem*>(object))
        for (QQuickItem* child : item->childItems())
            if (child->parent() != object)
                count += objectsUnder(child);
    return count;
}

void BM_OpenEmptyPage(benchmark::State& state) {
    ZaveAppearance::shared()->setSelectedTheme(themes[state.range(0)]);
    benchsupport::timeOpening(state, appWindow(), nullptr, benchsupport::emptyPage, QString());
}

void BM_OpenKitPage(benchmark::State& state) {
    ZaveAppearance::shared()->setSelectedTheme(themes[state.range(0)]);
    std::unique_ptr<QQuickItem> page;
    if (appWindow().open(nullptr, kitPage, QStringLiteral("kit"), &page) < 0) {
        state.SkipWithError("the kit page never drew");
        return;
    }
    state.counters["objects"] = objectsUnder(page.get());
    page.reset();
    QCoreApplication::processEvents();
    benchsupport::timeOpening(state, appWindow(), nullptr, kitPage, QStringLiteral("kit"));
}

} // namespace

BENCHMARK(BM_OpenEmptyPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_OpenKitPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

int main(int argc, char** argv) { return benchsupport::runBenchmarks(argc, argv); }
