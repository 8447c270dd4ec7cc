#pragma once

#include "Veltrane/Session/SessionViewModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

// The mixer's "Sound & rhythm" panel: the composition settings that shape the Drone, Keys and
// Strum channels. It holds nothing of its own; each setter is one composition edit of one
// field, and a refused edit leaves every value as the session has it.
class ZaveSoundRhythmModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    // In picker order: 0 drone, 1 keys (pluck), 2 both, 3 off.
    Q_PROPERTY(int progressionSound READ progressionSound NOTIFY changed)
    Q_PROPERTY(bool keysStrummed READ keysStrummed NOTIFY changed)
    Q_PROPERTY(double feel READ feel NOTIFY changed)
    Q_PROPERTY(QString feelText READ feelText NOTIFY changed)
    // 0 eighths, 1 sixteenths, -1 any other grid.
    Q_PROPERTY(int subdivision READ subdivision NOTIFY changed)
    Q_PROPERTY(bool gateEnabled READ gateEnabled NOTIFY changed)
    Q_PROPERTY(double gateAttack READ gateAttack NOTIFY changed)
    Q_PROPERTY(double gateLength READ gateLength NOTIFY changed)

public:
    using SessionViewModel::SessionViewModel;

    int progressionSound() const;
    bool keysStrummed() const;
    double feel() const;
    // Whole milliseconds toward zero: "-15 ms", "0 ms".
    QString feelText() const;
    int subdivision() const;
    bool gateEnabled() const;
    double gateAttack() const;
    double gateLength() const;

    Q_INVOKABLE void chooseProgressionSound(int index);
    Q_INVOKABLE void setKeysStrummed(bool strummed);
    Q_INVOKABLE void setFeel(double milliseconds);
    Q_INVOKABLE void setSubdivision(int index);
    Q_INVOKABLE void setGateEnabled(bool enabled);
    Q_INVOKABLE void setGateAttack(double attack);
    Q_INVOKABLE void setGateLength(double length);
    // A jump button: "strum" and "gate" open their pane of the rhythm page while the music
    // goes on; any other tool opens as its own window or sheet.
    Q_INVOKABLE void jump(const QString& tool);

signals:
    void changed();

protected:
    void follow(ZaveSession* session) override;
};
