// Lesson recording: the microphone into the lesson's audio file, paused and resumed in the same
// file around interruptions (each gap kept for review), a two-hour limit, the finish that hands
// the lesson to processing, and recordings brought in from elsewhere.

#include "Veltrane/Teacher/TeacherStore.h"

#include "Common/Clock.h"
#include "Common/Files.h"
#include "Common/UuidText.h"
#include "Common/Worker.h"
#include "Veltrane/Platform/AacFile.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Platform/FileRecorder.h"
#include "Veltrane/Platform/MicrophoneAccess.h"
#include "Veltrane/Teacher/TeacherError.h"

#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;

namespace {

const QString kMicrophoneRefused = QStringLiteral("Enable microphone access to record a lesson.");
const QString kCouldNotStart = QStringLiteral("The microphone could not start. Any existing audio is retained.");
const QString kStillUnavailable = QStringLiteral(
    "The microphone is still unavailable. Your captured audio is retained; click Resume recording when ready.");
const QString kPausedStore = QStringLiteral("Lesson recording paused: microphone unavailable.");
const QString kPausedLesson = QStringLiteral(
    "Microphone interrupted. Recording is paused; it will resume when available. Audio already captured is retained.");
const QString kResumedLesson = QStringLiteral("Recording resumed. An interruption gap is recorded for review.");
const QString kInterruptedLesson = QStringLiteral("Recording interrupted. Audio retained; finish the lesson when ready.");
const QString kTooLarge = QStringLiteral("Choose an audio recording smaller than 256 MB.");
const QString kChanged = QStringLiteral("The file changed while importing. Please try again.");
constexpr qint64 kLargestImport = 268435456;
// Measured by the clock from the start of a recording, so time spent paused counts toward it too.
constexpr auto kLimit = 7200s;

} // namespace

platform::AudioSession& TeacherStore::audioSession() {
    if (!m_audioSession)
        setAudioSession(&platform::AudioSession::shared());
    return *m_audioSession;
}

// Replaces the session whose interruptions pause and resume the lesson. The old connection goes
// first, or the former session could still pause a recording. Null leaves no session until
// audioSession() next picks the shared one.
void TeacherStore::setAudioSession(platform::AudioSession* session) {
    disconnect(m_interruptions);
    m_audioSession = session;
    if (!session)
        return;
    m_interruptions = connect(session, &platform::AudioSession::interruption, this,
                              [this](platform::AudioSession::InterruptionType type) {
                                  if (type == platform::AudioSession::InterruptionType::began)
                                      pauseInterruptedRecording();
                                  else if (type == platform::AudioSession::InterruptionType::ended)
                                      resumeLessonRecording();
                              });
}

bool TeacherStore::lessonMicrophoneIsRecording() const { return m_recorder && m_recorder->isRecording(); }

// Begins the lesson in a copy of the ledger: when write throws, this method has not touched
// m_ledger and the caller gets no lesson. Recording and importing both need the new id for the
// audio path.
TeacherLesson TeacherStore::newLesson(const TeacherStudent& student) {
    TeacherLedger copy = m_ledger;
    TeacherLesson lesson = copy.beginLesson(student);
    write(std::move(copy)); // refuses an unhealthy library with its sentence
    return lesson;
}

QCoro::Task<> TeacherStore::startRecording(TeacherStudent student) {
    if (m_recordingID)
        co_return;
    const std::weak_ptr<bool> alive = m_alive;
    platform::AudioSession& session = audioSession();
    const bool granted = co_await platform::MicrophoneAccess::requestAccess(session);
    // Checked again because the permission request suspends: the store may have gone, or a second
    // call may have started a recording meanwhile. alive comes first, since reading m_recordingID
    // needs a live store.
    if (alive.expired() || !*alive.lock() || m_recordingID)
        co_return;
    if (!granted) {
        setMessage(kMicrophoneRefused);
        co_return;
    }
    try {
        const TeacherLesson lesson = newLesson(student);
        const QString path = m_disk.audioPath(lesson.id);
        try {
            common::files::ensurePrivateDirectory(QFileInfo(path).absolutePath());
        } catch (const common::files::FileError&) {
            throw TeacherError::invalid(kCouldNotStart);
        }
        // The lesson's voice is all the transcriber needs: mono, 16-bit, 44.1 kHz.
        platform::FileRecorder::Settings settings;
        settings.sampleRate = 44100;
        settings.channels = 1;
        auto recorder = platform::FileRecorder::make(session, path, settings);
        if (!recorder->prepareToRecord() || !recorder->record())
            throw TeacherError::invalid(kCouldNotStart);
        // The recorder reports from its device's thread; only the current one counts.
        const platform::FileRecorder* raw = recorder.get();
        // raw is an identity to compare and is not dereferenced. Being queued, the report can
        // arrive after finishRecording has released the recorder; recorderFinished then drops it.
        connect(recorder.get(), &platform::FileRecorder::finished, this, [this, raw](bool) { recorderFinished(raw); },
                Qt::QueuedConnection);
        m_recorder = std::move(recorder);
        m_lastRecordingOffset = 0;
        // Taken before the watchdog and the limit start. Both hold their number by value and stop
        // once m_recordingRun differs: with run 4 asleep, a finish makes the counter 5 and the
        // next recording makes it 6, so the old timers cannot act on the new lesson.
        const quint64 run = ++m_recordingRun;
        setRecording(lesson.id, false);
        runWatchdog(run);
        change(lesson.id, [](TeacherLesson& l) {
            l.state = teacherstate::recording;
            l.message.reset();
        });
        runLimit(run);
    } catch (const std::exception& e) {
        setMessage(describe(e));
    }
}

// Polls once a second, so a recorder that stops without an interruption signal is still noticed.
// It ends at the first wake after the run number changes.
QCoro::Task<> TeacherStore::runWatchdog(quint64 run) {
    const std::weak_ptr<bool> alive = m_alive;
    while (true) {
        co_await common::Clock::shared().sleep(1s);
        if (alive.expired() || !*alive.lock() || run != m_recordingRun)
            co_return;
        recordingTick();
    }
}

QCoro::Task<> TeacherStore::runLimit(quint64 run) {
    const std::weak_ptr<bool> alive = m_alive;
    co_await common::Clock::shared().sleep(kLimit);
    if (alive.expired() || !*alive.lock() || run != m_recordingRun)
        co_return;
    finishRecording(true);
}

void TeacherStore::recordingTick() {
    if (m_recorder && m_recorder->isRecording())
        m_lastRecordingOffset = std::max(m_lastRecordingOffset, m_recorder->currentTime());
    if (!m_recordingID || m_recordingPaused)
        return;
    if (!m_recorder || !m_recorder->isRecording())
        pauseInterruptedRecording();
}

// Reached from the session's signal, the watchdog's tick and recorderFinished. While paused, a
// further call returns at once and adds no second gap.
void TeacherStore::pauseInterruptedRecording() {
    if (!m_recordingID || m_recordingPaused)
        return;
    const QUuid lessonID = *m_recordingID;
    // The largest position seen wins, so a recorder that reports zero once stopped cannot move the
    // gap to the beginning: after a tick at 41.0 s and a reading of 0 here, the gap is placed at
    // 41.0 s.
    const double offset = std::max(m_lastRecordingOffset, m_recorder ? m_recorder->currentTime() : 0.0);
    if (m_recorder)
        m_recorder->pause();
    setRecording(lessonID, true);
    try {
        change(lessonID, [offset](TeacherLesson& l) {
            l.recordingNeedsReview = true;
            TeacherRecordingGap gap;
            gap.id = common::uuids::make();
            gap.audioOffset = offset;
            gap.began = TeacherDate::now();
            if (!l.recordingGaps)
                l.recordingGaps.emplace();
            l.recordingGaps->push_back(gap);
            l.message = kPausedLesson;
        });
    } catch (const std::exception&) {
        // The recording pauses whether or not the lesson's note could be written.
    }
    setMessage(kPausedStore);
}

// Ends the last gap if it is still open, and does nothing when the lesson is missing, has no gaps
// or has its last one ended. finishRecording can therefore call it whether or not the recording
// was paused.
void TeacherStore::closeRecordingGap(const QUuid& lessonID) {
    const TeacherLesson* lesson = findLesson(lessonID);
    if (!lesson || !lesson->recordingGaps || lesson->recordingGaps->empty() || lesson->recordingGaps->back().ended)
        return;
    try {
        change(lessonID, [](TeacherLesson& l) { l.recordingGaps->back().ended = TeacherDate::now(); });
    } catch (const std::exception&) {
    }
}

void TeacherStore::resumeLessonRecording() {
    if (!m_recordingID || !m_recordingPaused || !m_recorder)
        return;
    // Tried before any state changes: on refusal the gap stays open and m_recordingPaused stays
    // set, so a later interruption end or return to the foreground can try again.
    if (!m_recorder->record()) {
        setMessage(kStillUnavailable);
        return;
    }
    const QUuid lessonID = *m_recordingID;
    closeRecordingGap(lessonID);
    setRecording(lessonID, false);
    try {
        change(lessonID, [](TeacherLesson& l) { l.message = kResumedLesson; });
        setMessage(QStringLiteral("Recording resumed."));
    } catch (const std::exception& e) {
        setMessage(describe(e));
    }
}

void TeacherStore::recorderFinished(const platform::FileRecorder* recorder) {
    if (!m_recordingID || recorder != m_recorder.get())
        return;
    // Marks the lesson for review and opens a gap at the last known offset, which finishRecording
    // then closes. If the recording was already paused, this returns early and the existing gap is
    // the one closed.
    pauseInterruptedRecording();
    finishRecording(false);
}

// process decides whether the lesson goes on to processing once its audio is stored: true from the
// two-hour limit, false when the recorder stopped by itself.
void TeacherStore::finishRecording(bool process) {
    if (!m_recordingID)
        return;
    const QUuid lessonID = *m_recordingID;
    closeRecordingGap(lessonID);
    ++m_recordingRun; // ends the watch and the limit
    // The recorder leaves the member and m_recordingID is cleared before stop(), so a finished
    // report caused by stopping finds no current recording and does not finish the lesson twice.
    std::unique_ptr<platform::FileRecorder> recorder = std::move(m_recorder);
    setRecording(std::nullopt, false);
    if (recorder)
        recorder->stop();
    // Released before keepAsAac reads and replaces the file it was writing.
    recorder.reset();
    try {
        change(lessonID, [process](TeacherLesson& l) {
            l.state = teacherstate::ready;
            if (process)
                l.message.reset();
            else
                l.message = kInterruptedLesson;
        });
    } catch (const std::exception& e) {
        setMessage(describe(e));
        return;
    }
    keepAsAac(lessonID, process);
}

// One count for the whole process, covering conversions and import copies. It is atomic and
// belongs to no single store, so it can still be lowered after a store has gone.
std::atomic<int>& TeacherStore::encodesRunning() {
    static std::atomic<int> running{0};
    return running;
}

QCoro::Task<> TeacherStore::keepAsAac(QUuid lessonID, bool process) {
    // The capture file is kept until it is complete as AAC; until then the lesson waits, and
    // a kill meanwhile leaves the capture file, which reads as well.
    const std::weak_ptr<bool> alive = m_alive;
    // Marked before the first suspension, so keepCapturesAsAac skips a lesson whose file is
    // already being converted.
    m_storingAudio.insert(lessonID);
    const QString path = m_disk.audioPath(lessonID);
    std::optional<QString> failure;
    try {
        // Captures the path alone, so the pool thread does not depend on the store. A missing
        // file, or one already MPEG-4, is left as it is.
        auto encode = [path] {
            if (QFileInfo::exists(path) && !platform::isMpeg4Audio(path))
                platform::encodeAacFile(path, path);
        };
        ++encodesRunning();
        struct Done {
            ~Done() { --encodesRunning(); }
        } done;
        co_await common::runOn(QThreadPool::globalInstance(), std::move(encode));
    } catch (const std::exception& e) {
        failure = common::errorSentence(e);
    }
    if (alive.expired() || !*alive.lock())
        co_return;
    m_storingAudio.erase(lessonID);
    if (failure)
        setMessage(*failure + QStringLiteral(" The recording is kept as it was captured."));
    // Erasing the entry uses up a request made while the file was being stored. A failed
    // conversion does not hold processing back; the lesson goes on with the audio as captured.
    const bool asked = m_processAfterStoring.erase(lessonID) > 0;
    // Read afresh: the teacher may have deleted the lesson (or a restored save dropped it)
    // while it was encoding, and a deleted lesson is not sent anywhere.
    const TeacherLesson* lesson = findLesson(lessonID);
    if ((process || asked) && lesson && !lesson->archivedAt)
        processLesson(lessonID);
}

// Starts the conversion again for ready lessons whose audio is still in capture form, for instance
// after the app ended in the middle of one.
void TeacherStore::keepCapturesAsAac() {
    std::vector<QUuid> captures;
    for (const TeacherLesson& lesson : m_ledger.lessons) {
        if (lesson.state != teacherstate::ready || lesson.result || lesson.audioDeleted
            || m_storingAudio.count(lesson.id) || m_recordingID == lesson.id)
            continue;
        // Only the recorder's own capture form; an imported file is kept as it came.
        QFile file(m_disk.audioPath(lesson.id));
        if (file.open(QIODevice::ReadOnly) && file.read(4) == "caff")
            captures.push_back(lesson.id);
    }
    for (const QUuid& id : captures)
        keepAsAac(id, false);
}

void TeacherStore::recordingForeground() {
    // A second chance to resume, for an interruption whose end was not reported or whose resume
    // was refused.
    if (m_recordingPaused)
        resumeLessonRecording();
    resumePending();
}

QCoro::Task<> TeacherStore::importAudio(QString path, TeacherStudent student) {
    const std::weak_ptr<bool> alive = m_alive;
    try {
        // Opened once without following a link; the size is that of the very file opened,
        // and the copy is made from the same descriptor, away from the GUI thread.
        auto file = std::make_shared<common::files::OpenedFile>(common::files::openRegularFile(path));
        if (!file->isOpen() && file->failure() == common::files::ReadFailure::notRegular)
            throw common::files::FileError(file->failureText());
        // Checked before newLesson, so a file refused here leaves no lesson behind.
        if (!file->isOpen() || file->size() < 1 || file->size() > kLargestImport)
            throw TeacherError::invalid(kTooLarge);
        const qint64 size = file->size();
        const TeacherLesson lesson = newLesson(student);
        const QString target = m_disk.audioPath(lesson.id);
        auto copy = [file, target, size] {
            common::files::ensurePrivateDirectory(QFileInfo(target).absolutePath());
            // Catches a file that changes length during the copy: opened at 1000 bytes but copied
            // as 1200, the target is removed and the import ends with kChanged.
            if (common::files::copyAtomically(*file, target) != size) {
                common::files::removeFile(target);
                throw TeacherError::invalid(kChanged);
            }
        };
        {
            ++encodesRunning(); // its temporary is live too
            struct Done {
                ~Done() { --encodesRunning(); }
            } done;
            co_await common::runOn(QThreadPool::globalInstance(), std::move(copy));
        }
        if (alive.expired() || !*alive.lock())
            co_return;
        processLesson(lesson.id);
    } catch (const std::exception& e) {
        // The copy can fail after the store has gone; the message is then dropped, since
        // setMessage needs a live store.
        if (!alive.expired() && *alive.lock())
            setMessage(describe(e));
    }
}
