#pragma once

// The one sample-rate converter of the code base (libswresample), for planar 32-bit float
// audio, used on the thread that owns it: the capture writer, the file player's decoder, the
// speech recogniser's input, the stem renderer and the separation files at the standard
// quality; the sampled instruments, converted once when they are loaded, at the high one.

#include <memory>
#include <vector>

struct SwrContext;

namespace common::ffmpeg {
struct Api;
}

namespace common {

class Resampler {
public:
    enum class Quality {
        // The library's own filter at its defaults; whole rates only.
        standard,
        // The SoX resampler at 28 bits: images and fold-back far below −100 dB, a pass band
        // flat to 0.01 dB up to 91 % of the lower Nyquist frequency, and any ratio of rates
        // (a tuning correction or a transposition is part of the ratio).
        high,
    };

    // Throws common::UserFacingError when the rates cannot be converted.
    Resampler(int channels, double fromRate, double toRate, Quality quality = Quality::standard);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // Converts `frames` frames of `in` (one pointer per channel); with no input, gives what the
    // converter still holds. Returns the frames made, which planes() holds until the next call.
    // Throws common::UserFacingError.
    int convert(const float* const* in, int frames);
    int flush() { return convert(nullptr, 0); }
    const float* const* planes() const { return m_planes.data(); }

    // One channel converted whole at the high quality: its first sample stays at time 0 and
    // it ends ⌈count × toRate ÷ fromRate⌉ samples later. Throws common::UserFacingError.
    static std::vector<float> convertWhole(const std::vector<float>& samples, double fromRate, double toRate);

private:
    const common::ffmpeg::Api* m_ff;
    SwrContext* m_context = nullptr;
    int m_channels;
    std::vector<float> m_samples;
    std::vector<const float*> m_planes;
    std::vector<float*> m_writable;
};

} // namespace common
