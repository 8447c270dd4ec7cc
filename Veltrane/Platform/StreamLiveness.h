#pragma once

// Whether a running stream still delivers, judged fairly: a new stream is never called dead
// while it is starting (sound servers may hold a fresh stream a second or two before its
// blocks flow), and a stream that has shown it delivers in bursts is not called dead for a
// pause no longer than its bursts have taken. A stream that calls back but keeps running dry
// (the device's own underruns, each one a stretch of silence at the speakers and, on a sound
// server, often a stream made anew) has not played either: it plays only once it has gone a
// while without one. Plain arithmetic on the caller's clock, so the same judgement serves the
// device monitors and tests on virtual time.

#include "Common/Clock.h"

#include <cstdint>

namespace platform {

class StreamLiveness {
public:
    using Duration = common::Clock::Duration;

    // However long a stream takes to come up, it is not judged before this (an output, not
    // once it has played steadily).
    static constexpr Duration startGrace = std::chrono::seconds(4);
    // Once started, a stream whose blocks came steadily is lost after this long without one
    // (a device's blocks come every few milliseconds).
    static constexpr Duration deviceSilence = std::chrono::milliseconds(300);
    // A stream plays once it has called back this long without running dry...
    static constexpr Duration steadyPlay = std::chrono::milliseconds(200);
    // ...and once started it is silent after this long without playing (or longer, for a
    // stream that delivers in bursts).
    static constexpr Duration playedSilence = std::chrono::seconds(1);

    // lost: no blocks any more; silent: blocks, but the device keeps running dry.
    enum class State { starting, running, lost, silent };

    // `silenceLimit`: the pause after which a steady stream is lost.
    explicit StreamLiveness(Duration startedAt, Duration silenceLimit = deviceSilence)
        : m_started(startedAt), m_lastProgress(startedAt), m_silenceLimit(silenceLimit), m_cleanSince(startedAt),
          m_lastPlayed(startedAt) {}

    // An output's judgement: its start is over once it has played steadily, so that one that
    // then falls silent is not given the rest of the start's grace.
    static StreamLiveness forOutput(Duration startedAt) {
        StreamLiveness liveness(startedAt);
        liveness.m_startEndsOnPlay = true;
        return liveness;
    }

    // `callbacks`: how many blocks the stream has delivered so far; `underruns`: how many
    // times the device ran dry so far (both only grow).
    State judge(Duration now, std::uint64_t callbacks, std::uint64_t underruns = 0);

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
    Duration m_cleanSince;
    Duration m_lastPlayed;
    std::uint64_t m_underruns = 0;
    bool m_played = false;
    bool m_startEndsOnPlay = false;
};

} // namespace platform
