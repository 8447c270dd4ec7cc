#include "Veltrane/AudioGraph/ZaveBufferPool.h"

#include <algorithm>

namespace {

// Room for the buffers a player holds at once (0.3 s of 40 ms steps, with slack), so the
// list itself never grows while playing.
constexpr std::size_t kBufferPoolRoom = 32;

} // namespace

ZaveBufferPool::ZaveBufferPool(const audio::AudioFormat& format, std::uint32_t typicalFrames)
    : m_format(format), m_typicalFrames(typicalFrames) {
    m_buffers.reserve(kBufferPoolRoom);
}

std::shared_ptr<audio::AudioBuffer> ZaveBufferPool::take(std::uint32_t frames, bool zeroed) {
    std::shared_ptr<audio::AudioBuffer>* tooSmall = nullptr;
    for (auto& buffer : m_buffers) {
        if (buffer.use_count() != 1)
            continue;
        if (buffer->frameCapacity() < frames) {
            tooSmall = &buffer;
            continue;
        }
        buffer->setFrameLength(frames);
        if (zeroed)
            for (int c = 0; c < m_format.channels; ++c)
                std::fill_n(buffer->channel(c), frames, 0.0f);
        return buffer;
    }
    auto made = audio::AudioBuffer::make(m_format, std::max(frames, m_typicalFrames));
    made->setFrameLength(frames);
    if (tooSmall)
        *tooSmall = made;
    else
        m_buffers.push_back(made);
    return made;
}
