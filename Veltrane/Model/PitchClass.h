#pragma once

#include "Common/Numbers.h"

namespace vtpitch {

// A note number or interval folded into one octave: 0 … 11, C = 0.
constexpr int pitchClass(int value) { return common::numbers::wrapped(value, 12); }

} // namespace vtpitch
