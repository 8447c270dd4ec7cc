#pragma once

// The windowed 4096-point transform pair of the separation: a periodic Hann window before the
// forward transform and after the inverse one, scaled so that frames a quarter window apart
// add back up to the input.

#include "Veltrane/Stems/ZaveSeparationFailure.h"

#include <span>
#include <vector>

class ZaveSeparationFFT {
public:
    static constexpr int length = 4096;
    static constexpr int bins = length / 2 + 1; // 2049 per channel
    static constexpr int frameValues = 2 * length; // stereo, interleaved
    static constexpr int spectrumValues = 2 * bins;
    // 4096 for the unnormalised inverse times 1.5, the overlap sum of the squared window.
    static constexpr float resynthesisScale = 0.00016276042f;

    enum class Failure { allocation, invalidFrame };
    using Error = ZaveSeparationFailure<Failure>;

    // Bin k of channel c at 2·k + c.
    struct Spectrum {
        std::vector<float> realPart;
        std::vector<float> imaginaryPart;
    };

    // Throws Error(allocation) when a transform cannot be set up.
    ZaveSeparationFFT();
    ~ZaveSeparationFFT();
    ZaveSeparationFFT(const ZaveSeparationFFT&) = delete;
    ZaveSeparationFFT& operator=(const ZaveSeparationFFT&) = delete;

    const std::vector<float>& window() const { return m_window; }

    // 8192 finite values (4096 interleaved stereo frames) → 2049 unscaled bins per channel.
    // Throws Error(invalidFrame).
    Spectrum analyze(std::span<const float> frame);
    // 4098 + 4098 finite values → 8192 interleaved values. Throws Error(invalidFrame).
    std::vector<float> synthesize(const Spectrum& spectrum);

    // The same without allocating or checking, for the stream: `out` holds the right sizes.
    void analyzeInto(const float* frame, Spectrum& out);
    void synthesizeInto(const float* realPart, const float* imaginaryPart, float* out);

private:
    struct Plans;
    Plans* m_plans = nullptr;
    std::vector<float> m_window;
};
