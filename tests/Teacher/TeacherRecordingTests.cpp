// Lesson recording on the stand-in microphone of the null audio device: the lesson's audio file,
// interruption gaps, the recorder failing on its own, the two-hour limit, the launch after a
// crash, and recordings brought in from elsewhere; the library file is read back after each.

#include "TeacherFixtures.h"

#include "BatterloCore/Audio/AudioFile.h"
#include "Common/Files.h"
#include "Common/UuidText.h"
#include "Veltrane/Platform/AacFile.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/FilePlayer.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Platform/Keychain.h"
#include "Veltrane/Teacher/TeacherStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace teacherfixtures;
using namespace std::chrono_literals;
using Interruption = platform::AudioSession::InterruptionType;

namespace {

class RecordingWork final : public TeacherLessonWork {
public:
    void processLesson(TeacherStore&, const QUuid& id) override { processed.push_back(id); }
    std::vector<QUuid> processed;
};

class TeacherRecording : public ::testing::Test {
protected:
    TeacherRecording() {
        Keychain::install(&keychain);
        platform::NullAudioBackend::NullInput microphone;
        microphone.sampleRate = 44100;
        microphone.frequency = 440;
        microphone.amplitude = 0.5;
        backend->setInput(microphone);
    }
    ~TeacherRecording() override {
        store.reset();
        Keychain::install(nullptr);
    }

    void open() {
        if (!QFileInfo::exists(disk.libraryPath())) {
            TeacherLedger ledger;
            ledger.students = {student()};
            disk.save(ledger);
        }
        store = std::make_unique<TeacherStore>(disk, work);
        store->setAudioSession(&session);
        testsupport::await(store->pairingLoaded());
    }
    void record(std::chrono::milliseconds d) {
        for (auto t = 0ms; t < d; t += 200ms) {
            environment.clock().advance(200ms);
            QCoreApplication::processEvents();
        }
    }
    // Finish, and the recording stored in its kept form.
    void finish(bool process) {
        const std::optional<QUuid> id = store->recordingID();
        store->finishRecording(process);
        if (id)
            ASSERT_TRUE(testsupport::waitUntil([&] { return !store->isStoringAudio(*id); }, 30000));
    }
    void start() {
        testsupport::await(store->startRecording(student()));
        ASSERT_TRUE(store->recordingID()) << store->messageText().toStdString();
    }
    // A lesson recorded for two seconds and finished, the app gone before the recording was
    // stored as AAC: its capture file is as the recorder wrote it.
    QUuid finishedAndLeftInCaptureForm() {
        open();
        start();
        const QUuid id = store->recordingID().value_or(QUuid());
        record(2000ms);
        store->change(id, [](TeacherLesson& l) { l.state = teacherstate::ready; }); // as Finish leaves it
        store.reset();
        return id;
    }
    // The lesson as the library file holds it.
    TeacherLesson saved(const QUuid& id) const {
        for (const TeacherLesson& l : disk.read().lessons)
            if (l.id == id)
                return l;
        throw std::runtime_error("no such lesson in the file");
    }
    double seconds(const QUuid& id) const {
        const auto audio = batterlo::SourceAudio::read(disk.audioPath(id));
        return audio.channels.empty() ? 0 : double(audio.channels[0].size()) / audio.sampleRate;
    }

    FixedEnvironment environment;
    MemoryKeychain keychain;
    QTemporaryDir folder;
    TeacherDisk disk{folder.path() + QStringLiteral("/VeltraneTeacher")};
    std::shared_ptr<RecordingWork> work = std::make_shared<RecordingWork>();
    platform::NullAudioBackend* backend = new platform::NullAudioBackend(48000, environment.clock());
    platform::AudioSession session{std::unique_ptr<platform::AudioBackend>(backend), environment.clock()};
    std::unique_ptr<TeacherStore> store;
};

} // namespace

TEST_F(TeacherRecording, AnInterruptedLessonKeepsOneFileAndItsGapThenGoesToProcessing) {
    open();
    start();
    const QUuid id = *store->recordingID();
    EXPECT_EQ(saved(id).state, teacherstate::recording);
    EXPECT_EQ(saved(id).student, student());
    EXPECT_TRUE(store->lessonMicrophoneIsRecording());
    record(3000ms);

    session.postInterruption(Interruption::began);
    EXPECT_TRUE(store->recordingPaused());
    EXPECT_FALSE(store->lessonMicrophoneIsRecording());
    EXPECT_EQ(store->message(), "Lesson recording paused: microphone unavailable.");
    TeacherLesson paused = saved(id);
    EXPECT_EQ(paused.recordingNeedsReview, true);
    ASSERT_TRUE(paused.recordingGaps);
    ASSERT_EQ(paused.recordingGaps->size(), 1u);
    EXPECT_NEAR(paused.recordingGaps->front().audioOffset, 3.0, 0.25);
    EXPECT_EQ(paused.recordingGaps->front().began, TeacherDate::now());
    EXPECT_FALSE(paused.recordingGaps->front().ended);
    EXPECT_EQ(paused.message, "Microphone interrupted. Recording is paused; it will resume when available. Audio "
                              "already captured is retained.");
    session.postInterruption(Interruption::began);
    EXPECT_EQ(saved(id).recordingGaps->size(), 1u) << "a second beginning opens no second gap";

    record(2000ms); // nothing is captured while paused
    session.postInterruption(Interruption::ended);
    EXPECT_FALSE(store->recordingPaused());
    EXPECT_EQ(store->message(), "Recording resumed.");
    EXPECT_EQ(saved(id).recordingGaps->front().ended, TeacherDate::now());
    EXPECT_EQ(saved(id).message, "Recording resumed. An interruption gap is recorded for review.");
    record(2000ms);

    finish(true);
    EXPECT_FALSE(store->recordingID());
    const TeacherLesson finished = saved(id);
    EXPECT_EQ(finished.state, teacherstate::ready);
    EXPECT_FALSE(finished.message);
    EXPECT_EQ(finished.recordingGaps->size(), 1u);
    EXPECT_EQ(work->processed, std::vector{id});
    EXPECT_NEAR(seconds(id), 5.0, 0.3) << "three seconds before the gap and two after, in one file";
    EXPECT_EQ(disk.read(), store->ledger());

    finish(true);
    EXPECT_EQ(work->processed.size(), 1u) << "finishing twice processes once";
}

TEST_F(TeacherRecording, StartingIsRefusedWithoutAMicrophoneAndIgnoredWhileRecording) {
    backend->setInput(std::nullopt);
    open();
    testsupport::await(store->startRecording(student()));
    EXPECT_EQ(store->message(), "Enable microphone access to record a lesson.");
    EXPECT_TRUE(disk.read().lessons.empty()) << "no lesson is begun";

    platform::NullAudioBackend::NullInput microphone;
    microphone.sampleRate = 44100;
    backend->setInput(microphone);
    start();
    const QUuid id = *store->recordingID();
    store->resumeLessonRecording(); // not paused: nothing
    session.postInterruption(Interruption::ended);
    EXPECT_FALSE(saved(id).recordingGaps) << "an end without a beginning does nothing";
    testsupport::await(store->startRecording(student(2, QStringLiteral("Grace"))));
    EXPECT_EQ(store->recordingID(), id);
    EXPECT_EQ(disk.read().lessons.size(), 1u);
}

TEST_F(TeacherRecording, AMicrophoneThatGoesAwayEndsTheLessonWithoutProcessing) {
    open();
    start();
    const QUuid id = *store->recordingID();
    record(2000ms);
    // Gone for good: the one reopen of the input finds no microphone.
    backend->setInput(std::nullopt);
    backend->failInputs(QStringLiteral("unplugged"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !store->recordingID(); }, 30000));
    const TeacherLesson lesson = saved(id);
    EXPECT_EQ(lesson.state, teacherstate::ready);
    EXPECT_EQ(lesson.message, "Recording interrupted. Audio retained; finish the lesson when ready.");
    EXPECT_EQ(lesson.recordingNeedsReview, true);
    ASSERT_EQ(lesson.recordingGaps->size(), 1u);
    EXPECT_TRUE(lesson.recordingGaps->front().ended);
    EXPECT_TRUE(work->processed.empty());
    EXPECT_NEAR(seconds(id), 2.0, 0.3);
}

TEST_F(TeacherRecording, ResumingWhileTheMicrophoneIsStillAwayStaysPaused) {
    open();
    start();
    record(1000ms);
    session.postInterruption(Interruption::began);
    backend->setInput(std::nullopt);
    store->resumeLessonRecording();
    EXPECT_TRUE(store->recordingPaused());
    EXPECT_EQ(store->message(), "The microphone is still unavailable. Your captured audio is retained; click Resume "
                                "recording when ready.");
    const QUuid id = *store->recordingID();
    finish(true);
    EXPECT_TRUE(saved(id).recordingGaps->back().ended) << "finishing closes the open gap";
    EXPECT_EQ(work->processed, std::vector{id});
}

TEST_F(TeacherRecording, TwoHoursEndTheRecordingPausedTimeIncluded) {
    open();
    start();
    const QUuid id = *store->recordingID();
    record(1000ms);
    session.postInterruption(Interruption::began);
    environment.clock().advance(7198s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(store->recordingID());
    environment.clock().advance(1s);
    QCoreApplication::processEvents();
    EXPECT_FALSE(store->recordingID());
    EXPECT_EQ(saved(id).state, teacherstate::ready);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !store->isStoringAudio(id); }, 30000));
    EXPECT_EQ(work->processed, std::vector{id});
}

TEST_F(TeacherRecording, AFinishedRecordingIsKeptAsAacInItsM4aFile) {
    open();
    start();
    const QUuid id = *store->recordingID();
    record(4000ms);
    const QString path = disk.audioPath(id);
    store->finishRecording(true);
    EXPECT_TRUE(work->processed.empty()) << "processing waits for the kept form";
    ASSERT_TRUE(testsupport::waitUntil([&] { return !store->isStoringAudio(id); }, 30000));
    EXPECT_EQ(work->processed, std::vector{id});
    EXPECT_EQ(store->message(), std::nullopt) << "nothing went wrong";

    const QByteArray bytes = testsupport::readFile(path).value_or(QByteArray());
    EXPECT_EQ(bytes.mid(4, 4), "ftyp") << "an MPEG-4 file";
    EXPECT_TRUE(bytes.contains("mp4a")) << "holding AAC";
    // Four seconds at 96 kbit/s are 48,000 bytes; the same in 16-bit PCM would be eight times that.
    EXPECT_LT(bytes.size(), 48000 * 3 / 2) << "96 kbit/s, not the capture's PCM";
    EXPECT_NEAR(seconds(id), 4.0, 0.3);
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFileDevice::Permissions{});
    const QStringList left = QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList{QFileInfo(path).fileName()}) << "no temporary is left";
}

TEST_F(TeacherRecording, KeptRecordingsPlayWhetherAacOrAnEarlierCaptureFile) {
    open();
    start();
    const QUuid id = *store->recordingID();
    record(2000ms);
    // Cut off before its finish, the capture file stays as captured, as recordings did before.
    store.reset();
    const QString path = disk.audioPath(id);
    const QString earlier = folder.path() + QStringLiteral("/earlier.m4a");
    ASSERT_TRUE(QFile::copy(path, earlier));
    ASSERT_EQ(testsupport::readFile(earlier)->left(4), "caff");
    platform::encodeAacFile(path, path);
    for (const QString& file : {earlier, path}) {
        SCOPED_TRACE(file.toStdString());
        const auto player = platform::FilePlayer::make(session, file);
        ASSERT_NE(player, nullptr);
        EXPECT_TRUE(player->prepareToPlay());
        EXPECT_TRUE(player->play());
        EXPECT_TRUE(player->isPlaying());
        player->stop();
        EXPECT_FALSE(player->isPlaying());
    }
}

TEST_F(TeacherRecording, ALessonCutOffByACrashIsOfferedAgainWithItsAudio) {
    open();
    start();
    const QUuid id = *store->recordingID();
    record(2000ms);
    // The process ends without Finish: the file on disk says "recording".
    store.reset();
    ASSERT_EQ(saved(id).state, teacherstate::recording);
    open();
    const TeacherLesson recovered = saved(id);
    EXPECT_EQ(recovered.state, teacherstate::ready);
    EXPECT_EQ(recovered.recordingNeedsReview, true);
    EXPECT_EQ(recovered.message, "Recording stopped before Finish was selected. Audio retained; check its length "
                                 "before processing because part of the lesson may be missing.");
    EXPECT_NEAR(seconds(id), 2.0, 1.05) << "the audio up to the last second stays readable";
    EXPECT_FALSE(store->recordingID());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !store->isStoringAudio(id); }, 30000));
    EXPECT_EQ(testsupport::readFile(disk.audioPath(id)).value_or(QByteArray()).mid(4, 4), "ftyp")
        << "then kept as AAC";
    EXPECT_NEAR(seconds(id), 2.0, 1.05);
}

// The app quit after Finish but before the recording was stored as AAC: the next start stores
// it again in the background, the library opens at once, and processing asked for meanwhile
// waits for the kept form. An imported file of another form is left as it came.
TEST_F(TeacherRecording, ARecordingLeftInCaptureFormIsStoredAsAacAtTheNextStart) {
    const QUuid id = finishedAndLeftInCaptureForm();
    const QString path = disk.audioPath(id);
    ASSERT_EQ(testsupport::readFile(path)->left(4), "caff");
    TeacherLedger ledger = disk.read();
    const TeacherLesson imported = ledger.beginLesson(student());
    disk.save(ledger);
    QFile wave(disk.audioPath(imported.id));
    ASSERT_TRUE(wave.open(QIODevice::WriteOnly));
    wave.write(QByteArray("RIFF\0\0\0\0WAVE", 12));
    wave.close();

    store = std::make_unique<TeacherStore>(disk, work);
    EXPECT_TRUE(store->isStoringAudio(id)) << "started at opening";
    EXPECT_FALSE(store->isStoringAudio(imported.id));
    store->processLesson(id);
    EXPECT_TRUE(work->processed.empty()) << "processing waits for the kept form";
    ASSERT_TRUE(testsupport::waitUntil([&] { return !store->isStoringAudio(id); }, 30000));
    EXPECT_EQ(work->processed, std::vector{id});
    const QByteArray bytes = testsupport::readFile(path).value_or(QByteArray());
    EXPECT_EQ(bytes.mid(4, 4), "ftyp");
    EXPECT_TRUE(bytes.contains("mp4a"));
    EXPECT_NEAR(seconds(id), 2.0, 0.3);
    EXPECT_EQ(testsupport::readFile(disk.audioPath(imported.id))->left(4), "RIFF");
    const QStringList left = QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left.size(), 2) << left.join(QLatin1Char(' ')).toStdString() << ": no temporary is left";
}

TEST_F(TeacherRecording, ImportsTakeOneByteToTwoHundredFiftySixMebibytes) {
    open();
    const struct {
        const char* name;
        qint64 size;
        bool accepted;
    } rows[] = {
        {"empty", 0, false},
        {"one byte", 1, true},
        {"exactly 256 MiB", 268435456, true},
        {"one byte over 256 MiB", 268435457, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Sparse: the size is what counts, not the blocks behind it.
        const QString path = folder.path() + QStringLiteral("/import-%1.wav").arg(row.size);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(row.size));
        f.close();
        const auto before = disk.read().lessons.size();
        work->processed.clear();
        testsupport::await(store->importAudio(path, student()));
        const auto lessons = disk.read().lessons;
        if (row.accepted) {
            ASSERT_EQ(lessons.size(), before + 1);
            const QString audio = disk.audioPath(lessons.front().id);
            EXPECT_EQ(lessons.front().state, teacherstate::ready);
            EXPECT_EQ(QFileInfo(audio).size(), row.size);
            EXPECT_TRUE(audio.endsWith(QStringLiteral(".m4a")));
            EXPECT_EQ(work->processed, std::vector{lessons.front().id});
            EXPECT_TRUE(QFileInfo::exists(path)) << "the imported file stays where it was";
            QFile::remove(audio);
        } else {
            EXPECT_EQ(lessons.size(), before);
            EXPECT_TRUE(work->processed.empty());
            EXPECT_EQ(store->message(), "Choose an audio recording smaller than 256 MB.");
        }
        QFile::remove(path);
    }
}

TEST_F(TeacherRecording, AnImportedRecordingIsAPrivateCopyOfTheFileItself) {
    open();
    const QString real = folder.path() + QStringLiteral("/lesson.wav");
    {
        QFile f(real);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF-and-the-rest");
    }
    ASSERT_TRUE(QFile::setPermissions(real, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                | QFileDevice::ReadOther));

    // A link to a recording is refused: what is copied is only ever the file that was chosen.
    const QString link = folder.path() + QStringLiteral("/link.wav");
    ASSERT_TRUE(QFile::link(real, link));
    testsupport::await(store->importAudio(link, student()));
    EXPECT_EQ(disk.read().lessons.size(), 0u);
    EXPECT_TRUE(work->processed.empty());
    EXPECT_EQ(store->message(), "Not a regular file");

    testsupport::await(store->importAudio(real, student()));
    const auto lessons = disk.read().lessons;
    ASSERT_EQ(lessons.size(), 1u) << store->messageText().toStdString();
    const QString audio = disk.audioPath(lessons.front().id);
    QFile copy(audio);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "RIFF-and-the-rest");
    EXPECT_EQ(common::files::entryStatus(audio)->mode, 0600u) << "the copy is the owner's alone";
    EXPECT_EQ(common::files::entryStatus(QFileInfo(audio).absolutePath())->mode, 0700u)
        << "and so is its folder";
    EXPECT_EQ(work->processed, std::vector{lessons.front().id});
}

namespace {
bool put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
} // namespace

// The app quit while a finished recording was being stored as AAC: the half-written temporary
// is cleared at the next start, and the capture file it came from (renamed over only when the
// encode is complete) still holds the whole lesson and is stored as AAC again. Nothing else in the
// folder is touched, however much it looks like a temporary.
TEST_F(TeacherRecording, AnEncodeCutShortLeavesNoTemporaryAndTheCaptureIsStoredAgain) {
    open();
    start();
    const QUuid id = *store->recordingID();
    record(2000ms);
    store.reset();
    const QString path = disk.audioPath(id);
    const QString audio = QFileInfo(path).absolutePath();
    const QString name = QFileInfo(path).fileName();
    const QString hex = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QByteArray capture = testsupport::readFile(path).value_or(QByteArray());
    ASSERT_EQ(capture.left(4), "caff");
    // What an encode cut short leaves: the start of an MPEG-4 file under the hidden name.
    const QString stale = audio + QStringLiteral("/.") + name + QLatin1Char('.') + hex + QStringLiteral(".tmp");
    ASSERT_TRUE(put(stale, QByteArray("\0\0\0\x20" "ftypM4A ", 12)));
    // An import's copy cut short has the same form.
    const QUuid other = QUuid::createUuid();
    const QString staleImport = audio + QStringLiteral("/.") + common::uuids::lower(other) + QStringLiteral(".m4a.")
                                + hex + QStringLiteral(".tmp");
    ASSERT_TRUE(put(staleImport, "partial"));
    // Look-alikes that are not ours.
    const QString outside = folder.path() + QStringLiteral("/outside.m4a");
    ASSERT_TRUE(put(outside, "kept"));
    const QStringList notOurs = {
        QStringLiteral(".") + name + QLatin1Char('.') + hex.left(31) + QStringLiteral(".tmp"),
        QStringLiteral(".") + name + QLatin1Char('.') + hex.toUpper() + QStringLiteral(".tmp"),
        name + QLatin1Char('.') + hex + QStringLiteral(".tmp"),
        QStringLiteral(".notes.txt.") + hex + QStringLiteral(".tmp"),
        QStringLiteral(".") + name + QLatin1Char('.') + hex + QStringLiteral(".tmp.keep"),
    };
    for (const QString& n : notOurs)
        ASSERT_TRUE(put(audio + QLatin1Char('/') + n, "theirs"));
    const QString linked = QStringLiteral(".") + common::uuids::lower(QUuid::createUuid()) + QStringLiteral(".m4a.") + hex
                           + QStringLiteral(".tmp");
    ASSERT_TRUE(QFile::link(outside, audio + QLatin1Char('/') + linked));
    const QString folderLike = QStringLiteral(".") + common::uuids::lower(QUuid::createUuid()) + QStringLiteral(".m4a.")
                               + hex + QStringLiteral(".tmp");
    ASSERT_TRUE(QDir(audio).mkdir(folderLike));

    open();
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_FALSE(QFileInfo::exists(staleImport));
    for (const QString& n : notOurs)
        EXPECT_TRUE(QFileInfo::exists(audio + QLatin1Char('/') + n)) << n.toStdString();
    EXPECT_TRUE(QFileInfo(audio + QLatin1Char('/') + linked).isSymLink());
    EXPECT_EQ(testsupport::readFile(outside), QByteArray("kept"));
    EXPECT_TRUE(QFileInfo(audio + QLatin1Char('/') + folderLike).isDir());
    // The capture held the whole lesson; it is then stored again as AAC, whole.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !store->isStoringAudio(id); }, 30000));
    EXPECT_EQ(testsupport::readFile(path).value_or(QByteArray()).mid(4, 4), "ftyp");
    EXPECT_NEAR(seconds(id), 2.0, 1.05);
    QStringList expected = notOurs + QStringList{linked};
    expected.sort();
    EXPECT_EQ(QDir(audio).entryList(QDir::Files | QDir::Hidden, QDir::Name).filter(QStringLiteral(".tmp")), expected)
        << "the encode at this start leaves no temporary of its own";
}

// A lesson deleted while its recording is still being stored as AAC: the encode's end finds it
// in the recently deleted list and leaves it there, unsent; the deleted lesson keeps its audio
// (whole, as AAC, no temporary beside it) so that a restore can still process it.
TEST_F(TeacherRecording, ALessonDeletedWhileItsRecordingIsStoredStaysDeletedAndUnprocessed) {
    open();
    start();
    const QUuid id = *store->recordingID();
    record(2000ms);
    const QString path = disk.audioPath(id);
    store->finishRecording(true);
    ASSERT_TRUE(store->isStoringAudio(id));
    store->archiveLesson(id, false);
    EXPECT_TRUE(saved(id).archivedAt) << store->messageText().toStdString();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !store->isStoringAudio(id); }, 30000));
    QCoreApplication::processEvents();

    EXPECT_TRUE(work->processed.empty()) << "a deleted lesson is not sent for processing";
    const TeacherLesson after = saved(id);
    EXPECT_TRUE(after.archivedAt) << "the lesson stays deleted";
    EXPECT_EQ(after.state, teacherstate::ready);
    EXPECT_TRUE(store->ledger().lessons.front().archivedAt);
    EXPECT_EQ(testsupport::readFile(path).value_or(QByteArray()).mid(4, 4), "ftyp");
    EXPECT_NEAR(seconds(id), 2.0, 0.3);
    const QStringList left = QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList{QFileInfo(path).fileName()}) << "no temporary is left";

    // Restored, it is an ordinary ready lesson again.
    store->archiveLesson(id, true);
    EXPECT_FALSE(saved(id).archivedAt);
    store->processLesson(id);
    EXPECT_EQ(work->processed, std::vector{id});
}

// A processing asked for while the recording is stored, then the lesson deleted: the asked-for
// run is dropped with the deletion, not started when the encode ends.
TEST_F(TeacherRecording, AProcessingAskedForBeforeTheDeletionIsDroppedWithIt) {
    open();
    start();
    const QUuid id = *store->recordingID();
    record(1000ms);
    store->finishRecording(false);
    ASSERT_TRUE(store->isStoringAudio(id));
    store->processLesson(id); // waits for the kept form
    store->archiveLesson(id, false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !store->isStoringAudio(id); }, 30000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(work->processed.empty());
    EXPECT_TRUE(saved(id).archivedAt);
}

// A kept recording that cannot be stored as AAC says so, and stays as it was captured.
TEST_F(TeacherRecording, AKeptRecordingThatCannotBeStoredAsAacSaysSo) {
    const QUuid id = finishedAndLeftInCaptureForm();
    // A capture file whose audio is unreadable past its header.
    const QString path = disk.audioPath(id);
    const QByteArray damaged = QByteArray("caff") + QByteArray(4096, '\x7f');
    ASSERT_TRUE(put(path, damaged));

    open();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !store->isStoringAudio(id); }, 30000));
    ASSERT_TRUE(store->message().has_value()) << "the failed encode said nothing";
    EXPECT_TRUE(store->message()->endsWith(QStringLiteral(" The recording is kept as it was captured.")))
        << store->message()->toStdString();
    EXPECT_EQ(testsupport::readFile(path), damaged);
}
