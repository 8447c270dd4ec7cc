/*
 * Generates random two-bar drum loops together with the exact time of each onset, and scores a
 * detector's output against those times. makeSet picks the drums step by step, renders them, and
 * notes the truth from the same sample position it rendered at. One generator feeds both the
 * pattern choices and the noise inside the strokes, so adding, removing or reordering a draw
 * changes everything generated after it.
 */
#include "OnsetLoops.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace onsetloops {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A stroke chosen for a step but not yet rendered: makeSet gathers these first, then passes each
// to strike.
struct Voice {
    Drum drum;
    double level;
    double tune;  // 0.8 … 1.2: pitch and decay spread between loops
};

// One drum stroke added into a mono buffer at `start` samples.
void strike(std::vector<float>& out, std::int64_t start, const Voice& v, double rate, std::mt19937_64& rng) {
    std::uniform_real_distribution<double> white(-1.0, 1.0);
    double length = 0.3;
    switch (v.drum) {
    case Drum::kick: length = 0.45; break;
    case Drum::snare: length = 0.3; break;
    case Drum::hat: length = 0.08; break;
    case Drum::openHat: length = 0.4; break;
    case Drum::tom: length = 0.5; break;
    }
    const std::int64_t count = std::int64_t(length * rate);
    double phase = 0, lp1 = 0, lp2 = 0, hp = 0;
    const double t0 = v.tune;
    for (std::int64_t i = 0; i < count && start + i < std::int64_t(out.size()); ++i) {
        const double t = double(i) / rate;
        // One draw per rendered sample, so changing a drum's length or the sample rate also shifts
        // the random stream for all later strokes and loops.
        const double n = white(rng);
        double x = 0;
        switch (v.drum) {
        case Drum::kick: {
            const double hz = 48.0 * t0 + 110.0 * std::exp(-t / 0.025);
            phase += kTwoPi * hz / rate;
            lp1 += (1.0 - std::exp(-kTwoPi * 3000.0 / rate)) * (n - lp1);
            // The sine starts near zero; the low-passed noise, gone within a few milliseconds,
            // gives the kick its sharp attack.
            x = std::sin(phase) * std::exp(-t / (0.16 * t0)) + 0.5 * lp1 * std::exp(-t / 0.004);
            break;
        }
        case Drum::snare: {
            const double a = 1.0 - std::exp(-kTwoPi * 5000.0 / rate);
            lp1 += a * (n - lp1);
            lp2 += a * (lp1 - lp2);
            hp += (1.0 - std::exp(-kTwoPi * 400.0 / rate)) * (n - hp);
            // lp2 − hp keeps the noise between about 400 Hz and 5 kHz, and n − lp1 puts back a
            // little of what lies above.
            x = 0.4 * std::sin(kTwoPi * 185.0 * t0 * t) * std::exp(-t / 0.05) +
                1.6 * (lp2 - hp + 0.3 * (n - lp1)) * std::exp(-t / (0.07 * t0));
            break;
        }
        case Drum::hat:
        case Drum::openHat: {
            hp += (1.0 - std::exp(-kTwoPi * 6500.0 / rate)) * (n - hp);
            const double decay = v.drum == Drum::hat ? 0.018 * t0 : 0.12 * t0;
            x = 0.9 * (n - hp) * std::exp(-t / decay);
            break;
        }
        case Drum::tom: {
            // The pitch starts 30% high and settles at 95 Hz times the tune.
            const double hz = 95.0 * t0 * (1.0 + 0.3 * std::exp(-t / 0.05));
            phase += kTwoPi * hz / rate;
            lp1 += (1.0 - std::exp(-kTwoPi * 2000.0 / rate)) * (n - lp1);
            x = std::sin(phase) * std::exp(-t / (0.22 * t0)) + 0.3 * lp1 * std::exp(-t / 0.006);
            break;
        }
        }
        const double fade = std::min(1.0, double(count - i) / (0.1 * double(count)));
        out[size_t(start + i)] += float(v.level * x * fade);
    }
}

// What a recording adds to the played loop: an overall level, a noise floor and, in every
// third loop, a DC offset. Drawn from a stream of its own, so the drums stay as played.
void record(Loop& loop, std::uint64_t seed, int index) {
    // Each loop gets its own seed, so its recording doesn't depend on how many loops came before
    // it.
    std::mt19937_64 rng(seed * 1000003u + std::uint64_t(index));
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::normal_distribution<double> gauss(0.0, 1.0);
    // A draw of 0.5 means −9 dB, a factor of about 0.355.
    const double gain = std::pow(10.0, -18.0 * u(rng) / 20.0);           // 0 to −18 dB
    const double noise = std::pow(10.0, (-66.0 + 18.0 * u(rng)) / 20.0); // −66 to −48 dBFS RMS
    // Loops 1, 4, 7 and so on are shifted by 0.002 to 0.02 in either direction; makeSet renders
    // these at 48 kHz.
    const double offset = index % 3 == 1 ? (u(rng) < 0.5 ? -1.0 : 1.0) * (0.002 + 0.018 * u(rng)) : 0.0;
    // The gain scales only the drums, not the noise floor, so a quieter loop also has a worse
    // signal-to-noise ratio.
    for (float& v : loop.audio.channels[0])
        v = float(gain * double(v) + noise * gauss(rng) + offset);
}

} // namespace

bool Onset::hasKick() const { return std::find(drums.begin(), drums.end(), Drum::kick) != drums.end(); }

// The count doesn't influence the draws, so a longer set begins with the same loops as a shorter
// one from the same seed.
std::vector<Loop> makeSet(std::uint64_t seed, int count, Take take) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<Loop> set;
    for (int li = 0; li < count; ++li) {
        Loop loop;
        const double rate = li % 3 == 0 ? 44100.0 : 48000.0;
        loop.tempo = 70.0 + 110.0 * u(rng);
        const int bars = 2;
        const int steps = 16 * bars;
        // A step is a sixteenth note: 0.125 s at 120 BPM.
        const double stepSeconds = 60.0 / loop.tempo / 4.0;
        const double lead = 0.25;
        // The 0.6 s tail outlasts the longest stroke, a 0.5 s tom, so the last step rings out in
        // full. At 120 BPM this gives 0.25 + 4 + 0.6 = 4.85 s.
        const double seconds = lead + steps * stepSeconds + 0.6;
        loop.audio = batterlo::SourceAudio{{std::vector<float>(size_t(seconds * rate), 0.0f)}, rate};
        loop.name = "loop-" + std::to_string(li);

        const double tune = 0.8 + 0.4 * u(rng);
        const double kickLevel = 0.4 + 0.6 * u(rng);
        const double snareLevel = 0.3 + 0.6 * u(rng);
        const double hatLevel = 0.08 + 0.35 * u(rng);
        const double tomLevel = 0.3 + 0.6 * u(rng);
        // The second draw happens only below 110 BPM, so the tempo also decides where the stream
        // continues.
        const bool sixteenths = loop.tempo < 110 && u(rng) < 0.6;
        for (int s = 0; s < steps; ++s) {
            const int inBar = s % 16;
            std::vector<Voice> voices;
            const double jitter = 0.75 + 0.25 * u(rng); // accents and ghost notes
            // Steps 0 and 8 always have a kick; other even steps get one with a chance of 18%, odd
            // steps 6%.
            if (inBar == 0 || inBar == 8 || (inBar % 2 == 0 && u(rng) < 0.18) || (inBar % 2 == 1 && u(rng) < 0.06))
                voices.push_back({Drum::kick, kickLevel * jitter, tune});
            if (inBar == 4 || inBar == 12)
                voices.push_back({Drum::snare, snareLevel * jitter, tune});
            else if (u(rng) < 0.05)
                voices.push_back({Drum::snare, snareLevel * 0.35, tune}); // ghost
            // Drawn separately for each of the last four steps. Step 28 already holds a snare, so
            // a tom can sound only on 29 to 31, with its tune multiplied by 1.45, 1.30 and 1.15: a
            // falling fill. A fill step that already has a drum gets no hat either.
            const bool fill = s >= steps - 4 && u(rng) < 0.7;
            if (fill && voices.empty())
                voices.push_back({Drum::tom, tomLevel * jitter, tune * (1.0 + 0.15 * double(steps - s))});
            else if ((sixteenths || inBar % 2 == 0) && !fill)
                voices.push_back({u(rng) < 0.08 ? Drum::openHat : Drum::hat, hatLevel * jitter, tune});
            // A silent step adds no onset to the truth.
            if (voices.empty())
                continue;
            const double time = lead + s * stepSeconds;
            const auto at = std::int64_t(std::llround(time * rate));
            // The time is taken back from the rounded sample, so the truth matches the audio
            // exactly and not the ideal grid. Drums struck together share this one onset.
            Onset onset{double(at) / rate, {}};
            for (const auto& v : voices) {
                strike(loop.audio.channels[0], at, v, rate, rng);
                onset.drums.push_back(v.drum);
            }
            loop.truth.push_back(onset);
        }
        if (take == Take::recorded)
            record(loop, seed, li);
        set.push_back(std::move(loop));
    }
    return set;
}

// Without any detections the ratio would be 0/0; it counts as 0 instead.
double Score::precision() const {
    return truePositives + falsePositives ? double(truePositives) / double(truePositives + falsePositives) : 0;
}
double Score::recall() const {
    return truePositives + falseNegatives ? double(truePositives) / double(truePositives + falseNegatives) : 0;
}
// With a precision of 0.8 and a recall of 0.5 this is 0.8 / 1.3, about 0.615.
double Score::f1() const {
    const double p = precision(), r = recall();
    return p + r > 0 ? 2 * p * r / (p + r) : 0;
}
// Adds counts, not ratios, so the precision of a sum weighs every onset equally rather than every
// loop.
Score& Score::operator+=(const Score& o) {
    truePositives += o.truePositives;
    falsePositives += o.falsePositives;
    falseNegatives += o.falseNegatives;
    kicks += o.kicks;
    kicksFound += o.kicksFound;
    return *this;
}

// Takes the true onsets in their given order and lets each claim the nearest detection still free
// within the tolerance. A detection counts once: with a truth at 1.00, a tolerance of 0.03 and
// detections at 0.99 and 1.02, the first is the hit and the second a false positive.
Score score(const std::vector<Onset>& truth, const std::vector<double>& detected, double tolerance) {
    std::vector<double> found = detected;
    std::sort(found.begin(), found.end());
    std::vector<bool> used(found.size(), false);
    Score s;
    for (const auto& t : truth) {
        std::ptrdiff_t best = -1;
        for (size_t d = 0; d < found.size(); ++d) {
            if (used[d] || std::fabs(found[d] - t.time) > tolerance)
                continue;
            // The strict comparison over sorted times gives a tie to the earlier detection.
            if (best < 0 || std::fabs(found[d] - t.time) < std::fabs(found[size_t(best)] - t.time))
                best = std::ptrdiff_t(d);
        }
        const bool hit = best >= 0;
        if (hit)
            used[size_t(best)] = true;
        s.truePositives += hit;
        s.falseNegatives += !hit;
        if (t.hasKick()) {
            ++s.kicks;
            s.kicksFound += hit;
        }
    }
    // Valid only after all onsets have claimed theirs: whatever is still unused matched nothing.
    s.falsePositives = int(std::count(used.begin(), used.end(), false));
    return s;
}

} // namespace onsetloops
