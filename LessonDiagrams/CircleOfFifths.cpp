/*
 * Turns a circle position into a direction: position 3 gives (1, 0), pointing right.
 */
#include "LessonDiagrams/CircleOfFifths.h"

#include <cmath>
#include <numbers>

namespace lessondiagram {

QPointF fifthsDirection(int position) {
    const double theta = std::numbers::pi / 2 - position * std::numbers::pi / 6;
    return {std::cos(theta), -std::sin(theta)};
}

} // namespace lessondiagram
