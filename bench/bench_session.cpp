// The session's snapshot of a typical document, and one debounced save of it: an edit, the
// 0.3 s debounce on virtual time, then the store's verified save, until the session shows it
// saved.

#include "BenchSupport.h"
#include "LargeDocument.h"
#include "Common/Files.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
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
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.session.snapshot());
}

void BM_DebouncedSave(benchmark::State& state) {
    Bench bench;
    double bpm = 100;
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

} // namespace

BENCHMARK(BM_EditBurstOfATenMiBDocument)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_PlainAtomicWriteOfTheDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DebouncedSave)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
