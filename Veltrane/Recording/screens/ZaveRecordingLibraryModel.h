#pragma once

// The recordings library's view of the session: the active recordings with what their cards
// and pages show, the recently removed ones, which take plays, whether the recorder is busy,
// and each page's actions, every one a session operation.

#include "Veltrane/Session/SessionViewModel.h"
#include "Veltrane/Style/KeyedListModel.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class ZaveRecordingLibraryModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    // Rows {recordingID, displayTitle, detail, title, note, transcripts, audioReady, audioError}.
    // transcripts: [{title, text, sourceLine, review}].
    Q_PROPERTY(KeyedListModel* recordings READ recordings CONSTANT)
    // Rows {recordingID, displayTitle}.
    Q_PROPERTY(KeyedListModel* removed READ removed CONSTANT)
    Q_PROPERTY(QString playingID READ playingID NOTIFY changed)
    Q_PROPERTY(QString playerMessage READ playerMessage NOTIFY changed)
    Q_PROPERTY(bool recorderBusy READ recorderBusy NOTIFY changed)

public:
    explicit ZaveRecordingLibraryModel(QObject* parent = nullptr);

    KeyedListModel* recordings() const { return m_recordings; }
    KeyedListModel* removed() const { return m_removed; }
    QString playingID() const;
    QString playerMessage() const;
    bool recorderBusy() const;

    Q_INVOKABLE void setTitle(const QString& id, const QString& title);
    Q_INVOKABLE void setNote(const QString& id, const QString& note);
    Q_INVOKABLE void play(const QString& id);
    Q_INVOKABLE void openInAudio(const QString& id);
    Q_INVOKABLE void remove(const QString& id);
    Q_INVOKABLE void restore(const QString& id);
    // Looks the recording's audio file up; the row's audioReady or audioError follows.
    Q_INVOKABLE void resolveAudio(const QString& id);
    // Writes a copy of the recording's resolved audio where the user chose; false (with the
    // session's message set) when it could not be written.
    Q_INVOKABLE bool saveAudio(const QString& id, const QUrl& destination);
    // The name a copy of the recording is offered under: its title and its audio's extension.
    Q_INVOKABLE QString audioFileName(const QString& id) const;

signals:
    void changed();

protected:
    void follow(ZaveSession* session) override;

private:
    void refresh();
    static QCoro::Task<> resolve(QPointer<ZaveRecordingLibraryModel> self, QPointer<ZaveSession> session, QUuid id);

    KeyedListModel* m_recordings;
    KeyedListModel* m_removed;
    QHash<QUuid, QString> m_audio;  // resolved files
    QHash<QUuid, QString> m_errors; // why a file could not be resolved
};
