#pragma once

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QSet>
#include <QWaitCondition>
#include <QPainter>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <algorithm>
#include <cmath>
#include <functional>

// The pixels of a drawing of `size` points at `pixelRatio`: the size rounded to whole points,
// times the ratio. Empty for a size that is not finite.
inline QSize keptDrawingPixels(QSizeF size, double pixelRatio) {
    if (!std::isfinite(size.width()) || !std::isfinite(size.height()))
        return {};
    return QSize(qRound(size.width()), qRound(size.height())) * pixelRatio;
}

// A colour as an exact part of a drawing's key.
inline quint64 colorKey(const QColor& color) { return color.rgba64(); }

// Drawings kept by their look, the least recently used dropped first; `costKiB` bounds the
// pixels kept. The scene graph may ask from its render thread, so the cache is locked.
template <typename Key>
class KeptDrawings {
public:
    explicit KeptDrawings(qsizetype costKiB) : m_images(costKiB) {}

    // The drawing of `key`: kept, or made by `paint` on a transparent image of `pixels` at
    // `pixelRatio` and kept. Empty for an empty size. A look another thread is drawing is
    // waited for, not drawn twice.
    template <typename Paint>
    QImage get(const Key& key, QSize pixels, double pixelRatio, Paint&& paint) {
        if (pixels.isEmpty())
            return {};
        QMutexLocker locked(&m_lock);
        for (;;) {
            if (const QImage* kept = m_images.object(key))
                return *kept;
            if (!m_drawing.contains(key))
                break;
            m_drawn.wait(&m_lock);
        }
        m_drawing.insert(key);
        locked.unlock();
        QImage drawn(pixels, QImage::Format_ARGB32_Premultiplied);
        drawn.setDevicePixelRatio(pixelRatio);
        drawn.fill(Qt::transparent);
        {
            QPainter painter(&drawn);
            paint(&painter);
        }
        locked.relock();
        m_drawing.remove(key);
        m_images.insert(key, new QImage(drawn), std::max<qsizetype>(1, drawn.sizeInBytes() / 1024));
        m_drawn.wakeAll();
        return drawn;
    }

    int count() {
        QMutexLocker locked(&m_lock);
        return int(m_images.count());
    }

private:
    QMutex m_lock;
    QWaitCondition m_drawn;
    QCache<Key, QImage> m_images;
    QSet<Key> m_drawing;
};

// An item that shows one kept drawing of its look, which `drawer()` makes; the node's texture
// is replaced only when the drawing changes. Subclasses call redraw() when their look changes
// (a new size or pixel ratio redraws by itself). The drawing is started on a worker when the
// frame is laid out, so several items draw at once and the frame mostly finds them made.
// Nothing is drawn while the item is hidden.
class ZaveDrawingItem : public QQuickItem {
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit ZaveDrawingItem(QQuickItem* parent = nullptr);

protected:
    // The drawing of the present look, as a task that holds its own copy of the look, so it can
    // run on another thread. None draws nothing.
    virtual std::function<QImage()> drawer() const { return {}; }
    template <typename Canvas, typename Look>
    static std::function<QImage()> drawerOf(Look look) {
        return [look = std::move(look)] { return Canvas::image(look); };
    }
    void redraw();
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void updatePolish() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    double pixelRatio() const;

private:
    // The image the node shows, to replace its texture only when the drawing changes.
    qint64 m_shownKey = 0;
};
