#include "ZavePitchDetector.h"

#include "Common/Fftw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <span>

namespace {

constexpr double silenceRms = 0.0015;
constexpr double threshold = 0.18;
constexpr double acceptableDip = 0.42;

// The first lag the dip search judges: d′(1) is 1 whenever the signal moves at all.
constexpr std::size_t shortestLag = 2;

// Lags are computed one squared distance at a time while the search is young; once it has
// gone this far without a final choice, the rest of the difference function comes from one
// correlation by FFT, which costs about as much as this many more lags.
constexpr std::size_t fftFromLag = 100;

constexpr std::size_t halfCapacity = ZavePitchDetector::maximumSamples / 2;
constexpr std::size_t lagCapacity = ZavePitchDetector::maximumSamples / 4;

// Sum of (y[i] − y[i + lag])² over i < width. Written as a plain reduction so the compiler
// vectorises it; the partial sums make the order of additions differ from a scalar loop.
double squaredDistance(const double* y, std::size_t lag, std::size_t width) {
    double sum = 0;
    const double* shifted = y + lag;
#pragma omp simd reduction(+ : sum)
    for (std::size_t i = 0; i < width; ++i) {
        const double diff = y[i] - shifted[i];
        sum += diff * diff;
    }
    return sum;
}

// Real transforms of 1024, 2048 and 4096 points: the half-rate signal of every accepted
// window fits one of them without wrapping. FFTW's planner is not thread-safe, so the plans
// are made once, inside a guarded static initialisation, and afterwards only executed
// (new-array execution is safe from any thread). A size whose plans could not be made has
// none (as has every size without the FFT library), and its lags are computed directly.
struct CorrelationPlan {
    std::size_t size = 0;
    const common::fftw::Api* fft = nullptr;
    fftw_plan forward = nullptr;
    fftw_plan inverse = nullptr;
};

const CorrelationPlan* correlationPlan(std::size_t points) {
    static const std::array<CorrelationPlan, 3> plans = [] {
        std::array<CorrelationPlan, 3> made;
        const common::fftw::Api* fft = common::fftw::api();
        std::size_t size = 1024;
        for (CorrelationPlan& plan : made) {
            plan.size = size;
            size *= 2;
            if (!fft)
                continue;
            plan.fft = fft;
            double* real = fft->fftw_alloc_real(plan.size);
            fftw_complex* spectrum = fft->fftw_alloc_complex(plan.size / 2 + 1);
            if (real && spectrum) {
                plan.forward = fft->fftw_plan_dft_r2c_1d(int(plan.size), real, spectrum, FFTW_ESTIMATE);
                plan.inverse = fft->fftw_plan_dft_c2r_1d(int(plan.size), spectrum, real, FFTW_ESTIMATE);
            }
            fft->fftw_free(real);
            fft->fftw_free(spectrum);
        }
        return made;
    }();
    for (const CorrelationPlan& plan : plans)
        if (plan.size >= points)
            return plan.forward && plan.inverse ? &plan : nullptr;
    return nullptr;
}

// The difference function d(τ) for τ = first…last, through the identity
// d(τ) = Σ y[i]² + Σ y[i + τ]² − 2 Σ y[i] y[i + τ] (sums over i < width) with the
// correlation taken by FFT. False when no plan serves this length.
bool differenceByFft(const double* y, std::size_t n, std::size_t width, std::size_t first, std::size_t last,
                     double* d) {
    const CorrelationPlan* plan = correlationPlan(n);
    if (!plan)
        return false;
    const std::size_t size = plan->size;

    // Aligned as the planning arrays were, as new-array execution requires.
    alignas(64) std::array<double, halfCapacity> window;
    alignas(64) std::array<double, halfCapacity> signal;
    alignas(64) std::array<fftw_complex, halfCapacity / 2 + 1> windowSpectrum;
    alignas(64) std::array<fftw_complex, halfCapacity / 2 + 1> signalSpectrum;
    std::fill(std::copy(y, y + width, window.begin()), window.begin() + std::ptrdiff_t(size), 0.0);
    std::fill(std::copy(y, y + n, signal.begin()), signal.begin() + std::ptrdiff_t(size), 0.0);
    plan->fft->fftw_execute_dft_r2c(plan->forward, window.data(), windowSpectrum.data());
    plan->fft->fftw_execute_dft_r2c(plan->forward, signal.data(), signalSpectrum.data());
    // conj(W) · S gives the correlation Σ window[i] signal[i + τ]; nothing wraps, as
    // i + τ < width + last ≤ n ≤ size.
    for (std::size_t k = 0; k <= size / 2; ++k) {
        const std::complex<double> w(windowSpectrum[k][0], windowSpectrum[k][1]);
        const std::complex<double> s(signalSpectrum[k][0], signalSpectrum[k][1]);
        const std::complex<double> product = std::conj(w) * s;
        signalSpectrum[k][0] = product.real();
        signalSpectrum[k][1] = product.imag();
    }
    plan->fft->fftw_execute_dft_c2r(plan->inverse, signalSpectrum.data(), signal.data());

    // Energy of the fixed window and, by running sums of squares, of each shifted one.
    alignas(64) std::array<double, halfCapacity + 1> squares;
    squares[0] = 0;
    for (std::size_t i = 0; i < n; ++i)
        squares[i + 1] = squares[i] + y[i] * y[i];
    const double fixed = squares[width];
    const double scale = 1.0 / double(size); // FFTW's inverse is unnormalised
    for (std::size_t lag = first; lag <= last; ++lag) {
        const double shifted = squares[lag + width] - squares[lag];
        d[lag] = std::max(0.0, fixed + shifted - 2.0 * signal[lag] * scale);
    }
    return true;
}

// The period on the full-rate signal: a parabola through the half-rate search's d′ is off by up
// to a few cents high up, where a period spans few lags. The difference function is measured at
// the largest multiple of the estimated period that fits half the window, so one sample of lag
// is a small part of a cent, followed to its dip and refined by a parabola. The rough period
// when the window is too short for the dip, or the dip lies too far from it (a different
// multiple: an unsteady tone).
double refinedPeriod(std::span<const float> x, double period) {
    const std::size_t count = x.size();
    const std::size_t longest = count / 2;
    const std::size_t width = count - longest;
    const double multiple = std::floor((double(longest) - 2.0) / period);
    if (!(multiple >= 1.0))
        return period;
    const auto distance = [&](std::size_t lag) {
        double sum = 0;
        const float* a = x.data();
        const float* b = x.data() + lag;
#pragma omp simd reduction(+ : sum)
        for (std::size_t i = 0; i < width; ++i) {
            const double diff = double(a[i]) - double(b[i]);
            sum += diff * diff;
        }
        return sum;
    };
    auto lag = std::size_t(std::llround(multiple * period));
    lag = std::clamp<std::size_t>(lag, 2, longest - 1);
    double here = distance(lag);
    double below = distance(lag - 1);
    double above = distance(lag + 1);
    // Walk down to the dip; an estimate within a few cents is at most a few samples from it.
    for (int steps = 0; steps < 16 && (below < here || above < here); ++steps) {
        if (below < above) {
            if (lag - 1 < 2)
                return period;
            --lag;
            above = here;
            here = below;
            below = distance(lag - 1);
        } else {
            if (lag + 1 >= longest)
                return period;
            ++lag;
            below = here;
            here = above;
            above = distance(lag + 1);
        }
    }
    if (below < here || above < here)
        return period;
    const double den = below + above - 2.0 * here;
    const double shift = den > 0 ? std::clamp(0.5 * (below - above) / den, -0.5, 0.5) : 0.0;
    const double refined = (double(lag) + shift) / multiple;
    // More than a tenth of a semitone away: the dip belongs to another multiple.
    return std::abs(std::log2(refined / period)) < 10.0 / 1200.0 ? refined : period;
}

// The cumulative mean normalised difference d′, computed only as far as the search asks.
class NormalisedDifference {
public:
    NormalisedDifference(const double* y, std::size_t n, std::size_t maxLag)
        : m_y(y), m_n(n), m_maxLag(maxLag), m_width(n - maxLag) {
        m_normalised[0] = 1.0;
    }

    // d′(lag) for 1 ≤ lag ≤ maxLag.
    double operator()(std::size_t lag) {
        while (m_known < lag)
            extend();
        return m_normalised[lag];
    }

private:
    void extend() {
        const std::size_t lag = m_known + 1;
        if (lag > fftFromLag && !m_fftTried) {
            m_fftTried = true;
            m_haveFft = differenceByFft(m_y, m_n, m_width, lag, m_maxLag, m_difference.data());
        }
        const double d = m_haveFft ? m_difference[lag] : squaredDistance(m_y, lag, m_width);
        m_running += d;
        m_normalised[lag] = m_running > 0 ? d * double(lag) / m_running : 1.0;
        m_known = lag;
    }

    const double* m_y;
    std::size_t m_n;
    std::size_t m_maxLag;
    std::size_t m_width;
    std::size_t m_known = 0;
    double m_running = 0;
    bool m_fftTried = false;
    bool m_haveFft = false;
    std::array<double, lagCapacity> m_normalised;
    std::array<double, lagCapacity> m_difference;
};

} // namespace

std::optional<double> ZavePitchDetector::Estimate::cents() const {
    if (!frequency)
        return std::nullopt;
    const double f = *frequency;
    const double note = std::round(12.0 * std::log2(f / 440.0) + 69.0); // halves away from zero
    const double reference = 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
    return 1200.0 * std::log2(f / reference);
}

ZavePitchDetector::Estimate ZavePitchDetector::estimate(std::span<const float> x, double rate) {
    const std::size_t count = x.size();
    if (count < minimumSamples || count > maximumSamples || !std::isfinite(rate) || rate < minimumRate ||
        rate > maximumRate)
        return {};
    for (float v : x)
        if (!std::isfinite(v))
            return {};

    double total = 0;
    for (float v : x)
        total += double(v);
    const double mean = total / double(count);
    double squares = 0;
    for (float v : x) {
        const double centred = double(v) - mean;
        squares += centred * centred;
    }
    const double rms = std::sqrt(squares / double(count));
    if (rms < silenceRms)
        return {std::nullopt, rms, 0};

    // Halve the rate by averaging pairs; the mean stays in.
    const double halfRate = rate * 0.5;
    const std::size_t n = count / 2;
    std::array<double, halfCapacity> y;
    for (std::size_t l = 0; l < n; ++l)
        y[l] = (double(x[2 * l]) + double(x[2 * l + 1])) * 0.5;

    const std::size_t minLag = std::max<std::size_t>(2, std::size_t(halfRate / highestFrequency));
    const std::size_t maxLag = std::min<std::size_t>(count / 4 - 1, std::size_t(halfRate * 0.03125));
    if (minLag >= maxLag)
        return {std::nullopt, rms, 0};

    NormalisedDifference normalised(y.data(), n, maxLag);

    // The first dip under the threshold, followed to its bottom. The search starts below the
    // range, so a tone above it is caught at its own period instead of at a multiple of it.
    std::size_t chosen = 0;
    for (std::size_t lag = shortestLag; lag <= maxLag; ++lag) {
        if (normalised(lag) < threshold) {
            while (lag + 1 <= maxLag && normalised(lag + 1) < normalised(lag))
                ++lag;
            chosen = lag;
            break;
        }
    }
    if (chosen == 0) {
        chosen = shortestLag;
        for (std::size_t lag = shortestLag + 1; lag <= maxLag; ++lag)
            if (normalised(lag) < normalised(chosen))
                chosen = lag;
        if (normalised(chosen) > acceptableDip)
            return {std::nullopt, rms, 0};
    }

    const double a = normalised(std::max<std::size_t>(chosen - 1, 1));
    const double b = normalised(chosen);
    const double c = normalised(std::min(chosen + 1, maxLag));
    const double den = 2.0 * (2.0 * b - a - c);
    const double shift = std::abs(den) > 0.000001 ? std::clamp((c - a) / den, -1.0, 1.0) : 0.0;

    Estimate result;
    result.rms = rms;
    result.confidence = std::clamp(1.0 - b, 0.0, 1.0);
    // A period shorter than the range's is a tone above it: no frequency, never an octave of it.
    if (chosen < minLag)
        return result;
    const double f = rate / refinedPeriod(x, 2.0 * (double(chosen) + shift));
    if (std::isfinite(f) && f >= lowestFrequency && f <= highestFrequency)
        result.frequency = f;
    return result;
}
