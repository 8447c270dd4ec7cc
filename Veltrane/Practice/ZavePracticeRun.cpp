/*
 * Checks practice sessions and their journal, converts them to and from JSON, and measures the
 * seconds of the practice timer. The conversions work from each type's jsonFields() list and do
 * not call validate(), so decoded data still has to be checked separately. The journal's
 * validate() settles identities across its sessions before it runs each session's own checks. The
 * clock holds a single anchor, and its caller adds up the seconds that successive checkpoints
 * return.
 */
#include "Veltrane/Practice/ZavePracticeRun.h"

#include "Common/Json.h"
#include "Common/Clock.h"
#include "Veltrane/Model/RecordChecks.h"
#include "Veltrane/Model/ZaveStoreError.h"

#include <QSet>

#include <chrono>
#include <cmath>

namespace {

using recordcheck::invalid;
using recordcheck::distinctIDs;

// Finite, not below zero (negative zero counts as zero) and not above the limit.
bool isPracticeTime(double seconds, double limit) {
    return std::isfinite(seconds) && seconds >= 0 && seconds <= limit;
}

} // namespace

// ---- takes and next tasks ----

ZavePracticeTake ZavePracticeTake::fromJson(const common::json::Value& v) { return common::json::decodeFields<ZavePracticeTake>(v); }

common::json::Value ZavePracticeTake::toJson() const { return common::json::encodeFields(*this); }

ZavePracticeNextTask ZavePracticeNextTask::fromJson(const common::json::Value& v) { return common::json::decodeFields<ZavePracticeNextTask>(v); }

common::json::Value ZavePracticeNextTask::toJson() const { return common::json::encodeFields(*this); }

// ---- session ----

void ZavePracticeRun::validate() const {
    if (guide)
        guide->validate();
    if (chordStudy)
        chordStudy->validate();
    if (modeStudy && (modeStudy->tonic < 0 || modeStudy->tonic > 11))
        invalid("Invalid mode tonic");
    if (!isPracticeTime(elapsedSeconds, practicelimits::maximumSeconds))
        invalid("Invalid practice session");
    // A session without a plan passes; a stored plan must lie between 1 and 720 minutes, both
    // included.
    if (plannedMinutes && (*plannedMinutes < 1 || *plannedMinutes > 720))
        invalid("Invalid practice session");
    if (!distinctIDs(takes))
        invalid("Invalid practice session");
    if (!distinctIDs(nextTasks))
        invalid("Invalid practice session");
    // A take may lie up to one second past the session's total: with 60 s elapsed, a take at 61 s
    // passes and one at 61.5 s throws.
    for (const auto& take : takes)
        if (!isPracticeTime(take.elapsedSeconds, elapsedSeconds + 1))
            invalid("Invalid practice session");
    if (nextTasks.size() > practicelimits::maximumNextTasks || takes.size() > practicelimits::maximumTakes)
        invalid("Invalid practice session");
    // A finished session may not still be marked as having a running timer, so whatever sets
    // finishedAt has to clear that flag as well.
    if (finishedAt && timerWasRunning)
        invalid("Invalid practice session");
}

ZavePracticeRun ZavePracticeRun::fromJson(const common::json::Value& v) { return common::json::decodeFields<ZavePracticeRun>(v); }

common::json::Value ZavePracticeRun::toJson() const { return common::json::encodeFields(*this); }

// ---- journal ----

void ZavePracticeJournal::validate() const {
    // Task and take ids must be unique across the whole journal, not just inside their own
    // session. The sets are separate, so a task and a take may share an id.
    QSet<QUuid> taskIDs, takeIDs, sessionIDs;
    bool distinct = true;
    for (const auto& run : sessions)
        for (const auto& task : run.nextTasks) {
            distinct = distinct && !taskIDs.contains(task.id);
            taskIDs.insert(task.id);
        }
    for (const auto& run : sessions)
        for (const auto& take : run.takes) {
            distinct = distinct && !takeIDs.contains(take.id);
            takeIDs.insert(take.id);
        }
    for (const auto& run : sessions) {
        distinct = distinct && !sessionIDs.contains(run.id);
        sessionIDs.insert(run.id);
    }
    // No selection is valid, but a stored one must name a session here, so an empty journal with a
    // selection throws.
    if (!distinct || (selectedID && !sessionIDs.contains(*selectedID)))
        invalid("Missing or duplicate practice session");
    for (const auto& run : sessions)
        run.validate();
}

ZavePracticeJournal ZavePracticeJournal::fromJson(const common::json::Value& v) { return common::json::decodeFields<ZavePracticeJournal>(v); }

common::json::Value ZavePracticeJournal::toJson() const { return common::json::encodeFields(*this); }

// ---- clock ----

double ZavePracticeClock::checkpoint(double now) {
    if (!anchor || !std::isfinite(now) || now < *anchor)
        return 0;
    // The cap limits only what is returned. The anchor still moves, so no second is handed out
    // twice: from anchor 100, a call at 130 returns 30 and the next at 145 returns 15.
    const double added = std::min(now - *anchor, practicelimits::maximumSeconds);
    // Reached only when the anchor was negative too: from -5, a call at -2 returns 3 and clears
    // the anchor, after which calls return 0 until a new one is set.
    if (now < 0)
        anchor.reset();
    else
        anchor = now;
    return added;
}

double ZavePracticeClock::systemUptime() {
    return std::chrono::duration<double>(common::Clock::shared().uptime()).count();
}
