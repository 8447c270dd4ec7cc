// Grooves in the app, on the session over the app's own engines and a null output device:
// BM_GridEditWhilePlaying: one cell painted while a 32-measure groove plays, from the call to
// the scheduler holding the new plan (< 5 ms).
// BM_Generate16Measures: a new variation of every measure of a 16-measure groove (< 20 ms).
// BM_RhythmLibraryOpens: the rhythm library page made over 500 grooves and drawn once (< 150 ms).

#include "GrooveSession.h"
#include "Veltrane/Audio/ZaveAudioEngine.h"
#include "Veltrane/Audio/ZaveAudioScheduler.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Store/ZaveStore.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>

Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_TransportScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_DrumsScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_RecordingScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_AudioLibraryScreensPlugin)

namespace {

// The bench's groove: `measures` measures of 4/4 with one cell a beat, funk at detail 80.
struct GrooveBench : benchsupport::GrooveSession {
    explicit GrooveBench(int measures) : GrooveSession(measures, VTMeter{4, 4, {1, 1, 1, 1}}, 80.0) {}
};

void BM_GridEditWhilePlaying(benchmark::State& state) {
    GrooveBench bench(32);
    bench.session.play(true);
    GrooveBench::settle();
    ZaveAudioEngine* engine = bench.session.audioEngine();
    if (!engine || !engine->plan() || !bench.session.audio()->isTransportRunning()) {
        state.SkipWithError("the groove does not play");
        return;
    }
    bench.session.selectMeasure(bench.session.timeline().measures[16].id);
    const VTMeasureCell cell = bench.session.wholeMeasure()->cells[5];
    bench.session.setRhythmArticulationTool(ZaveArticulation::accent);
    const size_t before = engine->plan()->hits.size();
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        bench.keepTime();
        bench.session.paintCell(cell, DrumLane::snare);
        // The coalesced reconfiguration runs on the next turn of the loop; the scheduler
        // then holds the new plan once its queue has taken it.
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(engine->scheduler()->snapshot());
    }
    state.counters["hits"] = double(before);
}

void BM_Generate16Measures(benchmark::State& state) {
    GrooveBench bench(16);
    benchsupport::CountedBody counted(state);
    for (auto _ : state)
        bench.session.generateGroove(std::nullopt, std::nullopt, true, false);
    state.counters["measures"] = double(bench.session.groove()->measures.size());
}

void BM_RhythmLibraryOpens(benchmark::State& state) {
    GrooveBench bench(1);
    std::vector<ZaveGroove> library;
    for (int i = 0; i < 500; ++i) {
        ZaveGroove g = *bench.session.groove();
        g.id = QUuid::createUuid();
        g.title = QStringLiteral("Groove %1").arg(i);
        library.push_back(std::move(g));
    }
    bench.session.setGrooveLibrary(std::move(library));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQuickWindow window;
    window.resize(430, 900);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Veltrane.DrumsScreens\nZaveRhythmLibraryContent {}", QUrl());
    if (component.isError()) {
        state.SkipWithError(component.errorString().toUtf8().constData());
        return;
    }
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        std::unique_ptr<QObject> page(component.createWithInitialProperties(
            {{QStringLiteral("session"), QVariant::fromValue<QObject*>(&bench.session)}}));
        auto* item = qobject_cast<QQuickItem*>(page.get());
        item->setParentItem(window.contentItem());
        item->setWidth(430);
        benchmark::DoNotOptimize(window.grabWindow());
    }
}

} // namespace

BENCHMARK(BM_GridEditWhilePlaying)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Generate16Measures)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RhythmLibraryOpens)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchsupport::runSpecified();
    return 0;
}
