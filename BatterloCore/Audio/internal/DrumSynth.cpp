/*
 * Turns drum recipes into samples at a fixed 48000 Hz. recipe and auxiliaryRecipe supply lists of
 * layers, recipeLength supplies an optional cut, and renderLayers sums the layers into one channel
 * and fades its end. A layer runs from source through optional filters to a decay envelope. Noise
 * layers take their draws from one generator in list order, so adding, removing or lengthening one
 * changes the noise of those after it.
 */
#include "BatterloCore/Audio/internal/DrumSynth.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>

namespace batterlo::drumsynth {

namespace {

constexpr double kRate = 48000;

// The values fill Layer by position, so reordering its fields would silently swap numbers here and
// in noise. The closing zeros leave the low-pass and quantising off.
Layer osc(const char* wave, double from, double to, double duration, double level, double highpass = 0) {
    return Layer{"osc", from, to, duration, level, wave, highpass, 0, 0};
}

// The sweep and the wave name are not read for noise, but they still take part in comparing
// layers.
Layer noise(double duration, double level, double highpass, double lowpass, int quant = 0) {
    return Layer{"noise", 0, 0, duration, level, "sine", highpass, lowpass, quant};
}

// Built on first use and then shared. In the analog808 hats, ride and crash each square outlasts
// the one before by 3.5% of the first duration, as in 0.065, 0.067275, 0.06955, so the last layer
// sets the voice length.
const std::map<QString, std::vector<Layer>>& recipes() {
    static const std::map<QString, std::vector<Layer>> table = {
        {"studio:kick", {osc("sine", 118, 56, 0.19, 0.304), osc("sine", 52, 52, 0.17, 0.176)}},
        {"studio:snare", {noise(0.12, 0.32, 700, 0), osc("triangle", 190, 190, 0.08, 0.1344)}},
        {"studio:cross", {osc("square", 1180, 1180, 0.045, 0.18)}},
        {"studio:rack", {osc("triangle", 190, 155, 0.18, 0.32)}},
        {"studio:floor", {osc("triangle", 128, 102, 0.24, 0.32)}},
        {"studio:hatClosed", {noise(0.055, 0.144, 6500, 0)}},
        {"studio:hatOpen", {noise(0.4, 0.144, 5000, 0)}},
        {"studio:ride", {noise(0.16, 0.096, 4200, 0)}},
        {"studio:crash", {noise(0.5, 0.16, 2600, 0)}},

        {"analog808:kick", {osc("sine", 170, 48, 0.34, 0.425), osc("sine", 56, 43, 0.5, 0.187)}},
        {"analog808:snare",
         {noise(0.16, 0.255, 1100, 9500), osc("triangle", 185, 185, 0.11, 0.1564),
          osc("triangle", 330, 330, 0.08, 0.0782)}},
        {"analog808:cross", {osc("square", 1550, 1550, 0.035, 0.17)}},
        {"analog808:rack", {osc("sine", 210, 145, 0.3, 0.289)}},
        {"analog808:floor", {osc("sine", 145, 92, 0.36, 0.306)}},
        {"analog808:hatClosed",
         {osc("square", 430, 430, 0.065, 0.0429474, 4500), osc("square", 589.1, 589.1, 0.067275, 0.0429474, 4500),
          osc("square", 743.9, 743.9, 0.06955, 0.0313846, 4500), osc("square", 907.3, 907.3, 0.071825, 0.0313846, 4500),
          osc("square", 1156.7, 1156.7, 0.0741, 0.0313846, 4500),
          osc("square", 1371.7, 1371.7, 0.076375, 0.0313846, 4500)}},
        {"analog808:hatOpen",
         {osc("square", 430, 430, 0.46, 0.0429474, 4500), osc("square", 589.1, 589.1, 0.4761, 0.0429474, 4500),
          osc("square", 743.9, 743.9, 0.4922, 0.0313846, 4500), osc("square", 907.3, 907.3, 0.5083, 0.0313846, 4500),
          osc("square", 1156.7, 1156.7, 0.5244, 0.0313846, 4500),
          osc("square", 1371.7, 1371.7, 0.5405, 0.0313846, 4500)}},
        {"analog808:ride",
         {osc("square", 510, 510, 0.24, 0.0429474, 4500), osc("square", 698.7, 698.7, 0.2484, 0.0429474, 4500),
          osc("square", 882.3, 882.3, 0.2568, 0.0313846, 4500), osc("square", 1076.1, 1076.1, 0.2652, 0.0313846, 4500),
          osc("square", 1371.9, 1371.9, 0.2736, 0.0313846, 4500),
          osc("square", 1626.9, 1626.9, 0.282, 0.0313846, 4500)}},
        {"analog808:crash",
         {osc("square", 430, 430, 0.72, 0.0671053, 4500), osc("square", 589.1, 589.1, 0.7452, 0.0671053, 4500),
          osc("square", 743.9, 743.9, 0.7704, 0.0490385, 4500), osc("square", 907.3, 907.3, 0.7956, 0.0490385, 4500),
          osc("square", 1156.7, 1156.7, 0.8208, 0.0490385, 4500),
          osc("square", 1371.7, 1371.7, 0.846, 0.0490385, 4500)}},

        {"rhythm78:kick", {osc("sine", 104, 61, 0.15, 0.27), noise(0.025, 0.054, 0, 1800)}},
        {"rhythm78:snare", {noise(0.095, 0.174, 1200, 7200), osc("square", 235, 235, 0.055, 0.084)}},
        {"rhythm78:cross", {noise(0.028, 0.135, 1400, 5500)}},
        {"rhythm78:rack", {osc("triangle", 248, 188, 0.14, 0.204)}},
        {"rhythm78:floor", {osc("triangle", 174, 126, 0.18, 0.21)}},
        {"rhythm78:hatClosed", {noise(0.045, 0.096, 6100, 11800)}},
        {"rhythm78:hatOpen", {noise(0.25, 0.096, 6100, 11800)}},
        {"rhythm78:ride", {noise(0.12, 0.096, 5200, 11800), osc("square", 7100, 7100, 0.055, 0.024)}},
        {"rhythm78:crash", {noise(0.34, 0.096, 6100, 11800)}},

        {"earlyDigital:kick", {osc("sine", 122, 58, 0.17, 0.34), noise(0.035, 0.0442, 0, 1700, 10)}},
        {"earlyDigital:snare", {noise(0.18, 0.2788, 800, 9800, 7), osc("triangle", 205, 205, 0.095, 0.0918)}},
        {"earlyDigital:cross", {noise(0.035, 0.1972, 1500, 6500, 8)}},
        {"earlyDigital:rack", {osc("triangle", 232, 173, 0.22, 0.2788)}},
        {"earlyDigital:floor", {osc("triangle", 158, 112, 0.27, 0.2924)}},
        {"earlyDigital:hatClosed", {noise(0.055, 0.1496, 5700, 0, 6)}},
        {"earlyDigital:hatOpen", {noise(0.38, 0.1496, 5700, 0, 6)}},
        {"earlyDigital:ride", {noise(0.2, 0.1496, 4300, 0, 6)}},
        {"earlyDigital:crash", {noise(0.58, 0.1496, 5700, 0, 6)}},
    };
    return table;
}

// Audio EQ Cookbook high- or low-pass with Q = 1/√2.
synth::Biquad layerPass(double cutoff, bool highpass) {
    // The upper bound stays below half the sample rate, 24000, which keeps w under π and alpha
    // positive. A cutoff of 30000 is treated as 22080.
    const double f = std::clamp(cutoff, 20.0, 22080.0);
    const double w = 2 * std::numbers::pi * f / kRate;
    const double cosw = std::cos(w);
    // The cookbook's sin(w) / (2Q) becomes a division by √2 at this Q.
    const double alpha = std::sin(w) / 1.41421356;
    const double a0 = 1 + alpha;
    synth::Biquad q;
    // The coefficients are stored already divided by a0, as Biquad expects. The high-pass
    // feedforward terms sum to zero and so block a constant input; the low-pass passes it with
    // gain 1.
    if (highpass) {
        q.b0 = (1 + cosw) / 2 / a0;
        q.b1 = -(1 + cosw) / a0;
    } else {
        q.b0 = (1 - cosw) / 2 / a0;
        q.b1 = (1 - cosw) / a0;
    }
    q.b2 = q.b0;
    q.a1 = -2 * cosw / a0;
    q.a2 = (1 - alpha) / a0;
    return q;
}

} // namespace

double HeldNoise::value(NoiseGenerator& generator, int sample) {
    if (quant <= 0)
        return generator.draw();
    // With quant 5 a draw happens at samples 0, 5, 10 and so on, which also uses up fewer
    // generator steps. A draw of 0.3 becomes round(2.4) / 8 = 0.25. Counting must start at 0 for
    // each layer, or the first samples would repeat the initial zero.
    if (sample % quant == 0)
        held = std::round(generator.draw() * 8) * 0.125;
    return held;
}

std::vector<Layer> recipe(const QString& key) {
    // The caller gets a copy and may change it without touching the shared table.
    const auto& table = recipes();
    if (auto it = table.find(key); it != table.end())
        return it->second;
    return {};
}

std::vector<Layer> auxiliaryRecipe(DrumRole role) {
    switch (role) {
    case DrumRole::percussion:
        return {noise(0.11, 0.13, 700, 5200)};
    case DrumRole::tambourine:
        return {noise(0.22, 0.11, 4800, 0)};
    case DrumRole::clap:
        return {noise(0.16, 0.16, 1100, 8500, 5)};
    case DrumRole::cowbell:
        return {osc("square", 540, 540, 0.18, 0.09), osc("square", 800, 800, 0.16, 0.06)};
    // The remaining roles have their layers in the kit table, keyed by kit.
    default:
        return {};
    }
}

std::optional<double> recipeLength(const QString& key) {
    if (key == QLatin1String("analog808:kick"))
        return 0.34;
    return std::nullopt;
}

std::vector<float> renderLayers(const std::vector<Layer>& layers, std::optional<double> length_) {
    // Recipes hold only short positive durations; anything odd is bounded to one minute.
    constexpr double kMaxFrames = 60 * kRate;
    double frames = 4800;
    // A given length wins over the layers, even over an empty list.
    if (length_) {
        frames = std::ceil(*length_ * kRate);
    } else if (!layers.empty()) {
        double longest = 0;
        // The argument order matters: std::max keeps its first argument when the second is NaN, so
        // a NaN duration is ignored.
        for (const auto& layer : layers)
            longest = std::max(longest, layer.duration);
        frames = std::ceil(longest * kRate);
    }
    // NaN would pass through the clamp unchanged, and converting it to int is undefined, so it is
    // replaced first.
    if (std::isnan(frames))
        frames = 1;
    const int length = int(std::clamp(frames, 1.0, kMaxFrames));
    std::vector<float> channel(size_t(length), 0.0f);

    NoiseGenerator generator;
    for (const auto& layer : layers) {
        // Zero, negative and NaN durations are skipped because the sweep and the envelope divide
        // by the duration.
        if (!(layer.duration > 0))
            continue;
        // Fresh filters per layer keep one layer's ringing out of the next. A cutoff of 0 or less
        // means no filter.
        std::optional<synth::Biquad> highpass, lowpass;
        if (layer.highpass > 0)
            highpass = layerPass(layer.highpass, true);
        if (layer.lowpass > 0)
            lowpass = layerPass(layer.lowpass, false);
        // A layer may be cut by the voice length, yet its curves still follow its own duration: a
        // 0.5 s layer would need 24000 samples and simply stops early. The minimum is taken in
        // double so that a huge duration cannot overflow the int.
        const int n = int(std::min(double(length), std::ceil(layer.duration * kRate)));
        // The envelope is r raised to the elapsed share of the duration, so level × envelope ends
        // at 0.0001. A level of 0.32 gives r = 0.0003125 and an envelope near 0.0177 halfway.
        // Levels of 0.0001 or less give r = 1 and do not decay.
        const double r = 0.0001 / std::max(layer.level, 0.0001);
        const bool isNoise = layer.kind == QLatin1String("noise");
        HeldNoise held{layer.quant};
        double phase = 0;
        for (int i = 0; i < n; ++i) {
            const double t = i / kRate;
            double x;
            if (isNoise) {
                x = held.value(generator, i);
            } else {
                // The pitch glides by equal ratios, not equal steps: 118 to 56 Hz passes about
                // 81.3 Hz halfway. An oscillator layer therefore needs a nonzero from.
                const double f = layer.from * std::pow(layer.to / layer.from, t / layer.duration);
                // The cap keeps the oscillator under half a cycle per sample.
                const double d = std::min(f / kRate, 0.49);
                // The square jumps up at phase 0 and down at 0.5, so the second correction is
                // taken half a cycle away and subtracted. For the triangle, asin of sin spans ±π/2
                // and the factor 2/π brings it to ±1.
                if (layer.wave == QLatin1String("square"))
                    x = (phase < 0.5 ? 1.0 : -1.0) + synth::polyBlep(phase, d) - synth::polyBlep(std::fmod(phase + 0.5, 1.0), d);
                else if (layer.wave == QLatin1String("triangle"))
                    x = std::asin(std::sin(2 * std::numbers::pi * phase)) * 0.6366197723675814;
                else
                    x = std::sin(2 * std::numbers::pi * phase);
                // Adding up the phase keeps the wave continuous while the frequency sweeps. The
                // wrap holds it in 0…1, the range polyBlep works on.
                phase = std::fmod(phase + d, 1.0);
            }
            if (highpass)
                x = highpass->process(x);
            if (lowpass)
                x = lowpass->process(x);
            const double e = std::pow(r, t / layer.duration);
            channel[size_t(i)] += float(x * layer.level * e);
        }
    }

    // For a channel of 4800 samples the fade starts at 4752 with a factor of 47/48 and reaches 0
    // at 4799. A channel shorter than 48 samples is scaled throughout, starting at (length - 1) /
    // 48.
    const int tailStart = frames >= 48 ? std::max(0, length - 48) : 0;
    for (int i = tailStart; i < length; ++i)
        channel[size_t(i)] *= float(length - 1 - i) / 48.0f;
    return channel;
}

} // namespace batterlo::drumsynth
