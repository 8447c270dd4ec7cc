#pragma once

// The synthesised voice each keys sound stands on.

#include "Veltrane/Harmony/ZaveKeyboardTone.h"

namespace keyboardtone {

// One sample of the tone's decaying voice at `frequency` Hz, `seconds` after the key went
// down (a linear 8 ms attack; nothing before 0). Harmonics at or above 0.45 × the rate are
// left out. Stateless.
double sample(ZaveKeyboardTone tone, double frequency, double seconds, double sampleRate);

} // namespace keyboardtone
