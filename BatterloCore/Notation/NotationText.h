#pragma once

// Single-line text placement shared by the notation renderers and the lesson diagrams.
// All positions are in the painter's current (y-down) coordinates.

#include "BatterloCore/Notation/NotationFonts.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

namespace batterlo::notation {

// Typographic width of one line of text in the given face and size.
double textWidth(const QPainter& painter, const QString& text, Face face, double size);

// Centres the line on `centre`: its advance width horizontally, ascent plus descent vertically.
void drawCentredText(QPainter& painter, const QString& text, QPointF centre, Face face, double size,
                     const QColor& colour);

// Draws the line with its baseline starting at `baseline` (left end).
void drawTextAtBaseline(QPainter& painter, const QString& text, QPointF baseline, Face face, double size,
                        const QColor& colour);

// Lays one line out from the top edge of `frame`, left-aligned or centred in its width;
// a line wider than the frame is cut at its end with "…" when `truncate` is set.
void drawTextInFrame(QPainter& painter, const QString& text, const QRectF& frame, Face face, double size,
                     const QColor& colour, bool centred, bool truncate = true);

// The text cut at its end with "…" so that it fits `width` (unchanged when it fits).
QString truncated(const QPainter& painter, const QString& text, Face face, double size, double width);

} // namespace batterlo::notation
