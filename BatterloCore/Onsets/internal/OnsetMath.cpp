/*
 * Supplies the numeric side of onset detection: a peak envelope in the time domain, a spectral
 * flux from short-time transforms, and the picking of peaks from that flux. For the flux, each
 * frame is windowed, transformed and turned into log magnitudes, and the rises since the frame
 * before are summed. The picker then compares local maxima with a threshold drawn from the
 * preceding values, and needs the same hop the flux was made with to turn frames back into
 * samples. The only lasting state is the window and the transform plan, both built on first use;
 * callers pass in the scratch buffers for the rank helpers.
 */
#include "BatterloCore/Onsets/internal/OnsetMath.h"

#include "Common/Fftw.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

namespace batterlo::onsetmath {

// The range is tested as doubles before the cast, because converting a double that does not fit an
// int64 is undefined. The negated first test also sends a NaN to lo. Values in between are
// truncated: 0.03 × 44100 gives 1323.
std::int64_t clampedIndex(double x, std::int64_t lo, std::int64_t hi) {
    if (!(x > double(lo)))
        return lo;
    if (x >= double(hi))
        return hi;
    return std::min(hi, std::max(lo, std::int64_t(x)));
}

// Scales the thresholds, so a higher sensitivity gives a smaller factor: 0 gives 1.4, 0.5 gives
// 1.0, and 1 or more gives 0.6. Negative values and NaN fall to the strictest, 1.4.
double sensitivityFactor(double sensitivity) {
    return sensitivity >= 0 ? 1.4 - 0.8 * std::min(sensitivity, 1.0) : 1.4;
}

// Requires rank < window.size(), so the window cannot be empty. The work is done on a copy in
// scratch, which must not be the window's own storage; afterwards scratch holds the same values in
// a changed order.
double rankedValue(std::span<const double> window, std::size_t rank, std::vector<double>& scratch) {
    scratch.assign(window.begin(), window.end());
    std::nth_element(scratch.begin(), scratch.begin() + std::ptrdiff_t(rank), scratch.end());
    return scratch[rank];
}

Spread medianAndMad(std::span<const double> window, std::vector<double>& scratch) {
    if (window.empty())
        return {};
    // For an even count this is the upper of the two middle values. With 1, 2, 3, 10 the median is
    // 3, the deviations are 2, 1, 0, 7, and the spread is 2.
    const std::size_t mid = window.size() / 2;
    Spread s;
    s.median = rankedValue(window, mid, scratch);
    for (std::size_t i = 0; i < window.size(); ++i)
        scratch[i] = std::fabs(window[i] - s.median);
    std::nth_element(scratch.begin(), scratch.begin() + std::ptrdiff_t(mid), scratch.end());
    s.mad = scratch[mid];
    return s;
}

std::vector<float> centredEnvelope(const SourceAudio& source) {
    if (source.channels.empty())
        return {};
    std::vector<float> out(source.channels.front().size(), 0.0f);
    for (const auto& channel : source.channels) {
        double sum = 0;
        std::size_t count = 0;
        for (const float v : channel) {
            if (std::isfinite(v)) {
                sum += double(v);
                ++count;
            }
        }
        const float mean = count ? float(sum / double(count)) : 0.0f;
        const std::size_t n = std::min(out.size(), channel.size());
        // The first channel sets the length, and a shorter one contributes only as far as it
        // reaches. A NaN sample leaves the value as it was, since std::max keeps its first
        // argument when the comparison fails; an infinite one passes through as infinity.
        for (std::size_t i = 0; i < n; ++i)
            out[i] = std::max(out[i], std::fabs(channel[i] - mean));
    }
    return out;
}

namespace {

constexpr int kOnsetFrameLength = spectralFrameLength;
constexpr int kOnsetBins = kOnsetFrameLength / 2 + 1;
// log1p(10·|X|) of the largest finite float: a transform that overflowed pins here, so
// the flux never meets an infinity or a not-a-number.
const float kOnsetLogCeiling = float(std::log1p(10.0 * double(std::numeric_limits<float>::max())));

// Symmetric Hann window over 1023, computed once.
const std::array<float, kOnsetFrameLength>& onsetHannWindow() {
    static const auto window = [] {
        std::array<float, kOnsetFrameLength> w{};
        for (int i = 0; i < kOnsetFrameLength; ++i)
            w[size_t(i)] = float(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(kOnsetFrameLength - 1)));
        return w;
    }();
    return window;
}

// One forward real transform of 1024 points for the whole process, planned under the
// shared planner lock; executing it with new (equally aligned) arrays is thread-safe. No plan
// without the FFT library.
struct OnsetPlan {
    const common::fftw::Api* fft = nullptr;
    fftwf_plan plan = nullptr;
};

OnsetPlan onsetForwardPlan() {
    static const OnsetPlan made = [] {
        OnsetPlan p{common::fftw::api()};
        if (!p.fft)
            return p;
        // FFTW's planner is not thread-safe, so planning anywhere in the process has to hold this
        // same mutex.
        std::lock_guard lock(common::fftwPlannerMutex());
        float* in = p.fft->fftwf_alloc_real(kOnsetFrameLength);
        fftwf_complex* out = p.fft->fftwf_alloc_complex(kOnsetBins);
        if (in && out)
            p.plan = p.fft->fftwf_plan_dft_r2c_1d(kOnsetFrameLength, in, out, FFTW_ESTIMATE);
        // These arrays serve only for planning, as each execution brings its own. If planning
        // failed, the null plan is kept by the static and is not retried.
        p.fft->fftwf_free(in);
        p.fft->fftwf_free(out);
        return p;
    }();
    return made;
}

// The larger of two values, by value (std::max returns a reference, which keeps the flux
// loops from vectorising).
inline float largerOf(float a, float b) { return a < b ? b : a; }

struct OnsetFftwFree {
    const common::fftw::Api* fft = nullptr;
    void operator()(void* p) const { fft->fftwf_free(p); }
};

// Windowed frame centred on `centre`: samples outside the channel, and samples that are not
// finite, count as silence.
void windowFrame(const std::vector<float>& channel, std::int64_t centre, float* __restrict out) {
    const auto& w = onsetHannWindow();
    // Near the start this is negative: for centre 0 it is -512, so the first 512 outputs are zero
    // and sample 0 lands in the middle of the window.
    const std::int64_t base = centre - kOnsetFrameLength / 2;
    const std::int64_t length = std::int64_t(channel.size());
    const std::int64_t from = std::clamp<std::int64_t>(-base, 0, kOnsetFrameLength);
    const std::int64_t to = std::clamp<std::int64_t>(length - base, from, kOnsetFrameLength);
    std::fill(out, out + from, 0.0f);
    const float* __restrict src = channel.data() + (base + from);
    const float* __restrict win = w.data() + from;
    float* __restrict dst = out + from;
    const std::int64_t count = to - from;
    // Integer masks rather than a branch, so that the loop vectorises.
    for (std::int64_t k = 0; k < count; ++k) {
        // An exponent field of all ones marks an infinity or a NaN; the mask then turns the
        // product into +0.
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(src[k]);
        const std::uint32_t keep = (bits & 0x7f800000u) == 0x7f800000u ? 0u : ~0u;
        dst[k] = std::bit_cast<float>(std::bit_cast<std::uint32_t>(src[k] * win[k]) & keep);
    }
    std::fill(out + to, out + kOnsetFrameLength, 0.0f);
}

// log1p(10·|X|) per bin, pinned below the ceiling. Three plain loops over the bins, so each
// one vectorises (the library log1p would not, and would dominate the analysis).
void logMagnitudes(const fftwf_complex* __restrict spectrum, float* __restrict out) {
    const float* __restrict pairs = &spectrum[0][0];
    for (int b = 0; b < kOnsetBins; ++b) {
        const float re = pairs[2 * b], im = pairs[2 * b + 1];
        out[b] = re * re + im * im;
    }
    for (int b = 0; b < kOnsetBins; ++b)
        out[b] = 10.0f * std::sqrt(out[b]);
    for (int b = 0; b < kOnsetBins; ++b) {
        const float m = onsetLog1p(out[b]);
        out[b] = m <= kOnsetLogCeiling ? m : kOnsetLogCeiling;
    }
}

} // namespace

std::optional<SpectralFlux> spectralFlux(const SourceAudio& source, bool withLowBand) {
    const OnsetPlan forward = onsetForwardPlan();
    const common::fftw::Api* fft = forward.fft;
    const fftwf_plan plan = forward.plan;
    if (!plan)
        return std::nullopt;
    SpectralFlux result;
    const double rate = source.sampleRate;
    if (source.channels.empty() || source.channels.front().empty() || !(std::isfinite(rate) && rate > 0))
        return result;
    const std::int64_t length = std::int64_t(source.channels.front().size());
    // About 375 frames per second: 48000 Hz gives a hop of 128, 44100 Hz gives 118. The frame
    // count is rounded up, so 1000 samples at hop 128 make 8 frames, the last centred on sample
    // 896.
    result.hop = std::max<std::int64_t>(1, clampedIndex(std::round(rate / 375.0), 1, length));
    const std::int64_t hop = result.hop;
    const std::int64_t frames = (length + hop - 1) / hop;
    result.full.assign(size_t(frames), 0.0);
    if (withLowBand)
        result.low.assign(size_t(frames), 0.0);

    // Bins 1 … 512 whose centre frequency lies in 30 … 900 Hz.
    int lowFrom = kOnsetBins, lowTo = kOnsetBins;
    // Frequency grows with the bin number, so the matches form one run, kept as a half-open range.
    // At 48000 Hz a bin is 46.875 Hz wide and the run is bins 1 to 19. With no match both ends
    // stay equal and the low sum is zero.
    for (int b = 1; b < kOnsetBins; ++b) {
        const double hz = double(b) * rate / kOnsetFrameLength;
        if (hz >= 30.0 && hz <= 900.0) {
            lowFrom = std::min(lowFrom, b);
            lowTo = b + 1;
        }
    }

    std::unique_ptr<float, OnsetFftwFree> frame(fft->fftwf_alloc_real(kOnsetFrameLength), {fft});
    std::unique_ptr<fftwf_complex, OnsetFftwFree> spectrum(fft->fftwf_alloc_complex(kOnsetBins), {fft});
    if (!frame || !spectrum)
        return std::nullopt;
    std::vector<float> current(kOnsetBins), previous(kOnsetBins, 0.0f), magnitudes(kOnsetBins), rise(kOnsetBins);

    for (std::int64_t f = 0; f < frames; ++f) {
        const std::int64_t centre = f * hop;
        std::fill(current.begin(), current.end(), 0.0f);
        // Channels are merged by the largest magnitude per bin, not by adding samples, so opposite
        // phases cannot cancel a hit.
        for (const auto& channel : source.channels) {
            windowFrame(channel, centre, frame.get());
            fft->fftwf_execute_dft_r2c(plan, frame.get(), spectrum.get());
            logMagnitudes(spectrum.get(), magnitudes.data());
            float* __restrict cur = current.data();
            const float* __restrict mag = magnitudes.data();
            for (int b = 0; b < kOnsetBins; ++b)
                cur[b] = largerOf(cur[b], mag[b]);
        }
        if (f > 0) {
            const float* __restrict prev = previous.data();
            const float* __restrict cur = current.data();
            float* __restrict d = rise.data();
            // A bin counts as rising only above the largest of its own and its neighbours'
            // previous values, so a partial that drifts by one bin adds no flux. The edge bins
            // have one neighbour and are handled apart. Frame 0 has no predecessor and keeps a
            // flux of 0.
            d[0] = largerOf(0.0f, cur[0] - largerOf(prev[0], prev[1]));
            for (int b = 1; b < kOnsetBins - 1; ++b)
                d[b] = largerOf(0.0f, cur[b] - largerOf(largerOf(prev[b - 1], prev[b]), prev[b + 1]));
            d[kOnsetBins - 1] = largerOf(0.0f, cur[kOnsetBins - 1] - largerOf(prev[kOnsetBins - 2], prev[kOnsetBins - 1]));
            double full = 0;
            for (int b = 0; b < kOnsetBins; ++b)
                full += double(d[b]);
            result.full[size_t(f)] = full;
            if (withLowBand) {
                double low = 0;
                for (int b = lowFrom; b < lowTo; ++b)
                    low += double(d[b]);
                result.low[size_t(f)] = low;
            }
        }
        // The frame just measured becomes the reference for the next; the other buffer is cleared
        // at the top of the loop.
        std::swap(current, previous);
    }
    return result;
}

std::vector<std::int64_t> pickFlux(std::span<const double> flux, std::int64_t hop, double sampleRate,
                                   PickRules rules) {
    std::vector<std::int64_t> picks;
    const std::size_t n = flux.size();
    if (n == 0)
        return picks;
    const double largest = *std::max_element(flux.begin(), flux.end());
    if (!(largest > 1e-8))
        return picks;
    const double s = rules.factor;
    const double floorLevel = (rules.lowBand ? 0.065 : 0.04) * largest * s;
    const std::size_t span = std::size_t(std::max<std::int64_t>(1, clampedIndex(0.2 * sampleRate / double(hop), 0, std::int64_t(n))));
    const double minGap = rules.lowBand ? 0.055 : 0.028;
    std::vector<double> scratch;
    scratch.reserve(span);
    std::optional<std::size_t> last;
    // The first and last frames cannot be picked, as each lacks a neighbour. On a plateau the last
    // equal frame wins.
    for (std::size_t k = 1; k + 1 < n; ++k) {
        if (!(flux[k] >= flux[k - 1] && flux[k] > flux[k + 1]))
            continue;
        if (k < rules.evidence.size() && rules.evidence[k] < rules.evidenceLevel)
            continue;
        bool replace = false;
        if (last) {
            const double gap = double(k - *last) * double(hop) / sampleRate;
            // A stronger peak inside the minimum gap may take the place of the last pick. At hop
            // 128 and 48000 Hz, 10 frames are 26.7 ms and fall within the 28 ms gap, while 11
            // frames are 29.3 ms and do not.
            replace = rules.strongerReplaces && gap < minGap && flux[k] > flux[*last];
            if (!replace && (gap < minGap || (gap < 0.12 && flux[k] < 0.22 * flux[*last])))
                continue;
        }
        const std::size_t from = k > span ? k - span : 0;
        // The window ends before k, so a peak does not raise its own threshold. It holds at least
        // one frame, since k and span are both at least 1.
        const Spread stats = medianAndMad(flux.subspan(from, k - from), scratch);
        const double threshold = std::max(floorLevel, stats.median + 3.0 * stats.mad * s);
        if (!(flux[k] > threshold))
            continue;
        // The old pick is dropped only once the new one has passed the threshold; a stronger peak
        // that fails it leaves the earlier pick standing.
        if (replace)
            picks.pop_back();
        last = k;
        picks.push_back(std::int64_t(k) * hop);
    }
    return picks;
}

double hissLevel(std::span<const double> full) {
    if (full.empty())
        return 0;
    std::vector<double> sorted(full.begin(), full.end());
    const auto middle = sorted.begin() + std::ptrdiff_t(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    // The upper median again: fluxes 0, 2, 4, 10 give 4, and so a level of 6.
    return 1.5 * *middle;
}

} // namespace batterlo::onsetmath
