// Opening the teacher workspace home on a library of 200 students and 5,000 lessons: from
// making the page to the first frame that shows it with the list of every student open (the
// page's heaviest start; its first rows are made at once, the rest a batch per turn of the
// event loop), beside the same for an empty face. Target: < 200 ms. The first opening of the
// process also compiles the page's types and is reported apart ("first_ms"); "all_rows_ms" is
// the time until the last student's row is made.

#include "BenchSupport.h"
#include "Veltrane/Platform/Keychain.h"
#include "Veltrane/Teacher/TeacherStore.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_TeacherScreensPlugin)

namespace {

TeacherLedger bigLibrary() {
    TeacherLedger ledger;
    for (int s = 0; s < 200; ++s)
        ledger.students.push_back({QUuid::createUuid(), QStringLiteral("Student %1").arg(s),
                                   QStringLiteral("student%1@example.com").arg(s), QStringLiteral("Guitar"),
                                   QStringLiteral("Barre chords and a steady groove")});
    for (int n = 0; n < 5000; ++n) {
        TeacherLesson lesson;
        lesson.id = QUuid::createUuid();
        lesson.student = ledger.students[size_t(n % 200)];
        lesson.createdAt = TeacherDate{8e8 - n * 3600.0};
        lesson.state = QStringLiteral("saved");
        lesson.previousNotes = QStringLiteral("We played the scale slowly and then at tempo.");
        ledger.lessons.push_back(std::move(lesson));
    }
    return ledger;
}

SessionEngines engines(TeacherStore& teacher) {
    SessionEngines e;
    e.teacherStore = &teacher;
    return e;
}

// The teacher's library on disk, then a session loaded with the teacher store over it.
struct Loaded {
    Loaded()
        : disk(dir.path() + QStringLiteral("/VeltraneTeacher")), teacher((Keychain::install(&keychain), savedLibrary())),
          app(engines(*teacher)) {
        QCoreApplication::processEvents();
    }
    ~Loaded() { Keychain::install(nullptr); }
    std::unique_ptr<TeacherStore> savedLibrary() {
        disk.save(bigLibrary());
        return std::make_unique<TeacherStore>(disk, std::make_shared<TeacherLessonWork>());
    }
    QTemporaryDir dir;
    MemoryKeychain keychain;
    TeacherDisk disk;
    std::unique_ptr<TeacherStore> teacher;
    benchsupport::LoadedSession app;
};

constexpr const char* workspacePage = "import QtQuick\nimport Veltrane.TeacherScreens\nTeacherWorkspace { }";

benchsupport::AppWindow& appWindow() {
    static benchsupport::AppWindow& window = benchsupport::forTheRun<benchsupport::AppWindow>(QSize(560, 1600));
    return window;
}

// Makes the page and runs the event loop until the row named `lastRow` exists; -1 after 30 s.
double allRows(ZaveSession& session, const QString& lastRow) {
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QQuickItem> page = appWindow().make(&session, workspacePage);
    if (!page)
        return -1;
    while (!benchsupport::findItem(page.get(), lastRow) && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    const double ms = benchsupport::findItem(page.get(), lastRow) ? double(clock.nsecsElapsed()) / 1e6 : -1;
    page.reset();
    QCoreApplication::processEvents();
    return ms;
}

void BM_OpenEmptyPage(benchmark::State& state) {
    static Loaded& loaded = benchsupport::forTheRun<Loaded>();
    benchsupport::timeOpening(state, appWindow(), &loaded.app.session, benchsupport::emptyPage, QString());
}

void BM_OpenTeacherWorkspace200Students5000Lessons(benchmark::State& state) {
    static Loaded& loaded = benchsupport::forTheRun<Loaded>();
    // The first student's row: the list of every student is open.
    const QString firstRow = QStringLiteral("teacher.student.")
                             + loaded.teacher->ledger().students.front().id.toString(QUuid::WithoutBraces).toUpper();
    const QString lastRow = QStringLiteral("teacher.student.")
                            + loaded.teacher->ledger().students.back().id.toString(QUuid::WithoutBraces).toUpper();
    static const double first = appWindow().open(&loaded.app.session, workspacePage, firstRow);
    state.counters["first_ms"] = first;
    state.counters["all_rows_ms"] = allRows(loaded.app.session, lastRow);
    benchsupport::timeOpening(state, appWindow(), &loaded.app.session, workspacePage, firstRow);
}

} // namespace

BENCHMARK(BM_OpenEmptyPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_OpenTeacherWorkspace200Students5000Lessons)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

int main(int argc, char** argv) { return benchsupport::runBenchmarks(argc, argv); }
