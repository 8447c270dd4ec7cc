/*
 * Turns presses, drags and key steps into control values from 0 to 1, and values back into knob
 * positions, angles and words.
 */
#include "ZaveControlMath.h"

#include <algorithm>

namespace zavecontrolmath {

namespace {
double clampUnit(double v) { return std::clamp(v, 0.0, 1.0); }
} // namespace

double faderTravel(double height) { return height - 20.0; }

std::optional<double> faderValue(double y, double height) {
    const double travel = faderTravel(height);
    if (travel <= 0)
        return std::nullopt;
    // A 220-point fader has 200 points of travel: y = 60 gives 1 - 50 / 200 = 0.75. A press within
    // the end margins clamps to 1 or 0.
    return clampUnit(1.0 - (y - 10.0) / travel);
}

double faderKnobCentre(double value, double height) { return 10.0 + faderTravel(height) * (1.0 - value); }

double dialValue(double start, double dy) { return clampUnit(start - dy / 120.0); }

// 0 gives -130 degrees, 0.5 straight up, 1 gives 130.
double dialAngle(double value) { return value * 260.0 - 130.0; }

QString toneState(double value) {
    if (value < 0.48)
        return QStringLiteral("Low-pass");
    if (value > 0.52)
        return QStringLiteral("High-pass");
    return QStringLiteral("Open");
}

QString spokenValue(double value) {
    return QString::number(static_cast<long long>(value * 100.0)) + QStringLiteral(" percent");
}

double stepped(double value, bool up) { return up ? std::min(value + 0.05, 1.0) : std::max(value - 0.05, 0.0); }

} // namespace zavecontrolmath

QVariant ZaveControlMath::faderValue(double y, double height) const {
    const auto v = zavecontrolmath::faderValue(y, height);
    return v ? QVariant(*v) : QVariant();
}
