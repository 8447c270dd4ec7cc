// Opening the teacher workspace home on a library of 200 students and 5,000 lessons: from
// making the page to the first frame that shows it with the list of every student open (the
// page's heaviest start; its first rows are made at once, the rest a batch per turn of the
// event loop), beside the same for an empty face. Target: < 200 ms. The first opening of the
// process also compiles the page's types and is reported apart ("first_ms"); "all_rows_ms" is
// the time until the last student's row is made.

#include "AwaitTask.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Platform/Keychain.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Store/ZaveStore.h"
#include "Veltrane/Teacher/TeacherStore.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>

#include <memory>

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

SessionEngines engines(platform::AudioSession& audioSession, TeacherStore& teacher) {
    SessionEngines e;
    e.audioSession = &audioSession;
    e.teacherStore = &teacher;
    return e;
}

struct Loaded {
    Loaded()
        : audioSession(std::make_unique<platform::NullAudioBackend>(48000, clock), clock),
          disk(dir.path() + QStringLiteral("/VeltraneTeacher")), teacher((Keychain::install(&keychain), savedLibrary())),
          store(dir.path() + QStringLiteral("/Veltrane")), session(store, engines(audioSession, *teacher), clock) {
        common::Clock::install(&clock);
        benchsupport::awaitTask(session.loadSavedMusic());
        QCoreApplication::processEvents();
    }
    ~Loaded() {
        common::Clock::install(nullptr);
        Keychain::install(nullptr);
    }
    std::unique_ptr<TeacherStore> savedLibrary() {
        disk.save(bigLibrary());
        return std::make_unique<TeacherStore>(disk, std::make_shared<TeacherLessonWork>());
    }
    QTemporaryDir dir;
    common::VirtualClock clock;
    MemoryKeychain keychain;
    platform::AudioSession audioSession;
    TeacherDisk disk;
    std::unique_ptr<TeacherStore> teacher;
    ZaveStore store;
    ZaveSession session;
};

QQuickItem* find(QQuickItem* from, const QString& name) {
    if (from->objectName() == name)
        return from;
    for (QQuickItem* child : from->childItems())
        if (QQuickItem* found = find(child, name))
            return found;
    return nullptr;
}

constexpr const char* workspacePage = "import QtQuick\nimport Veltrane.Teacher\nTeacherWorkspace { }";
constexpr const char* emptyPage = "import QtQuick\nimport Veltrane.Style\n"
                                  "Rectangle { color: ZaveStyle.panelFace; property QtObject session }";

QQuickWindow& appWindow() {
    static QQuickWindow window;
    static const bool shown = [] {
        window.resize(560, 1600);
        window.show();
        return true;
    }();
    (void)shown;
    return window;
}

double openPage(QQmlEngine& engine, ZaveSession& session, const char* qml, const QString& mustShow) {
    QQuickWindow& window = appWindow();
    QElapsedTimer clock;
    clock.start();
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("file:///bench.qml")));
    std::unique_ptr<QQuickItem> page(qobject_cast<QQuickItem*>(component.create()));
    if (!page) {
        qWarning().noquote() << component.errorString();
        return -1;
    }
    page->setProperty("session", QVariant::fromValue<QObject*>(&session));
    page->setParentItem(window.contentItem());
    page->setSize(QSizeF(560, 1600));
    if (!mustShow.isEmpty() && !find(page.get(), mustShow))
        return -1;
    bool drawn = false;
    const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { drawn = true; });
    window.requestUpdate();
    while (!drawn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    QObject::disconnect(connection);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    page.reset();
    QCoreApplication::processEvents();
    return ms;
}

// Makes the page and runs the event loop until the row named `lastRow` exists; -1 after 30 s.
double allRows(QQmlEngine& engine, ZaveSession& session, const QString& lastRow) {
    QQuickWindow& window = appWindow();
    QElapsedTimer clock;
    clock.start();
    QQmlComponent component(&engine);
    component.setData(workspacePage, QUrl(QStringLiteral("file:///bench.qml")));
    std::unique_ptr<QQuickItem> page(qobject_cast<QQuickItem*>(component.create()));
    if (!page)
        return -1;
    page->setProperty("session", QVariant::fromValue<QObject*>(&session));
    page->setParentItem(window.contentItem());
    page->setSize(QSizeF(560, 1600));
    while (!find(page.get(), lastRow) && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    const double ms = find(page.get(), lastRow) ? double(clock.nsecsElapsed()) / 1e6 : -1;
    page.reset();
    QCoreApplication::processEvents();
    return ms;
}

QQmlEngine& qmlEngine() {
    static QQmlEngine engine;
    static const bool ready = [] {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        return true;
    }();
    (void)ready;
    return engine;
}

void BM_OpenEmptyPage(benchmark::State& state) {
    static Loaded loaded;
    for (auto _ : state) {
        const double ms = openPage(qmlEngine(), loaded.session, emptyPage, QString());
        if (ms < 0) {
            state.SkipWithError("the page never drew");
            break;
        }
        state.SetIterationTime(ms / 1000);
    }
}

void BM_OpenTeacherWorkspace200Students5000Lessons(benchmark::State& state) {
    static Loaded loaded;
    // The first student's row: the list of every student is open.
    const QString firstRow = QStringLiteral("teacher.student.")
                             + loaded.teacher->ledger().students.front().id.toString(QUuid::WithoutBraces).toUpper();
    const QString lastRow = QStringLiteral("teacher.student.")
                            + loaded.teacher->ledger().students.back().id.toString(QUuid::WithoutBraces).toUpper();
    static const double first = openPage(qmlEngine(), loaded.session, workspacePage, firstRow);
    state.counters["first_ms"] = first;
    state.counters["all_rows_ms"] = allRows(qmlEngine(), loaded.session, lastRow);
    for (auto _ : state) {
        const double ms = openPage(qmlEngine(), loaded.session, workspacePage, firstRow);
        if (ms < 0) {
            state.SkipWithError("the page never drew");
            break;
        }
        state.SetIterationTime(ms / 1000);
    }
}

} // namespace

BENCHMARK(BM_OpenEmptyPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_OpenTeacherWorkspace200Students5000Lessons)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
