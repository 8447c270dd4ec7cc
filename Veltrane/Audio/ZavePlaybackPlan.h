#pragma once

// What the transport plays, in musical time: the percussion hits (drum kit and click), the
// bar windows the harmony layers count in, and the tick range that plays once or repeats.
// A value built on the main thread from the timeline, the loop and the groove, then copied
// to the scheduler, which reads it through the const members below; seconds come in only
// through the tempo map (ZaveTransport).

#include "Veltrane/Audio/ZavePercussionVoice.h"
#include "Veltrane/Model/VTMusicalTimeline.h"

#include <optional>
#include <vector>

struct ZaveGroove;

struct ZavePlaybackPlan {
    // One measure that starts inside the range.
    struct BarWindow {
        double start = 0;    // absolute tick of the measure's start
        double duration = 0; // the measure's length in ticks
        int gridStart = 0;   // grid steps in the windows before this one
        int grids = 0;       // grid steps in this measure (sixteenths; eighths in x/8)

        bool operator==(const BarWindow&) const = default;
    };

    // Where a tick falls for the harmony layers, counted from the start of the range.
    struct HarmonyPosition {
        double bar = 0;    // completed cycles × bars + the bar's index + the fraction elapsed
        double grid = 0;   // completed cycles × gridsPerCycle + the bar's gridStart + fraction × grids
        int gridIndex = 0; // the grid step inside the bar, at most gridCount − 1
        int gridCount = 0; // the bar's grids

        bool operator==(const HarmonyPosition&) const = default;
    };

    // Cycles of a repeating range one span may cover; a longer span yields nothing.
    static constexpr qint64 maximumCycles = 128;

    VTMusicalTimeline timeline;
    VTTickRange range;            // the loop's ticks, or the whole timeline
    bool repeats = false;         // a loop was given: the range repeats without end
    std::vector<ZaveScheduledHit> hits; // inside the range, by tick (see the builder)
    std::vector<BarWindow> bars;
    int gridsPerCycle = 0;

    bool operator==(const ZavePlaybackPlan&) const = default;

    // Builds the plan. Throws the timeline's and the loop's VTFidelityError, the groove's own
    // errors, ZaveGrooveError "Groove and playback timeline disagree" when the groove's timeline
    // is not this one, and the error of an event in an unknown measure. The tempo only sets
    // the flam's grace-note offset (28 ms).
    static ZavePlaybackPlan make(const VTMusicalTimeline& timeline, const std::optional<VTMeasureLoop>& loop,
                                 const ZaveGroove* groove, double tempo);

    // The hits with from ≤ tick < to, in absolute ticks (a repeating range unrolled), ordered
    // by cycle then plan order. Empty for a bound that is not finite, an empty span, or a span
    // that touches 128 cycles or more.
    std::vector<ZaveScheduledHit> events(double from, double to) const;
    // The same hits appended to `out`: allocates nothing while `out` has room.
    void appendEvents(double from, double to, std::vector<ZaveScheduledHit>& out) const;

    // The measure and tick inside it; none before the range, at or past a one-shot range's
    // end, or for a tick that is not finite. A repeating range wraps.
    std::optional<VTMusicalPosition> position(double tick) const noexcept;
    // The bar and grid position; none where position() has none, or without bar windows.
    std::optional<HarmonyPosition> harmonyPosition(double tick) const noexcept;
};
