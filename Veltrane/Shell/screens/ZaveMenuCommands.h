#pragma once

// The menu bar's commands: saving, transport, the four destinations and four tools, each with
// its shortcut. They act on the one session and are disabled while the music is not loaded,
// while the store needs recovery, or while a sheet is in the way; save and stop never are.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class ZaveSession;
class ZaveIncomingLinks;
enum class ZaveTool;

class ZaveMenuCommands : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app makes the one set of menu commands.")

    Q_PROPERTY(bool playEnabled READ playEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool navigationEnabled READ navigationEnabled NOTIFY enabledChanged)
    // Quitting found the latest changes unsaved: the window asks what to do, with the reason.
    Q_PROPERTY(bool asksBeforeQuit READ asksBeforeQuit NOTIFY quitQuestionChanged)
    Q_PROPERTY(QString quitReason READ quitReason NOTIFY quitQuestionChanged)

public:
    static inline const QString mixerTitle = QStringLiteral("Mixer…");

    ZaveMenuCommands(ZaveSession& session, ZaveIncomingLinks* incoming, QObject* parent = nullptr);

    bool playEnabled() const;
    bool navigationEnabled() const;

    Q_INVOKABLE void saveMyMusic();
    Q_INVOKABLE void play();
    Q_INVOKABLE void stopAll();
    // "practice", "rhythm", "harmony" or "myMusic".
    Q_INVOKABLE void navigate(const QString& destination);
    // "audioWorkspace", "reader", "tune" or "mixer".
    Q_INVOKABLE void openTool(const QString& tool);
    // File › Quit: saves, then ends the run, or asks first when the save failed.
    Q_INVOKABLE void quit();
    // The answer to the quit question: "retry", "quitWithoutSaving" or "cancel".
    Q_INVOKABLE void answerQuit(const QString& answer);

    bool asksBeforeQuit() const { return m_asksBeforeQuit; }
    QString quitReason() const { return m_quitReason; }
    void askBeforeQuit(const QString& reason);

    // Installed by the app: quitting, saving first unless told not to.
    std::function<void(bool withoutSaving)> quitHandler;

signals:
    void enabledChanged();
    void quitQuestionChanged();

private:
    ZaveSession* m_session;
    ZaveIncomingLinks* m_incoming;
    bool m_asksBeforeQuit = false;
    QString m_quitReason;
};
