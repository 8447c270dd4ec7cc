#include "Veltrane/Platform/AudioDevice.h"

#include <algorithm>
#include <cmath>

namespace platform {

void AudioDevice::setFailureHandler(FailureHandler handler) {
    std::lock_guard lock(m_handlerLock);
    m_failure = std::move(handler);
}

void AudioDevice::reportFailure(const QString& reason) {
    FailureHandler handler;
    {
        std::lock_guard lock(m_handlerLock);
        handler = m_failure;
    }
    if (handler)
        handler(reason);
}

int blockFramesFor(double ioBufferSeconds, double sampleRate) {
    if (!std::isfinite(ioBufferSeconds) || ioBufferSeconds <= 0 || !std::isfinite(sampleRate) || sampleRate <= 0)
        return 240;
    return int(std::clamp(std::lround(ioBufferSeconds * sampleRate), 16L, 4096L));
}

} // namespace platform
