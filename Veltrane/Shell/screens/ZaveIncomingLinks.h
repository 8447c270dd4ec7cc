#pragma once

// Input from outside the app: a pairing link for the teacher's Mac, the cloud sign-in's answer
// from the browser, a shared lesson as a file,
// a shared lesson as a link (through the app's URL scheme or a web page address), and a strum
// code as a link, a file or pasted text. All of it is untrusted: each goes to its own reader, a
// pairing is stored only once the user confirms it, a strum code is read before anything is
// kept, and anything unreadable ends in a message.

#include "Veltrane/Lessons/ZaveSharedLesson.h"
#include "Veltrane/Teacher/TeacherPairing.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ZaveSession;

class ZaveIncomingLinks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app makes the one incoming-link handler.")

    Q_PROPERTY(bool confirmsTeacherPairing READ confirmsTeacherPairing WRITE setConfirmsTeacherPairing NOTIFY pairingChanged)
    Q_PROPERTY(QString pairingMessage READ pairingMessage NOTIFY pairingChanged)
    Q_PROPERTY(bool hasLessonImportError READ hasLessonImportError WRITE setHasLessonImportError NOTIFY lessonImportErrorChanged)
    Q_PROPERTY(QString lessonImportError READ lessonImportErrorText NOTIFY lessonImportErrorChanged)
    Q_PROPERTY(bool hasIncomingLesson READ hasIncomingLesson NOTIFY incomingLessonChanged)
    // The received lesson for its preview: a ZaveSharedLesson, or nothing.
    Q_PROPERTY(QVariant incomingLessonValue READ incomingLessonValue NOTIFY incomingLessonChanged)
    Q_PROPERTY(QString lessonTitle READ lessonTitle NOTIFY incomingLessonChanged)
    Q_PROPERTY(QString lessonRecap READ lessonRecap NOTIFY incomingLessonChanged)
    Q_PROPERTY(QString lessonNotes READ lessonNotes NOTIFY incomingLessonChanged)
    Q_PROPERTY(QStringList lessonTasks READ lessonTasks NOTIFY incomingLessonChanged)
    Q_PROPERTY(QString strumImportError READ strumImportError NOTIFY strumImportErrorChanged)

public:
    static inline const QString invalidPairingText = QStringLiteral("This computer connection code is invalid.");
    static inline const QString invalidLessonText =
        QStringLiteral("This lesson is invalid, too large, or uses an unsupported version.");
    static inline const QString invalidLessonLinkText =
        QStringLiteral("This lesson link is invalid, too large, or uses an unsupported version.");
    static inline const QString scheme = QStringLiteral("zto-veltrane");

    struct Teacher {
        // Keeps a confirmed pairing; reports its own outcome.
        std::function<void(TeacherPairing)> pair;
        // Whether a pairing is already kept (the confirmation then warns of the replacement).
        std::function<bool()> paired;
    };
    // Without `teacher`, the app's teacher store.
    explicit ZaveIncomingLinks(ZaveSession& session, Teacher teacher = {}, QObject* parent = nullptr);

    // Closes whatever the main window presents (a dialog, a menu) before a received lesson is
    // shown; set by the app once its window exists.
    std::function<void()> dismissPresented;

    // A URL opened with the app, or a file location as a file URL.
    void openUrl(const QUrl& url);
    // A text handed over by another start: a URL, or an absolute file path.
    void openArgument(const QString& argument);
    // A web page address handed to the app; none does nothing.
    void continueWebActivity(const std::optional<QUrl>& webpageUrl);

    // The pairing dialog's actions.
    Q_INVOKABLE void connectPairing();
    Q_INVOKABLE void cancelPairing();
    // The alert's "OK".
    Q_INVOKABLE void dismissLessonImportError();
    // The lesson sheet has been dismissed.
    Q_INVOKABLE void dismissIncomingLesson();
    // Text pasted into the window (the clipboard's when none is given): a strum code.
    Q_INVOKABLE void pasteText(const QString& text = QString());
    // The strum alert's "OK".
    Q_INVOKABLE void dismissStrumImportError();

    const std::optional<TeacherPairing>& pendingTeacherPairing() const { return m_pendingTeacherPairing; }
    bool confirmsTeacherPairing() const { return m_confirmsTeacherPairing; }
    // Dismissing the dialog another way keeps the pending record.
    void setConfirmsTeacherPairing(bool shows);
    QString pairingMessage() const;
    const std::optional<QString>& lessonImportError() const { return m_lessonImportError; }
    QString lessonImportErrorText() const { return m_lessonImportError.value_or(QString()); }
    bool hasLessonImportError() const { return m_lessonImportError.has_value(); }
    // Writing false clears the error; writing true changes nothing.
    void setHasLessonImportError(bool shows);
    const std::optional<ZaveSharedLesson>& incomingLesson() const { return m_incomingLesson; }
    bool hasIncomingLesson() const { return m_incomingLesson.has_value(); }
    QVariant incomingLessonValue() const {
        return m_incomingLesson ? QVariant::fromValue(*m_incomingLesson) : QVariant();
    }
    QString lessonTitle() const;
    QString lessonRecap() const;
    QString lessonNotes() const;
    QStringList lessonTasks() const;
    // Empty while there is no refused strum code to tell of.
    QString strumImportError() const { return m_strumImportError; }

signals:
    void pairingChanged();
    void lessonImportErrorChanged();
    void incomingLessonChanged();
    void strumImportErrorChanged();

private:
    void openLink(const QUrl& url, const QString& text);
    void presentSharedLesson(ZaveSharedLesson lesson);
    void setLessonImportError(std::optional<QString> error);
    void setIncomingLesson(std::optional<ZaveSharedLesson> lesson);
    // A strum link or a strum file (true), which is read first: a refused code changes nothing.
    bool openStrum(const QUrl& url, const QString& text);
    void setStrumImportError(const QString& error);

    ZaveSession* m_session;
    Teacher m_teacher;
    std::optional<TeacherPairing> m_pendingTeacherPairing;
    bool m_confirmsTeacherPairing = false;
    std::optional<QString> m_lessonImportError;
    std::optional<ZaveSharedLesson> m_incomingLesson;
    QString m_strumImportError;
};
