/*
 * Holds the work done on the whole teacher library: choosing the teaching zone, starting a lesson,
 * merging the three sources of lesson times into one list, and converting the library to and from
 * JSON. allSchedule relies on teachingTimeZone to write its times, and beginLesson relies on
 * `lessons` being newest first and keeps it so. All of it acts on the value in memory; writing it
 * to disk is left to the caller. JSON goes either through a tree of values or directly as text,
 * and both ways must agree on the keys.
 */
#include "Veltrane/Teacher/TeacherLedger.h"

#include "Common/Json.h"
#include "Common/JsonStream.h"
#include "Common/UuidText.h"
#include "Veltrane/Teacher/TeacherEnvironment.h"

#include <algorithm>
#include <set>

namespace cj = common::json;

// Must stand before fromJson and toJson, which use this map type: a specialization has to be
// declared before its first use.
template <>
struct common::json::Codec<std::map<QString, QUuid>> {
    static std::map<QString, QUuid> decode(const Value& v) {
        requireObject(v);
        std::map<QString, QUuid> out;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (it->is_null())
                fail("null in map");
            out.emplace(QString::fromStdString(it.key()), Codec<QUuid>::decode(*it));
        }
        return out;
    }
    static Value encode(const std::map<QString, QUuid>& map) {
        // Starts as an object so that an empty map is written as {}, the kind of value decode asks
        // for.
        Value v = Value::object();
        for (const auto& [key, id] : map)
            v[key.toStdString()] = Codec<QUuid>::encode(id);
        return v;
    }
};

namespace {

// A zone at a fixed offset; Qt's own offset zones stop at 14 hours, lesson texts may say 18.
QTimeZone ledgerFixedOffsetZone(int seconds) {
    const QTimeZone plain(seconds);
    if (plain.isValid())
        return plain;
    // For 16 hours, 57600 seconds, the name is "UTC+57600" and the id "Veltrane/UTC+57600". The
    // prefix keeps the id apart from the system's zone ids, which Qt does not accept for a custom
    // zone.
    const QString name = QStringLiteral("UTC%1%2").arg(seconds < 0 ? '-' : '+').arg(std::abs(seconds));
    return QTimeZone(QByteArray("Veltrane/") + name.toLatin1(), seconds, name, name);
}

// Plain ASCII digits only, since toInt would also take a sign. The empty case needs its own test
// because all_of is true for an empty range.
bool ledgerIsDecimal(const QString& piece) {
    return !piece.isEmpty() && std::all_of(piece.begin(), piece.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Zone from the last six characters of a start text: "+hh:mm" or "-hh:mm".
std::optional<QTimeZone> ledgerZoneOfOffsetText(const QString& startsAt) {
    if (startsAt.endsWith(QLatin1Char('Z')))
        return QTimeZone::utc();
    if (startsAt.size() < 6)
        return std::nullopt;
    const QString tail = startsAt.right(6);
    const QChar sign = tail.at(0);
    if (sign != u'+' && sign != u'-')
        return std::nullopt;
    // A date without a time can also end in a hyphen, digits and a hyphen; having no colon it
    // gives one piece and is refused here.
    const QStringList pieces = tail.mid(1).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (pieces.size() != 2 || !ledgerIsDecimal(pieces[0]) || !ledgerIsDecimal(pieces[1]))
        return std::nullopt;
    const int hours = pieces[0].toInt();
    const int minutes = pieces[1].toInt();
    // Lets "+18:30" through, as each part is in range; its 66600 seconds then fail the limit of
    // 64800 below.
    if (hours > 18 || minutes > 59)
        return std::nullopt;
    // "-05:30" gives (5 * 3600 + 30 * 60) * -1 = -19800. The sign applies to the minutes as well
    // as the hours.
    const int seconds = (hours * 3600 + minutes * 60) * (sign == u'-' ? -1 : 1);
    // No zone is more than 18 hours from UTC.
    if (std::abs(seconds) > 18 * 3600)
        return std::nullopt;
    const QTimeZone zone = ledgerFixedOffsetZone(seconds);
    if (!zone.isValid())
        return std::nullopt;
    return zone;
}

} // namespace

QTimeZone TeacherLedger::teachingTimeZone() const {
    // A stored name the device does not know is passed over, and the offset of the first lesson is
    // tried next.
    if (scheduleTimeZone && teachertime::knownZone(*scheduleTimeZone))
        return QTimeZone(scheduleTimeZone->toUtf8());
    // Only the first entry is looked at. If its text carries no usable offset, later entries are
    // not tried and the device's zone is used.
    if (schedule && !schedule->empty())
        if (const auto zone = ledgerZoneOfOffsetText(schedule->front().startsAt))
            return *zone;
    return TeacherEnvironment::current().shownZone();
}

TeacherLesson TeacherLedger::beginLesson(const TeacherStudent& student) {
    const TeacherSettings& settings = *TeacherEnvironment::current().settings;
    TeacherLesson lesson;
    lesson.id = common::uuids::make();
    lesson.student = student;
    lesson.createdAt = TeacherDate::now();
    lesson.state = teacherstate::ready;
    lesson.materials = pendingMaterials.value_or(std::vector<TeacherMaterial>{});
    lesson.processingMode = settings.text(QStringLiteral("teacher.processingMode")).value_or(QStringLiteral("local"));
    if (const auto name = settings.text(QStringLiteral("teacher.displayName")))
        lesson.teacherName = teachertext::trimmed(*name);

    // As `lessons` is newest first, the first three matches are the latest. Archived lessons and
    // those without a result are passed over and do not use up one of the three places. This runs
    // before the new lesson is inserted.
    QStringList notes;
    for (const TeacherLesson& earlier : lessons) {
        if (notes.size() == 3)
            break;
        if (earlier.student.id == student.id && earlier.result && !earlier.archivedAt)
            notes << earlier.result->privateNotes;
    }
    lesson.previousNotes = teachertext::suffixCharacters(notes.join(QStringLiteral("\n\n")), 24000);

    // The front position keeps the newest-first order. The ledger gets its own copy, so later
    // changes to the returned lesson do not reach it.
    lessons.insert(lessons.begin(), lesson);
    // The materials now belong to this lesson; left in place, they would go into the next one too.
    pendingMaterials = std::vector<TeacherMaterial>{};
    return lesson;
}

std::vector<TeacherScheduleOccurrence> TeacherLedger::allSchedule(const QDateTime& from) const {
    // Students tied to a device calendar take their times from the device: the Mac's entries for
    // them are dropped below, even when the calendar holds no lesson for them.
    std::set<QUuid> mapped;
    if (deviceCalendarStudents)
        for (const auto& [key, id] : *deviceCalendarStudents)
            mapped.insert(id);

    // The order of collection decides which duplicate survives: the device's own times, then its
    // calendars, then the Mac. `from` limits only the first source; the other two are taken as
    // stored.
    std::vector<TeacherScheduleOccurrence> collected;
    for (const TeacherLocalSchedule& slot : localSchedule.value_or(std::vector<TeacherLocalSchedule>{}))
        for (auto& o : slot.occurrences(from, 56))
            collected.push_back(std::move(o));
    for (const auto& o : deviceCalendarSchedule.value_or(std::vector<TeacherScheduleOccurrence>{}))
        collected.push_back(o);
    for (const auto& o : schedule.value_or(std::vector<TeacherScheduleOccurrence>{}))
        if (!mapped.count(o.studentID))
            collected.push_back(o);

    // Text that does not parse counts as year 1 for duplicates and as year 4001 for order.
    const qint64 distantPast = QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    const qint64 distantFuture = QDateTime(QDate(4001, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    struct Timed {
        TeacherScheduleOccurrence occurrence;
        qint64 order;
    };
    std::set<QString> seen;
    std::vector<Timed> kept;
    const QTimeZone zone = teachingTimeZone();
    for (auto& o : collected) {
        const auto starts = teachertime::parse(o.startsAt);
        // The key uses the instant, not the text, so "10:00+02:00" and "08:00Z" on one day are the
        // same lesson for a student. Starts that do not parse share one key per student, so only
        // the first of them is kept.
        const QString key = common::uuids::upper(o.studentID) + QLatin1Char(':')
            + QString::number(starts ? starts->toSecsSinceEpoch() : distantPast);
        if (!seen.insert(key).second)
            continue;
        const auto ends = teachertime::parse(o.endsAt);
        // Both times are rewritten or neither is, so an entry never mixes the teaching zone with
        // its source's zone.
        if (starts && ends) {
            o.startsAt = teachertime::format(*starts, zone);
            o.endsAt = teachertime::format(*ends, zone);
        }
        kept.push_back({std::move(o), starts ? starts->toSecsSinceEpoch() : distantFuture});
    }
    // Stable, so lessons of different students at the same second stay in the order they were
    // collected.
    std::stable_sort(kept.begin(), kept.end(), [](const Timed& a, const Timed& b) { return a.order < b.order; });
    std::vector<TeacherScheduleOccurrence> out;
    out.reserve(kept.size());
    for (auto& t : kept)
        out.push_back(std::move(t.occurrence));
    return out;
}

// A new member has to be added here, in toJson, in writeJson and readJson, and in tied(), which
// decides equality. The version number is read without being judged.
TeacherLedger TeacherLedger::fromJson(const cj::Value& v) {
    TeacherLedger l;
    l.version = cj::required<qint64>(v, "version");
    l.students = cj::required<std::vector<TeacherStudent>>(v, "students");
    l.lessons = cj::required<std::vector<TeacherLesson>>(v, "lessons");
    l.pendingMaterials = cj::optional<std::vector<TeacherMaterial>>(v, "pendingMaterials");
    l.pendingStudentIDs = cj::optional<std::vector<QUuid>>(v, "pendingStudentIDs");
    l.schedule = cj::optional<std::vector<TeacherScheduleOccurrence>>(v, "schedule");
    l.localSchedule = cj::optional<std::vector<TeacherLocalSchedule>>(v, "localSchedule");
    l.deviceCalendarSchedule = cj::optional<std::vector<TeacherScheduleOccurrence>>(v, "deviceCalendarSchedule");
    l.deviceCalendarIDs = cj::optional<QStringList>(v, "deviceCalendarIDs");
    l.deviceCalendarStudents = cj::optional<std::map<QString, QUuid>>(v, "deviceCalendarStudents");
    l.scheduleThrough = cj::optional<QString>(v, "scheduleThrough");
    l.scheduleTimeZone = cj::optional<QString>(v, "scheduleTimeZone");
    l.rosterRevision = cj::optional<qint64>(v, "rosterRevision");
    l.historySyncedThrough = cj::optional<double>(v, "historySyncedThrough");
    return l;
}

cj::Value TeacherLedger::toJson() const {
    cj::Value v = {{"version", version}, {"students", cj::encode(students)}, {"lessons", cj::encode(lessons)}};
    cj::putOptional(v, "pendingMaterials", pendingMaterials);
    cj::putOptional(v, "pendingStudentIDs", pendingStudentIDs);
    cj::putOptional(v, "schedule", schedule);
    cj::putOptional(v, "localSchedule", localSchedule);
    cj::putOptional(v, "deviceCalendarSchedule", deviceCalendarSchedule);
    cj::putOptional(v, "deviceCalendarIDs", deviceCalendarIDs);
    cj::putOptional(v, "deviceCalendarStudents", deviceCalendarStudents);
    cj::putOptional(v, "scheduleThrough", scheduleThrough);
    cj::putOptional(v, "scheduleTimeZone", scheduleTimeZone);
    cj::putOptional(v, "rosterRevision", rosterRevision);
    cj::putOptional(v, "historySyncedThrough", historySyncedThrough);
    return v;
}

// Writes straight into one string whose initial room is expectedBytes; the size is a hint and does
// not limit the text.
std::string TeacherLedger::toJsonText(std::size_t expectedBytes) const {
    cj::TextWriter w({}, expectedBytes);
    cj::writeTo(w, *this);
    return w.takeString();
}

TeacherLedger TeacherLedger::fromJsonText(std::string_view text) {
    cj::TextReader r(text);
    TeacherLedger ledger = cj::readFrom<TeacherLedger>(r);
    r.finish();
    return ledger;
}
