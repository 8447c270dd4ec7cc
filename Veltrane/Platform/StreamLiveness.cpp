#include "Veltrane/Platform/StreamLiveness.h"

#include <algorithm>

namespace platform {

StreamLiveness::State StreamLiveness::judge(Duration now, std::uint64_t callbacks) {
    if (callbacks != m_seen) {
        // A pause before the first block is start-up, not the stream's rhythm.
        if (m_delivered)
            m_longestGap = std::max(m_longestGap, now - m_lastProgress);
        m_seen = callbacks;
        m_lastProgress = now;
        m_delivered = true;
    }
    if (now - m_started < startGrace)
        return State::starting;
    return now - m_lastProgress > allowedSilence() ? State::lost : State::running;
}

StreamLiveness::Duration StreamLiveness::allowedSilence() const {
    return std::max(m_silenceLimit, m_longestGap + m_longestGap / 2);
}

} // namespace platform
