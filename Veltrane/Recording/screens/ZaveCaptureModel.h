#pragma once

// The capture controls' view of the session: the recorder's state, status, level and
// sources, whether Record may be pressed, the messages, the interrupted takes, and the
// controls' actions, each a session or recorder operation.

#include "Veltrane/Session/SessionViewModel.h"
#include "Veltrane/Speech/ZaveRecording.h"
#include "Veltrane/Style/KeyedListModel.h"

#include <QPointer>
#include <QHash>
#include <QSet>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>
#include <QtQml/qqmlregistration.h>

class ZaveRecorder;

class ZaveCaptureModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    // The wrap-up a lesson take belongs to (an id), empty for idea takes.
    Q_PROPERTY(QString lessonID READ lessonID WRITE setLessonID NOTIFY changed)
    // "idle", "requestingPermission", "preparing", "recording", "stopping", "saving", "saved", "failed".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(double inputLevel READ inputLevel NOTIFY changed)
    // "microphone" or "appAudio": the chosen source, and the source of the running take.
    Q_PROPERTY(QString selectedSource READ selectedSource NOTIFY changed)
    Q_PROPERTY(QString source READ source NOTIFY changed)
    Q_PROPERTY(QString sourceExplanation READ sourceExplanation NOTIFY changed)
    // "Microphone · Desk microphone" while recording.
    Q_PROPERTY(QString sourceLine READ sourceLine NOTIFY changed)
    Q_PROPERTY(QString meterLabel READ meterLabel NOTIFY changed)
    Q_PROPERTY(QString meterValue READ meterValue NOTIFY changed)
    Q_PROPERTY(QString stopReason READ stopReason NOTIFY changed)
    Q_PROPERTY(QString recordingMessage READ recordingMessage NOTIFY changed)
    Q_PROPERTY(bool canRecord READ canRecord NOTIFY changed)
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY changed)
    Q_PROPERTY(bool backingRunning READ backingRunning NOTIFY changed)
    // Rows {captureID, createdText, recovering, audioReady}: audioReady once the take's
    // captured audio has been found.
    Q_PROPERTY(KeyedListModel* recoverableTakes READ recoverableTakes CONSTANT)

public:
    static const QString closedReason; // "Recording stopped when the recorder was closed."

    explicit ZaveCaptureModel(QObject* parent = nullptr);

    QString lessonID() const { return m_lessonID; }
    void setLessonID(const QString& id);
    QString state() const;
    bool busy() const;
    QString status() const;
    double inputLevel() const;
    QString selectedSource() const;
    QString source() const;
    QString sourceExplanation() const;
    QString sourceLine() const;
    QString meterLabel() const;
    QString meterValue() const;
    QString stopReason() const;
    QString recordingMessage() const;
    bool canRecord() const;
    // The last take did not start or was cut off by the system, and a new one may start.
    bool canRetry() const;
    bool backingRunning() const;
    KeyedListModel* recoverableTakes() const { return m_recoverable; }

    // "d MMM yyyy, HH:mm" in local time: how the recording screens show a moment.
    static QString momentText(const QDateTime& moment);

    Q_INVOKABLE void chooseSource(const QString& raw);
    Q_INVOKABLE void record(const QString& title, const QString& note);
    // "Cancel start" and "Stop & save audio".
    Q_INVOKABLE void stop();
    // The controls leave the screen: a take starting or recording ends, and is kept.
    Q_INVOKABLE void close();
    Q_INVOKABLE void toggleBacking();
    Q_INVOKABLE void openTool(const QString& raw);
    Q_INVOKABLE void recover(const QString& captureID);
    // Writes a copy of an interrupted take's captured audio where the user chose; false (with
    // the session's message set) when it could not be written.
    Q_INVOKABLE bool saveCapturedAudio(const QString& captureID, const QUrl& destination);
    // The name a copy of the take is offered under: its title (else what it was for) and the
    // captured audio's extension.
    Q_INVOKABLE QString capturedAudioFileName(const QString& captureID) const;

signals:
    void changed();

protected:
    void follow(ZaveSession* session) override;

private:
    ZaveRecorder* recorder() const;
    void refresh();
    static QCoro::Task<> recoverThenClear(QPointer<ZaveCaptureModel> self, QPointer<ZaveSession> session,
                                          ZaveCaptureManifest manifest, QString captureID);

    void lookForCaptureAudio(const QString& captureID);
    static QCoro::Task<> findCaptureAudio(QPointer<ZaveCaptureModel> self, QPointer<ZaveSession> session,
                                          QUuid captureID);

    QString m_lessonID;
    QHash<QString, QString> m_captureAudio; // found captured audio by capture id
    QHash<QString, int> m_lookups;          // lookups made per capture id
    QSet<QString> m_lookingFor;             // lookups under way
    KeyedListModel* m_recoverable;
    QSet<QString> m_recovering;
};
