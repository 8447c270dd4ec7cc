#pragma once

// The two steps every sampled voice shares: reading a recording between its samples, and
// the short rise and fall that keep a cut note from clicking.

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <vector>

namespace voiceshaping {

// Linear interpolation at position p (0 ≤ p, truncated index inside the samples); the
// fraction is taken as a 32-bit float and the last sample repeats past the end.
inline float sampleAt(const std::vector<float>& s, double p) {
    const size_t count = s.size();
    const auto j = size_t(p);
    const float f = float(p - double(j));
    return (1 - f) * s[j] + f * s[std::min(j + 1, count - 1)];
}

// A 6 ms linear rise and a 25 ms linear fall ending at the last of n frames; 0 for a
// one-frame voice or an unusable rate.
inline double fade(qint64 i, qint64 n, double rate) {
    if (n == 1 || !std::isfinite(rate) || rate <= 0)
        return 0;
    return std::min(double(i) / (0.006 * rate), 1.0) * std::min(double(n - 1 - i) / (0.025 * rate), 1.0);
}

} // namespace voiceshaping
