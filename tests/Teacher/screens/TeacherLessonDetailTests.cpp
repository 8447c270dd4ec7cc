// The lesson wrap-up detail, driven by objectName on a real session and a teacher library of
// its own: the review notices, the status layout and its processing, the result layout with
// materials, diagrams and earlier versions, the e-mail draft written through on every change,
// attached files with the missing-file check, and the mail composer's message.

#include "Teacher/screens/TeacherReviewFixture.h"
#include "support/DrawnText.h"
#include "support/MailClientReader.h"
#include "support/StrictMailReader.h"

#include "Veltrane/Lessons/ZaveSharedLesson.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Teacher/screens/TeacherLessonDetailModel.h"

#include <QBuffer>
#include <QScopeGuard>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <map>
#include <string>

using namespace teacherreview;
using namespace teacherfixtures;

namespace {

// Has no SetUp of its own: each test builds its ledger, opens it as the library and then calls
// showDetail. The order matters, since the page receives only a lesson id.
class LessonDetail : public TeacherReviewTest {
protected:
    // May be called again within a test, to show another lesson or to show the same one after a
    // setting has changed.
    void showDetail(const QUuid& lessonID) {
        show(QStringLiteral("TeacherLessonDetail { lessonID: \"%1\" }").arg(idText(lessonID)));
    }
    // Draws a plain 40 by 20 picture and stores it as Base64 PNG text. The same arguments give the
    // same id, name and picture, so tests can call it again to get the expected bytes.
    // `materialID` need not belong to a material of the lesson.
    static TeacherDiagramAttachment diagramFor(const QUuid& materialID, int n) {
        QImage image(40, 20, QImage::Format_ARGB32);
        image.fill(Qt::darkGreen);
        QByteArray png;
        QBuffer buffer(&png);
        // The buffer has to be open for writing before the image is saved into it.
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return {testsupport::uuid(500 + n), materialID, QStringLiteral("diagram-%1.png").arg(n),
                QString::fromLatin1(png.toBase64())};
    }
    // A small PNG chart, as a teacher attaches one.
    QString chartPath() {
        // The file always gets the same name in the test's own folder, so a caller can ignore the
        // returned path and pick chart.png there.
        const QString path = tmp.path() + QStringLiteral("/chart.png");
        QImage chart(30, 30, QImage::Format_RGB32);
        chart.fill(Qt::white);
        chart.save(path, "PNG");
        return path;
    }
};

TEST_F(LessonDetail, StatusLayoutShowsTheNoticesTranscriptAndStartsProcessing) {
    TeacherLedger ledger;
    ledger.students = {student()};
    TeacherLesson l = lesson(1);
    l.state = teacherstate::queued;
    l.message = QStringLiteral("Transcription was interrupted. Recording retained; retry when ready.");
    l.recordingNeedsReview = true;
    // The position is in seconds: 754.9 is 12 minutes and 34.9 seconds and shows as 12:34, with
    // the fraction dropped. From 15:12:00 to 15:12:45 gives the 0:45.
    TeacherRecordingGap closed{testsupport::uuid(61), 754.9, date("2026-03-04T15:12:00Z"), date("2026-03-04T15:12:45Z")};
    // This gap ends a minute before it starts, as a clock set back could make it. Its length must
    // show as 0:00 and not as a negative time.
    TeacherRecordingGap backwards{testsupport::uuid(62), 800, date("2026-03-04T15:20:00Z"), date("2026-03-04T15:19:00Z")};
    // A gap without an end has no length to show, so its line says that the microphone is paused.
    TeacherRecordingGap open{testsupport::uuid(63), 900, date("2026-03-04T15:30:00Z"), std::nullopt};
    l.recordingGaps = std::vector<TeacherRecordingGap>{closed, backwards, open};
    TeacherDeviceTranscript t;
    t.text = QStringLiteral("Play the F major scale slowly.");
    // An incomplete transcript is what brings up the partial transcript line expected below.
    t.complete = false;
    t.recognitionNotes = QStringList{QStringLiteral("Speech was quiet from 3:10 to 3:40.")};
    l.deviceTranscript = t;
    l.materials = {material(1, QStringLiteral("F major scale"))};
    ledger.lessons = {l};
    openLibrary(ledger);
    showDetail(l.id);

    EXPECT_EQ(text(QStringLiteral("teacher.lessonDetail.title")), QStringLiteral("Lesson wrap-up"));
    EXPECT_EQ(text(QStringLiteral("teacher.gap.0")), QStringLiteral("After 12:34: 0:45 not recorded"));
    EXPECT_EQ(text(QStringLiteral("teacher.gap.1")), QStringLiteral("After 13:20: 0:00 not recorded"));
    EXPECT_EQ(text(QStringLiteral("teacher.gap.2")), QStringLiteral("After 15:00: microphone paused"));
    EXPECT_FALSE(shows(QStringLiteral("teacher.recordingReview"))) << "the gaps section stands in for it";
    EXPECT_TRUE(allText(QStringLiteral("teacher.transcriptReview")).contains(QStringLiteral("Speech was quiet")));
    EXPECT_EQ(text(QStringLiteral("teacher.lessonMessage")), *l.message);
    EXPECT_EQ(text(QStringLiteral("teacher.status")), QStringLiteral("Local processing: queued"));
    EXPECT_TRUE(shows(QStringLiteral("teacher.material.") + idText(material(1).id)));
    EXPECT_TRUE(allText(QStringLiteral("teacher.savedTranscript"))
                    .contains(QStringLiteral("Partial transcript · recording retained")));
    // The lesson has no result yet, so neither the notes editor nor the e-mail draft is offered.
    EXPECT_FALSE(shows(QStringLiteral("teacher.editCompleted")));
    EXPECT_FALSE(shows(QStringLiteral("teacher.emailDraft")));
    screenshots(QStringLiteral("lesson-status"));

    ASSERT_TRUE(enabled(QStringLiteral("teacher.process")));
    tap(QStringLiteral("teacher.process"));
    // `work` keeps the ids of the lessons handed over for processing, so the tap can be checked
    // without a transcription running.
    ASSERT_EQ(work->processed.size(), 1u);
    EXPECT_EQ(work->processed.front(), l.id);
}

TEST_F(LessonDetail, RecordingReviewShowsOnlyWithoutGapsAndCleanupSaysWhatWasKept) {
    TeacherLedger ledger;
    ledger.students = {student()};
    TeacherLesson reviewed = savedLesson(1);
    reviewed.recordingNeedsReview = true;
    // A list that is set but empty counts as no gaps, so the general notice shows in place of the
    // gaps section.
    reviewed.recordingGaps = std::vector<TeacherRecordingGap>{};
    reviewed.audioDeleted = true;
    TeacherLesson withTranscript = savedLesson(2);
    withTranscript.audioDeleted = true;
    // The two lessons differ here: both have lost their recording, but this one keeps a
    // transcript, and that decides which clean-up sentence is shown.
    withTranscript.deviceTranscript = TeacherDeviceTranscript{};
    withTranscript.deviceTranscript->recognitionNotes = QStringList{};
    ledger.lessons = {reviewed, withTranscript};
    openLibrary(ledger);

    showDetail(reviewed.id);
    EXPECT_TRUE(allText(QStringLiteral("teacher.recordingReview")).contains(QStringLiteral("Recording stopped unexpectedly.")));
    EXPECT_EQ(text(QStringLiteral("teacher.cleanup.saved")),
              QStringLiteral("Recording deleted after saved wrap-up and email draft."));
    showDetail(withTranscript.id);
    EXPECT_FALSE(shows(QStringLiteral("teacher.recordingReview")));
    EXPECT_FALSE(shows(QStringLiteral("teacher.transcriptReview"))) << "an empty list of notes shows no section";
    EXPECT_EQ(text(QStringLiteral("teacher.cleanup.saved")),
              QStringLiteral("Recording deleted after saving the transcript on this device."));
}

TEST_F(LessonDetail, ResultLayoutShowsTheWrapUpMaterialsDiagramsAndVersions) {
    TeacherLedger ledger;
    ledger.students = {student()};
    TeacherLesson l = savedLesson(1);
    l.result->practiceSteps = {QStringLiteral("Scale at 80 BPM"), QStringLiteral("Barre chord changes")};
    l.result->materials = {material(1, QStringLiteral("C major scale")), material(2, QStringLiteral("G major scale"))};
    l.result->materialWarnings = QStringList{QStringLiteral("Check the fingering of the G major scale.")};
    // The second diagram names a material id that the lesson does not have. It must still be
    // shown, under the general title checked below.
    l.result->diagrams = std::vector<TeacherDiagramAttachment>{diagramFor(material(1).id, 1),
                                                               diagramFor(testsupport::uuid(999), 2)};
    // Copied once the result is complete, then given its own wrap-up and notes, so the earlier
    // version can be told from the current one by its text.
    TeacherResult earlier = *l.result;
    earlier.wrapUp = QStringLiteral("First take on the wrap-up.");
    earlier.privateNotes = QStringLiteral("Earlier notes.");
    l.priorResults = std::vector<TeacherResult>{earlier};
    // Switches off the second material, which the page must go on listing.
    l.omittedMaterialIDs = std::vector<QUuid>{material(2).id};
    l.cleanupPending = true;
    ledger.lessons = {l};
    openLibrary(ledger);
    showDetail(l.id);

    EXPECT_EQ(text(QStringLiteral("teacher.wrapUp")), QStringLiteral("Great work on barre chords today."));
    EXPECT_EQ(text(QStringLiteral("teacher.practiceStep.0")), QStringLiteral("Scale at 80 BPM"));
    EXPECT_EQ(text(QStringLiteral("teacher.practiceStep.1")), QStringLiteral("Barre chord changes"));
    EXPECT_TRUE(allText(QStringLiteral("teacher.material.reviewWarnings")).contains(QStringLiteral("Check the fingering")));
    EXPECT_TRUE(shows(QStringLiteral("teacher.material.") + idText(material(2).id)))
        << "a material switched off stays listed";
    EXPECT_EQ(allText(QStringLiteral("teacher.diagram.") + idText(material(1).id)), QStringLiteral("C major scale"));
    EXPECT_EQ(allText(QStringLiteral("teacher.diagram.") + idText(testsupport::uuid(999))),
              QStringLiteral("Practice diagram"));
    // Each diagram's picture is drawn, from the page's first frame on.
    for (const QUuid& id : {material(1).id, testsupport::uuid(999)}) {
        QQuickItem* diagram = must(QStringLiteral("teacher.diagram.") + idText(id));
        ASSERT_NE(diagram, nullptr);
        // childItems() gives direct children only, so the picture must sit directly inside the
        // diagram's item for the search by class name to find it.
        const QList<QQuickItem*> parts = diagram->childItems();
        const auto picture = std::find_if(parts.begin(), parts.end(),
                                          [](QQuickItem* p) { return p->inherits("TeacherDiagramImage"); });
        // Fatal, because the iterator is dereferenced next.
        ASSERT_NE(picture, parts.end());
        // The 40 by 20 size comes from diagramFor and shows that the stored text was decoded back
        // into the picture.
        EXPECT_EQ((*picture)->property("image").value<QImage>().size(), QSize(40, 20));
        EXPECT_GT((*picture)->height(), 0);
    }
    EXPECT_EQ(text(QStringLiteral("teacher.privateNotes")), QStringLiteral("Left hand tension."));
    EXPECT_FALSE(enabled(QStringLiteral("teacher.regenerate"))) << "disabled while the clean-up waits";
    tap(QStringLiteral("teacher.previousVersions"));
    EXPECT_EQ(allText(QStringLiteral("teacher.previousVersion.0")),
              QStringLiteral("Version 1\nFirst take on the wrap-up.\nEarlier notes."));
    EXPECT_EQ(text(QStringLiteral("teacher.emailTo")), QStringLiteral("To: ada@example.com"));
    EXPECT_EQ(text(QStringLiteral("teacher.emailSubject")), QStringLiteral("3/4 wrap-up"))
        << "the default subject while the lesson has no local draft";
    EXPECT_FALSE(shows(QStringLiteral("teacher.status")));
    screenshots(QStringLiteral("lesson-result"));
}

TEST_F(LessonDetail, RegenerateAsksFirstAndHandsTheLessonToTheStore) {
    TeacherLedger ledger;
    ledger.students = {student()};
    TeacherLesson l = savedLesson(1);
    ledger.lessons = {l};
    openLibrary(ledger);
    showDetail(l.id);
    tap(QStringLiteral("teacher.regenerate"));
    ASSERT_TRUE(shows(QStringLiteral("teacher.regenerateDialog.regenerate")));
    tap(QStringLiteral("teacher.regenerateDialog.cancel"));
    // Cancelling must hand over nothing. With the list still empty here, the single entry found at
    // the end can only come from the second, confirmed request.
    EXPECT_TRUE(work->regenerated.empty());
    tap(QStringLiteral("teacher.regenerate"));
    tap(QStringLiteral("teacher.regenerateDialog.regenerate"));
    ASSERT_EQ(work->regenerated.size(), 1u);
    EXPECT_EQ(work->regenerated.front(), std::make_pair(l.id, false));
}

TEST_F(LessonDetail, TheDraftIsSavedOnEveryChange) {
    TeacherLedger ledger;
    ledger.students = {student()};
    TeacherLesson l = savedLesson(1);
    ledger.lessons = {l};
    openLibrary(ledger);
    showDetail(l.id);

    replace(QStringLiteral("teacher.emailSubject"), QStringLiteral("Week 3"));
    // No save button is tapped in this test. The two fields go to different places: the subject
    // into the result, with hasLocalDraft set, and the body into editedEmailBody.
    EXPECT_EQ(lessonOnDisk(l.id).result->emailSubject, QStringLiteral("Week 3"));
    EXPECT_EQ(lessonOnDisk(l.id).hasLocalDraft, true);
    replace(QStringLiteral("teacher.emailBody"), QStringLiteral("Hi Ada"));
    EXPECT_EQ(lessonOnDisk(l.id).editedEmailBody, QStringLiteral("Hi Ada"));
    // Writing the body must not set the subject back to its default.
    EXPECT_EQ(text(QStringLiteral("teacher.emailSubject")), QStringLiteral("Week 3"));
}

// A material's link is a whole lesson encoded: the draft shows the material's name in its place,
// the link stays behind it in what is saved, and a name the teacher deletes takes its link along.
TEST_F(LessonDetail, TheDraftShowsEachMaterialByNameWithItsLinkBehindIt) {
    TeacherLedger ledger;
    ledger.students = {student()};
    TeacherLesson l = savedLesson(1);
    TeacherMaterial scale = material(1, QStringLiteral("C major scale"));
    TeacherMaterial chords = material(2, QStringLiteral("Barre chords"));
    // The links get different letters and lengths, so that one put in the other's place would not
    // go unnoticed.
    scale.url += QString(600, QLatin1Char('A'));
    chords.url += QString(900, QLatin1Char('B'));
    l.result->materials = {scale, chords};
    const QString body = QStringLiteral("Hi Ada,\n\nC major scale\n") + scale.url + QStringLiteral("\n\nBarre chords\n")
                         + chords.url;
    l.result->emailBody = body;
    ledger.lessons = {l};
    openLibrary(ledger);
    showDetail(l.id);

    // Only the link lines change. Each becomes a bracketed label with the material's name, while
    // the name the body already had on the line above stays.
    const QString shown = QStringLiteral("Hi Ada,\n\nC major scale\n[Open C major scale in Veltrane]\n\n"
                                         "Barre chords\n[Open Barre chords in Veltrane]");
    EXPECT_EQ(text(QStringLiteral("teacher.emailBody")), shown);

    tap(QStringLiteral("teacher.emailBody"));
    // Moves the cursor behind the last label, since the tap may have put it in the middle of one.
    QTest::keyClick(&scene->window(), Qt::Key_End, Qt::ControlModifier);
    // Each character travels as the event's text with no particular key, so the typing does not
    // depend on a keyboard layout.
    for (const QChar c : QStringLiteral(" See you Tuesday."))
        QTest::sendKeyEvent(QTest::Click, &scene->window(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    scene->settle();
    // What is saved has both full links back in place of their labels, followed by the typed
    // words.
    EXPECT_EQ(lessonOnDisk(l.id).editedEmailBody, body + QStringLiteral(" See you Tuesday."));
    EXPECT_EQ(text(QStringLiteral("teacher.emailBody")), shown + QStringLiteral(" See you Tuesday."));

    replace(QStringLiteral("teacher.emailBody"), QStringLiteral("Hi Ada,\n[Open Barre chords in Veltrane]"));
    // The second material's label now comes first and still yields that material's link, so labels
    // are matched by name and not by position. The other link went with its label.
    EXPECT_EQ(lessonOnDisk(l.id).editedEmailBody, QStringLiteral("Hi Ada,\n") + chords.url);
}

TEST_F(LessonDetail, AttachedFilesAreCheckedBeforeTheComposerOpensWithTheMessage) {
    TeacherLedger ledger;
    ledger.students = {student()};
    TeacherLesson l = savedLesson(1);
    l.result->materials = {material(1, QStringLiteral("C major scale"))};
    // The angle brackets and the ampersand are there to see that the body's text is escaped in the
    // HTML message.
    l.result->emailBody = QStringLiteral("Hi Ada,\n<practice> & ") + material(1).url;
    l.result->diagrams = std::vector<TeacherDiagramAttachment>{diagramFor(material(1).id, 1)};
    ledger.lessons = {l};
    openLibrary(ledger);
    // The spaces and the newline around the address must be gone from the From line and from the
    // message.
    settings->setText(QStringLiteral("teacher.preferredSender"), QStringLiteral("  teacher@example.com \n"));
    showDetail(l.id);
    // The model is needed for the refused file below, which is handed to it directly and not
    // through the dialog.
    auto* model = qobject_cast<TeacherLessonDetailModel*>(scene->root()->property("model").value<QObject*>());
    ASSERT_NE(model, nullptr);

    // The file dialog hands over the file the teacher picked in it.
    tap(QStringLiteral("teacher.attachFile"));
    QObject* chooser = testsupport::findPopup(scene->window().contentItem(), QStringLiteral("teacher.attachChooser.dialog"));
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(chooser->property("visible").toBool());
    EXPECT_EQ(text(QStringLiteral("fileDialog.accept")), QStringLiteral("Open"));
    // Called for the file it writes, which has to exist before the dialog lists the folder.
    chartPath();
    replace(QStringLiteral("fileDialog.path"), tmp.path() + QStringLiteral("\n"));
    tap(QStringLiteral("fileDialog.entry.chart.png"));
    tap(QStringLiteral("fileDialog.accept"));
    EXPECT_FALSE(chooser->property("visible").toBool());
    ASSERT_TRUE(lessonOnDisk(l.id).files.has_value());
    ASSERT_EQ(lessonOnDisk(l.id).files->size(), 1u);
    // A copy, because the id and the path derived from it are still needed after the stored file
    // has been deleted.
    const TeacherFileAttachment file = lessonOnDisk(l.id).files->front();
    EXPECT_EQ(text(QStringLiteral("teacher.file.") + idText(file.id)), QStringLiteral("chart.png"));
    EXPECT_EQ(accessible(QStringLiteral("teacher.file.remove.") + idText(file.id)), QStringLiteral("Remove chart.png"));

    // A refused file shows the store's reason.
    const QString empty = tmp.path() + QStringLiteral("/empty.png");
    // Opening for writing creates the file, and the temporary object closes it at the end of the
    // statement. The result has no bytes and is refused with the same sentence as a file that is
    // too big.
    QFile(empty).open(QIODevice::WriteOnly);
    model->attachFile(QUrl::fromLocalFile(empty));
    scene->settle();
    EXPECT_EQ(text(QStringLiteral("teacher.fileError")),
              QStringLiteral("Choose a file under 10 MB. A lesson can hold up to 20 MB of attached charts and images."));

    tap(QStringLiteral("teacher.reviewInMail"));
    ASSERT_TRUE(shows(QStringLiteral("teacher.mail.open")));
    EXPECT_EQ(text(QStringLiteral("teacher.mail.to")), QStringLiteral("To: ada@example.com"));
    EXPECT_EQ(text(QStringLiteral("teacher.mail.from")), QStringLiteral("From: teacher@example.com"));
    // The attachments come in a fixed order: the lesson file, then the diagrams, then the
    // teacher's files. The slash of 3/4 becomes a dash, as a file name cannot hold one.
    EXPECT_TRUE(allText(QStringLiteral("teacher.mail.attachment.0")).endsWith(QStringLiteral("3-4 wrap-up.vtlesson")));
    EXPECT_TRUE(allText(QStringLiteral("teacher.mail.attachment.1")).endsWith(QStringLiteral("C major scale diagram.png")));
    EXPECT_TRUE(allText(QStringLiteral("teacher.mail.attachment.2")).endsWith(QStringLiteral("chart.png")));
    screenshots(QStringLiteral("lesson-mail"));
    tap(QStringLiteral("teacher.mail.open"));
    ASSERT_EQ(mail.messages.size(), 1u);
    const platform::mail::Message& sent = mail.messages.front();
    EXPECT_EQ(sent.to, QStringList{QStringLiteral("ada@example.com")});
    EXPECT_EQ(sent.from, QStringLiteral("teacher@example.com"));
    // The text is escaped while the material's address becomes a real link, so the escaping must
    // not reach the tag around it.
    EXPECT_TRUE(sent.htmlBody.contains(QStringLiteral("&lt;practice&gt; &amp; <a href=")));
    EXPECT_TRUE(sent.htmlBody.contains(QStringLiteral(">Open C major scale in Veltrane</a>")));
    ASSERT_EQ(sent.attachments.size(), 3u);
    EXPECT_EQ(sent.attachments[2].mimeType, QStringLiteral("image/png"));
    EXPECT_FALSE(shows(QStringLiteral("teacher.mail.open"))) << "the composer closes once the mail app has it";

    // The stored copy goes missing: the composer does not open.
    QFile::remove(teacher->disk().attachmentPath(l.id, file));
    tap(QStringLiteral("teacher.reviewInMail"));
    EXPECT_FALSE(shows(QStringLiteral("teacher.mail.open")));
    EXPECT_EQ(text(QStringLiteral("teacher.fileError")),
              QStringLiteral("An attached file is missing. Remove it or attach it again before sending."));

    tap(QStringLiteral("teacher.file.remove.") + idText(file.id));
    // Removing the entry must work although its file is already gone. An unset list and an empty
    // one both pass.
    EXPECT_TRUE(lessonOnDisk(l.id).files.value_or(std::vector<TeacherFileAttachment>{}).empty());
    EXPECT_FALSE(shows(QStringLiteral("teacher.file.") + idText(file.id)));
}

// The teacher's buttons, on the page and on a sheet's bar, grow with the text past xxxLarge, as
// the text around them does, and each still holds its label.
TEST_F(LessonDetail, TheButtonsGrowWithTheTextToTheLargestSize) {
    TeacherLedger ledger;
    ledger.students = {student()};
    const TeacherLesson l = savedLesson(1);
    ledger.lessons = {l};
    openLibrary(ledger);
    showDetail(l.id);
    tap(QStringLiteral("teacher.reviewInMail"));
    ASSERT_TRUE(shows(QStringLiteral("teacher.mail.cancel")));
    // Gives the pixel size of a button's label, or 0 when the button or its label is not found.
    const auto labelSize = [&](const char* name) {
        QQuickItem* button = must(QString::fromLatin1(name));
        auto* label = button ? button->property("contentItem").value<QQuickItem*>() : nullptr;
        return label ? label->property("font").value<QFont>().pixelSize() : 0;
    };
    const char* buttons[] = {"teacher.mail.open", "teacher.mail.save", "teacher.mail.cancel"};
    std::map<std::string, int> atXxxLarge;
    // The sizes are first measured at xxxLarge, so the comparison covers the growth beyond that
    // step alone.
    ZaveAppearance::shared()->setTextSize(ZaveTextSize::xxxLarge);
    scene->settle();
    for (const char* name : buttons)
        atXxxLarge[name] = labelSize(name);
    ZaveAppearance::shared()->setTextSize(zavetextsize::allCases.back());
    scene->settle();
    for (const char* name : buttons) {
        // Guards the next check, which would pass for labels that were not found, since 0 is at
        // least 0.
        EXPECT_GT(atXxxLarge[name], 0) << name;
        // The largest size must be at least one and a half times the xxxLarge one: a label of 20
        // pixels has to reach 30. The division drops the fraction, so 17 asks for 25.
        EXPECT_GE(labelSize(name), atXxxLarge[name] * 3 / 2) << name;
    }
    const QStringList outgrown = testsupport::buttonsOutgrownByTheirText(scene->window());
    EXPECT_TRUE(outgrown.isEmpty()) << outgrown.join(QStringLiteral("\n")).toStdString();
    // The appearance is shared by the whole process, so later tests would inherit the large text.
    // The checks since the first change are all non-fatal, so this line is reached even when one
    // of them fails.
    ZaveAppearance::shared()->setTextSize(zavetextsize::standard);
    scene->settle();
}

TEST_F(LessonDetail, ReviewInMailNeedsAMailAppAndARecipient) {
    TeacherLedger ledger;
    TeacherStudent noMail = student();
    // The address is cleared before the lesson is built from this student, so neither the student
    // nor the lesson is set up with a recipient.
    noMail.email.clear();
    ledger.students = {noMail};
    TeacherLesson l = savedLesson(1, noMail);
    ledger.lessons = {l};
    openLibrary(ledger);
    showDetail(l.id);
    EXPECT_FALSE(enabled(QStringLiteral("teacher.reviewInMail")));
    // The two lacks look different: without a recipient the button stays but is disabled, and
    // without a mail app it is gone, with sharing the draft offered. The page is shown again to
    // take up the change.
    mail.available = false;
    showDetail(l.id);
    EXPECT_FALSE(shows(QStringLiteral("teacher.reviewInMail")));
    EXPECT_TRUE(shows(QStringLiteral("teacher.shareDraft")));
}

TEST_F(LessonDetail, AMissingLessonShowsOnlyTheTitle) {
    // An empty library, so the id asked for below belongs to no lesson.
    openLibrary({});
    showDetail(testsupport::uuid(77));
    EXPECT_TRUE(shows(QStringLiteral("teacher.lessonDetail.title")));
    EXPECT_FALSE(shows(QStringLiteral("teacher.lessonFiles")));
    EXPECT_FALSE(shows(QStringLiteral("teacher.status")));
}

} // namespace

namespace {

// Carries on from LessonDetail: SetUp ends with the mail composer open on a finished lesson and a
// folder remembered for saving, which is where each test starts.
class LessonMailFile : public LessonDetail {
protected:
    void SetUp() override {
        LessonDetail::SetUp();
        TeacherLedger ledger;
        ledger.students = {student()};
        lessonRecord = savedLesson(1);
        ledger.lessons = {lessonRecord};
        openLibrary(ledger);
        // The folder has to exist and be in the settings before the composer is opened, because
        // the save dialog starts in it.
        QDir().mkpath(folder());
        settings->setText(QStringLiteral("teacher.mailSaveFolder"), folder());
        showDetail(lessonRecord.id);
        tap(QStringLiteral("teacher.reviewInMail"));
    }
    QString folder() const { return tmp.path() + QStringLiteral("/Mail files"); }
    // Returns true only when all the bytes were written, so a test can assert its starting state.
    static bool write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
    // Taps the save button and returns the dialog, or null when none is found. GoogleTest's fatal
    // checks need a function without a return value, so the checks here are non-fatal and the
    // callers assert the pointer themselves.
    QObject* openDialog() {
        tap(QStringLiteral("teacher.mail.save"));
        QObject* dialog = testsupport::findPopup(scene->window().contentItem(), QStringLiteral("teacher.mail.savePicker.dialog"));
        EXPECT_NE(dialog, nullptr);
        if (dialog)
            EXPECT_TRUE(dialog->property("visible").toBool()) << "the dialog opens";
        return dialog;
    }
    // The dialog answered through its own name field and its action button.
    void typeAndSave(const QString& name) {
        // A bare name stays in the dialog's folder, while a full path leads elsewhere, as the test
        // with the blocked folder uses.
        replace(QStringLiteral("fileDialog.name"), name);
        tap(QStringLiteral("fileDialog.accept"));
    }
    TeacherLesson lessonRecord;
};

TEST_F(LessonMailFile, TheDialogStartsOnANameAndTheLastFolderAndSavesTheTypedName) {
    QObject* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->property("folderPath").toString(), folder());
    EXPECT_EQ(text(QStringLiteral("fileDialog.name")), QStringLiteral("3-4 wrap-up.eml")) << "named from the subject";
    EXPECT_EQ(text(QStringLiteral("fileDialog.accept")), QStringLiteral("Save"));
    screenshots(QStringLiteral("mail-save-dialog"));

    typeAndSave(QStringLiteral("Ada week 3"));
    // The name was typed without an ending, and the file must get .eml by itself.
    const QString saved = folder() + QStringLiteral("/Ada week 3.eml");
    const auto bytes = testsupport::readFile(saved);
    ASSERT_TRUE(bytes.has_value()) << "the message is written where the user chose";
    // The header lines must end in a carriage return and a newline, as the mail format requires.
    EXPECT_TRUE(bytes->contains("To: ada@example.com\r\n"));
    EXPECT_TRUE(bytes->contains("Subject: 3/4 wrap-up\r\n"));
    EXPECT_FALSE(dialog->property("visible").toBool());
    EXPECT_FALSE(shows(QStringLiteral("teacher.mail.open"))) << "the composer closes once the file is written";
    EXPECT_EQ(settings->text(QStringLiteral("teacher.mailSaveFolder")), folder());
}

// The saved message as mail clients read it (Python's strict reader, then GMime as a desktop
// client opens it): the diagrams stand in the HTML body by their content ids, a plain-text body
// beside it, the lesson file attached.
TEST_F(LessonDetail, TheSavedEmailShowsItsDiagramsInPlaceBesideAPlainTextBody) {
    TeacherLedger ledger;
    ledger.students = {student()};
    TeacherLesson l = savedLesson(1);
    const TeacherMaterial scale = material(1, QStringLiteral("C major scale"));
    // The accented letter makes this diagram's file name non-ASCII, so the name has to be encoded
    // in the mail and come back unharmed from both readers.
    const TeacherMaterial chords = material(2, QStringLiteral("Barr\u00e9 chords"));
    l.result->materials = {scale, chords};
    l.result->emailBody = QStringLiteral("Hi Ada,\nC major scale\n") + scale.url;
    l.result->diagrams = std::vector<TeacherDiagramAttachment>{diagramFor(scale.id, 1), diagramFor(chords.id, 2)};
    ledger.lessons = {l};
    openLibrary(ledger);
    const QString folder = tmp.path() + QStringLiteral("/Mail files");
    QDir().mkpath(folder);
    settings->setText(QStringLiteral("teacher.mailSaveFolder"), folder);
    showDetail(l.id);
    tap(QStringLiteral("teacher.reviewInMail"));
    tap(QStringLiteral("teacher.mail.save"));
    replace(QStringLiteral("fileDialog.name"), QStringLiteral("Ada week 3"));
    tap(QStringLiteral("fileDialog.accept"));
    const auto saved = testsupport::readFile(folder + QStringLiteral("/Ada week 3.eml"));
    ASSERT_TRUE(saved.has_value());

    // The script runs on the parsed message, `msg`. It prints the part tree, two spaces for each
    // level, with a dash where a part has no disposition and None where it has no file name. Then
    // it tells for each part with a content id whether the HTML body refers to it, and prints the
    // first line of the plain text. The comparison below is exact, down to the spacing.
    const QString read = testsupport::readMailStrictly(*saved, QStringLiteral(R"(
lines = []
def show(part, depth):
    if part.is_multipart():
        lines.append('  ' * depth + part.get_content_type())
        for inner in part.iter_parts():
            show(inner, depth + 1)
    else:
        lines.append('  ' * depth + '%s %s %s' % (part.get_content_type(), part.get_content_disposition() or '-',
                                                  part.get_filename()))
show(msg, 0)
html = next(p for p in msg.walk() if p.get_content_type() == 'text/html').get_content()
plain = next(p for p in msg.walk() if p.get_content_type() == 'text/plain').get_content()
for p in msg.walk():
    if p['Content-ID'] is not None:
        shown = ('<img src="cid:%s"' % p['Content-ID'].strip('<>')) in html
        lines.append('%s in the body: %s, %d bytes' % (p.get_filename(), shown, len(p.get_content())))
lines.append('plain: ' + plain.splitlines()[0])
print('\n'.join(lines))
)"));
    // One number serves both diagrams, since they differ in id and name but not in the picture.
    const qsizetype bytes = diagramFor(scale.id, 1).png().size();
    // The HTML and its images together in multipart/related, the alternative to the plain text.
    const QString tree = QStringLiteral("multipart/mixed\n"
                                        "  multipart/alternative\n"
                                        "    text/plain - None\n"
                                        "    multipart/related\n"
                                        "      text/html - None\n"
                                        "      image/png inline C major scale diagram.png\n"
                                        "      image/png inline Barr\u00e9 chords diagram.png\n"
                                        "  application/x-veltrane-lesson attachment 3-4 wrap-up.vtlesson");
    // arg() fills both places marked %1 with the same size.
    EXPECT_EQ(read, tree + QStringLiteral("\n"
                                          "C major scale diagram.png in the body: True, %1 bytes\n"
                                          "Barr\u00e9 chords diagram.png in the body: True, %1 bytes\n"
                                          "plain: Hi Ada,")
                               .arg(bytes));

    // A second, independent reader must arrive at the same part tree, so the string built for the
    // first one is used again.
    const testsupport::MailClientView client = testsupport::readMailAsClient(*saved);
    EXPECT_EQ(client.error, QString());
    EXPECT_EQ(client.warnings, QStringList()) << "the parser finds nothing amiss";
    EXPECT_EQ(client.structure.join(QLatin1Char('\n')), tree);
    // Compared only up to the material's name, which leaves open how the plain text writes the
    // link.
    EXPECT_TRUE(client.plain.startsWith(QStringLiteral("Hi Ada,\nC major scale\n"))) << client.plain.toStdString();
    // Each image the HTML body names is found in its own multipart/related, as the PNG drawn.
    const QStringList shownNames{QStringLiteral("C major scale diagram.png"), QStringLiteral("Barr\u00e9 chords diagram.png")};
    // Fatal, because the loop picks its expected name by position and images[1] is read after it.
    ASSERT_EQ(client.images.size(), std::size_t(2)) << client.html.toStdString();
    for (std::size_t i = 0; i < client.images.size(); ++i) {
        const testsupport::MailClientView::Image& image = client.images[i];
        SCOPED_TRACE(image.contentID.toStdString());
        EXPECT_EQ(image.contentType, QStringLiteral("image/png"));
        EXPECT_EQ(image.fileName, shownNames[qsizetype(i)]);
        // Draws the expected diagram again, with 1 for the first image and 2 for the second, as
        // when the lesson was built.
        EXPECT_EQ(image.bytes, diagramFor((i == 0 ? scale : chords).id, int(i) + 1).png());
        EXPECT_TRUE(image.decodesAsPng);
    }
    // With a shared content id both places in the body would refer to the same picture.
    EXPECT_NE(client.images[0].contentID, client.images[1].contentID);
    // The lesson file arrives whole: the notebook opens it.
    ASSERT_EQ(client.attachments.size(), std::size_t(1));
    EXPECT_EQ(client.attachments[0].fileName, QStringLiteral("3-4 wrap-up.vtlesson"));
    EXPECT_EQ(client.attachments[0].contentType, QStringLiteral("application/x-veltrane-lesson"));
    const QString attached = tmp.path() + QStringLiteral("/attached.vtlesson");
    QFile out(attached);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(client.attachments[0].bytes) == client.attachments[0].bytes.size());
    // Closing writes out what is still buffered. Without it the lesson could be read back
    // incomplete.
    out.close();
    // The title inside the file keeps its slash; only the file name has the dash.
    EXPECT_EQ(ZaveSharedLesson::read(QUrl::fromLocalFile(attached)).title, QStringLiteral("3/4 wrap-up"));
}

// A file of that name is replaced only after the teacher says so.
TEST_F(LessonMailFile, AnExistingFileIsReplacedOnlyAfterAsking) {
    // This is the name the dialog suggests, so accepting it unchanged runs into the existing file.
    const QString existing = folder() + QStringLiteral("/3-4 wrap-up.eml");
    ASSERT_TRUE(write(existing, "earlier"));
    QObject* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // The first tap only raises the question, and the button's label changes to Replace. The
    // second tap on the same button gives the answer and writes the message.
    tap(QStringLiteral("fileDialog.accept"));
    EXPECT_EQ(testsupport::readFile(existing), QByteArray("earlier")) << "written over without asking";
    EXPECT_TRUE(shows(QStringLiteral("fileDialog.replace")));
    EXPECT_EQ(text(QStringLiteral("fileDialog.accept")), QStringLiteral("Replace"));
    tap(QStringLiteral("fileDialog.accept"));
    const auto bytes = testsupport::readFile(existing);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_TRUE(bytes->contains("Subject: 3/4 wrap-up\r\n"));
    EXPECT_FALSE(shows(QStringLiteral("teacher.mail.open")));
}

TEST_F(LessonMailFile, APlaceThatCannotBeWrittenIsNamedAndTheComposerStays) {
    // A file where a folder should be: nothing can be made inside it.
    ASSERT_TRUE(write(folder() + QStringLiteral("/blocked"), {}));
    QObject* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // A full path typed as the name takes the place of the folder the dialog shows.
    typeAndSave(folder() + QStringLiteral("/blocked/lesson.eml"));
    // Only the start is compared, since the reason after the colon is left open.
    EXPECT_TRUE(text(QStringLiteral("teacher.mail.error"))
                    .startsWith(QStringLiteral("The email file was not saved in ") + folder() + QStringLiteral("/blocked: ")))
        << text(QStringLiteral("teacher.mail.error")).toStdString();
    EXPECT_TRUE(shows(QStringLiteral("teacher.mail.open"))) << "the message stays to save elsewhere";
    EXPECT_EQ(settings->text(QStringLiteral("teacher.mailSaveFolder")), folder()) << "a failed save is not remembered";

    // The next save starts on the subject's name again, not the place that failed.
    ASSERT_EQ(openDialog(), dialog);
    // The dialog is the same object as before, so the path typed for the failed save could still
    // stand in its name field.
    EXPECT_EQ(text(QStringLiteral("fileDialog.name")), QStringLiteral("3-4 wrap-up.eml"));
    EXPECT_EQ(dialog->property("folderPath").toString(), folder());
    tap(QStringLiteral("fileDialog.accept"));
    // Saving works after the failure and within the same composer, so the earlier error does not
    // block it.
    EXPECT_TRUE(testsupport::readFile(folder() + QStringLiteral("/3-4 wrap-up.eml")).has_value());
    EXPECT_FALSE(shows(QStringLiteral("teacher.mail.open")));
}

} // namespace

namespace {

// The takes' player as the session holds it: what it was asked to play, and what plays.
class KeptPlayer final : public SessionRecordingPlayer {
public:
    // Notes the request and opens no file. The id is set before the signal goes out, because a
    // listener reads playingID() as soon as it is told of the change.
    void play(const QString& path, const QUuid& id) override {
        played << path;
        m_playing = id;
        emit changed();
    }
    void stop() override {
        m_playing.reset();
        emit changed();
    }
    std::optional<QUuid> playingID() const override { return m_playing; }
    // Collects the path of each play request. The test compares the whole list, so a second,
    // unwanted request would show.
    QStringList played;

private:
    // Unset while nothing plays.
    std::optional<QUuid> m_playing;
};

TEST_F(LessonDetail, AKeptRecordingPlaysAndStopsFromTheLesson) {
    // The fixture has already started a session with other engines. The scene goes first because
    // its items use the session, and then start() builds both again around the player made here.
    scene.reset();
    session.reset();
    auto player = std::make_unique<KeptPlayer>();
    // The session takes over the player with the move below, so this plain pointer is kept for the
    // checks and is valid as long as that session lives.
    KeptPlayer* kept = player.get();
    SessionEngines engines;
    engines.recordingPlayer = std::move(player);
    start(std::move(engines));

    TeacherLedger ledger;
    ledger.students = {student()};
    TeacherLesson l = lesson(1);
    l.state = teacherstate::queued;
    l.message = QStringLiteral("Transcription was interrupted. Recording retained; retry when ready.");
    TeacherLesson gone = lesson(2);
    gone.audioDeleted = true;
    ledger.lessons = {l, gone};
    openLibrary(ledger);
    const QString audio = teacher->disk().audioPath(l.id);
    // The lesson's folder may not exist yet, and opening a file does not create it.
    QDir().mkpath(QFileInfo(audio).absolutePath());
    QFile file(audio);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("caff");
    // Closed before the page is shown, so that the file is complete on disk when the page looks
    // for it.
    file.close();

    showDetail(l.id);
    ASSERT_EQ(text(QStringLiteral("teacher.playRecording")), QStringLiteral("Play lesson recording"));
    tap(QStringLiteral("teacher.playRecording"));
    EXPECT_EQ(kept->played, QStringList{audio});
    EXPECT_EQ(kept->playingID(), l.id);
    EXPECT_EQ(text(QStringLiteral("teacher.playRecording")), QStringLiteral("Stop recording playback"));
    // The same button stops what it started, and its label follows the player's state both ways.
    tap(QStringLiteral("teacher.playRecording"));
    EXPECT_FALSE(kept->playingID()) << "the second click stops it";
    EXPECT_EQ(text(QStringLiteral("teacher.playRecording")), QStringLiteral("Play lesson recording"));

    // This lesson is marked as deleted and no file was written for it.
    showDetail(gone.id);
    EXPECT_FALSE(shows(QStringLiteral("teacher.playRecording"))) << "a deleted recording offers nothing to play";
}

// The lesson folder holds a file under the recording's name that is no audio: Play says why
// nothing sounds, and the next lesson shown does not repeat it.
TEST_F(LessonDetail, AKeptRecordingThatIsNotAudioSaysWhyItDoesNotPlay) {
    // The app's own takes' player, on a null output device.
    scene.reset();
    session.reset();
    // The session gets only a plain pointer to this output, so the output must outlive it.
    auto output = std::make_unique<platform::AudioSession>(std::make_unique<platform::NullAudioBackend>(48000, clock), clock);
    SessionEngines engines;
    engines.audioSession = output.get();
    start(std::move(engines));
    // Locals are destroyed in reverse order, so this guard runs before `output` goes and ends the
    // scene and the session first. It does so as well when a fatal check leaves the test early.
    const auto endSession = qScopeGuard([&] {
        scene.reset();
        session.reset(); // before the device it plays on
    });
    TeacherLedger ledger;
    ledger.students = {student()};
    TeacherLesson l = lesson(1);
    l.state = teacherstate::queued;
    TeacherLesson other = lesson(2);
    ledger.lessons = {l, other};
    openLibrary(ledger);
    // Both lessons get the same unreadable file, so the second page differs from the first only in
    // that nothing was played there.
    for (const TeacherLesson& each : ledger.lessons) {
        const QString audio = teacher->disk().audioPath(each.id);
        QDir().mkpath(QFileInfo(audio).absolutePath());
        QFile file(audio);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("caff not a recording");
    }

    showDetail(l.id);
    // The file is not judged when the page opens; the message comes with the attempt to play it.
    EXPECT_FALSE(shows(QStringLiteral("teacher.playbackMessage")));
    tap(QStringLiteral("teacher.playRecording"));
    // A failed start must leave the player idle, so the button goes on offering to play and not to
    // stop.
    EXPECT_FALSE(session->recordingPlayer()->playingID());
    EXPECT_EQ(text(QStringLiteral("teacher.playRecording")), QStringLiteral("Play lesson recording"));
    ASSERT_TRUE(shows(QStringLiteral("teacher.playbackMessage")));
    EXPECT_EQ(text(QStringLiteral("teacher.playbackMessage")), QStringLiteral("The audio file's format is not supported."));

    // The message belongs to the lesson whose recording failed, and must not carry over while the
    // session and its player stay the same.
    showDetail(other.id);
    EXPECT_FALSE(shows(QStringLiteral("teacher.playbackMessage")));
}

} // namespace
