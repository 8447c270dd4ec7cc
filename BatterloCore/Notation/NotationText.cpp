/*
 * Measures single lines of text and places them for a painter. Font and metrics are built for the
 * painter's own device, so a measured width matches what is drawn. Centring and framing only work
 * out a baseline and then hand over to drawTextAtBaseline.
 */
#include "BatterloCore/Notation/NotationText.h"

#include <QFontMetricsF>
#include <QPainter>

namespace batterlo::notation {

namespace {
QFontMetricsF metrics(const QPainter& painter, Face face, double size) {
    const QPaintDevice* device = painter.device();
    return QFontMetricsF(font(face, size, device), device);
}
} // namespace

double textWidth(const QPainter& painter, const QString& text, Face face, double size) {
    return metrics(painter, face, size).horizontalAdvance(text);
}

void drawTextAtBaseline(QPainter& painter, const QString& text, QPointF baseline, Face face, double size,
                        const QColor& colour) {
    if (text.isEmpty())
        return;
    // Saving and restoring keeps the caller's font and pen unchanged.
    painter.save();
    painter.setFont(font(face, size, painter.device()));
    painter.setPen(QPen(colour));
    painter.drawText(baseline, text);
    painter.restore();
}

void drawCentredText(QPainter& painter, const QString& text, QPointF centre, Face face, double size,
                     const QColor& colour) {
    const QFontMetricsF m = metrics(painter, face, size);
    const double width = m.horizontalAdvance(text);
    const double height = m.ascent() + m.descent();
    // The baseline lies one ascent below the top of the text box: with centre y 50, ascent 12 and
    // descent 4, it is 50 - 8 + 12 = 54.
    const QPointF baseline(centre.x() - width / 2, centre.y() - height / 2 + m.ascent());
    drawTextAtBaseline(painter, text, baseline, face, size, colour);
}

QString truncated(const QPainter& painter, const QString& text, Face face, double size, double width) {
    const QFontMetricsF m = metrics(painter, face, size);
    if (m.horizontalAdvance(text) <= width)
        return text;
    return m.elidedText(text, Qt::ElideRight, width);
}

void drawTextInFrame(QPainter& painter, const QString& text, const QRectF& frame, Face face, double size,
                     const QColor& colour, bool centred, bool truncate) {
    const QFontMetricsF m = metrics(painter, face, size);
    const QString line = truncate ? truncated(painter, text, face, size, frame.width()) : text;
    // The width is taken from the line after any cut, so centring fits what is drawn. With
    // truncate off, a centred line wider than the frame sticks out equally on both sides.
    const double width = m.horizontalAdvance(line);
    const double x = centred ? frame.left() + (frame.width() - width) / 2 : frame.left();
    drawTextAtBaseline(painter, line, QPointF(x, frame.top() + m.ascent()), face, size, colour);
}

} // namespace batterlo::notation
