// Practice runs: the single edit path and starting a run from a routine's step.

#include "Veltrane/Session/ZaveSession.h"

#include <algorithm>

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
        r.goal = fromStep.title;
        r.plannedMinutes = fromStep.minutes;
        r.sourceRoutineID = fromRoutine.id;
        r.sourceStepID = fromStep.id;
        r.sourceLabel = fromRoutine.title;
        r.setupID = fromStep.setupID;
    });
}
