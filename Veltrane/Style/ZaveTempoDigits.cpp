/*
 * Draws a tempo as seven-segment digits and keeps the finished images for reuse. The number is
 * split into decimal digits, bars() lays out seven rectangles for each and marks them lit or
 * unlit, and paint() fills them. image() puts one cache, shared by the whole process, in front of
 * paint(). The setters change the item's look and ask for a redraw.
 */
#include "Veltrane/Style/ZaveTempoDigits.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

const std::array<std::vector<int>, 10>& ZaveTempoDigits::sets() {
    static const std::array<std::vector<int>, 10> table = {{
        {0, 1, 2, 4, 5, 6}, {2, 5},          {0, 2, 3, 4, 6}, {0, 2, 3, 5, 6},    {1, 2, 3, 5},
        {0, 1, 3, 5, 6},    {0, 1, 3, 4, 5, 6}, {0, 2, 5},    {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 5, 6},
    }};
    return table;
}

// QString::number() writes at least one digit, so 0 gives {0} and still draws; -120 gives the same
// digits as 120.
std::vector<int> ZaveTempoDigits::digits(int bpm) {
    std::vector<int> out;
    for (QChar c : QString::number(bpm))
        if (c.isDigit())
            out.push_back(c.digitValue());
    return out;
}

std::vector<ZaveTempoDigits::Bar> ZaveTempoDigits::bars(int bpm, QSizeF size) {
    const auto ds = digits(bpm);
    std::vector<Bar> out;
    if (ds.empty())
        return out;
    const double W = size.width(), H = size.height();
    // Showing 120 in 90 by 40 gives a cell c of 30, a digit width d of 27 (1 unit free on the
    // left, 2 on the right), a bar thickness t of 3.9 and horizontal bars L of 19.2.
    const double c = W / double(ds.size());
    const double d = c - 3;
    const double t = std::max(0.13 * c, 1.5);
    const double m = H / 2;
    const double L = d - 2 * t;
    for (size_t i = 0; i < ds.size(); ++i) {
        const double x = double(i) * c + 1;
        // The position in this array is the segment number looked up in sets(), so the two orders
        // must stay in step.
        const QRectF rects[7] = {
            {x + t, 0, L, t},
            {x, t, t, m - t},
            {x + d - t, t, t, m - t},
            {x + t, m - t / 2, L, t},
            {x, m + t / 2, t, m - 1.5 * t},
            {x + d - t, m + t / 2, t, m - 1.5 * t},
            {x + t, H - t, L, t},
        };
        const auto& lit = sets()[ds[i]];
        for (int s = 0; s < 7; ++s)
            out.push_back({rects[s], t / 3, std::find(lit.begin(), lit.end(), s) != lit.end()});
    }
    return out;
}

namespace {
// Has to cover everything in Look that paint() uses; a field left out would let two different
// looks share one image.
struct DigitsKey {
    double width, height, pixelRatio;
    int bpm;
    quint64 color;

    bool operator==(const DigitsKey&) const = default;
};

size_t qHash(const DigitsKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.width, k.height, k.pixelRatio, k.bpm, k.color);
}

KeptDrawings<DigitsKey>& digitsCache() {
    static KeptDrawings<DigitsKey> cache(2 * 1024);
    return cache;
}
} // namespace

void ZaveTempoDigits::paint(QPainter* painter, const Look& look) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    for (const auto& bar : bars(look.bpm, look.size)) {
        QColor fill = look.color;
        fill.setAlphaF(bar.lit ? 1.0 : 0.07);
        painter->setBrush(fill);
        painter->drawRoundedRect(bar.rect, bar.radius, bar.radius);
    }
}

QImage ZaveTempoDigits::image(const Look& look) {
    const DigitsKey key{look.size.width(), look.size.height(), look.pixelRatio, look.bpm, colorKey(look.color)};
    return digitsCache().get(key, keptDrawingPixels(look.size, look.pixelRatio), look.pixelRatio,
                             [&look](QPainter* painter) { paint(painter, look); });
}

int ZaveTempoDigits::cachedImages() { return digitsCache().count(); }

ZaveTempoDigits::ZaveTempoDigits(QQuickItem* parent) : ZaveDrawingItem(parent) {}

void ZaveTempoDigits::setBpm(int bpm) {
    if (bpm == m_bpm)
        return;
    m_bpm = bpm;
    emit bpmChanged();
    redraw();
}

void ZaveTempoDigits::setColor(const QColor& color) {
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    redraw();
}
