/*
 * Turns seconds into minutes-and-seconds text, where the rounding variant rounds first and then
 * hands over to the cutting one.
 */
#include "Veltrane/Speech/ZaveDuration.h"

#include <cmath>
#include <cstdint>

namespace ZaveDuration {

QString label(double seconds) {
    // 2^62 keeps the conversion to a 64-bit integer in range.
    constexpr double limit = 4611686018427387904.0;
    // Not-a-number fails every comparison, so the sign test alone would let it through to the
    // integer cast.
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    if (seconds > limit)
        seconds = limit;
    const auto whole = std::int64_t(std::trunc(seconds));
    const std::int64_t minutes = whole / 60;
    const std::int64_t rest = whole % 60;
    return QString::number(minutes) + QLatin1Char(':') + QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
}

// Rounding before the split carries into the minutes: 59.6 becomes 60 and reads "1:00".
QString lengthLabel(double seconds) { return label(std::isfinite(seconds) ? std::round(seconds) : seconds); }

} // namespace ZaveDuration
