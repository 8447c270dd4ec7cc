#pragma once

#include "Common/JsonFwd.h"
#include "Veltrane/Practice/ZavePracticeChordStudy.h"
#include "Veltrane/Practice/ZavePracticeGuide.h"
#include "Veltrane/Practice/ZavePracticeModeStudy.h"

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

namespace practicelimits {
// Practice time is capped at one year wherever it is accumulated or checked.
inline constexpr double maximumSeconds = 31'536'000.0;
inline constexpr size_t maximumTakes = 1000;
inline constexpr size_t maximumNextTasks = 1000;
} // namespace practicelimits

// A moment of a session that the student marked, with or without a recording.
struct ZavePracticeTake {
    QUuid id;
    QDateTime createdAt;
    double elapsedSeconds = 0;
    QString note;
    std::optional<QUuid> recordingID;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("id", &ZavePracticeTake::id),
                          field("createdAt", &ZavePracticeTake::createdAt),
                          field("elapsedSeconds", &ZavePracticeTake::elapsedSeconds),
                          field("note", &ZavePracticeTake::note),
                          field("recordingID", &ZavePracticeTake::recordingID)};
    }
    bool operator==(const ZavePracticeTake& other) const { return common::json::equalFields(*this, other); }

    static ZavePracticeTake fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

// A task drafted in a session for the next practice; kept into the practice list on request.
struct ZavePracticeNextTask {
    QUuid id;
    QString text;
    std::optional<QDateTime> keptAt;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("id", &ZavePracticeNextTask::id),
                          field("text", &ZavePracticeNextTask::text),
                          field("keptAt", &ZavePracticeNextTask::keptAt)};
    }
    bool operator==(const ZavePracticeNextTask& other) const { return common::json::equalFields(*this, other); }

    static ZavePracticeNextTask fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

// One practice session of the journal. User text is kept exactly as typed.
struct ZavePracticeRun {
    QUuid id;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QString> ideaID;
    QString title;
    std::optional<ZavePracticeGuide> guide;
    std::optional<ZavePracticeChordStudy> chordStudy;
    std::optional<ZavePracticeModeStudy> modeStudy;
    QString goal;
    QString notes;
    double elapsedSeconds = 0;
    bool timerWasRunning = false;
    std::optional<QDateTime> finishedAt;
    std::optional<qint64> plannedMinutes;
    std::vector<ZavePracticeTake> takes;
    std::vector<ZavePracticeNextTask> nextTasks;
    std::optional<QUuid> sourceTaskID;
    std::optional<QUuid> sourceRoutineID;
    std::optional<QUuid> sourceStepID;
    std::optional<QString> sourceLabel;
    std::optional<QUuid> chartID;
    std::optional<QUuid> setupID;
    std::optional<QDateTime> removedAt;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("id", &ZavePracticeRun::id),
                          field("createdAt", &ZavePracticeRun::createdAt),
                          field("updatedAt", &ZavePracticeRun::updatedAt),
                          field("ideaID", &ZavePracticeRun::ideaID),
                          field("title", &ZavePracticeRun::title),
                          field("guide", &ZavePracticeRun::guide),
                          field("chordStudy", &ZavePracticeRun::chordStudy),
                          field("modeStudy", &ZavePracticeRun::modeStudy),
                          field("goal", &ZavePracticeRun::goal),
                          field("notes", &ZavePracticeRun::notes),
                          field("elapsedSeconds", &ZavePracticeRun::elapsedSeconds),
                          field("timerWasRunning", &ZavePracticeRun::timerWasRunning),
                          field("finishedAt", &ZavePracticeRun::finishedAt),
                          field("plannedMinutes", &ZavePracticeRun::plannedMinutes),
                          field("takes", &ZavePracticeRun::takes),
                          field("nextTasks", &ZavePracticeRun::nextTasks),
                          field("sourceTaskID", &ZavePracticeRun::sourceTaskID),
                          field("sourceRoutineID", &ZavePracticeRun::sourceRoutineID),
                          field("sourceStepID", &ZavePracticeRun::sourceStepID),
                          field("sourceLabel", &ZavePracticeRun::sourceLabel),
                          field("chartID", &ZavePracticeRun::chartID),
                          field("setupID", &ZavePracticeRun::setupID),
                          field("removedAt", &ZavePracticeRun::removedAt)};
    }
    bool operator==(const ZavePracticeRun& other) const { return common::json::equalFields(*this, other); }

    // The ten checks in their fixed order; the first failure throws ZaveStoreError::invalidDocument.
    void validate() const;

    // Whether nothing has been done in it yet: no practice time, take, goal, notes, next task or
    // finish. What it was begun with (its idea, title, chart or setup) does not count.
    bool holdsNothing() const;
    // The stored title, or "Practice Idea" when it is blank.
    QString displayTitle() const;
    // The plain-text summary shared from the session page.
    QString output() const;

    static ZavePracticeRun fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

// The practice sessions of the document.
struct ZavePracticeJournal {
    std::vector<ZavePracticeRun> sessions;
    std::optional<QUuid> selectedID;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("sessions", &ZavePracticeJournal::sessions),
                          field("selectedID", &ZavePracticeJournal::selectedID)};
    }
    bool operator==(const ZavePracticeJournal& other) const { return common::json::equalFields(*this, other); }

    // Identities first ("Missing or duplicate practice session"), then every session in order.
    void validate() const;

    static ZavePracticeJournal fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

// The system-uptime anchor of the running practice timer; never stored.
struct ZavePracticeClock {
    std::optional<double> anchor;

    bool operator==(const ZavePracticeClock&) const = default;

    // Moves the anchor to `now` (seconds of system uptime) and returns the practice seconds
    // to add, capped at one year. A missing anchor, a non-finite or an earlier `now` give 0
    // and leave the clock as it was.
    double checkpoint(double now);

    // Seconds of monotonic uptime that do not count while the machine sleeps, from the
    // injectable clock, so suspend adds no practice time.
    static double systemUptime();
};
