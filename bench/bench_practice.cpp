// Practice sessions on a loaded session over virtual time:
// BM_PracticeSessionsListOpens: the sessions list made over 1,000 practice sessions and drawn
// once (< 150 ms).
// BM_PracticeElapsedReadout: what the running timer's once-a-second readout asks of the session
// (the live practised time), which is all the timer costs between its 5-second checkpoints.

#include "AwaitTask.h"
#include "Common/UuidText.h"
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
Q_IMPORT_QML_PLUGIN(Veltrane_PracticeScreensPlugin)

namespace {

SessionEngines practiceBenchEngines(platform::AudioSession& audioSession) {
    SessionEngines engines;
    engines.audioSession = &audioSession;
    return engines;
}

struct PracticeBench {
    explicit PracticeBench(int runs)
        : audioSession(std::make_unique<platform::NullAudioBackend>(48000, clock), clock),
          store(dir.path() + QStringLiteral("/Veltrane")),
          session(store, practiceBenchEngines(audioSession), clock) {
        common::Clock::install(&clock);
        benchsupport::awaitTask(session.loadSavedMusic());
        ZavePracticeJournal journal;
        for (int i = 0; i < runs; ++i) {
            ZavePracticeRun run;
            run.id = common::uuids::make();
            run.createdAt = clock.now();
            run.updatedAt = clock.now();
            run.title = QStringLiteral("Session %1").arg(i);
            run.elapsedSeconds = 60.0 * (i % 90);
            if (i % 3 == 0)
                run.finishedAt = clock.now();
            if (i % 10 == 0)
                run.removedAt = clock.now();
            journal.sessions.push_back(std::move(run));
        }
        session.setPracticeJournal(std::move(journal));
        settle();
    }
    ~PracticeBench() { common::Clock::install(nullptr); }

    static void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    common::VirtualClock clock;
    platform::AudioSession audioSession;
    ZaveStore store;
    ZaveSession session;
};

void BM_PracticeSessionsListOpens(benchmark::State& state) {
    PracticeBench bench(1000);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQuickWindow window;
    window.resize(430, 900);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Veltrane.Practice\nZavePracticeJournalContent {}", QUrl());
    if (component.isError()) {
        state.SkipWithError(component.errorString().toUtf8().constData());
        return;
    }
    const auto open = [&] {
        std::unique_ptr<QObject> list(component.createWithInitialProperties(
            {{QStringLiteral("session"), QVariant::fromValue<QObject*>(&bench.session)}}));
        auto* item = qobject_cast<QQuickItem*>(list.get());
        item->setParentItem(window.contentItem());
        item->setWidth(430);
        benchmark::DoNotOptimize(window.grabWindow());
    };
    open(); // the QML types are compiled once, as the app does at its first page
    for (auto _ : state)
        open();
    state.counters["sessions"] = double(bench.session.practiceJournal().sessions.size());
}

void BM_PracticeElapsedReadout(benchmark::State& state) {
    PracticeBench bench(1000);
    const QUuid id = bench.session.practiceJournal().sessions[500].id;
    bench.session.startPracticeTimer(id, false);
    bench.clock.advance(std::chrono::seconds(3));
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.session.practiceElapsed(id));
}

} // namespace

BENCHMARK(BM_PracticeSessionsListOpens)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PracticeElapsedReadout)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
