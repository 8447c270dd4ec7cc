#pragma once

// The one live object of the teacher side: holds the library, publishes it with the teacher's
// status lines, and is the only path through which the library changes. Every change is made
// on a copy, written with the verified save, and published only after the write succeeded;
// nothing runs between the edit, the write and the publication. Lives on the GUI thread.

#include "Veltrane/Teacher/TeacherDisk.h"
#include "Veltrane/Teacher/TeacherLedger.h"
#include "Veltrane/Teacher/TeacherClient.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <atomic>
#include <optional>
#include <set>

class TeacherStore;

namespace common::files {
class FolderLock;
}

namespace platform {
class AudioSession;
class FileRecorder;
} // namespace platform

// The work the paired computer does for the store: roster and history syncs, lesson processing
// and regeneration (TeacherPairedWork). This base does nothing and finds no lesson busy; tests
// that only watch the calls derive from it.
class TeacherLessonWork {
public:
    virtual ~TeacherLessonWork() = default;
    virtual void syncStudents(TeacherStore& store, bool force);
    virtual void syncHistory(TeacherStore& store, bool force);
    // Each ignores a lesson that already has a task running.
    virtual void processLesson(TeacherStore& store, const QUuid& lessonID);
    virtual void regenerateLesson(TeacherStore& store, const QUuid& lessonID, bool resuming);
    // Whether a processing or regeneration task runs for the lesson.
    virtual bool isBusy(const QUuid& lessonID) const;
};

class TeacherStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool paired READ paired NOTIFY pairedChanged)
    Q_PROPERTY(QString message READ messageText NOTIFY messageChanged)
    Q_PROPERTY(bool syncingStudents READ syncingStudents NOTIFY syncStateChanged)
    Q_PROPERTY(QString studentSyncMessage READ studentSyncMessage NOTIFY syncStateChanged)
    Q_PROPERTY(bool syncingHistory READ syncingHistory NOTIFY syncStateChanged)
    Q_PROPERTY(QString historySyncMessage READ historySyncMessage NOTIFY syncStateChanged)
    Q_PROPERTY(bool recordingPaused READ recordingPaused NOTIFY recordingChanged)

public:
    // Opens the library at the disk's root: a missing file is an empty, writable library; a
    // file that cannot be read or decoded, or of another version, leaves the store read-only
    // for the whole run with the file untouched. Lessons interrupted at the last run are
    // recovered and written once. The pairing flag is read from the keychain afterwards.
    explicit TeacherStore(TeacherDisk disk, std::shared_ptr<TeacherLessonWork> work = nullptr,
                          QObject* parent = nullptr);
    ~TeacherStore() override;

    // The app's store, rooted in the app's data folder, made on first use.
    static TeacherStore& shared();
    // A test's own store answers shared() while installed (nullptr: the app's again), so a
    // test's library lives in its own data folder whatever ran before it.
    static void install(TeacherStore* store);

    const TeacherLedger& ledger() const { return m_ledger; }
    const TeacherDisk& disk() const { return m_disk; }
    bool healthy() const { return m_healthy; }
    // A library that did not open at start: its file read again (true once it opens), or the
    // previous save put in its place, the damaged file kept beside it. Each says in the
    // status line what happened.
    bool reopen();
    bool hasPreviousSave() const;
    bool restorePreviousSave();
    bool paired() const { return m_paired; }
    const std::optional<QString>& message() const { return m_message; }
    QString messageText() const { return m_message.value_or(QString()); }
    bool syncingStudents() const { return m_syncingStudents; }
    const QString& studentSyncMessage() const { return m_studentSyncMessage; }
    bool syncingHistory() const { return m_syncingHistory; }
    const QString& historySyncMessage() const { return m_historySyncMessage; }
    const std::optional<QUuid>& recordingID() const { return m_recordingID; }
    bool recordingPaused() const { return m_recordingPaused; }
    // True from the finish of a lesson's recording until its file is stored as AAC.
    bool isStoringAudio(const QUuid& lessonID) const { return m_storingAudio.count(lessonID) > 0; }
    // True while a lesson recording holds the microphone.
    bool lessonMicrophoneIsRecording() const;
    // Resolves once the pairing flag has been read at start-up.
    QCoro::Task<> pairingLoaded();

    // ---- lesson times and students ----
    bool saveSchedule(const TeacherLocalSchedule& slot);
    void removeSchedule(const QUuid& id);
    bool saveStudent(const TeacherStudent& student);

    // ---- pairing ----
    QCoro::Task<> pair(TeacherPairing pairing);
    // A pairing file of at most 8191 bytes.
    QCoro::Task<> pair(QString filePath);
    // The record of such a file, checked; none (the reason in the status line) when it is not one.
    std::optional<TeacherPairing> readPairingFile(const QString& filePath);
    // The record a pairing file held, once the teacher has confirmed it.
    QCoro::Task<> pairFromFile(TeacherPairing pairing);

    // The roster sync with the paired computer, ending with the history sync; `force` asks the
    // computer to rebuild its roster and to send its whole history. Each reports in its status line.
    void syncStudents(bool force);
    void syncHistory(bool force);
    // Shows a line in the status line (a screen's own failure, such as the file chooser's).
    void report(const QString& message) { setMessage(message); }
    // Clears the status line: its sentence belonged to a page or an action that is over.
    void clearMessage() {
        if (m_message)
            setMessage(std::nullopt);
    }

    // Hands queued, processing and unreceipted lessons back to processing, and unfinished
    // regenerations back to regeneration; archived lessons are left alone.
    void resumePending();
    // Starts the lesson's processing (its work decides what that means for its state); nothing
    // while that lesson records. A lesson whose work already runs is not started twice. A
    // lesson with no wrap-up yet takes the processing choice as it stands now, so a retry
    // after the teacher switched between the computer and the cloud goes where they chose.
    // Its failure shows in the status line; a resumed lesson's only in its own message.
    void processLesson(const QUuid& lessonID);
    // Whether the teacher asked for this lesson's run (rather than a resume); asking once is
    // answered once.
    bool takeAsked(const QUuid& lessonID) { return m_asked.erase(lessonID) > 0; }
    // Regenerates the saved wrap-up from the saved transcript; the current result is kept as
    // a previous version by the work.
    void regenerateLesson(const QUuid& lessonID, bool resuming);

    // ---- lesson recording ----
    // The audio session whose microphone lessons record and whose interruptions pause them:
    // the process's shared one until set.
    void setAudioSession(platform::AudioSession* session);
    // Begins a lesson for the student and records the microphone into its audio file, with a
    // one-second watch of the recorder and a two-hour limit. Outcome in `message`.
    QCoro::Task<> startRecording(TeacherStudent student);
    // Ends the recording; the lesson becomes "ready" and, with `process`, goes to processing.
    void finishRecording(bool process);
    // Carries on in the same file after an interruption, closing its gap.
    void resumeLessonRecording();
    // A recording made elsewhere as a new lesson of the student: 1 byte to 256 MiB, copied as it
    // is (never through a link) into a private file, off the GUI thread. Outcome in `message`.
    QCoro::Task<> importAudio(QString path, TeacherStudent student);
    // Begins a lesson for the student in the library (state "ready"); throws when it cannot be saved.
    TeacherLesson newLesson(const TeacherStudent& student);
    // The app came to the front: a paused recording tries again, pending work resumes.
    void recordingForeground();

    // ---- the lesson change path ----
    // Finds the first lesson with the id, applies the edit to it in a copy of the library,
    // saves and publishes. Throws TeacherError "Lesson not found.", "Reopen the saved teacher
    // library before making changes." or the write's failure; the library is then unchanged.
    void change(const QUuid& lessonID, const std::function<void(TeacherLesson&)>& edit);

    // ---- lesson materials, files and edits ----
    // What the teacher is choosing materials for now: the lesson being recorded, else the next
    // lesson.
    std::vector<TeacherMaterial> currentMaterials() const;
    // Whether a material (by link) is in the lesson's visible materials, or in the next-lesson
    // list without a lesson.
    bool included(const TeacherMaterial& material, const std::optional<QUuid>& lessonID) const;
    // Adds or removes a material for the next lesson or one lesson; a material added to a saved
    // wrap-up gets its diagram drawn. Reports in `message`.
    bool setMaterial(const TeacherMaterial& material, const std::optional<QUuid>& lessonID, bool include);
    // A PDF, PNG or JPEG chart of 1 byte to 10 MB (20 MB per lesson, ten files), read once.
    bool attachFile(const QString& path, const QUuid& lessonID);
    void removeFile(const TeacherFileAttachment& attachment, const QUuid& lessonID);
    void updateDraft(const QUuid& lessonID, const std::optional<QString>& subject, const std::optional<QString>& body);
    bool editCompletedNotes(const QUuid& lessonID, const QString& wrapUp, const QStringList& steps,
                            const QString& privateNotes);
    // Deletes (archives) or restores; the paired Mac is told by a history sync.
    void archiveLesson(const QUuid& lessonID, bool restore);

    // The sentence a failure shows: a user-facing or file error's own text.
    static QString describe(const std::exception& error);

signals:
    void ledgerChanged();
    void messageChanged();
    void healthChanged();
    void pairedChanged();
    void syncStateChanged();
    void recordingChanged();
    void pairingFlagRead();

protected:
    // The lesson recorder's state; set by the recording work when it starts and ends.
    void setRecording(std::optional<QUuid> lessonID, bool paused);
    // Writes the copy under the write rule and publishes it.
    void write(TeacherLedger copy);
    void setMessage(std::optional<QString> message);

private:
    // The start-up load and launch recovery; false (the store read-only, the reason in the
    // status line) when the library does not open.
    bool openLibrary();
    friend class TeacherPairedWork;

    QCoro::Task<> loadPairedFlag();
    platform::AudioSession& audioSession();
    void pauseInterruptedRecording();
    void closeRecordingGap(const QUuid& lessonID);
    void recordingTick();
    void recorderFinished(const platform::FileRecorder* recorder);
    QCoro::Task<> runWatchdog(quint64 run);
    // A finished recording stored as AAC in its .m4a file off the main thread, then processed
    // when asked for.
    QCoro::Task<> keepAsAac(QUuid lessonID, bool process);
    // At opening: ready lessons whose recording is still in its capture form (the last run
    // quit before storing it) are stored as AAC again, in the background.
    void keepCapturesAsAac();
    // Recordings being stored as AAC or imported by any store of this process: their
    // temporaries in "Audio" are live.
    static std::atomic<int>& encodesRunning();
    QCoro::Task<> runLimit(quint64 run);
    const TeacherLesson* findLesson(const QUuid& id) const;
    TeacherDiagramAttachment diagramAttachment(const TeacherMaterial& material, const TeacherResult& visible) const;
    QCoro::Task<> completePairing(TeacherPairing pairing, QString success, bool forceSync);

    TeacherDisk m_disk;
    std::shared_ptr<TeacherLessonWork> m_work;
    TeacherLedger m_ledger;
    bool m_healthy = false;
    bool m_paired = false;
    bool m_pairingLoaded = false;
    std::optional<QString> m_message;
    bool m_syncingStudents = false;
    QString m_studentSyncMessage = QStringLiteral("Your students and schedule are saved on this device.");
    bool m_syncingHistory = false;
    QString m_historySyncMessage =
        QStringLiteral("Saved lessons stay available on this device. Connect your computer to sync history.");
    std::optional<QUuid> m_recordingID;
    std::set<QUuid> m_asked;
    std::set<QUuid> m_storingAudio;
    std::set<QUuid> m_processAfterStoring;
    bool m_recordingPaused = false;
    platform::AudioSession* m_audioSession = nullptr;
    QMetaObject::Connection m_interruptions;
    std::unique_ptr<platform::FileRecorder> m_recorder;
    double m_lastRecordingOffset = 0;
    // Each recording's timers run while it is current; finishing moves this on.
    quint64 m_recordingRun = 0;
    std::shared_ptr<common::files::FolderLock> m_folderLock;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
