#pragma once

// The one tempo range of the app: the saved document, every record that carries a tempo, the
// engines and the tempo controls all keep to it.

#include <algorithm>

struct VTTempoRange {
    static constexpr double minimumBPM = 30;
    static constexpr double maximumBPM = 240;

    // Within the range, ends included; NaN and the infinities are outside it.
    static constexpr bool contains(double bpm) { return bpm >= minimumBPM && bpm <= maximumBPM; }
    // Brought into the range, fraction and all; NaN stays NaN for the caller to refuse.
    static constexpr double clamped(double bpm) { return std::clamp(bpm, minimumBPM, maximumBPM); }
};
