#pragma once

// Reading a take's file back as a player does, and what to expect of it: the samples after
// 16-bit storage, and the frequency of a tone.

#include "BatterloCore/Audio/AudioFile.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace capturetest {

struct Decoded {
    double rate = 0;
    std::vector<std::vector<float>> channels;
    std::int64_t frames() const { return channels.empty() ? 0 : std::int64_t(channels[0].size()); }
};

inline Decoded decode(const QString& path) {
    auto reader = batterlo::AudioFileReader::open(path);
    Decoded out;
    out.rate = reader.info().sampleRate;
    const int count = reader.info().channelCount;
    out.channels.assign(size_t(count), {});
    std::vector<std::vector<float>> chunk(size_t(count), std::vector<float>(4096));
    std::vector<float*> planes;
    for (auto& c : chunk)
        planes.push_back(c.data());
    for (;;) {
        const auto got = reader.readFrames(planes.data(), 4096);
        for (int c = 0; c < count; ++c)
            out.channels[size_t(c)].insert(out.channels[size_t(c)].end(), chunk[size_t(c)].begin(),
                                           chunk[size_t(c)].begin() + got);
        if (got < 4096)
            return out;
    }
}

// What 16-bit storage makes of a sample, as a reader gives it back.
inline float stored16(float v) { return float(std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767.0f) / 32768.0); }

// Upward zero crossings per second over the middle of a signal.
inline double frequencyOf(const std::vector<float>& s, double rate) {
    const size_t from = s.size() / 10, to = s.size() - s.size() / 10;
    std::optional<double> first, last;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        if (s[i - 1] < 0 && s[i] >= 0) {
            const double at = double(i - 1) + double(-s[i - 1]) / double(s[i] - s[i - 1]);
            if (!first)
                first = at;
            else
                ++crossings;
            last = at;
        }
    return first && last && *last > *first ? crossings * rate / (*last - *first) : 0;
}

} // namespace capturetest
