/*
 * Drives TeacherStore through the edits a teacher makes to lessons: materials, attached files, the
 * e-mail draft, finished notes, and deleting or restoring. Each test writes a ledger to a
 * temporary disk, opens a store on it, calls an edit, then checks the return value or message and
 * the ledger, in several tests also against what the disk holds. EditsWork stands in for the
 * background work and records the history syncs the store asks for, while EditsStore lets a test
 * set which lesson is being recorded.
 */
#include "TeacherFixtures.h"

#include "Veltrane/Platform/Keychain.h"
#include "Veltrane/Teacher/TeacherMaterialCatalog.h"
#include "Veltrane/Teacher/TeacherStore.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

using namespace teacherfixtures;

namespace {

class EditsWork final : public TeacherLessonWork {
public:
    // The bool is formatted as a number, so an unforced sync is logged as "history force=0".
    void syncHistory(TeacherStore&, bool force) override { calls << QStringLiteral("history force=%1").arg(force); }
    bool isBusy(const QUuid& id) const override { return busy.count(id) > 0; }
    QStringList calls;
    std::set<QUuid> busy;
};

// A store whose lesson recorder can be set, as the recording work will.
class EditsStore final : public TeacherStore {
public:
    using TeacherStore::TeacherStore;
    // Makes the base class's setter callable from a test; passing nullopt ends the recording.
    void record(std::optional<QUuid> lessonID) { setRecording(lessonID, false); }
};

// The zero bytes go behind the encoded image, so a file can be brought to an exact size while its
// leading bytes remain a valid image.
QByteArray editsImage(const char* format, int padding = 0) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    bytes.append(QByteArray(padding, '\0'));
    return bytes;
}

QByteArray editsPng(int padding = 0) { return editsImage("PNG", padding); }

QByteArray editsPdf() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    painter.drawText(100, 100, QStringLiteral("Chart"));
    // The PDF is completed only when painting ends, so end() must come before the bytes are
    // returned.
    painter.end();
    return bytes;
}

// Finds a catalogue entry by the id derived from its key. An unknown key throws, so a renamed
// entry fails the test at once and with that key as the message.
const TeacherMaterial& editsCatalogue(const char* key) {
    const QUuid id = TeacherMaterialCatalog::stableID(QString::fromUtf8(key));
    for (const auto& m : TeacherMaterialCatalog::all())
        if (m.id == id)
            return m;
    throw std::runtime_error(key);
}

// The fake keychain is installed once the members exist and removed before they are destroyed, so
// the global pointer does not outlive it.
class TeacherLessonEditTest : public ::testing::Test {
protected:
    TeacherLessonEditTest() { Keychain::install(&keychain); }
    ~TeacherLessonEditTest() override { Keychain::install(nullptr); }

    FixedEnvironment environment;
    MemoryKeychain keychain;
    QTemporaryDir folder;
    // Must stay below folder, because members are initialised in the order of declaration and this
    // path is built from it.
    TeacherDisk disk{folder.path() + QStringLiteral("/VeltraneTeacher")};
    std::shared_ptr<EditsWork> work = std::make_shared<EditsWork>();

    // The ledger is saved before the store is built, so the store starts from what it reads on
    // disk. Waiting for the pairing keeps that asynchronous load from overlapping the edits. A
    // second call in the same test writes over the ledger of the first.
    std::unique_ptr<EditsStore> open(std::vector<TeacherLesson> lessons = {}) {
        TeacherLedger ledger;
        ledger.students = {student()};
        ledger.lessons = std::move(lessons);
        disk.save(ledger);
        auto store = std::make_unique<EditsStore>(disk, work);
        testsupport::await(store->pairingLoaded());
        return store;
    }

    // The file is closed as the function returns, so the whole content is on disk when the store
    // opens the path.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = folder.path() + QLatin1Char('/') + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
};

} // namespace

TEST_F(TeacherLessonEditTest, NextLessonMaterialsStopAtTwentyFourButALinkAlreadyThereMayComeAgain) {
    const auto store = open();
    // A lesson id of nullopt means the list kept for the next lesson, stored in the ledger as
    // pendingMaterials.
    for (int i = 0; i < 24; ++i)
        ASSERT_TRUE(store->setMaterial(material(i), std::nullopt, true));
    EXPECT_EQ(store->message(), "Added to lesson: C major scale");
    EXPECT_FALSE(store->setMaterial(material(24), std::nullopt, true));
    EXPECT_EQ(store->message(), "This lesson already has 24 materials.");
    // Same id and link as the fourth material but another title. It is accepted although the list
    // is full, because it replaces its entry: the count stays 24 and the entry moves to the end.
    TeacherMaterial again = material(3, QStringLiteral("Renamed"));
    ASSERT_TRUE(store->setMaterial(again, std::nullopt, true));
    const auto& list = *store->ledger().pendingMaterials;
    ASSERT_EQ(list.size(), 24u);
    EXPECT_EQ(list.back(), again);
    EXPECT_EQ(std::count_if(list.begin(), list.end(), [&](const auto& m) { return m.url == again.url; }), 1);
    EXPECT_TRUE(store->included(material(3), std::nullopt));
    EXPECT_TRUE(store->setMaterial(material(3), std::nullopt, false));
    // The list held the entry titled "Renamed", yet the message uses the title of the material
    // that was passed in. Matching does not depend on the title.
    EXPECT_EQ(store->message(), "Removed from lesson: C major scale");
    EXPECT_FALSE(store->included(material(3), std::nullopt));
    // Reading the disk again shows that each accepted change was saved and that refused ones left
    // no difference between file and memory.
    EXPECT_EQ(disk.read(), store->ledger());
}

TEST_F(TeacherLessonEditTest, AReadyLessonsMaterialsStopAtTwentyFourButALinkAlreadyThereMayComeAgain) {
    TeacherLesson ready = lesson(1);
    ready.state = teacherstate::ready;
    const auto store = open({ready});
    for (int i = 0; i < 24; ++i)
        ASSERT_TRUE(store->setMaterial(material(i), ready.id, true));
    EXPECT_FALSE(store->setMaterial(material(24), ready.id, true));
    EXPECT_EQ(store->message(), "This lesson already has 24 materials.");
    // The rule of the list for the next lesson holds here too: a link the lesson already has does
    // not count as a twenty-fifth material.
    EXPECT_TRUE(store->setMaterial(material(3, QStringLiteral("Renamed")), ready.id, true));
    ASSERT_EQ(store->ledger().lessons.at(0).materials.size(), 24u);
    EXPECT_EQ(disk.read(), store->ledger());
}

TEST_F(TeacherLessonEditTest, WhileRecordingOnlyTheRecordedLessonTakesMaterials) {
    TeacherLesson recording = lesson(1);
    recording.state = teacherstate::recording;
    recording.materials = {material(1)};
    const auto store = open({recording});
    store->record(recording.id);
    EXPECT_EQ(store->currentMaterials(), std::vector{material(1)});
    // Even a removal is refused while recording if it names no lesson, since the list the teacher
    // had open now belongs to the recorded lesson.
    EXPECT_FALSE(store->setMaterial(material(1), std::nullopt, false));
    EXPECT_EQ(store->message(), "A recording has started. Reopen its lesson materials to make changes.");
    EXPECT_TRUE(store->setMaterial(material(2), recording.id, true));
    EXPECT_EQ(store->currentMaterials(), (std::vector{material(1), material(2)}));
    store->record(std::nullopt);
    // With the recording over, the current list is the one for the next lesson again, and nothing
    // was put there.
    EXPECT_TRUE(store->currentMaterials().empty());
}

TEST_F(TeacherLessonEditTest, ALessonThatProcessesOrWaitsForItsReceiptKeepsItsMaterials) {
    TeacherLesson processing = lesson(1);
    processing.state = teacherstate::processing;
    TeacherLesson unreceipted = savedLesson(2);
    // The result is saved but its cleanup is still pending; that flag is enough to block material
    // edits and gives a message of its own.
    unreceipted.cleanupPending = true;
    const auto store = open({processing, unreceipted});
    EXPECT_FALSE(store->setMaterial(material(1), processing.id, true));
    EXPECT_EQ(store->message(), "This lesson is processing. Review its materials when the wrap-up is saved.");
    EXPECT_FALSE(store->setMaterial(material(1), unreceipted.id, true));
    EXPECT_EQ(store->message(), "Wait for the saved lesson receipt before editing materials.");
    // The id belongs to no lesson in the ledger, so the lookup fails before any rule about state
    // applies.
    EXPECT_FALSE(store->setMaterial(material(1), testsupport::uuid(999), true));
    EXPECT_EQ(store->message(), "Lesson not found.");
}

TEST_F(TeacherLessonEditTest, SavedWrapUpsTakeMaterialsWithTheirDiagrams) {
    TeacherLesson saved = savedLesson(1);
    const TeacherMaterial scale = editsCatalogue("scale.0.Major.0");
    const TeacherMaterial circle = editsCatalogue("circle");
    saved.result->materials = {scale};
    const auto store = open({saved});

    // Removing and adding back a result material draws nothing new.
    ASSERT_TRUE(store->setMaterial(scale, saved.id, false));
    // Removing a material that came with the result only notes its id as omitted. Adding it back
    // clears the note, which leaves an empty list and not an absent one.
    EXPECT_EQ(store->ledger().lessons[0].omittedMaterialIDs, std::vector{scale.id});
    EXPECT_FALSE(store->included(scale, saved.id));
    ASSERT_TRUE(store->setMaterial(scale, saved.id, true));
    EXPECT_EQ(store->ledger().lessons[0].omittedMaterialIDs, std::vector<QUuid>{});
    EXPECT_FALSE(store->ledger().lessons[0].addedDiagrams);

    // A new catalogue material comes with its drawing.
    ASSERT_TRUE(store->setMaterial(circle, saved.id, true)) << store->messageText().toStdString();
    EXPECT_EQ(store->message(), "Added to lesson: Circle of fifths");
    const TeacherLesson& lesson = store->ledger().lessons[0];
    EXPECT_EQ(lesson.addedMaterials, std::vector{circle});
    ASSERT_TRUE(lesson.addedDiagrams);
    ASSERT_EQ(lesson.addedDiagrams->size(), 1u);
    const TeacherDiagramAttachment& drawn = lesson.addedDiagrams->front();
    EXPECT_EQ(drawn.materialID, circle.id);
    // The file name is built from the material's id in upper case, without braces.
    EXPECT_EQ(drawn.filename, "Lesson-" + circle.id.toString(QUuid::WithoutBraces).toUpper() + ".png");
    EXPECT_EQ(QImage::fromData(drawn.png(), "PNG").width(), 1200);
    EXPECT_TRUE(store->included(circle, saved.id));
    EXPECT_EQ(disk.read(), store->ledger());

    // A diagram the app would not draw is refused.
    TeacherMaterial forged = editsCatalogue("circle");
    // The changed caption no longer fits the drawing the catalogue gives. The forged material
    // takes the link, id and title of another entry, so that it is not simply the circle already
    // added above.
    forged.diagram->caption = QStringLiteral("Something else");
    forged.url = editsCatalogue("scale.0.Major.1").url;
    forged.id = editsCatalogue("scale.0.Major.1").id;
    forged.title = QStringLiteral("C Dorian");
    EXPECT_FALSE(store->setMaterial(forged, saved.id, true));
    EXPECT_EQ(store->message(), "This material could not be added with its diagram.");
}

TEST_F(TeacherLessonEditTest, AWrapUpShowingTwentyFourMaterialsTakesNoNewDrawing) {
    TeacherLesson saved = savedLesson(1);
    // These materials belong to the saved result and not to the added ones, yet they count towards
    // the limit. The refusal comes with the diagram message, not with the one about 24 materials.
    for (int i = 0; i < 24; ++i)
        saved.result->materials.push_back(material(i));
    const auto store = open({saved});
    EXPECT_FALSE(store->setMaterial(editsCatalogue("circle"), saved.id, true));
    EXPECT_EQ(store->message(), "This material could not be added with its diagram.");
}

TEST_F(TeacherLessonEditTest, AttachedChartsAreCheckedByNameAndContent) {
    const TeacherLesson l = lesson(1);
    const auto store = open({l});
    const QString chooseReadable = QStringLiteral("Choose a readable PDF, PNG or JPEG chart.");
    // The stand-in for Qt's PDF image plugin is linked in: a plugin that reads PDFs as pictures.
    ASSERT_FALSE(QImage::fromData(editsPdf()).isNull());
    // The extension, in any case, sets the MIME type, and the content must be of an accepted kind.
    // So PNG bytes named photo.JPG are kept as image/jpeg, while BMP or PPM bytes are refused
    // under a picture name, and a file without an extension is refused whatever it holds.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* expected; // MIME type, or nullptr for a refusal
    } cases[] = {
        {"chart.pdf", editsPdf(), "application/pdf"},
        {"scan.png", editsPng(), "image/png"},
        {"photo.JPG", editsPng(), "image/jpeg"},
        {"pdf-as.png", editsPdf(), nullptr},
        {"pdf-as.jpg", editsPdf(), nullptr},
        {"bitmap.png", editsImage("BMP"), nullptr},
        {"pixmap.jpeg", editsImage("PPM"), nullptr},
        {"noextension", editsPng(), nullptr},
        {"broken.pdf", QByteArray("%PDF-1.4 nothing else"), nullptr},
    };
    for (const auto& c : cases) {
        const bool kept = store->attachFile(file(QString::fromUtf8(c.name), c.bytes), l.id);
        EXPECT_EQ(kept, c.expected != nullptr) << c.name;
        if (!c.expected) {
            EXPECT_EQ(store->message(), chooseReadable) << c.name;
            continue;
        }
        EXPECT_EQ(store->message(), "Attached to lesson: " + QString::fromUtf8(c.name));
        const TeacherFileAttachment& a = store->ledger().lessons[0].files->back();
        EXPECT_EQ(a.mimeType, c.expected) << c.name;
        EXPECT_EQ(a.filename, c.name);
        // The recorded size is that of the bytes read, and the stored copy must match the source
        // byte for byte.
        EXPECT_EQ(a.byteCount, c.bytes.size());
        EXPECT_EQ(testsupport::readFile(disk.attachmentPath(l.id, a)), c.bytes) << c.name;
    }
    EXPECT_FALSE(store->attachFile(folder.path() + "/missing.png", l.id));
    EXPECT_FALSE(store->attachFile(file("x.png", editsPng()), testsupport::uuid(999)));
    EXPECT_EQ(store->message(), "Lesson not found.");

    // Taken as a copy, since removeFile changes the list that a reference would point into.
    const TeacherFileAttachment first = store->ledger().lessons[0].files->front();
    store->removeFile(first, l.id);
    // Three of the cases above were accepted, so two remain after one removal. The stored copy
    // must go from the disk as well, or it would stay behind with no record.
    EXPECT_EQ(store->ledger().lessons[0].files->size(), 2u);
    EXPECT_FALSE(QFileInfo::exists(disk.attachmentPath(l.id, first)));
}

TEST_F(TeacherLessonEditTest, FileLimitsPerFileAndPerLesson) {
    const TeacherLesson l = lesson(1);
    const auto store = open({l});
    const QString limits =
        QStringLiteral("Choose a file under 10 MB. A lesson can hold up to 20 MB of attached charts and images.");
    // The padding is the target size less the size of the bare PNG, so this file has exactly
    // 10,000,000 bytes. The next one has a single byte more and is refused, which fixes the limit
    // as inclusive.
    const QString big = file("big.png", editsPng(10'000'000 - editsPng().size()));
    EXPECT_FALSE(store->attachFile(file("over.png", editsPng(10'000'001 - editsPng().size())), l.id));
    EXPECT_EQ(store->message(), limits);
    // An empty file gets the same message as one that is too large.
    EXPECT_FALSE(store->attachFile(file("empty.png", QByteArray()), l.id));
    EXPECT_EQ(store->message(), limits);
    ASSERT_TRUE(store->attachFile(big, l.id));
    ASSERT_TRUE(store->attachFile(big, l.id)) << "exactly 20,000,000 bytes in all";
    // The lesson is already full to the byte, so even a tiny image goes over the total.
    EXPECT_FALSE(store->attachFile(file("one.png", editsPng()), l.id));
    EXPECT_EQ(store->message(), limits);

    const TeacherLesson other = lesson(2);
    const auto second = open({other});
    // Ten tiny files stay far below the byte limits, so the refusal of the eleventh can only come
    // from the number of files.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(second->attachFile(file(QStringLiteral("f%1.png").arg(i), editsPng()), other.id));
    EXPECT_FALSE(second->attachFile(file("eleventh.png", editsPng()), other.id));
    EXPECT_EQ(second->message(), limits);
}

TEST_F(TeacherLessonEditTest, AnAttachmentTheLibraryCannotRecordLeavesNoFile) {
    const TeacherLesson l = lesson(1);
    const auto store = open({l});
    // Only the rename that puts the library file in place fails. Other renames go through, so the
    // chart itself can be stored first and then has to be taken back. The error lasts until this
    // object goes out of scope.
    const common::files::InjectedFaults faults([](common::files::FileCall call, const QString& path) {
        return call == common::files::FileCall::rename && path.endsWith("Teacher-library.json") ? ENOSPC : 0;
    });
    EXPECT_FALSE(store->attachFile(file("scan.png", editsPng()), l.id));
    EXPECT_EQ(store->message(), qt_error_string(ENOSPC));
    const QDir lessonFiles(disk.root() + "/LessonFiles/" + l.id.toString(QUuid::WithoutBraces));
    // Hidden files are listed too, so a leftover temporary file with a leading dot would also be
    // noticed.
    EXPECT_TRUE(lessonFiles.entryList(QDir::Files | QDir::Hidden).isEmpty());
    // The ledger in memory must fall back as well; otherwise it would name an attachment that
    // neither the library nor the folder has.
    EXPECT_FALSE(store->ledger().lessons[0].files);
}

TEST_F(TeacherLessonEditTest, TheDraftTakesTheDefaultSubjectUntilTheTeacherChoosesOne) {
    TeacherLesson saved = savedLesson(1);
    saved.result->emailSubject = QStringLiteral("From the Mac");
    TeacherLesson bare = lesson(2);
    const auto store = open({saved, bare});

    // Passing nullopt leaves that field unedited. As the lesson had no local draft yet, the stored
    // subject is replaced by the default for its date.
    store->updateDraft(saved.id, std::nullopt, QStringLiteral("My body"));
    const TeacherLesson* l = &store->ledger().lessons[0];
    EXPECT_EQ(l->result->emailSubject, "3/4 wrap-up") << "a first edit refreshes the subject";
    EXPECT_EQ(l->result->emailBody, "My body");
    EXPECT_EQ(l->editedEmailBody, "My body");
    EXPECT_EQ(l->hasLocalDraft, true);

    store->updateDraft(saved.id, QStringLiteral("Scales"), std::nullopt);
    // An update that changes nothing still runs the subject rule, which makes it a probe for
    // whether the chosen subject is kept.
    store->updateDraft(saved.id, std::nullopt, std::nullopt);
    // Looked up again because the updates may have replaced the lesson the earlier pointer
    // referred to.
    l = &store->ledger().lessons[0];
    EXPECT_EQ(l->result->emailSubject, "Scales") << "a chosen subject stays";
    store->updateDraft(saved.id, QStringLiteral("Your lesson wrap-up"), std::nullopt);
    store->updateDraft(saved.id, std::nullopt, std::nullopt);
    EXPECT_EQ(store->ledger().lessons[0].result->emailSubject, "3/4 wrap-up") << "the generic subject is refreshed";

    // Without a result there is nowhere to keep a subject, so it is dropped without creating a
    // result. The body is kept on the lesson itself, and the lesson still counts as having a
    // draft.
    store->updateDraft(bare.id, QStringLiteral("Ignored"), QStringLiteral("Body"));
    EXPECT_FALSE(store->ledger().lessons[1].result);
    EXPECT_EQ(store->ledger().lessons[1].editedEmailBody, "Body");
    EXPECT_EQ(store->ledger().lessons[1].hasLocalDraft, true);

    store->updateDraft(testsupport::uuid(999), std::nullopt, QStringLiteral("x"));
    EXPECT_EQ(store->message(), "Draft edit could not be saved. Lesson not found.");
}

TEST_F(TeacherLessonEditTest, FinishedNotesWithinTheirLimits) {
    TeacherLesson saved = savedLesson(1);
    // Set so that the end of the test can see it cleared; the refused cases and a successful edit
    // start from a lesson that has an edited body.
    saved.editedEmailBody = QStringLiteral("Old body");
    TeacherLesson unreceipted = savedLesson(2);
    unreceipted.cleanupPending = true;
    const auto store = open({saved, unreceipted, lesson(3)});
    const QString check = QStringLiteral("Check the notes and checklist before saving.");
    const QString ten = QStringLiteral("0123456789");
    // Each row sits at a limit. The wrap-up is measured after trimming, so "  123456789 \n" counts
    // as nine characters and fails where ten pass. Steps are not trimmed: a single space is
    // accepted, an empty string is not. Twenty-four steps of 2,000 characters pass, while one more
    // step or one more character fails.
    const struct {
        const char* name;
        QUuid lesson;
        QString wrapUp;
        QStringList steps;
        QString notes;
        bool kept;
    } cases[] = {
        {"nine after trimming", saved.id, "  123456789 \n", {}, "", false},
        {"ten", saved.id, ten, {}, "", true},
        {"an empty step", saved.id, ten, {""}, "", false},
        {"a blank step", saved.id, ten, {" "}, "", true},
        {"a step of 2001", saved.id, ten, {QString(2001, 'a')}, "", false},
        {"24 steps of 2000", saved.id, ten, QStringList(24, QString(2000, 'a')), "", true},
        {"25 steps", saved.id, ten, QStringList(25, "a"), "", false},
        {"notes of 20001", saved.id, ten, {}, QString(20001, 'n'), false},
        {"wrap-up of 20001", saved.id, QString(20001, 'w'), {}, "", false},
        {"receipt pending", unreceipted.id, ten, {}, "", false},
        {"no result", testsupport::uuid(103), ten, {}, "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(store->editCompletedNotes(c.lesson, c.wrapUp, c.steps, c.notes), c.kept) << c.name;
        // A refusal has the same message whatever its cause, including a pending receipt or a
        // lesson without a result.
        if (!c.kept) {
            EXPECT_EQ(store->message(), check) << c.name;
        }
    }
    ASSERT_TRUE(store->editCompletedNotes(saved.id, "  Edited wrap-up text ", {"Step"}, "Private"));
    const TeacherLesson& l = store->ledger().lessons[0];
    // Trimming serves the length check only; the text is stored with its spaces as typed.
    EXPECT_EQ(l.editedWrapUp, "  Edited wrap-up text ");
    EXPECT_EQ(l.editedPracticeSteps, QStringList{"Step"});
    EXPECT_EQ(l.editedPrivateNotes, "Private");
    EXPECT_FALSE(l.editedEmailBody) << "the e-mail is composed again from the edited notes";
}

TEST_F(TeacherLessonEditTest, DeletingAndRestoringMarkAnOperationForTheMac) {
    const TeacherLesson saved = savedLesson(1), busy = savedLesson(2);
    const auto store = open({saved, busy});
    work->busy.insert(busy.id);
    // The second argument is true to restore and false to delete. A lesson the work object reports
    // as busy must stay unarchived.
    store->archiveLesson(busy.id, false);
    EXPECT_EQ(store->message(), "Finish processing or recording before deleting this lesson.");
    EXPECT_FALSE(store->ledger().lessons[1].archivedAt);

    store->archiveLesson(saved.id, false);
    const auto firstOperation = store->ledger().lessons[0].pendingArchiveOperation;
    // An exact comparison of times works because the environment's virtual clock does not advance
    // by itself between the two calls.
    EXPECT_EQ(store->ledger().lessons[0].archivedAt, TeacherDate::now());
    ASSERT_TRUE(firstOperation);
    store->archiveLesson(saved.id, true);
    EXPECT_FALSE(store->ledger().lessons[0].archivedAt);
    // Restoring gets an operation id of its own, so it cannot be taken for the deletion before it.
    EXPECT_NE(store->ledger().lessons[0].pendingArchiveOperation, firstOperation);
    EXPECT_TRUE(store->ledger().lessons[0].pendingArchiveOperation);
    // Events are processed before the calls are counted, so queued syncs are included. Two entries
    // are expected, one for the deletion and one for the restoring; the refused deletion asks for
    // none.
    QCoreApplication::processEvents();
    EXPECT_EQ(work->calls, (QStringList{"history force=0", "history force=0"}));
}
