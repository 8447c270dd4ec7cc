#include "Veltrane/Platform/StreamLiveness.h"

#include <algorithm>

namespace platform {

StreamLiveness::State StreamLiveness::judge(Duration now, std::uint64_t callbacks, std::uint64_t underruns) {
    const bool called = callbacks != m_seen;
    if (called && !m_delivered)
        m_cleanSince = now;
    if (underruns != m_underruns) {
        m_underruns = underruns;
        m_cleanSince = now;
    } else if (called && now - m_cleanSince >= steadyPlay) {
        m_lastPlayed = now;
        m_played = true;
    }
    if (called) {
        // A pause before the first block is start-up, not the stream's rhythm.
        if (m_delivered)
            m_longestGap = std::max(m_longestGap, now - m_lastProgress);
        m_seen = callbacks;
        m_lastProgress = now;
        m_delivered = true;
    }
    // A stream that has played steadily is past its start.
    if (now - m_started < startGrace && !(m_startEndsOnPlay && m_played))
        return State::starting;
    if (now - m_lastProgress > allowedSilence())
        return State::lost;
    return now - m_lastPlayed > std::max(playedSilence, allowedSilence()) ? State::silent : State::running;
}

StreamLiveness::Duration StreamLiveness::allowedSilence() const {
    return std::max(m_silenceLimit, m_longestGap + m_longestGap / 2);
}

} // namespace platform
