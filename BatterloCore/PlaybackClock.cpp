/*
 * Keeps a short history of rendered blocks and finds the musical position of a frame by searching
 * it from newest to oldest. Tempo and meter are tidied as a block comes in, so the lookup can
 * divide by them freely.
 */
#include "BatterloCore/PlaybackClock.h"

#include <cmath>

namespace batterlo {

void PlaybackClock::append(qint64 frame, qint64 count, double quarter, const Groove& groove) {
    double tempo = groove.tempo;
    // Not-a-number needs its own test, as it would pass through the min and max below unchanged.
    if (std::isnan(tempo))
        tempo = Groove::minimumTempo;
    tempo = std::min(std::max(tempo, Groove::minimumTempo), Groove::maximumTempo);
    const qint64 beats = groove.beats < 2 ? 1 : groove.beats;
    const qint64 denominator = groove.denominator < 2 ? 1 : groove.denominator;
    m_blocks.push_back({frame, count, quarter, tempo, beats, denominator});
    if (m_blocks.size() > size_t(kMaxBlocks))
        m_blocks.erase(m_blocks.begin(), m_blocks.end() - kMaxBlocks);
}

std::optional<PlaybackClock::Position> PlaybackClock::position(qint64 frame) const {
    for (auto it = m_blocks.rbegin(); it != m_blocks.rend(); ++it) {
        // The difference of two 64-bit frames may not fit 64 bits.
        const __int128 offset = __int128(frame) - it->frame;
        if (offset < 0 || offset >= it->count)
            continue;
        // 48000 frames × 60 s: at tempo 120, 24000 frames make one quarter.
        const double quarter = it->quarter + double(offset) * it->tempo / 2880000.0;
        const double v = double(it->denominator) * quarter * 0.25;
        const double whole = std::floor(v);
        // fmod keeps the dividend's sign, like integer remainder, and never overflows.
        const double beat = std::fmod(whole, double(it->beats));
        return Position{quarter, std::isfinite(beat) ? qint64(beat) : 0, v - whole};
    }
    return std::nullopt;
}

} // namespace batterlo
