// Practice sessions on a loaded session over virtual time:
// BM_PracticeSessionsListOpens: the sessions list made over 1,000 practice sessions and drawn
// once (< 150 ms).
// BM_PracticeElapsedReadout: what the running timer's once-a-second readout asks of the session
// (the live practised time), which is all the timer costs between its 5-second checkpoints.
// BM_PracticeHomeOpens: the practice home page made over 1,000 practice sessions, 50 routines
// and a practice list of 20 items, and drawn once (< 150 ms).
// BM_LibrarySearchKeystroke: one key typed into or erased from the practice library's search
// over the whole idea catalogue, and the page drawn again (< 20 ms); slowestMs is the worst.

#include "BenchSupport.h"
#include "Common/UuidText.h"
#include "Veltrane/Practice/ZavePracticeIdea.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>

#include <algorithm>

Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_TransportScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_PracticeScreensPlugin)

namespace {

struct PracticeBench : benchsupport::LoadedSession {
    explicit PracticeBench(int runs) {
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
        // The newest session is selected and unfinished, so the home page shows its row.
        if (!journal.sessions.empty()) {
            journal.sessions.back().finishedAt.reset();
            journal.sessions.back().removedAt.reset();
            journal.selectedID = journal.sessions.back().id;
        }
        session.setPracticeJournal(std::move(journal));
        settle();
    }

    static void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

void BM_PracticeSessionsListOpens(benchmark::State& state) {
    PracticeBench bench(1000);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQuickWindow window;
    window.resize(430, 900);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Veltrane.PracticeScreens\nZavePracticeJournalContent {}", QUrl());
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
    benchsupport::CountedBody counted(state);
    for (auto _ : state)
        open();
    state.counters["sessions"] = double(bench.session.practiceJournal().sessions.size());
}

// The student's own routines, of five steps each, and a practice list.
void fillRoutinesAndList(ZaveSession& session, int routines, int tasks) {
    std::vector<ZaveRoutine> made;
    for (int r = 0; r < routines; ++r) {
        ZaveRoutine routine;
        routine.id = common::uuids::make();
        routine.title = QStringLiteral("Routine %1").arg(r);
        for (int s = 0; s < 5; ++s)
            routine.steps.push_back({common::uuids::make(), QStringLiteral("Step %1").arg(s), 5 + s, std::nullopt, std::nullopt});
        made.push_back(std::move(routine));
    }
    session.setRoutines(std::move(made));
    std::vector<ZavePracticeTask> list;
    for (int t = 0; t < tasks; ++t)
        list.push_back({common::uuids::make(), QStringLiteral("Practice item %1").arg(t), t % 4 == 0});
    session.setPracticeTasks(std::move(list));
}

std::unique_ptr<QObject> makeItem(QQmlComponent& component, ZaveSession& session, QQuickWindow& window, QSizeF size) {
    std::unique_ptr<QObject> made(component.createWithInitialProperties(
        {{QStringLiteral("session"), QVariant::fromValue<QObject*>(&session)}}));
    if (auto* item = qobject_cast<QQuickItem*>(made.get())) {
        item->setParentItem(window.contentItem());
        item->setSize(size);
    }
    return made;
}

void BM_PracticeHomeOpens(benchmark::State& state) {
    PracticeBench bench(1000);
    fillRoutinesAndList(bench.session, 50, 20);
    PracticeBench::settle();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQuickWindow window;
    window.resize(430, 1400);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Veltrane.PracticeScreens\nZavePracticeHomeView {}", QUrl());
    if (component.isError()) {
        state.SkipWithError(component.errorString().toUtf8().constData());
        return;
    }
    const auto open = [&] {
        auto home = makeItem(component, bench.session, window, QSizeF(430, 1400));
        benchmark::DoNotOptimize(window.grabWindow());
    };
    open(); // the QML types are compiled once, as the app does at its first page
    benchsupport::CountedBody counted(state);
    for (auto _ : state)
        open();
    state.counters["sessions"] = double(bench.session.practiceJournal().sessions.size());
    state.counters["routines"] = double(bench.session.routines().size());
}

void BM_LibrarySearchKeystroke(benchmark::State& state) {
    PracticeBench bench(0);
    fillRoutinesAndList(bench.session, 50, 0);
    PracticeBench::settle();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQuickWindow window;
    window.resize(430, 1400);
    window.show();
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Veltrane.PracticeScreens\nZavePracticeLibraryView {}", QUrl());
    if (component.isError()) {
        state.SkipWithError(component.errorString().toUtf8().constData());
        return;
    }
    auto page = makeItem(component, bench.session, window, QSizeF(430, 1400));
    QQuickItem* field = benchsupport::findItem(qobject_cast<QQuickItem*>(page.get()), QStringLiteral("practice.library.search"));
    if (!field) {
        state.SkipWithError("no search field");
        return;
    }
    field->forceActiveFocus();
    window.grabWindow();
    // A word typed letter by letter and erased again: from the whole catalogue to a few
    // ideas and back, so both the narrowing and the widening keystrokes are timed.
    const QString word = QStringLiteral("chord");
    std::vector<std::pair<int, QString>> keys;
    for (const QChar c : word)
        keys.emplace_back(Qt::Key_A + (c.toLatin1() - 'a'), QString(c));
    for (qsizetype i = 0; i < word.size(); ++i)
        keys.emplace_back(Qt::Key_Backspace, QString());
    std::size_t next = 0;
    double slowest = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        const auto& [key, text] = keys[next];
        next = (next + 1) % keys.size();
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(&window, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(&window, &release);
        benchmark::DoNotOptimize(window.grabWindow());
        slowest = std::max(slowest, timer.nsecsElapsed() / 1e6);
    }
    state.counters["slowestMs"] = slowest;
    state.counters["ideas"] = double(ZavePracticeIdea::catalog().size());
}

void BM_PracticeElapsedReadout(benchmark::State& state) {
    PracticeBench bench(1000);
    const QUuid id = bench.session.practiceJournal().sessions[500].id;
    bench.session.startPracticeTimer(id, false);
    bench.clock.advance(std::chrono::seconds(3));
    benchsupport::CountedBody counted(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.session.practiceElapsed(id));
}

} // namespace

BENCHMARK(BM_PracticeSessionsListOpens)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PracticeElapsedReadout)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PracticeHomeOpens)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibrarySearchKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(100);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchsupport::runSpecified();
    return 0;
}
