#pragma once

// Where the keys of a circle of fifths stand: the major keys clockwise from C at the top, and
// the direction of each position from the centre (y downward), shared by the app's circle, its
// diagram preview and notaprint so every circle puts a key at the same place.

#include <QPointF>

#include <array>

namespace lessondiagram {

// Pitch classes of the major keys in circle order: C G D A E B F♯ D♭ A♭ E♭ B♭ F.
inline constexpr std::array<int, 12> fifthsOrder() { return {0, 7, 2, 9, 4, 11, 6, 1, 8, 3, 10, 5}; }

// The unit vector from the centre to position 0–11, 30 degrees apart clockwise from the top,
// in coordinates whose y grows downward.
QPointF fifthsDirection(int position);

// The centre of position 0–11 on a ring of this radius.
inline QPointF fifthsPoint(QPointF centre, double radius, int position) {
    return centre + radius * fifthsDirection(position);
}

} // namespace lessondiagram
