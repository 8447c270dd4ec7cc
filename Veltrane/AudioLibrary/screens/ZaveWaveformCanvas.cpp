/*
 * Maps seconds onto pixels and paints, from back to front, the selection, the peak bars and the
 * play head. Property setters store into one layout value and emit a shared change signal, which
 * schedules a repaint; paint then hands the stored values to the static draw function. Since draw
 * takes what it needs as arguments, it works without an item. Optional values cross the QML
 * boundary as QVariants, where null stands for absent.
 */
#include "Veltrane/AudioLibrary/screens/ZaveWaveformCanvas.h"

#include "Veltrane/Speech/ZaveDuration.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace {

// Keeps absent apart from zero: null gives nullopt, while 0 is a real time. Text is parsed by
// QVariant, so "2.5" gives 2.5 and "abc" gives nullopt.
std::optional<double> waveformCanvasNumber(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

QVariant waveformCanvasValue(const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); }

} // namespace

ZaveWaveformCanvas::ZaveWaveformCanvas(QQuickItem* parent) : QQuickPaintedItem(parent) {
    // The item does not fill its whole area, so what lies behind it has to stay visible between
    // the bars.
    setOpaquePainting(false);
    setAntialiasing(true);
    // A single connection covers the setters, which therefore only need to emit changed. Several
    // changes before the next frame are merged by update into one repaint.
    connect(this, &ZaveWaveformCanvas::changed, this, &ZaveWaveformCanvas::redraw);
}

void ZaveWaveformCanvas::draw(QPainter& painter, QSizeF size, const std::optional<ZaveWaveform>& waveform,
                              const Layout& layout, QColor peaks, QColor selection) {
    const double w = size.width();
    const double h = size.height();
    const double duration = layout.duration;
    // Duration is the divisor of each time-to-pixel step below. The negated comparison also
    // rejects NaN, which a plain test for duration <= 0 would let through.
    if (!(duration > 0) || !std::isfinite(duration))
        return;
    // Painted first so that the translucent fill lies under the bars instead of tinting them.
    if (layout.selection) {
        QColor fill = selection;
        fill.setAlphaF(0.14f);
        const double x = (layout.selection->first - layout.displayStart) / duration * w;
        const double width = (layout.selection->second - layout.selection->first) / duration * w;
        painter.fillRect(QRectF(x, 0, width, h), fill);
    }
    // The rate check guards the division that turns frames into seconds: 96000 frames at 48000 per
    // second make 2 s.
    if (waveform && waveform->info.sampleRate > 0) {
        const double length = double(waveform->info.frameCount) / waveform->info.sampleRate;
        const double last = layout.sourceEnd.value_or(length);
        const std::size_t n = waveform->peaks.size();
        // Bars go in as line segments of one path-like batch: a single stroke of all of them.
        QVarLengthArray<QLineF, 2048> lines;
        lines.reserve(qsizetype(n));
        const double scale = w / duration;
        // Moves a time in the file to a time in the view. With offset 5, sourceStart 2 and
        // displayStart 1 the shift is 2; at 200 px for 10 s the scale is 20, so the peak at 4 s
        // lands at x = (4 + 2) * 20 = 120.
        const double shift = layout.offset - layout.sourceStart - layout.displayStart;
        for (std::size_t i = 0; i < n; ++i) {
            // Peaks are spread evenly over the whole file, not over the trimmed part: peak 50 of
            // 100 in an 8 s file stands at 4 s. Trimming then only skips bars and never moves
            // them.
            const double s = double(i) / double(n) * length;
            if (s < layout.sourceStart || s > last)
                continue;
            const double x = (s + shift) * scale;
            // A peak of 1 reaches 46% of the height on either side of the middle, leaving a small
            // margin. The floor of 0.5 keeps silence visible as a bar 1 px tall.
            const double half = std::max(double(waveform->peaks[i]) * h * 0.46, 0.5);
            lines.append(QLineF(x, h / 2 - half, x, h / 2 + half));
        }
        QPen pen(peaks, 1);
        // Qt's default square cap would lengthen each bar by half the pen width at both ends,
        // doubling the 1 px bar of a silent peak.
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLines(lines.constData(), int(lines.size()));
    }
    // Drawn last so the bars cannot cover it, and in the full selection colour so it stands out
    // from the faint fill.
    if (layout.position) {
        const double x = w * ((*layout.position - layout.displayStart) / duration);
        painter.fillRect(QRectF(x, 0, 2, h), selection);
    }
}

void ZaveWaveformCanvas::paint(QPainter* painter) {
    draw(*painter, size(), m_waveform, m_layout, m_peakColor, m_selectionColor);
}

QVariant ZaveWaveformCanvas::waveform() const {
    return m_waveform ? QVariant::fromValue(*m_waveform) : QVariant();
}

void ZaveWaveformCanvas::setWaveform(const QVariant& value) {
    std::optional<ZaveWaveform> next;
    // The type must match exactly. Any other value, null included, leaves next empty and so clears
    // the waveform.
    if (value.metaType() == QMetaType::fromType<ZaveWaveform>())
        next = value.value<ZaveWaveform>();
    if (next == m_waveform)
        return;
    m_waveform = std::move(next);
    emit changed();
}

QVariant ZaveWaveformCanvas::sourceEnd() const { return waveformCanvasValue(m_layout.sourceEnd); }

void ZaveWaveformCanvas::setSourceEnd(const QVariant& value) {
    const auto next = waveformCanvasNumber(value);
    if (next == m_layout.sourceEnd)
        return;
    m_layout.sourceEnd = next;
    emit changed();
}

QVariant ZaveWaveformCanvas::selection() const {
    if (!m_layout.selection)
        return {};
    return QVariantMap{{QStringLiteral("start"), m_layout.selection->first},
                       {QStringLiteral("end"), m_layout.selection->second}};
}

void ZaveWaveformCanvas::setSelection(const QVariant& value) {
    std::optional<std::pair<double, double>> next;
    const QVariantMap map = value.toMap();
    const auto start = waveformCanvasNumber(map.value(QStringLiteral("start")));
    const auto end = waveformCanvasNumber(map.value(QStringLiteral("end")));
    // Both ends are needed: a map with only a start clears the selection, as does null, which
    // converts to an empty map.
    if (start && end)
        next = std::pair(*start, *end);
    if (next == m_layout.selection)
        return;
    m_layout.selection = next;
    emit changed();
}

QVariant ZaveWaveformCanvas::position() const { return waveformCanvasValue(m_layout.position); }

void ZaveWaveformCanvas::setPosition(const QVariant& value) {
    const auto next = waveformCanvasNumber(value);
    if (next == m_layout.position)
        return;
    m_layout.position = next;
    emit changed();
}

void ZaveWaveformCanvas::setDuration(double v) {
    // Here as in the other setters, an equal value returns early, so a binding that delivers the
    // same number again causes no repaint.
    if (v == m_layout.duration)
        return;
    m_layout.duration = v;
    emit changed();
}

void ZaveWaveformCanvas::setSourceStart(double v) {
    if (v == m_layout.sourceStart)
        return;
    m_layout.sourceStart = v;
    emit changed();
}

void ZaveWaveformCanvas::setOffset(double v) {
    if (v == m_layout.offset)
        return;
    m_layout.offset = v;
    emit changed();
}

void ZaveWaveformCanvas::setDisplayStart(double v) {
    if (v == m_layout.displayStart)
        return;
    m_layout.displayStart = v;
    emit changed();
}

void ZaveWaveformCanvas::setPeakColor(const QColor& c) {
    if (c == m_peakColor)
        return;
    m_peakColor = c;
    emit changed();
}

void ZaveWaveformCanvas::setSelectionColor(const QColor& c) {
    if (c == m_selectionColor)
        return;
    m_selectionColor = c;
    emit changed();
}

QString ZaveWaveformCanvas::accessibleLabel() const {
    return QStringLiteral("Audio waveform, ") + ZaveDuration::label(m_layout.duration);
}

void ZaveWaveformCanvas::redraw() { update(); }
