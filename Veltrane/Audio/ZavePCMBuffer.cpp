#include "Veltrane/Audio/ZavePCMBuffer.h"

#include "Veltrane/Audio/ZaveAudioError.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

std::optional<ZaveAudioFormat> ZaveAudioFormat::standard(double sampleRate, int channelCount) {
    if (!std::isfinite(sampleRate) || sampleRate <= 0 || channelCount < 1 || channelCount > 2)
        return std::nullopt;
    return ZaveAudioFormat{sampleRate, channelCount};
}

namespace zavepcm {

ZavePCMBuffer make(const ZaveAudioFormat& format, qint64 frames) {
    if (!ZaveAudioFormat::standard(format.sampleRate, format.channelCount) || frames < 0 ||
        frames > qint64(std::numeric_limits<std::uint32_t>::max()))
        throw ZaveAudioError::buffer();
    ZavePCMBuffer buffer;
    buffer.sampleRate = format.sampleRate;
    try {
        buffer.channels.assign(size_t(format.channelCount), std::vector<float>(size_t(frames), 0.0f));
    } catch (const std::bad_alloc&) {
        throw ZaveAudioError::buffer();
    }
    return buffer;
}

} // namespace zavepcm
