#pragma once

// Lesson times kept on the device, their expansion into dated lessons with stable ids, and the
// time text those lessons carry.

#include "Veltrane/Teacher/TeacherStudent.h"
#include "Veltrane/Teacher/TeacherValues.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>

#include <optional>
#include <vector>

// "2025-03-14T16:30:00+01:00", or "…Z" at offset zero: seconds, no fraction, always a zone.
namespace teachertime {
// Refuses text without a zone, with fractional seconds or with impossible fields (the ISO
// readers of the platform accept both of the former).
std::optional<QDateTime> parse(const QString& text);
QString format(const QDateTime& moment, const QTimeZone& zone);
// A zone name this machine can expand: every zone the system's database holds by name ("UTC",
// "Etc/UTC" and the other links Qt leaves out of its list of available ids included), never a
// rule string such as "<+03>-3" that only this machine could read.
bool knownZone(const QString& id);
} // namespace teachertime

struct TeacherLocalSchedule {
    QUuid id;
    QUuid studentID;
    TeacherDate firstDate; // its wall-clock time in the slot's zone is the lesson time every week
    qint64 minutes = 0;
    bool weekly = false;
    QString timeZoneID;
    QStringList excludedDays; // "yyyy-MM-dd" in the slot's zone

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("id", &TeacherLocalSchedule::id),
                          field("studentID", &TeacherLocalSchedule::studentID),
                          field("firstDate", &TeacherLocalSchedule::firstDate),
                          field("minutes", &TeacherLocalSchedule::minutes),
                          field("weekly", &TeacherLocalSchedule::weekly),
                          field("timeZoneID", &TeacherLocalSchedule::timeZoneID),
                          field("excludedDays", &TeacherLocalSchedule::excludedDays)};
    }
    auto tied() const { return std::tie(id, studentID, firstDate, minutes, weekly, timeZoneID, excludedDays); }
    bool operator==(const TeacherLocalSchedule& o) const { return teacherequal::same(tied(), o.tied()); }

    // The slot's lessons from the start of the day of `from` for `days` days, in time order;
    // at most 58 candidate weeks are looked at.
    std::vector<TeacherScheduleOccurrence> occurrences(const QDateTime& from, int days) const;

    static TeacherLocalSchedule fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

namespace TeacherScheduleIdentity {
// The first 16 bytes of the seed's SHA-256, as they are: the same slot and date give the same
// id on every device.
QUuid make(const QString& seed);
} // namespace TeacherScheduleIdentity
