#pragma once

// The offline sample shaper of the shaping engine "zto-kit-shape-v1": renders one drum
// sample through a kit shape (length, tune, level, drive, tone, filter, reverb).

#include "BatterloCore/Audio/AudioFile.h"
#include "BatterloCore/Kit.h"

#include <array>
#include <optional>

namespace batterlo {

// Drive settings and the soft-saturation curve they select.
struct ShapeDrive {
    int percent = 0;        // round(100 × amount clamped to 0…1); 0 leaves the curve unused
    double inputGain = 1;   // 1 + 4 × amount
    std::array<float, 1024> curve{};

    explicit ShapeDrive(double amount);
};

namespace NativeShape {

// Resample (tune, length) → gain and clip → drive → tone shelves → filter → level and
// release fade → reverb → tail fade. Returns a sample at the given rate; never fails.
SourceAudio render(const SourceAudio& source, const KitShape& shape, double sampleRate,
                   std::optional<double> gateDuration = std::nullopt);

} // namespace NativeShape

} // namespace batterlo
