/*
 * Checks the reverb from the bottom up: the fast convolution against a plain direct sum, then the
 * generated impulses, then the finished mix of dry and wet signal. Once the fast form is known to
 * match, the direct sum serves as the reference for the reverb itself. Test signals come from a
 * seeded generator, so each run sees the same samples.
 */
#include "BatterloCore/Audio/ShapeReverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>

using namespace batterlo;

namespace {

std::vector<float> noise(size_t n, std::uint32_t seed, float zeroEvery = 0) {
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps at 2^32, which is the generator's modulus.
        seed = seed * 1103515245u + 12345u;
        // The shift leaves at most 24 bits, so the value fits a non-negative int and the remainder
        // runs from 0 to 2000, giving samples from -1 to 1.
        out[i] = float(int(seed >> 8) % 2001 - 1000) / 1000.0f;
        // With zeroEvery at 5, samples 4, 9, 14 and so on become zero.
        if (zeroEvery > 0 && i % size_t(zeroEvery) == size_t(zeroEvery) - 1)
            out[i] = 0; // zero samples take the direct form's shortcut
    }
    return out;
}

// Largest deviation from the direct sum, relative to the size of the terms summed.
double relativeError(const std::vector<float>& fft, const std::vector<float>& direct, const std::vector<float>& x,
                     const std::vector<float>& h) {
    double maxX = 0, sumH = 0;
    for (float v : x)
        maxX = std::max(maxX, double(std::fabs(v)));
    for (float v : h)
        sumH += std::fabs(v);
    double worst = 0;
    for (size_t i = 0; i < fft.size(); ++i)
        worst = std::max(worst, std::fabs(double(fft[i]) - double(direct[i])));
    // No output sample can exceed maxX × sumH, so the error is measured against that bound and not
    // against a sum that may cancel to nearly nothing. Both inputs need a nonzero sample, or this
    // divides by zero.
    return worst / (maxX * sumH);
}

TEST(ShapeConvolution, MatchesTheDirectSum) {
    // A block of 5193 samples and 3000 taps fill 5193 + 3000 - 1 = 8192 points. Three blocks cover
    // 15579 of the 20000 samples, so the fourth is only partly filled.
    struct Case {
        size_t signal, impulse;
    } cases[] = {
        {1, 1}, {7, 3}, {100, 100}, {20000, 3000}, // 20000 samples span four blocks of 5193
        {2000, 64800},                              // the reverb's impulse length, transform 131072
    };
    for (const auto& c : cases) {
        const auto x = noise(c.signal, 7, 5);
        const auto h = noise(c.impulse, 99);
        const auto direct = ShapeConvolution::direct(x, h);
        const auto fft = ShapeConvolution::render(x, h);
        ASSERT_EQ(direct.size(), c.signal + c.impulse - 1);
        // Must hold before relativeError runs, as it indexes the direct result by the length of
        // the other.
        ASSERT_EQ(fft.size(), direct.size());
        EXPECT_LT(relativeError(fft, direct, x, h), 1e-6) << c.signal << " × " << c.impulse;
    }
}

TEST(ShapeConvolution, SmallCases) {
    const std::vector<float> h{0.5f, -0.25f, 0.125f};
    const auto unit = ShapeConvolution::render({1.0f}, h);
    ASSERT_EQ(unit.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(unit[i], h[i], 1e-7);
    EXPECT_EQ(ShapeConvolution::render({0, 0}, {1, 1}), (std::vector<float>{0, 0, 0}));
    // An empty input on either side gives an empty result; the usual length formula would give 3 +
    // 0 - 1 = 2.
    EXPECT_TRUE(ShapeConvolution::render({}, h).empty());
    EXPECT_TRUE(ShapeConvolution::render(h, {}).empty());
    EXPECT_EQ(ShapeConvolution::direct({1, 2}, {1, 1}), (std::vector<float>{1, 3, 2}));
}

TEST(ShapeReverbImpulse, LengthsLevelAndIdentity) {
    const auto& standard = ShapeReverb::standardImpulse();
    ASSERT_EQ(standard.size(), 2u);
    // The impulse lasts 1.35 seconds: 64800 frames at 48000, 59535 at 44100, 43200 at 32000. At a
    // rate of 0.5 that is 0.675 frames, and one sample still comes out.
    EXPECT_EQ(standard[0].size(), 64800u);
    EXPECT_EQ(standard[1].size(), 64800u);
    EXPECT_EQ(ShapeReverb::cdImpulse()[0].size(), 59535u);
    EXPECT_EQ(ShapeReverb::makeImpulse(32000)[1].size(), 43200u);
    EXPECT_EQ(ShapeReverb::makeImpulse(0.5)[0].size(), 1u);

    EXPECT_EQ(ShapeReverb::makeImpulse(48000), standard); // the same in every build

    // Normalised to an RMS of 55.125 / rate.
    double sum = 0;
    for (const auto& ch : standard)
        for (float s : ch)
            sum += double(s) * s;
    // Both channels enter one mean over 2 × 64800 samples, so the level is fixed for the pair and
    // not for each channel.
    EXPECT_NEAR(std::sqrt(sum / (2 * 64800.0)), 55.125 / 48000, 1e-7);

    // The generator runs on into channel 1: it is no scaled copy of channel 0.
    int sameSign = 0;
    // Unrelated signs agree about 500 times in 1000, whereas a scaled copy would agree every time
    // or, if inverted, never.
    for (size_t i = 0; i < 1000; ++i)
        sameSign += (standard[0][i] > 0) == (standard[1][i] > 0);
    EXPECT_GT(sameSign, 350);
    EXPECT_LT(sameSign, 650);
    // Decaying: the last tenth is far quieter than the first.
    auto energy = [&](size_t from, size_t to) {
        double e = 0;
        for (size_t i = from; i < to; ++i)
            e += double(standard[0][i]) * standard[0][i];
        return e;
    };
    EXPECT_LT(energy(58320, 64800), energy(0, 6480) * 1e-3);
}

TEST(ShapeReverbImpulse, BuiltOnceAcrossThreads) {
    std::vector<const void*> seen(8);
    std::vector<std::thread> threads;
    // The vector already has its full size and each thread writes its own slot, so no lock is
    // needed; the slots are read after the joins. Equal addresses mean that all threads got the
    // same object.
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&seen, t] { seen[t] = &ShapeReverb::cdImpulse(); });
    for (auto& t : threads)
        t.join();
    for (const void* p : seen)
        EXPECT_EQ(p, &ShapeReverb::cdImpulse());
}

TEST(ShapeReverbRender, NoAmountLeavesChannelsAlone) {
    const std::vector<std::vector<float>> mono{{0.5f, -0.5f}};
    // Without reverb a mono input stays mono; it isn't widened to two channels.
    EXPECT_EQ(ShapeReverb::render(mono, 0, 48000), mono);
    EXPECT_EQ(ShapeReverb::render(mono, -1, 48000), mono);
    EXPECT_EQ(ShapeReverb::render(mono, std::nan(""), 48000), mono);
    const std::vector<std::vector<float>> empty{{}, {}};
    // Empty channels stay empty even at full amount, with no tail added.
    EXPECT_EQ(ShapeReverb::render(empty, 1, 48000), empty);
}

TEST(ShapeReverbRender, DryPlusWetOnTwoChannels) {
    const std::vector<float> left = noise(300, 3), right = noise(300, 4);
    // Amount 0.5 gives a wet gain of 0.133; the dry signal is added at full level.
    const float w = float(0.5 * 0.7 * 0.38);
    const auto& imp = ShapeReverb::standardImpulse();

    struct Case {
        std::vector<std::vector<float>> input;
        const std::vector<float>* leftSource;
        const std::vector<float>* rightSource;
    } cases[] = {
        {{left}, &left, &left},                          // mono feeds both sides
        {{left, right}, &left, &right},                  // stereo keeps its sides
        {{left, right, left, right}, &left, &right},     // channels beyond two are dropped
    };
    for (const auto& c : cases) {
        const auto out = ShapeReverb::render(c.input, 0.5, 48000);
        ASSERT_EQ(out.size(), 2u);
        for (int side = 0; side < 2; ++side) {
            const auto& source = side == 0 ? *c.leftSource : *c.rightSource;
            // Each side has its own impulse channel, so even a mono source ends in two different
            // tails.
            const auto wet = ShapeConvolution::direct(source, imp[size_t(side)]);
            ASSERT_EQ(out[size_t(side)].size(), 300u + 64800u - 1);
            for (size_t i = 0; i < wet.size(); i += 7) {
                // Past the source's 300 frames only the wet part remains.
                const float expected = wet[i] * w + (i < source.size() ? source[i] : 0.0f);
                ASSERT_NEAR(out[size_t(side)][i], expected, 1e-5) << "side " << side << " sample " << i;
            }
        }
    }
    EXPECT_EQ(ShapeReverb::render({left}, 1, 44100)[0].size(), 300u + 59535u - 1);
    EXPECT_EQ(ShapeReverb::render({left}, 1, 32000)[1].size(), 300u + 43200u - 1);
}

} // namespace
