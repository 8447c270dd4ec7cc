#include "Veltrane/Audio/internal/TimeStretcher.h"

#include "Veltrane/AudioGraph/ZaveAudioError.h"

#include "Common/Fftw.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <mutex>
#include <numbers>

namespace audio {

namespace timestretcher {

// Grains last 120 ms. A grain's spectrum must tell apart the partials of neighbouring notes of a
// chord, down to the 23 Hz between B2 and D3 of an open G chord: partials inside one main lobe
// (±2 / grain length, so ±50 Hz for 40 ms) are turned as one, by the turn of the stronger, and
// the other drifts by several cents. At 120 ms the lobe is ±17 Hz. Onsets are placed, not
// searched for, so the length does not smear hits.
constexpr double hopSeconds = 0.060;
// A grain moves up to 12 ms either way to line up with the one before: a full period of the
// lowest notes of a bass.
constexpr double toleranceSeconds = 0.012;
// The coarse search looks at the mono mix summed over blocks of this many frames.
constexpr std::int64_t coarseFactor = 4;
static_assert(coarseFactor == 4, "the block sums below add four frames");
// Only this much consumed input or output is left in place before it is moved out.
constexpr std::size_t compactAfter = 16384;
// Onsets are found on blocks of the mono mix's first difference (which hides held low notes
// and keeps the broadband rise of a hit): a block whose mean square is eight times that of
// every one of the blocks before it, and above -60 dB, begins an onset.
constexpr std::int64_t levelBlock = 128;
constexpr std::size_t levelHistory = 8;
constexpr float onsetRise = 8.0f;
constexpr float onsetFloor = 1e-6f;
// The first grain over an onset moves up to 1 ms to line up with what comes before it.
constexpr double onsetSearchSeconds = 0.001;

// The coarse search correlates this many offsets or more through the spectrum; fewer are
// cheaper one by one.
constexpr std::int64_t spectrumLags = 32;

// A spectral peak below this fraction of the grain's largest is left as it is.
constexpr float peakFloor = 1e-3f;
// A peak is a steady partial when the grain before had one within a bin of it, at no more
// than twice or less than half its level; a hit's noise and a note's attack change more.
constexpr float steadyRatio = 2.0f;

// Sums of a · b (and of b · b) over `count` values, vectorised.
struct Match {
    double product = 0;
    double energy = 0;
};

Match match(const float* a, const float* b, std::int64_t count) {
    float product = 0, energy = 0;
#pragma omp simd reduction(+ : product, energy)
    for (std::int64_t i = 0; i < count; ++i) {
        product += a[i] * b[i];
        energy += b[i] * b[i];
    }
    return {product, energy};
}

float dot(const float* a, const float* b, std::int64_t count) {
    float sum = 0;
#pragma omp simd reduction(+ : sum)
    for (std::int64_t i = 0; i < count; ++i)
        sum += a[i] * b[i];
    return sum;
}

// How well a candidate continues the reference: their correlation over the candidate's level,
// so a loud passage does not win only by being loud.
double score(const Match& m) { return m.product / std::sqrt(m.energy + 1e-12); }

std::int64_t roundUpTo(std::int64_t value, std::int64_t multiple) {
    const std::int64_t r = ((value % multiple) + multiple) % multiple;
    return r == 0 ? value : value + (multiple - r);
}

} // namespace timestretcher

using namespace timestretcher;

// The coarse search's correlations all at once, through the spectrum: the reference against
// every candidate offset costs three short transforms instead of a product per offset.
struct TimeStretcher::Correlator {
    std::int64_t size = 0;    // transform length
    std::int64_t maxLags = 0; // offsets one transform covers
    const common::fftw::Api* fft = nullptr;
    float* frame = nullptr;
    fftwf_complex* reference = nullptr;
    fftwf_complex* segment = nullptr;
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;

    Correlator(std::int64_t referenceLength, std::int64_t lags) : fft(common::fftw::api()) {
        if (!fft)
            throw ZaveAudioError::buffer();
        size = 1;
        while (size < referenceLength + lags - 1)
            size *= 2;
        maxLags = size - referenceLength + 1;
        const auto bins = std::size_t(size / 2 + 1);
        frame = fft->fftwf_alloc_real(std::size_t(size));
        reference = fft->fftwf_alloc_complex(bins);
        segment = fft->fftwf_alloc_complex(bins);
        std::lock_guard lock(common::fftwPlannerMutex());
        forward = fft->fftwf_plan_dft_r2c_1d(int(size), frame, reference, FFTW_ESTIMATE);
        inverse = fft->fftwf_plan_dft_c2r_1d(int(size), segment, frame, FFTW_ESTIMATE);
    }
    ~Correlator() {
        {
            std::lock_guard lock(common::fftwPlannerMutex());
            fft->fftwf_destroy_plan(forward);
            fft->fftwf_destroy_plan(inverse);
        }
        fft->fftwf_free(frame);
        fft->fftwf_free(reference);
        fft->fftwf_free(segment);
    }
    Correlator(const Correlator&) = delete;
    Correlator& operator=(const Correlator&) = delete;

    // out[j] = Σ a[i] · b[j + i] over i < aLength, for j < lags (≤ maxLags); b holds
    // aLength + lags − 1 values.
    void correlate(const float* a, std::int64_t aLength, const float* b, std::int64_t lags, float* out) {
        std::copy_n(a, aLength, frame);
        std::fill(frame + aLength, frame + size, 0.0f);
        fft->fftwf_execute_dft_r2c(forward, frame, reference);
        const std::int64_t bLength = aLength + lags - 1;
        std::copy_n(b, bLength, frame);
        std::fill(frame + bLength, frame + size, 0.0f);
        fft->fftwf_execute_dft_r2c(forward, frame, segment);
        // conj(A) · B, scaled for the unnormalised inverse.
        const float scale = 1.0f / float(size);
        const std::int64_t bins = size / 2 + 1;
        for (std::int64_t k = 0; k < bins; ++k) {
            const float ar = reference[k][0], ai = reference[k][1];
            const float br = segment[k][0], bi = segment[k][1];
            segment[k][0] = (ar * br + ai * bi) * scale;
            segment[k][1] = (ar * bi - ai * br) * scale;
        }
        fft->fftwf_execute_dft_c2r(inverse, segment, frame);
        std::copy_n(frame, lags, out);
    }
};

struct TimeStretcher::Spectra {
    std::int64_t size = 0; // transform length: a grain, padded to a power of two
    std::size_t bins = 0;
    const common::fftw::Api* fft = nullptr;
    std::size_t channels = 0;
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
    float* frame = nullptr;
    fftwf_complex* reference = nullptr; // the mono continuation of the last grain
    fftwf_complex* mono = nullptr;      // the new grain's mono mix
    std::vector<fftwf_complex*> channel; // the new grain, per channel (the mono one when alone)
    std::vector<float> power; // squared magnitude per bin
    std::vector<float> previousPower;
    std::vector<char> previousPeak;
    std::vector<float> turnRe, turnIm;                 // per bin, for the new grain
    std::vector<float> previousTurnRe, previousTurnIm; // per bin, what the last grain was turned by
    std::vector<std::size_t> peaks;

    Spectra(std::int64_t grainLength, std::size_t channelCount) : fft(common::fftw::api()), channels(channelCount) {
        if (!fft)
            throw ZaveAudioError::buffer();
        size = 1;
        while (size < grainLength)
            size *= 2;
        bins = std::size_t(size / 2 + 1);
        frame = fft->fftwf_alloc_real(std::size_t(size));
        reference = fft->fftwf_alloc_complex(bins);
        mono = channels > 1 ? fft->fftwf_alloc_complex(bins) : nullptr;
        for (std::size_t c = 0; c < channels; ++c)
            channel.push_back(fft->fftwf_alloc_complex(bins));
        {
            std::lock_guard lock(common::fftwPlannerMutex());
            forward = fft->fftwf_plan_dft_r2c_1d(int(size), frame, reference, FFTW_ESTIMATE);
            inverse = fft->fftwf_plan_dft_c2r_1d(int(size), reference, frame, FFTW_ESTIMATE);
        }
        power.resize(bins);
        previousPower.assign(bins, 0.0f);
        previousPeak.assign(bins, 0);
        turnRe.assign(bins, 1.0f);
        turnIm.assign(bins, 0.0f);
        previousTurnRe.assign(bins, 1.0f);
        previousTurnIm.assign(bins, 0.0f);
        peaks.reserve(bins);
    }
    ~Spectra() {
        {
            std::lock_guard lock(common::fftwPlannerMutex());
            fft->fftwf_destroy_plan(forward);
            fft->fftwf_destroy_plan(inverse);
        }
        fft->fftwf_free(frame);
        fft->fftwf_free(reference);
        fft->fftwf_free(mono);
        for (fftwf_complex* c : channel)
            fft->fftwf_free(c);
    }
    Spectra(const Spectra&) = delete;
    Spectra& operator=(const Spectra&) = delete;

    // The spectrum of `x` under the window (zero-padded), into `out` (allocated as the plan's).
    void transform(const float* x, const std::vector<float>& window, fftwf_complex* out) {
        const auto length = std::int64_t(window.size());
        const float* w = window.data();
#pragma omp simd
        for (std::int64_t n = 0; n < length; ++n)
            frame[n] = w[n] * x[n];
        std::fill(frame + length, frame + size, 0.0f);
        fft->fftwf_execute_dft_r2c(forward, frame, out);
    }
};

TimeStretcher::~TimeStretcher() = default;

TimeStretcher::TimeStretcher(int channels, double sampleRate, double step)
    : m_step(step),
      m_half(std::max<std::int64_t>(levelBlock, std::llround(hopSeconds * sampleRate / double(coarseFactor)) * coarseFactor)),
      m_tolerance(std::clamp<std::int64_t>(std::llround(toleranceSeconds * sampleRate / double(coarseFactor)) * coarseFactor,
                                           coarseFactor, m_half)),
      m_reach(m_half + std::int64_t(std::ceil(double(m_half) * std::max(1.0, step))) + m_tolerance),
      m_onsetSearch(std::min<std::int64_t>(m_tolerance, std::llround(onsetSearchSeconds * sampleRate))),
      m_lastOnset(std::numeric_limits<std::int64_t>::min() / 2) {
    assert(step > 0 && channels > 0);
    const std::int64_t length = 2 * m_half;
    m_window.resize(std::size_t(length));
    for (std::int64_t n = 0; n < length; ++n)
        m_window[std::size_t(n)] = float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(n) / double(length)));
    m_input.assign(std::size_t(std::max(channels, 1)), {});
    m_sum.assign(m_input.size(), std::vector<float>(std::size_t(length), 0.0f));
    m_output.assign(m_input.size(), {});
    m_reference.resize(std::size_t(length));
    m_coarseReference.resize(std::size_t(length / coarseFactor));
    m_inputStart = -m_half;
    m_spectra = std::make_unique<Spectra>(length, m_input.size());
    m_correlator = std::make_unique<Correlator>(length / coarseFactor, 2 * m_tolerance / coarseFactor + 1);
    m_correlations.resize(std::size_t(m_correlator->maxLags));
}

std::int64_t TimeStretcher::nominalCentre(std::int64_t k) const {
    return std::llround(double(k) * double(m_half) * m_step);
}

std::int64_t TimeStretcher::inputNeeded(std::int64_t k, std::int64_t previousCentre) const {
    if (k == 0)
        return m_half;
    // Every centre the grain may take, the continuation of the last grain it is compared with,
    // and two blocks more, so that every onset it must respect has been found.
    return std::max(nominalCentre(k) + m_reach, previousCentre + m_half) + m_half + 2 * levelBlock;
}

std::int64_t TimeStretcher::inputWanted(std::int64_t outputFrames) const {
    if (outputFrames <= 0)
        return 1;
    // After grain k (k ≥ 1) the output's first k hops are finished.
    const std::int64_t made = std::max<std::int64_t>(m_grain - 1, 0) * m_half;
    const std::int64_t k = std::max(m_grain, (made + outputFrames + m_half - 1) / m_half);
    const std::int64_t previous = k == m_grain ? m_previousCentre : nominalCentre(k - 1) + m_reach;
    return std::max<std::int64_t>(1, inputNeeded(k, previous) - inputEnd());
}

void TimeStretcher::process(const float* const* input, std::int64_t frames) {
    if (frames <= 0)
        return;
    const std::size_t channelCount = m_input.size();
    const std::size_t from = m_mono.size();
    for (std::size_t c = 0; c < channelCount; ++c)
        m_input[c].insert(m_input[c].end(), input[c], input[c] + frames);
    m_mono.resize(from + std::size_t(frames));
    const float scale = 1.0f / float(channelCount);
    for (std::int64_t i = 0; i < frames; ++i) {
        float sum = 0;
        for (std::size_t c = 0; c < channelCount; ++c)
            sum += input[c][i];
        m_mono[from + std::size_t(i)] = sum * scale;
    }
    for (std::size_t b = m_coarse.size(); (b + 1) * coarseFactor <= m_mono.size(); ++b) {
        const float* x = m_mono.data() + b * coarseFactor;
        m_coarse.push_back(x[0] + x[1] + x[2] + x[3]);
    }
    findOnsets();

    while (inputEnd() >= inputNeeded(m_grain, m_previousCentre))
        makeGrain();
    dropOldInput();
}

void TimeStretcher::findOnsets() {
    // Two onsets closer than this would ask one grain to be in two places.
    const auto spacing = std::int64_t(std::ceil(double(2 * m_half) * std::max(1.0, m_step))) + levelBlock;
    std::size_t b = m_levelBlocks;
    for (; std::size_t((b + 1) * levelBlock) <= m_mono.size(); ++b) {
        const float* x = m_mono.data() + b * levelBlock;
        float sum = 0;
#pragma omp simd reduction(+ : sum)
        for (std::int64_t i = 1; i < levelBlock; ++i)
            sum += (x[i] - x[i - 1]) * (x[i] - x[i - 1]);
        const float level = sum / float(levelBlock - 1);
        if (m_recentLevels.size() == levelHistory) {
            const float before = *std::max_element(m_recentLevels.begin(), m_recentLevels.end());
            if (level > onsetFloor && level > onsetRise * before) {
                // It begins at the first frame whose difference reaches a tenth of the block's
                // peak power, looked for from the block before (an onset late in a block shows
                // in the next).
                float peak = 0;
                for (std::int64_t i = 1; i < levelBlock; ++i)
                    peak = std::max(peak, std::fabs(x[i] - x[i - 1]));
                const float* from = b > 0 ? x - levelBlock : x;
                const float* first = from + 1;
                while (first < x + levelBlock && (first[0] - first[-1]) * (first[0] - first[-1]) < 0.1f * peak * peak)
                    ++first;
                const std::int64_t frame = m_inputStart + std::int64_t(first - m_mono.data());
                // Grain 0 is fixed at the start, so an onset must lie past it, in input and output.
                if (frame - m_lastOnset >= spacing && double(frame) >= double(m_half) * std::max(1.0, m_step)) {
                    m_onsets.push_back({frame, false});
                    m_lastOnset = frame;
                }
            }
            m_recentLevels.erase(m_recentLevels.begin());
        }
        m_recentLevels.push_back(level);
    }
    m_levelBlocks = b;
}

std::int64_t TimeStretcher::grainCentre(std::int64_t k) {
    if (k == 0)
        return 0;
    const std::int64_t nominal = nominalCentre(k);
    const double output = double(k * m_half);
    const double half = double(m_half);
    // Onsets no grain from here on can reach are done with.
    while (!m_onsets.empty() && output - half >= double(m_onsets.front().frame) / m_step &&
           nominal - m_tolerance - m_half >= m_onsets.front().frame)
        m_onsets.pop_front();

    // Grains before an onset's place end before it; grains after it start past it.
    std::int64_t low = m_inputStart + m_half;
    std::int64_t high = inputEnd() - m_half;
    Onset* over = nullptr;
    for (auto& onset : m_onsets) {
        const double place = double(onset.frame) / m_step;
        if (output + half <= place)
            high = std::min(high, onset.frame - m_half);
        else if (output - half < place)
            over = &onset;
        else
            low = std::max(low, onset.frame + m_half);
    }
    if (over) {
        // The grain over an onset puts it at its place; the next continues this one.
        if (over->placed)
            return std::max(low, std::min(high, m_previousCentre + m_half));
        over->placed = true;
        const std::int64_t placed = std::llround(double(over->frame) + output - double(over->frame) / m_step);
        return bestCentre(std::max(low, placed - m_onsetSearch), std::min(high, placed + m_onsetSearch),
                          std::max(low, std::min(high, placed)));
    }
    const std::int64_t lo = std::max(low, nominal - m_tolerance);
    const std::int64_t hi = std::min(high, nominal + m_tolerance);
    if (lo > hi) // an onset keeps the grain further from its place than the search goes
        return nominal + m_tolerance < low ? low : high;
    return bestCentre(lo, hi, std::clamp(nominal, lo, hi));
}

std::int64_t TimeStretcher::bestCentre(std::int64_t lo, std::int64_t hi, std::int64_t fallback) {
    if (lo >= hi)
        return std::max(lo, std::min(hi, fallback));
    const std::int64_t length = 2 * m_half;

    // What the last grain would have gone on with (centred a hop after its centre, so starting
    // there), weighted as the new grain will be.
    const std::int64_t referenceStart = m_previousCentre - m_inputStart;
    double referenceEnergy = 0;
    for (std::int64_t n = 0; n < length; ++n) {
        const float v = m_window[std::size_t(n)] * m_mono[std::size_t(referenceStart + n)];
        m_reference[std::size_t(n)] = v;
        referenceEnergy += double(v) * v;
    }
    if (referenceEnergy < 1e-10)
        return fallback;

    // Coarse: the block sums, at every fourth offset.
    const std::int64_t blocks = length / coarseFactor;
    const std::int64_t referenceBlock = referenceStart / coarseFactor;
    for (std::int64_t j = 0; j < blocks; ++j)
        m_coarseReference[std::size_t(j)] =
            m_window[std::size_t(j * coarseFactor + coarseFactor / 2)] * m_coarse[std::size_t(referenceBlock + j)];
    // (The candidates' levels slide along with them.)
    const std::int64_t firstBlock = roundUpTo(lo - m_half - m_inputStart, coarseFactor) / coarseFactor;
    const std::int64_t lastBlock = (hi - m_half - m_inputStart) / coarseFactor;
    const float* coarse = m_coarse.data();
    double energy = 0;
    for (std::int64_t j = firstBlock; j < firstBlock + blocks; ++j)
        energy += double(coarse[j]) * coarse[j];
    // Many offsets are correlated at once through the spectrum, a few one by one.
    const std::int64_t lags = lastBlock - firstBlock + 1;
    const bool viaSpectrum = lags >= spectrumLags && lags <= m_correlator->maxLags;
    if (viaSpectrum)
        m_correlator->correlate(m_coarseReference.data(), blocks, coarse + firstBlock, lags, m_correlations.data());
    std::int64_t best = fallback;
    double bestScore = -1e300;
    for (std::int64_t j = firstBlock; j <= lastBlock; ++j) {
        const float product = viaSpectrum ? m_correlations[std::size_t(j - firstBlock)]
                                          : dot(m_coarseReference.data(), coarse + j, blocks);
        const double value = score({product, std::max(energy, 0.0)});
        if (value > bestScore) {
            bestScore = value;
            best = j * coarseFactor + m_inputStart + m_half;
        }
        if (j < lastBlock)
            energy += double(coarse[j + blocks]) * coarse[j + blocks] - double(coarse[j]) * coarse[j];
    }

    // Fine: every frame around the coarse choice.
    const std::int64_t coarseBest = best;
    bestScore = -1e300;
    for (std::int64_t c = std::max(lo, coarseBest - coarseFactor + 1); c <= std::min(hi, coarseBest + coarseFactor - 1); ++c) {
        const double value = score(match(m_reference.data(), m_mono.data() + (c - m_half - m_inputStart), length));
        if (value > bestScore) {
            bestScore = value;
            best = c;
        }
    }
    return best;
}

bool TimeStretcher::partialPhases(std::int64_t centre) {
    Spectra& s = *m_spectra;
    const std::int64_t start = centre - m_half - m_inputStart;
    for (std::size_t c = 0; c < s.channels; ++c)
        s.transform(m_input[c].data() + start, m_window, s.channel[c]);
    const fftwf_complex* grain = s.channel[0];
    if (s.channels > 1) {
        // The mono mix's spectrum is the mean of the channels'.
        const float scale = 1.0f / float(s.channels);
        for (std::size_t b = 0; b < s.bins; ++b) {
            float re = 0, im = 0;
            for (std::size_t c = 0; c < s.channels; ++c) {
                re += s.channel[c][b][0];
                im += s.channel[c][b][1];
            }
            s.mono[b][0] = re * scale;
            s.mono[b][1] = im * scale;
        }
        grain = s.mono;
    }
    s.transform(m_mono.data() + (m_previousCentre - m_inputStart), m_window, s.reference);

    // Levels are compared as squares: the same peaks and the same steadiness, without a root
    // per bin.
    float largest = 0;
    float* power = s.power.data();
    for (std::size_t b = 0; b < s.bins; ++b) {
        power[b] = grain[b][0] * grain[b][0] + grain[b][1] * grain[b][1];
        largest = std::max(largest, power[b]);
    }
    s.peaks.clear();
    const float least = peakFloor * peakFloor * largest;
    for (std::size_t b = 1; b + 1 < s.bins; ++b)
        if (power[b] > power[b - 1] && power[b] >= power[b + 1] && power[b] > least)
            s.peaks.push_back(b);

    // Each steady peak turns the bins nearer to it than to the next peak, as one partial (its
    // main lobe turned as a whole stays the same partial); the rest stay as they are.
    bool turned = false;
    std::fill(s.turnRe.begin(), s.turnRe.end(), 1.0f);
    std::fill(s.turnIm.begin(), s.turnIm.end(), 0.0f);
    for (std::size_t i = 0; i < s.peaks.size(); ++i) {
        const std::size_t p = s.peaks[i];
        const float level = power[p];
        const float before = s.previousPower[p];
        constexpr float ratio = steadyRatio * steadyRatio;
        const bool steady = (s.previousPeak[p - 1] || s.previousPeak[p] || s.previousPeak[p + 1]) &&
                            level <= ratio * before && level * ratio >= before;
        const float rr = s.reference[p][0], ri = s.reference[p][1];
        if (!steady || !(rr * rr + ri * ri > 0) || !(level > 0))
            continue;
        // What the offset put this partial out of line by, undone, on top of the last turn:
        // previous turn × reference / grain, at unit length.
        const float gr = grain[p][0], gi = grain[p][1];
        const float dr = rr * gr + ri * gi, di = ri * gr - rr * gi; // reference × conj(grain)
        const float pr = s.previousTurnRe[p], pi = s.previousTurnIm[p];
        float tr = pr * dr - pi * di, ti = pr * di + pi * dr;
        const float length = std::sqrt(tr * tr + ti * ti);
        if (!(length > 0))
            continue;
        tr /= length;
        ti /= length;
        const std::size_t from = i == 0 ? 0 : (s.peaks[i - 1] + p + 1) / 2;
        const std::size_t to = i + 1 == s.peaks.size() ? s.bins : (p + s.peaks[i + 1] + 1) / 2;
        std::fill(s.turnRe.begin() + std::ptrdiff_t(from), s.turnRe.begin() + std::ptrdiff_t(to), tr);
        std::fill(s.turnIm.begin() + std::ptrdiff_t(from), s.turnIm.begin() + std::ptrdiff_t(to), ti);
        turned = true;
    }
    std::swap(s.previousTurnRe, s.turnRe);
    std::swap(s.previousTurnIm, s.turnIm);
    std::swap(s.previousPower, s.power);
    std::fill(s.previousPeak.begin(), s.previousPeak.end(), 0);
    for (const std::size_t p : s.peaks)
        s.previousPeak[p] = 1;
    return turned;
}

void TimeStretcher::makeGrain() {
    const std::int64_t centre = grainCentre(m_grain);
    const std::int64_t length = 2 * m_half;
    const std::int64_t start = centre - m_half - m_inputStart;
    assert(start >= 0 && start + length <= std::int64_t(m_mono.size()));
    const bool turned = m_grain > 0 && partialPhases(centre);
    Spectra& s = *m_spectra;
    const float scale = 1.0f / float(s.size);
    for (std::size_t c = 0; c < m_input.size(); ++c) {
        float* sum = m_sum[c].data();
        if (turned) {
            // The channel's spectrum, turned as this grain's partials are (previousTurn now
            // holds this grain's turn), back in time.
            fftwf_complex* x = s.channel[c];
            const float* tr = s.previousTurnRe.data();
            const float* ti = s.previousTurnIm.data();
            for (std::size_t b = 0; b < s.bins; ++b) {
                const float re = x[b][0], im = x[b][1];
                x[b][0] = re * tr[b] - im * ti[b];
                x[b][1] = re * ti[b] + im * tr[b];
            }
            s.fft->fftwf_execute_dft_c2r(s.inverse, x, s.frame);
            const float* y = s.frame;
#pragma omp simd
            for (std::int64_t n = 0; n < length; ++n)
                sum[n] += y[n] * scale;
        } else {
            const float* x = m_input[c].data() + start;
            const float* w = m_window.data();
#pragma omp simd
            for (std::int64_t n = 0; n < length; ++n)
                sum[n] += w[n] * x[n];
        }
        // The first hop is finished; before the first grain's centre it is not output.
        if (m_grain > 0)
            m_output[c].insert(m_output[c].end(), sum, sum + m_half);
        std::copy(sum + m_half, sum + length, sum);
        std::fill(sum + m_half, sum + length, 0.0f);
    }
    m_previousCentre = centre;
    ++m_grain;
}

void TimeStretcher::dropOldInput() {
    // The next grain starts no earlier than this, and its search compares with what follows
    // the last grain's centre.
    const std::int64_t keepFrom = std::min(nominalCentre(m_grain) - m_reach - m_half, m_previousCentre);
    // (The last block measured stays too: an onset is looked for from the block before.)
    std::int64_t drop = std::min<std::int64_t>(keepFrom - m_inputStart, (std::int64_t(m_levelBlocks) - 1) * levelBlock);
    drop -= drop % levelBlock;
    if (drop <= 0 || std::size_t(drop) < compactAfter || std::size_t(drop) * 2 < m_mono.size())
        return;
    for (auto& channel : m_input)
        channel.erase(channel.begin(), channel.begin() + drop);
    m_mono.erase(m_mono.begin(), m_mono.begin() + drop);
    m_coarse.erase(m_coarse.begin(), m_coarse.begin() + drop / coarseFactor);
    m_levelBlocks -= std::size_t(drop / levelBlock);
    m_inputStart += drop;
}

void TimeStretcher::retrieve(float* const* output, std::int64_t frames) {
    frames = std::clamp<std::int64_t>(frames, 0, available());
    for (std::size_t c = 0; c < m_output.size(); ++c)
        std::copy_n(m_output[c].begin() + std::ptrdiff_t(m_outputRead), frames, output[c]);
    m_outputRead += std::size_t(frames);
    if (m_outputRead > compactAfter && m_outputRead * 2 > m_output[0].size()) {
        for (auto& channel : m_output)
            channel.erase(channel.begin(), channel.begin() + std::ptrdiff_t(m_outputRead));
        m_outputRead = 0;
    }
}

} // namespace audio
