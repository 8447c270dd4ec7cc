#pragma once

#include "Veltrane/Session/SessionViewModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

class ZaveSession;

// What the transport rail shows and does: whether anything sounds or records (the primary
// key's face and action), the labels that follow the session, the engine's problem, and the
// routing of its tool keys.
class ZaveTransportRailModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    // The tool whose page the rail stands on; empty on the shell.
    Q_PROPERTY(QString currentTool READ currentTool WRITE setCurrentTool NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(QString mixerLabel READ mixerLabel NOTIFY changed)
    Q_PROPERTY(int tempo READ tempo NOTIFY changed)
    // The engine's published problem: its message, else why its output is not heard (no
    // output device, or the device failed); empty when there is none.
    Q_PROPERTY(QString engineMessage READ engineMessage NOTIFY changed)
    Q_PROPERTY(bool teacherMode READ teacherMode NOTIFY changed)
    // The latest changes did not reach the disk, and the store's reason.
    Q_PROPERTY(bool saveFailed READ saveFailed NOTIFY changed)
    Q_PROPERTY(QString saveMessage READ saveMessage NOTIFY changed)

public:
    explicit ZaveTransportRailModel(QObject* parent = nullptr);

    QString currentTool() const { return m_currentTool; }
    void setCurrentTool(const QString& tool);

    bool playing() const;
    QString mixerLabel() const;
    int tempo() const;
    QString engineMessage() const;
    bool teacherMode() const;
    bool saveFailed() const;
    QString saveMessage() const;

    // Stops when anything plays, else plays (the drum grid on the Rhythm page with no tool).
    Q_INVOKABLE void primary();
    Q_INVOKABLE void stop();
    // Opens a tool as the rail's keys do; the tool of the rail's own page does nothing.
    Q_INVOKABLE void route(const QString& tool);
    // The shell's Students & Lessons entry: closes any tool and toggles the student panel.
    Q_INVOKABLE void toggleStudentPanel();
    // Saves the music again after a failed save.
    Q_INVOKABLE void retrySave();

signals:
    void changed();

protected:
    void follow(ZaveSession* session) override;

private:
    QString m_currentTool;
};
