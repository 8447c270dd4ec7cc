#pragma once

// The steps of one lane of the rhythm grid as one drawing: each step's fill by articulation,
// the gold wash while it sounds, its mark, the off-grid bar, the beat divider, its outline and,
// while the grid has the keyboard focus, the ring on the keyboard's step. The steps themselves
// stay items of their own, for reading out and for tests; this item only draws them, once per
// look, on a worker, and kept. It is as wide as the grid's content and stands `ringMargin`
// above and below the lane's steps, room for the ring: a paint redraws its lane only.

#include "Veltrane/Style/ZaveKeptDrawing.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

class ZaveRhythmGridModel;

class ZaveRhythmStepsDrawing : public ZaveDrawingItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ZaveRhythmGridModel* gridModel READ grid WRITE setGrid NOTIFY lookChanged)
    Q_PROPERTY(int lane MEMBER m_lane NOTIFY lookChanged)
    // The grid's layout: the lane titles' width and a step's height.
    Q_PROPERTY(double labelWidth MEMBER m_labelWidth NOTIFY lookChanged)
    Q_PROPERTY(double rowHeight MEMBER m_rowHeight NOTIFY lookChanged)
    // Whether the keyboard's step shows its ring (the grid has the keyboard focus).
    Q_PROPERTY(bool showsCursor MEMBER m_showsCursor NOTIFY lookChanged)
    Q_PROPERTY(QColor raised MEMBER m_raised NOTIFY lookChanged)
    Q_PROPERTY(QColor teal MEMBER m_teal NOTIFY lookChanged)
    Q_PROPERTY(QColor brick MEMBER m_brick NOTIFY lookChanged)
    Q_PROPERTY(QColor gold MEMBER m_gold NOTIFY lookChanged)
    Q_PROPERTY(QColor sage MEMBER m_sage NOTIFY lookChanged)
    Q_PROPERTY(QColor muted MEMBER m_muted NOTIFY lookChanged)
    Q_PROPERTY(QColor cream MEMBER m_cream NOTIFY lookChanged)
    Q_PROPERTY(QColor rule MEMBER m_rule NOTIFY lookChanged)
    Q_PROPERTY(QColor focusRing MEMBER m_focusRing NOTIFY lookChanged)
    Q_PROPERTY(double ringMargin READ ringMarginValue CONSTANT)

public:
    explicit ZaveRhythmStepsDrawing(QQuickItem* parent = nullptr);

    // The room above and below the steps: the keyboard's ring stands out this far.
    static constexpr double ringMargin = 3;
    static double ringMarginValue() { return ringMargin; }

    ZaveRhythmGridModel* grid() const { return m_grid; }
    void setGrid(ZaveRhythmGridModel* grid);

    // One step as drawn, every colour resolved.
    struct Cell {
        QRectF rect;
        QColor fill;
        QColor wash;    // invalid: not sounding
        QString mark;
        bool offGrid = false;
        QColor divider; // invalid: not at a beat's start
        double outlineWidth = 1;
        QColor outline;
        bool ringed = false;
        bool operator==(const Cell&) const = default;
    };
    struct Look {
        QSizeF size;
        double pixelRatio = 1;
        QList<Cell> cells;
        QColor cream;
        QColor gold;
        QColor focusRing;
        QFont markFont;
        bool operator==(const Look&) const = default;
        friend size_t qHash(const Look& look, size_t seed);
    };
    Look look() const;
    static QImage image(const Look& look);
    static void paint(QPainter* painter, const Look& look);

signals:
    void lookChanged();

protected:
    std::function<QImage()> drawer() const override { return drawerOf<ZaveRhythmStepsDrawing>(look()); }

private:
    QPointer<ZaveRhythmGridModel> m_grid;
    QList<QMetaObject::Connection> m_watching;
    int m_lane = 0;
    double m_labelWidth = 40;
    double m_rowHeight = 36;
    bool m_showsCursor = false;
    QColor m_raised, m_teal, m_brick, m_gold, m_sage, m_muted, m_cream, m_rule, m_focusRing;
};
