/*
 * Turns guitar positions into readable label and fret-range strings, so the lens tests can compare
 * whole lists, order included, in one expectation.
 */
#pragma once

#include "support/TestSupport.h"

#include "Veltrane/Lenses/ZaveScaleGuitarPosition.h"

#include <QString>
#include <QStringList>
#include <ostream>


// "E shape (7–10)"
inline QStringList summary(const std::vector<ZaveScaleGuitarPosition>& positions) {
    QStringList out;
    for (const auto& p : positions)
        out << QStringLiteral("%1 (%2–%3)").arg(p.patternLabel()).arg(p.fretRange().lower).arg(p.fretRange().upper);
    return out;
}
