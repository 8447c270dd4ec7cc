#pragma once

// The faces every notation and diagram drawing uses, bundled with the library so a drawing
// is the same on every machine. Each face is registered with the font database the first
// time it is asked for, so a drawing loads only the faces it uses. Needs a QGuiApplication.

#include <QFont>
#include <QString>

class QPaintDevice;

namespace batterlo::notation {

enum class Face { sans, mono, sansBold };

// Registers the book and mono faces now; later calls do nothing. Returns false when a font
// could not be loaded (drawings then fall back to whatever the system offers).
bool ensureFonts();

// The registered family of the face, registering it first when needed.
QString familyName(Face face);

// A font whose em is `pixels` drawing units on the given device, at medium weight (bold for
// sansBold). Sizes are fractional; point sizes are converted with the device's resolution.
QFont font(Face face, double pixels, const QPaintDevice* device);

} // namespace batterlo::notation
