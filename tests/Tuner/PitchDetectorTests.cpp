#include "support/TestSupport.h"

#include "Veltrane/Tuner/ZavePitchDetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

std::vector<float> sine(double frequency, double rate, std::size_t count = 4096, double amplitude = 0.5) {
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = float(amplitude * std::sin(2.0 * std::numbers::pi * frequency * double(i) / rate));
    return out;
}

// A tone with its second and third harmonics, as a string or a voice gives.
std::vector<float> rich(double frequency, double rate, std::size_t count = 4096) {
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double phase = 2.0 * std::numbers::pi * frequency * double(i) / rate;
        out[i] = float(0.5 * std::sin(phase) + 0.25 * std::sin(2 * phase + 0.3) + 0.1 * std::sin(3 * phase + 1.1));
    }
    return out;
}

const ZavePitchDetector::Estimate empty{};

} // namespace

TEST(PitchDetector, ConcertA) {
    const auto e = ZavePitchDetector::estimate(sine(440, 48000), 48000);
    ASSERT_TRUE(e.frequency.has_value());
    EXPECT_NEAR(*e.frequency, 440.0, 0.03);
    EXPECT_GT(e.confidence, 0.99);
    EXPECT_NEAR(e.rms, 0.5 / std::sqrt(2.0), 0.002);
    ASSERT_TRUE(e.cents().has_value());
    EXPECT_NEAR(*e.cents(), 0.0, 0.2);
}

TEST(PitchDetector, TracksPitchesAcrossRangeAndRates) {
    struct Case {
        double frequency;
        double rate;
        std::size_t count;
        double tolerance; // Hz; at low rates the lag grid is coarse
    };
    const std::vector<Case> cases{
        {82.41, 48000, 4096, 0.1}, {110, 44100, 4096, 0.1},  {196, 48000, 4096, 0.1},   {329.63, 44100, 4096, 0.3},
        {440, 8000, 2048, 5.0},    {659.25, 96000, 4096, 0.5}, {1000, 48000, 4096, 1.0}, {55, 48000, 8192, 0.05},
    };
    for (const auto& c : cases) {
        const auto e = ZavePitchDetector::estimate(sine(c.frequency, c.rate, c.count), c.rate);
        ASSERT_TRUE(e.frequency.has_value()) << c.frequency << " Hz at " << c.rate;
        EXPECT_NEAR(*e.frequency, c.frequency, c.tolerance) << c.frequency << " Hz at " << c.rate;
        EXPECT_GT(e.confidence, 0.9);
    }
}

TEST(PitchDetector, NoOctaveErrorAnywhereInTheRange) {
    // Every semitone from C1 to D6, pure and with harmonics, at the common rates: short
    // periods come from the direct lag scan, long ones from the FFT correlation.
    for (double rate : {44100.0, 48000.0}) {
        for (double f = 32.7032; f <= 1200.0; f *= std::pow(2.0, 1.0 / 12.0)) {
            for (const auto& samples : {sine(f, rate), rich(f, rate)}) {
                const auto e = ZavePitchDetector::estimate(samples, rate);
                ASSERT_TRUE(e.frequency.has_value()) << f << " Hz at " << rate;
                EXPECT_NEAR(1200.0 * std::log2(*e.frequency / f), 0.0, 5.0) << f << " Hz at " << rate;
            }
        }
    }
}

// A tuner reads tenths of a cent: every semitone from C1 to D6, each read from windows that
// start at several phases, within 0.2 cent at the 95th percentile and never 1 cent off; E2 and
// A4 within 0.1 cent. High notes span few lags at half rate, where a parabola alone is cents off.
TEST(PitchDetector, ReadsEverySemitoneToATenthOfACent) {
    const auto cents = [](double f, double reference) { return std::abs(1200.0 * std::log2(f / reference)); };
    // The same tones the benchmark reads: a fundamental with a soft second harmonic.
    const auto withOctave = [](double frequency, double rate, std::size_t offset) {
        std::vector<float> out(4096);
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double phase = 2.0 * std::numbers::pi * frequency * double(i + offset) / rate;
            out[i] = float(0.5 * std::sin(phase) + 0.1 * std::sin(2 * phase));
        }
        return out;
    };
    for (double rate : {44100.0, 48000.0}) {
        SCOPED_TRACE(testing::Message() << rate << " Hz");
        std::vector<double> errors;
        for (int note = 24; note <= 86; ++note) { // C1 … D6
            const double f = 440.0 * std::pow(2.0, (note - 69) / 12.0);
            for (std::size_t offset : {0, 1024, 3333}) {
                for (const auto& samples : {withOctave(f, rate, offset), rich(f, rate)}) {
                    const auto e = ZavePitchDetector::estimate(samples, rate);
                    ASSERT_TRUE(e.frequency.has_value()) << f << " Hz";
                    errors.push_back(cents(*e.frequency, f));
                    EXPECT_LT(errors.back(), 1.0) << f << " Hz";
                }
            }
        }
        std::sort(errors.begin(), errors.end());
        EXPECT_LE(errors[std::size_t(0.95 * double(errors.size() - 1))], 0.2);
        for (double f : {82.41, 440.0}) {
            for (std::size_t offset : {0, 517, 2048}) {
                const auto e = ZavePitchDetector::estimate(withOctave(f, rate, offset), rate);
                ASSERT_TRUE(e.frequency.has_value()) << f << " Hz";
                EXPECT_LE(cents(*e.frequency, f), 0.1) << f << " Hz from sample " << offset;
            }
        }
    }
}

TEST(PitchDetector, ThousandHertzIsSharpOfB5) {
    const auto e = ZavePitchDetector::estimate(sine(1000, 48000), 48000);
    ASSERT_TRUE(e.frequency.has_value());
    EXPECT_NEAR(*e.frequency, 1000.0, 1.0);
    ASSERT_TRUE(e.cents().has_value());
    EXPECT_GT(*e.cents(), 20.5);
    EXPECT_LT(*e.cents(), 23.5);
}

TEST(PitchDetector, OutOfRangeTonesKeepTheirConfidence) {
    for (double f : {30.0, 1300.0}) {
        const auto e = ZavePitchDetector::estimate(sine(f, 48000), 48000);
        EXPECT_FALSE(e.frequency.has_value()) << f;
        EXPECT_GT(e.confidence, 0.5) << f;
        EXPECT_GT(e.rms, 0.3);
        EXPECT_FALSE(e.cents().has_value());
    }
    // Tones above the range are recognised at their own period, never read as the octave
    // below, which would show E5 for an E6.
    const struct {
        const char* name;
        std::vector<float> samples;
        double rate;
    } above[] = {
        {"E6", sine(1318.5, 48000), 48000},
        {"E6 with harmonics", rich(1318.5, 48000), 48000},
        {"E6 at 44.1 kHz", rich(1318.5, 44100), 44100},
        {"C7", sine(2093, 48000), 48000},
        {"A6 at 96 kHz", rich(1760, 96000), 96000},
    };
    for (const auto& c : above) {
        const auto e = ZavePitchDetector::estimate(c.samples, c.rate);
        EXPECT_FALSE(e.frequency.has_value()) << c.name << " read as " << e.frequency.value_or(0) << " Hz";
        EXPECT_GT(e.confidence, 0.9) << c.name;
    }

    // At 192 kHz a 4096-sample window cannot hold a 60 Hz period.
    const auto low = ZavePitchDetector::estimate(sine(60, 192000), 192000);
    EXPECT_FALSE(low.frequency.has_value());
    EXPECT_EQ(low.confidence, 0.0);
    EXPECT_GT(low.rms, 0.3);
}

TEST(PitchDetector, QuietInputIsMeasuredButNotPitched) {
    struct Case {
        const char* title;
        std::vector<float> samples;
        double rms;
    };
    const std::vector<Case> cases{
        {"silence", std::vector<float>(4096, 0.0f), 0.0},
        {"constant", std::vector<float>(4096, 0.25f), 0.0},
        {"faint sine", sine(440, 48000, 4096, 0.001), 0.001 / std::sqrt(2.0)},
    };
    for (const auto& c : cases) {
        const auto e = ZavePitchDetector::estimate(c.samples, 48000);
        EXPECT_FALSE(e.frequency.has_value()) << c.title;
        EXPECT_EQ(e.confidence, 0.0) << c.title;
        EXPECT_NEAR(e.rms, c.rms, 0.00005) << c.title;
    }
}

// The reading's edges: a pitch inside 32–1200 Hz is shown, one just outside is not; a tone just
// over the silence level (an RMS of 0.0015) is pitched, one just under it is not.
TEST(PitchDetector, PitchesAtTheEdgesOfRangeAndLevel) {
    struct Case {
        const char* title;
        double frequency;
        double rms;
        bool pitched;
    };
    const std::vector<Case> cases{
        {"just over 32 Hz", 32.05, 0.35, true},
        {"just under 32 Hz", 31.95, 0.35, false},
        {"just under 1200 Hz", 1199, 0.35, true},
        {"just over 1200 Hz", 1201, 0.35, false},
        {"just over the silence level", 440, 0.00151, true},
        {"just under the silence level", 440, 0.00149, false},
    };
    for (const auto& c : cases) {
        const auto samples = sine(c.frequency, 48000, 8192, c.rms * std::sqrt(2.0));
        const auto e = ZavePitchDetector::estimate(samples, 48000);
        EXPECT_NEAR(e.rms, c.rms, c.rms * 0.002) << c.title;
        EXPECT_EQ(e.frequency.has_value(), c.pitched) << c.title << " read as " << e.frequency.value_or(0) << " Hz";
        if (c.pitched) {
            EXPECT_NEAR(1200 * std::log2(e.frequency.value_or(1) / c.frequency), 0.0, 0.5) << c.title;
        }
    }
}

TEST(PitchDetector, RefusedInputs) {
    const auto good = sine(440, 48000, 8192);
    const auto withNaN = [&] {
        auto s = sine(440, 48000);
        s[1000] = std::numeric_limits<float>::quiet_NaN();
        return s;
    }();
    const auto withInfinity = [&] {
        auto s = sine(440, 48000);
        s[0] = std::numeric_limits<float>::infinity();
        return s;
    }();
    struct Case {
        const char* title;
        std::span<const float> samples;
        double rate;
    };
    const std::vector<Case> cases{
        {"2047 samples", std::span<const float>(good).first(2047), 48000},
        {"8193 samples", std::span<const float>(sine(440, 48000, 8193)), 48000},
        {"no samples", {}, 48000},
        {"rate under 8000", std::span<const float>(good).first(4096), 7999.999},
        {"rate over 192000", std::span<const float>(good).first(4096), 192000.001},
        {"infinite rate", std::span<const float>(good).first(4096), std::numeric_limits<double>::infinity()},
        {"NaN rate", std::span<const float>(good).first(4096), std::numeric_limits<double>::quiet_NaN()},
        {"NaN sample", withNaN, 48000},
        {"infinite sample", withInfinity, 48000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZavePitchDetector::estimate(c.samples, c.rate), empty) << c.title;
    // The edges themselves are accepted.
    EXPECT_TRUE(ZavePitchDetector::estimate(std::span<const float>(good).first(2048), 48000).frequency);
    EXPECT_TRUE(ZavePitchDetector::estimate(good, 48000).frequency);
    EXPECT_TRUE(ZavePitchDetector::estimate(sine(440, 8000, 4096), 8000).frequency);
    EXPECT_TRUE(ZavePitchDetector::estimate(sine(440, 192000, 4096), 192000).frequency);
}

TEST(PitchDetector, Cents) {
    const auto cents = [](double f) { return ZavePitchDetector::Estimate{f, 0, 0}.cents(); };
    EXPECT_NEAR(*cents(440), 0.0, 1e-9);
    EXPECT_NEAR(*cents(261.6255653), 0.0, 1e-6);
    EXPECT_NEAR(*cents(1000), 21.309, 0.01);
    EXPECT_NEAR(*cents(440 * std::pow(2.0, 10.0 / 1200.0)), 10.0, 1e-6);
    EXPECT_NEAR(*cents(440 * std::pow(2.0, -30.0 / 1200.0)), -30.0, 1e-6);
    // Exactly half-way between A4 and B♭4 belongs to the upper note.
    EXPECT_NEAR(*cents(440 * std::pow(2.0, 0.5 / 12.0)), -50.0, 1e-6);
    EXPECT_FALSE(ZavePitchDetector::Estimate{}.cents().has_value());
}
