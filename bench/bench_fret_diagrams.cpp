// The fretboard and the grip boxes on the interface thread. The fretboard is rebuilt from the
// harmony on every chord change, so a change must reach the screen within a frame.
//
// BM_FretboardChordChange: from a new chord (root and tones) to the frame that shows it, in
// a window 430 points wide: the all-locations grid of the guitar (look:0, 150 cells) and the
// ukulele chord box with a new fingering (look:1). Target under 16 ms; worstMs is the
// longest single change.
//
// BM_FretboardOpen: making the all-locations grid from nothing to its first frame, as
// switching the lens to All locations does. Target under 100 ms.
//
// BM_GripRedraw: one redraw of the chord lens's grip diagram (kind:0) and of the practice
// reference diagram (kind:1) at their size on the page, painted into an image as the scene
// graph's painted items are. Target under 8 ms.
//
//   build/bench/bench_fret_diagrams --benchmark_counters_tabular=true
//
// Runs offscreen where no display exists.

#include "BenchMain.h"
#include "Veltrane/Guitar/screens/ZaveFretDiagrams.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>

Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_SessionControlsScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_GuitarScreensPlugin)

namespace {

// Twelve chords round the circle: root and pitch classes of a major triad.
QList<int> triad(int root) { return {root % 12, (root + 4) % 12, (root + 7) % 12}; }

struct Board {
    Board() {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        window.resize(430, 400);
        window.show();
        while (!window.isExposed())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    // Makes a fretboard in the window with these properties; false when it could not be made.
    bool make(const QVariantMap& properties) {
        item.reset();
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Veltrane.GuitarScreens\nZaveFretboard { width: 430 }",
                          QUrl(QStringLiteral("file:///bench.qml")));
        item.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties)));
        if (!item) {
            qWarning().noquote() << component.errorString();
            return false;
        }
        item->setParentItem(window.contentItem());
        return true;
    }
    // Runs the change, then waits for the frame that shows it; milliseconds in all.
    double frame(const std::function<void()>& change = {}) {
        bool drawn = false;
        const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { drawn = true; });
        QElapsedTimer timer;
        timer.start();
        if (change)
            change();
        window.update();
        while (!drawn)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QObject::disconnect(connection);
        return double(timer.nsecsElapsed()) / 1e6;
    }

    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> item;
};

Board& board() {
    static Board& shown = benchsupport::forTheRun<Board>();
    return shown;
}

const QVariantList guitar{40, 45, 50, 55, 59, 64};
const QVariantList ukulele{67, 60, 64, 69};

void BM_FretboardChordChange(benchmark::State& state) {
    Board& b = board();
    const bool grid = state.range(0) == 0;
    if (!b.make({{QStringLiteral("tuning"), grid ? guitar : ukulele},
                 {QStringLiteral("showsAllLocations"), grid},
                 {QStringLiteral("fingering"), grid ? QVariantList{} : QVariantList{0, 0, 0, 3}}})) {
        state.SkipWithError("the fretboard could not be made");
        return;
    }
    b.frame();
    int step = 0;
    double worst = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        ++step;
        const int root = step * 7 % 12;
        const double ms = b.frame([&] {
            b.item->setProperty("chordTones", QVariant::fromValue(triad(root)));
            b.item->setProperty("root", root);
            if (!grid)
                b.item->setProperty("fingering", QVariantList{step % 5, (step + 2) % 5, (step + 1) % 5, step % 7});
        });
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["worstMs"] = worst;
}
BENCHMARK(BM_FretboardChordChange)->ArgName("look")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);

void BM_FretboardOpen(benchmark::State& state) {
    Board& b = board();
    const QVariantMap properties{{QStringLiteral("tuning"), guitar},
                                 {QStringLiteral("chordTones"), QVariant::fromValue(triad(9))},
                                 {QStringLiteral("root"), 9}};
    // Warm-up: the types compile on first use.
    b.frame([&] { b.make(properties); });
    double worst = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        const double ms = b.frame([&] { b.make(properties); });
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["worstMs"] = worst;
}
BENCHMARK(BM_FretboardOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_GripRedraw(benchmark::State& state) {
    const bool practice = state.range(0) == 1;
    ZaveGripDrawing grip;
    grip.setPractice(practice);
    grip.setShape({QStringLiteral("A7"), {5, 7, 5, 6, 5, 5}});
    const QSizeF size(406, practice ? 192 : 194);
    grip.setSize(size);
    QImage image(size.toSize() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    double worst = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        const auto start = std::chrono::steady_clock::now();
        QPainter painter(&image);
        grip.paint(&painter);
        painter.end();
        worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["worstMs"] = worst;
}
BENCHMARK(BM_GripRedraw)->ArgName("kind")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return benchsupport::runBenchmarks(argc, argv); }
