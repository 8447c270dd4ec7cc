#pragma once

// Converts planar 32-bit float audio from one rate to another (libswresample), on the thread
// that owns it: the writer of a capture file, the decoder of the file player.

#include <memory>
#include <vector>

struct SwrContext;

namespace common::ffmpeg {
struct Api;
}

namespace platform {

class PlanarResampler {
public:
    // Throws common::UserFacingError when the rates cannot be converted.
    PlanarResampler(int channels, double fromRate, double toRate);
    ~PlanarResampler();
    PlanarResampler(const PlanarResampler&) = delete;
    PlanarResampler& operator=(const PlanarResampler&) = delete;

    // Converts `frames` frames of `in` (one pointer per channel); with no input, gives what the
    // converter still holds. Returns the frames made, which planes() holds until the next call.
    // Throws common::UserFacingError.
    int convert(const float* const* in, int frames);
    int flush() { return convert(nullptr, 0); }
    const float* const* planes() const { return m_planes.data(); }

private:
    const common::ffmpeg::Api* m_ff;
    SwrContext* m_context = nullptr;
    int m_channels;
    std::vector<float> m_samples;
    std::vector<const float*> m_planes;
    std::vector<float*> m_writable;
};

} // namespace platform
