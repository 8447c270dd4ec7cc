/*
 * Draws four pictures along one path: a change signal calls redraw, drawer() copies the look, and
 * image() turns that look into a key and asks the picture's cache, which runs paint on a miss. The
 * tasks may run on worker threads, so paint reads the look alone and touches no item. A value that
 * changes what paint draws must also be in the key and its hash; otherwise a changed look would
 * get an old picture.
 */
#include "Veltrane/Style/ZavePrintArtwork.h"

#include <QCache>
#include <QLinearGradient>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>

#include <algorithm>
#include <cmath>

// Positions come from integer sequences and scale with the size, so speck i sits at the same
// fraction of any canvas: speck 0 at 19/997 of the width and 53/991 of the height. That point is
// the top left corner of the speck's box, so a speck may run past the right or bottom edge.
std::vector<QRectF> ZaveGrainCanvas::specks(QSizeF size) {
    const double w = size.width(), h = size.height();
    std::vector<QRectF> out;
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0)
        return out;
    // One speck per 28 square points: 100 x 56 gives 200. The cap of 720 is reached at 20160
    // square points, and on larger canvases the grain thins out. It also keeps 37 * i * i near 19
    // million, within a 32-bit long.
    const long n = long(std::min(w * h / 28.0, 720.0));
    out.reserve(size_t(n));
    for (long i = 0; i < n; ++i) {
        const double x = double((19 + 73 * i) % 997) / 997.0 * w;
        const double y = double((53 + 193 * i + 37 * i * i) % 991) / 991.0 * h;
        // Diameters cycle through 0.32, 0.64 and 0.96 points.
        const double d = 2 * 0.16 * double((i % 3) + 1);
        out.emplace_back(x, y, d, d);
    }
    return out;
}

namespace {

// Everything that changes the grain's pixels.
struct GrainKey {
    double width, height, pixelRatio, cornerRadius;
    // Colours count here at 8 bits a channel, coarser than the colorKey the other pictures use.
    QRgb light, dark;

    bool operator==(const GrainKey&) const = default;
};

size_t qHash(const GrainKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.width, k.height, k.pixelRatio, k.cornerRadius, k.light, k.dark);
}

KeptDrawings<GrainKey>& grainCache() {
    // The budget is in KiB, so 16 MiB: a 200 x 100 tile at ratio 2 takes 400 * 200 * 4 bytes,
    // about 312 KiB, and some 52 of them fit. A local static is built once even when two threads
    // ask first together.
    static KeptDrawings<GrainKey> cache(16 * 1024);
    return cache;
}

} // namespace

void ZaveGrainCanvas::paint(QPainter* painter, const Look& look) {
    painter->setRenderHint(QPainter::Antialiasing);
    if (look.cornerRadius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(QPointF(0, 0), look.size), look.cornerRadius, look.cornerRadius);
        painter->setClipPath(clip);
    }
    // One small ellipse at a time: the raster engine fills a speck far faster alone than as one
    // of hundreds in a path, for the same look. A speck no wider than a pixel is a square of the
    // same area around the same centre: within one level of the round speck, and faster still.
    painter->setPen(Qt::NoPen);
    const QBrush light(look.light), dark(look.dark);
    const auto all = specks(look.size);
    for (size_t i = 0; i < all.size(); ++i) {
        const QRectF& speck = all[i];
        // At ratio 1 all three diameters take this branch; at ratio 2 the 0.64 and 0.96 specks,
        // 1.28 and 1.92 pixels wide, are drawn round.
        if (speck.width() * look.pixelRatio <= 1) {
            // Half the side of the equal-area square: for 0.32 the side is 0.32 * sqrt(pi) / 2 =
            // 0.2836, whose square, 0.0804, equals pi * 0.16 * 0.16.
            const double half = speck.width() * std::sqrt(M_PI) / 4;
            painter->fillRect(QRectF(speck.center() - QPointF(half, half), QSizeF(2 * half, 2 * half)),
                              i % 2 == 0 ? light : dark);
        } else {
            painter->setBrush(i % 2 == 0 ? light : dark);
            painter->drawEllipse(speck);
        }
    }
}

// The key holds the exact size although the image is rounded: widths of 100.2 and 100.4 both give
// an image 100 points wide but place the specks differently, so they are kept apart.
QImage ZaveGrainCanvas::image(const Look& look) {
    const GrainKey key{look.size.width(), look.size.height(), look.pixelRatio, look.cornerRadius,
                       look.light.rgba(), look.dark.rgba()};
    return grainCache().get(key, keptDrawingPixels(look.size, look.pixelRatio), look.pixelRatio,
                            [&look](QPainter* painter) { paint(painter, look); });
}

int ZaveGrainCanvas::cachedImages() {
    return grainCache().count();
}

ZaveGrainCanvas::ZaveGrainCanvas(QQuickItem* parent) : ZaveDrawingItem(parent) {
    // cornerRadius notifies through this signal too, so a new radius also redraws.
    connect(this, &ZaveGrainCanvas::colorsChanged, this, [this] { redraw(); });
}

ZaveGrainCanvas::Look ZaveGrainCanvas::look() const {
    return {size(), pixelRatio(), m_light, m_dark, m_cornerRadius};
}

void ZaveGrainCanvas::setLight(const QColor& c) {
    if (c == m_light)
        return;
    m_light = c;
    emit colorsChanged();
}

void ZaveGrainCanvas::setDark(const QColor& c) {
    if (c == m_dark)
        return;
    m_dark = c;
    emit colorsChanged();
}

namespace {
// Scales the alpha the colour already has: 0.5 with a = 0.3 gives 0.15.
QColor sleeveAlpha(QColor c, double a) {
    c.setAlphaF(c.alphaF() * a);
    return c;
}

// A null fill or stroke leaves that part out. The stroke is centred on r, so it reaches width / 2
// beyond it.
void sleeveCircle(QPainter* p, QPointF centre, double r, const QColor* fill, const QColor* stroke, double width) {
    p->setBrush(fill ? QBrush(*fill) : Qt::NoBrush);
    p->setPen(stroke ? QPen(*stroke, width) : Qt::NoPen);
    p->drawEllipse(centre, r, r);
}

struct SleeveKey {
    double width, height, pixelRatio;
    quint64 ink, darkInk, red, gold, teal;

    bool operator==(const SleeveKey&) const = default;
};

size_t qHash(const SleeveKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.width, k.height, k.pixelRatio, k.ink, k.darkInk, k.red, k.gold, k.teal);
}

KeptDrawings<SleeveKey>& sleeveCache() {
    static KeptDrawings<SleeveKey> cache(8 * 1024);
    return cache;
}
} // namespace

void ZaveSleeveCanvas::paint(QPainter* p, const Look& look) {
    p->setRenderHint(QPainter::Antialiasing);
    const double w = look.size.width(), h = look.size.height();
    const double S = 0.92 * std::min(w, h);
    if (S <= 0)
        return;
    // Centres a square of side S, then shifts it slightly right and up: for 200 x 200, S is 184,
    // x0 is 8 + 3.68 = 11.68 and y0 is 8 - 2.76 = 5.24. Radii scale with S, while pen widths stay
    // fixed in points.
    const double x0 = (w - S) / 2 + 0.02 * S;
    const double y0 = (h - S) / 2 - 0.015 * S;
    const QPointF c1(x0 + 0.46 * S, y0 + 0.55 * S);
    const QPointF c2(x0 + 0.59 * S, y0 + 0.51 * S);

    const QColor groove = sleeveAlpha(look.ink, 0.3);
    for (int i = 0; i <= 6; ++i)
        sleeveCircle(p, c1, (0.48 - 0.025 * i) * S, nullptr, &groove, 0.8);
    const QColor rim = sleeveAlpha(look.gold, 0.55);
    // Order matters from here: the red disc goes over the grooves already drawn, and the centre
    // circles go from largest to smallest, or the larger ones would cover the smaller.
    sleeveCircle(p, c2, 0.4 * S, &look.red, nullptr, 0);
    sleeveCircle(p, c2, 0.4 * S, nullptr, &rim, 0.8);
    const QColor recordGroove = sleeveAlpha(look.darkInk, 0.13);
    for (int i = 0; i <= 5; ++i)
        sleeveCircle(p, c2, (0.36 - 0.025 * i) * S, nullptr, &recordGroove, 0.6);
    sleeveCircle(p, c2, 0.145 * S, &look.gold, nullptr, 0);
    sleeveCircle(p, c2, 0.11 * S, &look.ink, nullptr, 0);
    sleeveCircle(p, c2, 0.04 * S, &look.darkInk, nullptr, 0);

    // An arc from 195° to 240°, angles clockwise from the x axis with y pointing down.
    const double r = 0.49 * S;
    QPainterPath arc;
    // QPainterPath counts angles anticlockwise, hence the minus signs. Moving to the arc's start
    // first keeps arcTo from joining it to the origin with a line.
    arc.arcMoveTo(QRectF(c1.x() - r, c1.y() - r, 2 * r, 2 * r), -195);
    arc.arcTo(QRectF(c1.x() - r, c1.y() - r, 2 * r, 2 * r), -195, -45);
    p->setBrush(Qt::NoBrush);
    p->setPen(QPen(look.teal, 2));
    p->drawPath(arc);
}

QImage ZaveSleeveCanvas::image(const Look& look) {
    const SleeveKey key{look.size.width(), look.size.height(), look.pixelRatio, colorKey(look.ink),
                        colorKey(look.darkInk), colorKey(look.red), colorKey(look.gold), colorKey(look.teal)};
    return sleeveCache().get(key, keptDrawingPixels(look.size, look.pixelRatio), look.pixelRatio,
                             [&look](QPainter* painter) { paint(painter, look); });
}

int ZaveSleeveCanvas::cachedImages() { return sleeveCache().count(); }

ZaveSleeveCanvas::ZaveSleeveCanvas(QQuickItem* parent) : ZaveDrawingItem(parent) {
    connect(this, &ZaveSleeveCanvas::colorsChanged, this, [this] { redraw(); });
}

ZaveSleeveCanvas::Look ZaveSleeveCanvas::look() const {
    return {size(), pixelRatio(), m_ink, m_darkInk, m_red, m_gold, m_teal};
}

// For m = 100 the radii are 47, 40, 33 and so on, down to 5 for the seventh ring. An eighth comes
// out as -2, which is returned as it is and skipped by paint.
std::vector<double> ZaveRecordMarkCanvas::ringRadii(int rings, double m) {
    std::vector<double> out;
    for (int i = 0; i < rings; ++i)
        out.push_back((0.47 - 0.07 * i) * m);
    return out;
}

namespace {
struct RecordMarkKey {
    double width, height, pixelRatio;
    quint64 color;
    int rings;

    bool operator==(const RecordMarkKey&) const = default;
};

size_t qHash(const RecordMarkKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.width, k.height, k.pixelRatio, k.color, k.rings);
}

KeptDrawings<RecordMarkKey>& recordMarkCache() {
    static KeptDrawings<RecordMarkKey> cache(2 * 1024);
    return cache;
}
} // namespace

void ZaveRecordMarkCanvas::paint(QPainter* p, const Look& look) {
    p->setRenderHint(QPainter::Antialiasing);
    const double m = std::min(look.size.width(), look.size.height());
    const QPointF centre(look.size.width() / 2, look.size.height() / 2);
    p->setBrush(Qt::NoBrush);
    p->setPen(QPen(look.color, 1.5));
    for (double r : ringRadii(look.rings, m))
        if (r > 0)
            p->drawEllipse(centre, r, r);
    p->setPen(Qt::NoPen);
    p->setBrush(look.color);
    p->drawEllipse(centre, 0.07 * m, 0.07 * m);
}

QImage ZaveRecordMarkCanvas::image(const Look& look) {
    const RecordMarkKey key{look.size.width(), look.size.height(), look.pixelRatio, colorKey(look.color),
                            look.rings};
    return recordMarkCache().get(key, keptDrawingPixels(look.size, look.pixelRatio), look.pixelRatio,
                                 [&look](QPainter* painter) { paint(painter, look); });
}

int ZaveRecordMarkCanvas::cachedImages() { return recordMarkCache().count(); }

ZaveRecordMarkCanvas::ZaveRecordMarkCanvas(QQuickItem* parent) : ZaveDrawingItem(parent) {
    connect(this, &ZaveRecordMarkCanvas::changed, this, [this] { redraw(); });
}

ZaveRecordMarkCanvas::Look ZaveRecordMarkCanvas::look() const {
    return {size(), pixelRatio(), m_color, m_rings};
}

namespace {
struct PrintFaceKey {
    double width, height, pixelRatio, cornerRadius;
    quint64 color, washFrom, washTo;
    bool flat;

    bool operator==(const PrintFaceKey&) const = default;
};

size_t qHash(const PrintFaceKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.width, k.height, k.pixelRatio, k.cornerRadius, k.color, k.washFrom, k.washTo, k.flat);
}

KeptDrawings<PrintFaceKey>& printFaceCache() {
    static KeptDrawings<PrintFaceKey> cache(16 * 1024);
    return cache;
}
} // namespace

void ZavePrintFaceCanvas::paint(QPainter* p, const Look& look) {
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), look.size);
    QPainterPath shape;
    shape.addRoundedRect(r, look.cornerRadius, look.cornerRadius);
    // Face and wash fill the same path, so their rounded edges coincide; the wash blends over the
    // face by its own alpha.
    p->fillPath(shape, look.color);
    if (look.flat)
        return;
    QLinearGradient wash(r.topLeft(), r.bottomRight());
    wash.setColorAt(0, look.washFrom);
    wash.setColorAt(1, look.washTo);
    p->fillPath(shape, wash);
}

QImage ZavePrintFaceCanvas::image(const Look& look) {
    // A flat face shows no wash, so its colours do not tell flat faces apart.
    const PrintFaceKey key{look.size.width(), look.size.height(), look.pixelRatio, look.cornerRadius,
                           colorKey(look.color), look.flat ? 0 : colorKey(look.washFrom),
                           look.flat ? 0 : colorKey(look.washTo), look.flat};
    // On a flat face a new wash colour finds the same kept image, so its cacheKey is unchanged and
    // the item keeps its texture.
    return printFaceCache().get(key, keptDrawingPixels(look.size, look.pixelRatio), look.pixelRatio,
                                [&look](QPainter* painter) { paint(painter, look); });
}

int ZavePrintFaceCanvas::cachedImages() { return printFaceCache().count(); }

ZavePrintFaceCanvas::ZavePrintFaceCanvas(QQuickItem* parent) : ZaveDrawingItem(parent) {
    connect(this, &ZavePrintFaceCanvas::changed, this, [this] { redraw(); });
}

ZavePrintFaceCanvas::Look ZavePrintFaceCanvas::look() const {
    // Filled by position: the three colours share a type, so an order other than Look's would
    // compile and mix them up.
    return {size(), pixelRatio(), m_color, m_washFrom, m_washTo, m_flat, m_cornerRadius};
}
