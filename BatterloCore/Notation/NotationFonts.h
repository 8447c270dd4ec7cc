#pragma once

// The two faces every notation and diagram drawing uses, bundled with the library so a
// drawing is the same on every machine. Needs a QGuiApplication.

#include <QFont>
#include <QString>

class QPaintDevice;

namespace batterlo::notation {

enum class Face { sans, mono };

// Registers the bundled fonts once; later calls do nothing. Returns false when a font
// could not be loaded (drawings then fall back to whatever the system offers).
bool ensureFonts();

QString familyName(Face face);

// A font whose em is `pixels` drawing units on the given device, at medium weight.
// Sizes are fractional; point sizes are converted with the device's resolution.
QFont font(Face face, double pixels, const QPaintDevice* device);

} // namespace batterlo::notation
