#include "Veltrane/Style/ZaveGlyph.h"

#include "Common/Resources.h"
#include "Veltrane/Style/ZaveStyle.h"

#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>

#include <cmath>

// Outside any namespace, as the resource's registration function is.
static void initStyleSignResource() { Q_INIT_RESOURCE(style_signs); }

namespace {

// A face by what a font engine is made for, less the size.
QString faceKey(const QFont& font) {
    return font.family() + QLatin1Char('/') + QString::number(font.weight()) + QLatin1Char('/') +
           QString::number(int(font.style())) + QLatin1Char('/') + QString::number(int(font.hintingPreference())) +
           QLatin1Char('/') + QString::number(int(font.styleStrategy()));
}

int pixelSizeOf(const QFont& font) {
    return font.pixelSize() > 0 ? font.pixelSize() : std::max(1, int(std::lround(font.pointSizeF() * 96 / 72)));
}

// The kit's face for signs the text faces lack, in bold: the face the system would fall back
// to, carried along so no fallback search runs and every machine draws the same signs.
QRawFont signFace(QFont::HintingPreference hinting) {
    static QHash<int, QRawFont> faces;
    auto found = faces.constFind(int(hinting));
    if (found != faces.constEnd())
        return *found;
    initStyleSignResource();
    const QByteArray data = common::resources::bytes(QStringLiteral(":/veltrane/style/signs/DejaVuSans-Bold.ttf"));
    QRawFont face;
    if (!data.isEmpty())
        face.loadFromData(data, 16, hinting);
    faces.insert(int(hinting), face);
    return face;
}

QRawFont sized(QRawFont face, int pixels) {
    if (face.isValid() && face.pixelSize() != pixels)
        face.setPixelSize(pixels);
    return face;
}

} // namespace

ZaveGlyph::ZaveGlyph(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
    connect(this, &ZaveGlyph::alignmentChanged, this, &QQuickItem::update);
}

QRawFont ZaveGlyph::rawFont(const QFont& font) {
    // Sizes of a face are kept too: a copy costs a little, and symbols repeat a few sizes.
    static QHash<QString, QRawFont> faces;
    static QHash<QString, QRawFont> sizes;
    const QString key = faceKey(font);
    const int pixels = pixelSizeOf(font);
    const QString sizeKey = key + QLatin1Char('@') + QString::number(pixels);
    auto kept = sizes.constFind(sizeKey);
    if (kept != sizes.constEnd())
        return *kept;
    auto face = faces.constFind(key);
    if (face == faces.constEnd())
        face = faces.insert(key, QRawFont::fromFont(font));
    const QRawFont raw = sized(*face, pixels);
    sizes.insert(sizeKey, raw);
    return raw;
}

QRawFont ZaveGlyph::makeFacesAhead() {
    QFont symbol = ZaveStyle::defaultTextFont();
    symbol.setFamily(ZaveStyle::symbolFamily());
    const QRawFont face = rawFont(symbol);
    (void)signFace(symbol.hintingPreference());
    return face;
}

void ZaveGlyph::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    relayoutOnceFontIsSet();
    emit textChanged();
}

void ZaveGlyph::setFont(const QFont& font) {
    if (font == m_font && font.resolveMask() == m_font.resolveMask())
        return;
    m_font = font;
    relayout();
    emit fontChanged();
}

void ZaveGlyph::setColor(const QColor& color) {
    if (color == m_color)
        return;
    m_color = color;
    update();
    emit colorChanged();
}

// A view being made may give the text before the font: laying it out in the default font then
// would look up a face (and, for a symbol, the sign face) for nothing.
void ZaveGlyph::relayoutOnceFontIsSet() {
    m_relayoutDue = !isComponentComplete() && m_font.resolveMask() == 0;
    if (!m_relayoutDue)
        relayout();
}

void ZaveGlyph::componentComplete() {
    QQuickItem::componentComplete();
    if (m_relayoutDue)
        relayout();
}

void ZaveGlyph::relayout() {
    m_relayoutDue = false;
    // The line's metrics are the face's own, as a Text's are its first face's even where a
    // sign comes from another.
    const QRawFont face = rawFont(m_font);
    m_face = face;
    m_glyphs.clear();
    m_positions.clear();
    // A sign the face lacks comes from the sign face; one face draws the run (these are
    // single signs).
    for (uint ucs : m_text.toUcs4()) {
        if (m_face.isValid() && !m_face.supportsCharacter(ucs)) {
            m_face = sized(signFace(m_font.hintingPreference()), pixelSizeOf(m_font));
            break;
        }
    }
    double x = 0;
    if (m_face.isValid()) {
        m_glyphs = m_face.glyphIndexesForString(m_text);
        const QList<QPointF> advances = m_face.advancesForGlyphIndexes(m_glyphs, QRawFont::UseDesignMetrics);
        for (const QPointF& advance : advances) {
            m_positions.append(QPointF(x, 0));
            x += advance.x();
        }
    }
    const bool advanceChanged = x != m_advance;
    m_advance = x;
    m_ascent = face.isValid() ? face.ascent() : 0;
    // A line is as tall as ascent and descent, rounded up to a whole pixel.
    m_lineHeight = face.isValid() ? std::ceil(face.ascent() + face.descent()) : 0;
    m_inkBounds = QRectF();
    for (int i = 0; i < m_glyphs.size(); ++i)
        m_inkBounds |= m_face.boundingRect(m_glyphs[i]).translated(m_positions[i]);
    setImplicitSize(m_advance, m_lineHeight);
    update();
    if (advanceChanged)
        emit advanceWidthChanged();
}

QImage ZaveGlyph::paint(const QRawFont& face, const QList<quint32>& glyphs, const QList<QPointF>& positions,
                        const QColor& color, QPointF pen, QRectF bounds, double pixelRatio) {
    if (glyphs.isEmpty() || bounds.isEmpty())
        return {};
    QImage image((bounds.size() * pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    QGlyphRun run;
    run.setRawFont(face);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    QPainter painter(&image);
    painter.setPen(color);
    painter.drawGlyphRun(pen - bounds.topLeft(), run);
    return image;
}

void ZaveGlyph::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    update();
}

void ZaveGlyph::itemChange(ItemChange change, const ItemChangeData& value) {
    if (change == ItemDevicePixelRatioHasChanged || (change == ItemVisibleHasChanged && value.boolValue))
        update();
    QQuickItem::itemChange(change, value);
}

QSGNode* ZaveGlyph::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    auto* node = static_cast<QSGImageNode*>(old);
    if (!isVisible() || m_glyphs.isEmpty() || m_inkBounds.isEmpty() || !window()) {
        delete node;
        return nullptr;
    }
    // Where a Text puts its pen: the line aligned in the item, the baseline at the line's
    // ascent (lengths in the text engine's 1/64 pixels, halves cut toward zero).
    const auto fixed = [](double v) { return std::lround(v * 64); };
    const double spare = double(fixed(width()) - fixed(m_advance));
    const double penX = m_horizontalAlignment & Qt::AlignRight     ? spare / 64
                        : m_horizontalAlignment & Qt::AlignHCenter ? double((fixed(width()) - fixed(m_advance)) / 2) / 64
                                                                   : 0.0;
    const double penY = (m_verticalAlignment & Qt::AlignBottom    ? height() - m_lineHeight
                         : m_verticalAlignment & Qt::AlignVCenter ? (height() - m_lineHeight) / 2
                                                                  : 0.0) +
                        m_ascent;
    // The image sits on whole device pixels of the scene, so the glyphs land on the same
    // fractions of a pixel as the Text's would, and the image is copied, never resampled.
    const double ratio = window()->effectiveDevicePixelRatio();
    const QPointF scenePen = mapToScene(QPointF(penX, penY));
    const QRectF ink = m_inkBounds.translated(scenePen).adjusted(-2, -2, 2, 2);
    const QPointF origin(std::floor(ink.left() * ratio) / ratio, std::floor(ink.top() * ratio) / ratio);
    const QSizeF size(std::ceil((ink.right() - origin.x()) * ratio) / ratio,
                      std::ceil((ink.bottom() - origin.y()) * ratio) / ratio);
    const QRectF bounds(origin, size);
    const QImage image = paint(m_face, m_glyphs, m_positions, m_color, scenePen, bounds, ratio);
    if (image.isNull()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Nearest);
    }
    node->setTexture(window()->createTextureFromImage(image));
    node->setRect(QRectF(mapFromScene(bounds.topLeft()), bounds.size()));
    return node;
}
