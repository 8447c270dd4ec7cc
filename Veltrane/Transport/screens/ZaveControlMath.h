#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The geometry and steps shared by the level fader and the tone dial: pure functions of the
// value and the control's size, so the views only draw and forward input.
namespace zavecontrolmath {

// Knob travel: the fader's height less 10 points at either end.
double faderTravel(double height);
// The value a press at `y` (in the fader's own coordinates) sets; none when the fader has no
// travel.
std::optional<double> faderValue(double y, double height);
double faderKnobCentre(double value, double height);
// A drag of `dy` points (positive downward) from the value `start`: 120 points up is the whole range.
double dialValue(double start, double dy);
// Degrees clockwise from straight up.
double dialAngle(double value);
// "Low-pass", "Open" or "High-pass".
QString toneState(double value);
// The whole percentage, truncated toward zero: "28 percent" for 0.29.
QString spokenValue(double value);
// One accessibility or key step of 0.05, kept within 0 … 1.
double stepped(double value, bool up);

} // namespace zavecontrolmath

// The same for QML.
class ZaveControlMath : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Undefined when the fader has no travel.
    Q_INVOKABLE QVariant faderValue(double y, double height) const;
    Q_INVOKABLE double faderKnobCentre(double value, double height) const {
        return zavecontrolmath::faderKnobCentre(value, height);
    }
    Q_INVOKABLE double dialValue(double start, double dy) const { return zavecontrolmath::dialValue(start, dy); }
    Q_INVOKABLE double dialAngle(double value) const { return zavecontrolmath::dialAngle(value); }
    Q_INVOKABLE QString toneState(double value) const { return zavecontrolmath::toneState(value); }
    Q_INVOKABLE QString spokenValue(double value) const { return zavecontrolmath::spokenValue(value); }
    Q_INVOKABLE double stepped(double value, bool up) const { return zavecontrolmath::stepped(value, up); }
};
