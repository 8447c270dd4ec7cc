#pragma once

// The tempo map of one transport run: from each segment's host time on, ticks advance at
// its tempo (960 ticks to a quarter note).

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
};
