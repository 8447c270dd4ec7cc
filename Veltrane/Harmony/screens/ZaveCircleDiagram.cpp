/*
 * Works out where the two rings and their keys lie, and paints the rings into images kept by look.
 * The static geometry functions serve both the live item and the painting of a Look, so the key
 * buttons and the drawn rings follow the same formulas. Setters signal only a real change:
 * appearance changes lead to a redraw, while side and size changes tell the buttons to move.
 */
#include "Veltrane/Harmony/screens/ZaveCircleDiagram.h"

#include "LessonDiagrams/CircleOfFifths.h"

#include <QPainter>

#include <algorithm>

size_t qHash(const ZaveCircleDiagram::Look& look, size_t seed) {
    return qHashMulti(seed, look.size.width(), look.size.height(), look.pixelRatio, look.side, look.showsInnerRing,
                      colorKey(look.ringColor), colorKey(look.innerRingColor));
}

namespace {

KeptDrawings<ZaveCircleDiagram::Look>& circleDrawings() {
    // One store shared by all diagrams, created on first use.
    static KeptDrawings<ZaveCircleDiagram::Look> kept(4 * 1024);
    return kept;
}

} // namespace

// A new size redraws by itself; `geometryChanged` is for the key buttons' positions.
ZaveCircleDiagram::ZaveCircleDiagram(QQuickItem* parent) : ZaveDrawingItem(parent) {
    connect(this, &ZaveCircleDiagram::appearanceChanged, this, [this] { redraw(); });
}

void ZaveCircleDiagram::setSide(double side) {
    if (qFuzzyCompare(side, m_side))
        return;
    m_side = side;
    emit geometryChanged();
}

void ZaveCircleDiagram::setShowsInnerRing(bool shows) {
    if (shows == m_showsInnerRing)
        return;
    m_showsInnerRing = shows;
    emit appearanceChanged();
}

void ZaveCircleDiagram::setRingColor(const QColor& colour) {
    if (colour == m_ringColor)
        return;
    m_ringColor = colour;
    emit appearanceChanged();
}

void ZaveCircleDiagram::setInnerRingColor(const QColor& colour) {
    if (colour == m_innerRingColor)
        return;
    m_innerRingColor = colour;
    emit appearanceChanged();
}

QPointF ZaveCircleDiagram::centre(QSizeF size, double side) {
    // The circle hangs from the top edge. At 400 by 300 with side 300, half is 150, the centre is
    // (200, 150) and the radii are 126 and 78; at width 200 the centre is (100, 100) and the radii
    // are 76 and 28.
    const double half = std::min(side, size.width()) * 0.5;
    return {size.width() * 0.5, half};
}

double ZaveCircleDiagram::outerRadius(QSizeF size, double side) { return std::min(side, size.width()) * 0.5 - 24; }

QPointF ZaveCircleDiagram::centre() const { return centre(size(), m_side); }

double ZaveCircleDiagram::outerRadius() const { return outerRadius(size(), m_side); }

QPointF ZaveCircleDiagram::keyCentre(int position, bool inner) const {
    return lessondiagram::fifthsPoint(centre(), inner ? innerRadius() : outerRadius(), position);
}

QImage ZaveCircleDiagram::image(const Look& look) {
    // The lambda holds look by reference, so it has to run before this call returns.
    return circleDrawings().get(look, keptDrawingPixels(look.size, look.pixelRatio), look.pixelRatio,
                                [&look](QPainter* painter) { paint(painter, look); });
}

void ZaveCircleDiagram::paint(QPainter* painter, const Look& look) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    const QPointF c = centre(look.size, look.side);
    const double outer = outerRadius(look.size, look.side);
    const double inner = innerRadius(look.size, look.side);
    // The fixed margins make a radius zero or negative on small items: the outer one at a side of
    // 48 or less, the inner one at 144 or less. Such a ring is left out.
    if (outer > 0) {
        painter->setPen(QPen(look.ringColor, 1));
        painter->drawEllipse(c, outer, outer);
    }
    if (look.showsInnerRing && inner > 0) {
        painter->setPen(QPen(look.innerRingColor, 1));
        painter->drawEllipse(c, inner, inner);
    }
}

void ZaveCircleDiagram::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    ZaveDrawingItem::geometryChange(newGeometry, oldGeometry);
    // Key positions are relative to the item, so a mere move does not change them.
    if (newGeometry.size() != oldGeometry.size())
        emit geometryChanged();
}
