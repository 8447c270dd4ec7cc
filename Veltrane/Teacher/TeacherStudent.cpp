#include "Veltrane/Teacher/TeacherStudent.h"

#include "Common/Json.h"
#include "Veltrane/Teacher/TeacherError.h"

#include <QRegularExpression>

namespace cj = common::json;

void TeacherStudent::validate() const {
    using teachertext::count;
    const bool ok = !teachertext::trimmed(name).isEmpty() && count(name) <= 200 && count(email) <= 320
        && !email.contains(QLatin1Char('\n')) && !email.contains(QLatin1Char('\r'))
        && (email.isEmpty() || (email.contains(QLatin1Char('@')) && !email.contains(QLatin1Char(' '))))
        && count(instrument) <= 100 && count(goals) <= 4000;
    if (!ok)
        throw TeacherError::invalid(QStringLiteral("Check the student's name and email."));
}

QString TeacherStudent::humanGoals() const {
    static const QRegularExpression block(
        QStringLiteral("\\[Tavik lesson schedule\\].*?\\[/Tavik lesson schedule\\]"),
        QRegularExpression::DotMatchesEverythingOption);
    QString text = goals;
    text.remove(block);
    return teachertext::trimmed(text);
}

bool TeacherStudent::sameProfile(const TeacherStudent& other) const {
    return id == other.id && teachertext::same(name, other.name) && teachertext::same(email, other.email)
        && teachertext::same(instrument, other.instrument) && teachertext::same(humanGoals(), other.humanGoals());
}

TeacherStudent TeacherStudent::fromJson(const cj::Value& v) {
    return {cj::required<QUuid>(v, "id"), cj::required<QString>(v, "name"), cj::required<QString>(v, "email"),
            cj::required<QString>(v, "instrument"), cj::required<QString>(v, "goals")};
}

cj::Value TeacherStudent::toJson() const {
    return {{"id", cj::encode(id)},
            {"name", cj::encode(name)},
            {"email", cj::encode(email)},
            {"instrument", cj::encode(instrument)},
            {"goals", cj::encode(goals)}};
}

TeacherScheduleOccurrence TeacherScheduleOccurrence::fromJson(const cj::Value& v) {
    return {cj::required<QUuid>(v, "id"), cj::required<QUuid>(v, "studentID"), cj::required<QString>(v, "startsAt"),
            cj::required<QString>(v, "endsAt"), cj::required<QString>(v, "source")};
}

cj::Value TeacherScheduleOccurrence::toJson() const {
    return {{"id", cj::encode(id)},
            {"studentID", cj::encode(studentID)},
            {"startsAt", cj::encode(startsAt)},
            {"endsAt", cj::encode(endsAt)},
            {"source", cj::encode(source)}};
}

TeacherRoster TeacherRoster::fromJson(const cj::Value& v) {
    TeacherRoster r;
    r.revision = cj::required<qint64>(v, "revision");
    r.students = cj::required<std::vector<TeacherStudent>>(v, "students");
    r.schedule = cj::required<std::vector<TeacherScheduleOccurrence>>(v, "schedule");
    r.scheduleThrough = cj::optional<QString>(v, "scheduleThrough");
    r.scheduleTimeZone = cj::optional<QString>(v, "scheduleTimeZone");
    r.calendarWarning = cj::optional<QString>(v, "calendarWarning");
    return r;
}
