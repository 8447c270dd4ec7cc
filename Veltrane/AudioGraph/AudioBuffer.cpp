/*
 * Decides which formats the graph accepts and allocates zeroed buffers for them. make checks its
 * arguments because the constructor does not, and reports a bad argument or a failed allocation as
 * the same error.
 */
#include "Veltrane/AudioGraph/AudioBuffer.h"

#include "Veltrane/AudioGraph/ZaveAudioError.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace audio {

bool AudioFormat::isValid() const {
    return std::isfinite(sampleRate) && sampleRate > 0 && channels >= 1 && channels <= 8;
}

std::optional<AudioFormat> AudioFormat::standard(double sampleRate, int channels) {
    const AudioFormat format{sampleRate, channels};
    if (!format.isValid())
        return std::nullopt;
    return format;
}

// Widened before multiplying: 8 channels of 1,000,000,000 frames would overflow a 32-bit product.
AudioBuffer::AudioBuffer(const AudioFormat& format, std::uint32_t frameCapacity)
    : m_format(format), m_capacity(frameCapacity), m_length(frameCapacity),
      m_samples(std::size_t(format.channels) * frameCapacity, 0.0f) {}

std::shared_ptr<AudioBuffer> AudioBuffer::make(const AudioFormat& format, std::uint32_t frameCapacity) {
    if (!format.isValid() || frameCapacity == 0)
        throw ZaveAudioError::buffer();
    try {
        return std::make_shared<AudioBuffer>(format, frameCapacity);
    } catch (const std::bad_alloc&) {
        // std::vector throws length_error instead when the count exceeds its max_size.
        throw ZaveAudioError::buffer();
    } catch (const std::length_error&) {
        throw ZaveAudioError::buffer();
    }
}

void AudioBuffer::setFrameLength(std::uint32_t frames) { m_length = std::min(frames, m_capacity); }

} // namespace audio
