#pragma once

// Whether a running stream still delivers, judged fairly: a new stream is never called dead
// while it is starting (sound servers may hold a fresh stream a second or two before its
// blocks flow), and a stream that has shown it delivers in bursts is not called dead for a
// pause no longer than its bursts have taken. Plain arithmetic on the caller's clock, so the
// same judgement serves the device monitors and tests on virtual time.

#include "Common/Clock.h"

#include <cstdint>

namespace platform {

class StreamLiveness {
public:
    using Duration = common::Clock::Duration;

    // However long a stream takes to come up, it is not judged before this.
    static constexpr Duration startGrace = std::chrono::seconds(4);
    // Once started, a stream whose blocks came steadily is lost after this long without one
    // (a device's blocks come every few milliseconds).
    static constexpr Duration deviceSilence = std::chrono::milliseconds(300);

    enum class State { starting, running, lost };

    // `silenceLimit`: the pause after which a steady stream is lost.
    explicit StreamLiveness(Duration startedAt, Duration silenceLimit = deviceSilence)
        : m_started(startedAt), m_lastProgress(startedAt), m_silenceLimit(silenceLimit) {}

    // `callbacks`: how many blocks the stream has delivered so far (it only grows).
    State judge(Duration now, std::uint64_t callbacks);

    // The longest pause a stream that still runs may take now: the silence limit, or half as
    // long again as the longest pause the stream has already recovered from.
    Duration allowedSilence() const;

private:
    Duration m_started;
    Duration m_lastProgress;
    Duration m_silenceLimit;
    Duration m_longestGap{0};
    std::uint64_t m_seen = 0;
    bool m_delivered = false;
};

} // namespace platform
