/*
 * Checks a student's fields, compares profiles without their schedule blocks, and converts
 * students, occurrences and rosters through the field lists their types declare.
 */
#include "Veltrane/Teacher/TeacherStudent.h"

#include "Common/Json.h"
#include "Veltrane/Teacher/TeacherError.h"

#include <QRegularExpression>

namespace cj = common::json;

// An empty e-mail passes; otherwise it needs an @ and no space, so "a b@c" is refused. The name
// must hold more than whitespace, yet its limit counts the untrimmed text.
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
    // The lazy match stops at the first closing marker, so text between two blocks survives, and
    // the dot option lets a block span lines.
    static const QRegularExpression block(
        QStringLiteral("\\[Tavik lesson schedule\\].*?\\[/Tavik lesson schedule\\]"),
        QRegularExpression::DotMatchesEverythingOption);
    QString text = goals;
    text.remove(block);
    return teachertext::trimmed(text);
}

// Unlike operator==, a changed schedule block alone does not make two profiles differ.
bool TeacherStudent::sameProfile(const TeacherStudent& other) const {
    return id == other.id && teachertext::same(name, other.name) && teachertext::same(email, other.email)
        && teachertext::same(instrument, other.instrument) && teachertext::same(humanGoals(), other.humanGoals());
}

TeacherStudent TeacherStudent::fromJson(const cj::Value& v) { return cj::decodeFields<TeacherStudent>(v); }

cj::Value TeacherStudent::toJson() const { return cj::encodeFields(*this); }

TeacherScheduleOccurrence TeacherScheduleOccurrence::fromJson(const cj::Value& v) { return cj::decodeFields<TeacherScheduleOccurrence>(v); }

cj::Value TeacherScheduleOccurrence::toJson() const { return cj::encodeFields(*this); }

TeacherRoster TeacherRoster::fromJson(const cj::Value& v) { return cj::decodeFields<TeacherRoster>(v); }
