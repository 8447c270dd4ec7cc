// Practice runs: the single edit path and starting a run from a routine's step.

#include "Veltrane/Session/ZaveSession.h"

#include "Veltrane/Practice/ZavePracticeIdea.h"

#include <algorithm>

// Returns a copy, so callers may hold the run while later edits publish a new journal. A selected
// run that carries a removal date counts as no selection, although selectedID still names it;
// restoring that run makes it the selection again.
std::optional<ZavePracticeRun> ZaveSession::selectedPracticeRun() const {
    const auto& selected = m_practiceJournal.selectedID;
    if (!selected)
        return std::nullopt;
    const auto& runs = m_practiceJournal.sessions;
    const auto it = std::find_if(runs.begin(), runs.end(), [&](const ZavePracticeRun& r) { return r.id == *selected; });
    if (it == runs.end() || it->removedAt)
        return std::nullopt;
    return *it;
}

// Works on a copy of the journal and a second copy of the run, so a change that fails validation
// leaves the published journal as it was and only sets the practice message. Removed runs are
// found too, which restorePracticeRun relies on. An unknown id does nothing.
void ZaveSession::editPracticeRun(const QUuid& id, const std::function<void(ZavePracticeRun&)>& change) {
    if (!documentEditable())
        return;
    ZavePracticeJournal journal = m_practiceJournal;
    const auto it = std::find_if(journal.sessions.begin(), journal.sessions.end(),
                                 [&](const ZavePracticeRun& r) { return r.id == id; });
    if (it == journal.sessions.end())
        return;
    ZavePracticeRun edited = *it;
    change(edited);
    // Stamped whatever the change did: a callback that returns early, as markPracticeTake's does
    // for a duplicate, still moves this date.
    edited.updatedAt = m_clock.now();
    try {
        edited.validate();
    } catch (...) {
        setPracticeMessage(common::errorSentence(std::current_exception()));
        return;
    }
    setPracticeMessage(std::nullopt);
    *it = std::move(edited);
    setPracticeJournal(std::move(journal));
    schedulePersistence();
}

void ZaveSession::practiceRoutineStep(const QUuid& routineID, const QUuid& stepID) {
    const auto routine = std::find_if(m_routines.begin(), m_routines.end(),
                                      [&](const ZaveRoutine& r) { return r.id == routineID; });
    if (routine == m_routines.end())
        return;
    const auto step = std::find_if(routine->steps.begin(), routine->steps.end(),
                                   [&](const ZaveRoutineStep& s) { return s.id == stepID; });
    if (step == routine->steps.end())
        return;
    if (isStandIn(ZaveTool::practiceIdea)) {
        // Without its screen a run would only be an invisible entry in the saved music.
        if (documentEditable())
            presentPracticeTool();
        return;
    }
    // Copies: beginning the run publishes new lists.
    const ZaveRoutine fromRoutine = *routine;
    const ZaveRoutineStep fromStep = *step;
    beginPracticeIdea(std::nullopt, fromStep.title);
    const auto run = selectedPracticeRun();
    if (!run)
        return;
    // The step's guide is not copied: the run finds it through its routine and step.
    editPracticeRun(run->id, [&](ZavePracticeRun& r) {
        // Goal and label are copied as text and survive later edits of the routine. The two source
        // ids stay live links: practiceGuide and nextRoutineStep look the routine and step up
        // again through them.
        r.goal = fromStep.title;
        r.plannedMinutes = fromStep.minutes;
        r.sourceRoutineID = fromRoutine.id;
        r.sourceStepID = fromStep.id;
        r.sourceLabel = fromRoutine.title;
        r.setupID = fromStep.setupID;
    });
}

void ZaveSession::openPracticeRun(const QUuid& id) {
    const auto& runs = m_practiceJournal.sessions;
    const auto it = std::find_if(runs.begin(), runs.end(),
                                 [&](const ZavePracticeRun& r) { return r.id == id && !r.removedAt; });
    if (it == runs.end())
        return;
    // Only another run's timer is paused; opening the run that is being timed lets it go on
    // counting.
    if (m_runningPracticeID && *m_runningPracticeID != id)
        pausePracticeTimer();
    // Copied after the pause, which publishes its own journal. A copy taken earlier would put back
    // the old elapsed time and discard what the pause just folded in.
    ZavePracticeJournal journal = m_practiceJournal;
    journal.selectedID = id;
    setPracticeJournal(std::move(journal));
    setPracticeMessage(std::nullopt);
    presentPracticeTool();
}

void ZaveSession::beginGuidedPractice(const std::optional<ZavePracticeGuide>& givenGuide, const QString& title) {
    if (!documentEditable() || m_recorder->isBusy())
        return;
    const std::optional<ZavePracticeGuide> guide = givenGuide; // the caller's may live in the journal
    const auto before = selectedPracticeRun();
    const std::optional<QUuid> beforeID = before ? std::optional<QUuid>(before->id) : std::nullopt;
    beginPracticeIdea(guide ? std::optional<QString>(guide->ideaID) : std::nullopt, title);
    const auto begun = selectedPracticeRun();
    // The selection is compared before and after, because beginning may leave no new run. Without
    // this check the edit below would overwrite the guide and idea of the run that was already
    // selected.
    if (!begun || begun->id == beforeID)
        return;
    editPracticeRun(begun->id, [&](ZavePracticeRun& r) {
        r.guide = guide;
        r.ideaID = guide ? std::optional<QString>(guide->ideaID) : std::nullopt;
    });
}

// Looks in order at the run's own guide, the catalog idea, then the routine step it came from. An
// idea id the catalog does not know falls through to the step. The step is read as it is now, so
// editing the routine changes the answer until capturePracticeGuide fixes it in the run.
std::optional<ZavePracticeGuide> ZaveSession::practiceGuide(const ZavePracticeRun& run) const {
    if (run.guide)
        return run.guide;
    if (run.ideaID) {
        if (const auto idea = ZavePracticeIdea::inCatalog(*run.ideaID))
            return idea->guide();
    }
    if (run.sourceRoutineID && run.sourceStepID) {
        const auto routine = std::find_if(m_routines.begin(), m_routines.end(),
                                          [&](const ZaveRoutine& r) { return r.id == *run.sourceRoutineID; });
        if (routine != m_routines.end()) {
            const auto step = std::find_if(routine->steps.begin(), routine->steps.end(),
                                           [&](const ZaveRoutineStep& s) { return s.id == *run.sourceStepID; });
            if (step != routine->steps.end())
                return step->guide;
        }
    }
    return std::nullopt;
}

// Stores the guide the lookup gives today in the run itself, which practiceGuide consults first. A
// run that already has one keeps it, so calling this again changes nothing.
void ZaveSession::capturePracticeGuide(const QUuid& id) {
    if (!documentEditable())
        return;
    const auto& runs = m_practiceJournal.sessions;
    const auto it = std::find_if(runs.begin(), runs.end(), [&](const ZavePracticeRun& r) { return r.id == id; });
    if (it == runs.end() || it->guide)
        return;
    const auto guide = practiceGuide(*it);
    if (!guide)
        return;
    editPracticeRun(id, [&](ZavePracticeRun& r) { r.guide = guide; });
}

QCoro::Task<> ZaveSession::savePracticeRun() {
    // Folds the time since the last checkpoint into the run first, so the save includes it.
    checkpointPracticeTimer();
    const QPointer<ZaveSession> self(this);
    co_await saveNow();
    if (!self)
        co_return;
    // Read only now: other work may have run while the save was written.
    setPracticeMessage(m_didLoad && m_storageState == StorageState::saved
                           ? QStringLiteral("Practice session saved on this device")
                           : QStringLiteral("Practice session not yet saved · retry"));
}

QCoro::Task<> ZaveSession::finishPracticeRun(QUuid id) {
    if (!documentEditable() || m_recorder->isBusy())
        co_return;
    // Pauses whichever run is being timed, not just this one, and must come before the edit: the
    // edit copies the journal, which by then holds the final elapsed time.
    pausePracticeTimer();
    stop();
    const QDateTime now = m_clock.now();
    editPracticeRun(id, [&](ZavePracticeRun& r) {
        // Finishing a run a second time keeps its first finish date.
        if (!r.finishedAt)
            r.finishedAt = now;
        r.timerWasRunning = false;
    });
    co_await savePracticeRun();
}

// The run stays in the journal with a removal date, so restorePracticeRun can bring it back with
// its takes and time. A timer on it is paused first, which also folds in the last seconds.
void ZaveSession::removePracticeRun(const QUuid& id) {
    if (m_runningPracticeID == id)
        pausePracticeTimer();
    const QDateTime now = m_clock.now();
    editPracticeRun(id, [&](ZavePracticeRun& r) {
        r.removedAt = now;
        r.timerWasRunning = false;
    });
}

void ZaveSession::restorePracticeRun(const QUuid& id) {
    editPracticeRun(id, [](ZavePracticeRun& r) { r.removedAt.reset(); });
}
