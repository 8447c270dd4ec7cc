/*
 * Stateless arithmetic for the scheduler: which layers sound, which frame a time falls on, what
 * the views show and how a gate's level moves.
 */
#include "Veltrane/Audio/ZaveSchedulerMath.h"

#include <algorithm>
#include <cmath>

namespace schedulermath {

bool audible(const VTMixer& mixer, VTLayerKind kind) noexcept {
    // The supported kinds apart from the keyboard are exactly the five timed layers.
    auto candidate = [](const VTAudioLayer& layer) {
        return std::find(layers.begin(), layers.end(), layer.kind) != layers.end();
    };
    // Only enabled timed layers count. A soloed layer that is also muted still silences the
    // others.
    bool solo = false;
    for (const auto& layer : mixer.layers)
        if (candidate(layer) && layer.enabled && layer.soloed)
            solo = true;
    for (const auto& layer : mixer.layers)
        if (layer.kind == kind && candidate(layer) && layer.enabled && !layer.muted && layer.level > 0 &&
            (!solo || layer.soloed))
            return true;
    return false;
}

std::int64_t frameAt(double sampleRate, double origin, double t) noexcept {
    // Rounds to the nearest frame: half a second after the origin at 48,000 Hz is frame 24,000,
    // and a time before the origin gives a negative one.
    return std::llround(sampleRate * (t - origin));
}

ZaveRhythmVisualState visualState(double heard, const std::optional<ZavePlaybackPlan::HarmonyPosition>& harmony,
                                  double bpm, const std::optional<StrumContact>& strum) noexcept {
    ZaveRhythmVisualState state;
    state.heardSeconds = heard;
    state.gridSeconds = 60.0 / bpm * 0.25;
    if (harmony) {
        state.masterPhase = harmony->grid;
        state.bar = harmony->bar;
        // Bar 5.5 gives 0.5 × 4 = beat 2.
        state.beat = std::min(3, int((harmony->bar - std::floor(harmony->bar)) * 4));
    }
    if (strum) {
        state.strumContactSeconds = strum->seconds;
        state.strumUp = strum->up;
    }
    return state;
}

double gateLevel(double level, bool open, double attack, double dt) noexcept {
    const double target = open ? 1.0 : 0.0001;
    // Opening takes a time constant of 2.5 ms at attack 0 and 87.5 ms at 100; closing takes 2.5 ms
    // whatever the attack. A negative step leaves the level unchanged.
    const double constant = open ? attack / 100.0 * 0.085 + 0.0025 : 0.0025;
    const double exponent = dt >= 0 ? -dt / constant : 0.0;
    return std::exp(exponent) * (level - target) + target;
}

} // namespace schedulermath
