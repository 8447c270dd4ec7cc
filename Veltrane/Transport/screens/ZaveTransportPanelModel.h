#pragma once

#include "Veltrane/Session/SessionViewModel.h"

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class ZaveSession;

// The transport tool's view of the session: what the engine is doing, Play and Stop, and the
// loop with its first and last measure, which can never come out reversed.
class ZaveTransportPanelModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY changed)
    Q_PROPERTY(QString loopLabel READ loopLabel NOTIFY changed)
    Q_PROPERTY(bool looping READ looping WRITE setLooping NOTIFY changed)
    // The timeline's measure ids in order; the pickers read "Measure N" for position N − 1.
    Q_PROPERTY(QStringList measureIds READ measureIds NOTIFY changed)
    Q_PROPERTY(QString firstMeasure READ firstMeasure WRITE setFirstMeasure NOTIFY changed)
    Q_PROPERTY(QString lastMeasure READ lastMeasure WRITE setLastMeasure NOTIFY changed)

public:
    using SessionViewModel::SessionViewModel;


    bool running() const;
    QString statusLabel() const;
    QString loopLabel() const;
    bool looping() const;
    // On: the whole timeline loops. Off: no loop.
    void setLooping(bool loop);
    QStringList measureIds() const;
    QString firstMeasure() const;
    QString lastMeasure() const;
    // A first measure after the last pulls the last along.
    void setFirstMeasure(const QString& id);
    // A last measure before the first pulls the first back.
    void setLastMeasure(const QString& id);

    // Stop while the transport runs, else play the chosen backing or the full mix.
    Q_INVOKABLE void playOrStop();
    // Stops everything and releases every held key.
    Q_INVOKABLE void stopAll();

signals:
    void changed();

protected:
    void follow(ZaveSession* session) override;

private:
};
