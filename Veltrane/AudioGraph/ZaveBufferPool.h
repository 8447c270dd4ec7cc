#pragma once

// Buffers for one player, used again once the player has let go of them, so a long run of
// equal-sized steps allocates nothing after its first few. A buffer is free when the pool
// holds the only reference: a player keeps one for as long as the buffer is queued or
// playing. Used from one thread at a time (the one that schedules on the player).

#include "Veltrane/AudioGraph/AudioBuffer.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZaveBufferPool {
public:
    // `format`: every buffer's; `typicalFrames`: the capacity new buffers get at least.
    ZaveBufferPool(const audio::AudioFormat& format, std::uint32_t typicalFrames);

    // A buffer of exactly `frames` frames. Its samples are whatever was last written unless
    // `zeroed`. Throws ZaveAudioError::buffer when memory cannot be had.
    std::shared_ptr<audio::AudioBuffer> take(std::uint32_t frames, bool zeroed);

    std::size_t size() const { return m_buffers.size(); }

private:
    audio::AudioFormat m_format;
    std::uint32_t m_typicalFrames;
    std::vector<std::shared_ptr<audio::AudioBuffer>> m_buffers;
};
