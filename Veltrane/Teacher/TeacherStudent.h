#pragma once

// A student's profile, one scheduled lesson, and the paired Mac's roster of both.

#include "Veltrane/Teacher/TeacherValues.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

struct TeacherStudent {
    QUuid id;
    QString name;
    QString email; // may be empty
    QString instrument;
    QString goals; // may hold the paired Mac's lesson-schedule block

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("id", &TeacherStudent::id),
                          field("name", &TeacherStudent::name),
                          field("email", &TeacherStudent::email),
                          field("instrument", &TeacherStudent::instrument),
                          field("goals", &TeacherStudent::goals)};
    }
    auto tied() const { return std::tie(id, name, email, instrument, goals); }
    bool operator==(const TeacherStudent& o) const { return teacherequal::same(tied(), o.tied()); }

    // Throws TeacherError "Check the student's name and email." at the first failed limit.
    void validate() const;
    // The goals without any lesson-schedule block, trimmed.
    QString humanGoals() const;
    // Same id, name, e-mail and instrument, and the same goals once schedule blocks are set aside.
    bool sameProfile(const TeacherStudent& other) const;

    static TeacherStudent fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

struct TeacherScheduleOccurrence {
    QUuid id;
    QUuid studentID;
    QString startsAt; // ISO 8601 with its offset, kept as text exactly as received or written
    QString endsAt;
    QString source;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("id", &TeacherScheduleOccurrence::id),
                          field("studentID", &TeacherScheduleOccurrence::studentID),
                          field("startsAt", &TeacherScheduleOccurrence::startsAt),
                          field("endsAt", &TeacherScheduleOccurrence::endsAt),
                          field("source", &TeacherScheduleOccurrence::source)};
    }
    auto tied() const { return std::tie(id, studentID, startsAt, endsAt, source); }
    bool operator==(const TeacherScheduleOccurrence& o) const { return teacherequal::same(tied(), o.tied()); }

    static TeacherScheduleOccurrence fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

// The paired Mac's answer about its students and schedule; read only, never stored whole.
struct TeacherRoster {
    qint64 revision = 0;
    std::vector<TeacherStudent> students;
    std::vector<TeacherScheduleOccurrence> schedule;
    std::optional<QString> scheduleThrough;
    std::optional<QString> scheduleTimeZone;
    std::optional<QString> calendarWarning;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("revision", &TeacherRoster::revision),
                          field("students", &TeacherRoster::students),
                          field("schedule", &TeacherRoster::schedule),
                          field("scheduleThrough", &TeacherRoster::scheduleThrough),
                          field("scheduleTimeZone", &TeacherRoster::scheduleTimeZone),
                          field("calendarWarning", &TeacherRoster::calendarWarning)};
    }

    static TeacherRoster fromJson(const common::json::Value& v);
};
