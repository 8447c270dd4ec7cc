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

ZavePracticeTake ZavePracticeTake::fromJson(const common::json::Value& v) {
    using namespace common::json;
    ZavePracticeTake t;
    t.id = required<QUuid>(v, "id");
    t.createdAt = required<QDateTime>(v, "createdAt");
    t.elapsedSeconds = required<double>(v, "elapsedSeconds");
    t.note = required<QString>(v, "note");
    t.recordingID = optional<QUuid>(v, "recordingID");
    return t;
}

common::json::Value ZavePracticeTake::toJson() const {
    using namespace common::json;
    Value v = Value::object();
    v["id"] = encode(id);
    v["createdAt"] = encode(createdAt);
    v["elapsedSeconds"] = elapsedSeconds;
    v["note"] = encode(note);
    putOptional(v, "recordingID", recordingID);
    return v;
}

ZavePracticeNextTask ZavePracticeNextTask::fromJson(const common::json::Value& v) {
    using namespace common::json;
    ZavePracticeNextTask t;
    t.id = required<QUuid>(v, "id");
    t.text = required<QString>(v, "text");
    t.keptAt = optional<QDateTime>(v, "keptAt");
    return t;
}

common::json::Value ZavePracticeNextTask::toJson() const {
    using namespace common::json;
    Value v = Value::object();
    v["id"] = encode(id);
    v["text"] = encode(text);
    putOptional(v, "keptAt", keptAt);
    return v;
}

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
    if (plannedMinutes && (*plannedMinutes < 1 || *plannedMinutes > 720))
        invalid("Invalid practice session");
    if (!distinctIDs(takes))
        invalid("Invalid practice session");
    if (!distinctIDs(nextTasks))
        invalid("Invalid practice session");
    for (const auto& take : takes)
        if (!isPracticeTime(take.elapsedSeconds, elapsedSeconds + 1))
            invalid("Invalid practice session");
    if (nextTasks.size() > practicelimits::maximumNextTasks || takes.size() > practicelimits::maximumTakes)
        invalid("Invalid practice session");
    if (finishedAt && timerWasRunning)
        invalid("Invalid practice session");
}

ZavePracticeRun ZavePracticeRun::fromJson(const common::json::Value& v) {
    using namespace common::json;
    ZavePracticeRun r;
    r.id = required<QUuid>(v, "id");
    r.createdAt = required<QDateTime>(v, "createdAt");
    r.updatedAt = required<QDateTime>(v, "updatedAt");
    r.ideaID = optional<QString>(v, "ideaID");
    r.title = required<QString>(v, "title");
    r.guide = optional<ZavePracticeGuide>(v, "guide");
    r.chordStudy = optional<ZavePracticeChordStudy>(v, "chordStudy");
    r.modeStudy = optional<ZavePracticeModeStudy>(v, "modeStudy");
    r.goal = required<QString>(v, "goal");
    r.notes = required<QString>(v, "notes");
    r.elapsedSeconds = required<double>(v, "elapsedSeconds");
    r.timerWasRunning = required<bool>(v, "timerWasRunning");
    r.finishedAt = optional<QDateTime>(v, "finishedAt");
    r.plannedMinutes = optional<qint64>(v, "plannedMinutes");
    r.takes = required<std::vector<ZavePracticeTake>>(v, "takes");
    r.nextTasks = required<std::vector<ZavePracticeNextTask>>(v, "nextTasks");
    r.sourceTaskID = optional<QUuid>(v, "sourceTaskID");
    r.sourceRoutineID = optional<QUuid>(v, "sourceRoutineID");
    r.sourceStepID = optional<QUuid>(v, "sourceStepID");
    r.sourceLabel = optional<QString>(v, "sourceLabel");
    r.chartID = optional<QUuid>(v, "chartID");
    r.setupID = optional<QUuid>(v, "setupID");
    r.removedAt = optional<QDateTime>(v, "removedAt");
    return r;
}

common::json::Value ZavePracticeRun::toJson() const {
    using namespace common::json;
    Value v = Value::object();
    v["id"] = encode(id);
    v["createdAt"] = encode(createdAt);
    v["updatedAt"] = encode(updatedAt);
    putOptional(v, "ideaID", ideaID);
    v["title"] = encode(title);
    putOptional(v, "guide", guide);
    putOptional(v, "chordStudy", chordStudy);
    putOptional(v, "modeStudy", modeStudy);
    v["goal"] = encode(goal);
    v["notes"] = encode(notes);
    v["elapsedSeconds"] = elapsedSeconds;
    v["timerWasRunning"] = timerWasRunning;
    putOptional(v, "finishedAt", finishedAt);
    putOptional(v, "plannedMinutes", plannedMinutes);
    v["takes"] = encode(takes);
    v["nextTasks"] = encode(nextTasks);
    putOptional(v, "sourceTaskID", sourceTaskID);
    putOptional(v, "sourceRoutineID", sourceRoutineID);
    putOptional(v, "sourceStepID", sourceStepID);
    putOptional(v, "sourceLabel", sourceLabel);
    putOptional(v, "chartID", chartID);
    putOptional(v, "setupID", setupID);
    putOptional(v, "removedAt", removedAt);
    return v;
}

// ---- journal ----

void ZavePracticeJournal::validate() const {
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
    if (!distinct || (selectedID && !sessionIDs.contains(*selectedID)))
        invalid("Missing or duplicate practice session");
    for (const auto& run : sessions)
        run.validate();
}

ZavePracticeJournal ZavePracticeJournal::fromJson(const common::json::Value& v) {
    using namespace common::json;
    ZavePracticeJournal j;
    j.sessions = required<std::vector<ZavePracticeRun>>(v, "sessions");
    j.selectedID = optional<QUuid>(v, "selectedID");
    return j;
}

common::json::Value ZavePracticeJournal::toJson() const {
    using namespace common::json;
    Value v = Value::object();
    v["sessions"] = encode(sessions);
    putOptional(v, "selectedID", selectedID);
    return v;
}

// ---- clock ----

double ZavePracticeClock::checkpoint(double now) {
    if (!anchor || !std::isfinite(now) || now < *anchor)
        return 0;
    const double added = std::min(now - *anchor, practicelimits::maximumSeconds);
    if (now < 0)
        anchor.reset();
    else
        anchor = now;
    return added;
}

double ZavePracticeClock::systemUptime() {
    return std::chrono::duration<double>(common::Clock::shared().uptime()).count();
}
