// The Harmony page's two speed goals. Opening the Harmony destination in the app's window: from
// making it to the first frame that shows it, beside the same for an empty face (the floor of
// any screen on this machine); the first opening of the process also compiles the page's types
// and is reported apart ("first_ms"). And the circle of fifths redrawn on a key change: from
// the key edit to the frame that shows the new key. Runs offscreen where no display exists.

#include "AwaitTask.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Store/ZaveStore.h"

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
Q_IMPORT_QML_PLUGIN(Veltrane_SessionControlsPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_TransportPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_DrumsScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_MyMusicPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_LensesScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_HarmonyScreensPlugin)

namespace {

SessionEngines nullDeviceEngines(platform::AudioSession& audioSession) {
    SessionEngines engines;
    engines.audioSession = &audioSession;
    return engines;
}

// A loaded session on the app's engine over a null device, the circle marking the fifths.
struct Loaded {
    Loaded()
        : audioSession(std::make_unique<platform::NullAudioBackend>(48000, clock), clock),
          store(dir.path() + QStringLiteral("/Veltrane")),
          session(store, nullDeviceEngines(audioSession), clock) {
        common::Clock::install(&clock);
        benchsupport::awaitTask(session.loadSavedMusic());
        session.editComposition([](ZaveComposition& c) {
            c.harmony.showRelativeMinors = true;
            c.harmony.showKeySignatures = true;
            c.harmony.circleRelation = ZaveCircleRelation::fifths;
        });
        QCoreApplication::processEvents();
    }
    ~Loaded() { common::Clock::install(nullptr); }
    QTemporaryDir dir;
    common::VirtualClock clock;
    platform::AudioSession audioSession;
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

// The Harmony destination as the shell shows it.
constexpr const char* harmonyPage = "import QtQuick\nimport Veltrane.Harmony\nHarmonyView { }";
// The circle of fifths tool.
constexpr const char* circlePage = "import QtQuick\nimport Veltrane.Style\nimport Veltrane.Harmony\n"
                                   "ZavePage { property alias session: circle.session\n ZaveCircleView { id: circle } }";
// The floor: the same face with nothing on it, made and drawn the same way.
constexpr const char* emptyPage = "import QtQuick\nimport Veltrane.Style\n"
                                  "Rectangle { color: ZaveStyle.panelFace; property QtObject session }";

// The app's window, made once: a screen opens inside it.
QQuickWindow& appWindow() {
    static QQuickWindow window;
    static const bool shown = [] {
        window.resize(430, 1600);
        window.show();
        return true;
    }();
    (void)shown;
    return window;
}

// Makes the page in the app's window and waits for the frame that shows it; -1 when it
// never drew.
double openPage(QQmlEngine& engine, ZaveSession& session, const char* qml, const QString& mustShow,
                std::unique_ptr<QQuickItem>* keep = nullptr) {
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
    page->setSize(QSizeF(430, 1600));
    if (!mustShow.isEmpty() && !find(page.get(), mustShow))
        return -1;
    bool drawn = false;
    const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { drawn = true; });
    window.requestUpdate();
    while (!drawn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    QObject::disconnect(connection);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (keep)
        *keep = std::move(page);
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

void BM_OpenHarmonyPage(benchmark::State& state) {
    static Loaded loaded;
    const QString lastPad = QStringLiteral("harmony.degree.7");
    static const double first = openPage(qmlEngine(), loaded.session, harmonyPage, lastPad);
    state.counters["first_ms"] = first;
    for (auto _ : state) {
        const double ms = openPage(qmlEngine(), loaded.session, harmonyPage, lastPad);
        if (ms < 0) {
            state.SkipWithError("the page never drew");
            break;
        }
        state.SetIterationTime(ms / 1000);
    }
}

void BM_CircleRedrawOnKeyChange(benchmark::State& state) {
    static Loaded loaded;
    std::unique_ptr<QQuickItem> page;
    if (openPage(qmlEngine(), loaded.session, circlePage, QStringLiteral("circle.diagram"), &page) < 0) {
        state.SkipWithError("the circle never drew");
        return;
    }
    QQuickWindow& window = appWindow();
    int key = 0;
    for (auto _ : state) {
        key = (key + 7) % 12;
        bool drawn = false;
        const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { drawn = true; });
        QElapsedTimer timer;
        timer.start();
        loaded.session.editComposition([key](ZaveComposition& c) {
            c.harmony.keyPc = key;
            c.harmony.selectedDegree = 0;
            c.harmony.inversion = 0;
        });
        window.requestUpdate();
        while (!drawn)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        QObject::disconnect(connection);
    }
    page.reset();
    QCoreApplication::processEvents();
}

} // namespace

BENCHMARK(BM_OpenEmptyPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_OpenHarmonyPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_CircleRedrawOnKeyChange)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
