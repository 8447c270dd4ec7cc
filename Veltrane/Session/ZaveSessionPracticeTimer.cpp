// The practice timer: one run at a time, timed on the monotonic uptime from an anchor and
// folded into the run at checkpoints, every 5 seconds while it runs (each saved at once).
// Elapsed time always comes from uptime differences, never from counting wake-ups, so a late
// or missed wake-up loses nothing.

#include "Veltrane/Session/ZaveSession.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// Time since the last checkpoint exists only as the distance from the anchor in memory, so this
// period roughly bounds what an abrupt end of the app can lose.
constexpr auto checkpointPeriod = std::chrono::seconds(5);

double uptimeSeconds(const common::Clock& clock) {
    return std::chrono::duration<double>(clock.uptime()).count();
}

// Gives write access to a run inside the caller's own journal copy. The edit takes effect only
// when that copy is published, and the pointer must not be used after the copy is moved.
ZavePracticeRun* timedRun(ZavePracticeJournal& journal, const QUuid& id) {
    const auto it = std::find_if(journal.sessions.begin(), journal.sessions.end(),
                                 [&](const ZavePracticeRun& r) { return r.id == id; });
    return it == journal.sessions.end() ? nullptr : &*it;
}

} // namespace

// Adds unfolded time only for the run being timed. With 120 seconds stored, an anchor of 1000 and
// an uptime of 1003.5, the result is 123.5. A missing anchor, or an uptime that is not finite or
// lies before the anchor, adds nothing. The total is capped, and nothing is written.
double ZaveSession::practiceElapsed(const QUuid& id, double uptime) const {
    const auto& runs = m_practiceJournal.sessions;
    const auto it = std::find_if(runs.begin(), runs.end(), [&](const ZavePracticeRun& r) { return r.id == id; });
    const double stored = it == runs.end() ? 0 : it->elapsedSeconds;
    if (m_runningPracticeID != id)
        return std::min(stored, practicelimits::maximumSeconds);
    double live = 0;
    const auto& anchor = m_practiceClock.anchor;
    if (anchor && std::isfinite(uptime) && uptime >= *anchor)
        live = std::min(uptime - *anchor, practicelimits::maximumSeconds);
    return std::min(stored + live, practicelimits::maximumSeconds);
}

double ZaveSession::practiceElapsed(const QUuid& id) const { return practiceElapsed(id, uptimeSeconds(m_clock)); }

void ZaveSession::checkpointPracticeTimer() {
    if (!m_runningPracticeID)
        return;
    ZavePracticeJournal journal = m_practiceJournal;
    // Looked up before the practice clock is asked for its time, so with no run to receive the
    // seconds the clock is left alone.
    ZavePracticeRun* run = timedRun(journal, *m_runningPracticeID);
    if (!run)
        return;
    const double added = m_practiceClock.checkpoint(uptimeSeconds(m_clock));
    run->elapsedSeconds = std::min(run->elapsedSeconds + added, practicelimits::maximumSeconds);
    // Stamped even when no time passed.
    run->updatedAt = m_clock.now();
    setPracticeJournal(std::move(journal));
}

void ZaveSession::pausePracticeTimer() {
    // Must run while the running id and the anchor are still set, as both are needed to credit the
    // last stretch of time.
    checkpointPracticeTimer();
    if (m_runningPracticeID) {
        // A fresh copy, because the checkpoint has just published a journal with the new elapsed
        // time.
        ZavePracticeJournal journal = m_practiceJournal;
        if (ZavePracticeRun* run = timedRun(journal, *m_runningPracticeID)) {
            run->timerWasRunning = false;
            setPracticeJournal(std::move(journal));
        }
    }
    m_practiceClock.anchor.reset();
    if (m_runningPracticeID)
        setRunningPracticeID(std::nullopt);
    ++m_practiceTimerRequest; // the running task finds itself superseded at its next wake-up
}

void ZaveSession::startPracticeTimer(const QUuid& id, bool withMusic) {
    if (!documentEditable())
        return;
    const auto& runs = m_practiceJournal.sessions;
    const auto it = std::find_if(runs.begin(), runs.end(), [&](const ZavePracticeRun& r) { return r.id == id; });
    if (it == runs.end() || it->finishedAt || it->removedAt)
        return;
    // Starting the run already being timed keeps its anchor and its task, so no time is lost or
    // counted twice; only the music may start.
    if (m_runningPracticeID == id) {
        if (withMusic)
            play(false);
        return;
    }
    pausePracticeTimer();

    // Copied after the pause, so the previous run's final time is part of it.
    ZavePracticeJournal journal = m_practiceJournal;
    journal.selectedID = id;
    setPracticeJournal(journal);

    const double uptime = uptimeSeconds(m_clock);
    m_practiceClock.anchor = std::isfinite(uptime) && uptime >= 0 ? std::optional<double>(uptime) : std::nullopt;
    setRunningPracticeID(id);
    if (ZavePracticeRun* run = timedRun(journal, id))
        run->timerWasRunning = true;
    setPracticeJournal(std::move(journal));
    setPracticeMessage(std::nullopt);
    if (withMusic)
        play(false);

    // With the counter at 4, the pause above makes it 5 and this makes it 6. A task still asleep
    // with 4 ends at its wake-up, even when it timed this same run, which the run id alone could
    // not tell.
    const quint64 request = ++m_practiceTimerRequest;
    runPracticeTimer(QPointer<ZaveSession>(this), request, id);
}

QCoro::Task<> ZaveSession::runPracticeTimer(QPointer<ZaveSession> session, quint64 request, QUuid runID) {
    common::Clock* clock = &session->m_clock;
    for (;;) {
        co_await clock->sleep(checkpointPeriod);
        if (!session || session->m_practiceTimerRequest != request || session->m_runningPracticeID != runID)
            co_return;
        session->checkpointPracticeTimer();
        co_await session->saveNow();
        // The save suspends too, so the session may be gone here, and the loop's next pass would
        // use it.
        if (!session)
            co_return;
    }
}
