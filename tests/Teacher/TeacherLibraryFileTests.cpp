/*
 * Checks how the teacher library behaves as data: which JSON texts decode into a TeacherLedger,
 * which are refused, what is written back, and what the ledger works out from its own fields.
 * Tests fill a ledger by hand or through libraryDecode, call one method and compare whole values.
 * The teaching zone, new lessons and the merged schedule also depend on surroundings such as
 * settings or the device zone, so those tests create a FixedEnvironment first. The last test sends
 * one large document through both the tree coding and the direct text coding and expects equal
 * ledgers, equal bytes and matching refusals.
 */
#include "TeacherFixtures.h"

#include "Common/Json.h"
#include "Veltrane/Teacher/TeacherDisk.h"
#include "Veltrane/Teacher/TeacherLedger.h"

using common::json::Value;
using namespace teacherfixtures;
using testsupport::at;

namespace {

// Goes through TeacherDisk rather than TeacherLedger::fromJson, so these tests cover the checks
// made on a stored file. A refusal is not reported in the return value; callers that expect one
// wrap the call in outcome().
TeacherLedger libraryDecode(const char* text) { return TeacherDisk::decode(QByteArray(text)); }

// The times stay plain text and are not parsed here, which lets a test pass "someday" or an empty
// end as easily as a real timestamp. Small numbers stand for the occurrence and student ids.
TeacherScheduleOccurrence libraryOccurrence(int id, int student, const char* starts, const char* ends, const char* source) {
    return {testsupport::uuid(id), testsupport::uuid(student), QString::fromUtf8(starts), QString::fromUtf8(ends),
            QString::fromUtf8(source)};
}

} // namespace

TEST(TeacherLibraryFile, TheEmptyLibraryWritesThreeKeys) {
    // The three keys are also the least a file may hold: the next test refuses a text that lacks
    // "lessons".
    const TeacherLedger empty = libraryDecode(R"({"version":1,"students":[],"lessons":[]})");
    EXPECT_EQ(empty, TeacherLedger{});
    // Unset optional fields leave no key behind, and the keys come out in alphabetical order, so
    // the text can be compared exactly.
    EXPECT_EQ(common::json::write(empty.toJson()), R"({"lessons":[],"students":[],"version":1})");
}

TEST(TeacherLibraryFile, ReadingIsStrictAndVersionOneOnly) {
    // This sentence is expected for whole version numbers other than 1, and that includes 0, not
    // just higher ones. Version 1.5 is refused too, but as malformed, so it must not give this
    // sentence.
    const QString newer = QStringLiteral("This teacher library needs a newer app.");
    const struct {
        const char* text;
        bool decodes;
        const char* sentence; // for a refusal that has one
    } cases[] = {
        {R"({"version":2,"students":[],"lessons":[]})", false, "This teacher library needs a newer app."},
        {R"({"version":0,"students":[],"lessons":[]})", false, "This teacher library needs a newer app."},
        {R"({"version":1,"students":[]})", false, nullptr},
        {R"({"version":1.5,"students":[],"lessons":[]})", false, nullptr},
        {R"({"version":1,"students":[],"lessons":[],"pendingStudentIDs":["not-a-uuid"]})", false, nullptr},
        {R"({"version":1,"students":[],"lessons":[{"id":"00000000-0000-4000-8000-000000000101"}]})", false, nullptr},
        {R"({"version":1,"students":[],"lessons":[],"somethingNew":{"a":1}})", true, nullptr},
        {R"([[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]])", false, nullptr},
    };
    // Each case falls in one of three groups: it decodes, it is refused with the version sentence,
    // or it is refused in some other way. The last group checks that the sentence is absent, so a
    // malformed file is not reported as one from a newer app. An unknown key such as
    // "somethingNew" belongs to the first group.
    for (const auto& c : cases) {
        const QString result = outcome([&] { (void)libraryDecode(c.text); });
        if (c.decodes)
            EXPECT_EQ(result, "ok") << c.text;
        else if (c.sentence)
            EXPECT_EQ(result, newer) << c.text;
        else
            EXPECT_TRUE(result != "ok" && result != newer) << c.text << " gave " << result.toStdString();
    }
}

TEST(TeacherLibraryFile, NullReadsAsAbsentAndAnEmptyListStays) {
    // A null for an optional key must leave the field unset, just as if the key were missing, and
    // the key must then be gone from the written form as well.
    const TeacherLedger withNull = libraryDecode(R"({"version":1,"students":[],"lessons":[],"pendingMaterials":null,
        "deviceCalendarStudents":{"cal:1":"00000000-0000-4000-8000-000000000001"},"historySyncedThrough":12.25})");
    EXPECT_FALSE(withNull.pendingMaterials);
    const Value written = withNull.toJson();
    EXPECT_FALSE(written.contains("pendingMaterials"));
    EXPECT_EQ(written.at("deviceCalendarStudents").at("cal:1"), "00000000-0000-4000-8000-000000000001");
    // 12.25 has an exact binary form, so the number can be compared for equality after the round
    // trip.
    EXPECT_EQ(written.at("historySyncedThrough"), 12.25);

    // An empty list is a value of its own: the optional is set, it is written as [], and the
    // ledger no longer equals a default one. Treating empty as absent would lose that difference
    // on the next save.
    const TeacherLedger withEmpty = libraryDecode(R"({"version":1,"students":[],"lessons":[],"pendingMaterials":[]})");
    ASSERT_TRUE(withEmpty.pendingMaterials);
    EXPECT_EQ(withEmpty.toJson().at("pendingMaterials"), Value::array());
    EXPECT_NE(withEmpty, TeacherLedger{});
}

TEST(TeacherLibraryFile, TeachingZoneFromTheMacNameThenTheFirstOffsetThenTheDevice) {
    // Tokyo keeps one offset all year, so the fallback is 9 * 3600 = 32400 seconds, a result that
    // no zone name or offset in the table gives. A case that ends there has really fallen through
    // to the device.
    FixedEnvironment environment("Asia/Tokyo");
    const int device = 9 * 3600;
    const struct {
        const char* zoneID;   // nullptr: none
        const char* firstStart; // nullptr: no schedule
        // Worked values: +05:30 is 5 * 3600 + 30 * 60 = 19800, and -08:00 is -28800. +18:00 gives
        // 64800 and is the largest offset accepted here; +18:30 already falls back to the device.
        int offset;             // seconds east of UTC in winter
        const char* name;
    } cases[] = {
        {"Europe/Berlin", "2026-01-05T10:00:00-08:00", 3600, "a known name wins"},
        {"Mars/Olympus", "2026-01-05T10:00:00+05:30", 19800, "an unknown name falls through"},
        {nullptr, "2026-01-05T10:00:00-08:00", -28800, "minus eight"},
        {nullptr, "2026-01-05T10:00:00Z", 0, "Z is UTC"},
        {nullptr, "2026-01-05T10:00:00+18:00", 64800, "eighteen hours"},
        {nullptr, "2026-01-05T10:00:00+18:30", device, "past eighteen hours"},
        {nullptr, "2026-01-05T10:00:00+19:00", device, "nineteen hours"},
        {nullptr, "2026-01-05T10:00:00+05:60", device, "sixty minutes"},
        {nullptr, "2026-01-05T10:00:00z", device, "lower-case z"},
        {nullptr, "2026-01-05T10:00:00", device, "no offset"},
        {nullptr, nullptr, device, "no schedule"},
    };
    // The offset is asked for at a winter instant because Berlin is 3600 seconds ahead then but
    // 7200 in summer.
    const QDateTime winter = at("2026-01-05T12:00:00Z");
    for (const auto& c : cases) {
        TeacherLedger ledger;
        if (c.zoneID)
            ledger.scheduleTimeZone = QString::fromUtf8(c.zoneID);
        // The second occurrence carries +03:00, or 10800 seconds, which no case expects. It shows
        // that only the first entry is consulted: when that one has no usable offset the device
        // decides, not the next entry.
        if (c.firstStart)
            ledger.schedule = std::vector{libraryOccurrence(1, 1, c.firstStart, c.firstStart, "mac"),
                                          libraryOccurrence(2, 1, "2026-01-05T10:00:00+03:00", "", "mac")};
        const QTimeZone zone = ledger.teachingTimeZone();
        EXPECT_TRUE(zone.isValid()) << c.name;
        EXPECT_EQ(zone.offsetFromUtc(winter), c.offset) << c.name;
    }
}

TEST(TeacherLibraryFile, BeginningALessonGathersTheLatestThreeNotes) {
    FixedEnvironment environment;
    const TeacherStudent ada = student(1);
    const TeacherStudent other = student(2, QStringLiteral("Other"));
    TeacherLedger ledger;
    // Takes the lesson by value, so the caller's copy is untouched. The result is built from the
    // lesson's own id and student before its private notes are replaced.
    const auto withNotes = [](TeacherLesson l, const char* notes) {
        l.result = result(l.id, l.student);
        l.result->privateNotes = QString::fromUtf8(notes);
        return l;
    };
    // An archived lesson has notes and the right student, yet must add nothing to the new lesson's
    // previous notes.
    TeacherLesson archived = withNotes(lesson(1, ada), "archived");
    archived.archivedAt = date("2026-03-01T00:00:00Z");
    TeacherStudent renamed = ada;
    renamed.name = QStringLiteral("Ada L."); // same id: the rest of the profile is not compared
    // The list runs from newest to oldest. Lesson 3 has no result, lesson 1 is archived and lesson
    // 4 belongs to another student, so the first three that count are 2, 5 and 6. Lesson 7 would
    // be a fourth and is left out.
    ledger.lessons = {withNotes(lesson(2, ada), "newest"), lesson(3, ada), archived, withNotes(lesson(4, other), "other"),
                      withNotes(lesson(5, renamed), "second"), withNotes(lesson(6, ada), "third"),
                      withNotes(lesson(7, ada), "fourth")};
    ledger.pendingMaterials = std::vector{material(1)};

    // beginLesson both returns the new lesson and changes the ledger: it puts the lesson at the
    // front, which keeps the newest-first order the notes rely on, and hands over the pending
    // materials.
    const TeacherLesson begun = ledger.beginLesson(ada);
    EXPECT_EQ(begun.previousNotes, QStringLiteral("newest\n\nsecond\n\nthird"));
    EXPECT_EQ(ledger.lessons.front(), begun);
    // Seven earlier lessons plus the new one; nothing is replaced.
    EXPECT_EQ(ledger.lessons.size(), 8u);
    EXPECT_EQ(begun.materials, std::vector{material(1)});
    // The pending list is emptied once its materials belong to the lesson, so the next lesson does
    // not receive them again.
    EXPECT_EQ(ledger.pendingMaterials, std::vector<TeacherMaterial>{});
    EXPECT_EQ(begun.state, "ready");
    EXPECT_EQ(begun.createdAt, TeacherDate::fromDateTime(at("2026-01-01T00:00:00Z")));
    EXPECT_EQ(begun.processingMode, "local");
    EXPECT_FALSE(begun.teacherName);
    EXPECT_FALSE(begun.cleanupPending);
    EXPECT_FALSE(begun.result);

    // Without pending materials the lesson has none and the list is left empty, not absent.
    TeacherLedger bare;
    EXPECT_TRUE(bare.beginLesson(ada).materials.empty());
    EXPECT_EQ(bare.pendingMaterials, std::vector<TeacherMaterial>{});
}

TEST(TeacherLibraryFile, BeginningALessonReadsTheTeacherSettings) {
    FixedEnvironment environment;
    const struct {
        const char* displayName; // nullptr: unset
        // An unset name gives no teacher name, while a name of blanks gives one that is set but
        // empty. Surrounding white space, the line break included, is trimmed from a real name.
        std::optional<QString> expected;
    } cases[] = {
        {nullptr, std::nullopt},
        {"  Ms. Byron \n", QStringLiteral("Ms. Byron")},
        {"   ", QString()},
    };
    // Set once before the loop and left alone, so each case must give "cloud" whatever the display
    // name is. The previous test, which sets nothing, expects "local".
    environment.settings().setText(QStringLiteral("teacher.processingMode"), QStringLiteral("cloud"));
    for (const auto& c : cases) {
        // The settings outlive one pass of the loop, so the name is removed first; otherwise the
        // unset case would hold only as long as it came first in the table.
        environment.settings().remove(QStringLiteral("teacher.displayName"));
        if (c.displayName)
            environment.settings().setText(QStringLiteral("teacher.displayName"), QString::fromUtf8(c.displayName));
        TeacherLedger ledger;
        const TeacherLesson begun = ledger.beginLesson(student());
        EXPECT_EQ(begun.teacherName, c.expected) << (c.displayName ? c.displayName : "unset");
        EXPECT_EQ(begun.processingMode, "cloud");
    }
}

TEST(TeacherLibraryFile, PreviousNotesKeepTheLastTwentyFourThousandCharacters) {
    FixedEnvironment environment;
    TeacherLedger ledger;
    TeacherLesson earlier = savedLesson(1);
    // Each accented letter is an e followed by a combining accent: one character to a reader but
    // two UTF-16 units. The notes have 24001 characters in 48001 units, and the limit must drop
    // just the leading x. Counting units would keep only 12000 letters and could split a letter
    // from its accent.
    earlier.result->privateNotes = QStringLiteral("x") + QString::fromUtf8("e\xCC\x81").repeated(24000);
    ledger.lessons = {earlier};
    EXPECT_EQ(ledger.beginLesson(student()).previousNotes, QString::fromUtf8("e\xCC\x81").repeated(24000));
}

TEST(TeacherSchedule, MergedListDropsDuplicatesAndMappedStudentsAndSortsInTheTeachingZone) {
    // The device zone is UTC while the teaching zone is New York, so the -05:00 offsets expected
    // below can come only from the ledger's own zone.
    FixedEnvironment environment("UTC");
    TeacherLedger ledger;
    ledger.scheduleTimeZone = QStringLiteral("America/New_York");
    // A device slot for student 1 on Friday 6 March 2026, 16:00 Berlin.
    ledger.localSchedule = std::vector{TeacherLocalSchedule{testsupport::uuid(77), testsupport::uuid(1),
                                                            date("2026-03-06T15:00:00Z"), 30, false,
                                                            QStringLiteral("Europe/Berlin"), {}}};
    // Starts at the same instant as the device slot but belongs to student 3. It must survive,
    // which shows that a duplicate needs the same student as well as the same time.
    ledger.deviceCalendarSchedule =
        std::vector{libraryOccurrence(20, 3, "2026-03-06T15:00:00Z", "2026-03-06T16:00:00Z", "calendar")};
    // Student 4 is mapped to a device calendar, so the entry for that student in the "mac"
    // schedule below is dropped, although nothing else falls on its time.
    ledger.deviceCalendarStudents = std::map<QString, QUuid>{{QStringLiteral("cal"), testsupport::uuid(4)}};
    // Entry 30 starts at 10:00-05:00, which is 15:00Z, the device slot's instant for the same
    // student, so the device slot stands and this one goes. Entries 32 and 33 have unreadable
    // starts and the same student; they count as duplicates of each other, and the first stays.
    ledger.schedule = std::vector{
        libraryOccurrence(30, 1, "2026-03-06T10:00:00-05:00", "2026-03-06T11:00:00-05:00", "mac"), // same second as the slot
        libraryOccurrence(31, 4, "2026-03-05T10:00:00Z", "2026-03-05T11:00:00Z", "mac"),          // mapped student
        libraryOccurrence(32, 2, "someday", "later", "mac"),
        libraryOccurrence(33, 2, "another day", "", "mac"),
        libraryOccurrence(34, 2, "2026-03-01T09:00:00Z", "2026-03-01T10:00:00Z", "mac"), // taken whatever its date
        libraryOccurrence(35, 5, "2026-03-06T15:00:00Z", "bad end", "mac"),
    };
    // The date passed in is 2 March, yet entry 34 of 1 March still appears: the date does not
    // filter this part of the schedule.
    const auto merged = ledger.allSchedule(at("2026-03-02T00:00:00Z"));
    QStringList seen;
    for (const auto& o : merged)
        seen << o.source + QLatin1Char(' ') + o.startsAt;
    // Readable times are rewritten in the teaching zone, so 09:00Z becomes 04:00-05:00. Three
    // entries share one instant and come out as device, calendar, mac, although the last is spelt
    // differently. That shows sorting goes by instant and not by text. The unreadable start goes
    // last.
    EXPECT_EQ(seen, (QStringList{"mac 2026-03-01T04:00:00-05:00",
                                 "device:00000000-0000-4000-8000-000000000077 2026-03-06T10:00:00-05:00",
                                 "calendar 2026-03-06T10:00:00-05:00", "mac 2026-03-06T15:00:00Z", "mac someday"}));
    // The slot has a length, not an end: 15:00Z plus 30 minutes is 10:30 in New York.
    EXPECT_EQ(merged[1].endsAt, "2026-03-06T10:30:00-05:00");
    EXPECT_EQ(merged[3].endsAt, "bad end") << "an entry with an unreadable end stays as it was";
}

namespace {

// Every key of the file at every depth, with texts that need escapes and lie outside ASCII.
const char* const kLibraryEveryKey = R"({"version":1,
 "students":[{"id":"00000000-0000-4000-8000-000000000001","name":"Zoë \"Z\" Ng","email":"zoe@example.com",
   "instrument":"Guitar","goals":"Barre chords\nand a/b groove 🎸"}],
 "lessons":[{"id":"00000000-0000-4000-8000-000000000101",
   "student":{"id":"00000000-0000-4000-8000-000000000001","name":"Zoë","email":"","instrument":"","goals":""},
   "createdAt":800000000.125,"state":"saved","message":"Saved.",
   "materials":[{"id":"00000000-0000-4000-8000-000000000201","title":"C major","url":"https://example.com/l?m=1&n=2",
     "diagram":{"kind":"groove","title":"Rock","notes":["a"],"pitches":[60,64],"tonic":0,"stringNames":["E"],
       "dots":[[0,3,7]],"chords":["C"],"chordFrets":[-1,3],"progressionFrets":[[0,1]],"durations":[1.5],
       "strumA":["D"],"strumB":["U"],"counts":["1"],"chain":["x"],"grooveNotation":"{\"bars\":1}","caption":"c"},
     "aliases":["C"],"catalogueRevision":3,"automatic":true,"reviewRequired":false,"spokenEvidence":"C major"}],
   "result":{"id":"00000000-0000-4000-8000-000000000101","transcript":"t","privateNotes":"p","wrapUp":"w",
     "practiceSteps":["s"],"materials":[{"id":"00000000-0000-4000-8000-000000000202","title":"G","url":"u",
       "diagram":{"kind":"chord","title":"G"}}],
     "emailTo":"zoe@example.com","emailSubject":"3/4 wrap-up","emailBody":"b\t\u0001","digest":"d",
     "diagrams":[{"id":"00000000-0000-4000-8000-000000000301","materialID":"00000000-0000-4000-8000-000000000202",
       "filename":"Lesson-G.png","data":"iVBORw0KGgo="}],"materialWarnings":["Check G"]},
   "cleanupPending":true,"audioDeleted":false,"processingMode":"local",
   "deviceTranscript":{"text":"t","localeIdentifier":"en_US","duration":61.5,"complete":true,"createdAt":800000001,
     "sections":[{"start":0,"end":30.5,"state":"recognized"}],"wholeFileProcessed":true,"originalText":"o",
     "recognitionNotes":["n"]},
   "regenerationID":"00000000-0000-4000-8000-000000000401","lastRegenerationID":"00000000-0000-4000-8000-000000000402",
   "teacherName":"Ms K","archivedAt":800000002.5,
   "priorResults":[{"id":"x","transcript":"","privateNotes":"","wrapUp":"","practiceSteps":[],"materials":[],
     "emailTo":"","emailSubject":"","emailBody":"","digest":""}],
   "historyRevision":"r7","pendingArchiveOperation":"00000000-0000-4000-8000-000000000403","hasLocalDraft":false,
   "previousNotes":"earlier","omittedMaterialIDs":["00000000-0000-4000-8000-000000000201"],"editedWrapUp":"ew",
   "editedPracticeSteps":[],"editedPrivateNotes":"ep","addedMaterials":[],"addedDiagrams":[],
   "files":[{"id":"00000000-0000-4000-8000-000000000501","filename":"chart.pdf","mimeType":"application/pdf","byteCount":1234}],
   "recordingGaps":[{"id":"00000000-0000-4000-8000-000000000601","audioOffset":30,"began":800000003,"ended":800000004}],
   "recordingNeedsReview":true,"editedEmailBody":"eb"}],
 "pendingMaterials":[],"pendingStudentIDs":["00000000-0000-4000-8000-000000000001"],
 "schedule":[{"id":"00000000-0000-4000-8000-000000000701","studentID":"00000000-0000-4000-8000-000000000001",
   "startsAt":"2026-03-04T15:00:00+05:30","endsAt":"2026-03-04T15:30:00+05:30","source":"mac"}],
 "localSchedule":[{"id":"00000000-0000-4000-8000-000000000801","studentID":"00000000-0000-4000-8000-000000000001",
   "firstDate":800000005,"minutes":45,"weekly":true,"timeZoneID":"Europe/Paris","excludedDays":["2026-03-11"]}],
 "deviceCalendarSchedule":[],"deviceCalendarIDs":["cal"],
 "deviceCalendarStudents":{"z":"00000000-0000-4000-8000-000000000001","é":"00000000-0000-4000-8000-000000000001",
   "A":"00000000-0000-4000-8000-000000000001"},
 "scheduleThrough":"2026-04-01","scheduleTimeZone":"Asia/Kolkata","rosterRevision":9,"historySyncedThrough":800000006.75})";

} // namespace

// The file is written and read as text without a tree of values; a peer, an older file and
// the tree coding must see exactly the same document.
TEST(TeacherLibraryFile, TheFileTextIsTheTreeTextAndReadsTheSame) {
    // The tree reading is the reference that the text coding is measured against below.
    const TeacherLedger tree = TeacherLedger::fromJson(common::json::parse(QByteArray(kLibraryEveryKey)));
    // These two checks must stop the test on failure, because the code below indexes the first
    // lesson. They also show that deep and optional parts were really read, so that comparing two
    // ledgers means something.
    ASSERT_EQ(tree.lessons.size(), 1u);
    ASSERT_TRUE(tree.lessons[0].recordingGaps && tree.deviceCalendarStudents);
    const QByteArray text = QByteArray::fromStdString(tree.toJsonText());
    EXPECT_EQ(text, common::json::writeBytes(tree.toJson())) << "the same bytes as the tree writes";
    // The literal has line breaks, indents and its own key order, while the text on the next line
    // is compact and sorted. Reading both to the same ledger shows that layout and key order do
    // not matter.
    EXPECT_EQ(TeacherLedger::fromJsonText(kLibraryEveryKey), tree);
    EXPECT_EQ(TeacherLedger::fromJsonText(text.toStdString()), tree);
    // A start of 16 bytes is far too small for this document and makes the output outgrow its room
    // many times over; 65536 holds it at once. Both must give the same bytes.
    for (const std::size_t room : {std::size_t(16), std::size_t(1) << 16})
        EXPECT_EQ(tree.toJsonText(room), text.toStdString()) << "however much room it starts with";
    // This diagram has just a kind and a title in the source, so its other fields show what
    // missing keys turn into.
    const TeacherDiagram& bare = *tree.lessons[0].result->materials[0].diagram;
    EXPECT_TRUE(bare.notes.isEmpty() && bare.caption.isEmpty() && !bare.tonic) << "missing diagram lists read empty";
    EXPECT_EQ(TeacherLedger{}.toJsonText(), R"({"lessons":[],"students":[],"version":1})");

    // What the tree refuses, the text refuses too.
    const auto lessonWith = [](const char* member) {
        // Builds a valid lesson and appends the given text as further members, so that text must
        // be empty or begin with a comma. Some cases repeat a key already present, such as
        // "cleanupPending": the refusal then hangs on the later value being read.
        return QByteArray(R"({"version":1,"students":[],"lessons":[{"id":"00000000-0000-4000-8000-000000000101",)"
                          R"("student":{"id":"00000000-0000-4000-8000-000000000001","name":"","email":"","instrument":"",)"
                          R"("goals":""},"createdAt":1,"state":"ready","materials":[],"cleanupPending":false,)"
                          R"("audioDeleted":false,"previousNotes":"")")
            + member + "}]}";
    };
    // The cases cover a number where text belongs, null for a required flag and inside the student
    // map, a fractional pitch, a diagram without a title, an attached diagram without data, a
    // malformed student id, and text after the document's end.
    const QByteArray refused[] = {
        lessonWith(R"(,"result":null,"message":7)"),
        lessonWith(R"(,"cleanupPending":null)"),
        lessonWith(R"(,"materials":[{"id":"00000000-0000-4000-8000-000000000201","title":"t","url":"u",)"
                   R"("diagram":{"kind":"chord","title":"G","pitches":[60.5]}}])"),
        lessonWith(R"(,"materials":[{"id":"00000000-0000-4000-8000-000000000201","title":"t","url":"u",)"
                   R"("diagram":{"kind":"chord"}}])"),
        lessonWith(R"(,"addedDiagrams":[{"id":"00000000-0000-4000-8000-000000000301",)"
                   R"("materialID":"00000000-0000-4000-8000-000000000202","filename":"a.png"}])"),
        lessonWith(R"(,"student":{"id":"nope","name":"","email":"","instrument":"","goals":""})"),
        QByteArray(R"({"version":1,"students":[],"lessons":[],"deviceCalendarStudents":{"a":null}})"),
        QByteArray(R"({"version":1,"students":[],"lessons":[]} x)"),
    };
    // The base lesson must be accepted without additions; otherwise the lesson cases below could
    // be refused for a reason unrelated to the member they add.
    ASSERT_EQ(outcome([&] { (void)TeacherLedger::fromJsonText(lessonWith("").toStdString()); }), "ok");
    for (const QByteArray& document : refused) {
        // Both readers have to refuse, but their messages may differ: only the outcome is
        // compared.
        EXPECT_NE(outcome([&] { (void)TeacherLedger::fromJson(common::json::parse(document)); }), "ok") << document.toStdString();
        EXPECT_NE(outcome([&] { (void)TeacherLedger::fromJsonText(document.toStdString()); }), "ok") << document.toStdString();
    }
}
