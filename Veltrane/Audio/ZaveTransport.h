#pragma once

// The tempo map of one transport run: from each segment's host time on, ticks advance at
// its tempo (960 ticks to a quarter note). A tempo change starts a new segment at the tick
// the map has reached by then, so the musical position never jumps. Nothing here allocates
// except a tempo change beyond the room make() reserves.

#include <optional>
#include <vector>

struct ZaveTransport {
    struct Segment {
        double seconds = 0; // host time at which the segment begins
        double tick = 0;    // the musical tick at that moment
        double bpm = 120;

        bool operator==(const Segment&) const = default;
    };

    std::vector<Segment> segments; // increasing seconds; never empty while a run plays

    bool operator==(const ZaveTransport&) const = default;

    // A map with one segment, and room for the tempo changes of a run.
    static ZaveTransport make(double seconds, double tick, double bpm);

    // The tick at host time `seconds`: from the last segment that has begun by then (the
    // first one before any has), never running backwards before the first segment.
    double tick(double seconds) const noexcept;
    // The host time at which `tick` sounds: from the last segment that has reached it by
    // then (the first one before any has).
    double seconds(double tick) const noexcept;
    // The tempo of the last segment begun by `seconds`; none before the first.
    std::optional<double> bpm(double seconds) const noexcept;

    // A new tempo from host time `seconds` on: ignored outside 30…240 bpm or not finite, and
    // when dated before the first segment; segments at or after that time are replaced.
    void setTempo(double bpm, double seconds);
    // Drops the segments that ended before `seconds`: tick() at that time or later is unchanged.
    void prune(double seconds) noexcept;

    // Ticks per second at a tempo.
    static constexpr double ticksPerSecond(double bpm) { return bpm * 960 / 60; }
};
