#pragma once

// One harmony layer's controls read from the session: whether the named mixer layer plays,
// whether the drone or the keys play alone, and the layer's tone. Every change is a session
// operation; the mixer's saved settings change only through the power and tone controls.

#include "Veltrane/Session/SessionViewModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

class ZaveLayerControlModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT

    // The mixer layer's id ("Progression" is the keys layer, shown as "Keys").
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(bool powerOn READ powerOn NOTIFY changed)
    // Solo: the keys (true) or the drone (false) playing alone.
    Q_PROPERTY(bool keys READ keys WRITE setKeys NOTIFY changed)
    Q_PROPERTY(bool soloOn READ soloOn NOTIFY changed)
    Q_PROPERTY(bool canSolo READ canSolo NOTIFY changed)
    Q_PROPERTY(double tone READ tone NOTIFY changed)
    Q_PROPERTY(QString toneLabel READ toneLabel NOTIFY changed)

public:
    explicit ZaveLayerControlModel(QObject* parent = nullptr);

    // "Low-pass" below 0.48, "High-pass" above 0.52, else "Open".
    static QString toneLabel(double tone);

    QString name() const { return m_name; }
    void setName(const QString& name);
    QString displayName() const;
    bool powerOn() const;
    bool keys() const { return m_keys; }
    void setKeys(bool keys);
    bool soloOn() const;
    bool canSolo() const;
    double tone() const;
    QString toneLabel() const { return toneLabel(tone()); }

    Q_INVOKABLE void togglePower();
    Q_INVOKABLE void toggleSolo();
    Q_INVOKABLE void setTone(double value);

signals:
    void changed();

protected:
    void follow(ZaveSession* session) override;

private:
    bool running() const;

    QString m_name;
    bool m_keys = false;
};
