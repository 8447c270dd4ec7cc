// The one resampler: a partial swept across the band converts to itself alone, with every
// image and every fold-back at least 70 dB below it, whether the ratio is a plain change of
// rate, a tuning correction or a transposition an octave up; and the converted signal keeps
// its time.

#include "support/PartialFit.h"
#include "support/TestSupport.h"

#include "Common/Resampler.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

std::vector<float> sine(double hz, double rate, std::size_t count, double level = 0.5) {
    std::vector<float> s(count);
    for (std::size_t i = 0; i < count; ++i)
        s[i] = float(level * std::sin(2 * kPi * hz * double(i) / rate));
    return s;
}

} // namespace

TEST(Resampler, ASweptPartialLeavesNoImageOrFoldBackAboveMinus70dB) {
    constexpr double kBank = 32000, kOutput = 48000;
    struct Case {
        const char* name;
        double fromRate; // the rate the bank's samples are read at
        double shift;    // what a partial's frequency is multiplied by
    } cases[] = {
        {"32 kHz to 48 kHz", kBank, 1},
        {"with a tuning correction of −13.6 cents", kBank * std::pow(2.0, -13.6 / 1200), std::pow(2.0, -13.6 / 1200)},
        {"an octave up", kBank * 2, 2},
        {"a fifth down", kBank * std::pow(2.0, -7.0 / 12), std::pow(2.0, -7.0 / 12)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (double hz = 500; hz < kBank / 2; hz += 500) {
            SCOPED_TRACE(hz);
            const auto in = sine(hz, kBank, 24000);
            const auto out = common::Resampler::convertWhole(in, c.fromRate, kOutput);
            ASSERT_EQ(out.size(), std::size_t(std::ceil(24000 * kOutput / c.fromRate)));
            const double heard = hz * c.shift;
            // Away from both ends, where the filter has the whole signal.
            const std::size_t from = 2000, n = out.size() - 4000;
            const testsupport::PartialFit parts = testsupport::fitPartial(out, kOutput, heard, from, n);
            const double level = 0.5 / std::sqrt(2.0);
            if (heard < 0.9 * std::min(kOutput, c.fromRate) / 2) {
                EXPECT_NEAR(testsupport::decibels(parts.partial / level), 0, 0.05) << "the partial passes";
                EXPECT_LT(testsupport::decibels(parts.rest / level), -70) << "images and fold-back";
            } else if (heard > std::min(kOutput, c.fromRate) / 2) {
                // Above what the output can hold: removed, never folded back.
                EXPECT_LT(testsupport::decibels(std::hypot(parts.partial, parts.rest) / level), -70);
            }
        }
    }
}

TEST(Resampler, TheConvertedSignalKeepsItsTime) {
    std::vector<float> click(4000, 0.0f);
    click[1000] = 1;
    const auto out = common::Resampler::convertWhole(click, 32000, 48000);
    ASSERT_EQ(out.size(), 6000u);
    std::size_t peak = 0;
    for (std::size_t i = 0; i < out.size(); ++i)
        if (std::fabs(out[i]) > std::fabs(out[peak]))
            peak = i;
    EXPECT_EQ(peak, 1500u);
}

TEST(Resampler, RatesThatCannotBeConvertedAreRefused) {
    for (double rate : {0.0, -48000.0, std::nan(""), 1e9})
        EXPECT_THROW(common::Resampler(1, rate, 48000), common::UserFacingError) << rate;
    EXPECT_THROW(common::Resampler(0, 32000, 48000), common::UserFacingError);
}
