/*
 * Writes and reads the library's records directly as JSON text, without building a tree first.
 * Each record has a pair of methods: writeJson emits its members in a fixed order, and readJson
 * takes them in whatever order they come, passes over unknown keys and at the end checks that the
 * required ones were there. Records nest, so the ledger's pair leads to the lessons, these to
 * their results, and those to materials and diagrams. The key names, and which members are
 * required, must stay in step with the tree versions, or the two forms would no longer read each
 * other's output.
 */
#include "Common/Json.h"
#include "Common/JsonStream.h"
#include "Veltrane/Teacher/TeacherLedger.h"

// The library file's records as text, key for key what their toJson trees write and their
// fromJson read: keys in byte order, optional members left out when absent, null read as absent.

namespace cj = common::json;

namespace {

// One name for both kinds of member: the writeJson bodies need not say which members are optional,
// as the member's type selects the overload.
template <class T>
void libraryTextMember(cj::TextWriter& w, std::string_view key, const T& value) {
    w.field(key, value);
}

// More specialized than the overload above, so the compiler prefers it for every std::optional.
// Making a plain member optional therefore changes what is written without touching writeJson,
// while readJson and its list of required names must be changed by hand.
template <class T>
void libraryTextMember(cj::TextWriter& w, std::string_view key, const std::optional<T>& value) {
    w.optionalField(key, value);
}

} // namespace

// Device-calendar keys to student ids, as the tree codes them (TeacherLedger.cpp): keys in
// UTF-8 byte order, a null value refused, of two equal keys the later.
template <>
struct common::json::TextCodec<std::map<QString, QUuid>> {
    // The map is sorted again because QString orders by UTF-16 units and the file by UTF-8 bytes.
    // The two differ beyond U+FFFF: U+1F3B5 starts with the unit D83C and so comes before U+FF01
    // in a QString map, but its first UTF-8 byte, F0, comes after EF.
    static void write(TextWriter& w, const std::map<QString, QUuid>& map) {
        std::map<std::string, QUuid> sorted;
        for (const auto& [key, id] : map)
            sorted[key.toStdString()] = id;
        // Opened and closed outside the loop, so an empty map still gives an object, which read
        // insists on.
        w.beginObject();
        for (const auto& [key, id] : sorted) {
            w.key(key);
            w.uuid(id);
        }
        w.endObject();
    }
    static std::map<QString, QUuid> read(TextReader& r) {
        // Looks at the kind before reading, so that an array or a plain value is refused with this
        // message.
        if (r.peek() != TextReader::Kind::object)
            fail("expected an object");
        std::map<QString, QUuid> out;
        r.readObject([&](std::string_view key) {
            // Tested before the id is read, so a null gets its own message. The tree's decode
            // refuses it with the same words.
            if (r.takeNull())
                fail("null in map");
            // Assignment lets a repeated key overwrite the earlier id, where emplace would keep
            // the first. The key arrives as a view with a length, so it is converted with its size
            // and not as a terminated string.
            out[QString::fromUtf8(key.data(), qsizetype(key.size()))] = r.uuid();
        });
        return out;
    }
};

// The sequence of calls is the sequence in the file, and it has to stay in byte order to match the
// tree's text. A new member goes to its sorted place, not to the end.
void TeacherMaterial::writeJson(cj::TextWriter& w) const {
    w.beginObject();
    libraryTextMember(w, "aliases", aliases);
    libraryTextMember(w, "automatic", automatic);
    libraryTextMember(w, "catalogueRevision", catalogueRevision);
    libraryTextMember(w, "diagram", diagram);
    libraryTextMember(w, "id", id);
    libraryTextMember(w, "reviewRequired", reviewRequired);
    libraryTextMember(w, "spokenEvidence", spokenEvidence);
    libraryTextMember(w, "title", title);
    libraryTextMember(w, "url", url);
    w.endObject();
}

// Fills a default-made record as the keys arrive. A key that matches no branch is skipped with its
// value, so a library holding members this reader does not know can still be read, though they are
// lost when it is written again.
TeacherMaterial TeacherMaterial::readJson(cj::TextReader& r) {
    TeacherMaterial out;
    // Keeps track of the required members met so far. The number passed to readRequired is the
    // member's position in the list given to check: id is 0, title 1 and url 2. Renumbering one
    // without the other would make the check speak of the wrong member.
    cj::RequiredMembers seen;
    r.readObject([&](std::string_view key) {
        if (key == "id")
            cj::readRequired(r, key, 0, seen, out.id);
        else if (key == "title")
            cj::readRequired(r, key, 1, seen, out.title);
        else if (key == "url")
            cj::readRequired(r, key, 2, seen, out.url);
        else if (key == "diagram")
            cj::readOptional(r, key, out.diagram);
        else if (key == "aliases")
            cj::readOptional(r, key, out.aliases);
        else if (key == "catalogueRevision")
            cj::readOptional(r, key, out.catalogueRevision);
        else if (key == "automatic")
            cj::readOptional(r, key, out.automatic);
        else if (key == "reviewRequired")
            cj::readOptional(r, key, out.reviewRequired);
        else if (key == "spokenEvidence")
            cj::readOptional(r, key, out.spokenEvidence);
        else
            r.skip();
    });
    // Possible only after the whole object, since a required key may come last. Optional members
    // are not listed and keep their default when missing.
    seen.check({"id", "title", "url"});
    return out;
}

// All four members are plain, so each is written every time, even if empty.
void TeacherDiagramAttachment::writeJson(cj::TextWriter& w) const {
    w.beginObject();
    libraryTextMember(w, "data", data);
    libraryTextMember(w, "filename", filename);
    libraryTextMember(w, "id", id);
    libraryTextMember(w, "materialID", materialID);
    w.endObject();
}

// Has no optional members: a diagram lacking any one of the four is refused. Keys beyond these are
// passed over.
TeacherDiagramAttachment TeacherDiagramAttachment::readJson(cj::TextReader& r) {
    TeacherDiagramAttachment out;
    cj::RequiredMembers seen;
    r.readObject([&](std::string_view key) {
        if (key == "id")
            cj::readRequired(r, key, 0, seen, out.id);
        else if (key == "materialID")
            cj::readRequired(r, key, 1, seen, out.materialID);
        else if (key == "filename")
            cj::readRequired(r, key, 2, seen, out.filename);
        else if (key == "data")
            cj::readRequired(r, key, 3, seen, out.data);
        else
            r.skip();
    });
    seen.check({"id", "materialID", "filename", "data"});
    return out;
}

// Byte order puts capitals before small letters, which is why "materialWarnings" precedes
// "materials": they part at W (57 hex) and s (73 hex).
void TeacherResult::writeJson(cj::TextWriter& w) const {
    w.beginObject();
    libraryTextMember(w, "diagrams", diagrams);
    libraryTextMember(w, "digest", digest);
    libraryTextMember(w, "emailBody", emailBody);
    libraryTextMember(w, "emailSubject", emailSubject);
    libraryTextMember(w, "emailTo", emailTo);
    libraryTextMember(w, "id", id);
    libraryTextMember(w, "materialWarnings", materialWarnings);
    libraryTextMember(w, "materials", materials);
    libraryTextMember(w, "practiceSteps", practiceSteps);
    libraryTextMember(w, "privateNotes", privateNotes);
    libraryTextMember(w, "transcript", transcript);
    libraryTextMember(w, "wrapUp", wrapUp);
    w.endObject();
}

// Ten members are required, at places 0 to 9; diagrams and materialWarnings may be missing. The
// materials are read through their own readJson with its own tally, so an id inside one of them
// cannot pass for the result's id.
TeacherResult TeacherResult::readJson(cj::TextReader& r) {
    TeacherResult out;
    cj::RequiredMembers seen;
    r.readObject([&](std::string_view key) {
        if (key == "id")
            cj::readRequired(r, key, 0, seen, out.id);
        else if (key == "transcript")
            cj::readRequired(r, key, 1, seen, out.transcript);
        else if (key == "privateNotes")
            cj::readRequired(r, key, 2, seen, out.privateNotes);
        else if (key == "wrapUp")
            cj::readRequired(r, key, 3, seen, out.wrapUp);
        else if (key == "practiceSteps")
            cj::readRequired(r, key, 4, seen, out.practiceSteps);
        else if (key == "materials")
            cj::readRequired(r, key, 5, seen, out.materials);
        else if (key == "emailTo")
            cj::readRequired(r, key, 6, seen, out.emailTo);
        else if (key == "emailSubject")
            cj::readRequired(r, key, 7, seen, out.emailSubject);
        else if (key == "emailBody")
            cj::readRequired(r, key, 8, seen, out.emailBody);
        else if (key == "digest")
            cj::readRequired(r, key, 9, seen, out.digest);
        else if (key == "diagrams")
            cj::readOptional(r, key, out.diagrams);
        else if (key == "materialWarnings")
            cj::readOptional(r, key, out.materialWarnings);
        else
            r.skip();
    });
    // The names stand in the order of the numbers above, from id at 0 to digest at 9. This is
    // neither the order in the file nor the order of the members in writeJson.
    seen.check({"id", "transcript", "privateNotes", "wrapUp", "practiceSteps", "materials", "emailTo", "emailSubject", "emailBody", "digest"});
    return out;
}

// Must name every member that tied() compares. One left out here would be gone after a save and a
// load, with no error, and the lesson read back would differ from the one saved.
void TeacherLesson::writeJson(cj::TextWriter& w) const {
    w.beginObject();
    libraryTextMember(w, "addedDiagrams", addedDiagrams);
    libraryTextMember(w, "addedMaterials", addedMaterials);
    libraryTextMember(w, "archivedAt", archivedAt);
    libraryTextMember(w, "audioDeleted", audioDeleted);
    libraryTextMember(w, "cleanupPending", cleanupPending);
    libraryTextMember(w, "createdAt", createdAt);
    libraryTextMember(w, "deviceTranscript", deviceTranscript);
    libraryTextMember(w, "editedEmailBody", editedEmailBody);
    libraryTextMember(w, "editedPracticeSteps", editedPracticeSteps);
    libraryTextMember(w, "editedPrivateNotes", editedPrivateNotes);
    libraryTextMember(w, "editedWrapUp", editedWrapUp);
    libraryTextMember(w, "files", files);
    libraryTextMember(w, "hasLocalDraft", hasLocalDraft);
    libraryTextMember(w, "historyRevision", historyRevision);
    // Ids of the lesson, its student and its result share this key name but lie in separate
    // objects, so they do not collide.
    libraryTextMember(w, "id", id);
    libraryTextMember(w, "lastRegenerationID", lastRegenerationID);
    libraryTextMember(w, "materials", materials);
    libraryTextMember(w, "message", message);
    libraryTextMember(w, "omittedMaterialIDs", omittedMaterialIDs);
    libraryTextMember(w, "pendingArchiveOperation", pendingArchiveOperation);
    libraryTextMember(w, "previousNotes", previousNotes);
    libraryTextMember(w, "priorResults", priorResults);
    libraryTextMember(w, "processingMode", processingMode);
    libraryTextMember(w, "recordingGaps", recordingGaps);
    libraryTextMember(w, "recordingNeedsReview", recordingNeedsReview);
    libraryTextMember(w, "regenerationID", regenerationID);
    libraryTextMember(w, "result", result);
    libraryTextMember(w, "state", state);
    libraryTextMember(w, "student", student);
    libraryTextMember(w, "teacherName", teacherName);
    w.endObject();
}

// A later member must be optional if libraries saved before it are to stay readable: as a required
// one it would make every older lesson fail the check at the end, and with it the whole library.
TeacherLesson TeacherLesson::readJson(cj::TextReader& r) {
    TeacherLesson out;
    // Numbers are given to required members only, so they run on across the optional branches:
    // state is 3, and materials is 4 although message stands between them. previousNotes is the
    // last, at 7.
    cj::RequiredMembers seen;
    r.readObject([&](std::string_view key) {
        if (key == "id")
            cj::readRequired(r, key, 0, seen, out.id);
        else if (key == "student")
            cj::readRequired(r, key, 1, seen, out.student);
        else if (key == "createdAt")
            cj::readRequired(r, key, 2, seen, out.createdAt);
        else if (key == "state")
            cj::readRequired(r, key, 3, seen, out.state);
        else if (key == "message")
            cj::readOptional(r, key, out.message);
        else if (key == "materials")
            cj::readRequired(r, key, 4, seen, out.materials);
        else if (key == "result")
            cj::readOptional(r, key, out.result);
        else if (key == "cleanupPending")
            cj::readRequired(r, key, 5, seen, out.cleanupPending);
        else if (key == "audioDeleted")
            cj::readRequired(r, key, 6, seen, out.audioDeleted);
        else if (key == "processingMode")
            cj::readOptional(r, key, out.processingMode);
        else if (key == "deviceTranscript")
            cj::readOptional(r, key, out.deviceTranscript);
        else if (key == "regenerationID")
            cj::readOptional(r, key, out.regenerationID);
        else if (key == "lastRegenerationID")
            cj::readOptional(r, key, out.lastRegenerationID);
        else if (key == "teacherName")
            cj::readOptional(r, key, out.teacherName);
        else if (key == "archivedAt")
            cj::readOptional(r, key, out.archivedAt);
        else if (key == "priorResults")
            cj::readOptional(r, key, out.priorResults);
        else if (key == "historyRevision")
            cj::readOptional(r, key, out.historyRevision);
        else if (key == "pendingArchiveOperation")
            cj::readOptional(r, key, out.pendingArchiveOperation);
        else if (key == "hasLocalDraft")
            cj::readOptional(r, key, out.hasLocalDraft);
        else if (key == "previousNotes")
            cj::readRequired(r, key, 7, seen, out.previousNotes);
        else if (key == "omittedMaterialIDs")
            cj::readOptional(r, key, out.omittedMaterialIDs);
        else if (key == "editedWrapUp")
            cj::readOptional(r, key, out.editedWrapUp);
        else if (key == "editedPracticeSteps")
            cj::readOptional(r, key, out.editedPracticeSteps);
        else if (key == "editedPrivateNotes")
            cj::readOptional(r, key, out.editedPrivateNotes);
        else if (key == "addedMaterials")
            cj::readOptional(r, key, out.addedMaterials);
        else if (key == "addedDiagrams")
            cj::readOptional(r, key, out.addedDiagrams);
        else if (key == "files")
            cj::readOptional(r, key, out.files);
        else if (key == "recordingGaps")
            cj::readOptional(r, key, out.recordingGaps);
        else if (key == "recordingNeedsReview")
            cj::readOptional(r, key, out.recordingNeedsReview);
        else if (key == "editedEmailBody")
            cj::readOptional(r, key, out.editedEmailBody);
        else
            r.skip();
    });
    // Eight names for places 0 to 7, the same eight that fromJson requires. An empty list or text
    // passes, since what counts is that the member is there.
    seen.check({"id", "student", "createdAt", "state", "materials", "cleanupPending", "audioDeleted", "previousNotes"});
    return out;
}

// Lessons are written in list order, so the newest-first order that beginLesson depends on
// survives a save. Among the schedule keys, "scheduleThrough" comes before "scheduleTimeZone"
// because h sorts before i.
void TeacherLedger::writeJson(cj::TextWriter& w) const {
    w.beginObject();
    libraryTextMember(w, "deviceCalendarIDs", deviceCalendarIDs);
    libraryTextMember(w, "deviceCalendarSchedule", deviceCalendarSchedule);
    libraryTextMember(w, "deviceCalendarStudents", deviceCalendarStudents);
    libraryTextMember(w, "historySyncedThrough", historySyncedThrough);
    libraryTextMember(w, "lessons", lessons);
    libraryTextMember(w, "localSchedule", localSchedule);
    libraryTextMember(w, "pendingMaterials", pendingMaterials);
    libraryTextMember(w, "pendingStudentIDs", pendingStudentIDs);
    libraryTextMember(w, "rosterRevision", rosterRevision);
    libraryTextMember(w, "schedule", schedule);
    libraryTextMember(w, "scheduleThrough", scheduleThrough);
    libraryTextMember(w, "scheduleTimeZone", scheduleTimeZone);
    // Written as an empty list when there are no students, because readJson requires the key; the
    // same holds for lessons.
    libraryTextMember(w, "students", students);
    libraryTextMember(w, "version", version);
    w.endObject();
}

// Lessons go straight from the text into the ledger, so no second form of the library is held in
// memory. The version is stored like any other number; a caller that must turn down a version has
// to look at it afterwards.
TeacherLedger TeacherLedger::readJson(cj::TextReader& r) {
    TeacherLedger out;
    cj::RequiredMembers seen;
    r.readObject([&](std::string_view key) {
        if (key == "version")
            cj::readRequired(r, key, 0, seen, out.version);
        else if (key == "students")
            cj::readRequired(r, key, 1, seen, out.students);
        else if (key == "lessons")
            cj::readRequired(r, key, 2, seen, out.lessons);
        else if (key == "pendingMaterials")
            cj::readOptional(r, key, out.pendingMaterials);
        else if (key == "pendingStudentIDs")
            cj::readOptional(r, key, out.pendingStudentIDs);
        else if (key == "schedule")
            cj::readOptional(r, key, out.schedule);
        else if (key == "localSchedule")
            cj::readOptional(r, key, out.localSchedule);
        else if (key == "deviceCalendarSchedule")
            cj::readOptional(r, key, out.deviceCalendarSchedule);
        else if (key == "deviceCalendarIDs")
            cj::readOptional(r, key, out.deviceCalendarIDs);
        else if (key == "deviceCalendarStudents")
            cj::readOptional(r, key, out.deviceCalendarStudents);
        else if (key == "scheduleThrough")
            cj::readOptional(r, key, out.scheduleThrough);
        else if (key == "scheduleTimeZone")
            cj::readOptional(r, key, out.scheduleTimeZone);
        else if (key == "rosterRevision")
            cj::readOptional(r, key, out.rosterRevision);
        else if (key == "historySyncedThrough")
            cj::readOptional(r, key, out.historySyncedThrough);
        else
            r.skip();
    });
    // A new library needs only these three. The schedules, calendar links and sync marks may all
    // be missing and are then absent in the ledger, not empty or zero.
    seen.check({"version", "students", "lessons"});
    return out;
}
