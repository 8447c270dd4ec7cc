#include "Veltrane/Style/ZaveKeptDrawing.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QThreadPool>

ZaveDrawingItem::ZaveDrawingItem(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
    setAntialiasing(true);
}

QThreadPool* ZaveDrawingItem::workers() {
    // Owned by the application, so it finishes its drawings before the caches they fill go.
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        // A thread's first allocation makes a heap arena, and with the app's heap in huge pages
        // that clears a 2 MB page first (0.5-2 ms here), while a drawing takes a fraction of
        // that. A first frame handed to a thread per core waited mostly for new arenas: two
        // workers, with the GUI thread drawing what neither has started, finish it sooner.
        pool->setMaxThreadCount(2);
    }
    return pool;
}

double ZaveDrawingItem::pixelRatio() const {
    return window() ? window()->effectiveDevicePixelRatio() : 1.0;
}

void ZaveDrawingItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        redraw();
}

void ZaveDrawingItem::itemChange(ItemChange change, const ItemChangeData& value) {
    // A hidden item is not drawn (see updatePaintNode), so it is drawn when it shows.
    if (change == ItemDevicePixelRatioHasChanged || (change == ItemVisibleHasChanged && value.boolValue))
        redraw();
    QQuickItem::itemChange(change, value);
}

void ZaveDrawingItem::redraw() {
    polish();
    update();
}

void ZaveDrawingItem::updatePolish() {
    if (!isVisible())
        return;
    if (auto draw = drawer())
        workers()->start([draw = std::move(draw)] { draw(); });
}

QSGNode* ZaveDrawingItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    // The scene graph syncs hidden items too; the parts of other themes are hidden, and a
    // drawing nobody sees is not worth making.
    if (!isVisible())
        return old;
    const auto draw = drawer();
    const QImage drawn = draw ? draw() : QImage();
    if (drawn.isNull()) {
        delete old;
        m_shownKey = 0;
        return nullptr;
    }
    auto* node = static_cast<QSGImageNode*>(old);
    // A new drawing gets a new node, whose texture goes with it.
    if (node && drawn.cacheKey() != m_shownKey) {
        delete node;
        node = nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setTexture(window()->createTextureFromImage(drawn));
        m_shownKey = drawn.cacheKey();
    }
    // Shown over the item's size rounded to whole points, as the drawing was made.
    node->setRect(QRectF(QPointF(0, 0), QSizeF(drawn.size()) / drawn.devicePixelRatio()));
    node->setFiltering(smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
    return node;
}
