#include "Veltrane/Speech/LessonSpeechFilter.h"

#include "Common/Fftw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>

namespace {

constexpr int kRate = platform::kSpeechSampleRate;
constexpr std::size_t kWindow = 2048;       // 128 ms: a bass note's partials apart
constexpr std::size_t kTransform = 4096;    // zero padded twice: 3.9 Hz bins
constexpr std::size_t kHop = 320;           // 20 ms
constexpr double kLowest = 50, kHighest = 5000; // Hz: where voices and instruments both sound
constexpr int kSteadyFrames = 4;            // a peak held over four hops (80 ms) is steady
constexpr double kPeakFloorDb = 50;         // peaks within this far of the frame's highest
constexpr double kSilence = 1e-7;           // mean square (of ±1 samples) below which a frame is silent

// How far a held peak may move from one frame to the next: a fraction of its frequency (an
// instrument's partial stays within a cent or two; a voice's glides by far more), and no less
// than what the reading of a peak wanders by between frames.
double steadyStep(double frequency) { return std::max(0.0015 * frequency, 0.6); }

// A peak and the run of frames it has held its frequency through. Until the run is long
// enough to be steady, its frames' energies wait here; once steady, they count as held too (a
// note's attack belongs to the note).
struct Peak {
    double frequency = 0;
    double energy = 0;
    int run = 1; // frames, this one included
    std::array<std::pair<std::size_t, double>, kSteadyFrames> waiting{}; // the run's first frames
};

struct FilterPlan {
    const common::fftw::Api* fft = nullptr;
    fftwf_plan forward = nullptr;
};

// Made once; never destroyed (FFTW's planner is process-wide and locked).
const FilterPlan& speechFilterPlan() {
    static const FilterPlan plan = [] {
        FilterPlan p{common::fftw::api()};
        if (!p.fft)
            return p;
        std::lock_guard lock(common::fftwPlannerMutex());
        float* real = p.fft->fftwf_alloc_real(kTransform);
        fftwf_complex* spectrum = p.fft->fftwf_alloc_complex(kTransform / 2 + 1);
        if (real && spectrum)
            p.forward = p.fft->fftwf_plan_dft_r2c_1d(int(kTransform), real, spectrum, FFTW_ESTIMATE);
        p.fft->fftwf_free(real);
        p.fft->fftwf_free(spectrum);
        return p;
    }();
    return plan;
}

template <class T>
struct SpeechFilterFree {
    const common::fftw::Api* fft;
    void operator()(T* p) const { fft->fftwf_free(p); }
};

} // namespace

LessonSpeechFilter::LessonSpeechFilter(std::span<const std::int16_t> samples) {
    if (samples.size() < kWindow)
        return;
    const FilterPlan& plan = speechFilterPlan();
    if (!plan.forward)
        return; // no transform: every word is kept, as without the filter
    const std::size_t frames = (samples.size() - kWindow) / kHop + 1;
    m_energy.assign(frames, 0.0f);
    m_held.assign(frames, 0.0f);

    std::unique_ptr<float, SpeechFilterFree<float>> real(plan.fft->fftwf_alloc_real(kTransform), {plan.fft});
    std::unique_ptr<fftwf_complex, SpeechFilterFree<fftwf_complex>> spectrum(
        plan.fft->fftwf_alloc_complex(kTransform / 2 + 1), {plan.fft});
    if (!real || !spectrum) {
        m_energy.clear();
        m_held.clear();
        return;
    }
    std::vector<float> hann(kWindow);
    for (std::size_t n = 0; n < kWindow; ++n)
        hann[n] = float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(n) / double(kWindow)));
    const double binHz = double(kRate) / double(kTransform);
    const auto low = std::size_t(kLowest / binHz), high = std::size_t(kHighest / binHz);
    std::vector<double> power(kTransform / 2 + 1);
    std::vector<Peak> previous, current;

    for (std::size_t t = 0; t < frames; ++t) {
        const std::int16_t* x = samples.data() + t * kHop;
        double meanSquare = 0;
        for (std::size_t n = 0; n < kWindow; ++n) {
            const float v = float(x[n]) / 32768.0f;
            meanSquare += double(v) * v;
            real.get()[n] = v * hann[n];
        }
        meanSquare /= double(kWindow);
        std::fill(real.get() + kWindow, real.get() + kTransform, 0.0f);
        current.clear();
        if (meanSquare < kSilence) {
            previous.clear();
            continue;
        }
        plan.fft->fftwf_execute_dft_r2c(plan.forward, real.get(), spectrum.get());
        double total = 0, loudest = 0;
        for (std::size_t k = low - 3; k <= high + 3; ++k) {
            const float re = spectrum.get()[k][0], im = spectrum.get()[k][1];
            power[k] = double(re) * re + double(im) * im;
            if (k >= low && k <= high) {
                total += power[k];
                loudest = std::max(loudest, power[k]);
            }
        }
        if (!(total > 0)) {
            previous.clear();
            continue;
        }
        const double floor = loudest * std::pow(10.0, -kPeakFloorDb / 10);
        for (std::size_t k = low; k <= high; ++k) {
            if (power[k] < floor || power[k] < power[k - 1] || power[k] <= power[k + 1])
                continue;
            // Placed between bins by a parabola through the log powers; its energy the lobe's.
            const double a = std::log(power[k - 1] + 1e-30), b = std::log(power[k]), c = std::log(power[k + 1] + 1e-30);
            const double d = a - 2 * b + c;
            const double offset = d < 0 ? std::clamp(0.5 * (a - c) / d, -0.5, 0.5) : 0.0;
            double energy = 0;
            for (std::size_t j = k - 3; j <= k + 3; ++j)
                energy += power[j];
            current.push_back({(double(k) + offset) * binHz, energy});
        }
        // Each peak continues the nearest one of the frame before, when close enough; the
        // peaks are in ascending frequency, so one walk finds it.
        std::size_t j = 0;
        for (Peak& p : current) {
            while (j + 1 < previous.size() &&
                   std::fabs(previous[j + 1].frequency - p.frequency) <= std::fabs(previous[j].frequency - p.frequency))
                ++j;
            if (j < previous.size() && std::fabs(previous[j].frequency - p.frequency) <= steadyStep(p.frequency)) {
                p.run = previous[j].run + 1;
                p.waiting = previous[j].waiting;
            }
            if (p.run < kSteadyFrames) {
                p.waiting[std::size_t(p.run - 1)] = {t, p.energy};
            } else if (p.run == kSteadyFrames) {
                for (std::size_t i = 0; i + 1 < std::size_t(kSteadyFrames); ++i)
                    m_held[p.waiting[i].first] += float(p.waiting[i].second);
                m_held[t] += float(p.energy);
            } else {
                m_held[t] += float(p.energy);
            }
        }
        m_energy[t] = float(total);
        std::swap(previous, current);
    }
    for (std::size_t t = 0; t < frames; ++t)
        m_held[t] = std::min(m_held[t], m_energy[t]);
}

double LessonSpeechFilter::heldShare(double start, double duration) const {
    if (m_energy.empty() || !std::isfinite(start) || !std::isfinite(duration))
        return 0;
    // The frames whose middle lies inside the stretch; at least the one nearest its middle.
    const double centre = double(kWindow) / 2 / kRate, hop = double(kHop) / kRate;
    const double last = double(m_energy.size() - 1);
    const double from = std::clamp(std::ceil((start - centre) / hop), 0.0, last);
    double to = std::clamp(std::floor((start + std::max(duration, 0.0) - centre) / hop), 0.0, last);
    double first = from;
    if (to < first)
        first = to = std::clamp(std::round((start + std::max(duration, 0.0) / 2 - centre) / hop), 0.0, last);
    double energy = 0, held = 0;
    for (auto t = std::size_t(first); t <= std::size_t(to); ++t) {
        energy += m_energy[t];
        held += m_held[t];
    }
    return energy > 0 ? held / energy : 0;
}

std::vector<LessonSpeechFilter::Stretch> LessonSpeechFilter::playing() const {
    // Frames are playing where the half second around them is mostly held; each run of them is
    // trimmed to where the 140 ms around its ends is too, so that it stops where the speech
    // beside it starts. Runs of at least shortestPlaying count, less playingMargin at each end.
    const double hop = double(kHop) / kRate, centre = double(kWindow) / 2 / kRate;
    const std::size_t frames = m_energy.size();
    // Prefix sums: the energy and the held energy of any run of frames.
    std::vector<double> energy(frames + 1, 0.0), held(frames + 1, 0.0);
    for (std::size_t t = 0; t < frames; ++t) {
        energy[t + 1] = energy[t] + m_energy[t];
        held[t + 1] = held[t] + m_held[t];
    }
    const auto mostlyHeld = [&](std::size_t t, std::size_t half) {
        const std::size_t from = t > half ? t - half : 0, to = std::min(frames, t + half + 1);
        const double e = energy[to] - energy[from];
        return e > 0 && held[to] - held[from] > heldLimit * e;
    };
    std::vector<Stretch> stretches;
    std::optional<std::size_t> runStart;
    const auto close = [&](std::size_t end) {
        std::size_t begin = *runStart;
        runStart.reset();
        while (begin < end && !mostlyHeld(begin, 3))
            ++begin;
        while (end > begin && !mostlyHeld(end - 1, 3))
            --end;
        // No margin at the recording's ends: nothing lies beyond them to keep clear of.
        const double start = begin == 0 ? 0 : double(begin) * hop + centre + playingMargin;
        const double stop =
            end == frames ? double(end - 1) * hop + double(kWindow) / kRate : double(end) * hop + centre - playingMargin;
        if (stop - start >= shortestPlaying)
            stretches.push_back({start, stop});
    };
    for (std::size_t t = 0; t < frames; ++t) {
        const bool isPlaying = mostlyHeld(t, 12);
        if (isPlaying && !runStart)
            runStart = t;
        else if (!isPlaying && runStart)
            close(t);
    }
    if (runStart)
        close(frames);
    return stretches;
}

std::vector<std::int16_t> LessonSpeechFilter::withoutPlaying(std::span<const std::int16_t> samples) {
    std::vector<std::int16_t> out(samples.begin(), samples.end());
    constexpr auto fade = std::size_t(0.01 * kRate);
    for (const Stretch& s : LessonSpeechFilter(samples).playing()) {
        const auto from = std::size_t(std::max(0.0, s.start * kRate));
        const auto to = std::min(out.size(), std::size_t(s.end * kRate));
        for (std::size_t i = from; i < to; ++i) {
            const std::size_t edge = std::min(i - from, to - 1 - i);
            out[i] = edge >= fade ? 0 : std::int16_t(std::lround(double(out[i]) * double(fade - edge) / double(fade)));
        }
    }
    return out;
}
