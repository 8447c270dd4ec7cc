#pragma once

// The whole teacher library as one value: students, lessons, the materials for the next
// lesson, lesson times from the device, its calendars and the paired Mac, and the marks of the
// last exchanges with the Mac. Saved as "Teacher-library.json".

#include "Veltrane/Teacher/TeacherLesson.h"
#include "Veltrane/Teacher/TeacherSchedule.h"
#include "Veltrane/Teacher/TeacherStudent.h"
#include "Veltrane/Teacher/TeacherValues.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TeacherLedger {
    qint64 version = 1;
    std::vector<TeacherStudent> students;
    std::vector<TeacherLesson> lessons; // newest first
    std::optional<std::vector<TeacherMaterial>> pendingMaterials;
    std::optional<std::vector<QUuid>> pendingStudentIDs;
    std::optional<std::vector<TeacherScheduleOccurrence>> schedule; // the Mac's
    std::optional<std::vector<TeacherLocalSchedule>> localSchedule;
    std::optional<std::vector<TeacherScheduleOccurrence>> deviceCalendarSchedule;
    std::optional<QStringList> deviceCalendarIDs;
    std::optional<std::map<QString, QUuid>> deviceCalendarStudents;
    std::optional<QString> scheduleThrough;
    std::optional<QString> scheduleTimeZone;
    std::optional<qint64> rosterRevision;
    std::optional<double> historySyncedThrough;

    auto tied() const {
        return std::tie(version, students, lessons, pendingMaterials, pendingStudentIDs, schedule, localSchedule,
                        deviceCalendarSchedule, deviceCalendarIDs, deviceCalendarStudents, scheduleThrough,
                        scheduleTimeZone, rosterRevision, historySyncedThrough);
    }
    bool operator==(const TeacherLedger& o) const { return teacherequal::same(tied(), o.tied()); }

    // The zone lessons are taught in: the Mac's named zone, else the offset of its first
    // lesson, else the device's zone.
    QTimeZone teachingTimeZone() const;

    // A new lesson for the student at the front of `lessons`, taking the next-lesson materials
    // and the notes of the student's three latest saved lessons. The caller saves.
    TeacherLesson beginLesson(const TeacherStudent& student);

    // Coming lessons from the device's lesson times (56 days), its calendars and the Mac,
    // without duplicates, written in the teaching zone, earliest first.
    std::vector<TeacherScheduleOccurrence> allSchedule(const QDateTime& from) const;

    // Reads the record only; the version rule is the reader's (TeacherDisk).
    static TeacherLedger fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
    void writeJson(common::json::TextWriter& w) const;
    static TeacherLedger readJson(common::json::TextReader& r);
    // The same as the file's text, the bytes of writeBytes(toJson()), without a tree of values:
    // a year of lessons is hundreds of megabytes. The text starts with room for expectedBytes.
    std::string toJsonText(std::size_t expectedBytes = 0) const;
    static TeacherLedger fromJsonText(std::string_view text);
};
