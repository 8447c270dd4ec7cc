#pragma once

// The render-ahead scheduler's arithmetic, apart from its timing loop: which layers sound,
// how many frames a step renders, the keyboard gate's envelope and the visual state a
// position report carries. Pure functions: nothing here allocates, locks or reads a clock.

#include "Veltrane/Audio/ZavePlaybackPlan.h"
#include "Veltrane/Audio/ZaveRhythmVisualState.h"
#include "Veltrane/Model/VTMixer.h"

#include <array>
#include <cstdint>
#include <optional>

namespace schedulermath {

// Audio is queued this far ahead of the output.
inline constexpr double lookAhead = 0.3;
// The first block sounds this long after the pre-render has finished.
inline constexpr double startDelay = 0.08;
inline constexpr double feedInterval = 0.04;
inline constexpr double gateInterval = 0.005;
// Reports come at most this often.
inline constexpr double reportInterval = 0.035;
// The output may lag the host clock (or give no render time at all) this long before the
// run is called stalled.
inline constexpr double stallLimit = 0.5;
// A feed that wakes closer than this to the end of the queued audio is too late.
inline constexpr double underrunMargin = 0.005;

// The five timed layers in the order they are rendered and scheduled.
inline constexpr std::array<VTLayerKind, 5> layers{VTLayerKind::drums, VTLayerKind::click, VTLayerKind::drone,
                                                   VTLayerKind::progression, VTLayerKind::strum};

// Whether a layer kind sounds: some layer of that kind is enabled, not muted, above level 0
// and, while any layer other than the keyboard is enabled and soloed, soloed itself. The
// keyboard layer neither sounds here nor counts for solo.
bool audible(const VTMixer& mixer, VTLayerKind kind) noexcept;

// The frame reached at host time `t`: rounded from the time since the origin, so rounding
// never accumulates over a long run.
std::int64_t frameAt(double sampleRate, double origin, double t) noexcept;

// The visual state of a position report: the heard time, the harmony position (none: no
// place in the harmony), the tempo in force and the last heard strum contact.
struct StrumContact {
    double seconds = 0;
    bool up = false;
};
ZaveRhythmVisualState visualState(double heard, const std::optional<ZavePlaybackPlan::HarmonyPosition>& harmony,
                                  double bpm, const std::optional<StrumContact>& strum) noexcept;

// One step of the keyboard gate's envelope: from `level` toward fully open (1) or nearly
// closed (0.0001) over `dt` seconds. It opens with a time constant of 2.5 ms plus up to
// 85 ms by the gate's attack (0…100) and closes with 2.5 ms.
double gateLevel(double level, bool open, double attack, double dt) noexcept;

} // namespace schedulermath
