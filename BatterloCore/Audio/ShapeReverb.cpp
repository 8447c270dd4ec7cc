/*
 * Adds a synthetic stereo room to a drum sample. ShapeReverb::render picks or builds an impulse
 * for the sample rate, convolves a source channel with each of its two sides, scales the result
 * and adds the dry signal back. The convolution multiplies spectra block by block with FFT plans
 * cached per size, and falls back to the direct sum when the library, a plan or a buffer is not to
 * be had. The impulse is seeded noise under a decay curve, so one rate gives one room.
 */
#include "BatterloCore/Audio/ShapeReverb.h"

#include "Common/Fftw.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <map>
#include <memory>
#include <limits>
#include <mutex>
#include <optional>
#include <string_view>

namespace batterlo {

namespace {

// Plans are made once per size under the process-wide planner lock and then only executed
// (new-array execution is safe from any thread). None without the FFT library: the
// convolution is then direct.
struct FftPlans {
    const common::fftw::Api* fft = nullptr;
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
};

std::optional<FftPlans> plansFor(int n) {
    const common::fftw::Api* fft = common::fftw::api();
    if (!fft)
        return std::nullopt;
    static std::map<int, FftPlans> cache;
    // The lock guards the cache map as well as the planner. Cached plans are not destroyed
    // afterwards, so the copied handles stay usable once the lock is released.
    std::lock_guard lock(common::fftwPlannerMutex());
    if (auto it = cache.find(n); it != cache.end())
        return it->second;
    // Scratch arrays that exist only for planning. The plans later run on other arrays from the
    // same allocator, which gives them the alignment that new-array execution requires.
    float* real = fft->fftwf_alloc_real(size_t(n));
    fftwf_complex* spectrum = fft->fftwf_alloc_complex(size_t(n / 2 + 1));
    FftPlans plans{fft};
    if (real && spectrum) {
        plans.forward = fft->fftwf_plan_dft_r2c_1d(n, real, spectrum, FFTW_ESTIMATE);
        plans.inverse = fft->fftwf_plan_dft_c2r_1d(n, spectrum, real, FFTW_ESTIMATE);
    }
    fft->fftwf_free(real);
    fft->fftwf_free(spectrum);
    // Half a pair is useless, so the plan that did succeed is destroyed. The failure is not
    // cached, and a later call tries again.
    if (!plans.forward || !plans.inverse) {
        if (plans.forward)
            fft->fftwf_destroy_plan(plans.forward);
        if (plans.inverse)
            fft->fftwf_destroy_plan(plans.inverse);
        return std::nullopt;
    }
    cache.emplace(n, plans);
    return plans;
}

template <class T>
struct FftwDeleter {
    // The deleter carries the function table because the buffers must go back through the library
    // that allocated them. unique_ptr skips the deleter for a null pointer, so a failed allocation
    // needs no special care.
    const common::fftw::Api* fft = nullptr;
    void operator()(T* p) const { fft->fftwf_free(p); }
};
using RealBuffer = std::unique_ptr<float, FftwDeleter<float>>;
using ComplexBuffer = std::unique_ptr<fftwf_complex, FftwDeleter<fftwf_complex>>;

} // namespace

AudioChannel ShapeConvolution::direct(const AudioChannel& signal, const AudioChannel& impulse) {
    if (signal.empty() || impulse.empty())
        return {};
    // Three signal samples and two impulse samples give four outputs: the last write goes to index
    // 2 + 1 = 3.
    AudioChannel out(signal.size() + impulse.size() - 1, 0.0f);
    for (size_t i = 0; i < signal.size(); ++i) {
        const float x = signal[i];
        if (x == 0.0f)
            continue;
        float* o = out.data() + i;
        for (size_t j = 0; j < impulse.size(); ++j)
            o[j] += impulse[j] * x;
    }
    return out;
}

AudioChannel ShapeConvolution::render(const AudioChannel& signal, const AudioChannel& impulse) {
    if (signal.empty() || impulse.empty())
        return {};
    const size_t m = impulse.size();
    size_t nSize = 16;
    while (nSize < 2 * m)
        nSize *= 2;
    // The transform length is passed to the library as an int, so larger sizes cannot be planned.
    if (nSize > size_t(std::numeric_limits<int>::max()))
        return direct(signal, impulse);
    const int n = int(nSize);
    const auto plans = plansFor(n);
    if (!plans)
        return direct(signal, impulse);

    const size_t bins = nSize / 2 + 1;
    const common::fftw::Api* fft = plans->fft;
    RealBuffer time(fft->fftwf_alloc_real(nSize), {fft});
    ComplexBuffer impulseSpectrum(fft->fftwf_alloc_complex(bins), {fft});
    ComplexBuffer blockSpectrum(fft->fftwf_alloc_complex(bins), {fft});
    if (!time || !impulseSpectrum || !blockSpectrum)
        return direct(signal, impulse);

    // The impulse is zero-padded and transformed once; its spectrum is then reused for each block.
    std::fill_n(time.get(), nSize, 0.0f);
    std::copy(impulse.begin(), impulse.end(), time.get());
    fft->fftwf_execute_dft_r2c(plans->forward, time.get(), impulseSpectrum.get());

    AudioChannel out(signal.size() + m - 1, 0.0f);
    // The longest block whose convolution still fits the transform. With m = 100, nSize is 256 and
    // a block has 157 samples, so 157 + 100 - 1 = 256 results fit exactly; a longer block would
    // wrap its tail onto its start.
    const size_t blockLength = nSize - m + 1;
    // The library's transforms are unnormalised: forward followed by inverse multiplies the data
    // by n.
    const float scale = 1.0f / float(n);
    for (size_t start = 0; start < signal.size(); start += blockLength) {
        const size_t len = std::min(blockLength, signal.size() - start);
        std::fill_n(time.get(), nSize, 0.0f);
        std::copy_n(signal.data() + start, len, time.get());
        fft->fftwf_execute_dft_r2c(plans->forward, time.get(), blockSpectrum.get());
        for (size_t k = 0; k < bins; ++k) {
            // Both parts are read into locals first because the product overwrites blockSpectrum
            // in place.
            const float ar = blockSpectrum.get()[k][0], ai = blockSpectrum.get()[k][1];
            const float br = impulseSpectrum.get()[k][0], bi = impulseSpectrum.get()[k][1];
            blockSpectrum.get()[k][0] = ar * br - ai * bi;
            blockSpectrum.get()[k][1] = ar * bi + ai * br;
        }
        // The inverse transform may destroy its input, which is fine for blockSpectrum, refilled
        // for each block, but would not be for impulseSpectrum.
        fft->fftwf_execute_dft_c2r(plans->inverse, blockSpectrum.get(), time.get());
        // The last m - 1 results reach into the next block's region, hence the adding below. For
        // the final block start + produced equals the size of out.
        const size_t produced = len + m - 1;
        float* o = out.data() + start;
        const float* r = time.get();
        for (size_t j = 0; j < produced; ++j)
            o[j] += r[j] * scale;
    }
    return out;
}

std::vector<AudioChannel> ShapeReverb::makeImpulse(double sampleRate) {
    const double scaled = std::floor(1.35 * sampleRate);
    // A rate that is not a finite positive number still yields a one-frame impulse.
    const size_t n = (std::isfinite(scaled) && scaled >= 1.0) ? size_t(scaled) : 1;

    std::uint64_t state = 0;
    // Seven characters fill the low 56 bits of the seed, so none is shifted out.
    for (char c : std::string_view("ZtoZave"))
        state = (state << 8) | std::uint8_t(c);
    // The state wraps modulo 2^64. Its top 53 bits become a double in 0…1, with 1 excluded, which
    // is then stretched to -1…1.
    auto draw = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(state >> 11) * 0x1.0p-53 * 2.0 - 1.0;
    };

    std::vector<AudioChannel> impulse(2, AudioChannel(n));
    // The left side takes its n draws before the right side takes any from the same state, so
    // merging the loops would change both channels. The envelope falls from 1 at frame 0 to about
    // 0.154 halfway.
    for (size_t i = 0; i < n; ++i)
        impulse[0][i] = float(draw() * std::pow(1.0 - double(i) / double(n), 2.7));
    for (size_t i = 0; i < n; ++i)
        impulse[1][i] = float(draw() * std::pow(1.0 - double(i) / double(n), 2.7) * 0.94);

    double sum = 0;
    for (const auto& channel : impulse)
        for (float s : channel)
            sum += double(s) * double(s);
    // One level is measured over both channels, so the shared gain keeps the right side's 0.94
    // ratio.
    const double rms = std::sqrt(sum / (2.0 * double(n)));
    // Scales the level inversely to the rate: at 44100 the impulse ends up with an RMS of 0.00125.
    // The lower bound on rms limits the gain for a nearly silent impulse.
    const float g = float(55.125 / sampleRate / std::max(rms, 0.000125));
    for (auto& channel : impulse)
        for (float& s : channel)
            s *= g;
    return impulse;
}

const std::vector<AudioChannel>& ShapeReverb::standardImpulse() {
    static const std::vector<AudioChannel> impulse = makeImpulse(48000);
    return impulse;
}

const std::vector<AudioChannel>& ShapeReverb::cdImpulse() {
    static const std::vector<AudioChannel> impulse = makeImpulse(44100);
    return impulse;
}

std::vector<AudioChannel> ShapeReverb::render(const std::vector<AudioChannel>& channels, double amount,
                                              double sampleRate) {
    // Written as a negation so that a NaN amount also returns the input unchanged.
    if (!(amount > 0) || channels.empty() || channels[0].empty())
        return channels;
    std::vector<AudioChannel> built;
    const std::vector<AudioChannel>* impulse = nullptr;
    if (sampleRate == 48000) {
        impulse = &standardImpulse();
    } else if (sampleRate == 44100) {
        impulse = &cdImpulse();
    } else {
        // Other rates synthesise their impulse on each call; built owns it for as long as the
        // pointer is used.
        built = makeImpulse(sampleRate);
        impulse = &built;
    }
    const float wet = float(amount * 0.7 * 0.38);

    auto side = [&](const AudioChannel& source, const AudioChannel& response) {
        AudioChannel out = ShapeConvolution::render(source, response);
        for (float& s : out)
            s *= wet;
        // The result is never shorter than the source because an impulse has at least one frame,
        // so the dry signal fits.
        for (size_t i = 0; i < source.size(); ++i)
            out[i] += source[i];
        return out;
    };
    // A mono sample feeds both sides and becomes stereo through the two different responses.
    // Channels after the second are ignored.
    const AudioChannel& rightSource = channels.size() >= 2 ? channels[1] : channels[0];
    return {side(channels[0], (*impulse)[0]), side(rightSource, (*impulse)[1])};
}

} // namespace batterlo
