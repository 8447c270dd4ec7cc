#pragma once

// Maps output frames of audio rendered ahead in blocks back to the music: quarter-note
// position, beat of the bar and fraction of that beat. 48000 frames per second.

#include "BatterloCore/Groove.h"

#include <optional>
#include <vector>

namespace batterlo {

class PlaybackClock {
public:
    struct Position {
        double quarter = 0;
        qint64 beat = 0;     // in the meter's note values, from 0
        double fraction = 0; // 0 ≤ fraction < 1

        bool operator==(const Position&) const = default;
    };

    static constexpr int kMaxBlocks = 32;

    // Records one rendered block; only the newest 32 are kept.
    void append(qint64 frame, qint64 count, double quarter, const Groove& groove);
    // The position of an output frame, from the newest kept block that holds it.
    std::optional<Position> position(qint64 frame) const;

private:
    struct Block {
        qint64 frame;
        qint64 count;
        double quarter;
        double tempo;
        qint64 beats;
        qint64 denominator;
    };
    std::vector<Block> m_blocks; // oldest first
};

} // namespace batterlo
