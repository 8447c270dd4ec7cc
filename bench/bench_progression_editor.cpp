// The progression editor's two speed goals. An edit of one chord while the loop plays, from
// the call to the audio engine holding the new playback plan (the edit path's validation and
// publish, the coalesced reconfiguration, the engine's plan); the same for a chord tried in
// the loop. And opening the editor in the app's window: from making it to the first frame that
// shows it, beside the same for an empty face (the floor of any screen on this machine). The
// first opening of the process also compiles the editor's types; it is reported apart
// ("first_ms"). Virtual time follows the wall clock between edits, so the debounced saves run
// and nothing waits on without end ("pending_sleepers"). Runs offscreen where no display exists.

#include "BenchSupport.h"
#include "Veltrane/Audio/ZaveAudioEngine.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_SessionControlsScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_TransportScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_DrumsScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_MyMusicScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_HarmonyScreensPlugin)

namespace {

// A loaded session on the app's engine over a null device, an eight-chord progression playing.
struct Playing : benchsupport::LoadedSession {
    Playing() {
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
    ~Playing() { session.stop(); }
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
};

void BM_ChordEditToNewPlan(benchmark::State& state) {
    Playing playing;
    int flip = 0;
    benchsupport::CountedBody counted(state);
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
        playing.keepTime();
    }
    state.counters["pending_sleepers"] = double(playing.clock.pendingSleepers());
}

void BM_TriedChordToNewPlan(benchmark::State& state) {
    Playing playing;
    int root = 0;
    benchsupport::CountedBody counted(state);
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
        playing.keepTime();
    }
    state.counters["pending_sleepers"] = double(playing.clock.pendingSleepers());
}

// The editor on a plain face, as the page that embeds it would hold it.
constexpr const char* editorPage = "import QtQuick\nimport Veltrane.Style\nimport Veltrane.HarmonyScreens\n"
                                   "Rectangle { color: ZaveStyle.panelFace; property alias session: editor.session\n"
                                   " ZaveProgressionEditor { id: editor; x: 16; width: parent.width - 32 } }";

benchsupport::AppWindow& appWindow() {
    static benchsupport::AppWindow& window = benchsupport::forTheRun<benchsupport::AppWindow>(QSize(430, 1600));
    return window;
}

void BM_OpenEmptyPage(benchmark::State& state) {
    static Playing& playing = benchsupport::forTheRun<Playing>();
    benchsupport::timeOpening(state, appWindow(), &playing.session, benchsupport::emptyPage, QString());
}

void BM_OpenProgressionEditor(benchmark::State& state) {
    static Playing& playing = benchsupport::forTheRun<Playing>();
    const QString lastCell = QStringLiteral("harmony.progression.step.7");
    static const double first = appWindow().open(&playing.session, editorPage, lastCell);
    state.counters["first_ms"] = first;
    benchsupport::timeOpening(state, appWindow(), &playing.session, editorPage, lastCell, "the editor never drew");
}

} // namespace

BENCHMARK(BM_ChordEditToNewPlan)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_TriedChordToNewPlan)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_OpenEmptyPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_OpenProgressionEditor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

int main(int argc, char** argv) { return benchsupport::runBenchmarks(argc, argv); }
