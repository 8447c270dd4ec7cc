/*
 * QPainter gets the Engine from Canvas::paintEngine(), sends it state changes through updateState
 * and then one draw call per batch of primitives. Each primitive becomes an Op that copies the
 * current pen, brush and transform, so later state changes do not alter it. Ops stand in paint
 * order and pile up when several painters use one canvas, because begin does not clear them. Tests
 * then filter them with where(), texts() or linesOfWidth(), which return copies, or reach the live
 * list through ops().
 */
#pragma once

// A paint device that records what a renderer draws instead of rasterising it: every
// line, rectangle, ellipse, path and text with its pen, brush and the transform in force,
// mapped to device coordinates. Tests read the drawing back at the coordinates the
// renderers promise. Shared by the notation and teacher tests (header only).

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTextItem>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace recording {

enum class Kind { line, rect, ellipse, path, polygon, text };

// Fields that do not belong to the kind keep their defaults. path is the exception: every draw
// method fills it, lines and text included, so bounds() works for each kind.
struct Op {
    Kind kind;
    QPen pen;
    QBrush brush;
    QTransform transform;
    QLineF line;          // device coordinates (kind line)
    QRectF rect;          // logical rectangle (rect, ellipse)
    QPainterPath path;    // device coordinates (path, polygon, rect, ellipse)
    QString text;         // kind text
    QPointF textCentre;   // device coordinates of the text's centre (advance width, ascent + descent)
    QPointF baseline;     // device coordinates of the text's baseline start
    double textSize = 0;  // em size in logical units
    double textWidth = 0; // advance width in logical units

    bool stroked() const { return pen.style() != Qt::NoPen; }
    bool filled() const { return brush.style() != Qt::NoBrush; }
    // The square root of the area factor: scaling by 2 both ways has determinant 4 and gives 2, a
    // rotation gives 1. The absolute value keeps mirrored transforms valid. Uneven scaling yields
    // the geometric mean.
    double scale() const { return std::sqrt(std::abs(transform.determinant())); }
    // Pen width in logical units.
    double width() const { return pen.widthF(); }
    QRectF bounds() const { return path.boundingRect(); }
    QPointF centre() const { return kind == Kind::text ? textCentre : bounds().center(); }
};

class Engine : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from emulating missing ones, which would hand over
    // primitives already altered.
    Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    std::vector<Op> ops;
    // Not owned; set by begin and needed by drawTextItem for font metrics and resolution.
    QPaintDevice* device = nullptr;

    bool begin(QPaintDevice* d) override {
        device = d;
        return true;
    }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    // Copies just the parts flagged as dirty; the others carry over from earlier calls, so the
    // members must persist between them.
    void updateState(const QPaintEngineState& s) override {
        if (s.state() & DirtyPen)
            m_pen = s.pen();
        if (s.state() & DirtyBrush)
            m_brush = s.brush();
        if (s.state() & DirtyTransform)
            m_transform = s.transform();
    }

    void drawLines(const QLineF* lines, int count) override {
        for (int i = 0; i < count; ++i) {
            Op op = base(Kind::line);
            op.line = m_transform.map(lines[i]);
            QPainterPath p(lines[i].p1());
            p.lineTo(lines[i].p2());
            op.path = m_transform.map(p);
            ops.push_back(op);
        }
    }
    // Integer overloads convert and pass items on one by one, so tests find the same kind of Op
    // whichever type the renderer used.
    void drawLines(const QLine* lines, int count) override {
        for (int i = 0; i < count; ++i) {
            const QLineF l(lines[i]);
            drawLines(&l, 1);
        }
    }
    void drawRects(const QRectF* rects, int count) override {
        for (int i = 0; i < count; ++i) {
            Op op = base(Kind::rect);
            // rect stays as the renderer gave it, while path is mapped, so a rotated rectangle
            // keeps its true outline there.
            op.rect = rects[i];
            QPainterPath p;
            p.addRect(rects[i]);
            op.path = m_transform.map(p);
            ops.push_back(op);
        }
    }
    void drawRects(const QRect* rects, int count) override {
        for (int i = 0; i < count; ++i) {
            const QRectF r(rects[i]);
            drawRects(&r, 1);
        }
    }
    void drawEllipse(const QRectF& r) override {
        Op op = base(Kind::ellipse);
        op.rect = r;
        QPainterPath p;
        p.addEllipse(r);
        op.path = m_transform.map(p);
        ops.push_back(op);
    }
    void drawEllipse(const QRect& r) override { drawEllipse(QRectF(r)); }
    void drawPath(const QPainterPath& path) override {
        Op op = base(Kind::path);
        op.path = m_transform.map(path);
        ops.push_back(op);
    }
    // The draw mode is not recorded, so polylines and filled polygons look alike. addPolygon adds
    // no closing edge unless the points return to the start.
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override {
        Op op = base(Kind::polygon);
        QPolygonF poly;
        for (int i = 0; i < count; ++i)
            poly << points[i];
        QPainterPath p;
        p.addPolygon(poly);
        op.path = m_transform.map(p);
        ops.push_back(op);
    }
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        Op op = base(Kind::text);
        op.text = item.text();
        const QFontMetricsF m(item.font(), device);
        op.textWidth = m.horizontalAdvance(op.text);
        // Converts points to logical units: at 72 dots per inch a 12 point font gives 12.
        op.textSize = item.font().pointSizeF() * device->logicalDpiY() / 72.0;
        op.baseline = m_transform.map(at);
        // The position given is the baseline, so the top is one ascent higher. With baseline 100,
        // ascent 12 and descent 4 the box runs from 88 to 104 and its centre is 96.
        const QPointF centre(at.x() + op.textWidth / 2, at.y() - m.ascent() + (m.ascent() + m.descent()) / 2);
        op.textCentre = m_transform.map(centre);
        QPainterPath p;
        p.addRect(QRectF(at.x(), at.y() - m.ascent(), op.textWidth, m.ascent() + m.descent()));
        op.path = m_transform.map(p);
        ops.push_back(op);
    }
    // Pure virtual in QPaintEngine, so it has to exist; pixmaps leave no Op.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}

private:
    Op base(Kind kind) const {
        Op op;
        op.kind = kind;
        op.pen = m_pen;
        op.brush = m_brush;
        op.transform = m_transform;
        return op;
    }
    QPen m_pen;
    QBrush m_brush;
    QTransform m_transform;
};

// A canvas of the given size at 72 dots per inch, so one font pixel is one point.
class Canvas : public QPaintDevice {
public:
    Canvas(int width, int height) : m_width(width), m_height(height) {}
    ~Canvas() override = default;

    // Qt declares this const yet wants a non-const engine, which is why m_engine is mutable.
    QPaintEngine* paintEngine() const override { return &m_engine; }
    std::vector<Op>& ops() { return m_engine.ops; }

    std::vector<Op> where(const std::function<bool(const Op&)>& predicate) const {
        std::vector<Op> out;
        for (const Op& op : m_engine.ops)
            if (predicate(op))
                out.push_back(op);
        return out;
    }
    std::vector<Op> texts(const QString& text) const {
        return where([&](const Op& op) { return op.kind == Kind::text && op.text == text; });
    }
    // Compares the logical pen width, so a scaled painter does not change which lines are found.
    std::vector<Op> linesOfWidth(double width) const {
        return where([&](const Op& op) { return op.kind == Kind::line && std::abs(op.width() - width) < 1e-6; });
    }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth: return m_width;
        case PdmHeight: return m_height;
        // Derived from 72 dots per inch to agree with the dpi values below: 720 wide gives 254 mm,
        // and fractions are cut off.
        case PdmWidthMM: return int(m_width * 25.4 / 72);
        case PdmHeightMM: return int(m_height * 25.4 / 72);
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 72;
        case PdmDevicePixelRatio: return 1;
        // Qt reads this value as the ratio times devicePixelRatioFScale(), so returning the scale
        // itself states a ratio of 1.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    int m_width, m_height;
    mutable Engine m_engine;
};

inline bool near(double a, double b, double tolerance = 0.01) { return std::abs(a - b) <= tolerance; }
// Tests each axis on its own, so two points may lie slightly further apart than the tolerance
// along a diagonal.
inline bool near(QPointF a, QPointF b, double tolerance = 0.01) {
    return near(a.x(), b.x(), tolerance) && near(a.y(), b.y(), tolerance);
}

} // namespace recording
