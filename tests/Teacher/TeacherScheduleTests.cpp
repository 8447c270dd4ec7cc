/*
 * Checks how a locally saved lesson slot turns into dated occurrences, how lesson times are read
 * and written as text, and how device calendars are listed. A slot holds its first start as an
 * instant plus a zone name, and occurrences() takes a moment and a number of days, then returns
 * local start and end texts. Expected values are literal strings with offsets, so a shift in zone
 * handling shows up as a changed hour or offset. The calendar test swaps a process-wide
 * DeviceCalendars instance and has to put the default back before it ends.
 */
#include "TeacherFixtures.h"

#include "Veltrane/Teacher/TeacherSchedule.h"

using namespace teacherfixtures;
using testsupport::at;

namespace {

// Slot and student ids are fixed at 77 and 1, so tests can spell out the source text and the
// derived occurrence ids. The first start is an instant: 15:30Z in March is 16:30 on the Berlin
// clock.
TeacherLocalSchedule scheduleSlot(const char* first, bool weekly, const char* zone = "Europe/Berlin", qint64 minutes = 45) {
    return {testsupport::uuid(77), testsupport::uuid(1), date(first), minutes, weekly, QString::fromUtf8(zone), {}};
}

QStringList scheduleStarts(const std::vector<TeacherScheduleOccurrence>& list) {
    QStringList out;
    for (const auto& o : list)
        out << o.startsAt;
    return out;
}

} // namespace

TEST(TeacherLessonTime, TimeTextNeedsAZoneAndWholeSeconds) {
    // Refused texts differ from a valid one in a single point: no offset, a fraction, a lowercase
    // z, a day that does not exist, or a space instead of T. In the -08:00 case the UTC date moves
    // on to the 15th.
    const struct {
        const char* text;
        const char* utc; // nullptr: refused
    } cases[] = {
        {"2025-03-14T16:30:00+01:00", "2025-03-14T15:30:00Z"},
        {"2025-03-14T16:30:00Z", "2025-03-14T16:30:00Z"},
        {"2025-03-14T16:30:00-08:00", "2025-03-15T00:30:00Z"},
        {"2025-03-14T16:30:00", nullptr},
        {"2025-03-14T16:30:00.5Z", nullptr},
        {"2025-03-14T16:30:00z", nullptr},
        {"2025-02-30T16:30:00Z", nullptr},
        {"2025-03-14 16:30:00Z", nullptr},
    };
    for (const auto& c : cases) {
        const auto parsed = teachertime::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(parsed, c.utc ? std::optional<QDateTime>(at(c.utc)) : std::nullopt) << c.text;
    }
    EXPECT_EQ(teachertime::format(at("2025-03-14T15:30:00Z"), QTimeZone("Asia/Kolkata")), "2025-03-14T21:00:00+05:30");
    // UTC is written with Z, not as +00:00.
    EXPECT_EQ(teachertime::format(at("2025-03-14T15:30:00Z"), QTimeZone::utc()), "2025-03-14T15:30:00Z");
}

// The window runs forward from the day of the first argument. Seven days from 10 March reach the
// lesson on the 14th; from 1 March they end before it, and from 15 March it is already past.
TEST(TeacherLessonTime, OneOffSlotInsideOrOutsideTheWindow) {
    const TeacherLocalSchedule once = scheduleSlot("2025-03-14T15:30:00Z", false);
    const auto inside = once.occurrences(at("2025-03-10T12:00:00Z"), 7);
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(inside[0].startsAt, "2025-03-14T16:30:00+01:00");
    EXPECT_EQ(inside[0].endsAt, "2025-03-14T17:15:00+01:00");
    EXPECT_EQ(inside[0].studentID, testsupport::uuid(1));
    EXPECT_EQ(inside[0].source, "device:00000000-0000-4000-8000-000000000077");
    EXPECT_TRUE(once.occurrences(at("2025-03-15T12:00:00Z"), 7).empty());
    EXPECT_TRUE(once.occurrences(at("2025-03-01T12:00:00Z"), 7).empty());
}

// Repeats are counted in local days, not in steps of 168 hours. The slot stays at 16:30, so its
// UTC instant moves from 15:30Z to 14:30Z once the offset becomes +02:00.
TEST(TeacherLessonTime, WeeklySlotKeepsItsWallClockTimeAcrossDaylightSaving) {
    // Started months before; Berlin moves to summer time on 30 March 2025.
    const TeacherLocalSchedule weekly = scheduleSlot("2024-11-01T15:30:00Z", true);
    EXPECT_EQ(scheduleStarts(weekly.occurrences(at("2025-03-20T12:00:00Z"), 21)),
              (QStringList{"2025-03-21T16:30:00+01:00", "2025-03-28T16:30:00+01:00", "2025-04-04T16:30:00+02:00"}));
}

TEST(TeacherLessonTime, TheWindowStartsAtTheStartOfTheDay) {
    // 16:30 Berlin; asked at 18:00 the same day, the lesson is still listed.
    const TeacherLocalSchedule weekly = scheduleSlot("2025-03-14T15:30:00Z", true);
    EXPECT_EQ(scheduleStarts(weekly.occurrences(at("2025-03-14T17:00:00Z"), 8)),
              (QStringList{"2025-03-14T16:30:00+01:00", "2025-03-21T16:30:00+01:00"}));
    // First lesson later on the day of `from`: it starts the list.
    EXPECT_EQ(scheduleStarts(weekly.occurrences(at("2025-03-14T06:00:00Z"), 1)), QStringList{"2025-03-14T16:30:00+01:00"});
}

TEST(TeacherLessonTime, SkippedDatesAndTheFiftyEightCandidateLimit) {
    TeacherLocalSchedule weekly = scheduleSlot("2025-03-14T15:30:00Z", true);
    weekly.excludedDays = {QStringLiteral("2025-03-21")};
    EXPECT_EQ(scheduleStarts(weekly.occurrences(at("2025-03-14T12:00:00Z"), 15)),
              (QStringList{"2025-03-14T16:30:00+01:00", "2025-03-28T16:30:00+01:00"}));

    // A skipped date still uses up a candidate.
    const auto year = weekly.occurrences(at("2025-03-14T12:00:00Z"), 1000);
    // 58 weekly candidates minus the skipped 21 March leave 57. The last candidate lies 57 weeks,
    // or 399 days, after 14 March 2025, which is 17 April 2026, well inside the 1000 days asked
    // for.
    EXPECT_EQ(year.size(), 57u);
    EXPECT_EQ(year.back().startsAt.left(10), QStringLiteral("2026-04-17"));
}

TEST(TeacherLessonTime, OccurrenceIdsAreStablePerSlotAndDate) {
    // The id is the first 16 bytes of the SHA-256 digest of the text, taken as they are: no
    // version or variant bits are set. Changing this would give existing occurrences new ids.
    EXPECT_EQ(TeacherScheduleIdentity::make(QStringLiteral("abc")), QUuid("BA7816BF-8F01-CFEA-4141-40DE5DAE2223"));

    const TeacherLocalSchedule a = scheduleSlot("2025-03-14T15:30:00Z", false);
    const TeacherLocalSchedule later = scheduleSlot("2025-03-14T18:00:00Z", false);
    const TeacherLocalSchedule nextDay = scheduleSlot("2025-03-15T15:30:00Z", false);
    const QDateTime from = at("2025-03-10T00:00:00Z");
    const QUuid id = a.occurrences(from, 14)[0].id;
    // The hashed text is the slot id in lowercase followed directly by the local date. The time of
    // day is not part of it, so moving a lesson from 16:30 to 19:00 on the same date keeps its id.
    EXPECT_EQ(id, TeacherScheduleIdentity::make(QStringLiteral("00000000-0000-4000-8000-0000000000772025-03-14")));
    EXPECT_EQ(a.occurrences(from, 14)[0].id, id);
    EXPECT_EQ(later.occurrences(from, 14)[0].id, id);
    EXPECT_NE(nextDay.occurrences(from, 14)[0].id, id);
}

TEST(TeacherLessonTime, AnUnknownZoneExpandsInTheDeviceZone) {
    FixedEnvironment environment("Asia/Tokyo");
    const TeacherLocalSchedule s = scheduleSlot("2025-03-14T07:30:00Z", false, "Mars/Olympus");
    const auto list = s.occurrences(at("2025-03-14T00:00:00Z"), 2);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].startsAt, "2025-03-14T16:30:00+09:00");
}

#include "Veltrane/Teacher/TeacherDeviceCalendar.h"

namespace {
class ScheduleFakeCalendars final : public DeviceCalendars {
public:
    Authorization authorization() const override { return access; }
    std::vector<Calendar> calendars() const override { return list; }
    Authorization access = Authorization::notDetermined;
    std::vector<Calendar> list;
};
} // namespace

// Titles sort without regard to case and with digit runs compared as numbers, so 2 comes before
// 10.
TEST(TeacherDeviceCalendar, ListsCalendarsOnlyWithFullAccessInFileBrowserOrder) {
    FixedEnvironment environment;
    ScheduleFakeCalendars fake;
    fake.list = {{"1", "Lessons 10"}, {"2", "lessons 2"}, {"3", "Band"}, {"4", "Lessons 2"}};
    DeviceCalendars::install(&fake);
    TeacherDeviceCalendar calendar;
    for (auto access : {DeviceCalendars::Authorization::notDetermined, DeviceCalendars::Authorization::denied,
                        DeviceCalendars::Authorization::restricted, DeviceCalendars::Authorization::writeOnly}) {
        fake.access = access;
        calendar.loadCalendars();
        EXPECT_TRUE(calendar.calendars().empty());
    }
    fake.access = DeviceCalendars::Authorization::fullAccess;
    calendar.loadCalendars();
    EXPECT_EQ(calendar.calendarTitles(), (QStringList{"Band", "lessons 2", "Lessons 2", "Lessons 10"}));
    // Losing access later keeps the last list.
    fake.access = DeviceCalendars::Authorization::denied;
    calendar.loadCalendars();
    EXPECT_EQ(calendar.calendars().size(), 4u);
    // The fake lives on this function's stack, so the shared pointer must be cleared before it
    // goes out of scope.
    DeviceCalendars::install(nullptr);
    EXPECT_EQ(DeviceCalendars::shared().authorization(), DeviceCalendars::Authorization::notDetermined);
}
