// The lesson times kept on the device, driven by objectName: the "Schedule & Calendar" list and
// the "Lesson time" editor, with the teacher library file checked after each step.

#include "Teacher/screens/TeacherReviewFixture.h"

#include "Veltrane/Teacher/screens/TeacherScheduleModels.h"

#include "Common/UuidText.h"

#include <QThreadPool>

#include <ctime>

using namespace teacherreview;
using namespace teacherfixtures;

namespace {

// Each test writes a library through withStudents, binds a screen to it with showSchedule, then
// works by clicks and keys and reads the outcome back from the file with times(). The order
// matters: show() hands the scene whichever store is open at that moment, so the library has to be
// opened first and the screen shown again after a reopen.
class LessonTimes : public TeacherReviewTest {
protected:
    // The view reads its store through the host item, because show() sets `store` on the root
    // object only after the QML has loaded; the binding then passes it on.
    void showSchedule() {
        show(QStringLiteral("Item { id: host; property QtObject session; property QtObject store\n"
                            "  TeacherScheduleView { store: host.store; shown: true } }"));
    }
    // Takes 0 to 3, since the names run out after three. Student i gets the number i + 1, so the
    // third one, Cleo Laine, can later be found as student(3).
    void withStudents(int count) {
        TeacherLedger ledger;
        const QStringList names{QStringLiteral("Ada Lovelace"), QStringLiteral("Ben Webster"), QStringLiteral("Cleo Laine")};
        for (int i = 0; i < count; ++i)
            ledger.students.push_back(student(i + 1, names[i]));
        openLibrary(ledger);
    }
    // Reads the file afresh on each call and returns a copy, so a result kept in a variable does
    // not follow later saves. A library without a schedule and one with an empty schedule both
    // come back as an empty vector.
    std::vector<TeacherLocalSchedule> times() { return onDisk().localSchedule.value_or(std::vector<TeacherLocalSchedule>{}); }
    QString row(const TeacherLocalSchedule& s) const { return QStringLiteral("teacher.schedule.edit.") + idText(s.id); }
    // The teacher environment as the app builds it, with the system zone that TZ now names.
    void useSystemZone() {
        // Replaces the New York zone the fixture installed. It looks the system zone up at the
        // time of the call, so TZ has to be changed before it. The same settings object is passed
        // on, so what it holds survives the switch.
        TeacherEnvironment::install({QTimeZone::systemTimeZone(), QLocale(QLocale::English, QLocale::UnitedStates), settings});
    }
};

// TZ as the test sets it (nullopt: unset), read again by the C library; put back afterwards.
class ScopedSystemZone {
public:
    // The previous value is already in m_before here, because member initializers run before the
    // constructor body. Without tzset() the C library could go on using the zone it read earlier.
    explicit ScopedSystemZone(const std::optional<QByteArray>& zone) {
        testsupport::setEnvironmentVariable("TZ", zone);
        tzset();
    }
    // Puts back TZ only. The TeacherEnvironment installed meanwhile stays in force until the
    // fixture's destructor restores the system one.
    ~ScopedSystemZone() {
        testsupport::setEnvironmentVariable("TZ", m_before);
        tzset();
    }
    // A copy would put TZ back a second time, at whatever moment it happened to be destroyed.
    ScopedSystemZone(const ScopedSystemZone&) = delete;
    ScopedSystemZone& operator=(const ScopedSystemZone&) = delete;

private:
    // Empty when TZ was not set, which is different from set to an empty text; the destructor then
    // unsets it again.
    std::optional<QByteArray> m_before = testsupport::environmentVariable("TZ");
};

TEST_F(LessonTimes, ALessonTimeSavesInEveryZoneTheSystemCanName) {
    withStudents(1);
    showSchedule();
    // Berlin is still on winter time on March 10, one hour ahead of UTC, so 16:30 there is 15:30Z.
    // The case without TZ has no fixed answer, so its null `utc` makes the test compute the
    // expected time from the machine's own zone.
    const struct {
        std::optional<QByteArray> tz;
        const char* utc; // 16:30 on the wall clock
    } cases[] = {
        {QByteArray("Etc/UTC"), "2026-03-10T16:30:00Z"},
        {QByteArray("UTC"), "2026-03-10T16:30:00Z"},
        {std::nullopt, nullptr}, // whatever this machine's /etc/localtime says
        {QByteArray("Europe/Berlin"), "2026-03-10T15:30:00Z"},
    };
    // All the cases save into one library, so the count grows by one each round, from 1 to 4, and
    // the newest entry is the last.
    std::size_t saved = 0;
    for (const auto& c : cases) {
        const QString label = QString::fromUtf8(c.tz.value_or("(no TZ)"));
        // Lives for one round of the loop, so the next case starts again from the original TZ. It
        // must come before useSystemZone(), which reads the zone it sets.
        ScopedSystemZone zone(c.tz);
        useSystemZone();
        const QString system = QString::fromUtf8(QTimeZone::systemTimeZone().id());
        tap(QStringLiteral("teacher.schedule.add"));
        EXPECT_EQ(text(QStringLiteral("teacher.schedule.zone")), QStringLiteral("Time zone: ") + system) << label.toStdString();
        // The line feed at the end is sent as the Return key, which commits the typed text.
        replace(QStringLiteral("teacher.schedule.date"), QStringLiteral("2026-03-10 16:30\n"));
        tap(QStringLiteral("teacher.schedule.save"));
        EXPECT_FALSE(shows(QStringLiteral("teacher.schedule.save"))) << label.toStdString() << ": the sheet closes";
        const auto all = times();
        ASSERT_EQ(all.size(), ++saved) << label.toStdString();
        EXPECT_EQ(all.back().timeZoneID, system) << label.toStdString();
        const QDateTime expected = c.utc ? testsupport::at(c.utc)
                                         : QDateTime(QDate(2026, 3, 10), QTime(16, 30), QTimeZone::systemTimeZone());
        EXPECT_EQ(all.back().firstDate.toDateTime(), expected) << label.toStdString();
    }
}

TEST_F(LessonTimes, WhereTheSystemZoneIsUnknownTheTeacherTypesOne) {
    withStudents(1);
    showSchedule();
    // No zone has this name, so the environment installed next has no valid zone for the editor to
    // start from.
    ScopedSystemZone zone(QByteArray("Nowhere/Atlantis"));
    useSystemZone();
    tap(QStringLiteral("teacher.schedule.add"));
    EXPECT_EQ(text(QStringLiteral("teacher.schedule.zone")),
              QStringLiteral("This computer's time zone is not known. Type the zone for this lesson time."));
    replace(QStringLiteral("teacher.schedule.date"), QStringLiteral("2026-03-10 16:30\n"));
    tap(QStringLiteral("teacher.schedule.save"));
    // A missing zone is refused with the same message as a missing student or a bad duration, and
    // the sheet stays open for the steps below.
    EXPECT_EQ(text(QStringLiteral("teacher.schedule.error")), QStringLiteral("Choose a student, valid duration and time zone."));
    EXPECT_TRUE(times().empty()) << "nothing saved without a zone";

    // An unknown name is reported as soon as Return commits it, without pressing Save, and the
    // message quotes what was typed.
    replace(QStringLiteral("teacher.schedule.zoneField"), QStringLiteral("Mars/Olympus\n"));
    EXPECT_EQ(text(QStringLiteral("teacher.schedule.error")),
              QStringLiteral("This computer does not know the time zone \u201cMars/Olympus\u201d. Type a zone such as "
                             "Europe/Berlin, America/New_York or UTC."));
    replace(QStringLiteral("teacher.schedule.zoneField"), QStringLiteral("Europe/Berlin\n"));
    EXPECT_FALSE(shows(QStringLiteral("teacher.schedule.error"))) << "the error clears once the zone is known";
    EXPECT_EQ(text(QStringLiteral("teacher.schedule.zone")), QStringLiteral("Time zone: Europe/Berlin"));
    tap(QStringLiteral("teacher.schedule.save"));
    const auto all = times();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].timeZoneID, QStringLiteral("Europe/Berlin"));
    // The date was typed while no zone was known and is not typed again: 16:30 is kept as
    // wall-clock time and becomes 15:30Z once Berlin, at UTC+1 in March, is chosen.
    EXPECT_EQ(all[0].firstDate, date("2026-03-10T15:30:00Z")) << "the typed wall-clock time, now in Berlin";
}

// The system names a zone this computer does not know: the zone the teacher types for the first
// lesson time is the one the list, the next lesson time and the home page show times in.
TEST_F(LessonTimes, WithAnUnknownSystemZoneEveryScreenShowsTimesInTheZoneTheTeacherTyped) {
    withStudents(1);
    ScopedSystemZone zone(QByteArray("Mars/Phobos"));
    useSystemZone();
    // Guards the premise: if this machine did know the zone, the checks below would say nothing
    // about the fallback.
    ASSERT_FALSE(TeacherEnvironment::current().zone.isValid());
    showSchedule();
    tap(QStringLiteral("teacher.schedule.add"));
    replace(QStringLiteral("teacher.schedule.zoneField"), QStringLiteral("Europe/Berlin\n"));
    replace(QStringLiteral("teacher.schedule.date"), QStringLiteral("2026-06-02 16:30\n"));
    tap(QStringLiteral("teacher.schedule.save"));
    const auto all = times();
    ASSERT_EQ(all.size(), 1u);
    // Berlin is on summer time in June, two hours ahead of UTC, so 16:30 there is 14:30Z.
    EXPECT_EQ(all[0].firstDate, date("2026-06-02T14:30:00Z"));
    EXPECT_EQ(must(row(all[0]))->property("when").toString(), QStringLiteral("Jun 2, 2026 at 4:30 PM \u00b7 30 min"));

    tap(QStringLiteral("teacher.schedule.add"));
    EXPECT_EQ(text(QStringLiteral("teacher.schedule.zone")), QStringLiteral("Time zone: Europe/Berlin"))
        << "the next lesson time starts in the zone typed before";

    // The second sheet was not saved, so `all` still describes the file. TeacherWorkspace is the
    // root itself here, so show() sets `store` on it directly, without a host item.
    show(QStringLiteral("TeacherWorkspace {}"), QSize(560, 1400));
    // Work on the thread pool may hand its result back to the scene, and handling that may start
    // more work, so waiting and settling are repeated.
    for (int i = 0; i < 5; ++i) {
        QThreadPool::globalInstance()->waitForDone(30000);
        scene->settle();
    }
    EXPECT_FALSE(shows(QStringLiteral("teacher.emptySchedule")));
    EXPECT_EQ(text(QStringLiteral("teacher.day.2026-06-02")), QStringLiteral("Tuesday, June 2"));
    // The home page names its items after the occurrence, not the saved entry, so the test works
    // the occurrence out from the entry to find its id. A one-time lesson gives exactly one.
    const auto lessons = all[0].occurrences(clock.now(), 56);
    ASSERT_EQ(lessons.size(), 1u);
    EXPECT_EQ(must(QStringLiteral("teacher.scheduled.") + common::uuids::upper(lessons[0].id))->property("trailing").toString(),
              QStringLiteral("4:30 PM\u20135:00 PM"));
}

TEST_F(LessonTimes, ADateInAnotherFormIsRefusedWithTheFormToUse) {
    withStudents(1);
    showSchedule();
    tap(QStringLiteral("teacher.schedule.add"));
    // Commits a valid date first, so there is a known text for the field to fall back to after
    // each refusal.
    replace(QStringLiteral("teacher.schedule.date"), QStringLiteral("2026-03-10 16:30\n"));
    for (const QString& typed : {QStringLiteral("10/03/2026 16:30"), QStringLiteral("March 10, 2026 4:30 PM"),
                                 QStringLiteral("2026-03-10")}) {
        replace(QStringLiteral("teacher.schedule.date"), typed + QLatin1Char('\n'));
        EXPECT_EQ(text(QStringLiteral("teacher.schedule.error")),
                  QStringLiteral("Type the first lesson as YYYY-MM-DD HH:MM, for example 2026-03-10 16:30."))
            << typed.toStdString();
        // A refused text is not left in the field; the last accepted date returns.
        EXPECT_EQ(text(QStringLiteral("teacher.schedule.date")), QStringLiteral("2026-03-10 16:30")) << typed.toStdString();
    }
    replace(QStringLiteral("teacher.schedule.date"), QStringLiteral("2026-03-11 09:00\n"));
    EXPECT_FALSE(shows(QStringLiteral("teacher.schedule.error")));
    tap(QStringLiteral("teacher.schedule.save"));
    ASSERT_EQ(times().size(), 1u);
    // New York has been on summer time since March 8, four hours behind UTC, so 09:00 is 13:00Z.
    EXPECT_EQ(times()[0].firstDate, date("2026-03-11T13:00:00Z"));
}

TEST_F(LessonTimes, WithoutStudentsAddingOnlySaysWhy) {
    withStudents(0);
    showSchedule();
    EXPECT_TRUE(shows(QStringLiteral("teacher.schedule.empty")));
    tap(QStringLiteral("teacher.schedule.add"));
    EXPECT_EQ(text(QStringLiteral("teacher.schedule.info")), QStringLiteral("Add a student in Students & Lessons first."));
    EXPECT_FALSE(shows(QStringLiteral("teacher.schedule.save")));
}

TEST_F(LessonTimes, ANewWeeklyTimeWithSkippedDatesIsSavedAndCanBeDeleted) {
    withStudents(3);
    showSchedule();
    screenshots(QStringLiteral("schedule-empty"));
    tap(QStringLiteral("teacher.schedule.add"));
    ASSERT_TRUE(shows(QStringLiteral("teacher.schedule.save")));
    EXPECT_EQ(text(QStringLiteral("teacher.schedule.student")), QStringLiteral("Ada Lovelace")) << "the first student";
    EXPECT_EQ(text(QStringLiteral("teacher.schedule.duration")), QStringLiteral("30 minutes"));
    EXPECT_EQ(text(QStringLiteral("teacher.schedule.zone")), QStringLiteral("Time zone: America/New_York"));
    EXPECT_FALSE(shows(QStringLiteral("teacher.schedule.deleteEntry"))) << "a new entry";
    EXPECT_FALSE(shows(QStringLiteral("teacher.schedule.skips"))) << "one-time: no skips";

    tap(QStringLiteral("teacher.schedule.student"));
    // Choices are numbered from 0, so this is the third student.
    tap(QStringLiteral("choice.2"));
    EXPECT_EQ(text(QStringLiteral("teacher.schedule.student")), QStringLiteral("Cleo Laine"));
    tap(QStringLiteral("teacher.schedule.duration"));
    // The eighth duration, 60 minutes; the saved entry is checked for it below.
    tap(QStringLiteral("choice.7"));
    replace(QStringLiteral("teacher.schedule.date"), QStringLiteral("2026-03-10 16:30\n"));
    tap(QStringLiteral("teacher.schedule.weekly"));
    ASSERT_TRUE(shows(QStringLiteral("teacher.schedule.skips")));
    tap(QStringLiteral("teacher.schedule.skips"));
    EXPECT_FALSE(shows(QStringLiteral("teacher.schedule.restore")));
    const QString firstSkip = text(QStringLiteral("teacher.schedule.skip.0"));
    EXPECT_TRUE(firstSkip.startsWith(QStringLiteral("Skip "))) << firstSkip.toStdString();
    EXPECT_TRUE(shows(QStringLiteral("teacher.schedule.skip.7")));
    EXPECT_FALSE(shows(QStringLiteral("teacher.schedule.skip.8"))) << "at most eight dates";
    // Skipping a date takes it off the list and the rest are renumbered. The same name tapped
    // twice therefore skips two different dates, which is why two excluded days are expected in
    // the file.
    tap(QStringLiteral("teacher.schedule.skip.0"));
    EXPECT_NE(text(QStringLiteral("teacher.schedule.skip.0")), firstSkip) << "the next date moves up";
    tap(QStringLiteral("teacher.schedule.skip.0"));
    EXPECT_TRUE(shows(QStringLiteral("teacher.schedule.restore")));
    screenshots(QStringLiteral("schedule-editor"));
    tap(QStringLiteral("teacher.schedule.save"));
    EXPECT_FALSE(shows(QStringLiteral("teacher.schedule.save")));

    auto saved = times();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].studentID, student(3).id);
    EXPECT_EQ(saved[0].minutes, 60);
    EXPECT_TRUE(saved[0].weekly);
    EXPECT_EQ(saved[0].excludedDays.size(), 2);
    EXPECT_EQ(saved[0].firstDate, date("2026-03-10T20:30:00Z"));
    EXPECT_EQ(allText(row(saved[0])), QStringLiteral("Cleo Laine\nMar 10, 2026 at 4:30 PM · 60 min · Weekly\nAmerica/New_York"));
    screenshots(QStringLiteral("schedule-list"));

    // Reopened, "Restore skipped dates" empties the list in one click, but Cancel keeps the stored one.
    tap(row(saved[0]));
    // The skipped dates have to be opened before the restore button can be reached.
    tap(QStringLiteral("teacher.schedule.skips"));
    tap(QStringLiteral("teacher.schedule.restore"));
    EXPECT_FALSE(shows(QStringLiteral("teacher.schedule.restore")));
    tap(QStringLiteral("teacher.schedule.cancel"));
    // The restore changed only the editor's own copy; the file is written on Save.
    EXPECT_EQ(times().at(0).excludedDays.size(), 2);

    tap(row(saved[0]));
    ASSERT_TRUE(shows(QStringLiteral("teacher.schedule.deleteEntry")));
    tap(QStringLiteral("teacher.schedule.deleteEntry"));
    EXPECT_FALSE(shows(QStringLiteral("teacher.schedule.save")));
    EXPECT_TRUE(times().empty());
    EXPECT_TRUE(shows(QStringLiteral("teacher.schedule.empty")));
}

TEST_F(LessonTimes, TheDurationChoicesRunFromFifteenToTwoHoursAndTheLastIsSaved) {
    withStudents(1);
    showSchedule();
    tap(QStringLiteral("teacher.schedule.add"));
    tap(QStringLiteral("teacher.schedule.duration"));
    const int minutes[] = {15, 20, 25, 30, 40, 45, 50, 60, 75, 90, 120};
    for (std::size_t i = 0; i < std::size(minutes); ++i)
        EXPECT_EQ(text(QStringLiteral("choice.%1").arg(i)), QStringLiteral("%1 minutes").arg(minutes[i])) << i;
    EXPECT_FALSE(shows(QStringLiteral("choice.%1").arg(std::size(minutes)))) << "eleven choices";
    tap(QStringLiteral("choice.10"));
    EXPECT_EQ(text(QStringLiteral("teacher.schedule.duration")), QStringLiteral("120 minutes"));
    replace(QStringLiteral("teacher.schedule.date"), QStringLiteral("2026-03-10 16:30\n"));
    tap(QStringLiteral("teacher.schedule.save"));
    const auto all = times();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].minutes, 120);
    EXPECT_TRUE(allText(row(all[0])).contains(QStringLiteral(" · 120 min"))) << allText(row(all[0])).toStdString();
}

TEST_F(LessonTimes, CancelLeavesNoTraceAndSavingMovesAnEntryToTheEnd) {
    withStudents(2);
    // Starts from the library just written, so both students are kept when the schedule is added
    // and the library is opened again.
    TeacherLedger ledger = onDisk();
    TeacherLocalSchedule a{testsupport::uuid(71), student(1).id, date("2026-03-02T15:00:00Z"), 30, false,
                           QStringLiteral("Europe/London"), {}};
    TeacherLocalSchedule b = a;
    b.id = testsupport::uuid(72);
    b.studentID = testsupport::uuid(999); // a student since removed
    ledger.localSchedule = std::vector<TeacherLocalSchedule>{a, b};
    openLibrary(ledger);
    showSchedule();
    // The row falls back to the word "Student" when no student has the entry's id, so the entry
    // can still be seen and deleted.
    EXPECT_TRUE(allText(row(b)).startsWith(QStringLiteral("Student\n")));
    EXPECT_TRUE(allText(row(a)).endsWith(QStringLiteral("Europe/London")));

    tap(QStringLiteral("teacher.schedule.add"));
    tap(QStringLiteral("teacher.schedule.cancel"));
    EXPECT_EQ(times().size(), 2u);

    tap(row(a));
    tap(QStringLiteral("teacher.schedule.save"));
    ASSERT_EQ(times().size(), 2u);
    // Saving takes the entry out and appends it, even with nothing changed: a, b becomes b, a.
    EXPECT_EQ(times()[1].id, a.id) << "a saved entry goes to the end";

    tap(row(b));
    tap(QStringLiteral("teacher.schedule.save"));
    EXPECT_TRUE(shows(QStringLiteral("teacher.schedule.save"))) << "the sheet stays open";
    EXPECT_EQ(text(QStringLiteral("teacher.schedule.error")), QStringLiteral("Choose a student, valid duration and time zone."));
    // The refused sheet has to be closed before the list's own delete button can be tapped.
    tap(QStringLiteral("teacher.schedule.cancel"));

    tap(QStringLiteral("teacher.schedule.delete.") + idText(b.id));
    ASSERT_EQ(times().size(), 1u);
    EXPECT_EQ(times()[0].id, a.id);
}

// The teacher screens' fixture points the data folder at one of its own while a test runs and
// gives back what was there before, so no test depends on which ran first.
TEST(TeacherReviewFixture, GivesTheDataFolderBackAsItFoundIt) {
    // The empty TestBody makes the fixture a class that can be created directly. Only its
    // constructor and destructor run; SetUp is not called, so no store or screen is opened.
    struct Probe : TeacherReviewTest {
        void TestBody() override {}
    };
    const char* const name = "VELTRANE_DATA_DIR";
    const auto current = [name] { return testsupport::environmentVariable(name); };
    const auto set = [name](const std::optional<QByteArray>& value) { testsupport::setEnvironmentVariable(name, value); };
    const std::optional<QByteArray> outside = current();
    // Covers both branches of the destructor: a variable that was not set must be unset again, and
    // one that was set must get its old value back.
    for (const std::optional<QByteArray>& before : {std::optional<QByteArray>(), std::optional(QByteArray("/nowhere/data"))}) {
        set(before);
        {
            // The inner braces end the probe's life before the variable is compared again.
            Probe probe;
            EXPECT_NE(current(), before) << "the test's own folder while it runs";
        }
        EXPECT_EQ(current(), before);
    }
    set(outside);
}

} // namespace
