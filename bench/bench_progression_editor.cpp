// The progression editor's two speed goals. An edit of one chord while the loop plays, from
// the call to the audio engine holding the new playback plan (the edit path's validation and
// publish, the coalesced reconfiguration, the engine's plan); the same for a chord tried in
// the loop. And opening the editor in the app's window: from making it to the first frame that
// shows it, beside the same for an empty face (the floor of any screen on this machine). The
// first opening of the process also compiles the editor's types; it is reported apart
// ("first_ms"). Runs offscreen where no display exists.

#include "AwaitTask.h"
#include "Veltrane/Audio/ZaveAudioEngine.h"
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
Q_IMPORT_QML_PLUGIN(Veltrane_HarmonyScreensPlugin)

namespace {

SessionEngines nullDeviceEngines(platform::AudioSession& audioSession) {
    SessionEngines engines;
    engines.audioSession = &audioSession;
    return engines;
}

// A loaded session on the app's engine over a null device, an eight-chord progression playing.
struct Playing {
    Playing()
        : audioSession(std::make_unique<platform::NullAudioBackend>(48000, clock), clock),
          store(dir.path() + QStringLiteral("/Veltrane")),
          session(store, nullDeviceEngines(audioSession), clock) {
        common::Clock::install(&clock);
        benchsupport::awaitTask(session.loadSavedMusic());
        session.editComposition([](ZaveComposition& c) {
            c.harmony.view = QStringLiteral("progression");
            c.harmony.progressionSteps.clear();
            for (int degree : {0, 5, 3, 4, 1, 4, 0, 0})
                c.harmony.progressionSteps.push_back(ZaveProgressionStep::make(degree));
            c.harmony.selectedStep = 2;
        });
        session.editCore([](VTSessionCore& core) {
            for (auto& l : core.mixer.layers)
                if (l.kind == VTLayerKind::progression)
                    l.enabled = true;
        });
        session.play(true);
        QCoreApplication::processEvents();
    }
    ~Playing() {
        session.stop();
        common::Clock::install(nullptr);
    }
    ZaveAudioEngine& engine() { return *session.audioEngine(); }
    // Runs queued work until the engine plays the selected step as `step`.
    bool waitForEngine(const ZaveProgressionStep& step) {
        for (int i = 0; i < 1000; ++i) {
            const auto& steps = engine().composition().harmony.progressionSteps;
            if (steps.size() > 2 && steps[2] == step && engine().plan())
                return true;
            QCoreApplication::processEvents();
        }
        return false;
    }

    QTemporaryDir dir;
    common::VirtualClock clock;
    platform::AudioSession audioSession;
    ZaveStore store;
    ZaveSession session;
};

void BM_ChordEditToNewPlan(benchmark::State& state) {
    Playing playing;
    int flip = 0;
    for (auto _ : state) {
        ZaveProgressionStep step = playing.session.composition().harmony.progressionSteps[2];
        step.duration = (++flip % 2) ? 2 : 1;
        QElapsedTimer timer;
        timer.start();
        playing.session.useProgressionStep(step);
        if (!playing.waitForEngine(step)) {
            state.SkipWithError("the engine never took the edit");
            break;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

void BM_TriedChordToNewPlan(benchmark::State& state) {
    Playing playing;
    int root = 0;
    for (auto _ : state) {
        const ZaveHarmony& h = playing.session.composition().harmony;
        const ZaveProgressionStep step =
            *h.independentStep(h.progressionSteps[2].id, (++root) % 12, ZaveProgressionQuality::m7);
        QElapsedTimer timer;
        timer.start();
        playing.session.tryProgressionStep(step);
        if (!playing.waitForEngine(step)) {
            state.SkipWithError("the engine never took the tried chord");
            break;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

QQuickItem* find(QQuickItem* from, const QString& name) {
    if (from->objectName() == name)
        return from;
    for (QQuickItem* child : from->childItems())
        if (QQuickItem* found = find(child, name))
            return found;
    return nullptr;
}

// The editor on a plain face, as the page that embeds it would hold it.
constexpr const char* editorPage = "import QtQuick\nimport Veltrane.Style\nimport Veltrane.Harmony\n"
                                   "Rectangle { color: ZaveStyle.panelFace; property alias session: editor.session\n"
                                   " ZaveProgressionEditor { id: editor; x: 16; width: parent.width - 32 } }";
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
    static Playing playing;
    for (auto _ : state) {
        const double ms = openPage(qmlEngine(), playing.session, emptyPage, QString());
        if (ms < 0) {
            state.SkipWithError("the page never drew");
            break;
        }
        state.SetIterationTime(ms / 1000);
    }
}

void BM_OpenProgressionEditor(benchmark::State& state) {
    static Playing playing;
    const QString lastCell = QStringLiteral("harmony.progression.step.7");
    static const double first = openPage(qmlEngine(), playing.session, editorPage, lastCell);
    state.counters["first_ms"] = first;
    for (auto _ : state) {
        const double ms = openPage(qmlEngine(), playing.session, editorPage, lastCell);
        if (ms < 0) {
            state.SkipWithError("the editor never drew");
            break;
        }
        state.SetIterationTime(ms / 1000);
    }
}

} // namespace

BENCHMARK(BM_ChordEditToNewPlan)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_TriedChordToNewPlan)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_OpenEmptyPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_OpenProgressionEditor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
