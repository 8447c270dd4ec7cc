#pragma once

// The rings of the circle of fifths, drawn as vectors at the item's size so they stay sharp at
// every window size (once per look, on a worker, and kept); the key buttons stand on them at
// keyCentre().

#include <QColor>
#include <QPointF>
#include "Veltrane/Style/ZaveKeptDrawing.h"
#include <QtQml/qqmlregistration.h>

class ZaveCircleDiagram : public ZaveDrawingItem {
    Q_OBJECT
    QML_ELEMENT

    // The side of the square the circle fits (the diagram's height).
    Q_PROPERTY(double side READ side WRITE setSide NOTIFY geometryChanged)
    Q_PROPERTY(bool showsInnerRing READ showsInnerRing WRITE setShowsInnerRing NOTIFY appearanceChanged)
    Q_PROPERTY(QColor ringColor READ ringColor WRITE setRingColor NOTIFY appearanceChanged)
    Q_PROPERTY(QColor innerRingColor READ innerRingColor WRITE setInnerRingColor NOTIFY appearanceChanged)
    Q_PROPERTY(double outerRadius READ outerRadius NOTIFY geometryChanged)
    Q_PROPERTY(double innerRadius READ innerRadius NOTIFY geometryChanged)
    Q_PROPERTY(QPointF centre READ centre NOTIFY geometryChanged)

public:
    explicit ZaveCircleDiagram(QQuickItem* parent = nullptr);

    double side() const { return m_side; }
    void setSide(double side);
    bool showsInnerRing() const { return m_showsInnerRing; }
    void setShowsInnerRing(bool shows);
    QColor ringColor() const { return m_ringColor; }
    void setRingColor(const QColor& colour);
    QColor innerRingColor() const { return m_innerRingColor; }
    void setInnerRingColor(const QColor& colour);

    // Half the smaller of the side and the width; the top key's centre is 24 below the top.
    QPointF centre() const;
    double outerRadius() const;
    double innerRadius() const { return innerRadius(size(), m_side); }

    // The centre of the key at circle position 0–11 on the outer ring, or on the inner one.
    Q_INVOKABLE QPointF keyCentre(int position, bool inner) const;

    struct Look {
        QSizeF size;
        double pixelRatio = 1;
        double side = 300;
        bool showsInnerRing = false;
        QColor ringColor;
        QColor innerRingColor;
        bool operator==(const Look&) const = default;
        friend size_t qHash(const Look& look, size_t seed);
    };
    static QImage image(const Look& look);
    static void paint(QPainter* painter, const Look& look);
    static QPointF centre(QSizeF size, double side);
    static double outerRadius(QSizeF size, double side);
    static double innerRadius(QSizeF size, double side) { return outerRadius(size, side) - 48; }

signals:
    void geometryChanged();
    void appearanceChanged();

protected:
    std::function<QImage()> drawer() const override {
        return drawerOf<ZaveCircleDiagram>(Look{size(), pixelRatio(), m_side, m_showsInnerRing, m_ringColor, m_innerRingColor});
    }
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    double m_side = 300;
    bool m_showsInnerRing = false;
    QColor m_ringColor;
    QColor m_innerRingColor;
};
