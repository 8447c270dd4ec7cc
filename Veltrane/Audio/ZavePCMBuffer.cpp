/*
 * Makes buffers and mono formats, turning an unusable length or rate into an exception.
 */
#include "Veltrane/Audio/ZavePCMBuffer.h"

#include "Veltrane/AudioGraph/ZaveAudioError.h"

#include <cstdint>
#include <limits>

namespace zavepcm {

std::shared_ptr<audio::AudioBuffer> make(const ZaveAudioFormat& format, qint64 frames) {
    // Tested while still 64-bit: the cast below would wrap 2³² to 0 and turn −1 into a huge count.
    if (frames < 1 || frames > qint64(std::numeric_limits<std::uint32_t>::max()))
        throw ZaveAudioError::buffer();
    return audio::AudioBuffer::make(format, std::uint32_t(frames));
}

ZaveAudioFormat mono(double sampleRate) {
    const auto format = audio::AudioFormat::standard(sampleRate, 1);
    if (!format)
        throw ZaveAudioError::buffer();
    return *format;
}

} // namespace zavepcm
