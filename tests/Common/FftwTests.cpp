// The FFT libraries open on first use, and every function the program calls resolves.

#include "support/MappedLibraries.h"
#include "support/TestSupport.h"

#include "Common/Fftw.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

using testsupport::mapped;

TEST(Fftw, OpensOnFirstUseWithEveryFunction) {
    // This executable does not link them: nothing has mapped them until they are asked for.
    if (!common::fftw::isLoaded()) {
        // Checked only while isLoaded() is false: another test in the same process may have asked
        // for the libraries first, and then they are rightly mapped.
        EXPECT_FALSE(mapped("libfftw3.so"));
        EXPECT_FALSE(mapped("libfftw3f.so"));
    }

    const common::fftw::Api* fft = common::fftw::api();
    ASSERT_NE(fft, nullptr) << common::fftw::unavailableReason().toStdString();
    EXPECT_TRUE(common::fftw::isLoaded());
    EXPECT_TRUE(common::fftw::unavailableReason().isEmpty());
    for (const char* library : {"libfftw3.so", "libfftw3f.so"})
        EXPECT_TRUE(mapped(library)) << library;
// The header's function list drives the check, so a function added there is covered without an
// edit here. The library argument goes unused, and a null pointer is reported under the function's
// name.
#define VELTRANE_FFTW_CHECK(library, function) EXPECT_NE(reinterpret_cast<void*>(fft->function), nullptr) << #function;
    VELTRANE_FFTW_FUNCTIONS(VELTRANE_FFTW_CHECK)
#undef VELTRANE_FFTW_CHECK

    // Calls go to the real libraries: a cosine at bin 1 of 8 points comes back as 4 there and
    // nothing elsewhere, in both precisions, and the unnormalised inverse gives it back times 8.
    constexpr int n = 8;
    const double cosine[n] = {1, 0.70710678118654752, 0, -0.70710678118654752, -1, -0.70710678118654752, 0,
                              0.70710678118654752};
    {
        double* real = fft->fftw_alloc_real(n);
        // Eight real points have a mirrored spectrum, so 8 / 2 + 1 = 5 bins hold all of it; the
        // check loops therefore include k == n / 2.
        fftw_complex* spectrum = fft->fftw_alloc_complex(n / 2 + 1);
        ASSERT_TRUE(real && spectrum);
        fftw_plan forward, inverse;
        {
            // FFTW's planner works on shared state, so making and destroying plans needs the
            // mutex. Executing a finished plan does not, and the lock ends before that.
            std::lock_guard lock(common::fftwPlannerMutex());
            forward = fft->fftw_plan_dft_r2c_1d(n, real, spectrum, FFTW_ESTIMATE);
            inverse = fft->fftw_plan_dft_c2r_1d(n, spectrum, real, FFTW_ESTIMATE);
        }
        ASSERT_TRUE(forward && inverse);
        std::copy(cosine, cosine + n, real);
        fft->fftw_execute_dft_r2c(forward, real, spectrum);
        for (int k = 0; k <= n / 2; ++k) {
            // Bin 1 sums the squares of the cosine: 1 + 0.5 + 0 + 0.5 + 1 + 0.5 + 0 + 0.5 = 4.
            EXPECT_NEAR(spectrum[k][0], k == 1 ? 4.0 : 0.0, 1e-12) << k;
            EXPECT_NEAR(spectrum[k][1], 0.0, 1e-12) << k;
        }
        // A complex-to-real transform may overwrite its input, so the spectrum is checked before
        // this call and not read after it.
        fft->fftw_execute_dft_c2r(inverse, spectrum, real);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(real[i], 8 * cosine[i], 1e-12) << i;
        {
            std::lock_guard lock(common::fftwPlannerMutex());
            fft->fftw_destroy_plan(forward);
            fft->fftw_destroy_plan(inverse);
        }
        fft->fftw_free(real);
        fft->fftw_free(spectrum);
    }
    {
        auto* real = static_cast<float*>(fft->fftwf_malloc(sizeof(float) * n));
        fftwf_complex* spectrum = fft->fftwf_alloc_complex(n / 2 + 1);
        ASSERT_TRUE(real && spectrum);
        fftwf_plan forward, inverse;
        {
            std::lock_guard lock(common::fftwPlannerMutex());
            forward = fft->fftwf_plan_dft_r2c_1d(n, real, spectrum, FFTW_ESTIMATE);
            inverse = fft->fftwf_plan_dft_c2r_1d(n, spectrum, real, FFTW_ESTIMATE);
        }
        ASSERT_TRUE(forward && inverse);
        // The copy narrows the doubles to float, hence wider tolerances than the 1e-12 above.
        std::copy(cosine, cosine + n, real);
        fft->fftwf_execute(forward);
        for (int k = 0; k <= n / 2; ++k) {
            EXPECT_NEAR(spectrum[k][0], k == 1 ? 4.0f : 0.0f, 1e-5f) << k;
            EXPECT_NEAR(spectrum[k][1], 0.0f, 1e-5f) << k;
        }
        float* other = fft->fftwf_alloc_real(n);
        ASSERT_NE(other, nullptr);
        // Runs the plan on another array than it was planned for. FFTW then asks for the same
        // alignment, which its own allocator gives.
        fft->fftwf_execute_dft_c2r(inverse, spectrum, other);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(other[i], 8 * cosine[i], 1e-5) << i;
        fft->fftwf_execute_dft_r2c(forward, other, spectrum);
        // The inverse left 8 times the cosine in other, so bin 1 is 8 * 4 = 32.
        EXPECT_NEAR(spectrum[1][0], 32.0f, 1e-4f);
        {
            std::lock_guard lock(common::fftwPlannerMutex());
            fft->fftwf_destroy_plan(forward);
            fft->fftwf_destroy_plan(inverse);
        }
        fft->fftwf_free(real);
        fft->fftwf_free(spectrum);
        fft->fftwf_free(other);
    }
    // Later calls hand out the same table.
    EXPECT_EQ(common::fftw::api(), fft);
}

} // namespace
