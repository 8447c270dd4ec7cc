// A teacher's lesson from start to hand-over, in the real app: teacher mode, a new student and
// a lesson time, the computer paired through its pairing file, a lesson recorded from a
// spoken recording on the stand-in microphone and transcribed on the device, the wrap-up
// from the paired computer edited, a material with its diagram added, the e-mail handed to
// the mail client and the draft shared; then a student's app on a data folder of its own
// opens the lesson's link and gets what the teacher sent.

#include "JourneyFixture.h"

#include "Common/Json.h"
#include "Common/UuidText.h"
#include "support/TeacherWrapUpService.h"
#include "Veltrane/Lessons/ZaveSharedLesson.h"
#include "Veltrane/Platform/DesktopMail.h"
#include "Veltrane/Platform/Keychain.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Teacher/TeacherClient.h"
#include "Veltrane/Teacher/TeacherEnvironment.h"
#include "Veltrane/Teacher/TeacherMaterialCatalog.h"
#include "Veltrane/Teacher/TeacherPairing.h"
#include "Veltrane/Teacher/TeacherStore.h"

#include <algorithm>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

using namespace journey;
using namespace std::chrono_literals;

namespace {

// Debian's spoken test sentence: "he was not an ill disposed young man", about three seconds.
const QString kSpeech =
    QStringLiteral("/usr/share/pocketsphinx/test/data/librivox/sense_and_sensibility_01_austen_64kb-0880.wav");

// Made once, on first use, and then shared. The computer's service and the pin in the pairing file
// must come from the same identity, and a second call to make() would not promise that.
const testsupport::SelfSigned& computerIdentity() {
    static const testsupport::SelfSigned identity = testsupport::SelfSigned::make();
    return identity;
}

// The desktop mail client: keeps what it was handed.
class KeptMail : public platform::mail::Composer {
public:
    bool canSendMail() const override { return true; }
    // Keeps a copy, so the message can be examined after the app is done with it. The true tells
    // the app that the mail was taken over.
    bool compose(const platform::mail::Message& message) override {
        messages.push_back(message);
        return true;
    }
    std::vector<platform::mail::Message> messages;
};

class TeacherJourney : public Journey {
protected:
    void SetUp() override {
        Journey::SetUp();
        // The teacher teaches in a named zone; the app's own settings.
        TeacherEnvironment::install({QTimeZone("Europe/Berlin"), QLocale(QLocale::English, QLocale::UnitedStates),
                                     std::make_shared<TeacherSystemSettings>()});
        // Only the address is handed over; the fixture stays the owner, and TearDown has to take
        // the hook out again.
        Keychain::install(&keychain);
        platform::mail::installComposer(&mail);
        // The computer must be listening before its endpoint is written into the pairing file.
        ASSERT_TRUE(computer.listen());
    }
    void TearDown() override {
        // The base goes first, while keychain, mail and computer are still installed, so that
        // whatever it shuts down still finds them. Only then are the hooks cleared.
        Journey::TearDown();
        platform::mail::installComposer(nullptr);
        Keychain::install(nullptr);
        // The pairing and the environment belong to the process and not to the fixture; left as
        // they are, they would reach the next test.
        TeacherClient::forgetRunPairing();
        TeacherEnvironment::restoreSystem();
    }

    TeacherStore& teacher() const { return TeacherStore::shared(); }
    // Searches the ledger by id and gives null when the lesson isn't there. The pointer leads into
    // the ledger's own list, so look the lesson up again after each action instead of holding on
    // to it.
    const TeacherLesson* lesson(const QUuid& id) const {
        for (const TeacherLesson& l : teacher().ledger().lessons)
            if (l.id == id)
                return &l;
        return nullptr;
    }
    // The device transcript as the lesson keeps it, for a failed step.
    QString transcriptOf(const QUuid& id) const {
        const TeacherLesson* l = lesson(id);
        if (!l || !l->deviceTranscript)
            return QStringLiteral(" (no device transcript)");
        const TeacherDeviceTranscript& t = *l->deviceTranscript;
        QString out = QStringLiteral(" \"%1\" %2 s, whole file %3:").arg(t.text).arg(t.duration).arg(t.wholeFileProcessed.value_or(false));
        // A transcript without sections is walked as an empty list. The temporary made by value_or
        // lives until the loop ends.
        for (const auto& s : t.sections.value_or(std::vector<TeacherTranscriptSection>{}))
            out += QStringLiteral(" [%1-%2 %3]").arg(s.start).arg(s.end).arg(s.state);
        return out;
    }
    // A named object that is no item (a dialog), wherever it was made.
    QObject* object(const QString& name) const {
        // A dialog isn't part of the visual item tree, so this follows QObject parentage: first
        // below the top-level windows, then below the root item of each app window. The first
        // match wins, and null means that no object has the name.
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (QObject* found = w->findChild<QObject*>(name))
                return found;
        for (QQuickWindow* w : windows())
            if (QObject* found = w->contentItem()->findChild<QObject*>(name))
                return found;
        return nullptr;
    }
    // The first item on screen whose name begins so.
    QQuickItem* firstNamed(const QString& prefix) const {
        // Brings the items up to date before their visibility is read.
        polish();
        for (QQuickWindow* w : windows()) {
            // A std::function and not a plain auto lambda, because the body calls itself by name.
            // The walk goes depth first and looks at a parent before its children, so the first
            // match in item order is returned.
            std::function<QQuickItem*(QQuickItem*)> walk = [&](QQuickItem* at) -> QQuickItem* {
                // A hidden item ends the search of its whole branch, so nothing below it can be
                // returned.
                if (!at->isVisible())
                    return nullptr;
                if (at->objectName().startsWith(prefix))
                    return at;
                for (QQuickItem* child : at->childItems())
                    if (QQuickItem* found = walk(child))
                        return found;
                return nullptr;
            };
            if (QQuickItem* found = walk(w->contentItem()))
                return found;
        }
        return nullptr;
    }
    // Virtual time keeps pace with the machine's until `done` holds; false when it never does.
    // What the app waits for here runs on real time off the clock (the recogniser and the
    // recording's encoder on their workers, the paired computer's replies on the network
    // thread), while its time-outs are on the clock: racing the clock ahead would time out
    // what is only slow (each request to the computer timed out in a few milliseconds, and the
    // lesson then waited for the workspace's 30-second refresh).
    bool workUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::minutes(2)) {
        // The limit counts real time, so a wait that never succeeds still ends, however far
        // virtual time has been moved.
        QDeadlineTimer deadline(limit.count());
        QElapsedTimer real;
        real.start();
        // Wakes the wait below when nothing else does.
        QTimer tick;
        tick.start(5ms);
        qint64 kept = 0; // the real milliseconds virtual time has caught up with
        while (!done() && !deadline.hasExpired()) {
            // Only the time since the last turn is added: with 12 ms elapsed and then 19, the
            // clock moves by 12 and then by 7, and stands at 19 like the real one.
            const qint64 now = real.elapsed();
            run->clock.advance(std::chrono::milliseconds(now - kept));
            kept = now;
            // Sleeps until an event arrives instead of spinning; the 5 ms timer makes sure one
            // does, so the condition and the deadline are looked at regularly.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        // The condition is asked again after settling, so the result describes the state the
        // caller goes on with, also when the deadline ended the loop.
        settle();
        return done();
    }
    // Opens a folded group by its header.
    void unfold(const QString& group) {
        QQuickItem* outer = item(group);
        ASSERT_NE(outer, nullptr) << group.toStdString();
        // An open group is left alone, since another click on its header would fold it.
        if (outer->property("expanded").toBool())
            return;
        QQuickItem* header = visibleItem(outer, QStringLiteral("disclosureHeader"));
        ASSERT_NE(header, nullptr);
        // Scrolling comes before the click position is worked out, because it moves the header
        // within the window.
        AppRun::scrollIntoView(header);
        polish();
        // The click needs window coordinates, so the middle of the header is mapped from the item
        // to the scene: a header 200 wide and 40 high is hit at its own point 100, 20.
        QTest::mouseClick(header->window(), Qt::LeftButton, {},
                          header->mapToScene(QPointF(header->width() / 2, header->height() / 2)).toPoint());
        polish();
        ASSERT_TRUE(outer->property("expanded").toBool()) << group.toStdString();
        // The group opens with an animation.
        for (int i = 0; i < 20; ++i)
            polish();
    }
    // The pairing file the teacher computer wrote, chosen in the file chooser and opened.
    void choosePairingFile(const QString& path) {
        // The pair button lies in this group and can't be clicked while the group is folded.
        ASSERT_NO_FATAL_FAILURE(unfold(QStringLiteral("teacher.connection")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("teacher.pair")));
        QObject* dialog = object(QStringLiteral("teacher.pairingChooser.dialog"));
        ASSERT_NE(dialog, nullptr);
        // Shows that the button really opened the chooser; the lines below then drive the dialog
        // by its properties and methods.
        ASSERT_TRUE(shelltest::waitUntil([&] { return dialog->property("visible").toBool(); }));
        // The chooser is closed first, so that folder and file are set while it is shut, and then
        // opened again with them. Settling between open and accept lets the opening finish before
        // the choice is confirmed.
        QMetaObject::invokeMethod(dialog, "reject");
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
        dialog->setProperty("selectedFile", QUrl::fromLocalFile(path));
        QMetaObject::invokeMethod(dialog, "open");
        settle();
        QMetaObject::invokeMethod(dialog, "accept");
        settle();
    }
    QString writePairingFile() const {
        // The endpoint and the token come from the running service, and the pin from the identity
        // that service was built with. A pin from another identity would not belong to this
        // computer.
        const TeacherPairing record{1, computer.endpoint(), computer.token, testsupport::TeacherWrapUpService::pin(computerIdentity())};
        const QString path = tmp.path() + QStringLiteral("/pairing.json");
        QFile f(path);
        // An EXPECT, because ASSERT returns without a value and can't be used in a function that
        // returns the path. The file is closed when f goes out of scope, so it is complete by the
        // time the caller has its path.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(common::json::writeBytes(record.toJson()));
        return path;
    }

    // These three are handed to the app by address or over the network. As members they outlive
    // TearDown, which removes the hooks to them.
    MemoryKeychain keychain;
    KeptMail mail;
    testsupport::TeacherWrapUpService computer{computerIdentity()};
};

TEST_F(TeacherJourney, ALessonRecordedTranscribedWrappedUpAndSentArrivesAtTheStudent) {
    // Checked first, so that a machine without the recording fails here with the package's name
    // and not minutes later with an empty transcript.
    ASSERT_TRUE(QFile::exists(kSpeech)) << "the spoken test recording (package pocketsphinx-testdata)";
    {
        Step step(*this, "first start; teacher mode");
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("transport.allTools")));
        ASSERT_NO_FATAL_FAILURE(clickAtLowerEdge(QStringLiteral("teacher.open")));
        ASSERT_TRUE(shows(QStringLiteral("student.myLesson"))) << "a first start is a student's";
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("experience.teacherMode")));
        EXPECT_TRUE(run->shell().teacherMode());
        ASSERT_TRUE(shows(QStringLiteral("teacher.workspace")));
        EXPECT_FALSE(shows(QStringLiteral("student.myLesson")));
    }
    // Filled in this step and used by the later ones to find the student's rows and to check whose
    // lesson time was saved.
    QUuid studentID;
    {
        Step step(*this, "a new student");
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("teacher.addStudent")));
        ASSERT_NO_FATAL_FAILURE(typeInto(QStringLiteral("teacher.studentName"), QStringLiteral("Ada Lovelace")));
        ASSERT_NO_FATAL_FAILURE(typeInto(QStringLiteral("teacher.studentEmail"), QStringLiteral("ada@example.com")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("teacher.saveStudent")));
        EXPECT_FALSE(shows(QStringLiteral("teacher.studentEditor")));
        // Must hold before front() is used, and shows that saving added one student and not two.
        ASSERT_EQ(teacher().ledger().students.size(), 1u);
        studentID = teacher().ledger().students.front().id;
        EXPECT_EQ(teacher().ledger().students.front().name, QStringLiteral("Ada Lovelace"));
        // Rows are named after the id in upper case, here and for the lesson times, lessons and
        // diagrams below.
        EXPECT_TRUE(shows(QStringLiteral("teacher.student.") + common::uuids::upper(studentID)));
    }
    {
        Step step(*this, "a lesson time");
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("teacher.schedule")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("teacher.schedule.add")));
        EXPECT_EQ(text(QStringLiteral("teacher.schedule.student")), QStringLiteral("Ada Lovelace"));
        ASSERT_NO_FATAL_FAILURE(typeInto(QStringLiteral("teacher.schedule.date"), QStringLiteral("2026-06-02 16:30")));
        ASSERT_NO_FATAL_FAILURE(key(Qt::Key_Return));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("teacher.schedule.weekly")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("teacher.schedule.save")));
        EXPECT_FALSE(shows(QStringLiteral("teacher.schedule.save")));
        const auto& times = teacher().ledger().localSchedule;
        // The schedule is optional, so its presence is tested before its size; both must hold
        // before front() is read.
        ASSERT_TRUE(times && times->size() == 1u);
        EXPECT_EQ(times->front().studentID, studentID);
        EXPECT_TRUE(times->front().weekly);
        EXPECT_TRUE(shows(QStringLiteral("teacher.schedule.edit.") + common::uuids::upper(times->front().id)));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("teacher.schedule.done")));
        EXPECT_FALSE(shows(QStringLiteral("teacher.schedule.done")));
    }
    {
        Step step(*this, "the computer paired from its pairing file");
        // The computer is given the identity of the app's own catalogue before pairing, so that
        // both sides speak of the same materials.
        computer.catalogueIdentity = TeacherClient::catalogueIdentity(TeacherMaterialCatalog::all());
        ASSERT_NO_FATAL_FAILURE(choosePairingFile(writePairingFile()));
        ASSERT_TRUE(workUntil([&] { return teacher().paired(); })) << text(QStringLiteral("teacher.status")).toStdString();
        // A second wait, because the store being paired doesn't yet mean that the group's title on
        // screen has followed.
        EXPECT_TRUE(workUntil([&] {
            return item(QStringLiteral("teacher.connection"))->property("title").toString().startsWith(QStringLiteral("Paired"));
        }));
        EXPECT_EQ(keychain.items.size(), 1u) << "the token is kept in the keychain";
    }
    QUuid lessonID;
    {
        Step step(*this, "a lesson recorded from the microphone");
        // The input is switched before the recording starts, so the lesson hears the speech file
        // from its beginning.
        run->nullAudioBackend()->setInput(platform::NullAudioBackend::fileInput(kSpeech));
        // With lesson days listed the student list is folded away.
        ASSERT_NO_FATAL_FAILURE(unfold(QStringLiteral("teacher.allStudents")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("teacher.student.") + common::uuids::upper(studentID)));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("teacher.record")));
        // The recording need not have begun when the click returns, so its id is waited for.
        ASSERT_TRUE(workUntil([&] { return teacher().recordingID().has_value(); })) << text(QStringLiteral("teacher.studentMessage")).toStdString();
        // Copied now, because finishing the lesson empties recordingID, and the later steps need
        // the id to find the lesson.
        lessonID = *teacher().recordingID();
        EXPECT_TRUE(shows(QStringLiteral("teacher.recordingLabel")));
        // Three and a half seconds, so that the sentence of about three seconds is heard to its
        // end.
        ASSERT_NO_FATAL_FAILURE(pass(3500ms));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("teacher.finishLesson")));
        EXPECT_FALSE(teacher().recordingID());
        EXPECT_TRUE(shows(QStringLiteral("teacher.lesson.") + common::uuids::upper(lessonID)));
    }
    {
        Step step(*this, "transcribed on the device; the wrap-up from the computer");
        // Each state and message the lesson passes through, as the teacher's screens see them.
        QStringList states;
        // The context object of the connection. It is declared after states and so destroyed
        // before it, which ends the connection while the list it writes to still exists.
        QObject watch;
        QObject::connect(&teacher(), &TeacherStore::ledgerChanged, &watch, [&] {
            if (const TeacherLesson* l = lesson(lessonID)) {
                const QString seen = l->state + QStringLiteral(": ") + l->message.value_or(QString());
                // The ledger can change without this lesson changing, so a state and message equal
                // to the last one are not noted again. The list then reads as the lesson's path
                // and not as a count of signals.
                if (states.isEmpty() || states.last() != seen)
                    states << seen;
            }
        });
        // Up to five minutes of real time, since recognising the speech can be slow on a busy
        // machine. If no result comes, the state, the transcript and the messages are printed to
        // show how far the lesson got.
        ASSERT_TRUE(workUntil([&] {
            const TeacherLesson* l = lesson(lessonID);
            return l && l->result.has_value();
        }, std::chrono::minutes(5))) << (lesson(lessonID) ? lesson(lessonID)->state.toStdString() : std::string("no lesson")) << transcriptOf(lessonID).toStdString() << " | " << text(QStringLiteral("teacher.studentMessage")).toStdString() << " | " << (lesson(lessonID) ? lesson(lessonID)->message.value_or(QString()).toStdString() : std::string());
        const QString passed = states.join(QStringLiteral("\n"));
        // The notes have the form "state: message", so the failed state with its colon finds that
        // state and not just the same word inside a message. A retry that succeeded in the end
        // would still fail here.
        EXPECT_FALSE(passed.contains(QStringLiteral("timed out")) || passed.contains(teacherstate::failed + QStringLiteral(": ")))
            << "the wrap-up came at the first go, with no request to the computer timed out:\n" << passed.toStdString();
        // The computer files its jobs under the id in lower case, unlike the names on screen.
        const auto& job = computer.jobs.value(common::uuids::lower(lessonID));
        // Only these two words have to be right, so the recogniser may mishear the rest of the
        // sentence. They show that the text sent to the computer came from the recording.
        EXPECT_TRUE(job.transcript.contains(QStringLiteral("young man"))) << job.transcript.toStdString();
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("teacher.lesson.") + common::uuids::upper(lessonID)));
        ASSERT_TRUE(shows(QStringLiteral("teacher.lessonDetail")));
        EXPECT_EQ(text(QStringLiteral("teacher.wrapUp")), QStringLiteral("Great work on barre chords today."));
    }
    // One text followed through the whole journey: into the editor, the stored lesson, the mail
    // and at last the recap kept by the student's app.
    const QString wrapUp = QStringLiteral("Lovely barre chords today, keep the wrist loose");
    {
        Step step(*this, "the wrap-up edited");
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("teacher.editCompleted")));
        ASSERT_NO_FATAL_FAILURE(typeInto(QStringLiteral("teacher.edit.wrapUp"), wrapUp));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("teacher.edit.save")));
        EXPECT_FALSE(shows(QStringLiteral("teacher.edit.save")));
        // The edit is kept in a field of its own, and the screen must show it in place of the
        // computer's text.
        EXPECT_EQ(lesson(lessonID)->editedWrapUp, wrapUp);
        EXPECT_EQ(text(QStringLiteral("teacher.wrapUp")), wrapUp);
    }
    // A copy that outlives the step: its link is looked for in the mail and on the clipboard, and
    // opened after the teacher's app has quit.
    TeacherMaterial added;
    {
        Step step(*this, "a material with its diagram");
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("teacher.addCompletedMaterial")));
        // The search field is used only once the preparing notice has gone.
        ASSERT_TRUE(workUntil([&] { return !shows(QStringLiteral("teacher.add.preparing")); }));
        ASSERT_NO_FATAL_FAILURE(typeInto(QStringLiteral("teacher.add.search"), QStringLiteral("F minor pentatonic")));
        // The results of the search are waited for. Their names end in something the test doesn't
        // know, so the first one on screen is taken and clicked by its full name.
        ASSERT_TRUE(workUntil([&] { return firstNamed(QStringLiteral("teacher.add.choice.")) != nullptr; }));
        ASSERT_NO_FATAL_FAILURE(click(firstNamed(QStringLiteral("teacher.add.choice."))->objectName()));
        ASSERT_TRUE(shows(QStringLiteral("teacher.material.done")));
        EXPECT_TRUE(shows(QStringLiteral("teacher.material.diagram")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("teacher.material.toggle")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("teacher.material.done")));
        // Looked up only after the clicks that change the lesson, so the pointer isn't held across
        // those changes.
        const TeacherLesson* l = lesson(lessonID);
        ASSERT_TRUE(l->addedMaterials && l->addedMaterials->size() == 1u);
        added = l->addedMaterials->front();
        ASSERT_TRUE(l->addedDiagrams.has_value()) << "the added material brings its diagram";
        EXPECT_TRUE(shows(QStringLiteral("teacher.diagram.") + common::uuids::upper(added.id)));
    }
    // A copy of the attachment, needed in the last step, when the student opens it from disk.
    platform::mail::Attachment lessonFile;
    {
        Step step(*this, "the e-mail handed to the mail client; the draft shared");
        ASSERT_NO_FATAL_FAILURE(clickAtLowerEdge(QStringLiteral("teacher.reviewInMail")));
        ASSERT_TRUE(shows(QStringLiteral("teacher.mail.open")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("teacher.mail.open")));
        // No wait is needed, as the message must have been handed over by the time the click
        // returns. Exactly one also shows that it wasn't sent twice.
        ASSERT_EQ(mail.messages.size(), 1u);
        const platform::mail::Message& sent = mail.messages.front();
        EXPECT_EQ(sent.to, QStringList{QStringLiteral("ada@example.com")});
        EXPECT_TRUE(sent.textBody.contains(wrapUp)) << sent.textBody.toStdString();
        // The link stands in the HTML body; the plain text carries no raw long link, and the
        // material also travels as an attached lesson file.
        EXPECT_TRUE(sent.htmlBody.contains(added.url.toHtmlEscaped()) || sent.htmlBody.contains(added.url)) << "the lesson link";
        EXPECT_FALSE(sent.attachments.empty()) << "the diagram";
        // The diagram and the lesson file travel in the same list, so the lesson file is found by
        // its ending and not by its position.
        const auto file = std::find_if(sent.attachments.begin(), sent.attachments.end(),
                                       [](const platform::mail::Attachment& a) { return a.filename.endsWith(QStringLiteral(".vtlesson")); });
        ASSERT_NE(file, sent.attachments.end()) << "the lesson travels as a lesson file too";
        lessonFile = *file;
        EXPECT_FALSE(shows(QStringLiteral("teacher.mail.open")));

        // Emptied first, so that text left by something else can't pass for the shared draft.
        QGuiApplication::clipboard()->clear();
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("teacher.shareDraft")));
        EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(added.url)) << QGuiApplication::clipboard()->text().toStdString();
        // The teacher's work is written out before the next step quits the app.
        ASSERT_TRUE(finishSaving());
    }
    // What the link itself carries, read apart from the student's app; title and material are
    // compared with it below.
    const ZaveSharedLesson carried = ZaveSharedLesson::readLink(added.url);
    {
        Step step(*this, "quit; the student's app opens the link");
        // The teacher's app has to be gone before the data folder and the environment are changed,
        // because the next start takes them up.
        ASSERT_NO_FATAL_FAILURE(quit());
        // The student's own computer: its own data folder and settings.
        data = tmp.path() + QStringLiteral("/student");
        TeacherEnvironment::install({QTimeZone("Europe/Berlin"), QLocale(QLocale::English, QLocale::UnitedStates),
                                     std::make_shared<TeacherMemorySettings>()});
        ASSERT_NO_FATAL_FAILURE(start());
        // The app's settings are the test process's, which the teacher's run left in teacher mode.
        run->shell().setTeacherMode(false);
        run->app->open(added.url);
        settle();
        ASSERT_TRUE(shows(QStringLiteral("lessonPreview")));
        EXPECT_EQ(text(QStringLiteral("lessonPreview.title")), carried.title);
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("lesson.openMaterial")));
        EXPECT_TRUE(firstNamed(QStringLiteral("lesson.material.")) != nullptr) << "the material opens in its tool";
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("lesson.material.done")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("lesson.import.add")));
        // The preview closing is the sign that the lesson was taken in; the kept lessons are read
        // only after that.
        ASSERT_TRUE(shelltest::waitUntil([&] { return !shows(QStringLiteral("lessonPreview")); }));
        const auto& kept = run->session().keptLessons();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept.front().title, carried.title);
        ASSERT_TRUE(kept.front().assignedMaterial);
        // A link may carry its material in one of two fields: material is used when it is set,
        // extendedMaterial otherwise. The kept lesson has a single field for both.
        EXPECT_EQ(*kept.front().assignedMaterial, carried.material ? *carried.material : *carried.extendedMaterial);
    }
    {
        Step step(*this, "the student's app opens the lesson file from the mail: the wrap-up and its steps arrive");
        // The attachment's own name ends the path, so the file keeps its .vtlesson ending.
        const QString path = tmp.path() + QStringLiteral("/from-mail-") + lessonFile.filename;
        {
            // The inner block closes the file, and so writes out its last bytes, before the app is
            // asked to open it.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(lessonFile.data);
        }
        run->app->open(path);
        settle();
        ASSERT_TRUE(shows(QStringLiteral("lessonPreview")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("lesson.import.add")));
        ASSERT_TRUE(shelltest::waitUntil([&] { return !shows(QStringLiteral("lessonPreview")); }));
        const auto& kept = run->session().keptLessons();
        // The lesson from the link may be in this list too, so the one from the file is picked out
        // by its recap and not by its place.
        const auto withRecap = std::find_if(kept.begin(), kept.end(), [&](const KeptLessonWrapUp& k) { return k.writtenRecap == wrapUp; });
        ASSERT_NE(withRecap, kept.end()) << "the edited wrap-up is the kept lesson's recap";
        QStringList tasks;
        for (const auto& t : withRecap->tasks)
            tasks << t.text;
        // The steps are compared by their text in any order, and further ones are allowed.
        EXPECT_TRUE(tasks.contains(QStringLiteral("Scale at 80 BPM"))) << tasks.join(QStringLiteral(" / ")).toStdString();
        // Passes when the lesson has no notes as well as when its notes lack the phrase; the
        // presence test also guards the dereference.
        EXPECT_FALSE(withRecap->notes && withRecap->notes->contains(QStringLiteral("Left hand tension")))
            << "the teacher's private notes stay with the teacher";
    }
    run->reportWarnings();
}

} // namespace
