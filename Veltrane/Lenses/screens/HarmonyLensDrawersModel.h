#pragma once

// The Harmony page's two lens drawers, "chord" and "scale", at most one open. Every tap stops
// an audio preview; opening the chord drawer first aims the chord lens at the chord selected
// on the page (one composition edit); opening the scale drawer edits nothing. `opened` is
// emitted one event-loop turn after a drawer opened, so its lens is laid out by then.

#include "Veltrane/Session/SessionViewModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

class HarmonyLensDrawersModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    // "chord", "scale" or empty while both are closed.
    Q_PROPERTY(QString openDrawer READ openDrawer NOTIFY openDrawerChanged)

public:
    explicit HarmonyLensDrawersModel(QObject* parent = nullptr);

    QString openDrawer() const { return m_open; }
    Q_INVOKABLE void tap(const QString& key);

signals:
    void openDrawerChanged();
    void opened();

private:
    QString m_open;
};
