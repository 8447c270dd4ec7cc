#include "Veltrane/Style/ZaveTextFit.h"

#include <QQuickWindow>

ZaveTextFitAttached::ZaveTextFitAttached(QObject* parent) : QObject(parent), m_item(qobject_cast<QQuickItem*>(parent)) {
    if (!m_item) {
        // Not an item: nothing settles it, so it fits at once.
        m_ready = true;
        return;
    }
    connect(m_item, &QQuickItem::windowChanged, this, &ZaveTextFitAttached::watch);
    connect(m_item, &QQuickItem::visibleChanged, this, &ZaveTextFitAttached::watch);
    watch();
}

void ZaveTextFitAttached::watch() {
    if (m_ready)
        return;
    disconnect(m_frame);
    QQuickWindow* window = m_item ? m_item->window() : nullptr;
    if (!window || !m_item->isVisible())
        return;
    // Emitted on the GUI thread after the frame's layouts (polish) and before the frame is
    // taken for drawing, so the Text fits to its settled width in the frame that shows it.
    m_frame = connect(window, &QQuickWindow::afterAnimating, this, &ZaveTextFitAttached::settled);
}

void ZaveTextFitAttached::settled() {
    disconnect(m_frame);
    if (m_ready || !m_item || !m_item->isVisible())
        return;
    m_ready = true;
    disconnect(m_item, nullptr, this, nullptr);
    emit readyChanged();
}
