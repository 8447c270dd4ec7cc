#pragma once

// What the paired computer does for the teacher store: the roster and history syncs, a lesson's
// road from recording to receipt (device transcript, job, poll, checked commit, receipt, recording
// clean-up) and wrap-up regeneration. Every step is saved in the library at once, so a run the
// app's quitting cut short resumes from the saved lesson. Runs on the GUI thread; it suspends at
// requests, waits and the transcription.

#include "Veltrane/Speech/ZaveRecording.h"
#include "Veltrane/Teacher/TeacherStore.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>

class LessonTranscriber;

// The on-device transcriber as the store uses it: which recording it works on, its status line,
// and one transcription at a time.
class TeacherTranscription : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual std::optional<QUuid> recordingID() const = 0;
    virtual std::optional<QString> message() const = 0;
    virtual QCoro::Task<ZaveTranscript> transcribe(QString path, QUuid recordingID, QStringList contextHints) = 0;

signals:
    void changed();
};

// The app's lesson transcriber behind that interface, made on first use.
class TeacherLessonTranscription final : public TeacherTranscription {
    Q_OBJECT
public:
    explicit TeacherLessonTranscription(QObject* parent = nullptr);
    ~TeacherLessonTranscription() override;
    std::optional<QUuid> recordingID() const override;
    std::optional<QString> message() const override;
    QCoro::Task<ZaveTranscript> transcribe(QString path, QUuid recordingID, QStringList contextHints) override;

private:
    LessonTranscriber& transcriber();
    std::unique_ptr<LessonTranscriber> m_transcriber;
};

class TeacherPairedWork final : public TeacherLessonWork, public std::enable_shared_from_this<TeacherPairedWork> {
public:
    struct Options {
        // The store's own transcriber; the app's lesson transcriber when none.
        std::shared_ptr<TeacherTranscription> transcription;
        // Whether the app is in the foreground (a paused transcription restarts at once then).
        std::function<bool()> isActive;
        // The cloud wrap-up of a lesson; the installed one when none is given.
        std::function<QCoro::Task<TeacherResult>(TeacherLesson)> cloudPrepare;
    };
    using CloudPrepare = std::function<QCoro::Task<TeacherResult>(TeacherLesson)>;

    // The cloud client sits above this library: the app installs its wrap-up here at start, and
    // works made without their own use it (a lesson sent before then, or without one, says the
    // cloud is unavailable).
    static void installCloudPrepare(CloudPrepare prepare);

    TeacherPairedWork();
    explicit TeacherPairedWork(Options options);

    void syncStudents(TeacherStore& store, bool force) override;
    void syncHistory(TeacherStore& store, bool force) override;
    void processLesson(TeacherStore& store, const QUuid& lessonID) override;
    void regenerateLesson(TeacherStore& store, const QUuid& lessonID, bool resuming) override;
    bool isBusy(const QUuid& lessonID) const override { return m_tasks.count(lessonID) > 0; }

    // The syncs as awaitable work; each returns at once while one of its kind runs.
    QCoro::Task<> studentSync(TeacherStore& store, bool force);
    QCoro::Task<> historySync(TeacherStore& store, bool force);
    // Makes sure the lesson holds a checked device transcript, transcribing when it must.
    QCoro::Task<> prepareDeviceTranscript(TeacherStore& store, QUuid lessonID);

    TeacherTranscription& transcription();

private:
    QCoro::Task<> runLesson(TeacherStore& store, QUuid lessonID);
    QCoro::Task<> computerBranch(TeacherStore& store, QUuid lessonID);
    QCoro::Task<> cloudBranch(TeacherStore& store, QUuid lessonID);
    QCoro::Task<> receipt(TeacherStore& store, TeacherClient& client, TeacherLesson current);
    QCoro::Task<> beginRegeneration(TeacherStore& store, QUuid lessonID, bool resuming, TeacherLesson lesson);
    QCoro::Task<> runRegeneration(TeacherStore& store, TeacherPairing pairing, bool resuming, TeacherLesson lesson);
    void finishFailedLesson(TeacherStore& store, const QUuid& lessonID, std::exception_ptr error);

    Options m_options;
    std::set<QUuid> m_tasks; // lessons with a running processing or regeneration task
};
