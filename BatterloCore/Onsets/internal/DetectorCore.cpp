#include "BatterloCore/Onsets/internal/DetectorCore.h"

#include "BatterloCore/Onsets/internal/OnsetMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace batterlo::detectorcore {

using onsetmath::clampedIndex;

std::int64_t refineAttack(std::span<const float> env, std::int64_t x, double sampleRate, double globalPeak,
                          std::int64_t from, float tailCrest) {
    if (env.empty() || !(sampleRate > 0))
        return x;
    const std::int64_t n = std::int64_t(env.size());
    const std::int64_t lo = std::max<std::int64_t>(0, x - clampedIndex(0.03 * sampleRate, 0, n));
    const std::int64_t hi = std::min(x + clampedIndex(0.012 * sampleRate, 0, n), n);
    if (hi <= lo)
        return x;
    float localPeak = 0.0f;
    for (std::int64_t i = lo; i < hi; ++i)
        localPeak = std::max(localPeak, env[size_t(i)]);
    double noise = 0;
    const std::int64_t e = x - clampedIndex(0.002 * sampleRate, 0, n);
    if (e > lo) {
        double squares = 0;
        for (std::int64_t i = lo; i < e; ++i)
            squares += double(env[size_t(i)]) * double(env[size_t(i)]);
        noise = 2.2 * std::sqrt(squares / double(e - lo));
    }
    double threshold = std::max(0.025 * localPeak, std::min(noise, 0.2 * localPeak));
    threshold = std::max({threshold, 0.0005 * globalPeak, double(tailCrest)});
    if (!(std::isfinite(threshold) && threshold > 0))
        return x;
    const std::int64_t run = std::max<std::int64_t>(2, clampedIndex(0.00035 * sampleRate, 0, n + 1));
    if (hi - lo < run)
        return x;
    const float level = float(threshold);
    for (std::int64_t i = std::max(lo, from); i <= hi - run; ++i) {
        if (!(env[size_t(i)] >= level))
            continue;
        double sum = 0;
        for (std::int64_t j = i; j < i + run; ++j)
            sum += double(env[size_t(j)]);
        if (sum / double(run) >= 0.65 * threshold)
            return i;
    }
    return x;
}

namespace {

// Per-frame level, smoothing and novelty of one envelope.
struct EnvelopeFrames {
    std::int64_t hop = 1;
    std::int64_t count = 0;
    double duration = 0; // of one frame, seconds
    std::vector<double> rms;
    std::vector<double> smoothed;
    std::vector<double> novelty;
    double peakRms = 0;
    double noiseFloor = 0; // the 10th percentile of the frame RMS
};

EnvelopeFrames measureFrames(std::span<const float> env, double sampleRate) {
    EnvelopeFrames fr;
    const std::int64_t n = std::int64_t(env.size());
    // A hop longer than the buffer gives one frame either way.
    fr.hop = std::max<std::int64_t>(1, clampedIndex(sampleRate * 0.001, 1, n));
    fr.count = (n + fr.hop - 1) / fr.hop;
    fr.duration = double(fr.hop) / sampleRate;
    const size_t frames = size_t(fr.count);
    fr.rms.resize(frames);
    for (std::int64_t k = 0; k < fr.count; ++k) {
        const std::int64_t from = k * fr.hop, to = std::min((k + 1) * fr.hop, n);
        double squares = 0;
        for (std::int64_t i = from; i < to; ++i)
            squares += double(env[size_t(i)]) * double(env[size_t(i)]);
        fr.rms[size_t(k)] = std::sqrt(squares / double(to - from));
        fr.peakRms = std::max(fr.peakRms, fr.rms[size_t(k)]);
    }
    fr.smoothed.resize(frames);
    for (std::int64_t i = 0; i < fr.count; ++i) {
        const std::int64_t from = std::max<std::int64_t>(0, i - 3), to = std::min(i + 3, fr.count - 1);
        double sum = 0;
        for (std::int64_t j = from; j <= to; ++j)
            sum += fr.rms[size_t(j)];
        fr.smoothed[size_t(i)] = sum / double(to - from + 1);
    }
    std::vector<double> scratch;
    fr.noiseFloor = frames ? onsetmath::rankedValue(fr.rms, size_t(fr.count / 10), scratch) : 0.0;
    // Baseline: frame 0 alone at first, then a growing window, then the 13 frames from 18
    // to 6 frames back.
    fr.novelty.resize(frames);
    for (std::int64_t i = 0; i < fr.count; ++i) {
        const std::int64_t d = i < 18 ? 0 : i - 18;
        const std::int64_t e = (i < 18 ? std::max<std::int64_t>(i, 6) : i) - 5;
        double sum = 0;
        for (std::int64_t j = d; j < e; ++j)
            sum += fr.smoothed[size_t(j)];
        fr.novelty[size_t(i)] = std::max(0.0, fr.smoothed[size_t(i)] - sum / double(e - d));
    }
    return fr;
}

std::vector<std::int64_t> envelopePeaks(const EnvelopeFrames& fr, double factor) {
    std::vector<std::int64_t> peaks;
    if (fr.count < 3)
        return peaks;
    const auto& nov = fr.novelty;
    std::vector<double> scratch;
    scratch.reserve(120);
    std::optional<std::int64_t> last;
    for (std::int64_t j = 1; j + 1 < fr.count; ++j) {
        const double v = nov[size_t(j)];
        if (!(v >= nov[size_t(j - 1)] && v > nov[size_t(j + 1)]))
            continue;
        const std::int64_t from = std::max<std::int64_t>(0, j - 120);
        const auto stats = onsetmath::medianAndMad(std::span(nov).subspan(size_t(from), size_t(j - from)), scratch);
        const double threshold = std::max(0.006 * fr.peakRms, stats.median + 4.0 * stats.mad) * factor;
        if (!(v > threshold))
            continue;
        if (last) {
            const std::int64_t p = *last;
            const double gap = double(j - p) * fr.duration;
            if (gap < 0.022)
                continue;
            if (gap < 0.12) {
                if (v < 0.22 * nov[size_t(p)])
                    continue;
                const double dip = *std::min_element(fr.smoothed.begin() + p, fr.smoothed.begin() + j + 1);
                if (1.45 * dip > fr.smoothed[size_t(j)])
                    continue;
            }
        }
        last = j;
        peaks.push_back(j);
    }
    return peaks;
}

// Where an onset frame came from decides how much its attack must prove (see placeAttack).
enum class OnsetOrigin { spectral, envelope, leading };
struct Onset {
    std::int64_t frame;
    OnsetOrigin origin;
    std::int64_t pick = 0; // a spectral onset's own sample
};

// Onset frames: envelope peaks, spectral frames, or the spectral frames with the strong
// envelope peaks they missed.
std::vector<Onset> onsetFrames(const EnvelopeFrames& fr, const std::optional<std::vector<std::int64_t>>& spectral,
                               Rules rules) {
    const double factor = rules.previous ? 1.0 : onsetmath::sensitivityFactor(rules.sensitivity);
    const std::vector<std::int64_t> peaks = envelopePeaks(fr, factor);
    std::vector<Onset> onsets;
    if (!spectral) {
        for (const std::int64_t p : peaks)
            onsets.push_back({p, OnsetOrigin::envelope, 0});
        return onsets;
    }
    onsets.reserve(spectral->size() + peaks.size());
    for (const std::int64_t s : *spectral)
        onsets.push_back({std::min(std::max<std::int64_t>(s, 0) / fr.hop, fr.count - 1), OnsetOrigin::spectral, s});
    if (rules.previous)
        return onsets;
    const double sens = rules.sensitivity;
    const double strength = (sens >= 0 ? 0.055 - 0.03 * std::min(sens, 1.0) : 0.055) * fr.peakRms;
    const std::int64_t apart = clampedIndex(0.05 / fr.duration, 0, std::numeric_limits<std::int64_t>::max());
    std::vector<std::int64_t> sorted;
    sorted.reserve(onsets.size());
    for (const Onset& o : onsets)
        sorted.push_back(o.frame);
    std::sort(sorted.begin(), sorted.end());
    for (const std::int64_t p : peaks) {
        if (!(fr.novelty[size_t(p)] > strength))
            continue;
        const auto it = std::lower_bound(sorted.begin(), sorted.end(), p);
        const bool clearAfter = it == sorted.end() || *it - p >= apart;
        const bool clearBefore = it == sorted.begin() || p - *(it - 1) >= apart;
        if (clearAfter && clearBefore)
            onsets.push_back({p, OnsetOrigin::envelope, 0});
    }
    std::stable_sort(onsets.begin(), onsets.end(), [](const Onset& a, const Onset& b) { return a.frame < b.frame; });
    return onsets;
}

std::optional<std::int64_t> firstAtLeast(std::span<const float> env, std::int64_t from, std::int64_t to, float level) {
    for (std::int64_t i = from; i < to; ++i)
        if (env[size_t(i)] >= level)
            return i;
    return std::nullopt;
}

// The attack of the current detector. A hit is often struck while the one before still
// rings, and the peaks of a ringing tail stand well above its smoothed level: the trigger
// alone is crossed inside the tail, and the refinement then reaches 30 ms further back.
// So the attack is the first sample from the foot of the rise on that clears both the
// trigger and the crest of what sounded in the 20 ms before the foot, refined no earlier
// than the foot. An envelope peak must clear that crest by the trigger's own 30 %: ringing
// drums beat and swell, and a swell is no new hit. A spectral onset whose hit does not
// clear the crest before the scan ends (a soft hat over a loud kick) is refined from where
// it crosses the trigger, still no earlier than the foot.
std::optional<std::int64_t> placeAttack(std::span<const float> env, const EnvelopeFrames& fr, OnsetOrigin origin,
                                        std::int64_t foot, std::int64_t lo, std::int64_t scanEnd, float trigger,
                                        double sampleRate) {
    const std::int64_t n = std::int64_t(env.size());
    const std::int64_t footSample = std::min(foot * fr.hop, n);
    const std::int64_t span = clampedIndex(0.02 * sampleRate, 0, n);
    // Before that much of the buffer has passed there is nothing to compare with: a level
    // there belongs to a hit the buffer cut, whose attack is the buffer's start.
    if (footSample < span) {
        const auto x = firstAtLeast(env, lo, scanEnd, trigger);
        return x ? std::optional(refineAttack(env, *x, sampleRate, fr.peakRms)) : std::nullopt;
    }
    const std::int64_t from = std::max(lo, footSample);
    float crest = 0.0f;
    for (std::int64_t i = footSample - span; i < footSample; ++i)
        crest = std::max(crest, env[size_t(i)]);
    const float clearance = origin == OnsetOrigin::envelope ? 1.3f * crest : crest;
    if (const auto x = firstAtLeast(env, from, scanEnd, std::max(trigger, clearance)))
        return refineAttack(env, *x, sampleRate, fr.peakRms, from, crest);
    if (origin == OnsetOrigin::envelope)
        return std::nullopt;
    if (const auto x = firstAtLeast(env, from, scanEnd, trigger))
        return refineAttack(env, *x, sampleRate, fr.peakRms, from, crest);
    return std::nullopt;
}

// What the full-band flux must show. A spectral onset must change the spectrum half as
// much again as the buffer's typical (median) frame does: the picker's floor follows only
// the loudest flux, and in a quiet take the hiss alone reaches it. An envelope peak's
// attack must show that too, and at least half the picker's floor, so a hit the picker
// passed over for its floor or spacing rules still counts while a swell of ringing drums,
// which barely changes the spectrum, does not.
struct FluxLevels {
    double hit = 0;
    double envelopePeak = 0;
};
FluxLevels fluxLevels(const FluxEvidence& flux, double factor) {
    if (flux.full.empty())
        return {};
    const double largest = *std::max_element(flux.full.begin(), flux.full.end());
    const double hit = onsetmath::hissLevel(flux.full);
    return {hit, std::max(hit, 0.5 * 0.04 * largest * factor)};
}

// Whether the full-band flux reaches `level` near an attack: in a frame whose window
// holds the attack in its later half, or in the frame just after.
bool fluxConfirms(const FluxEvidence& flux, std::int64_t attack, double level) {
    if (flux.full.empty() || flux.hop < 1)
        return false;
    const std::int64_t last = std::int64_t(flux.full.size()) - 1;
    const std::int64_t first = std::clamp<std::int64_t>((attack - onsetmath::spectralFrameLength / 2) / flux.hop, 0, last);
    const std::int64_t to = std::clamp<std::int64_t>(attack / flux.hop + 1, 0, last);
    for (std::int64_t k = first; k <= to; ++k)
        if (flux.full[size_t(k)] >= level && flux.full[size_t(k)] > 0)
            return true;
    return false;
}

// Attack samples, strictly increasing and at least 18 ms apart.
std::vector<std::int64_t> placeAttacks(std::span<const float> env, const EnvelopeFrames& fr,
                                       const std::vector<Onset>& onsets, double sampleRate, Rules rules,
                                       const std::optional<FluxEvidence>& flux) {
    const std::int64_t n = std::int64_t(env.size());
    const std::int64_t hop = fr.hop;
    const auto& sm = fr.smoothed;
    const FluxLevels levels = flux ? fluxLevels(*flux, onsetmath::sensitivityFactor(rules.sensitivity)) : FluxLevels{};
    std::vector<std::int64_t> attacks;
    attacks.reserve(onsets.size());
    for (const auto& [o, origin, pick] : onsets) {
        if (!rules.previous && origin == OnsetOrigin::spectral && flux && !flux->full.empty()) {
            const std::int64_t k = std::clamp<std::int64_t>(pick / flux->hop, 0, std::int64_t(flux->full.size()) - 1);
            if (flux->full[size_t(k)] < levels.hit)
                continue;
        }
        const std::int64_t bound = std::max<std::int64_t>(0, o - 24);
        std::int64_t foot = bound;
        for (std::int64_t m = o; m > bound; --m) {
            if (sm[size_t(m)] < sm[size_t(m - 1)]) {
                foot = m;
                break;
            }
        }
        const double level = sm[size_t(foot)] + 0.12 * (sm[size_t(o)] - sm[size_t(foot)]);
        std::int64_t rise = foot;
        for (std::int64_t f = foot; f <= o; ++f) {
            if (sm[size_t(f)] > level) {
                rise = f;
                break;
            }
        }
        const std::int64_t lo = std::max<std::int64_t>(0, (rise - 4) * hop);
        const std::int64_t hi = std::min((rise + 4) * hop, n);
        float local = 0.0f;
        for (std::int64_t i = lo, to = std::min(std::max(hi, lo + 1), n); i < to; ++i)
            local = std::max(local, env[size_t(i)]);
        const float a = 0.06f * local;
        const std::int64_t scanEnd = rules.previous ? hi : std::min(std::max(hi, (o + 12) * hop), n);
        const float trigger = std::max({float(sm[size_t(foot)] * 1.3), a, float(0.001 * fr.peakRms)});
        std::int64_t attack;
        if (rules.previous) {
            const auto crossing = firstAtLeast(env, lo, scanEnd, trigger);
            attack = crossing ? *crossing : std::min(rise * hop, n - 1);
        } else {
            const auto placed = placeAttack(env, fr, origin, foot, lo, scanEnd, trigger, sampleRate);
            if (!placed)
                continue;
            if (origin == OnsetOrigin::envelope && flux && !fluxConfirms(*flux, *placed, levels.envelopePeak))
                continue;
            // A hit that does not rise half as much again above the buffer's noise floor (the
            // margin the decay end keeps over the noise) is that noise.
            const std::int64_t u = std::min(*placed / hop, fr.count - 1);
            if (*std::max_element(sm.begin() + u, sm.begin() + std::min(u + 40, fr.count)) < 1.5 * fr.noiseFloor)
                continue;
            attack = *placed;
        }
        if (!attacks.empty() && double(attack - attacks.back()) / sampleRate < 0.018)
            continue;
        attacks.push_back(attack);
    }
    return attacks;
}

std::vector<HitCandidate> hitRecords(const EnvelopeFrames& fr, const std::vector<std::int64_t>& attacks,
                                     std::int64_t n, double sampleRate) {
    std::vector<HitCandidate> hits;
    if (attacks.empty())
        return hits;
    hits.reserve(attacks.size());
    std::vector<double> scratch;
    scratch.reserve(size_t(fr.count));
    const double noiseFloor = fr.noiseFloor;
    const double duration = double(n) / sampleRate;
    const double sample = 1.0 / sampleRate;
    const auto& sm = fr.smoothed;
    for (size_t i = 0; i < attacks.size(); ++i) {
        const std::int64_t r = attacks[i];
        const double t = double(r) / sampleRate;
        const bool isLast = i + 1 == attacks.size();
        const double next = isLast ? duration : double(attacks[i + 1]) / sampleRate;
        const double previous = i == 0 ? 0.0 : double(attacks[i - 1]) / sampleRate;
        const double start = std::max(0.0, t - 0.003);
        const double limit = std::max(t + sample, isLast ? duration : std::min(next - 0.003, duration));

        const std::int64_t u = std::min(r / fr.hop, fr.count - 1);
        const double peak = *std::max_element(sm.begin() + u, sm.begin() + std::min(u + 40, fr.count));
        const std::int64_t preFrom = std::max<std::int64_t>(0, u - 80);
        const double preLevel = u > preFrom
            ? onsetmath::rankedValue(std::span(fr.rms).subspan(size_t(preFrom), size_t(u - preFrom)),
                                     size_t(u - preFrom) / 5, scratch)
            : 0.0;
        const double localNoise = std::min(preLevel, 2.0 * noiseFloor);

        const double maxEnd = std::min(t + 3.0, limit);
        const std::int64_t lastFrame =
            std::min(clampedIndex(sampleRate * maxEnd, 0, std::numeric_limits<std::int64_t>::max()) / fr.hop, fr.count - 1);
        double end = maxEnd;
        if (r / fr.hop < lastFrame) {
            const double threshold = std::max(1.5 * std::min(0.04 * peak, localNoise), 0.025 * peak);
            std::int64_t quiet = 0;
            for (std::int64_t f = u + 1; f <= lastFrame; ++f) {
                quiet = sm[size_t(f)] < threshold ? quiet + 1 : 0;
                if (double(quiet) * fr.duration >= 0.035 && double(f - u) * fr.duration >= 0.08) {
                    end = std::min(double(f * fr.hop) / sampleRate, limit);
                    break;
                }
            }
        }

        const double g = (next - t - 0.06) * 2.0;
        const double a = g >= 0 ? std::min(g, 1.0) * 0.5 : 0.0;
        const double b = std::min(std::max((t - previous) / 0.2, 0.0), 1.0) * 0.2;
        const double c = 1.0 - preLevel / std::max(1e-10, peak);
        const double isolation = a + b + (c >= 0 ? 0.3 * c : 0.0);

        hits.push_back(HitCandidate{std::int64_t(i), t, start, std::max(end, start + sample), isolation, peak});
    }
    return hits;
}

} // namespace

std::vector<HitCandidate> detect(std::span<const float> envelope, double sampleRate,
                                 const std::optional<std::vector<std::int64_t>>& spectralFrames, Rules rules,
                                 std::optional<FluxEvidence> flux) {
    if (!(std::isfinite(sampleRate) && sampleRate > 0) || envelope.size() < 5)
        return {};
    // A level that is not a finite number carries no information: it counts as silence.
    std::vector<float> cleaned;
    const auto finite = [](float v) { return std::isfinite(v); };
    if (!std::all_of(envelope.begin(), envelope.end(), finite)) {
        cleaned.assign(envelope.begin(), envelope.end());
        for (float& v : cleaned)
            v = finite(v) ? v : 0.0f;
        envelope = cleaned;
    }
    const EnvelopeFrames fr = measureFrames(envelope, sampleRate);
    if (!(fr.peakRms > 1e-6))
        return {};
    std::vector<Onset> onsets = onsetFrames(fr, spectralFrames, rules);
    if (fr.smoothed[0] > 0.05 * fr.peakRms && (onsets.empty() || onsets.front().frame >= 9))
        onsets.insert(onsets.begin(), Onset{0, OnsetOrigin::leading});
    const auto attacks = placeAttacks(envelope, fr, onsets, sampleRate, rules, flux);
    return hitRecords(fr, attacks, std::int64_t(envelope.size()), sampleRate);
}

} // namespace batterlo::detectorcore
