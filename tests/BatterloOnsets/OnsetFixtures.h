#pragma once

// Small synthetic drum sounds for the onset tests: each voice starts exactly at the sample
// it is placed on, so detected attacks can be checked to the sample.

#include "BatterloCore/Audio/AudioFile.h"

#include <cstdint>
#include <vector>

namespace onsetfixtures {

constexpr double kRate = 48000; // the sample rate of every fixture unless a test says otherwise

enum class Voice {
    click, // a 5 ms decaying noise burst
    kick,  // a 150 → 50 Hz sine sweep with a long decay
    snare, // a 190 Hz body and band-limited noise
    hat,   // high-passed noise, 40 ms
    openHat, // the same noise ringing on for about half a second
    lowThud, // a soft-edged 60 Hz pulse: low band only
    highTom, // a 140 Hz tone ringing for about a second, with a short stick click
    lowTom,  // the same at 125 Hz: struck together, the two beat 15 times a second
};

struct Hit {
    Voice voice;
    std::int64_t at; // sample
    float level = 1.0f;
};

// A mono buffer of `frames` samples at `rate` with the hits mixed in.
batterlo::SourceAudio mix(const std::vector<Hit>& hits, std::int64_t frames, double rate = kRate);

// Adds one voice into a channel (clipped to the channel's length).
void add(std::vector<float>& channel, Voice voice, std::int64_t at, float level, double rate);

} // namespace onsetfixtures
