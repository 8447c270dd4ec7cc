/*
 * Turns a tap into opening, switching or closing a drawer, with m_open as the only state of its
 * own.
 */
#include "Veltrane/Lenses/screens/HarmonyLensDrawersModel.h"

#include "Veltrane/Harmony/ZaveHarmony.h"
#include "Veltrane/Session/ZaveSession.h"

#include <QTimer>

HarmonyLensDrawersModel::HarmonyLensDrawersModel(QObject* parent) : SessionViewModel(parent) {}

void HarmonyLensDrawersModel::tap(const QString& key) {
    if (key != QLatin1String("chord") && key != QLatin1String("scale"))
        return;
    if (session())
        session()->stopPreview();
    if (m_open == key) {
        m_open.clear();
        emit openDrawerChanged();
        return;
    }
    // A refused edit (music not loaded, store recovering) still opens the lens on its old chord.
    if (key == QLatin1String("chord") && session())
        session()->pointLensAtSelection();
    m_open = key;
    emit openDrawerChanged();
    // The drawer is checked again on delivery because a second tap in the same turn may have
    // closed it.
    QTimer::singleShot(0, this, [this] {
        if (!m_open.isEmpty())
            emit opened();
    });
}
