/*
 * Transforms interleaved stereo frames to spectra and back, one channel at a time, through a pair
 * of FFTW plans. analyze() and synthesize() check sizes and values, allocate the result and hand
 * over to the Into methods, which do the arithmetic. Both directions share the plans' two buffers,
 * so one instance must not be used from two threads at once.
 */
#include "Veltrane/Stems/ZaveSeparationFFT.h"

#include "Common/Fftw.h"

#include <cmath>
#include <mutex>
#include <numbers>

// A real transform is the complex one of a signal with no imaginary part, and the inverse of
// a spectrum whose upper half mirrors the lower one: FFTW's real forms compute exactly those,
// at half the cost.
struct ZaveSeparationFFT::Plans {
    // The plans are bound to these two buffers, so they are kept and released together. Destroying
    // a plan touches FFTW's shared planner state and needs the same mutex as creating one.
    const common::fftw::Api* fft = nullptr;
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
    float* real = nullptr;
    fftwf_complex* complex = nullptr;

    ~Plans() {
        std::lock_guard lock(common::fftwPlannerMutex());
        if (inverse)
            fft->fftwf_destroy_plan(inverse);
        if (forward)
            fft->fftwf_destroy_plan(forward);
        fft->fftwf_free(complex);
        fft->fftwf_free(real);
    }
};

ZaveSeparationFFT::ZaveSeparationFFT() {
    const common::fftw::Api* fft = common::fftw::api();
    if (!fft)
        throw Error(Failure::allocation, "ZaveSeparationFFT.Failure", 0);
    // Until the last line the unique_ptr owns the plans. A constructor that throws never gets its
    // destructor run, so this is what frees a half-built set.
    auto plans = std::make_unique<Plans>();
    plans->fft = fft;
    plans->real = static_cast<float*>(fft->fftwf_malloc(sizeof(float) * length));
    plans->complex = static_cast<fftwf_complex*>(fft->fftwf_malloc(sizeof(fftwf_complex) * bins));
    if (!plans->real || !plans->complex)
        throw Error(Failure::allocation, "ZaveSeparationFFT.Failure", 0);
    {
        std::lock_guard lock(common::fftwPlannerMutex());
        // FFTW_ESTIMATE picks a plan without timing trial transforms, which keeps setup quick and
        // the buffers untouched.
        plans->forward = fft->fftwf_plan_dft_r2c_1d(length, plans->real, plans->complex, FFTW_ESTIMATE);
        if (plans->forward)
            plans->inverse = fft->fftwf_plan_dft_c2r_1d(length, plans->complex, plans->real, FFTW_ESTIMATE);
    }
    if (!plans->forward || !plans->inverse)
        throw Error(Failure::allocation, "ZaveSeparationFFT.Failure", 0);
    m_window.resize(length);
    // Dividing by length and not length - 1 makes the window periodic: it is 0 at 0, 0.5 at 1024
    // and 1 at 2048. Squared at quarter steps that is 0 + 0.25 + 1 + 0.25 = 1.5, the sum
    // resynthesisScale divides out.
    for (int i = 0; i < length; ++i)
        m_window[size_t(i)] = float(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(length)));
    m_plans = plans.release();
}

ZaveSeparationFFT::~ZaveSeparationFFT() { delete m_plans; }

namespace {

bool allFinite(std::span<const float> values) {
    for (float v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

} // namespace

ZaveSeparationFFT::Spectrum ZaveSeparationFFT::analyze(std::span<const float> frame) {
    // A single NaN or infinity would spread through the transform into every bin, so it is refused
    // beforehand.
    if (frame.size() != size_t(frameValues) || !allFinite(frame))
        throw Error(Failure::invalidFrame, "ZaveSeparationFFT.Failure", 1);
    Spectrum spectrum{std::vector<float>(spectrumValues), std::vector<float>(spectrumValues)};
    analyzeInto(frame.data(), spectrum);
    return spectrum;
}

std::vector<float> ZaveSeparationFFT::synthesize(const Spectrum& spectrum) {
    if (spectrum.realPart.size() != size_t(spectrumValues) || spectrum.imaginaryPart.size() != size_t(spectrumValues)
        || !allFinite(spectrum.realPart) || !allFinite(spectrum.imaginaryPart))
        throw Error(Failure::invalidFrame, "ZaveSeparationFFT.Failure", 1);
    std::vector<float> out(frameValues);
    synthesizeInto(spectrum.realPart.data(), spectrum.imaginaryPart.data(), out.data());
    return out;
}

void ZaveSeparationFFT::analyzeInto(const float* frame, Spectrum& out) {
    float* x = m_plans->real;
    fftwf_complex* X = m_plans->complex;
    const float* w = m_window.data();
    for (int c = 0; c < 2; ++c) {
        for (int j = 0; j < length; ++j)
            x[j] = frame[2 * j + c] * w[j];
        m_plans->fft->fftwf_execute(m_plans->forward);
        float* re = out.realPart.data();
        float* im = out.imaginaryPart.data();
        for (int k = 0; k < bins; ++k) {
            re[2 * k + c] = X[k][0];
            im[2 * k + c] = X[k][1];
        }
    }
}

void ZaveSeparationFFT::synthesizeInto(const float* realPart, const float* imaginaryPart, float* out) {
    float* x = m_plans->real;
    fftwf_complex* X = m_plans->complex;
    const float* w = m_window.data();
    for (int c = 0; c < 2; ++c) {
        // The inverse real transform may overwrite its input, so the bins are filled afresh for
        // each channel.
        for (int k = 0; k < bins; ++k) {
            X[k][0] = realPart[2 * k + c];
            X[k][1] = imaginaryPart[2 * k + c];
        }
        // The first and last bins of a real signal's spectrum have no imaginary part. A spectrum
        // changed between the two transforms may carry one, so it is cleared to keep the input
        // valid.
        X[0][1] = 0;
        X[bins - 1][1] = 0;
        m_plans->fft->fftwf_execute(m_plans->inverse);
        for (int j = 0; j < length; ++j)
            out[2 * j + c] = x[j] * w[j] * resynthesisScale;
    }
}
