#pragma once

// The speech controls' view of one lesson draft: the speech language, whether its recording can
// be transcribed now, the transcriber's progress, the session's status line, and the transcript
// pending review with what the student should check before using it. Every decision is a
// session operation (or the transcriber's language and stop); the panel keeps only what the
// student saw when choosing to use the words.

#include "Veltrane/Session/SessionViewModel.h"
#include "Veltrane/Speech/ZaveRecording.h"

#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class LessonTranscriber;
struct LessonWrapUpDraft;

class LessonSpeechControlsModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString draftID READ draftID WRITE setDraftID NOTIFY draftIDChanged)
    // The speech languages as {identifier, title}, and the chosen one's place among them.
    Q_PROPERTY(QVariantList languages READ languages NOTIFY changed)
    Q_PROPERTY(int languageIndex READ languageIndex NOTIFY changed)
    Q_PROPERTY(bool transcriberBusy READ transcriberBusy NOTIFY changed)
    Q_PROPERTY(bool recorderBusy READ recorderBusy NOTIFY changed)
    Q_PROPERTY(bool hasRecording READ hasRecording NOTIFY changed)
    Q_PROPERTY(bool supportsOnDevice READ supportsOnDevice NOTIFY changed)
    Q_PROPERTY(bool canTranscribe READ canTranscribe NOTIFY changed)
    Q_PROPERTY(QString progressMessage READ progressMessage NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString transcriptionMessage READ transcriptionMessage NOTIFY changed)
    // The transcript waiting for review.
    Q_PROPERTY(bool hasPending READ hasPending NOTIFY changed)
    Q_PROPERTY(QString pendingText READ pendingText NOTIFY changed)
    Q_PROPERTY(QString recognizedIn READ recognizedIn NOTIFY changed)
    Q_PROPERTY(QString coverageMessage READ coverageMessage NOTIFY changed)
    Q_PROPERTY(QStringList reviewNotes READ reviewNotes NOTIFY changed)
    Q_PROPERTY(bool canUseWords READ canUseWords NOTIFY changed)
    Q_PROPERTY(bool canKeepRecap READ canKeepRecap NOTIFY changed)

public:
    explicit LessonSpeechControlsModel(QObject* parent = nullptr);

    QString draftID() const;
    void setDraftID(const QString& id);
    QVariantList languages() const;
    int languageIndex() const;
    bool transcriberBusy() const;
    bool recorderBusy() const;
    bool hasRecording() const;
    bool supportsOnDevice() const;
    bool canTranscribe() const;
    QString progressMessage() const;
    double progress() const;
    QString transcriptionMessage() const;
    bool hasPending() const { return pending().has_value(); }
    QString pendingText() const;
    QString recognizedIn() const;
    QString coverageMessage() const;
    QStringList reviewNotes() const;
    bool canUseWords() const;
    bool canKeepRecap() const;

    // A language's name in the user's language, or the identifier when there is none.
    static QString languageName(const QString& identifier);

    Q_INVOKABLE void chooseLanguage(int index);
    Q_INVOKABLE void transcribe();
    Q_INVOKABLE void cancelTranscription();
    // Notes the recap as the student sees it now. True when a written recap would be replaced,
    // so the student confirms first; otherwise the words are used at once.
    Q_INVOKABLE bool useWords();
    // The confirmed replacement, against the recap as it read when the student chose the words.
    Q_INVOKABLE void replaceRecap();
    Q_INVOKABLE void keepRecap();

signals:
    void draftIDChanged();
    void changed();

protected:
    void follow(ZaveSession* session) override;

private:
    const LessonWrapUpDraft* draft() const;
    std::optional<ZaveTranscript> pending() const;
    LessonTranscriber* transcriber() const;

    QUuid m_id;
    std::optional<QUuid> m_reviewedID;
    QString m_expectedRecap;
};
