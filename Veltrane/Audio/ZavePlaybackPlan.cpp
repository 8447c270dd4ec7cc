/*
 * Turns a timeline into a flat list of scheduled hits and answers questions about it by tick. The
 * builder fixes the tick range first, then adds the drum hits, the clicks and the bar windows that
 * fall inside it, and sorts the hits last. The queries read those results without changing them.
 * For a repeating range the hits are stored for one cycle only: the hit query shifts them by whole
 * cycles, and the two position queries fold the tick back into the range instead. Ranges are
 * half-open throughout, so a hit on the upper bound belongs to what follows.
 */
#include "Veltrane/Audio/ZavePlaybackPlan.h"

#include "Veltrane/Drums/ZaveGroove.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace playbackplan {

// Hits at one tick sound in the order of their voices' names as text (accentedClick, click,
// crash, cross, floor, hat, kick, openHat, rack, ride, snare), whatever order made them.
int tieRank(ZavePercussionVoice voice) {
    // Sorted once, on the first call, and then only indexed. The lookup needs the enum's values to
    // run from 0 to size − 1 without gaps. By the names listed above, kick gets rank 6 and snare
    // 10.
    static const std::array<int, percussionvoice::allCases.size()> ranks = [] {
        std::array<int, percussionvoice::allCases.size()> r{};
        auto byName = percussionvoice::allCases;
        std::sort(byName.begin(), byName.end(), [](ZavePercussionVoice a, ZavePercussionVoice b) {
            return percussionvoice::rawValue(a) < percussionvoice::rawValue(b);
        });
        for (size_t i = 0; i < byName.size(); ++i)
            r[size_t(byName[i])] = int(i);
        return r;
    }();
    return ranks[size_t(voice)];
}

// 28 ms of the tempo, in ticks: how early a flam's grace note falls.
double flamOffset(double tempo) { return tempo * double(kTicksPerQuarterNote) / 60 * 0.028; }

} // namespace playbackplan

ZavePlaybackPlan ZavePlaybackPlan::make(const VTMusicalTimeline& timeline, const std::optional<VTMeasureLoop>& loop,
                                        const ZaveGroove* groove, double tempo) {
    // Comes before any tick is computed, since everything below relies on the measures and meters.
    timeline.validate();
    // Every edit while playing comes through here: the groove is read against the timeline
    // in place, and only a disagreement builds its own timeline (for the errors that raises).
    if (groove && !groove->makesTimeline(timeline)) {
        const VTMusicalTimeline own = groove->timeline();
        if (!(own == timeline))
            throw ZaveGrooveError::invalid(QStringLiteral("Groove and playback timeline disagree"));
    }

    ZavePlaybackPlan plan;
    plan.timeline = timeline;
    if (loop) {
        plan.range = loop->tickRange(timeline);
        plan.repeats = true;
    } else {
        plan.range = {0, timeline.durationTicks()};
        plan.repeats = false;
    }
    const double lower = double(plan.range.lower);
    const double upper = double(plan.range.upper);
    // At 120 bpm this is 120 / 60 × 0.028 = 0.056 of a quarter note; it grows with the tempo
    // because the time stays fixed while the ticks pass faster.
    const double flam = playbackplan::flamOffset(tempo);
    std::optional<ZaveGroove::TickPlacer> placed;
    if (groove)
        placed.emplace(*groove, timeline);
    // Room for every event and every beat's click; only flams' grace notes may grow it.
    size_t beats = 0;
    // A measure yields one click per beat, the accented one included. The floor at 0 keeps a
    // negative numerator from turning into a huge unsigned count.
    for (const VTMeasure& measure : timeline.measures)
        beats += size_t(std::max<qint64>(measure.meter.numerator, 0));
    plan.hits.reserve(timeline.events.size() + beats);

    for (const VTTimelineEvent& event : timeline.events) {
        if (event.consumer != VTTimelineConsumer::drums)
            continue;
        // An event without a grid hit, or whose drum and articulation have no voice, is skipped
        // silently rather than failing the whole plan.
        const auto hit = ZaveGroove::gridHit(event.contentReference);
        if (!hit)
            continue;
        const auto voice = percussionvoice::groove(hit->first, hit->second);
        if (!voice)
            continue;
        const double tick = placed ? (*placed)(event) : double(timeline.absoluteTick(event.position));
        // Written as a negated test so that a tick that is not a number is dropped too.
        if (!(lower <= tick && tick < upper))
            continue;
        // The grace note is held at the range's start, so a flam on the first tick has both
        // strokes there instead of losing one. It is pushed before the main stroke, and the stable
        // sort keeps that order when tick and voice are equal.
        if (hit->second == ZaveArticulation::flam)
            plan.hits.push_back({std::max(lower, tick - flam), *voice, 0.55});
        plan.hits.push_back({tick, *voice, percussionvoice::gain(hit->second)});
    }

    qint64 start = 0;
    int grids = 0;
    for (const VTMeasure& measure : timeline.measures) {
        const qint64 beat = kTicksPerWholeNote / measure.meter.denominator;
        const qint64 length = measure.meter.numerator * beat;
        const auto inRange = [&](qint64 t) { return plan.range.lower <= t && t < plan.range.upper; };
        // Only a measure whose start lies in the range gets a window and an accent. A range that
        // begins inside a measure has no window for that part.
        if (inRange(start)) {
            // 4/4 gives 4 × 4 = 16 steps and 6/8 gives 6 × 2 = 12. With these two bars in turn,
            // the grid starts are 0 and 16 and the cycle has 28 steps.
            const int count = int(measure.meter.numerator * (measure.meter.denominator == 8 ? 2 : 4));
            plan.bars.push_back({double(start), double(length), grids, count});
            grids += count;
            plan.hits.push_back({double(start), ZavePercussionVoice::accentedClick, 1.0});
        }
        // Beat 0 is the accented click above. The others are tested one by one, so a range that
        // cuts a measure keeps the clicks inside it.
        for (qint64 i = 1; i < measure.meter.numerator; ++i)
            if (inRange(start + i * beat))
                plan.hits.push_back({double(start + i * beat), ZavePercussionVoice::click, 1.0});
        start += length;
    }
    plan.gridsPerCycle = grids;

    // Must be stable: hits equal in tick and voice keep the order in which they were pushed.
    std::stable_sort(plan.hits.begin(), plan.hits.end(), [](const ZaveScheduledHit& a, const ZaveScheduledHit& b) {
        if (a.tick != b.tick)
            return a.tick < b.tick;
        return playbackplan::tieRank(a.voice) < playbackplan::tieRank(b.voice);
    });
    return plan;
}

std::vector<ZaveScheduledHit> ZavePlaybackPlan::events(double from, double to) const {
    std::vector<ZaveScheduledHit> out;
    appendEvents(from, to, out);
    return out;
}

// Since the start is included and the end is not, consecutive spans that share a bound neither
// repeat nor lose a hit there. Existing contents of the output are kept.
void ZavePlaybackPlan::appendEvents(double a, double b, std::vector<ZaveScheduledHit>& out) const {
    if (!std::isfinite(a) || !std::isfinite(b) || a >= b)
        return;
    if (!repeats) {
        for (const ZaveScheduledHit& hit : hits)
            if (a <= hit.tick && hit.tick < b)
                out.push_back(hit);
        return;
    }
    const double lower = double(range.lower);
    const double cycle = double(range.upper - range.lower);
    if (cycle <= 0)
        return;
    // Finds the cycles the span touches, never one before the first. With a range of 0 to 1920, a
    // span from 1900 to 2000 touches cycles 0 and 1, and a hit at tick 10 is found as 10 + 1920 =
    // 1930.
    const double first = std::max(0.0, std::floor((a - lower) / cycle));
    const double last = std::max(first, std::floor((b - lower) / cycle));
    if (last - first >= double(maximumCycles))
        return;
    for (double k = first; k <= last; ++k) {
        for (const ZaveScheduledHit& hit : hits) {
            const double shifted = hit.tick + k * cycle;
            if (a <= shifted && shifted < b)
                out.push_back({shifted, hit.voice, hit.gain});
        }
    }
}

std::optional<VTMusicalPosition> ZavePlaybackPlan::position(double x) const noexcept {
    if (!std::isfinite(x) || x < double(range.lower))
        return std::nullopt;
    qint64 t = 0;
    if (repeats) {
        const qint64 cycle = range.upper - range.lower;
        if (cycle <= 0)
            return std::nullopt;
        // With a range of 960 to 4800 the cycle is 3840, so tick 5760 becomes 960 + (4800 mod
        // 3840) = 1920.
        t = range.lower + qint64(std::fmod(std::max(x - double(range.lower), 0.0), double(cycle)));
    } else {
        if (x >= double(range.upper))
            return std::nullopt;
        t = qint64(x);
    }
    qint64 start = 0;
    for (const VTMeasure& measure : timeline.measures) {
        const qint64 end = start + measure.meter.lengthTicks();
        // The comparison is strict, so a tick exactly on a barline belongs to the measure that
        // starts there.
        if (end > t)
            return VTMusicalPosition{measure.id, t - start};
        start = end;
    }
    return std::nullopt;
}

std::optional<ZavePlaybackPlan::HarmonyPosition> ZavePlaybackPlan::harmonyPosition(double x) const noexcept {
    const double lower = double(range.lower);
    if (!std::isfinite(x) || x < lower || bars.empty())
        return std::nullopt;
    double cycles = 0;
    double e = 0;
    if (repeats) {
        const double cycle = double(range.upper - range.lower);
        if (cycle <= 0)
            return std::nullopt;
        cycles = std::floor((x - lower) / cycle);
        e = std::fmod(x - lower, cycle);
    } else {
        if (x >= double(range.upper))
            return std::nullopt;
        e = x - lower;
    }
    const double at = lower + e;
    // Searched from the back, because the windows are in ascending order and the last one to have
    // started is the one that holds the tick.
    for (size_t i = bars.size(); i-- > 0;) {
        const BarWindow& window = bars[i];
        if (window.start > at)
            continue;
        const double fraction = window.duration > 0 ? std::clamp((at - window.start) / window.duration, 0.0, 1.0) : 0.0;
        HarmonyPosition p;
        // In a cycle of two 16-step bars, halfway through the second bar after two full cycles,
        // bar is 2 × 2 + 1 + 0.5 = 5.5 and grid is 2 × 32 + 16 + 8 = 88.
        p.bar = cycles * double(bars.size()) + double(i) + fraction;
        p.grid = cycles * double(gridsPerCycle) + double(window.gridStart) + fraction * double(window.grids);
        // A fraction of 1 would otherwise give an index one past the bar's last step.
        p.gridIndex = std::min(int(std::floor(fraction * double(window.grids))), window.grids - 1);
        p.gridCount = window.grids;
        return p;
    }
    // Reached when the tick lies before the first window, as in a range that begins inside a
    // measure.
    return std::nullopt;
}
