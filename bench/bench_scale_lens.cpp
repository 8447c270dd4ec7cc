// The scale lens in the app's window, on a loaded session over a null audio device.
//
// BM_ChangeRedraw: from a change of the tonic (what:0), the mode (what:1) or the guitar
// position (what:2) to the frame that shows it. Target under 8 ms. The counters split the
// mean frame: the change with the bindings it re-runs, layout, the scene graph's sync (new
// text and nodes) and the drawing.
//
// BM_ChangeOnly: the tonic change alone, before drawing: what the lens works out and the
// bindings it re-evaluates.
//
// BM_OpenBrowser: from switching the panel from the keyboard to the guitar position browser
// (what:0), or from opening the menu that lists every position of the scale (what:1), to the
// frame that shows it. Target under 150 ms. The first opening of the process also compiles
// the lens's types; it is left out by a warm-up.
//
//   build/bench/bench_scale_lens --benchmark_counters_tabular=true
//
// Runs offscreen where no display exists.

#include "BenchSupport.h"
#include "Veltrane/Lenses/screens/ZaveScaleLensPanelModel.h"

#include <QtQml/qqmlextensionplugin.h>

#include <atomic>
#include <ctime>
#include <functional>
#include <memory>

Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_SessionControlsScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_LensesScreensPlugin)

namespace {

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The Scale Lens page in a window, on a loaded session.
struct Lens : benchsupport::LoadedSession {
    Lens() {
        benchsupport::addAppImports(engine);
        window.resize(430, 1000);
        window.show();
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Veltrane.LensesScreens\nZaveScaleLensView { width: 430; height: 1000 }",
                          QUrl(QStringLiteral("file:///bench.qml")));
        page.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!page) {
            qWarning().noquote() << component.errorString();
            return;
        }
        page->setProperty("session", QVariant::fromValue<QObject*>(&session));
        page->setParentItem(window.contentItem());
        // A change that leaves the page as it was (a mode the family already shows) draws no
        // frame offscreen; this dot changes with every frame asked for, so one always comes.
        QQmlComponent dot(&engine);
        dot.setData("import QtQuick\nRectangle { width: 1; height: 1 }", QUrl(QStringLiteral("file:///dot.qml")));
        tick.reset(qobject_cast<QQuickItem*>(dot.create()));
        tick->setParentItem(window.contentItem());
        model = qobject_cast<ZaveScaleLensPanelModel*>(
            benchsupport::findItem(page.get(), QStringLiteral("scaleLens.panel"))->property("model").value<QObject*>());
        frame();
    }
    ~Lens() {
        tick.reset();
        page.reset();
    }
    // Where one frame's time went, in milliseconds: the change with the bindings it re-runs,
    // then layout up to the scene graph's sync, the sync (new text and nodes), the drawing.
    struct Split {
        double change = 0, layout = 0, sync = 0, render = 0;
        // The main thread's own CPU time for the whole frame: what the frame costs, apart
        // from time spent waiting while a shared machine runs something else.
        double cpu = 0;
    };
    // Runs the change, then waits for the frame that shows it; milliseconds in all.
    double frame(const std::function<void()>& change = {}, Split* split = nullptr) {
        std::atomic<bool> drawn = false;
        std::atomic<qint64> syncStart = 0, syncEnd = 0, renderEnd = 0;
        QElapsedTimer timer;
        const QList<QMetaObject::Connection> connections{
            QObject::connect(&window, &QQuickWindow::beforeSynchronizing, &window,
                             [&] { syncStart = timer.nsecsElapsed(); }, Qt::DirectConnection),
            QObject::connect(&window, &QQuickWindow::afterSynchronizing, &window,
                             [&] { syncEnd = timer.nsecsElapsed(); }, Qt::DirectConnection),
            QObject::connect(&window, &QQuickWindow::afterRendering, &window,
                             [&] { renderEnd = timer.nsecsElapsed(); }, Qt::DirectConnection),
            QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { drawn = true; },
                             Qt::DirectConnection)};
        const double cpuStart = threadCpuMs();
        timer.start();
        if (change)
            change();
        const qint64 changed = timer.nsecsElapsed();
        ticks = !ticks;
        tick->setProperty("color", ticks ? QColor(Qt::black) : QColor(Qt::white));
        window.requestUpdate();
        while (!drawn)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        for (const auto& c : connections)
            QObject::disconnect(c);
        if (split) {
            split->cpu = threadCpuMs() - cpuStart;
            split->change = double(changed) / 1e6;
            split->layout = double(syncStart - changed) / 1e6;
            split->sync = double(syncEnd - syncStart) / 1e6;
            split->render = double(renderEnd - syncEnd) / 1e6;
        }
        return double(timer.nsecsElapsed()) / 1e6;
    }

    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> page;
    std::unique_ptr<QQuickItem> tick;
    bool ticks = false;
    ZaveScaleLensPanelModel* model = nullptr;
};

Lens& lens() {
    static Lens& shown = benchsupport::forTheRun<Lens>();
    return shown;
}

void BM_ChangeRedraw(benchmark::State& state) {
    Lens& l = lens();
    if (!l.model) {
        state.SkipWithError("the lens never loaded");
        return;
    }
    l.frame([&] {
        l.model->chooseInstrument(false);
        l.model->chooseFamily(QStringLiteral("3 notes/string"));
    });
    int step = 0;
    double worst = 0;
    Lens::Split sum;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        ++step;
        Lens::Split split;
        const double ms = l.frame(
            [&] {
                switch (state.range(0)) {
                case 0: l.model->chooseRoot(step % 12); break;
                case 1: l.model->chooseMode(step % 7); break;
                default:
                    l.model->choosePosition(step % std::max(1, l.model->positionCount()));
                    break;
                }
            },
            &split);
        worst = std::max(worst, ms);
        sum.change += split.change;
        sum.layout += split.layout;
        sum.sync += split.sync;
        sum.render += split.render;
        sum.cpu += split.cpu;
        state.SetIterationTime(ms / 1000);
    }
    const double n = std::max<double>(1, double(state.iterations()));
    state.counters["worstMs"] = worst;
    state.counters["changeMs"] = sum.change / n;
    state.counters["layoutMs"] = sum.layout / n;
    state.counters["syncMs"] = sum.sync / n;
    state.counters["renderMs"] = sum.render / n;
    state.counters["frameCpuMs"] = sum.cpu / n;
}
// The change alone: what the lens works out, and the bindings it re-evaluates, before drawing.
void BM_ChangeOnly(benchmark::State& state) {
    Lens& l = lens();
    int step = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        ++step;
        QElapsedTimer timer;
        timer.start();
        l.model->chooseRoot(step % 12);
        QCoreApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_ChangeOnly)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);

BENCHMARK(BM_ChangeRedraw)->ArgName("what")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);

void BM_OpenBrowser(benchmark::State& state) {
    Lens& l = lens();
    if (!l.model) {
        state.SkipWithError("the lens never loaded");
        return;
    }
    // CAGED in G: the longest list of positions over the neck.
    l.frame([&] {
        l.model->chooseRoot(7);
        l.model->chooseFamily(QStringLiteral("CAGED"));
    });
    // Warm-up: the browser's and the menu's types compile on first use.
    l.frame([&] { l.model->chooseInstrument(true); });
    l.frame([&] { l.model->chooseInstrument(false); });
    double worst = 0;
    int positions = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        double ms = 0;
        if (state.range(0) == 0) {
            l.frame([&] { l.model->chooseInstrument(true); });
            ms = l.frame([&] { l.model->chooseInstrument(false); });
        } else {
            QQuickItem* button = benchsupport::findItem(l.page.get(), QStringLiteral("scaleLens.guitar.choosePosition"));
            QObject* menu = button ? button->findChild<QObject*>(QStringLiteral("scaleLens.guitar.positions")) : nullptr;
            if (!menu) {
                state.SkipWithError("no position menu");
                break;
            }
            ms = l.frame([&] { QMetaObject::invokeMethod(menu, "open"); });
            positions = menu->property("count").toInt();
            l.frame([&] { QMetaObject::invokeMethod(menu, "close"); });
        }
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["worstMs"] = worst;
    state.counters["positions"] = state.range(0) == 1 ? positions : l.model->positionCount();
}
BENCHMARK(BM_OpenBrowser)->ArgName("what")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    // Without a display's frame clock the platform holds every requested frame back 5 ms;
    // the frame is drawn as soon as it is asked for, so the figures are the lens's own work.
    if (qEnvironmentVariableIsEmpty("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    return benchsupport::runBenchmarks(argc, argv);
}
