/*
 * Builds drum strokes sample by sample from sines, filtered noise and exponential decays, and sums
 * them into a mono buffer that starts silent. Strokes that overlap simply add up, with no
 * limiting. The noise generator restarts for each stroke, so the same hits give the same samples
 * on every run.
 */
#include "OnsetFixtures.h"

#include <cmath>
#include <numbers>

namespace onsetfixtures {

namespace {

// Deterministic white noise in −1 … 1.
struct FixtureNoise {
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    double next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top 53 bits fit a double exactly, so the result can be −1 but stays below 1.
        return double(state >> 11) * 0x1.0p-53 * 2.0 - 1.0;
    }
};

} // namespace

void add(std::vector<float>& channel, Voice voice, std::int64_t at, float level, double rate) {
    const double pi2 = 2.0 * std::numbers::pi;
    FixtureNoise noise;
    // Strokes at different samples get different noise; a repeat at the same sample gets the same
    // noise.
    noise.state += std::uint64_t(at);
    double length = 0.4, phase = 0, low1 = 0, low2 = 0, lowHat = 0;
    switch (voice) {
    case Voice::click: length = 0.02; break;
    case Voice::kick: length = 0.5; break;
    case Voice::snare: length = 0.3; break;
    case Voice::hat: length = 0.06; break;
    case Voice::openHat: length = 0.6; break;
    case Voice::lowThud: length = 0.4; break;
    case Voice::highTom:
    case Voice::lowTom: length = 1.0; break;
    }
    const std::int64_t count = std::int64_t(length * rate);
    for (std::int64_t i = 0; i < count && at + i < std::int64_t(channel.size()); ++i) {
        if (at + i < 0)
            continue;
        const double t = double(i) / rate;
        double v = 0;
        switch (voice) {
        case Voice::click:
            // The first sample is fixed at full level, so the attack doesn't depend on what the
            // noise draws.
            v = (i == 0 ? 1.0 : noise.next()) * std::exp(-t / 0.0015);
            break;
        case Voice::kick: {
            const double hz = 50.0 + 100.0 * std::exp(-t / 0.03);
            // Summing the phase keeps the sine continuous while its frequency falls.
            phase += pi2 * hz / rate;
            // The 0.5 rad lead puts the first sample near 0.5 instead of near zero, so the attack
            // shows at once.
            v = std::sin(phase + 0.5) * std::exp(-t / 0.12);
            break;
        }
        case Voice::snare: {
            // Noise between about 500 Hz and 4 kHz over a short 190 Hz body.
            const double n = noise.next();
            const double a = 1.0 - std::exp(-pi2 * 4000.0 / rate);
            low1 += a * (n - low1);
            low2 += a * (low1 - low2);
            lowHat += (1.0 - std::exp(-pi2 * 500.0 / rate)) * (n - lowHat);
            v = 0.2 * std::sin(pi2 * 190.0 * t + 0.5) * std::exp(-t / 0.04) +
                2.0 * (low2 - lowHat) * std::exp(-t / 0.06);
            break;
        }
        case Voice::hat:
        case Voice::openHat: {
            const double n = noise.next();
            lowHat += (1.0 - std::exp(-pi2 * 7000.0 / rate)) * (n - lowHat);
            v = (n - lowHat) * std::exp(-t / (voice == Voice::hat ? 0.012 : 0.15));
            break;
        }
        case Voice::lowThud: {
            const double rise = std::min(t / 0.02, 1.0);
            v = std::sin(pi2 * 60.0 * t) * rise * std::exp(-t / 0.15);
            break;
        }
        case Voice::highTom:
        case Voice::lowTom: {
            const double hz = voice == Voice::highTom ? 140.0 : 125.0;
            v = std::sin(pi2 * hz * t) * std::exp(-t / 0.35) + 0.3 * noise.next() * std::exp(-t / 0.004);
            break;
        }
        }
        // The last tenth fades out, so a voice never ends in a step.
        const double fade = std::min(1.0, double(count - i) / (0.1 * double(count)));
        // A 0.06 s hat at 48 kHz has 2880 samples: the fade covers the last 288 and ends at 1/288.
        channel[size_t(at + i)] += float(level * v * fade);
    }
}

batterlo::SourceAudio mix(const std::vector<Hit>& hits, std::int64_t frames, double rate) {
    batterlo::SourceAudio source{{std::vector<float>(size_t(frames), 0.0f)}, rate};
    for (const auto& h : hits)
        add(source.channels[0], h.voice, h.at, h.level, rate);
    return source;
}

} // namespace onsetfixtures
