/*
 * Checks the limits, equality rules and JSON forms of the teacher's records. The table tests build
 * one record per row and compare the string from outcome(), either "ok" or the message of the
 * failed check, so a row shows both whether and by which rule a record is refused. The JSON tests
 * read literal text or write records out, and pin down which keys may be absent, which may be null
 * and which are required. Shared fixtures supply the sample student, lesson and result.
 */
#include "TeacherFixtures.h"

#include "Common/Json.h"
#include "Common/Base64.h"
#include "Veltrane/Teacher/TeacherHistory.h"

using common::json::Value;
using namespace teacherfixtures;

namespace {

Value recordParse(const char* text) { return common::json::parse(std::string_view(text)); }

// Decodes the piece before repeating it, so times counts whole pieces: a two-byte letter repeated
// 200 times is 200 letters, not 200 bytes.
QString recordRepeated(const char* piece, int times) { return QString::fromUtf8(piece).repeated(times); }

// Each refused profile field yields this same message, so the row name is what tells which limit
// failed.
const QString kRecordStudentCheck = QStringLiteral("Check the student's name and email.");

} // namespace

TEST(TeacherStudent, ProfileLimitsAtTheirEdges) {
    // Lengths are taken as given, without trimming: 200 letters and a space make 201 and fail,
    // though a name of blanks alone counts as empty. The accented e is two code points, so 200 of
    // them are 400 UTF-16 units and still pass as 200 characters. The address row of 320 is 318
    // letters plus "@b". "@example" passes, so nothing is required before the at sign.
    struct Case {
        const char* name;
        QString studentName, email, instrument, goals;
        QString expected;
    } cases[] = {
        {"plain", "Ada", "ada@example.com", "Guitar", "", "ok"},
        {"name of blanks", " \n\t", "", "", "", kRecordStudentCheck},
        {"name of 200", recordRepeated("a", 200), "", "", "", "ok"},
        {"name of 201 with a trailing space", recordRepeated("a", 200) + " ", "", "", "", kRecordStudentCheck},
        {"name counted in characters", recordRepeated("e\xCC\x81", 200), "", "", "", "ok"},
        {"empty e-mail", "Ada", "", "", "", "ok"},
        {"e-mail with a space", "Ada", "ada @example.com", "", "", kRecordStudentCheck},
        {"e-mail without at", "Ada", "ada.example.com", "", "", kRecordStudentCheck},
        {"at sign first", "Ada", "@example", "", "", "ok"},
        {"e-mail with a line feed", "Ada", "ada@x\n", "", "", kRecordStudentCheck},
        {"e-mail with a carriage return", "Ada", "ada@x\r", "", "", kRecordStudentCheck},
        {"e-mail of 320", "Ada", recordRepeated("a", 318) + "@b", "", "", "ok"},
        {"e-mail of 321", "Ada", recordRepeated("a", 319) + "@b", "", "", kRecordStudentCheck},
        {"instrument of 100", "Ada", "", recordRepeated("i", 100), "", "ok"},
        {"instrument of 101", "Ada", "", recordRepeated("i", 101), "", kRecordStudentCheck},
        {"goals of 4000", "Ada", "", "", recordRepeated("g", 4000), "ok"},
        {"goals of 4001", "Ada", "", "", recordRepeated("g", 4001), kRecordStudentCheck},
    };
    for (const Case& c : cases) {
        const TeacherStudent s{testsupport::uuid(1), c.studentName, c.email, c.instrument, c.goals};
        EXPECT_EQ(outcome([&] { s.validate(); }), c.expected) << c.name;
    }
}

TEST(TeacherStudent, GoalsWithoutTheMacScheduleBlocks) {
    // In the second row each block ends at its own closing tag; a search for the last closing tag
    // would swallow "between". What remains is " between " plus " end", hence the two inner spaces
    // once the outer ones are trimmed. A tag without its closing partner, or in another letter
    // case, stays as ordinary text.
    const struct {
        const char* goals;
        const char* expected;
    } cases[] = {
        {"Play barre chords\n\n[Tavik lesson schedule]\nMon 16:00\n[/Tavik lesson schedule]", "Play barre chords"},
        {"[Tavik lesson schedule]a[/Tavik lesson schedule] between [Tavik lesson schedule]b\nc[/Tavik lesson schedule] end",
         "between  end"},
        {"keep [Tavik lesson schedule] open", "keep [Tavik lesson schedule] open"},
        {"case [tavik lesson schedule]x[/tavik lesson schedule]", "case [tavik lesson schedule]x[/tavik lesson schedule]"},
        {"  padded \n", "padded"},
    };
    for (const auto& c : cases) {
        TeacherStudent s = student();
        s.goals = QString::fromUtf8(c.goals);
        EXPECT_EQ(s.humanGoals(), QString::fromUtf8(c.expected)) << c.goals;
    }
}

TEST(TeacherStudent, SameProfileSetsTheScheduleBlockAsideButNotTheAddressCase) {
    const TeacherStudent a = student();
    TeacherStudent withBlock = a;
    // The added line feed and trailing blanks vanish with the block when the goals are trimmed, so
    // the profiles match. Plain equality compares the stored goals and sees a difference.
    withBlock.goals += QStringLiteral("\n[Tavik lesson schedule]Tue[/Tavik lesson schedule]  ");
    EXPECT_TRUE(a.sameProfile(withBlock));
    EXPECT_NE(a, withBlock);

    TeacherStudent otherCase = a;
    otherCase.email = QStringLiteral("Ada@example.com");
    EXPECT_FALSE(a.sameProfile(otherCase));

    // Canonically equivalent names are the same text.
    TeacherStudent composed = a, decomposed = a;
    // The accented letter is one code point here and a letter plus combining accent below. A
    // comparison of QString code units would call the two names unequal.
    composed.name = QString::fromUtf8("Ren\xC3\xA9");
    decomposed.name = QString::fromUtf8("Rene\xCC\x81");
    EXPECT_EQ(composed, decomposed);
}

TEST(TeacherRoster, OptionalTextsMayBeMissingButTheScheduleMayNot) {
    const TeacherRoster r = TeacherRoster::fromJson(recordParse(R"({"revision":4,"students":[],"schedule":[]})"));
    EXPECT_EQ(r.revision, 4);
    EXPECT_FALSE(r.calendarWarning);
    EXPECT_FALSE(r.scheduleThrough);
    EXPECT_FALSE(r.scheduleTimeZone);
    // A roster with nothing planned must still carry "schedule":[]; leaving the key out is an
    // error, not an empty schedule.
    EXPECT_THROW(TeacherRoster::fromJson(recordParse(R"({"revision":4,"students":[]})")), common::DecodingError);
}

namespace {

// A PNG header of the given size, padded to `bytes`.
QByteArray recordPngHeader(quint32 width, quint32 height, int bytes = 24) {
    // The explicit length is needed because the literal contains zero bytes; without it the array
    // would end after the 8-byte signature. The 16 bytes are signature, chunk length 13 and chunk
    // name.
    QByteArray b("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    // Width and then height follow as four bytes each, highest byte first: 1200 becomes 00 00 04
    // B0. That brings the header to 24 bytes.
    for (quint32 v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            b.append(char((v >> shift) & 0xff));
    b.resize(bytes, '\0');
    return b;
}

TeacherDiagramAttachment recordAttachment(const QString& filename, const QString& data) {
    return {testsupport::uuid(1), testsupport::uuid(2), filename, data};
}

} // namespace

TEST(TeacherDiagramAttachment, PngChecksInOrder) {
    const QString good = QString::fromLatin1(common::base64::encode(recordPngHeader(1200, 900)));
    const QString invalid = QStringLiteral("Invalid lesson diagram. Recording retained.");
    const QString tooLarge = QStringLiteral("Lesson diagram too large. Recording retained.");
    // 4,000,000 characters of base64 that decode to a valid header followed by zeros.
    const QString atLimit = QString::fromLatin1(common::base64::encode(recordPngHeader(10, 10, 3'000'000)));
    // Three bytes become four characters, so 3,000,000 bytes give exactly 4,000,000 with no
    // padding. The rows at and just past the limit mean nothing unless this holds, so the test
    // ends here if it does not.
    ASSERT_EQ(atLimit.size(), 4'000'000);
    // Rows keep everything but one property valid. The 23-byte row lacks the last byte of the
    // height, and the GIF row swaps six bytes for six, so its length stays right and the signature
    // alone is wrong. A width of 0 gets the same message as 2049: that text stands for a size out
    // of range, not just for one too large.
    const struct {
        const char* name;
        QString filename, data, expected;
    } cases[] = {
        {"valid", "Lesson-A.png", good, "ok"},
        {"name of 200", recordRepeated("n", 196) + ".png", good, "ok"},
        {"name of 201", recordRepeated("n", 197) + ".png", good, invalid},
        {"slash in the name", "a/b.png", good, invalid},
        {"upper-case extension", "a.PNG", good, invalid},
        {"data at the limit", "a.png", atLimit, "ok"},
        {"data one past the limit", "a.png", atLimit + "A", invalid},
        {"line break in base64", "a.png", good.left(8) + "\n" + good.mid(8), invalid},
        {"too short", "a.png", QString::fromLatin1(common::base64::encode(recordPngHeader(1, 1).left(23))), invalid},
        {"wrong signature", "a.png", QString::fromLatin1(common::base64::encode("GIF89a" + recordPngHeader(1, 1).mid(6))), invalid},
        {"width 2048", "a.png", QString::fromLatin1(common::base64::encode(recordPngHeader(2048, 1))), "ok"},
        {"width 2049", "a.png", QString::fromLatin1(common::base64::encode(recordPngHeader(2049, 1))), tooLarge},
        {"width 0", "a.png", QString::fromLatin1(common::base64::encode(recordPngHeader(0, 1))), tooLarge},
        {"height 2049", "a.png", QString::fromLatin1(common::base64::encode(recordPngHeader(1, 2049))), tooLarge},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outcome([&] { (void)recordAttachment(c.filename, c.data).png(); }), c.expected) << c.name;
    // png() returns the decoded bytes unchanged. A bare 24-byte header is accepted, so passing
    // these checks does not prove that the image can be decoded.
    EXPECT_EQ(recordAttachment(QStringLiteral("a.png"), good).png(), recordPngHeader(1200, 900));
}

TEST(TeacherResult, AudioReviewOnlyForWarningsThatAreNotBlank) {
    TeacherResult r = result(testsupport::uuid(1));
    EXPECT_FALSE(r.requiresAudioReview());
    // A null string and one of blanks are both ignored, so a list that is not empty does not by
    // itself ask for a review.
    r.materialWarnings = QStringList{QString(), QStringLiteral("  \n")};
    EXPECT_FALSE(r.requiresAudioReview());
    // Joins the two blank entries: one warning with words among them is enough.
    r.materialWarnings->append(QStringLiteral("  check the groove  "));
    EXPECT_TRUE(r.requiresAudioReview());
}

namespace {
// The starting point for the transcript tests: it passes validateForProcessing() as it stands,
// with no sections set. The section ends in the tables below are measured against its duration of
// 60.
TeacherDeviceTranscript recordTranscript() {
    TeacherDeviceTranscript t;
    t.text = QStringLiteral("Play the scale slowly and evenly this week.");
    t.localeIdentifier = QStringLiteral("en_US");
    t.duration = 60;
    t.complete = true;
    t.createdAt = date("2026-03-04T16:00:00Z");
    return t;
}
} // namespace

TEST(TeacherDeviceTranscript, AudioReviewForAnyNoteOrASectionWithoutWords) {
    TeacherDeviceTranscript t = recordTranscript();
    EXPECT_FALSE(t.requiresAudioReview());
    t.recognitionNotes = QStringList{};
    EXPECT_FALSE(t.requiresAudioReview());
    // An empty note counts here, unlike a blank material warning in TeacherResult; just an absent
    // or empty list does not.
    t.recognitionNotes = QStringList{QString()};
    EXPECT_TRUE(t.requiresAudioReview());
    // Clears the notes so that the section without words is the sole cause of the next result.
    t.recognitionNotes.reset();
    t.sections = std::vector<TeacherTranscriptSection>{{0, 30, "recognized"}, {30, 60, "noWords"}};
    EXPECT_TRUE(t.requiresAudioReview());
}

TEST(TeacherDeviceTranscript, ProcessingChecksCoverageThenContent) {
    // Given when the sections do not reach the end, or when the list is present but empty; an
    // absent list passes. An end at 59.9901 is 0.0099 short of 60 and passes, while 59.989 is
    // 0.011 short and does not.
    const QString coverage = QStringLiteral("Transcription coverage is incomplete. Recording retained.");
    // Given when a section itself is refused: a start of 0.01 or later for the first one, an
    // unfinished state, a NaN end, or an end more than 0.01 past the duration.
    const QString unverified =
        QStringLiteral("Some audio sections have no verified words. Recording retained; review or retry transcription.");
    // Given for the values outside the sections. The duration must be finite, above 0 and at most
    // 7200. Text needs 20 characters after trimming, so 19 letters between blanks fail, and its
    // upper limit is in UTF-8 bytes: 500,000 two-byte letters are exactly a million and pass, one
    // more "w" does not.
    const QString content = QStringLiteral(
        "Transcription is incomplete or contains too little speech. Recording retained; retry transcription.");
    using Sections = std::vector<TeacherTranscriptSection>;
    // Starts from a fresh transcript for each row, so a change cannot leak into the next one.
    const auto with = [](auto change) {
        TeacherDeviceTranscript t = recordTranscript();
        change(t);
        return t;
    };
    const struct {
        const char* name;
        TeacherDeviceTranscript t;
        QString expected;
    } cases[] = {
        {"no sections", recordTranscript(), "ok"},
        {"empty sections", with([](auto& t) { t.sections = Sections{}; }), coverage},
        {"first starts at 0.009", with([](auto& t) { t.sections = Sections{{0.009, 60, "recognized"}}; }), "ok"},
        {"first starts at 0.01", with([](auto& t) { t.sections = Sections{{0.01, 60, "recognized"}}; }), unverified},
        {"noWords without whole file",
         with([](auto& t) { t.sections = Sections{{0, 30, "recognized"}, {30, 60, "noWords"}}; }), unverified},
        {"noWords with whole file", with([](auto& t) {
             // The same two sections as in the row before. The flag below is the one difference,
             // and it makes a section without words acceptable.
             t.sections = Sections{{0, 30, "recognized"}, {30, 60, "noWords"}};
             t.wholeFileProcessed = true;
         }),
         "ok"},
        {"unfinished", with([](auto& t) { t.sections = Sections{{0, 60, "unfinished"}}; }), unverified},
        {"ends 0.0099 short", with([](auto& t) { t.sections = Sections{{0, 59.9901, "recognized"}}; }), "ok"},
        {"ends 0.011 short", with([](auto& t) { t.sections = Sections{{0, 59.989, "recognized"}}; }), coverage},
        {"ends a little after", with([](auto& t) { t.sections = Sections{{0, 60.005, "recognized"}}; }), "ok"},
        // Past 0.01 s after the duration a section itself is refused, before coverage is judged.
        {"ends 0.011 after", with([](auto& t) { t.sections = Sections{{0, 60.011, "recognized"}}; }), unverified},
        {"NaN end", with([](auto& t) { t.sections = Sections{{0, std::nan(""), "recognized"}}; }), unverified},
        {"duration 7200", with([](auto& t) { t.duration = 7200; }), "ok"},
        {"duration 7200.001", with([](auto& t) { t.duration = 7200.001; }), content},
        {"duration 0", with([](auto& t) { t.duration = 0; }), content},
        {"duration NaN", with([](auto& t) { t.duration = std::nan(""); }), content},
        {"duration infinite", with([](auto& t) { t.duration = INFINITY; }), content},
        {"not complete", with([](auto& t) { t.complete = false; }), content},
        {"text of 19", with([](auto& t) { t.text = "  " + recordRepeated("w", 19) + "\n"; }), content},
        {"text of 20", with([](auto& t) { t.text = recordRepeated("w", 20); }), "ok"},
        {"locale of 100", with([](auto& t) { t.localeIdentifier = recordRepeated("l", 100); }), "ok"},
        {"locale of 101", with([](auto& t) { t.localeIdentifier = recordRepeated("l", 101); }), content},
        {"empty locale", with([](auto& t) { t.localeIdentifier.clear(); }), content},
        {"text over a million bytes", with([](auto& t) { t.text = recordRepeated("\xC3\xA9", 500'001); }), content},
        {"text of a million bytes", with([](auto& t) { t.text = recordRepeated("\xC3\xA9", 500'000); }), "ok"},
        {"a million bytes and one", with([](auto& t) { t.text = recordRepeated("\xC3\xA9", 500'000) + "w"; }), content},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outcome([&] { c.t.validateForProcessing(); }), c.expected) << c.name;
}

TEST(TeacherRecords, OptionalFieldsStayAbsentAndDatesKeepTheirNumber) {
    // The missing "ended" must stay missing when written back; a null in its place would make the
    // final comparison fail. The fractional date is compared exactly, so converting it through a
    // type that rounds to milliseconds or less precision could break the test.
    const Value gapJson = recordParse(R"({"id":"00000000-0000-4000-8000-000000000001","audioOffset":12.5,"began":794325600.123})");
    const TeacherRecordingGap gap = TeacherRecordingGap::fromJson(gapJson);
    EXPECT_FALSE(gap.ended);
    EXPECT_EQ(gap.began.seconds, 794325600.123);
    EXPECT_EQ(gap.toJson(), gapJson);

    TeacherLesson l = lesson(1);
    const Value written = l.toJson();
    std::vector<std::string> keys;
    for (auto it = written.begin(); it != written.end(); ++it)
        keys.push_back(it.key());
    // Optional fields that are not set leave no key at all, neither null nor an empty value. The
    // eight keys come out in alphabetical order.
    EXPECT_EQ(keys, (std::vector<std::string>{"audioDeleted", "cleanupPending", "createdAt", "id", "materials",
                                              "previousNotes", "state", "student"}));
    // From here on l has a list while "written" still holds the lesson without one. The empty list
    // is written as [] and has to come back as present.
    l.files = std::vector<TeacherFileAttachment>{};
    EXPECT_EQ(l.toJson().at("files"), Value::array());
    EXPECT_EQ(TeacherLesson::fromJson(l.toJson()), l);
    EXPECT_NE(TeacherLesson::fromJson(written), l) << "an empty list differs from an absent one";

    // previousNotes is required, so its absence is an error, whereas a null for the optional
    // message below simply reads as absent.
    Value missing = written;
    missing.erase("previousNotes");
    EXPECT_THROW(TeacherLesson::fromJson(missing), common::DecodingError);
    Value nullOptional = written;
    nullOptional["message"] = nullptr;
    EXPECT_FALSE(TeacherLesson::fromJson(nullOptional).message);
}

// Equality compares the numbers as floating point, where NaN differs from itself, also inside a
// vector. Code that uses it to detect changes will therefore see such a record as changed even
// when nothing was touched.
TEST(TeacherRecords, ANaNNeverEqualsItself) {
    TeacherDeviceTranscript t = recordTranscript();
    t.duration = std::nan("");
    EXPECT_NE(t, t);
    TeacherDiagram d;
    d.kind = QStringLiteral("progression");
    d.title = QString::fromUtf8("ii–V–I");
    d.durations = {1.0, std::nan("")};
    EXPECT_NE(d, d);
}

TEST(TeacherHistory, PagesAndEntriesReadStrictly) {
    const char* entry = R"({"id":"00000000-0000-4000-8000-000000000101",
        "student":{"id":"00000000-0000-4000-8000-000000000001","name":"Ada","email":"","instrument":"","goals":""},
        "createdAt":794325600,"revision":"r","resultDigest":"d","audioDeleted":true,"archivedAt":null})";
    // archivedAt is null and result is missing from the text; both read as absent.
    const TeacherHistoryEntry e = TeacherHistoryEntry::fromJson(recordParse(entry));
    EXPECT_FALSE(e.archivedAt);
    EXPECT_FALSE(e.result);
    EXPECT_TRUE(e.audioDeleted);

    const TeacherHistoryPage last =
        TeacherHistoryPage::fromJson(recordParse(R"({"items":[],"nextCursor":null,"snapshotAt":12.5})"));
    EXPECT_FALSE(last.nextCursor);
    EXPECT_EQ(last.snapshotAt, 12.5);
    // One item without its required fields fails the whole page instead of being dropped from it.
    EXPECT_THROW(TeacherHistoryPage::fromJson(recordParse(R"({"items":[{"id":"x"}],"snapshotAt":1})")), common::DecodingError);
    // nextCursor may be left out or null, but snapshotAt is required even for a page without
    // items.
    EXPECT_THROW(TeacherHistoryPage::fromJson(recordParse(R"({"items":[]})")), common::DecodingError);
}

// The teacher's small records as they are stored and sent, key for key, and read back whole.
TEST(TeacherRecords, SmallRecordsKeepTheirBytes) {
    // Two different ids, so that a mix-up of id and studentID shows in the written text.
    const QUuid a = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-000000000001"));
    const QUuid b = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-000000000002"));
    // Combines what a writer may escape: an accent, quotes, a slash, a tab and a character that
    // takes two UTF-16 units. The expected texts keep accent, slash and emoji as they are and
    // escape just the quotes and the tab.
    const QString odd = QString::fromUtf8("caf\u00e9 \"q\" a/b \t \U0001F941");
    // The null e-mail is written as "" and not as null. It still compares equal after reading,
    // since QString treats null and empty as equal.
    const TeacherStudent student{a, odd, QString(), QStringLiteral("Guitar"), QStringLiteral("Goals")};
    const TeacherScheduleOccurrence occurrence{a, b, QStringLiteral("2026-01-02T10:00:00+01:00"),
                                               QStringLiteral("2026-01-02T10:45:00+01:00"), QStringLiteral("mac")};
    const TeacherLocalSchedule schedule{a, b, TeacherDate{794325600.5}, 45, true, QStringLiteral("Europe/Berlin"),
                                        QStringList{QStringLiteral("2026-01-09"), odd}};
    // Negative zero equals zero, so the read-back comparison below could not notice a lost sign;
    // the expected "-0.0" does.
    const TeacherTranscriptSection section{-0.0, 1e-300, QStringLiteral("noWords")};
    const TeacherPairing pairing{1, QStringLiteral("https://mac.local:8443"), odd, QStringLiteral("ab")};
    // Compares whole strings because a renamed key or another number format would survive a round
    // trip as long as reader and writer changed together. Keys are in alphabetical order, whatever
    // the order of the fields.
    const std::vector<std::pair<std::string, std::string>> written = {
        {common::json::write(student.toJson()), R"json({"email":"","goals":"Goals","id":"00000000-0000-4000-8000-000000000001","instrument":"Guitar","name":"café \"q\" a/b \t 🥁"})json"},
        {common::json::write(occurrence.toJson()), R"json({"endsAt":"2026-01-02T10:45:00+01:00","id":"00000000-0000-4000-8000-000000000001","source":"mac","startsAt":"2026-01-02T10:00:00+01:00","studentID":"00000000-0000-4000-8000-000000000002"})json"},
        {common::json::write(schedule.toJson()), R"json({"excludedDays":["2026-01-09","café \"q\" a/b \t 🥁"],"firstDate":794325600.5,"id":"00000000-0000-4000-8000-000000000001","minutes":45,"studentID":"00000000-0000-4000-8000-000000000002","timeZoneID":"Europe/Berlin","weekly":true})json"},
        {common::json::write(section.toJson()), R"json({"end":1e-300,"start":-0.0,"state":"noWords"})json"},
        {common::json::write(pairing.toJson()), R"json({"certificateSHA256":"ab","endpoint":"https://mac.local:8443","token":"café \"q\" a/b \t 🥁","version":1})json"},
    };
    for (const auto& [bytes, kept] : written)
        EXPECT_EQ(bytes, kept);
    // The other half of the check: each of the five records must also read back equal from its own
    // JSON.
    EXPECT_EQ(TeacherStudent::fromJson(student.toJson()), student);
    EXPECT_EQ(TeacherScheduleOccurrence::fromJson(occurrence.toJson()), occurrence);
    EXPECT_EQ(TeacherLocalSchedule::fromJson(schedule.toJson()), schedule);
    EXPECT_EQ(TeacherTranscriptSection::fromJson(section.toJson()), section);
    EXPECT_EQ(TeacherPairing::fromJson(pairing.toJson()), pairing);
    // The three optional texts in their three forms: one with a value, one null and one missing.
    // The last two both end up absent.
    const TeacherRoster roster = TeacherRoster::fromJson(recordParse(
        R"({"revision":3,"students":[],"schedule":[],"scheduleThrough":"2026-02-01","calendarWarning":null})"));
    EXPECT_EQ(roster.revision, 3);
    EXPECT_EQ(roster.scheduleThrough, QStringLiteral("2026-02-01"));
    EXPECT_FALSE(roster.scheduleTimeZone);
    EXPECT_FALSE(roster.calendarWarning);
}
