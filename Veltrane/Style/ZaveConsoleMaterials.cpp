/*
 * Draws the bitmaps of the console look in code: two tiling panel textures made from hashed noise,
 * and a cream keycap made from gradients and strokes. artwork() picks a drawing by name and draws
 * it anew on each call. keycap() cuts the key out of its drawing, and the green and dark caps are
 * recoloured from that cut. The caps are kept in function-local statics, made on first use and
 * shared by reference.
 */
#include "Veltrane/Style/ZaveConsoleMaterials.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <mutex>

namespace {

// A smooth, seamless value noise on a torus of `period` cells: the textures tile.
double materialHash(int x, int y, int seed) {
    // The mixing relies on unsigned arithmetic wrapping. The low 16 bits become a value from 0 to
    // 1, both ends included.
    quint32 h = quint32(x) * 374761393u + quint32(y) * 668265263u + quint32(seed) * 2147483647u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

double materialNoise(double x, double y, int period, int seed) {
    const int xi = int(std::floor(x)), yi = int(std::floor(y));
    const double fx = x - xi, fy = y - yi;
    auto at = [&](int i, int j) {
        // The second modulo handles negative cells: with period 4, cell -1 becomes 3 and cell 4
        // becomes 0, so opposite edges share their corners. The period must be above 0.
        return materialHash(((i % period) + period) % period, ((j % period) + period) % period, seed);
    };
    // This easing is flat at 0 and 1, so cell borders show no creases; a fraction of 0.25 becomes
    // 0.15625.
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double top = at(xi, yi) * (1 - sx) + at(xi + 1, yi) * sx;
    const double bottom = at(xi, yi + 1) * (1 - sx) + at(xi + 1, yi + 1) * sx;
    return top * (1 - sy) + bottom * sy;
}

QImage panelTexture(QColor base, double grain, double fibre, double speck, int seed) {
    const int size = 192;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size; ++x) {
            // Broad mottling, fine grain and long horizontal fibres, all wrapping at the edges.
            const double mottle = materialNoise(x / 48.0, y / 48.0, size / 48, seed) - 0.5;
            const double fine = materialNoise(x / 3.0, y / 3.0, size / 3, seed + 1) - 0.5;
            // To tile, a noise must cross a whole number of periods over the image: 192 / 64 is 3
            // cells across, and 192 / 2 is 96 cells down, or 32 periods of 3.
            const double streak = materialNoise(x / 64.0, y / 2.0, size / 64 == 0 ? 1 : size / 64, seed + 2) - 0.5;
            double v = mottle * grain + fine * grain * 0.8 + streak * fibre;
            if (materialHash(x, y, seed + 3) > 0.996)
                v -= speck;
            auto channel = [&](int c) { return std::clamp(int(std::lround(c * (1.0 + v))), 0, 255); };
            line[x] = qRgb(channel(base.red()), channel(base.green()), channel(base.blue()));
        }
    }
    return image;
}

// An ivory keycap seen from a little above: a lit top face over a darker front skirt. The
// cap fills the crop rectangle of a 256-pixel square.
QImage creamKeyArtwork() {
    const QSize size(256, 256);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The key is laid out in the same rectangle that keycap() cuts later, here 248 by 159 pixels
    // at (4, 49), so both must keep using keycapCrop().
    const QRectF cap = ZaveConsoleMaterials::keycapCrop(size);
    const double s = ZaveConsoleMaterials::scale;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    const double radius = 7 * s;
    QPainterPath body;
    body.addRoundedRect(cap, radius, radius);
    QLinearGradient skirt(cap.topLeft(), cap.bottomLeft());
    skirt.setColorAt(0.0, QColor(0xE9, 0xDF, 0xC8));
    skirt.setColorAt(0.75, QColor(0xD5, 0xC7, 0xA8));
    skirt.setColorAt(1.0, QColor(0xB9, 0xA8, 0x86));
    p.fillPath(body, skirt);

    // The top face: inset at the sides and top, ending above the skirt.
    const QRectF face = cap.adjusted(2.2 * s, 1.2 * s, -2.2 * s, -4.2 * s);
    QPainterPath facePath;
    facePath.addRoundedRect(face, 5.5 * s, 5.5 * s);
    QLinearGradient faceFill(face.topLeft(), face.bottomLeft());
    faceFill.setColorAt(0.0, QColor(0xFB, 0xF5, 0xE6));
    faceFill.setColorAt(0.5, QColor(0xF2, 0xE9, 0xD4));
    faceFill.setColorAt(1.0, QColor(0xE8, 0xDD, 0xC4));
    p.fillPath(facePath, faceFill);
    p.setPen(QPen(QColor(255, 255, 255, 150), 0.8 * s));
    p.drawLine(face.topLeft() + QPointF(5 * s, 0.4 * s), face.topRight() + QPointF(-5 * s, 0.4 * s));
    p.setPen(QPen(QColor(0x8C, 0x7B, 0x5E, 90), 0.6 * s));
    p.drawPath(facePath);

    // The stroke is 1.5 pixels wide and centred on the cap's edge, so its outer half falls outside
    // the crop and keycap() cuts it away.
    p.setPen(QPen(QColor(0x6F, 0x61, 0x4A, 120), 0.5 * s));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
    return image;
}

QImage capVariant(const QImage& source, double r, double g, double b) {
    QImage out = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb px = line[x];
            // Desaturate to luminance, then multiply; premultiplied values stay premultiplied.
            const double grey = 0.2126 * qRed(px) + 0.7152 * qGreen(px) + 0.0722 * qBlue(px);
            // The luminance weights add up to 1 and the factors passed in are below 1, so no
            // channel exceeds alpha. For the green cap an opaque (242, 233, 212) has a grey of
            // about 233.4 and becomes (77, 158, 140).
            line[x] = qRgba(int(grey * r), int(grey * g), int(grey * b), qAlpha(px));
        }
    }
    return out;
}

} // namespace

QImage ZaveConsoleMaterials::artwork(const QString& name) {
    if (name == QLatin1String("ConsoleCreamKey"))
        return creamKeyArtwork();
    // panelTexture() uses the given seed and the next three, so 11 to 14 and 29 to 32 do not
    // overlap and the panels get separate patterns.
    if (name == QLatin1String("ConsoleCharcoalPanel"))
        return panelTexture(QColor(0x2B, 0x2A, 0x27), 0.16, 0.10, 0.25, 11);
    if (name == QLatin1String("ConsoleCreamPanel"))
        return panelTexture(QColor(0xE6, 0xDE, 0xCA), 0.035, 0.02, 0.12, 29);
    return {};
}

QRect ZaveConsoleMaterials::keycapCrop(QSize size) {
    const double w = size.width(), h = size.height();
    const double x = w * 0.015625, y = h * 0.19140625;
    const double right = x + w * 0.96875, bottom = y + h * 0.62109375;
    // Rounds outwards so that partly covered pixels are kept: a 100-pixel square gives left 1, top
    // 19, width 98 and height 63.
    const int left = int(std::floor(x)), top = int(std::floor(y));
    return QRect(left, top, int(std::ceil(right)) - left, int(std::ceil(bottom)) - top);
}

const QImage& ZaveConsoleMaterials::keycap() {
    static const QImage cap = [] {
        const QImage loaded = artwork(QStringLiteral("ConsoleCreamKey"));
        if (loaded.isNull())
            return QImage();
        const QRect crop = keycapCrop(loaded.size()).intersected(loaded.rect());
        if (crop.isEmpty())
            return loaded;
        QImage cropped = loaded.copy(crop);
        cropped.setDevicePixelRatio(scale);
        return cropped;
    }();
    return cap;
}

// The first call makes both tinted caps, even when ivory is asked for; later calls only pick one.
const QImage& ZaveConsoleMaterials::keycap(Cap cap) {
    static const QImage green = [] {
        QImage image = capVariant(keycap(), 0.33, 0.68, 0.60);
        image.setDevicePixelRatio(scale);
        return image;
    }();
    static const QImage dark = [] {
        QImage image = capVariant(keycap(), 0.17, 0.19, 0.18);
        image.setDevicePixelRatio(scale);
        return image;
    }();
    switch (cap) {
    case Cap::green:
        return green;
    case Cap::dark:
        return dark;
    case Cap::ivory:
        break;
    }
    return keycap();
}
