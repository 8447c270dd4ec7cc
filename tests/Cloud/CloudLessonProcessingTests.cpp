// A teacher-library lesson begun with cloud processing, taken by the lesson work through the
// cloud client to the fake service on loopback HTTPS, as the app wires them: the result saved
// in the library file, the recording deleted only once that file holds it, and the line the
// lesson then shows.

#include "CloudTestSupport.h"

#include "Common/Files.h"
#include "Veltrane/Teacher/TeacherPairedWork.h"
#include "Veltrane/Teacher/TeacherStore.h"

#include <QDir>
#include <QFile>

using namespace cloudtest;
using common::files::FileCall;

namespace {

const QString kSaved = QStringLiteral("Cloud wrap-up saved on this device. Review notes and materials before sending.");

// The transcript is already on the device; nothing is heard again.
class NoTranscription final : public TeacherTranscription {
public:
    std::optional<QUuid> recordingID() const override { return std::nullopt; }
    std::optional<QString> message() const override { return std::nullopt; }
    QCoro::Task<ZaveTranscript> transcribe(QString, QUuid, QStringList) override {
        ADD_FAILURE() << "a lesson with its transcript is not transcribed again";
        co_return ZaveTranscript{};
    }
};

class CloudLessonProcessing : public CloudTest {
protected:
    CloudLessonProcessing() { storeSession(fake.issueSession(account)); }
    ~CloudLessonProcessing() override { store.reset(); }

    static TeacherLesson cloudLesson() {
        TeacherLesson l = teacherfixtures::lesson(1, teacherfixtures::student(1));
        l.processingMode = QStringLiteral("cloud");
        l.state = teacherstate::queued;
        TeacherDeviceTranscript t;
        t.text = QStringLiteral("We played the shuffle groove and worked on the fills at eighty.");
        t.localeIdentifier = QStringLiteral("en-US");
        t.duration = 1800;
        t.complete = true;
        l.deviceTranscript = t;
        return l;
    }

    // The library with the lesson and its recording, and a store whose work reaches the cloud
    // through the client, as the app's does.
    void open(const TeacherLesson& l) {
        TeacherLedger ledger;
        ledger.lessons = {l};
        disk.save(ledger);
        common::files::ensurePrivateDirectory(disk.root() + QStringLiteral("/Audio"));
        QFile audio(disk.audioPath(l.id));
        ASSERT_TRUE(audio.open(QIODevice::WriteOnly));
        audio.write("m4a");
        audio.close();
        cloud = client();
        TeacherPairedWork::Options options;
        options.transcription = std::make_shared<NoTranscription>();
        options.isActive = [] { return true; };
        options.cloudPrepare = [this](TeacherLesson lesson) -> QCoro::Task<TeacherResult> {
            TeacherResult result = co_await cloud->prepare(std::move(lesson));
            cloudAnswered = true;
            co_return result;
        };
        work = std::make_shared<TeacherPairedWork>(options);
        store = std::make_unique<TeacherStore>(disk, work);
        testsupport::await(store->pairingLoaded());
    }

    // Processes the lesson to its end; the clock moves while the client waits between polls.
    void process(const QUuid& id) {
        work->processLesson(*store, id);
        QElapsedTimer deadline;
        deadline.start();
        while (work->isBusy(id) && deadline.elapsed() < 60000) {
            if (environment.clock().pendingSleepers() > 0)
                environment.clock().advance(std::chrono::seconds(1));
            QTimer wake;
            wake.setSingleShot(true);
            wake.start(20);
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        ASSERT_FALSE(work->isBusy(id)) << "the lesson's work did not end";
    }

    TeacherLesson stored(const QUuid& id) const {
        for (const TeacherLesson& l : disk.read().lessons)
            if (l.id == id)
                return l;
        ADD_FAILURE() << "lesson missing from the library file";
        return {};
    }

    QTemporaryDir folder;
    TeacherDisk disk{folder.path() + QStringLiteral("/VeltraneTeacher")};
    std::unique_ptr<TeacherCloud> cloud;
    std::shared_ptr<TeacherPairedWork> work;
    std::unique_ptr<TeacherStore> store;
    bool cloudAnswered = false;
};

} // namespace

TEST_F(CloudLessonProcessing, TheResultIsSavedInTheLibraryBeforeTheRecordingIsDeleted) {
    const TeacherLesson l = cloudLesson();
    open(l);
    // What the library file holds at the moment the recording is removed.
    std::optional<QByteArray> libraryAtRemoval;
    common::files::InjectedFaults watch([&](FileCall call, const QString& path) {
        if (call == FileCall::unlink && path == disk.audioPath(l.id)) {
            QFile library(disk.libraryPath());
            libraryAtRemoval = library.open(QIODevice::ReadOnly) ? library.readAll() : QByteArray();
        }
        return 0;
    });
    process(l.id);

    const TeacherLesson saved = stored(l.id);
    EXPECT_EQ(saved.state, teacherstate::saved);
    ASSERT_TRUE(saved.result);
    EXPECT_EQ(saved.result->id, l.id.toString(QUuid::WithoutBraces).toLower());
    EXPECT_EQ(saved.result->emailSubject, QStringLiteral("Your lesson wrap-up"));
    EXPECT_EQ(saved.result->digest, QString(64, QLatin1Char('a')));
    EXPECT_TRUE(saved.audioDeleted);
    EXPECT_FALSE(saved.cleanupPending);
    EXPECT_EQ(saved.message, kSaved);
    EXPECT_FALSE(QFile::exists(disk.audioPath(l.id)));
    EXPECT_EQ(store->ledger().lessons.front(), saved) << "what shows is what the file holds";

    // By the time the recording goes, the library file already holds the result.
    ASSERT_TRUE(libraryAtRemoval);
    EXPECT_TRUE(libraryAtRemoval->contains(QByteArray(64, 'a'))) << "the result's digest";
    EXPECT_TRUE(libraryAtRemoval->contains(R"("state":"saved")"));
    EXPECT_TRUE(cloudAnswered);
}

TEST_F(CloudLessonProcessing, AResultThatCannotBeStoredKeepsTheRecording) {
    const TeacherLesson l = cloudLesson();
    open(l);
    // The disk fills up just as the cloud's answer is to be written.
    common::files::InjectedFaults full([&](FileCall call, const QString& path) {
        return cloudAnswered && call == FileCall::rename && path == disk.libraryPath() ? ENOSPC : 0;
    });
    process(l.id);
    ASSERT_TRUE(cloudAnswered);

    const TeacherLesson kept = stored(l.id);
    EXPECT_FALSE(kept.result);
    EXPECT_NE(kept.state, teacherstate::saved);
    EXPECT_FALSE(kept.audioDeleted);
    EXPECT_TRUE(QFile::exists(disk.audioPath(l.id))) << "the recording stays while no result is stored";
    EXPECT_NE(store->messageText(), kSaved);
    EXPECT_FALSE(store->ledger().lessons.front().result) << "nothing unsaved is shown";
}

// Each way a lesson comes to need review keeps the recording beside the saved result.
TEST_F(CloudLessonProcessing, ALessonWhoseRecordingNeedsReviewKeepsItBesideTheSavedResult) {
    const std::vector<std::pair<const char*, std::function<void(TeacherLesson&)>>> reasons = {
        {"stopped unexpectedly", [](TeacherLesson& l) { l.recordingNeedsReview = true; }},
        {"a gap", [](TeacherLesson& l) {
             TeacherRecordingGap gap;
             gap.id = QUuid::createUuid();
             gap.audioOffset = 754.9;
             l.recordingGaps = std::vector<TeacherRecordingGap>{gap};
         }},
        {"recovered speech", [](TeacherLesson& l) {
             l.deviceTranscript->recognitionNotes = QStringList{QStringLiteral(
                 "A music term was recovered from an on-device recognition alternative. Confirm the fret or tempo "
                 "before sending; recording retained.")};
         }},
    };
    for (const auto& [name, needsReview] : reasons) {
        SCOPED_TRACE(name);
        TeacherLesson l = cloudLesson();
        needsReview(l);
        open(l);
        process(l.id);

        const TeacherLesson saved = stored(l.id);
        EXPECT_EQ(saved.state, teacherstate::saved);
        ASSERT_TRUE(saved.result);
        EXPECT_FALSE(saved.audioDeleted);
        EXPECT_FALSE(saved.cleanupPending);
        EXPECT_TRUE(QFile::exists(disk.audioPath(l.id)));
        EXPECT_EQ(saved.message, kSaved);
        store.reset();
        work.reset();
    }
}
