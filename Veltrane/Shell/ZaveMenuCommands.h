#pragma once

// The menu bar's commands: saving, transport, the four destinations and four tools, each with
// its shortcut. They act on the one session and are disabled while the music is not loaded,
// while the store needs recovery, or while a sheet is in the way; save and stop never are.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ZaveSession;
class ZaveIncomingLinks;
enum class ZaveTool;

class ZaveMenuCommands : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app makes the one set of menu commands.")

    Q_PROPERTY(bool playEnabled READ playEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool navigationEnabled READ navigationEnabled NOTIFY enabledChanged)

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

signals:
    void enabledChanged();

private:
    ZaveSession* m_session;
    ZaveIncomingLinks* m_incoming;
};
