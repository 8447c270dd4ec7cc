/*
 * Splits chord names with durations counted in bars into per-bar segments, sizes the canvas and
 * paints the bars in a grid of four columns. Both canvasHeight and draw start from bars, so a
 * chord list it rejects gives no height and no drawing. Positions are in chart units, 1100 to the
 * full width, and draw maps them to the rectangle with one uniform scale. The fret window of a
 * chord grip stands apart and shares nothing with the chart.
 */
#include "BatterloCore/Notation/ChordChart.h"

#include "BatterloCore/Notation/NotationText.h"
#include "Common/Text.h"

#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace batterlo {

using notation::Face;

// Frets {0, 2, 2, 1, 0, 0} give base 1 and 4 rows, since low grips are shown from the first fret.
// With {5, 7, 7, 6, 5, 5} the highest fret is at least 5, so the window starts at the lowest
// fretted one: base 5, covering frets 5 to 8. With nothing fretted, base stays 1.
ChordGripLayout::ChordGripLayout(const std::vector<std::int64_t>& frets) {
    std::optional<std::int64_t> lowest, highest;
    for (std::int64_t f : frets) {
        if (f <= 0)
            continue;
        lowest = lowest ? std::min(*lowest, f) : f;
        highest = highest ? std::max(*highest, f) : f;
    }
    base = (highest && *highest >= 5) ? *lowest : 1;
    const std::int64_t top = highest ? *highest : base;
    // Four rows is the minimum; a wide grip gets more, so frets 3 and 8 give base 3 and 6 rows.
    rows = std::max<std::int64_t>(4, top - base + 1);
}

// With base 5 and 4 rows, fret 6 gives 1.5 / 4 = 0.375. The fret is not clamped, so one outside
// the window lands below 0 or above 1.
double ChordGripLayout::fraction(std::int64_t fret) const {
    return (double(fret - base) + 0.5) / double(rows);
}

std::optional<ChordChartRenderer::Bars> ChordChartRenderer::bars(const QStringList& chords,
                                                                 const std::vector<double>& durations) {
    const auto count = chords.size();
    if (count < 1 || count > 64 || std::size_t(count) != durations.size())
        return std::nullopt;
    for (const QString& chord : chords) {
        const auto characters = common::text::characterCount(chord);
        if (characters < 1 || characters > 100)
            return std::nullopt;
    }
    double total = 0;
    for (double d : durations) {
        if (!std::isfinite(d) || d <= 0 || d > 64)
            return std::nullopt;
        double whole = 0;
        // Durations must be multiples of half a bar. Halves are exact in binary floating point, so
        // the sums and floors below carry no rounding error and the splitting loop lands exactly
        // on each chord's end.
        if (std::modf(d * 2, &whole) != 0)
            return std::nullopt;
        total += d;
    }
    if (!std::isfinite(total) || total > 512)
        return std::nullopt;

    // A total of 2.5 bars gives three entries, the last only half filled.
    Bars result(std::size_t(std::ceil(total)));
    double b = 0;
    for (qsizetype k = 0; k < count; ++k) {
        const double c = durations[std::size_t(k)];
        const double d = b + c;
        double f = b;
        while (f < d) {
            // A chord from 0.5 lasting 1.5 bars yields start 0.5, length 0.5 in the first bar,
            // then start 0, length 1, marked continued, in the second.
            const double g = std::floor(f);
            const double length = std::min(g + 1 - f, d - f);
            result[std::size_t(g)].push_back(Segment{chords[k], k, f - g, length, c, f > b});
            f += length;
        }
        b = d;
    }
    return result;
}

std::optional<std::int64_t> ChordChartRenderer::canvasHeight(const QStringList& chords,
                                                            const std::vector<double>& durations) {
    const auto split = bars(chords, durations);
    if (!split)
        return std::nullopt;
    const auto n = std::int64_t(split->size());
    // Rounds up to full rows: 5 bars take 2 rows, so the height is 2 * 135 + 380 = 650.
    const std::int64_t rows = (n + 3) / 4;
    return std::max<std::int64_t>(rows * 135 + 380, 480);
}

std::optional<int> ChordChartRenderer::timeSignatureNumerator(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^([+-]?[0-9]+)/([+-]?[0-9]+)$"));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool okN = false, okD = false;
    const qlonglong numerator = match.captured(1).toLongLong(&okN);
    const qlonglong denominator = match.captured(2).toLongLong(&okD);
    // Digits too large for 64 bits make toLongLong fail and are refused. A sign passes the
    // pattern, so +3/4 gives 3 while -3/4 fails the range test.
    if (!okN || !okD || numerator < 1 || numerator > 32)
        return std::nullopt;
    if (denominator != 2 && denominator != 4 && denominator != 8 && denominator != 16)
        return std::nullopt;
    return int(numerator);
}

namespace {

// Shrinks the text from its starting size to fit `limit` (not below 12), then cuts it.
void drawFitted(QPainter& painter, const QString& text, double startSize, double limit, QPointF baseline,
                const QColor& colour, bool centred = false) {
    double size = startSize;
    // A starting size of 12 or less skips the shrinking and goes straight to the cut.
    while (notation::textWidth(painter, text, Face::sans, size) > limit && size > 12)
        size -= 1;
    const QString line = notation::truncated(painter, text, Face::sans, size, limit);
    QPointF at = baseline;
    if (centred)
        at.rx() -= notation::textWidth(painter, line, Face::sans, size) / 2;
    notation::drawTextAtBaseline(painter, line, at, Face::sans, size, colour);
}

void strokeLine(QPainter& painter, QPointF a, QPointF b, double width, const QColor& colour) {
    QPen pen(colour, width, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(a, b);
}

} // namespace

void ChordChartRenderer::draw(const QStringList& chords, const std::vector<double>& durations,
                              const QStringList& timeSignatures, const QRectF& rect, QPainter& painter) {
    // Every input check comes before painter.save(), so a refused chart leaves the painter as it
    // was.
    const auto split = bars(chords, durations);
    if (!split)
        return;
    QStringList signatures = timeSignatures.isEmpty() ? QStringList{QStringLiteral("4/4")} : timeSignatures;
    if (signatures.size() > 64)
        return;
    std::vector<int> numerators;
    for (const QString& s : signatures) {
        const auto n = timeSignatureNumerator(s);
        if (!n)
            return;
        numerators.push_back(*n);
    }
    if (rect.width() <= 0)
        return;

    const QColor ink = QColor::fromRgbF(0.09f, 0.12f, 0.10f);
    const QColor grey = QColor::fromRgbF(0.42f, 0.42f, 0.42f);

    painter.save();
    painter.translate(rect.left(), rect.top());
    const double scale = rect.width() / 1100.0;
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing, true);

    drawFitted(painter, signatures.first(), 32, 200, QPointF(0, 24), ink);

    const auto barCount = split->size();
    for (std::size_t i = 0; i < barCount; ++i) {
        const int c = int(i % 4), r = int(i / 4);
        const double x0 = 275.0 * c, x1 = x0 + 275;
        const double y0 = 135.0 * r + 55, y1 = y0 + 135;
        strokeLine(painter, {x0, y0}, {x1, y0}, 1, ink);
        strokeLine(painter, {x0, y1}, {x1, y1}, 1, ink);
        strokeLine(painter, {x0, y0}, {x0, y1}, c == 0 ? 2 : 1, ink);
        // The outer edge is heavier, and the last bar closes the chart with a heavy line even in
        // the middle of a row.
        strokeLine(painter, {x1, y0}, {x1, y1}, (c == 3 || i + 1 == barCount) ? 2 : 1, ink);

        drawFitted(painter, QString::number(i + 1), 15, 60, QPointF(x0 + 10, y0 + 21), grey);

        // Signatures repeat over the bars: with two of them, bars 1, 3 and 5 use the first. The
        // first one is already printed above the grid, so a bar shows its own only when it differs
        // from the bar before.
        const QString& signature = signatures[qsizetype(i % std::size_t(signatures.size()))];
        if (i > 0) {
            const QString& previous = signatures[qsizetype((i - 1) % std::size_t(signatures.size()))];
            if (signature != previous)
                drawFitted(painter, signature, 19, 54, QPointF(x0 + 211, y0 + 23), ink);
        }

        // Segments follow each other without gaps, so the furthest end is the filled part of the
        // bar. It can be below 1 only in the last bar.
        double filled = 0;
        for (const Segment& segment : (*split)[i]) {
            drawFitted(painter, segment.chord, 40, std::max(segment.length * 275 - 20, 12.0),
                       QPointF(x0 + 12 + segment.start * 251, y0 + 72), ink);
            filled = std::max(filled, segment.start + segment.length);
        }

        const int n = numerators[i % numerators.size()];
        const double slot = 251.0 / n;
        for (int j = 0; j < n; ++j) {
            // Beats after the last chord get no number: with 4 beats and half a bar filled, only 1
            // and 2 are drawn.
            if (double(j) / n >= filled)
                continue;
            drawFitted(painter, QString::number(j + 1), std::min(0.8 * slot, 28.0), 20,
                       QPointF(x0 + 12 + j * slot, y0 + 107), grey, true);
        }
        // Marks where the chords stop inside an unfinished bar; half a bar puts the line at x0 +
        // 137.5.
        if (filled < 1)
            strokeLine(painter, {x0 + 275 * filled, y0 + 31}, {x0 + 275 * filled, y1 - 10}, 2, ink);
    }
    painter.restore();
}

} // namespace batterlo
