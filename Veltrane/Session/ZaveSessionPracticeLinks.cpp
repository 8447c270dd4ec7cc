// What ties a practice run to the rest of the student's material: takes, next tasks kept into
// the practice list, the kept setup, practice-list items and routine steps, and the run's
// summary shared as text.

#include "Veltrane/Session/ZaveSession.h"

#include "Common/Error.h"
#include "Common/Files.h"
#include "Common/UuidText.h"

#include <algorithm>

namespace {

// The pointer reaches into the given journal and holds only until that journal is replaced, so
// callers copy what they need before publishing. Removed runs are found as well.
const ZavePracticeRun* linkedRun(const ZavePracticeJournal& journal, const QUuid& id) {
    const auto it = std::find_if(journal.sessions.begin(), journal.sessions.end(),
                                 [&](const ZavePracticeRun& r) { return r.id == id; });
    return it == journal.sessions.end() ? nullptr : &*it;
}

} // namespace

void ZaveSession::markPracticeTake(const QUuid& runID, const std::optional<QUuid>& recordingID) {
    // Comes before the lookup for two reasons: it publishes a new journal, which would leave an
    // earlier pointer dangling, and it brings the time up to date. With 40 seconds stored and 3
    // running since the last checkpoint, the take is marked at 43.
    checkpointPracticeTimer();
    const ZavePracticeRun* found = linkedRun(m_practiceJournal, runID);
    if (!found)
        return;
    const double elapsed = found->elapsedSeconds;
    // Without a recording id the take is a plain marker in time. With one, the recording must
    // exist and not be removed, or nothing is added.
    if (recordingID) {
        const auto recording = std::find_if(m_recordings.begin(), m_recordings.end(),
                                            [&](const ZaveRecording& r) { return r.id == *recordingID; });
        if (recording == m_recordings.end() || recording->removedAt)
            return;
    }
    const QDateTime now = m_clock.now();
    editPracticeRun(runID, [&](ZavePracticeRun& r) {
        // A recording is linked to a run at most once; markers are never merged.
        if (recordingID && std::any_of(r.takes.begin(), r.takes.end(),
                                       [&](const ZavePracticeTake& t) { return t.recordingID == recordingID; }))
            return;
        ZavePracticeTake take;
        take.id = common::uuids::make();
        take.createdAt = now;
        take.elapsedSeconds = elapsed;
        take.recordingID = recordingID;
        r.takes.push_back(std::move(take));
    });
}

QCoro::Task<> ZaveSession::keepPracticeTask(QUuid runID, QUuid taskID) {
    if (!documentEditable())
        co_return;
    ZavePracticeJournal journal = m_practiceJournal;
    const auto run = std::find_if(journal.sessions.begin(), journal.sessions.end(),
                                  [&](const ZavePracticeRun& r) { return r.id == runID; });
    if (run == journal.sessions.end())
        co_return;
    // Points into the local journal copy, so the kept date set further down goes into that copy
    // and must be written before the copy is moved away.
    const auto task = std::find_if(run->nextTasks.begin(), run->nextTasks.end(),
                                   [&](const ZavePracticeNextTask& t) { return t.id == taskID; });
    if (task == run->nextTasks.end())
        co_return;
    const QString text = task->text.trimmed();
    // The kept date makes this a one-time step: a second call adds nothing, even if the list item
    // was deleted since. Text of spaces only trims to empty and is not kept either.
    if (task->keptAt || text.isEmpty())
        co_return;

    // One change: the list item and the kept date are saved together by the save below.
    m_isRestoring = true;
    // The list item takes the task's own id, so an item already there is recognized and not
    // doubled. While m_isRestoring is set, scheduleAudioConfiguration returns at once; the flag is
    // cleared before the await, so it does not stay up during the save.
    if (std::none_of(m_practiceTasks.begin(), m_practiceTasks.end(),
                     [&](const ZavePracticeTask& t) { return t.id == taskID; })) {
        std::vector<ZavePracticeTask> tasks = m_practiceTasks;
        tasks.push_back(ZavePracticeTask{taskID, text, false});
        setPracticeTasks(std::move(tasks));
    }
    task->keptAt = m_clock.now();
    setPracticeJournal(std::move(journal));
    m_isRestoring = false;
    co_await savePracticeRun();
}

// Ticks the list item that practiceTask linked to the run; the run itself does not change. Nothing
// happens when the run began elsewhere or the item has left the list.
void ZaveSession::completePracticeSourceTask(const QUuid& runID) {
    const ZavePracticeRun* run = linkedRun(m_practiceJournal, runID);
    if (!run || !run->sourceTaskID)
        return;
    std::vector<ZavePracticeTask> tasks = m_practiceTasks;
    const auto item = std::find_if(tasks.begin(), tasks.end(),
                                   [&](const ZavePracticeTask& t) { return t.id == *run->sourceTaskID; });
    if (item == tasks.end())
        return;
    item->isDone = true;
    setPracticeTasks(std::move(tasks));
}

void ZaveSession::keepPracticeSetup(const QUuid& runID) {
    if (!documentEditable())
        return;
    const ZavePracticeRun* run = linkedRun(m_practiceJournal, runID);
    if (!run)
        return;
    const ZaveWorkspace workspace = currentWorkspace();
    // Setups are matched by their whole workspace, not by title. Keeping the same unchanged
    // workspace from two runs gives one saved setup that both runs refer to.
    const auto same = std::find_if(m_savedSetups.begin(), m_savedSetups.end(),
                                   [&](const ZaveSavedSetup& s) { return s.workspace == workspace; });
    QUuid setupID;
    if (same != m_savedSetups.end()) {
        setupID = same->id;
    } else {
        ZaveSavedSetup setup;
        setup.id = common::uuids::make();
        setup.title = QStringLiteral("Practice · ") + run->displayTitle();
        setup.workspace = workspace;
        setup.savedAt = m_clock.now();
        // Read before the setup is moved into the list, since the run is linked by this id below.
        setupID = setup.id;
        std::vector<ZaveSavedSetup> setups = m_savedSetups;
        setups.push_back(std::move(setup));
        setSavedSetups(std::move(setups));
    }
    editPracticeRun(runID, [&](ZavePracticeRun& r) { r.setupID = setupID; });
}

void ZaveSession::practiceTask(const QUuid& taskID) {
    const auto item = std::find_if(m_practiceTasks.begin(), m_practiceTasks.end(),
                                   [&](const ZavePracticeTask& t) { return t.id == taskID; });
    if (item == m_practiceTasks.end())
        return;
    const ZavePracticeTask task = *item; // beginning the run may publish a new list
    beginPracticeIdea(std::nullopt, task.text);
    const auto run = selectedPracticeRun();
    if (!run)
        return;
    // The text is copied, so the run keeps its goal if the list item is later reworded or deleted;
    // the id is what completePracticeSourceTask uses to find the item.
    editPracticeRun(run->id, [&](ZavePracticeRun& r) {
        r.goal = task.text;
        r.sourceTaskID = task.id;
        r.sourceLabel = task.text;
    });
}

// Follows the routine's present order, not the order when the run began. In a routine of steps A,
// B, C, a run from B gives C and a run from C gives none. None also results when the routine or
// the step no longer exists.
std::optional<std::pair<QUuid, QUuid>> ZaveSession::nextRoutineStep(const QUuid& runID) const {
    const ZavePracticeRun* run = linkedRun(m_practiceJournal, runID);
    if (!run || !run->sourceRoutineID || !run->sourceStepID)
        return std::nullopt;
    const auto routine = std::find_if(m_routines.begin(), m_routines.end(),
                                      [&](const ZaveRoutine& r) { return r.id == *run->sourceRoutineID; });
    if (routine == m_routines.end())
        return std::nullopt;
    const auto step = std::find_if(routine->steps.begin(), routine->steps.end(),
                                   [&](const ZaveRoutineStep& s) { return s.id == *run->sourceStepID; });
    if (step == routine->steps.end() || std::next(step) == routine->steps.end())
        return std::nullopt;
    // Ids, not iterators, so the answer outlives a change of the routine list.
    return std::make_pair(routine->id, std::next(step)->id);
}

QCoro::Task<> ZaveSession::nextPracticeRoutineStep(QUuid runID) {
    if (m_recorder->isBusy())
        co_return;
    // Settled before the finish is awaited, so a run with no following step is not finished by
    // this call. If the chosen step disappears during the save, practiceRoutineStep does not find
    // it and starts nothing.
    const auto next = nextRoutineStep(runID);
    if (!next)
        co_return;
    const QPointer<ZaveSession> self(this);
    co_await finishPracticeRun(runID);
    if (!self)
        co_return;
    // A failed save, or another run chosen meanwhile, leaves the student on the finished run.
    if (m_storageState != StorageState::saved || m_practiceJournal.selectedID != runID)
        co_return;
    practiceRoutineStep(next->first, next->second);
}

// An unknown run gives an empty string; a removed run still gives its text.
QString ZaveSession::practiceRunText(const QUuid& id) const {
    const ZavePracticeRun* run = linkedRun(m_practiceJournal, id);
    return run ? run->output() : QString();
}

// False has two forms: an unknown run fails without a message, a failed write sets one. The catch
// takes every exception, so a failure to write reaches the caller only as false.
bool ZaveSession::savePracticeRunText(const QUuid& id, const QString& destination) {
    const ZavePracticeRun* run = linkedRun(m_practiceJournal, id);
    if (!run)
        return false;
    try {
        common::files::writeAtomically(destination, run->output().toUtf8());
    } catch (...) {
        setPracticeMessage(QStringLiteral("The file could not be saved there: ") +
                           common::errorSentence(std::current_exception()));
        return false;
    }
    return true;
}
