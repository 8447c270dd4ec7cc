#include "Veltrane/Harmony/screens/ZaveCircleDiagram.h"

#include "LessonDiagrams/CircleOfFifths.h"

#include <QPainter>

#include <algorithm>

ZaveCircleDiagram::ZaveCircleDiagram(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &ZaveCircleDiagram::geometryChanged, this, [this] { update(); });
    connect(this, &ZaveCircleDiagram::appearanceChanged, this, [this] { update(); });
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

QPointF ZaveCircleDiagram::centre() const {
    const double half = std::min(m_side, width()) * 0.5;
    return {width() * 0.5, half};
}

double ZaveCircleDiagram::outerRadius() const { return std::min(m_side, width()) * 0.5 - 24; }

QPointF ZaveCircleDiagram::keyCentre(int position, bool inner) const {
    return lessondiagram::fifthsPoint(centre(), inner ? innerRadius() : outerRadius(), position);
}

void ZaveCircleDiagram::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    const QPointF c = centre();
    const double outer = outerRadius();
    if (outer > 0) {
        painter->setPen(QPen(m_ringColor, 1));
        painter->drawEllipse(c, outer, outer);
    }
    if (m_showsInnerRing && innerRadius() > 0) {
        painter->setPen(QPen(m_innerRingColor, 1));
        painter->drawEllipse(c, innerRadius(), innerRadius());
    }
}

void ZaveCircleDiagram::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        emit geometryChanged();
}
