// Shared lessons on a loaded session:
// BM_LessonFileOpensToItsPreview: a lesson file of just under 1 MiB read from disk (one
// descriptor, size check, decode, validation) and shown in its preview, drawn once (< 100 ms).
// BM_NotebookWith500LessonsOpens: the lesson notebook made and drawn once over 500 kept lessons
// (each with its draft, recap, notes and three tasks), as My Music opens it (< 150 ms).
// BM_NotebookNotesFirstRows: the same notebook opened on "My notes" (500 notes cards, 500
// next-steps cards): made and drawn until its first rows show.
// BM_NotebookNotesEachBatch: after that, one later batch of cards made and drawn (the time
// reported is per batch; `batches` says how many it takes to make every card).

#include "BenchSupport.h"
#include "Common/Files.h"
#include "Common/Json.h"
#include "Veltrane/Lessons/ZaveSharedLesson.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_LessonsScreensPlugin)

namespace {

struct LessonBench : benchsupport::LoadedSession {
    LessonBench() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

// A valid lesson whose file is just under 1 MiB: long recap and notes, 200 long tasks, in
// two-byte characters so the text stays within its character limits.
QString writeLargeLesson(const QString& folder) {
    ZaveSharedLesson lesson;
    lesson.id = QUuid::createUuid();
    lesson.title = QStringLiteral("Week 12: everything we played");
    const QString word = QStringLiteral("\u00e9t\u00e9 ");
    lesson.recap = word.repeated(24000);
    lesson.notes = word.repeated(24000);
    for (int i = 0; i < 200; ++i)
        lesson.tasks.push_back(word.repeated(600));
    QByteArray bytes = common::json::writeBytes(lesson.toJson());
    const QString path = folder + QStringLiteral("/large.vtlesson");
    common::files::writeAtomically(path, bytes);
    return path;
}

void BM_LessonFileOpensToItsPreview(benchmark::State& state) {
    LessonBench bench;
    const QString path = writeLargeLesson(bench.dir.path());
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQuickWindow window;
    window.resize(720, 900);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Veltrane.LessonsScreens\nZaveSharedLessonPreview {}", QUrl());
    if (component.isError()) {
        state.SkipWithError(component.errorString().toUtf8().constData());
        return;
    }
    const auto open = [&] {
        const ZaveSharedLesson lesson = ZaveSharedLesson::read(QUrl::fromLocalFile(path));
        std::unique_ptr<QObject> preview(component.createWithInitialProperties(
            {{QStringLiteral("session"), QVariant::fromValue<QObject*>(&bench.session)},
             {QStringLiteral("lesson"), QVariant::fromValue(lesson)}}));
        auto* item = qobject_cast<QQuickItem*>(preview.get());
        item->setParentItem(window.contentItem());
        item->setSize(QSizeF(720, 900));
        benchmark::DoNotOptimize(window.grabWindow());
    };
    open(); // the QML types are compiled once, as the app does at its first sheet
    benchsupport::CountedBody counted(state);
    for (auto _ : state)
        open();
    state.counters["fileBytes"] = double(QFileInfo(path).size());
}

// 500 kept lessons, each with its draft, recap, notes and three tasks.
void fillNotebook(LessonBench& bench) {
    std::vector<LessonWrapUpDraft> drafts;
    std::vector<KeptLessonWrapUp> kept;
    for (int i = 0; i < 500; ++i) {
        LessonWrapUpDraft draft;
        draft.title = QStringLiteral("Lesson %1: ghost notes and the shuffle").arg(i + 1);
        draft.recap = QStringLiteral("We worked on soft ghost notes between the backbeats, then a slow shuffle.");
        draft.notes = QStringLiteral("Keep the wrist loose; count the triplets out loud.");
        for (int t = 0; t < 3; ++t)
            draft.tasks.push_back(LessonTaskDraft{QUuid::createUuid(), QStringLiteral("Step %1 of the week").arg(t + 1),
                                                  false, t == 0});
        KeptLessonWrapUp k;
        k.id = draft.id;
        k.title = draft.title;
        k.writtenRecap = draft.recap;
        k.notes = draft.notes;
        k.tasks = draft.tasks;
        k.keptAt = bench.clock.now();
        drafts.push_back(std::move(draft));
        kept.insert(kept.begin(), std::move(k));
    }
    bench.session.setLessonDrafts(std::move(drafts));
    bench.session.setKeptLessons(std::move(kept));
}

// The notebook in a window as My Music holds it, made on one of its pages.
struct NotebookScene {
    explicit NotebookScene(LessonBench& bench) : bench(bench) {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        window.resize(720, 900);
        component.setData("import QtQuick\nimport Veltrane.LessonsScreens\nZaveLessonNotebookContent {}", QUrl());
    }
    std::unique_ptr<QObject> open(const QString& page) {
        std::unique_ptr<QObject> notebook(component.createWithInitialProperties(
            {{QStringLiteral("session"), QVariant::fromValue<QObject*>(&bench.session)},
             {QStringLiteral("selectedPage"), page}}));
        auto* item = qobject_cast<QQuickItem*>(notebook.get());
        item->setParentItem(window.contentItem());
        item->setWidth(688);
        benchmark::DoNotOptimize(window.grabWindow());
        return notebook;
    }
    LessonBench& bench;
    QQmlEngine engine;
    QQuickWindow window;
    QQmlComponent component{&engine};
};

// Cards made so far on "My notes", and whether every one is.
struct NotesProgress {
    int cards = 0;
    bool complete = false;
};
NotesProgress notesProgress(QObject* notebook) {
    NotesProgress p;
    p.complete = true;
    for (const char* name : {"notebook.notes.rows", "notebook.steps.rows"}) {
        QObject* rows = notebook->findChild<QObject*>(QLatin1String(name));
        if (!rows)
            return NotesProgress{};
        p.cards += rows->property("model").value<QObject*>()->property("count").toInt();
        p.complete = p.complete && rows->property("complete").toBool();
    }
    return p;
}

void BM_NotebookWith500LessonsOpens(benchmark::State& state) {
    LessonBench bench;
    fillNotebook(bench);
    NotebookScene scene(bench);
    if (scene.component.isError()) {
        state.SkipWithError(scene.component.errorString().toUtf8().constData());
        return;
    }
    scene.open(QStringLiteral("recaps")); // the QML types are compiled once, as the app does at its first sheet
    benchsupport::CountedBody counted(state);
    for (auto _ : state)
        scene.open(QStringLiteral("recaps"));
}

void BM_NotebookNotesFirstRows(benchmark::State& state) {
    LessonBench bench;
    fillNotebook(bench);
    NotebookScene scene(bench);
    if (scene.component.isError()) {
        state.SkipWithError(scene.component.errorString().toUtf8().constData());
        return;
    }
    scene.open(QStringLiteral("notes"));
    int cards = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        auto notebook = scene.open(QStringLiteral("notes"));
        cards = notesProgress(notebook.get()).cards;
    }
    state.counters["firstCards"] = cards;
}

void BM_NotebookNotesEachBatch(benchmark::State& state) {
    LessonBench bench;
    fillNotebook(bench);
    NotebookScene scene(bench);
    if (scene.component.isError()) {
        state.SkipWithError(scene.component.errorString().toUtf8().constData());
        return;
    }
    scene.open(QStringLiteral("notes"));
    int batches = 0;
    int cards = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        auto notebook = scene.open(QStringLiteral("notes"));
        if (!notebook->findChild<QObject*>(QStringLiteral("notebook.notes.rows"))) {
            state.SkipWithError("no notes rows");
            return;
        }
        batches = 0;
        const auto start = std::chrono::steady_clock::now();
        // One turn of the event loop makes the next batch; a frame draws it.
        while (!notesProgress(notebook.get()).complete) {
            QCoreApplication::processEvents();
            benchmark::DoNotOptimize(scene.window.grabWindow());
            if (++batches > 1000) {
                state.SkipWithError("the cards never all came");
                return;
            }
        }
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(spent.count() / std::max(batches, 1));
        cards = notesProgress(notebook.get()).cards;
    }
    state.counters["batches"] = batches;
    state.counters["cards"] = cards;
}

void BM_LessonFileRead(benchmark::State& state) {
    LessonBench bench;
    const QString path = writeLargeLesson(bench.dir.path());
    benchsupport::CountedBody counted(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(ZaveSharedLesson::read(QUrl::fromLocalFile(path)));
}

} // namespace

BENCHMARK(BM_LessonFileRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LessonFileOpensToItsPreview)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NotebookWith500LessonsOpens)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NotebookNotesFirstRows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NotebookNotesEachBatch)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchsupport::runSpecified();
    return 0;
}
