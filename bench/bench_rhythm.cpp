// The rhythm screen, on the session over the app's own engines and a null output device,
// drawn offscreen:
// BM_RhythmViewOpens/<theme>: the screen made over a 4-measure groove and drawn once (< 150 ms),
// in each look (0 original, 1 slate, 2 dark, 3 cream console; the consoles draw keycaps), once
// the screen's types are compiled.
// BM_DragPaintFrames: a drag across the 16 steps of the hat lane, each move followed by a
// drawn frame; the counter slowestFrameMs is the slowest of them (< 16 ms).
// BM_StaffRedraw: one cell painted, then the staff preview of a 4-measure groove drawn
// again (< 30 ms).

#include "GrooveSession.h"
#include "Veltrane/Style/ZaveAppearance.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>

#include <algorithm>

Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_TransportScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_DrumsScreensPlugin)

namespace {

// Four measures of funk at detail 60, the first selected, and a window to draw the screen in.
struct RhythmBench : benchsupport::GrooveSession {
    RhythmBench() : GrooveSession(4, VTMeter{4, 4, {4}}, 60.0) {
        session.selectMeasure(session.timeline().measures.front().id);
        settle();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        window.resize(430, 1100);
    }

    // The component's item in the window, with the session; null (and the reason) on failure.
    std::unique_ptr<QObject> make(const char* qml, benchmark::State& state) {
        QQmlComponent component(&engine);
        component.setData(QByteArray("import QtQuick\nimport Veltrane.DrumsScreens\n") + qml, QUrl());
        std::unique_ptr<QObject> made(component.createWithInitialProperties(
            {{QStringLiteral("session"), QVariant::fromValue<QObject*>(&session)}}));
        auto* item = qobject_cast<QQuickItem*>(made.get());
        if (!item) {
            state.SkipWithError(component.errorString().toUtf8().constData());
            return nullptr;
        }
        item->setParentItem(window.contentItem());
        item->setSize(QSizeF(430, 1100));
        return made;
    }
    static QQuickItem* find(QQuickItem* under, const QString& name) {
        if (under->objectName() == name && under->isVisible())
            return under;
        for (QQuickItem* child : under->childItems())
            if (QQuickItem* found = find(child, name))
                return found;
        return nullptr;
    }

    QQmlEngine engine;
    QQuickWindow window;
};

void BM_RhythmViewOpens(benchmark::State& state) {
    static constexpr ZaveConsoleTheme themes[] = {ZaveConsoleTheme::original, ZaveConsoleTheme::slateConsole,
                                                  ZaveConsoleTheme::darkConsole, ZaveConsoleTheme::creamConsole};
    ZaveAppearance::shared()->setSelectedTheme(themes[state.range(0)]);
    RhythmBench bench;
    if (!bench.make("RhythmView {}", state)) // the QML types are compiled once, as at the app's first page
        return;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        auto view = bench.make("RhythmView {}", state);
        if (!view)
            return;
        benchmark::DoNotOptimize(bench.window.grabWindow());
    }
}

void BM_DragPaintFrames(benchmark::State& state) {
    RhythmBench bench;
    auto view = bench.make("RhythmView {}", state);
    if (!view)
        return;
    bench.window.grabWindow();
    auto* root = qobject_cast<QQuickItem*>(view.get());
    std::vector<QPointF> points;
    for (int pulse = 0; pulse < 4; ++pulse)
        for (int cell = 0; cell < 4; ++cell) {
            QQuickItem* step = RhythmBench::find(root, QStringLiteral("grid.Hat.%1.%2").arg(pulse).arg(cell));
            if (!step) {
                state.SkipWithError("no hat lane");
                return;
            }
            points.push_back(step->mapToScene(QPointF(step->width() / 2, step->height() / 2)));
        }
    double slowest = 0;
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, at, bench.window.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&bench.window, &event);
    };
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        QElapsedTimer frame;
        frame.start();
        send(QEvent::MouseButtonPress, points.front(), Qt::LeftButton);
        bench.window.grabWindow();
        slowest = std::max(slowest, frame.nsecsElapsed() / 1e6);
        for (size_t i = 1; i < points.size(); ++i) {
            frame.restart();
            send(QEvent::MouseMove, points[i], Qt::LeftButton);
            bench.window.grabWindow();
            slowest = std::max(slowest, frame.nsecsElapsed() / 1e6);
        }
        frame.restart();
        send(QEvent::MouseButtonRelease, points.back(), Qt::NoButton);
        bench.window.grabWindow();
        slowest = std::max(slowest, frame.nsecsElapsed() / 1e6);
    }
    state.counters["slowestFrameMs"] = slowest;
}

void BM_StaffRedraw(benchmark::State& state) {
    RhythmBench bench;
    auto preview = bench.make("RhythmStaffPreview {}", state);
    if (!preview)
        return;
    bench.window.grabWindow();
    const VTMeasureCell cell = bench.session.wholeMeasure()->cells[6];
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        bench.session.paintCell(cell, DrumLane::snare);
        benchmark::DoNotOptimize(bench.window.grabWindow());
    }
    state.counters["rows"] = double(RhythmBench::find(qobject_cast<QQuickItem*>(preview.get()),
                                                      QStringLiteral("rhythm.staffRow.3.0")) != nullptr);
}

} // namespace

BENCHMARK(BM_RhythmViewOpens)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_DragPaintFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_StaffRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The chosen look is kept in settings of the benchmark's own, not the user's.
    QTemporaryDir settings;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    benchmark::Initialize(&argc, argv);
    benchsupport::runSpecified();
    return 0;
}
