#pragma once

// The lesson wrap-up detail of one lesson, read afresh from the store on every change: the
// review notices, the lesson's files, the wrap-up as the student gets it or the processing
// status, the e-mail draft, and the mail composer's message. Every action is a store operation.

#include "Veltrane/Teacher/screens/TeacherScreenValues.h"

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

struct TeacherLesson;
struct TeacherResult;
namespace platform::mail {
struct Message;
}

class ZaveSession;

class TeacherLessonDetailModel : public TeacherStoreFollower {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString lessonID READ lessonID WRITE setLessonID NOTIFY lessonIDChanged)

    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    Q_PROPERTY(QStringList gaps READ gaps NOTIFY changed)
    Q_PROPERTY(bool recordingReview READ recordingReview NOTIFY changed)
    // The session whose player plays the kept recording.
    Q_PROPERTY(QObject* session READ sessionObject WRITE setSession NOTIFY sessionChanged)
    // The lesson's recording is kept on this computer, and whether it plays now.
    Q_PROPERTY(bool hasRecording READ hasRecording NOTIFY changed)
    Q_PROPERTY(bool recordingPlaying READ recordingPlaying NOTIFY playbackChanged)
    // Why the kept recording the teacher asked to hear does not play.
    Q_PROPERTY(QString playbackMessage READ playbackMessage NOTIFY playbackChanged)
    Q_PROPERTY(QStringList recognitionNotes READ recognitionNotes NOTIFY changed)
    Q_PROPERTY(QString lessonMessage READ lessonMessage NOTIFY changed)
    Q_PROPERTY(QString cleanupText READ cleanupText NOTIFY changed)
    // {id, filename} per attached file, in stored order.
    Q_PROPERTY(QVariantList files READ files NOTIFY changed)
    Q_PROPERTY(QString fileError READ fileError NOTIFY fileErrorChanged)

    Q_PROPERTY(bool hasResult READ hasResult NOTIFY changed)
    Q_PROPERTY(QStringList materialWarnings READ materialWarnings NOTIFY changed)
    Q_PROPERTY(QString wrapUp READ wrapUp NOTIFY changed)
    Q_PROPERTY(QStringList practiceSteps READ practiceSteps NOTIFY changed)
    // The stored result's materials then the added ones, each a material value.
    Q_PROPERTY(QVariantList resultMaterials READ resultMaterials NOTIFY changed)
    // {materialID, title, filename, image} for each diagram whose PNG passes and decodes.
    Q_PROPERTY(QVariantList diagrams READ diagrams NOTIFY changed)
    Q_PROPERTY(bool hasDiagrams READ hasDiagrams NOTIFY changed)
    Q_PROPERTY(QString privateNotes READ privateNotes NOTIFY changed)
    Q_PROPERTY(bool canRegenerate READ canRegenerate NOTIFY changed)
    // {title, wrapUp, privateNotes} per earlier result.
    Q_PROPERTY(QVariantList priorResults READ priorResults NOTIFY changed)
    Q_PROPERTY(QString emailTo READ emailTo NOTIFY changed)
    Q_PROPERTY(QString emailSubject READ emailSubject NOTIFY changed)
    Q_PROPERTY(QString emailBody READ emailBody NOTIFY changed)
    Q_PROPERTY(QString transcript READ transcript NOTIFY changed)
    Q_PROPERTY(bool canSendMail READ canSendMail NOTIFY changed)

    Q_PROPERTY(QVariantList lessonMaterials READ lessonMaterials NOTIFY changed)
    Q_PROPERTY(QString savedTranscript READ savedTranscript NOTIFY changed)
    Q_PROPERTY(QString savedTranscriptTitle READ savedTranscriptTitle NOTIFY changed)
    Q_PROPERTY(QStringList savedTranscriptNotes READ savedTranscriptNotes NOTIFY changed)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    Q_PROPERTY(bool canProcess READ canProcess NOTIFY changed)

    // The mail composer's message, made by reviewInMail().
    Q_PROPERTY(bool mailReady READ mailReady NOTIFY mailChanged)
    Q_PROPERTY(QString mailFrom READ mailFrom NOTIFY mailChanged)
    Q_PROPERTY(QString mailTo READ mailTo NOTIFY mailChanged)
    Q_PROPERTY(QString mailSubject READ mailSubject NOTIFY mailChanged)
    Q_PROPERTY(QStringList mailAttachments READ mailAttachments NOTIFY mailChanged)
    Q_PROPERTY(QString mailError READ mailError NOTIFY mailChanged)
    // What the save dialog starts on: a name from the subject, and the folder the last message
    // was saved in (else Documents, else home).
    Q_PROPERTY(QString mailFileName READ mailFileName NOTIFY mailChanged)
    Q_PROPERTY(QUrl mailFolder READ mailFolder NOTIFY mailChanged)

public:
    explicit TeacherLessonDetailModel(QObject* parent = nullptr);
    ~TeacherLessonDetailModel() override;

    QString lessonID() const { return m_lessonText; }
    void setLessonID(const QString& id);

    bool exists() const { return lesson() != nullptr; }
    QStringList gaps() const;
    bool recordingReview() const;
    QObject* sessionObject() const;
    void setSession(QObject* session);
    bool hasRecording() const;
    bool recordingPlaying() const;
    QString playbackMessage() const;
    // Plays the kept recording, or stops it when it plays.
    Q_INVOKABLE void toggleRecording();
    QStringList recognitionNotes() const;
    QString lessonMessage() const;
    QString cleanupText() const;
    QVariantList files() const;
    QString fileError() const { return m_fileError; }

    bool hasResult() const;
    QStringList materialWarnings() const;
    QString wrapUp() const;
    QStringList practiceSteps() const;
    QVariantList resultMaterials() const;
    QVariantList diagrams() const;
    // A diagram's picture by the id in its entry of `diagrams`. A picture inside those entries
    // reaches QML empty while the page is being made, so the page asks for it here.
    Q_INVOKABLE QImage diagramImage(const QString& id) const;
    bool hasDiagrams() const;
    QString privateNotes() const;
    bool canRegenerate() const;
    QVariantList priorResults() const;
    QString emailTo() const;
    QString emailSubject() const;
    QString emailBody() const;
    QString transcript() const;
    bool canSendMail() const;

    QVariantList lessonMaterials() const;
    QString savedTranscript() const;
    QString savedTranscriptTitle() const;
    QStringList savedTranscriptNotes() const;
    QString statusLine() const;
    bool canProcess() const;

    bool mailReady() const { return m_mail != nullptr; }
    QString mailFrom() const;
    QString mailTo() const;
    QString mailSubject() const;
    QStringList mailAttachments() const;
    QString mailError() const { return m_mailError; }
    QString mailFileName() const;
    QUrl mailFolder() const;

    // The gap row's text: "After 12:34: 0:45 not recorded" or "After 12:34: microphone paused".
    static QString gapText(double audioOffset, const std::optional<double>& length);

    Q_INVOKABLE void attachFile(const QUrl& file);
    Q_INVOKABLE void importFailed(const QString& description);
    Q_INVOKABLE void removeFile(const QString& fileID);
    // The stored copy's location, for the preview.
    Q_INVOKABLE QUrl fileUrl(const QString& fileID) const;
    Q_INVOKABLE void regenerate();
    Q_INVOKABLE void setSubject(const QString& subject);
    Q_INVOKABLE void setBody(const QString& body);
    // Checks every attached file; builds the composer's message and answers true when all can
    // be read, else shows the missing-file sentence.
    Q_INVOKABLE bool reviewInMail();
    // The composer's actions; each ends the composer (the sheet closes).
    Q_INVOKABLE bool openInMailApp();
    // Writes the message as an .eml file there (".eml" added when the name has no suffix);
    // false, with the reason in mailError, when it cannot.
    Q_INVOKABLE bool saveMessage(const QUrl& destination);
    Q_INVOKABLE void closeMail();
    Q_INVOKABLE void shareDraftText();
    Q_INVOKABLE void processLesson();

signals:
    void lessonIDChanged();
    void fileErrorChanged();
    void mailChanged();
    void sessionChanged();
    void playbackChanged();

private:
    const TeacherLesson* lesson() const;
    std::optional<TeacherResult> visible() const;
    void setFileError(const QString& text);

    QString m_lessonText;
    std::optional<QUuid> m_lessonID;
    QString m_fileError;
    std::unique_ptr<platform::mail::Message> m_mail;
    QString m_mailError;
    QPointer<ZaveSession> m_session;
    QMetaObject::Connection m_playback;
    QMetaObject::Connection m_playbackMessage;
    bool m_playAsked = false; // this lesson's recording was asked for since it was shown
};
