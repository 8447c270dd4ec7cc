/*
 * Turns a lesson slot kept on the device into dated occurrences, and holds the time text and ids
 * they carry. occurrences settles the zone, steps through the weeks of the window, formats the
 * times with teachertime::format and takes each id from TeacherScheduleIdentity::make.
 */
#include "Veltrane/Teacher/TeacherSchedule.h"

#include "Common/Json.h"
#include "Common/Dates.h"
#include "Common/Digest.h"
#include "Common/UuidText.h"
#include "Veltrane/Teacher/TeacherEnvironment.h"

#include <QRegularExpression>

#include <cstdlib>

namespace cj = common::json;

namespace teachertime {

std::optional<QDateTime> parse(const QString& text) { return common::dates::parseInternetDateTime(text); }

QString format(const QDateTime& moment, const QTimeZone& zone) {
    const QDateTime local = moment.toTimeZone(zone);
    const int offset = local.offsetFromUtc();
    QString text = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (offset == 0)
        return text + QLatin1Char('Z');
    // The sign is written separately, so the division works on a positive number: -12600 s gives
    // 210 minutes and "-03:30".
    const int minutes = std::abs(offset) / 60;
    return text + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        + QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

bool knownZone(const QString& id) {
    const QByteArray name = id.toUtf8();
    if (QTimeZone::isTimeZoneIdAvailable(name))
        return true;
    static const QRegularExpression zoneName(QStringLiteral("^[A-Za-z][A-Za-z0-9_+-]*(/[A-Za-z0-9_+-]+)*$"));
    return zoneName.match(id).hasMatch() && QTimeZone(name).isValid();
}

} // namespace teachertime

QUuid TeacherScheduleIdentity::make(const QString& seed) {
    return QUuid::fromRfc4122(common::digest::sha256(seed.toUtf8()).left(16));
}

std::vector<TeacherScheduleOccurrence> TeacherLocalSchedule::occurrences(const QDateTime& from, int days) const {
    // A zone name that Qt does not know falls back to the zone the app shows.
    const QTimeZone named(timeZoneID.toUtf8());
    const QTimeZone zone = named.isValid() ? named : TeacherEnvironment::current().shownZone();
    const QDate fromDay = from.toTimeZone(zone).date();
    const QDateTime start = fromDay.startOfDay(zone);
    const QDateTime end = fromDay.addDays(days).startOfDay(zone);
    const QDateTime first = firstDate.toDateTime().toTimeZone(zone);

    qint64 weeks = 0;
    // Rounded down so that no lesson is skipped. With the first lesson on the 3rd and a window
    // from the 20th, 17 / 7 gives 2: the 17th is tried and dropped as too early, then the 24th is
    // kept.
    if (weekly && first < start)
        weeks = first.date().daysTo(start.date()) / 7;

    const QString slot = common::uuids::upper(id);
    std::vector<TeacherScheduleOccurrence> out;
    for (qint64 k = 0; k < 58; ++k) {
        // Counted from the first lesson each time, so the wall-clock time holds across
        // daylight-saving changes.
        const QDateTime candidate = first.addDays(7 * (weeks + k));
        if (candidate >= end)
            break;
        const QString startsAt = teachertime::format(candidate, zone);
        // The local day serves both as the key for exclusions and as part of the id's seed. The
        // time of day is not in the seed, so moving a lesson within its day keeps its id.
        const QString day = startsAt.left(10);
        if (candidate >= start && !excludedDays.contains(day)) {
            out.push_back({TeacherScheduleIdentity::make(slot + day), studentID, startsAt,
                           teachertime::format(candidate.addSecs(minutes * 60), zone),
                           QStringLiteral("device:") + slot});
        }
        if (!weekly)
            break;
    }
    return out;
}

TeacherLocalSchedule TeacherLocalSchedule::fromJson(const cj::Value& v) { return cj::decodeFields<TeacherLocalSchedule>(v); }

cj::Value TeacherLocalSchedule::toJson() const { return cj::encodeFields(*this); }
