/*
 * Follows the companion's picture: each codeChanged copies the current image into the item and
 * schedules a repaint, which centres it at the largest size that fits.
 */
#include "teacher-setup/CodeImage.h"

#include "teacher-setup/Companion.h"

#include <QPainter>

namespace companion {

CodeImage::CodeImage(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void CodeImage::setCompanion(QObject* object) {
    if (m_companion == object)
        return;
    // Without this, an item moved to another companion would still take pictures from the old one.
    if (m_companion)
        disconnect(m_companion, nullptr, this, nullptr);
    m_companion = object;
    if (auto* source = qobject_cast<Companion*>(object)) {
        connect(source, &Companion::codeChanged, this, [this, source] { setImage(source->code()); });
        setImage(source->code());
    }
    emit companionChanged();
}

void CodeImage::setImage(const QImage& image) {
    m_image = image;
    emit imageChanged();
    update();
}

void CodeImage::paint(QPainter* painter) {
    if (m_image.isNull())
        return;
    // An image of 400 by 400 in an item of 300 by 200 becomes 200 by 200, drawn at x 50 and y 0.
    const QSizeF fitted = QSizeF(m_image.size()).scaled(size(), Qt::KeepAspectRatio);
    const QRectF target((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(),
                        fitted.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(target, m_image);
}

} // namespace companion
