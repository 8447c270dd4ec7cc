/*
 * Converts between host time and ticks by searching the segments from newest to oldest, so the
 * latest one begun decides. This rests on setTempo() and prune() keeping them in order of time.
 */
#include "Veltrane/Audio/ZaveTransport.h"
#include "Veltrane/Model/VTTempoRange.h"

#include <algorithm>
#include <cmath>

namespace {

// Tempo changes come from the tempo control, a few a second at most, and prune() drops
// the ones older than a second: this keeps a run's changes within the reserved room.
constexpr std::size_t kTransportReservedSegments = 64;

} // namespace

ZaveTransport ZaveTransport::make(double seconds, double tick, double bpm) {
    ZaveTransport clock;
    clock.segments.reserve(kTransportReservedSegments);
    clock.segments.push_back({seconds, tick, bpm});
    return clock;
}

double ZaveTransport::tick(double s) const noexcept {
    if (segments.empty())
        return 0;
    const Segment* segment = &segments.front();
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        if (it->seconds <= s) {
            segment = &*it;
            break;
        }
    }
    return segment->tick + ticksPerSecond(segment->bpm) * std::max(s - segment->seconds, 0.0);
}

double ZaveTransport::seconds(double t) const noexcept {
    if (segments.empty())
        return 0;
    const Segment* segment = &segments.front();
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        if (it->tick <= t) {
            segment = &*it;
            break;
        }
    }
    // Not clamped, unlike tick(): a tick before the first segment gives an earlier time, at 120
    // bpm half a second for 960 ticks.
    return segment->seconds + (t - segment->tick) / ticksPerSecond(segment->bpm);
}

std::optional<double> ZaveTransport::bpm(double s) const noexcept {
    for (auto it = segments.rbegin(); it != segments.rend(); ++it)
        if (it->seconds <= s)
            return it->bpm;
    return std::nullopt;
}

void ZaveTransport::setTempo(double bpm, double s) {
    if (!VTTempoRange::contains(bpm) || !std::isfinite(s))
        return;
    if (segments.empty() || s < segments.front().seconds)
        return;
    // Read before the erase, while the old segments still define it: 120 bpm from tick 0 at 0 s,
    // changed at 2 s, starts the new segment at tick 3840.
    const double at = tick(s);
    std::erase_if(segments, [s](const Segment& segment) { return segment.seconds >= s; });
    segments.push_back({s, at, bpm});
}

void ZaveTransport::prune(double s) noexcept {
    auto last = segments.end();
    for (auto it = segments.begin(); it != segments.end(); ++it)
        if (it->seconds <= s)
            last = it;
    // The last segment begun by then stays, since it still gives the current tempo; when none has
    // begun, nothing is dropped.
    if (last != segments.end())
        segments.erase(segments.begin(), last);
}
