#pragma once

// The wrap-up editor's view of one lesson draft, found in the session by its id: its fields,
// its tasks, its saved entry and the lesson recording it links to.
// Field edits write the draft straight back into the session's list of drafts; everything
// else is a session operation.

#include "Veltrane/Lessons/ZaveLessonShareItems.h"
#include "Veltrane/Session/SessionViewModel.h"
#include "Veltrane/Store/ZaveLessonRecords.h"
#include "Veltrane/Style/KeyedListModel.h"

#include <QString>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class LessonWrapUpEditorModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString draftID READ draftID WRITE setDraftID NOTIFY draftIDChanged)
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString recap READ recap NOTIFY changed)
    Q_PROPERTY(QString notes READ notes NOTIFY changed)
    Q_PROPERTY(KeyedListModel* tasks READ tasks CONSTANT)
    Q_PROPERTY(bool hasProposal READ hasProposal NOTIFY changed)
    Q_PROPERTY(bool hasRecording READ hasRecording NOTIFY changed)
    Q_PROPERTY(bool canPropose READ canPropose NOTIFY changed)
    Q_PROPERTY(bool hasSavedEntry READ hasSavedEntry NOTIFY changed)
    Q_PROPERTY(QString previouslySavedNotes READ previouslySavedNotes NOTIFY changed)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY changed)
    Q_PROPERTY(bool isKeeping READ isKeeping NOTIFY keepingChanged)
    Q_PROPERTY(QString keptMessage READ keptMessage NOTIFY keepingChanged)
    Q_PROPERTY(QString shareError READ shareError NOTIFY shareChanged)
    // The items the share sheet shows (a ZaveLessonShareItems), invalid while no sheet is up;
    // `shareID` is their id, new for every request, empty without items.
    Q_PROPERTY(QVariant lessonShare READ lessonShareValue NOTIFY shareChanged)
    Q_PROPERTY(QString shareID READ shareID NOTIFY shareChanged)
    // The recording and transcript section.
    Q_PROPERTY(QString captureTitle READ captureTitle NOTIFY changed)
    Q_PROPERTY(QString availableRecordingID READ availableRecordingID NOTIFY changed)
    Q_PROPERTY(QString recordingLength READ recordingLength NOTIFY changed)
    Q_PROPERTY(bool showsRestoreCaption READ showsRestoreCaption NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(bool recorderBusy READ recorderBusy NOTIFY changed)

public:
    explicit LessonWrapUpEditorModel(QObject* parent = nullptr);

    QString draftID() const;
    void setDraftID(const QString& id);
    bool exists() const;
    QString title() const;
    QString recap() const;
    QString notes() const;
    KeyedListModel* tasks() const { return m_tasks; }
    bool hasProposal() const;
    bool hasRecording() const;
    bool canPropose() const;
    bool hasSavedEntry() const;
    QString previouslySavedNotes() const;
    bool canDelete() const;
    bool isKeeping() const { return m_isKeeping; }
    QString keptMessage() const { return m_keptMessage; }
    QString shareError() const { return m_shareError; }
    QVariant lessonShareValue() const { return m_lessonShare ? QVariant::fromValue(*m_lessonShare) : QVariant(); }
    const std::optional<ZaveLessonShareItems>& lessonShare() const { return m_lessonShare; }
    QString shareID() const { return m_lessonShare ? m_lessonShare->idText() : QString(); }
    QString captureTitle() const;
    QString availableRecordingID() const;
    QString recordingLength() const;
    bool showsRestoreCaption() const;
    bool playing() const;
    bool recorderBusy() const;

    // The editor showed up: the session readies the draft for it.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void setTitle(const QString& title);
    // Any new recap, typed here or not, stops an earlier proposal from claiming the notes and
    // tasks it made.
    Q_INVOKABLE void setRecap(const QString& recap);
    Q_INVOKABLE void setNotes(const QString& notes);
    Q_INVOKABLE void addTask();
    Q_INVOKABLE void setTaskText(const QString& taskID, const QString& text);
    Q_INVOKABLE void toggleTask(const QString& taskID);
    Q_INVOKABLE void removeTask(const QString& taskID);
    // True when proposing would replace notes or tasks, so the student is asked first.
    Q_INVOKABLE bool proposalReplacesSomething() const;
    Q_INVOKABLE void propose();
    Q_INVOKABLE void save();
    Q_INVOKABLE void discardChanges();
    Q_INVOKABLE void deleteEntry();
    Q_INVOKABLE void shareFile();
    Q_INVOKABLE void shareLink();
    Q_INVOKABLE void clearShareError();
    // The share sheet went away.
    Q_INVOKABLE void clearShare();
    Q_INVOKABLE void playAudio();

signals:
    void draftIDChanged();
    void changed();
    void keepingChanged();
    void shareChanged();

protected:
    void follow(ZaveSession* session) override;

private:
    const LessonWrapUpDraft* draft() const;
    const KeptLessonWrapUp* savedEntry() const;
    const ZaveRecording* availableRecording() const;
    // Writes one change of the draft into the session's list, as a binding would.
    void editDraft(const std::function<void(LessonWrapUpDraft&)>& change);
    void refresh();
    void draftsChanged();
    static QCoro::Task<> runSave(QPointer<LessonWrapUpEditorModel> self, QPointer<ZaveSession> session, QUuid id);

    QUuid m_id;
    KeyedListModel* m_tasks;
    bool m_isKeeping = false;
    QString m_keptMessage;
    QString m_shareError;
    std::optional<ZaveLessonShareItems> m_lessonShare;
    // The draft as last seen, so only a real change clears the feedback line.
    std::optional<LessonWrapUpDraft> m_seen;
};
