#pragma once

// The shaper's last stage: a short stereo room added under a drum sample, by convolution
// with a fixed impulse synthesised from seeded noise.

#include <vector>

namespace batterlo {

using AudioChannel = std::vector<float>;

namespace ShapeConvolution {

// Linear convolution (signal length + impulse length − 1 samples) by overlap-added blocks
// of FFTs; falls back to the direct sum when no transform can be planned.
AudioChannel render(const AudioChannel& signal, const AudioChannel& impulse);

// The same sum computed sample by sample; zero signal samples cost nothing.
AudioChannel direct(const AudioChannel& signal, const AudioChannel& impulse);

} // namespace ShapeConvolution

namespace ShapeReverb {

// Two channels of max(1, ⌊1.35 × rate⌋) frames; the same in every process.
std::vector<AudioChannel> makeImpulse(double sampleRate);

// The impulses for 48000 Hz and 44100 Hz, built once per process on first use.
const std::vector<AudioChannel>& standardImpulse();
const std::vector<AudioChannel>& cdImpulse();

// Channels unchanged when amount ≤ 0 or channel 0 is empty; otherwise exactly two channels,
// each the dry source plus its convolution with the impulse, source length + impulse − 1 long.
std::vector<AudioChannel> render(const std::vector<AudioChannel>& channels, double amount, double sampleRate);

} // namespace ShapeReverb

} // namespace batterlo
