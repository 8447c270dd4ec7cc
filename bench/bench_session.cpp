// The session's snapshot of a typical document, and one debounced save of it: an edit, the
// 0.3 s debounce on virtual time, then the store's verified save, until the session shows it
// saved.

#include "BenchSupport.h"
#include "LargeDocument.h"
#include "Common/Files.h"
#include "Veltrane/AudioLibrary/screens/ZaveAudioSliceEditorModel.h"
#include "Veltrane/Charts/screens/ZaveChartMappingModel.h"
#include "Veltrane/Charts/screens/ZaveChartReaderModel.h"
#include "Veltrane/Drums/screens/ZaveDrumKitLibraryModel.h"
#include "Veltrane/Drums/screens/ZaveRhythmGridModel.h"
#include "Veltrane/Drums/screens/ZaveRhythmModel.h"
#include "Veltrane/Guitar/screens/ZaveStrumEditorModel.h"
#include "Veltrane/Harmony/screens/ZaveCircleModel.h"
#include "Veltrane/Harmony/screens/ZaveHarmonyPageModel.h"
#include "Veltrane/Harmony/screens/ZaveProgressionEditorModel.h"
#include "Veltrane/Lenses/screens/ZaveKeyboardSurfaceModel.h"
#include "Veltrane/Lenses/screens/ZaveLensModel.h"
#include "Veltrane/Lenses/screens/ZavePracticeChordLensModel.h"
#include "Veltrane/Lenses/screens/ZaveScaleLensPanelModel.h"
#include "Veltrane/MyMusic/screens/MyMusicModel.h"
#include "Veltrane/Practice/screens/ZavePracticeModeModel.h"
#include "Veltrane/Practice/screens/ZavePracticeRunModel.h"
#include "Veltrane/Recording/screens/ZaveCaptureModel.h"
#include "Veltrane/SessionControls/screens/ZaveLayerControlModel.h"
#include "Veltrane/Shell/screens/ZaveShellModel.h"
#include "Veltrane/Stems/screens/ZaveStemProjectEditorModel.h"
#include "Veltrane/Stems/screens/ZaveStemTrackEditorModel.h"
#include "Veltrane/Transport/screens/ZaveMixerModel.h"
#include "Veltrane/Transport/screens/ZaveSoundRhythmModel.h"
#include "Veltrane/Transport/screens/ZaveTempoModel.h"
#include "Veltrane/Transport/screens/ZaveTransportPanelModel.h"
#include "Veltrane/Transport/screens/ZaveTransportRailModel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaMethod>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <malloc.h>

namespace {

// A student's document after some months: setups, a practice journal, lesson questions,
// practice tasks, routines and a groove library around the starting workspace.
void fillTypically(ZaveSession& session) {
    for (int i = 0; i < 24; ++i) {
        session.editCore([i](VTSessionCore& core) { core.transport.tempoBPM = 70 + i; });
        session.saveSetup(QStringLiteral("Setup %1").arg(i));
    }
    std::vector<ZavePracticeTask> tasks;
    for (int i = 0; i < 40; ++i)
        tasks.push_back({QUuid::createUuid(), QStringLiteral("Practice task number %1 at 80 bpm").arg(i), i % 3 == 0});
    session.setPracticeTasks(tasks);
    std::vector<ZaveLessonQuestion> questions;
    for (int i = 0; i < 60; ++i) {
        ZaveLessonQuestion q;
        q.text = QStringLiteral("How should I count the fill in bar %1?").arg(i);
        questions.push_back(q);
    }
    session.setLessonQuestions(questions);
    ZavePracticeJournal journal;
    for (int i = 0; i < 30; ++i) {
        ZavePracticeRun run;
        run.id = QUuid::createUuid();
        run.createdAt = run.updatedAt = common::Clock::shared().now();
        run.title = QStringLiteral("Session %1").arg(i);
        run.notes = QStringLiteral("Worked on time feel and the ghost notes in the second bar.");
        journal.sessions.push_back(run);
    }
    session.setPracticeJournal(journal);
    std::vector<ZaveGroove> grooves;
    for (int i = 0; i < 12; ++i) {
        ZaveGroove g = *session.groove();
        g.id = QUuid::createUuid();
        grooves.push_back(g);
    }
    session.setGrooveLibrary(grooves);
}

struct Bench : benchsupport::LoadedSession {
    Bench() {
        // A groove of the starting timeline, so the workspace carries one.
        ZaveGroove groove = ZaveGroove::preserving(session.timeline(), 92);
        session.setRestoring(true);
        session.setTimeline(groove.timeline());
        session.setGroove(groove);
        session.setRestoring(false);
        fillTypically(session);
        benchsupport::awaitTask(session.saveNow());
    }
};

void BM_Snapshot(benchmark::State& state) {
    Bench bench;
    state.counters["bytes"] = double(bench.session.snapshot().encoded().size());
    benchsupport::CountedBody counted(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.session.snapshot());
}

void BM_DebouncedSave(benchmark::State& state) {
    Bench bench;
    double bpm = 100;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        bpm = bpm >= 200 ? 100 : bpm + 1;
        bench.session.editCore([bpm](VTSessionCore& core) { core.transport.tempoBPM = bpm; });
        bench.clock.advance(ZaveSession::persistenceDelay);
        while (bench.session.storageState() == ZaveSession::StorageState::saving)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (bench.session.storageState() != ZaveSession::StorageState::saved)
            state.SkipWithError("the save failed");
    }
}

// The floor under a save on this machine: one plain atomic write (write, fsync, rename, fsync
// of the folder) of the same bytes. The store's save makes three such writes and reads back.
void BM_PlainAtomicWriteOfTheDocument(benchmark::State& state) {
    Bench bench;
    const QByteArray bytes = bench.session.snapshot().encoded();
    const QString path = bench.dir.path() + QStringLiteral("/plain.json");
    benchsupport::CountedBody counted(state);
    for (auto _ : state)
        common::files::writeAtomically(path, bytes);
}

double heapMB() { return double(mallinfo2().uordblks + mallinfo2().hblkhd) / (1024.0 * 1024.0); }

// A burst of 16 edits of a true 10 MiB document inside one debounce, as a student dragging the
// tempo does: the GUI-thread time of each edit, and the heap the burst holds above the loaded
// session, counted in whole-document copies (the size of one snapshot).
void BM_EditBurstOfATenMiBDocument(benchmark::State& state) {
    Bench bench;
    bench.session.apply(largedocument::documentOfExactly(10 * 1024 * 1024));
    benchsupport::awaitTask(bench.session.saveNow());
    malloc_trim(0);
    double copyMB = 0;
    {
        const double before = heapMB();
        const ZaveDocument one = bench.session.snapshot();
        copyMB = heapMB() - before;
    }
    constexpr int edits = 16;
    double bpm = 100;
    double editSeconds = 0, firstEditSeconds = 0, peakCopies = 0;
    qint64 bursts = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        const double base = heapMB();
        for (int i = 0; i < edits; ++i) {
            bpm = bpm >= 200 ? 100 : bpm + 1;
            const auto start = std::chrono::steady_clock::now();
            bench.session.editCore([bpm](VTSessionCore& core) { core.transport.tempoBPM = bpm; });
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            editSeconds += took;
            if (i == 0)
                firstEditSeconds += took; // the one that compares with the saved document
            peakCopies = std::max(peakCopies, (heapMB() - base) / copyMB);
            bench.clock.advance(std::chrono::milliseconds(10));
        }
        bench.clock.advance(ZaveSession::persistenceDelay);
        while (bench.session.storageState() == ZaveSession::StorageState::saving)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (bench.session.storageState() != ZaveSession::StorageState::saved)
            state.SkipWithError("the save failed");
        ++bursts;
    }
    state.counters["edit_ms"] = editSeconds * 1000 / double(bursts * edits);
    state.counters["first_edit_ms"] = firstEditSeconds * 1000 / double(bursts);
    state.counters["copy_MB"] = copyMB;
    state.counters["peak_copies_held"] = peakCopies;
}

// Counts the signals of the objects it watches, whatever their arguments.
class SignalCounter : public QObject {
    Q_OBJECT
public:
    void watch(QObject* object) {
        const QMetaMethod hit = staticMetaObject.method(staticMetaObject.indexOfSlot("hit()"));
        const QMetaObject* meta = object->metaObject();
        for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i)
            if (meta->method(i).methodType() == QMetaMethod::Signal)
                connect(object, meta->method(i), this, hit);
    }
    qint64 count = 0;
public slots:
    void hit() { ++count; }
};

// Every view-model that follows the session's core, each following the one session, and the
// signals they and the session send.
struct Listening {
    explicit Listening(ZaveSession& session) : shell(session) {
        for (SessionViewModel* model : models()) {
            model->setSession(&session);
            viewModels.watch(model);
        }
        viewModels.watch(&shell);
        sessionSignals.watch(&session);
        QObject::connect(&session, &ZaveSession::enginesChanged, &session, [this] { ++enginesChanged; });
    }
    std::vector<SessionViewModel*> models() {
        return {&sliceEditor, &chartMapping, &chartReader, &kitLibrary, &rhythmGrid, &rhythm, &strumEditor,
                &circle, &harmonyPage, &progressionEditor, &keyboardSurface, &lens, &chordLens, &scaleLens,
                &myMusic, &practiceMode, &practiceRun, &capture, &layerControl, &stemProject, &stemTrack,
                &mixer, &soundRhythm, &tempo, &transportPanel, &transportRail};
    }
    ZaveAudioSliceEditorModel sliceEditor;
    ZaveChartMappingModel chartMapping;
    ZaveChartReaderModel chartReader;
    ZaveDrumKitLibraryModel kitLibrary;
    ZaveRhythmGridModel rhythmGrid;
    ZaveRhythmModel rhythm;
    ZaveStrumEditorModel strumEditor;
    ZaveCircleModel circle;
    ZaveHarmonyPageModel harmonyPage;
    ZaveProgressionEditorModel progressionEditor;
    ZaveKeyboardSurfaceModel keyboardSurface;
    ZaveLensModel lens;
    ZavePracticeChordLensModel chordLens;
    ZaveScaleLensPanelModel scaleLens;
    MyMusicModel myMusic;
    ZavePracticeModeModel practiceMode;
    ZavePracticeRunModel practiceRun;
    ZaveCaptureModel capture;
    ZaveLayerControlModel layerControl;
    ZaveStemProjectEditorModel stemProject;
    ZaveStemTrackEditorModel stemTrack;
    ZaveMixerModel mixer;
    ZaveSoundRhythmModel soundRhythm;
    ZaveTempoModel tempo;
    ZaveTransportPanelModel transportPanel;
    ZaveTransportRailModel transportRail;
    ZaveShellModel shell;
    SignalCounter viewModels;
    SignalCounter sessionSignals;
    qint64 enginesChanged = 0; // of the session signals
};

// Each persisted save is one snapshot of the document, taken when the debounce runs.
struct SaveCounter {
    explicit SaveCounter(ZaveSession& session) {
        QObject::connect(&session, &ZaveSession::storageStateChanged, &session, [this, &session] {
            if (session.storageState() == ZaveSession::StorageState::saved)
                ++saves;
        });
    }
    qint64 saves = 0;
};

void settle(Bench& bench) {
    bench.clock.advance(ZaveSession::persistenceDelay);
    while (bench.session.storageState() == ZaveSession::StorageState::saving)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
}

// What one action costs the screens: the session's signals, the view-models' signals and the
// snapshots saved, per action, with every core-following view-model listening.
template <class Act>
void countPerAction(benchmark::State& state, Act act) {
    Bench bench;
    Listening listening(bench.session);
    SaveCounter saves(bench.session);
    settle(bench);
    qint64 actions = 0;
    const qint64 sessionBase = listening.sessionSignals.count, modelBase = listening.viewModels.count;
    const qint64 saveBase = saves.saves, enginesBase = listening.enginesChanged;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        act(bench, listening, actions);
        settle(bench);
        ++actions;
    }
    state.counters["session_signals"] = double(listening.sessionSignals.count - sessionBase) / double(actions);
    state.counters["view_model_signals"] = double(listening.viewModels.count - modelBase) / double(actions);
    state.counters["snapshots"] = double(saves.saves - saveBase) / double(actions);
    state.counters["engines_changed"] = double(listening.enginesChanged - enginesBase) / double(actions);
}

void BM_NotificationsPerFaderMove(benchmark::State& state) {
    countPerAction(state, [](Bench& bench, Listening&, qint64 i) {
        const QString id = bench.session.core().mixer.layers.front().id;
        bench.session.setLayerLevel(id, 0.2 + 0.5 * double(i % 2));
    });
}

// What one fader move costs the GUI thread, every core-following view-model listening: the
// edit and whatever it queues there (the debounced save it schedules runs later, uncounted).
// Goal: at most 50 k instructions (bench/count-instructions build/bench/bench_session
// --benchmark_filter=BM_FaderMove prints them).
void BM_FaderMove(benchmark::State& state) {
    Bench bench;
    Listening listening(bench.session);
    settle(bench);
    const QString id = bench.session.core().mixer.layers.front().id;
    qint64 moves = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        bench.session.setLayerLevel(id, 0.2 + 0.5 * double(moves++ % 2));
        QCoreApplication::processEvents();
    }
    state.SetLabel("goal <= 50 k instructions");
}

void BM_NotificationsPerKeyChange(benchmark::State& state) {
    countPerAction(state, [](Bench&, Listening& listening, qint64 i) { listening.circle.chooseMajor(int(1 + i % 2)); });
}

// One second of playback in 10 ms turns of virtual time; the stop that ends it is not counted.
void BM_NotificationsPerSecondOfPlayback(benchmark::State& state) {
    Bench bench;
    Listening listening(bench.session);
    SaveCounter saves(bench.session);
    settle(bench);
    qint64 sessionSignals = 0, modelSignals = 0, snapshots = 0, engines = 0, seconds = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        bench.session.play(false);
        settle(bench);
        const qint64 sessionBase = listening.sessionSignals.count, modelBase = listening.viewModels.count;
        const qint64 saveBase = saves.saves, enginesBase = listening.enginesChanged;
        for (int turn = 0; turn < 100; ++turn) {
            bench.clock.advance(std::chrono::milliseconds(10));
            QCoreApplication::processEvents();
        }
        sessionSignals += listening.sessionSignals.count - sessionBase;
        modelSignals += listening.viewModels.count - modelBase;
        snapshots += saves.saves - saveBase;
        engines += listening.enginesChanged - enginesBase;
        ++seconds;
        bench.session.stop();
        settle(bench);
    }
    state.counters["session_signals"] = double(sessionSignals) / double(seconds);
    state.counters["view_model_signals"] = double(modelSignals) / double(seconds);
    state.counters["snapshots"] = double(snapshots) / double(seconds);
    state.counters["engines_changed"] = double(engines) / double(seconds);
}

} // namespace

BENCHMARK(BM_EditBurstOfATenMiBDocument)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_PlainAtomicWriteOfTheDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NotificationsPerFaderMove)->Iterations(20);
BENCHMARK(BM_FaderMove)->Iterations(200);
BENCHMARK(BM_NotificationsPerKeyChange)->Iterations(20);
BENCHMARK(BM_NotificationsPerSecondOfPlayback)->Iterations(3);
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DebouncedSave)->Unit(benchmark::kMillisecond)->UseRealTime();

// The view-models want a GUI application, offscreen where no display exists.
int main(int argc, char** argv) { return benchsupport::runBenchmarks(argc, argv); }

#include "bench_session.moc"
