#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QQuickItem>
#include <QRawFont>
#include <QtQml/qqmlregistration.h>

// Text of a few glyphs from one face, laid out and painted as a plain one-line Text with the
// same font would be, pixel for pixel (centred unless aligned otherwise). A Text makes a font engine per pixel size, each looked up in
// the system's font configuration; here a face is looked up once and every other size is a
// copy of it, so symbols at many sizes cost one lookup. Glyphs the face lacks draw nothing
// (no fallback face is searched). For TrueType faces (the icon font, the sign face): the raster
// engine blends glyphs of CFF faces (the text face) gamma-corrected onto what is under them,
// which a drawing made beforehand cannot match, so text stays Text.
class ZaveGlyph : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // Text.AlignLeft/AlignHCenter/AlignRight and Text.AlignTop/AlignVCenter/AlignBottom.
    Q_PROPERTY(int horizontalAlignment MEMBER m_horizontalAlignment NOTIFY alignmentChanged)
    Q_PROPERTY(int verticalAlignment MEMBER m_verticalAlignment NOTIFY alignmentChanged)
    // The face's own metrics at the font's size (as a TextMetrics of the text would give).
    Q_PROPERTY(double advanceWidth READ advanceWidth NOTIFY advanceWidthChanged)

public:
    explicit ZaveGlyph(QQuickItem* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    double advanceWidth() const { return m_advance; }

    // The face of `font` at its pixel size: the first of its family, weight, style and hinting
    // is looked up, every other size copied from it. GUI thread only.
    static QRawFont rawFont(const QFont& font);
    // Makes the faces symbols and signs are drawn from, while the GUI thread would otherwise
    // wait: the icon font's (a symbol's font starts from the default text font) and the sign
    // face. Returns the symbols' face. Needs the bundled fonts registered.
    static QRawFont makeFacesAhead();
    // The glyphs of `text`, painted in `color` with their pen at `pen` (logical pixels) on an
    // image whose top left is `origin`; empty when nothing draws. Any thread holding its own
    // copy of the face.
    static QImage paint(const QRawFont& face, const QList<quint32>& glyphs, const QList<QPointF>& positions,
                        const QColor& color, QPointF pen, QRectF bounds, double pixelRatio);

signals:
    void textChanged();
    void fontChanged();
    void colorChanged();
    void alignmentChanged();
    void advanceWidthChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void componentComplete() override;

private:
    void relayout();
    void relayoutOnceFontIsSet();

    QString m_text;
    QFont m_font;
    QColor m_color = Qt::black;
    int m_horizontalAlignment = Qt::AlignHCenter;
    int m_verticalAlignment = Qt::AlignVCenter;
    QRawFont m_face;
    QList<quint32> m_glyphs;
    QList<QPointF> m_positions;
    double m_advance = 0;
    double m_ascent = 0;
    double m_lineHeight = 0;
    QRectF m_inkBounds;
    bool m_relayoutDue = false;
};
