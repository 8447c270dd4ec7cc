/*
 * Runs TeacherDisk against a real temporary folder, covering what save writes and read accepts,
 * where files are placed, when commit takes a result into a lesson, and when a recording may be
 * deleted. Most tests start from savedLibrary, change a ledger in memory, and then compare both
 * the text returned by outcome and the state left on disk. The ledger in memory and the library
 * file are separate copies, and many checks depend on which of the two a call goes by.
 */
#include "TeacherFixtures.h"

#include "Common/Base64.h"
#include "Veltrane/Teacher/TeacherDisk.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <sys/stat.h>

using namespace teacherfixtures;

namespace {

// Encodes a real PNG in memory, so that commit has an image it can decode. The fill matters
// because a new QImage has uninitialized pixels.
QString diskPngBase64(int width = 40, int height = 30) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(common::base64::encode(bytes));
}

// The attachment is tied to its material by m.id alone. The number only varies the attachment's
// own id and file name: 2 gives uuid(502) and "Lesson-2.png".
TeacherDiagramAttachment diskDrawn(const TeacherMaterial& m, int n = 0) {
    return {testsupport::uuid(500 + n), m.id, QStringLiteral("Lesson-%1.png").arg(n), diskPngBase64()};
}

// Parent folders are made first because QFile::open does not create them. A failed ASSERT_TRUE
// leaves only this helper, and the calling test goes on. The file is closed when f goes out of
// scope, so callers see the full content.
void diskWriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class TeacherDiskTest : public ::testing::Test {
protected:
    // The order of these members counts: disk is initialized from folder.path(), so folder has to
    // be declared before it. The disk's root is a subfolder that does not exist yet, which lets a
    // test watch save create it.
    FixedEnvironment environment;
    QTemporaryDir folder;
    TeacherDisk disk{folder.path() + QStringLiteral("/VeltraneTeacher")};

    // An unreadable file gives "missing" instead of bytes, so a before-and-after comparison also
    // fails if the library disappeared.
    QByteArray fileBytes() const { return testsupport::readFile(disk.libraryPath()).value_or("missing"); }

    // A library with one ready lesson (id uuid(101)) for Ada, saved.
    TeacherLedger savedLibrary() {
        TeacherLedger ledger;
        ledger.students = {student()};
        ledger.lessons = {lesson(1)};
        disk.save(ledger);
        return ledger;
    }
};

} // namespace

TEST_F(TeacherDiskTest, SavingTheEmptyLibraryCreatesTheFolderAndReadsBackEqual) {
    // read turns an absent file into an empty ledger, while readIfPresent keeps the difference and
    // returns nothing.
    EXPECT_EQ(disk.read(), TeacherLedger{}) << "no file: the empty library";
    EXPECT_FALSE(disk.readIfPresent());
    disk.save(TeacherLedger{});
    EXPECT_EQ(fileBytes(), QByteArray(R"({"lessons":[],"students":[],"version":1})"));
    EXPECT_EQ(disk.readIfPresent(), TeacherLedger{});
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(disk.root()).constData(), &st), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions, which must give
    // access to the owner only.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(TeacherDiskTest, AValueThatCannotRoundTripNeverReplacesTheFile) {
    const TeacherLedger kept = savedLibrary();
    const QByteArray before = fileBytes();
    const QString unverified = QStringLiteral("The teacher library could not be verified. Recording retained.");
    // JSON has no number for NaN or infinity, and a lone 0xD800 has no valid UTF-8 form, so none
    // of these can be read back as the same value. The version case is refused with a message of
    // its own.
    const struct {
        const char* name;
        std::function<void(TeacherLedger&)> change;
        QString expected;
    } cases[] = {
        {"a NaN", [](TeacherLedger& l) { l.historySyncedThrough = std::nan(""); }, unverified},
        {"an infinite duration",
         [](TeacherLedger& l) {
             l.lessons[0].deviceTranscript = TeacherDeviceTranscript{};
             l.lessons[0].deviceTranscript->duration = INFINITY;
         },
         unverified},
        {"an unpaired surrogate", [](TeacherLedger& l) { l.students[0].goals = QString(QChar(0xD800)) + "x"; },
         unverified},
        {"version 2", [](TeacherLedger& l) { l.version = 2; }, "This teacher library needs a newer app."},
    };
    for (const auto& c : cases) {
        // Every case starts from a fresh copy, so one change cannot cause the next refusal.
        TeacherLedger ledger = kept;
        c.change(ledger);
        EXPECT_EQ(outcome([&] { disk.save(ledger); }), c.expected) << c.name;
        EXPECT_EQ(fileBytes(), before) << c.name;
    }
}

TEST_F(TeacherDiskTest, OnlyAMissingFileIsAnEmptyLibrary) {
    const QString root = disk.root();
    // A folder, a link and a pipe at the library's name are refused, never read as empty.
    QDir().mkpath(disk.libraryPath());
    EXPECT_NE(outcome([&] { (void)disk.readIfPresent(); }), "ok");
    EXPECT_NE(outcome([&] { disk.save(TeacherLedger{}); }), "ok");
    // Each object is removed before the next is made, since a link or pipe cannot be created at a
    // name already taken.
    QDir(disk.libraryPath()).removeRecursively();

    // The link's target is a valid library, so a refusal must come from the link and not from the
    // content.
    diskWriteFile(folder.path() + "/elsewhere.json", R"({"version":1,"students":[],"lessons":[]})");
    ASSERT_TRUE(QFile::link(folder.path() + "/elsewhere.json", disk.libraryPath()));
    EXPECT_NE(outcome([&] { (void)disk.readIfPresent(); }), "ok");
    QFile::remove(disk.libraryPath());

    // A plain blocking open of a pipe without a writer would wait forever, so reading it that way
    // would hang this test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(disk.libraryPath()).constData(), 0600), 0);
    EXPECT_NE(outcome([&] { (void)disk.readIfPresent(); }), "ok");
    QFile::remove(disk.libraryPath());

    // A root that is a file, or a link to a folder, is not written through.
    QDir(root).removeRecursively();
    diskWriteFile(root, "not a folder");
    EXPECT_NE(outcome([&] { (void)disk.readIfPresent(); }), "ok");
    EXPECT_NE(outcome([&] { disk.save(TeacherLedger{}); }), "ok");
    EXPECT_EQ(testsupport::readFile(root), QByteArray("not a folder"));
    QFile::remove(root);
    QDir().mkpath(folder.path() + "/real");
    ASSERT_TRUE(QFile::link(folder.path() + "/real", root));
    EXPECT_NE(outcome([&] { disk.save(TeacherLedger{}); }), "ok");
    // The refusal alone would not show whether the library had already been written through the
    // link.
    EXPECT_FALSE(QFileInfo::exists(folder.path() + "/real/Teacher-library.json"));
}

TEST_F(TeacherDiskTest, FilesAreNamedByLowerCaseIds) {
    const QUuid lessonID("{ABCDEF01-2345-4678-89AB-CDEF01234567}");
    const struct {
        const char* mimeType;
        const char* extension;
    } cases[] = {{"application/pdf", "pdf"}, {"image/png", "png"}, {"image/jpeg", "jpg"}, {"IMAGE/PNG", "jpg"}};
    // The extension follows the MIME type and not the file name: "Chart.PDF" sent as image/png
    // ends in "png". The comparison is case-sensitive, so "IMAGE/PNG" gets "jpg".
    for (const auto& c : cases) {
        const TeacherFileAttachment a{QUuid("{FEDCBA98-7654-4321-8FED-CBA987654321}"), "Chart.PDF",
                                      QString::fromUtf8(c.mimeType), 1};
        EXPECT_EQ(disk.attachmentPath(lessonID, a),
                  disk.root() + "/LessonFiles/abcdef01-2345-4678-89ab-cdef01234567/fedcba98-7654-4321-8fed-cba987654321."
                      + c.extension);
    }
    EXPECT_EQ(disk.audioPath(lessonID), disk.root() + "/Audio/abcdef01-2345-4678-89ab-cdef01234567.m4a");
}

TEST_F(TeacherDiskTest, CommitRefusesInOrderAndLeavesBothCopiesUntouched) {
    TeacherLedger ledger = savedLibrary();
    const QUuid id = ledger.lessons[0].id;
    TeacherMaterial planned = material(1);
    planned.diagram.emplace();
    planned.diagram->kind = QStringLiteral("scale");
    planned.diagram->title = QStringLiteral("C major scale");
    ledger.lessons[0].materials = {planned};
    disk.save(ledger);
    const QByteArray before = fileBytes();
    const TeacherLedger inMemory = ledger;
    // Built from the same material(1) as planned, so the two differ only in the diagram.
    const TeacherMaterial withoutDiagram = material(1);

    const QString mismatched = QStringLiteral("The result was incomplete or mismatched. Recording retained.");
    const auto base = [&] {
        TeacherResult r = result(id);
        r.materials = {planned};
        r.diagrams = std::vector{diskDrawn(planned)};
        return r;
    };
    // Applies one change to a fresh base result, which ties each refusal to that change.
    const auto with = [&](auto change) {
        TeacherResult r = base();
        change(r);
        return r;
    };
    // One more than the 24 that the next test gets accepted. The data cannot be decoded, so
    // getting the message about the number shows that counting comes first.
    std::vector<TeacherDiagramAttachment> twentyFive;
    for (int i = 0; i < 25; ++i)
        twentyFive.push_back({testsupport::uuid(600 + i), planned.id, "x.png", "not base64 at all"});
    // The wrap-up is measured after trimming: "  123456789 \n" has 13 characters but counts as
    // nine, one too few. The digest is refused at both 63 and 65 characters.
    const struct {
        const char* name;
        TeacherResult r;
        QUuid lesson;
        QString expected;
    } cases[] = {
        {"no such lesson", base(), testsupport::uuid(999), "Lesson not found."},
        {"another lesson's id", with([](auto& r) { r.id = testsupport::uuid(102).toString(QUuid::WithoutBraces); }), id,
         mismatched},
        {"address differs in case", with([](auto& r) { r.emailTo = "Ada@example.com"; }), id, mismatched},
        {"wrap-up of nine", with([](auto& r) { r.wrapUp = "  123456789 \n"; }), id, mismatched},
        {"body of nine", with([](auto& r) { r.emailBody = "123456789"; }), id, mismatched},
        {"empty subject", with([](auto& r) { r.emailSubject = ""; }), id, mismatched},
        {"subject with a line feed", with([](auto& r) { r.emailSubject = "a\nb"; }), id, mismatched},
        {"digest of 63", with([](auto& r) { r.digest.chop(1); }), id, mismatched},
        {"digest of 65", with([](auto& r) { r.digest += "a"; }), id, mismatched},
        {"a material nobody allowed", with([](auto& r) { r.materials.push_back(material(2)); }), id, mismatched},
        {"25 diagrams, refused before decoding", with([&](auto& r) { r.diagrams = twentyFive; }), id,
         "Too many lesson diagrams. Recording retained."},
        {"a diagram of a material without one", with([&](auto& r) { r.materials = {withoutDiagram}; }), id,
         "Diagram does not match this lesson. Recording retained."},
        {"a broken image", with([&](auto& r) { (*r.diagrams)[0].data = "AAAA"; }), id,
         "Invalid lesson diagram. Recording retained."},
        {"a material's diagram not drawn", with([](auto& r) { r.diagrams.reset(); }), id,
         "Lesson diagrams are not saved yet. Recording retained."},
    };
    for (const auto& c : cases) {
        TeacherLedger working = inMemory;
        working.lessons[0].materials.push_back(withoutDiagram); // allowed, so only its diagram is in question
        // The empty list allows no materials beyond the lesson's own. commit changes the ledger it
        // is given, so after a refusal both the file and working are checked.
        EXPECT_EQ(outcome([&] { disk.commit(c.r, c.lesson, working, {}, false); }), c.expected) << c.name;
        EXPECT_EQ(fileBytes(), before) << c.name;
        EXPECT_EQ(working.lessons[0].result, std::nullopt) << c.name;
    }
}

TEST_F(TeacherDiskTest, CommitAcceptsAtTheEdgesAndReplacesAnEarlierResult) {
    TeacherLedger ledger = savedLibrary();
    const QUuid id = ledger.lessons[0].id;
    TeacherResult r = result(id);
    r.id = r.id.toUpper();
    // Exactly ten characters once trimmed, the shortest that passes. The comparison with r below
    // shows that the text is stored with its outer spaces.
    r.wrapUp = QStringLiteral("  1234567890\n");
    r.emailSubject = QStringLiteral(" ");
    // These are 64 characters but 128 bytes in UTF-8, so the digest's length is counted in
    // characters, and they need not be hexadecimal digits.
    r.digest = QString::fromUtf8("é").repeated(64);
    // This material is not in the lesson's own list and passes only because commit is handed it as
    // allowed.
    TeacherMaterial allowed = material(3);
    allowed.diagram.emplace();
    allowed.diagram->kind = QStringLiteral("circle");
    allowed.diagram->title = QStringLiteral("Circle");
    r.materials = {allowed};
    r.diagrams = std::vector{diskDrawn(allowed, 1), diskDrawn(allowed, 2)}; // two images of one material
    // All 24 are copies of one attachment, so repeated ids are accepted.
    std::vector<TeacherDiagramAttachment> many(24, diskDrawn(allowed, 3));
    // Set beforehand so that the check below can show commit clearing it.
    ledger.lessons[0].message = QStringLiteral("Transcript saved.");

    // The last argument ends up in cleanupPending: true here, false in the second commit.
    disk.commit(r, id, ledger, {allowed}, true);
    EXPECT_EQ(ledger.lessons[0].result, r);
    EXPECT_EQ(ledger.lessons[0].state, "saved");
    EXPECT_TRUE(ledger.lessons[0].cleanupPending);
    EXPECT_FALSE(ledger.lessons[0].message);
    EXPECT_EQ(disk.read(), ledger);

    // 24 diagrams pass; a later commit replaces the result and the receipt flag.
    r.diagrams = many;
    r.wrapUp = QStringLiteral("A second, longer wrap-up.");
    disk.commit(r, id, ledger, {allowed}, false);
    EXPECT_EQ(ledger.lessons[0].result->wrapUp, r.wrapUp);
    EXPECT_FALSE(ledger.lessons[0].cleanupPending);
    EXPECT_EQ(disk.read(), ledger);

    // With no allowed list only the lesson's own materials pass.
    EXPECT_EQ(outcome([&] { disk.commit(r, id, ledger, {}, false); }),
              "The result was incomplete or mismatched. Recording retained.");
}

TEST_F(TeacherDiskTest, DeviceTranscriptOnlyForALessonWithoutResult) {
    TeacherLedger ledger = savedLibrary();
    TeacherDeviceTranscript t;
    t.text = QStringLiteral("words");
    t.localeIdentifier = QStringLiteral("en_US");
    t.duration = 12;
    t.createdAt = date("2026-03-04T16:00:00Z");
    disk.saveDeviceTranscript(t, ledger.lessons[0].id, ledger);
    // Reading from disk shows that the call saved the file and did not only update the ledger.
    EXPECT_EQ(disk.read().lessons[0].deviceTranscript, t);

    const QString refused = QStringLiteral("Lesson not found or already saved.");
    EXPECT_EQ(outcome([&] { disk.saveDeviceTranscript(t, testsupport::uuid(999), ledger); }), refused);
    // The result is set only in memory and never saved, so this refusal goes by the ledger passed
    // in. Removing a recording goes by the file instead.
    ledger.lessons[0].result = result(ledger.lessons[0].id);
    EXPECT_EQ(outcome([&] { disk.saveDeviceTranscript(t, ledger.lessons[0].id, ledger); }), refused);
}

TEST_F(TeacherDiskTest, RecordingRemovalTrustsOnlyTheFile) {
    TeacherLedger ledger = savedLibrary();
    const QUuid id = ledger.lessons[0].id;
    const QString audio = disk.audioPath(id);
    diskWriteFile(audio, "audio");
    const QString notSaved = QStringLiteral("Written results are not saved. Recording retained.");
    const QString review = QStringLiteral("Recovered speech needs review. Recording retained.");

    // The ledger in memory holds a saved result that never reached the file.
    ledger.lessons[0].result = result(id);
    ledger.lessons[0].state = teacherstate::saved;
    // The digest matches the result in memory, so only the file, which has no result yet, can
    // cause the refusal.
    EXPECT_EQ(outcome([&] { disk.removeAudioAfterSavedReceipt(id, ledger.lessons[0].result->digest); }), notSaved);
    EXPECT_TRUE(QFileInfo::exists(audio));

    disk.save(ledger);
    const QString digest = ledger.lessons[0].result->digest;
    // A wrong digest, state or empty wrap-up means the results do not count as saved; the other
    // cases are saved but still hold the recording back. A single empty string in recognitionNotes
    // is enough for that.
    const struct {
        const char* name;
        std::function<void(TeacherLesson&)> change;
        QString expected;
    } cases[] = {
        {"another digest", [](TeacherLesson&) {}, notSaved},
        {"not saved", [](TeacherLesson& l) { l.state = teacherstate::queued; }, notSaved},
        {"empty wrap-up", [](TeacherLesson& l) { l.result->wrapUp.clear(); }, notSaved},
        {"needs review", [](TeacherLesson& l) { l.recordingNeedsReview = true; }, review},
        {"a gap", [](TeacherLesson& l) { l.recordingGaps = std::vector{TeacherRecordingGap{}}; }, review},
        {"material warnings", [](TeacherLesson& l) { l.result->materialWarnings = QStringList{"check"}; }, review},
        {"a transcript note",
         [](TeacherLesson& l) {
             l.deviceTranscript = TeacherDeviceTranscript{};
             l.deviceTranscript->recognitionNotes = QStringList{""};
         },
         review},
    };
    for (const auto& c : cases) {
        TeacherLedger changed = ledger;
        c.change(changed.lessons[0]);
        // The change must reach the file, because removal takes only an id and a digest and never
        // sees this ledger.
        disk.save(changed);
        // The "another digest" case leaves the lesson alone and asks with 64 times 'b' instead.
        const QString asked = QString::fromUtf8(c.name) == "another digest" ? QString(64, 'b') : digest;
        EXPECT_EQ(outcome([&] { disk.removeAudioAfterSavedReceipt(id, asked); }), c.expected) << c.name;
        EXPECT_TRUE(QFileInfo::exists(audio)) << c.name;
    }

    TeacherLedger changed = ledger;
    changed.lessons[0].recordingGaps = std::vector<TeacherRecordingGap>{}; // an empty list needs no review
    // Needed before the removal, since the last case above left a transcript note in the file.
    disk.save(changed);
    disk.removeAudioAfterSavedReceipt(id, digest);
    EXPECT_FALSE(QFileInfo::exists(audio));
    disk.removeAudioAfterSavedReceipt(id, digest); // already gone: nothing to do
    // Removing the audio leaves the library itself unchanged.
    EXPECT_EQ(disk.read(), changed);
}
