/*
 * Paints keycaps, surfaces, slates, textures and symbols, and keeps the finished pictures in
 * caches that last as long as the process. An item gathers its properties into a Look; the static
 * image() turns that Look into a key and asks a cache for the picture, handing over paint() to
 * make it. Whatever changes the pixels must therefore be part of the key, or two different looks
 * would share one picture. A property change emits changed, which leads to redraw(). Slates and
 * textures share one cache, told apart by the texture name in the key.
 */
#include "Veltrane/Style/ZaveConsoleCanvases.h"

#include "Veltrane/Style/ZaveConsoleMaterials.h"

#include <QCache>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QMutex>
#include <QQuickWindow>
#include <QSGImageNode>

#include <algorithm>
#include <cmath>

namespace {

// Draws `image` into `target` as nine pieces: corners kept, edges stretched one way, the
// centre both ways. Insets shrink in proportion when the target is smaller than they are.
void drawNineSlice(QPainter* p, const QRectF& target, const QImage& image) {
    // The insets are in points while the artwork has `scale` pixels to the point, so the cuts in
    // the source are multiplied by s and those in the target are not.
    const double s = ZaveConsoleMaterials::scale;
    double top = ZaveConsoleMaterials::insetTop, left = ZaveConsoleMaterials::insetLeading;
    double bottom = ZaveConsoleMaterials::insetBottom, right = ZaveConsoleMaterials::insetTrailing;
    // Insets of 10 and 10 on a target 10 wide give a fit of 0.5: each corner takes 5 and the
    // middle column has no width left, so it is skipped below.
    const double fitX = std::min(1.0, target.width() / (left + right));
    const double fitY = std::min(1.0, target.height() / (top + bottom));
    const double tl = left * fitX, tr = right * fitX, tt = top * fitY, tb = bottom * fitY;
    const double iw = image.width(), ih = image.height();
    const double sx[4] = {0, left * s, iw - right * s, iw};
    const double sy[4] = {0, top * s, ih - bottom * s, ih};
    const double tx[4] = {target.left(), target.left() + tl, target.right() - tr, target.right()};
    const double ty[4] = {target.top(), target.top() + tt, target.bottom() - tb, target.bottom()};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const QRectF to(QPointF(tx[col], ty[row]), QPointF(tx[col + 1], ty[row + 1]));
            const QRectF from(QPointF(sx[col], sy[row]), QPointF(sx[col + 1], sy[row + 1]));
            if (to.width() > 0 && to.height() > 0)
                p->drawImage(to, image, from);
        }
}

QPainterPath keyShape(const QRectF& r, double radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// A radius of 0 leaves the painter unclipped. Otherwise the clip stays on the painter after the
// call, so callers draw straight after it and must save the painter themselves if they need it
// back.
void clipToCorners(QPainter* p, const QRectF& r, double radius) {
    if (radius > 0) {
        p->setRenderHint(QPainter::Antialiasing);
        p->setClipPath(keyShape(r, radius));
    }
}

} // namespace

namespace {

// Everything that changes a keycap's pixels; the colours only count where they show.
struct KeycapKey {
    double width, height, pixelRatio, shadowMargin;
    bool active, green, dark;
    QRgb tint;

    // A field added to the key joins this comparison by itself. qHash lists its fields by hand;
    // one left out there only costs collisions, not wrong pictures.
    bool operator==(const KeycapKey&) const = default;
};

size_t qHash(const KeycapKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.width, k.height, k.pixelRatio, k.shadowMargin, k.active, k.green, k.dark, k.tint);
}

// Folds together looks that paint the same: an idle cap ignores both colours, a lit dark cap
// counts only the accent, and any other lit cap only the gold. Dark wins over green here just as
// in paint(), so the two must change together.
KeycapKey keyOf(const ZaveKeycapCanvas::Look& look) {
    QRgb tint = 0;
    if (look.active)
        tint = (look.dark ? look.accent : look.gold).rgba();
    return {look.size.width(), look.size.height(), look.pixelRatio, look.shadowMargin, look.active,
            look.green && !look.dark, look.dark, tint};
}

// Drawings kept by their look, the least recently used dropped first; the cost is in KiB.
// The scene graph may ask from its render thread, so the cache is locked.
KeptDrawings<KeycapKey>& keycapCache() {
    // 24 MiB. A keycap of 60 by 60 points at ratio 2 is 120 by 120 pixels, about 56 KiB at four
    // bytes a pixel, so some four hundred fit.
    static KeptDrawings<KeycapKey> cache(24 * 1024);
    return cache;
}

} // namespace

void ZaveKeycapCanvas::paint(QPainter* p, const Look& look) {
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    const double width = look.size.width(), height = look.size.height(), margin = look.shadowMargin;
    // A 60 by 50 item with a margin of 4 leaves a key of 52 by 42 at (4, 4). A margin that eats up
    // the whole size draws nothing.
    const QRectF key = QRectF(0, 0, width, height).adjusted(margin, margin, -margin, -margin);
    if (key.width() <= 0 || key.height() <= 0)
        return;
    const double radius = 7;

    // Shadow: black at 0.45, one point of blur, three points down.
    const QRectF shadow = key.translated(0, 3);
    // Three nested shapes, the widest and faintest first, imitate the blur: where they overlap the
    // darkness builds up from 0.12 through about 0.25 to 0.39. The lowest edge lies 3 + 1 = 4
    // points under the key, which is just what the default margin of 4 has room for.
    for (const auto& [spread, alpha] : {std::pair{1.0, 0.12}, {0.5, 0.15}, {0.0, 0.18}}) {
        p->fillPath(keyShape(shadow.adjusted(-spread, -spread, spread, spread), radius + spread),
                    QColor::fromRgbF(0, 0, 0, alpha));
    }

    const auto cap = look.dark ? ZaveConsoleMaterials::Cap::dark
                               : (look.green ? ZaveConsoleMaterials::Cap::green : ZaveConsoleMaterials::Cap::ivory);
    const QImage& image = ZaveConsoleMaterials::keycap(cap);

    // The key is composited as one group, clipped to its rounded rectangle, at the pixels of
    // the drawing it goes into: no finer picture to scale down.
    QImage group(QSize(int(std::ceil(width)), int(std::ceil(height))) * look.pixelRatio,
                 QImage::Format_ARGB32_Premultiplied);
    // With the ratio set before g opens, g draws in points like p does. A width of 61.5 points
    // rounds up to 62, which is 124 pixels at ratio 2, and still covers 62 points when p draws the
    // group.
    group.setDevicePixelRatio(look.pixelRatio);
    // A new QImage holds uninitialised memory, and the part around the key must stay clear so that
    // the shadow already painted by p shows through.
    group.fill(Qt::transparent);
    {
        // The inner block ends g before p reads the group.
        QPainter g(&group);
        g.setRenderHint(QPainter::Antialiasing);
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        g.setClipPath(keyShape(key, radius));
        // Without artwork the cap itself is left out; shadow, glow and bevel are still drawn.
        if (!image.isNull())
            drawNineSlice(&g, key, image);
        if (look.active) {
            if (look.dark || look.green) {
                // Dark and green caps light up; a green cap darkened under the gold left its dark
                // legend at 3.7:1.
                g.setCompositionMode(QPainter::CompositionMode_Screen);
                QColor glow = look.dark ? look.accent : look.gold;
                // The strength scales the colour's own alpha: an accent at half alpha lights a
                // dark cap at 0.5 * 0.25 = 0.125.
                glow.setAlphaF(glow.alphaF() * (look.dark ? 0.25 : 0.32));
                g.fillRect(key, glow);
            } else {
                // An ivory cap is pale, and Screen can only lighten, so it would hardly show
                // there. Multiply can only darken, which lets the gold tint the cap.
                g.setCompositionMode(QPainter::CompositionMode_Multiply);
                QColor tint = look.gold;
                tint.setAlphaF(tint.alphaF() * 0.32);
                g.fillRect(key, tint);
            }
            // DestinationIn keeps what is already painted in proportion to the alpha of the new
            // fill, so only the shape of the black fill matters, not its colour. It trims the
            // tinted rectangle to the rounded key once more.
            g.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            g.fillPath(keyShape(key, radius), Qt::black);
        }
    }
    p->drawImage(QPointF(0, 0), group);

    if (look.dark) {
        QLinearGradient bevel(key.topLeft(), key.bottomLeft());
        bevel.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.2));
        bevel.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.8));
        p->setPen(QPen(QBrush(bevel), 1));
        p->setBrush(Qt::NoBrush);
        // The pen is 1 wide and centred on its path, so the path moves in by half a point: for a
        // key starting at 4 the line covers 4 to 5 and stays inside the key.
        p->drawPath(keyShape(key.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5));
    }
}

QImage ZaveKeycapCanvas::image(const Look& look) {
    // The lambda borrows `look` by reference, so it is good only for the length of this call.
    return keycapCache().get(keyOf(look), keptDrawingPixels(look.size, look.pixelRatio), look.pixelRatio,
                             [&look](QPainter* painter) { paint(painter, look); });
}

int ZaveKeycapCanvas::cachedImages() {
    return keycapCache().count();
}

ZaveKeycapCanvas::ZaveKeycapCanvas(QQuickItem* parent) : ZaveDrawingItem(parent) {
    // A MEMBER property emits its NOTIFY signal when QML writes a different value, and the
    // properties of this class all share `changed`, so one connection covers them.
    connect(this, &ZaveKeycapCanvas::changed, this, [this] { redraw(); });
}

// A copy of the item's state by value. A new property that affects the drawing has to be copied
// here, used in paint() and counted in keyOf().
ZaveKeycapCanvas::Look ZaveKeycapCanvas::look() const {
    Look l;
    l.size = size();
    l.pixelRatio = pixelRatio();
    l.active = m_active;
    l.green = m_green;
    l.dark = m_dark;
    l.accent = m_accent;
    l.gold = m_gold;
    l.shadowMargin = m_shadowMargin;
    return l;
}

namespace {
void paintSlate(QPainter* p, const QRectF& r) {
    p->fillRect(r, QColor::fromRgbF(0.055, 0.06, 0.057));
    // Each hairline is a half-point band filled as a rectangle: stroking them as one path took
    // the raster engine tens of milliseconds per window-sized slate, for the same pixels.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QColor hairline = QColor::fromRgbF(1, 1, 1, 0.012);
    // Each band is centred on its height: the hairline at 3 fills 2.75 to 3.25. The one at 0
    // reaches a quarter point above the face, where the edge of the picture or the caller's clip
    // cuts it off.
    for (double y : ZaveSlateCanvas::hairlines(r.height()))
        p->fillRect(QRectF(r.left(), r.top() + y - 0.25, r.width(), 0.5), hairline);
    p->restore();
}

// A panel tile, made once on whichever thread first asks; images, as drawings may be made on
// a worker.
const QImage& textureTile(const QString& name) {
    // Each name has its own static, so a tile is loaded only when it is first asked for and the
    // returned reference stays valid. An unknown name gives a null image, which callers test
    // before drawing.
    if (name == QLatin1String("ConsoleCharcoalPanel")) {
        static const QImage tile = ZaveConsoleMaterials::artwork(name);
        return tile;
    }
    if (name == QLatin1String("ConsoleCreamPanel")) {
        static const QImage tile = ZaveConsoleMaterials::artwork(name);
        return tile;
    }
    static const QImage none;
    return none;
}

// `tile` repeated over `r` from its top left corner, never scaled.
void drawTiled(QPainter* p, const QRectF& r, const QImage& tile) {
    p->save();
    // A brush pattern normally starts at the painter's origin. On a surface with a margin of 4 the
    // tile would then begin 4 points outside the area instead of at its corner.
    p->setBrushOrigin(r.topLeft());
    p->fillRect(r, QBrush(tile));
    p->restore();
}
} // namespace

namespace {
// The numbers are compared exactly, so corner radii of 4 and 4.01 count as two drawings.
struct SurfaceKey {
    double width, height, pixelRatio, cornerRadius, shadowOpacity, shadowMargin;
    quint64 base, bevelBottom;
    QString material;
    bool bevel;

    bool operator==(const SurfaceKey&) const = default;
};

size_t qHash(const SurfaceKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.width, k.height, k.pixelRatio, k.cornerRadius, k.shadowOpacity, k.shadowMargin,
                      k.base, k.bevelBottom, k.material, k.bevel);
}

KeptDrawings<SurfaceKey>& surfaceCache() {
    static KeptDrawings<SurfaceKey> cache(16 * 1024);
    return cache;
}

// Slates and textures lie behind whole pages: a few window-sized drawings.
struct PanelKey {
    double width, height, pixelRatio, cornerRadius;
    QString texture;

    bool operator==(const PanelKey&) const = default;
};

size_t qHash(const PanelKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.width, k.height, k.pixelRatio, k.cornerRadius, k.texture);
}

KeptDrawings<PanelKey>& panelCache() {
    // 32 MiB. A page of 1200 by 800 points at ratio 2 takes about 15,000 KiB at four bytes a
    // pixel, so two of that size fit and a third pushes one out.
    static KeptDrawings<PanelKey> cache(32 * 1024);
    return cache;
}
} // namespace

void ZaveSurfaceCanvas::paint(QPainter* p, const Look& look) {
    p->setRenderHint(QPainter::Antialiasing);
    const double margin = look.shadowMargin;
    const QRectF area = QRectF(QPointF(0, 0), look.size).adjusted(margin, margin, -margin, -margin);
    if (area.width() <= 0 || area.height() <= 0)
        return;
    const double r = look.cornerRadius;
    if (look.shadowOpacity > 0) {
        const QRectF shadow = area.translated(0, 2);
        // The shares add up to 1 and divide the given opacity: at 0.5 the layers get 0.15, 0.15
        // and 0.2. The shadow ends 2 + 1 = 3 points below the area, so a smaller margin would cut
        // it.
        for (const auto& [spread, share] : {std::pair{1.0, 0.3}, {0.5, 0.3}, {0.0, 0.4}})
            p->fillPath(keyShape(shadow.adjusted(-spread, -spread, spread, spread), r + spread),
                        QColor::fromRgbF(0, 0, 0, look.shadowOpacity * share));
    }
    const QPainterPath shape = keyShape(area, r);
    p->fillPath(shape, look.base);
    if (!look.material.isEmpty()) {
        // Clip and opacity apply to the material alone. Without the restore the bevel would also
        // be drawn at 68 % and clipped to the shape.
        p->save();
        p->setClipPath(shape);
        // The base colour shows through at 32 %, and the opacity multiplies with that of the
        // material's own colours. A material name not matched below leaves the plain base.
        p->setOpacity(0.68);
        if (look.material == QLatin1String("slate"))
            paintSlate(p, area);
        else if (look.material == QLatin1String("charcoal")) {
            const QImage& tile = textureTile(QStringLiteral("ConsoleCharcoalPanel"));
            if (!tile.isNull())
                drawTiled(p, area, tile);
        }
        p->restore();
    }
    if (look.bevel) {
        QLinearGradient bevel(area.topLeft(), area.bottomLeft());
        bevel.setColorAt(0, QColor::fromRgbF(0.94, 0.90, 0.80, 0.65));
        QColor bottom = look.bevelBottom;
        // Replaces whatever alpha the colour came with, so both ends of the bevel are equally
        // strong.
        bottom.setAlphaF(0.65);
        bevel.setColorAt(1, bottom);
        p->setPen(QPen(QBrush(bevel), 1));
        p->setBrush(Qt::NoBrush);
        // A corner radius of 0 would give -0.5 here, hence the lower bound.
        p->drawPath(keyShape(area.adjusted(0.5, 0.5, -0.5, -0.5), std::max(0.0, r - 0.5)));
    }
}

QImage ZaveSurfaceCanvas::image(const Look& look) {
    // The bevel's colour shows only with the bevel.
    const SurfaceKey key{look.size.width(), look.size.height(), look.pixelRatio, look.cornerRadius,
                         look.shadowOpacity, look.shadowMargin, colorKey(look.base),
                         look.bevel ? colorKey(look.bevelBottom) : 0, look.material, look.bevel};
    return surfaceCache().get(key, keptDrawingPixels(look.size, look.pixelRatio), look.pixelRatio,
                              [&look](QPainter* painter) { paint(painter, look); });
}

int ZaveSurfaceCanvas::cachedImages() { return surfaceCache().count(); }

ZaveSurfaceCanvas::ZaveSurfaceCanvas(QQuickItem* parent) : ZaveDrawingItem(parent) {
    connect(this, &ZaveSurfaceCanvas::changed, this, [this] { redraw(); });
}

ZaveSurfaceCanvas::Look ZaveSurfaceCanvas::look() const {
    Look l;
    l.size = size();
    l.pixelRatio = pixelRatio();
    l.base = m_base;
    l.bevelBottom = m_bevelBottom;
    l.cornerRadius = m_cornerRadius;
    l.material = m_material;
    l.bevel = m_bevel;
    l.shadowOpacity = m_shadowOpacity;
    l.shadowMargin = m_shadowMargin;
    return l;
}

std::vector<double> ZaveSlateCanvas::hairlines(double height) {
    std::vector<double> ys;
    // A height of 10 gives 0, 3, 6 and 9; a height of 0 still gives the line at 0, and a negative
    // one gives none.
    for (double y = 0; y <= height; y += 3)
        ys.push_back(y);
    return ys;
}

void ZaveSlateCanvas::paint(QPainter* p, const Look& look) {
    const QRectF r(QPointF(0, 0), look.size);
    clipToCorners(p, r, look.cornerRadius);
    paintSlate(p, r);
}

QImage ZaveSlateCanvas::image(const Look& look) {
    // The slate is the panel drawing without a texture.
    const PanelKey key{look.size.width(), look.size.height(), look.pixelRatio, look.cornerRadius, QString()};
    return panelCache().get(key, keptDrawingPixels(look.size, look.pixelRatio), look.pixelRatio,
                            [&look](QPainter* painter) { paint(painter, look); });
}

// Slates and textures lie in the same cache, so this counts both, as does the function of the same
// name in ZaveTextureCanvas.
int ZaveSlateCanvas::cachedImages() { return panelCache().count(); }

ZaveSlateCanvas::ZaveSlateCanvas(QQuickItem* parent) : ZaveDrawingItem(parent) {
    connect(this, &ZaveSlateCanvas::changed, this, [this] { redraw(); });
}

void ZaveTextureCanvas::paint(QPainter* p, const Look& look) {
    const QImage& tile = textureTile(look.texture);
    const QRectF r(QPointF(0, 0), look.size);
    clipToCorners(p, r, look.cornerRadius);
    if (!tile.isNull())
        drawTiled(p, r, tile);
}

QImage ZaveTextureCanvas::image(const Look& look) {
    // An unknown texture draws nothing: no picture at all.
    if (textureTile(look.texture).isNull())
        return {};
    // Names without a tile have already returned, so a texture's key can't match a slate's, which
    // carries no name.
    const PanelKey key{look.size.width(), look.size.height(), look.pixelRatio, look.cornerRadius, look.texture};
    return panelCache().get(key, keptDrawingPixels(look.size, look.pixelRatio), look.pixelRatio,
                            [&look](QPainter* painter) { paint(painter, look); });
}

int ZaveTextureCanvas::cachedImages() { return panelCache().count(); }

ZaveTextureCanvas::ZaveTextureCanvas(QQuickItem* parent) : ZaveDrawingItem(parent) {
    connect(this, &ZaveTextureCanvas::changed, this, [this] { redraw(); });
}

namespace {

QPainterPath makeSymbolArtPath(const QString& asset) {
    QPainterPath path;
    // The mixer's caps overlap their slots, and the default odd-even rule would cut holes where
    // they do. The branches that assign a whole new path take over that path's fill rule instead.
    path.setFillRule(Qt::WindingFill);
    if (asset == QLatin1String("ConsolePlay")) {
        // A play triangle with softened corners.
        QPainterPath tri;
        tri.moveTo(0.30, 0.18);
        tri.lineTo(0.84, 0.50);
        tri.lineTo(0.30, 0.82);
        tri.closeSubpath();
        QPainterPathStroker round;
        // Half the stroke lies outside the outline, so the triangle grows by 0.04 on each side and
        // its left edge moves from 0.30 to 0.26. The round joins soften the corners.
        round.setWidth(0.08);
        round.setJoinStyle(Qt::RoundJoin);
        path = tri.united(round.createStroke(tri));
    } else if (asset == QLatin1String("ConsoleStop")) {
        path.addRoundedRect(QRectF(0.22, 0.22, 0.56, 0.56), 0.08, 0.08);
    } else if (asset == QLatin1String("ConsoleMixer")) {
        // Three fader slots with their caps at different heights.
        const double xs[3] = {0.24, 0.50, 0.76};
        const double caps[3] = {0.62, 0.34, 0.52};
        for (int i = 0; i < 3; ++i) {
            path.addRoundedRect(QRectF(xs[i] - 0.025, 0.12, 0.05, 0.76), 0.025, 0.025);
            // A cap is 0.11 high and centred on its value: the first, at 0.62, spans 0.565 to
            // 0.675 within a slot running from 0.12 to 0.88.
            path.addRoundedRect(QRectF(xs[i] - 0.10, caps[i] - 0.055, 0.20, 0.11), 0.03, 0.03);
        }
    } else if (asset == QLatin1String("ConsoleTuner")) {
        // A tuning fork: two tines joined in a U over a stem.
        QPainterPath fork;
        fork.moveTo(0.36, 0.10);
        fork.lineTo(0.36, 0.48);
        fork.cubicTo(0.36, 0.62, 0.64, 0.62, 0.64, 0.48);
        fork.lineTo(0.64, 0.10);
        // Starts a second, separate line. The curve's lowest point is at (0.5, 0.585), so a stem
        // starting at 0.58 meets the U without a gap.
        fork.moveTo(0.50, 0.58);
        fork.lineTo(0.50, 0.90);
        QPainterPathStroker stroke;
        stroke.setWidth(0.085);
        stroke.setCapStyle(Qt::RoundCap);
        stroke.setJoinStyle(Qt::RoundJoin);
        path = stroke.createStroke(fork);
    } else if (asset == QLatin1String("ConsoleSettings")) {
        // A gear of eight teeth with a hole in the middle.
        QPainterPath gear;
        const int teeth = 8;
        for (int i = 0; i < teeth * 4; ++i) {
            const double a = (i / double(teeth * 4)) * 2 * M_PI;
            // Four points make a tooth, 11.25 degrees apart: two on the outer radius, then two on
            // the inner one. Points 0 and 1 lie at 0.40, 2 and 3 at 0.31, and point 4 starts the
            // next tooth at 45 degrees.
            const double r = (i % 4 < 2) ? 0.40 : 0.31;
            const QPointF pt(0.5 + r * std::cos(a), 0.5 + r * std::sin(a));
            i == 0 ? gear.moveTo(pt) : gear.lineTo(pt);
        }
        gear.closeSubpath();
        QPainterPath hole;
        hole.addEllipse(QPointF(0.5, 0.5), 0.12, 0.12);
        path = gear.subtracted(hole);
    }
    return path;
}

} // namespace

namespace {
struct SymbolArtKey {
    double width, height, pixelRatio;
    QString asset;
    quint64 color;

    bool operator==(const SymbolArtKey&) const = default;
};

size_t qHash(const SymbolArtKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.width, k.height, k.pixelRatio, k.asset, k.color);
}

KeptDrawings<SymbolArtKey>& symbolArtCache() {
    // 4 MiB is enough for many symbols: one of 24 by 24 points at ratio 2 takes 9 KiB at four
    // bytes a pixel.
    static KeptDrawings<SymbolArtKey> cache(4 * 1024);
    return cache;
}

// The five paths, in a unit square, made once: joining and cutting paths is not cheap.
const QPainterPath& symbolArtPath(const QString& asset) {
    // Filled once and never changed afterwards, so threads can read it without a lock and the
    // returned references stay valid. A new symbol needs its name in this list as well as a branch
    // in makeSymbolArtPath.
    static const QHash<QString, QPainterPath> paths = [] {
        QHash<QString, QPainterPath> all;
        for (const char* name : {"ConsolePlay", "ConsoleStop", "ConsoleMixer", "ConsoleTuner", "ConsoleSettings"})
            all.insert(QLatin1String(name), makeSymbolArtPath(QLatin1String(name)));
        return all;
    }();
    static const QPainterPath none;
    const auto it = paths.constFind(asset);
    return it == paths.constEnd() ? none : *it;
}
} // namespace

bool ZaveSymbolArtCanvas::hasArtwork(const QString& asset) { return !symbolArtPath(asset).isEmpty(); }

void ZaveSymbolArtCanvas::paint(QPainter* p, const Look& look) {
    const QPainterPath& path = symbolArtPath(look.asset);
    if (path.isEmpty())
        return;
    const double w = look.size.width(), h = look.size.height();
    const double side = std::min(w, h);
    p->setRenderHint(QPainter::Antialiasing);
    // Centres the square in the item: 40 by 24 gives a side of 24 and an offset of 8 across and 0
    // down. The move must come before the scaling, or the 8 would be counted in sides rather than
    // points.
    p->translate((w - side) / 2, (h - side) / 2);
    p->scale(side, side);
    p->fillPath(path, look.color);
}

QImage ZaveSymbolArtCanvas::image(const Look& look) {
    // Tested before the cache is asked, so unknown names take up no room in it.
    if (!hasArtwork(look.asset))
        return {};
    const SymbolArtKey key{look.size.width(), look.size.height(), look.pixelRatio, look.asset, colorKey(look.color)};
    return symbolArtCache().get(key, keptDrawingPixels(look.size, look.pixelRatio), look.pixelRatio,
                                [&look](QPainter* painter) { paint(painter, look); });
}

int ZaveSymbolArtCanvas::cachedImages() { return symbolArtCache().count(); }

ZaveSymbolArtCanvas::ZaveSymbolArtCanvas(QQuickItem* parent) : ZaveDrawingItem(parent) {
    connect(this, &ZaveSymbolArtCanvas::changed, this, [this] { redraw(); });
}
