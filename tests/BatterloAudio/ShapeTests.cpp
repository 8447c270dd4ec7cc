/*
 * Renders generated ramps and sines through NativeShape, mostly changing one control from a
 * neutral shape, and compares length, samples or steady gain with values computed here. Several
 * tests expect bit-equal floats, so the helper for the closing fade must use the same formula as
 * the renderer. The later tests cover channel counts, the reverb tail and repeatability.
 */
#include "BatterloCore/Audio/NativeShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace batterlo;

namespace {

constexpr double kPi = std::numbers::pi;

KitShape neutral() {
    // The fields are given by position: length factor, tune in semitones, level, drive, tone,
    // filter and reverb. Length and level are neutral at 1, the others at 0.
    return KitShape{1, 0, 1, 0, 0, 0, 0};
}

SourceAudio counting(int frames, double rate = 48000, int channels = 1) {
    SourceAudio s{{}, rate};
    for (int c = 0; c < channels; ++c) {
        std::vector<float> ch(static_cast<size_t>(frames));
        // A sawtooth from -0.50 to 0.49 that repeats every 100 frames; it stays clear of the
        // clamp, and the 0.001 step per channel makes the channels distinguishable.
        for (int i = 0; i < frames; ++i)
            ch[size_t(i)] = float((i % 100) - 50) / 100.0f + 0.001f * float(c);
        s.channels.push_back(std::move(ch));
    }
    return s;
}

SourceAudio sine(double hz, double amplitude, int frames, double rate = 48000) {
    SourceAudio s{{std::vector<float>(size_t(frames))}, rate};
    for (int i = 0; i < frames; ++i)
        s.channels[0][size_t(i)] = float(amplitude * std::sin(2 * kPi * hz * i / rate));
    return s;
}

// Peak of the second half, where filters have settled and the release has not begun.
double steadyPeak(const std::vector<float>& ch) {
    double peak = 0;
    // For 4800 frames this reads 2400 to 3599, and the 576-frame release starts at 4799 - 576 =
    // 4223.
    for (size_t i = ch.size() / 2; i < ch.size() * 3 / 4; ++i)
        peak = std::max(peak, double(std::fabs(ch[i])));
    return peak;
}

double release(std::int64_t last, std::int64_t j, double fadeLength) {
    // The gain is 0 on the last frame, 0.5 half a fade before it and 1 from a full fade away,
    // where min stops the cosine from turning back.
    return 0.5 - 0.5 * std::cos(std::min(1.0, double(last - j) / fadeLength) * kPi);
}

TEST(ShapeDrive, PercentGainAndCurve) {
    struct Case {
        double amount;
        int percent;
        double gain;
    } cases[] = {{0, 0, 1}, {0.004, 0, 1.016}, {0.005, 1, 1.02}, {0.5, 50, 3}, {1, 100, 5}, {2, 100, 5},
                 {-1, 0, 1}, {std::nan(""), 0, 1}};
    for (const auto& c : cases) {
        const ShapeDrive d(c.amount);
        EXPECT_EQ(d.percent, c.percent) << c.amount;
        EXPECT_DOUBLE_EQ(d.inputGain, c.gain) << c.amount;
        EXPECT_EQ(d.curve.front(), -1.0f);
        EXPECT_EQ(d.curve.back(), 1.0f);
    }
    const ShapeDrive full(1);
    // The curve's 1024 points run evenly from -1 to 1, so index 600 stands for x = 0.173, which
    // full drive lifts to about 0.947.
    const double x = 2.0 * 600 / 1023 - 1;
    EXPECT_FLOAT_EQ(full.curve[600], float(86 * x / (std::fabs(x) * 85 + 1)));
}

TEST(NativeShape, NeutralShapeClampsAndFadesTheEnd) {
    SourceAudio src = counting(4000);
    src.channels[0][10] = 1.7f;  // beyond full scale: clamped
    src.channels[0][11] = -3.0f;
    const SourceAudio out = NativeShape::render(src, neutral(), 48000);
    EXPECT_EQ(out.sampleRate, 48000);
    ASSERT_EQ(out.channels.size(), 1u);
    ASSERT_EQ(out.channels[0].size(), 4000u);
    for (std::int64_t j = 0; j < 4000; ++j) {
        // Expected values are worked out in double and rounded to float once at the end, because
        // the comparison is exact.
        const double x = std::clamp(double(src.channels[0][size_t(j)]), -1.0, 1.0);
        ASSERT_EQ(out.channels[0][size_t(j)], float(x * release(3999, j, 576))) << j;
    }
    EXPECT_EQ(out.channels[0][10], 1.0f);
    EXPECT_EQ(out.channels[0][11], -1.0f);
    // Frame 3423 is 3999 - 576, the last one with a gain of 1; the next is already slightly lower.
    EXPECT_EQ(out.channels[0][3423], src.channels[0][3423]); // untouched before the last 12 ms
    EXPECT_NE(out.channels[0][3424], src.channels[0][3424]);
    EXPECT_EQ(out.channels[0][3999], 0.0f);

    // A short sample fades over a quarter of its length.
    const SourceAudio shortOut = NativeShape::render(counting(400), neutral(), 48000);
    // The fade is a quarter of the last index, 399 / 4 = 99.75 frames, kept as a fraction, since
    // that is shorter than 576.
    for (std::int64_t j = 0; j < 400; ++j)
        ASSERT_EQ(shortOut.channels[0][size_t(j)], float(counting(400).channels[0][size_t(j)] * release(399, j, 99.75)));
}

TEST(NativeShape, TuneLengthAndRate) {
    const SourceAudio src = counting(4800);
    // Tuning by 12 semitones doubles the reading speed and halves the length. The 44.1 kHz case
    // gives 5224.49 frames, cut to 5224, and the tiny length gives 0.48 frames, raised to one.
    struct Case {
        const char* what;
        KitShape shape;
        double sourceRate, rate;
        size_t frames;
    } cases[] = {
        {"octave up", {1, 12, 1, 0, 0, 0, 0}, 48000, 48000, 2400},
        {"octave down", {1, -12, 1, 0, 0, 0, 0}, 48000, 48000, 9600},
        {"44.1 kHz source to 48 kHz", neutral(), 44100, 48000, size_t(4800 * 48000 / 44100)},
        {"half length", {0.5, 0, 1, 0, 0, 0, 0}, 48000, 48000, 2400},
        {"tiny length", {0.0001, 0, 1, 0, 0, 0, 0}, 48000, 48000, 1},
    };
    for (const auto& c : cases) {
        SourceAudio s = src;
        s.sampleRate = c.sourceRate;
        const SourceAudio out = NativeShape::render(s, c.shape, c.rate);
        EXPECT_EQ(out.channels[0].size(), c.frames) << c.what;
        EXPECT_EQ(out.sampleRate, c.rate) << c.what;
    }
    // An octave up takes every second source frame.
    const SourceAudio up = NativeShape::render(src, KitShape{1, 12, 1, 0, 0, 0, 0}, 48000);
    // The result has 2400 frames and its fade starts at 2399 - 576 = 1823, so the first 1500 are
    // untouched.
    for (size_t j = 0; j < 1500; ++j)
        ASSERT_FLOAT_EQ(up.channels[0][j], src.channels[0][2 * j]) << j;
    // Half length keeps the first half, faded over 12 ms.
    const SourceAudio half = NativeShape::render(src, KitShape{0.5, 0, 1, 0, 0, 0, 0}, 48000);
    EXPECT_EQ(half.channels[0][1000], src.channels[0][1000]);
    // 288 frames before the end is the middle of the 576-frame fade, where the gain is one half.
    EXPECT_FLOAT_EQ(half.channels[0][2399 - 288], float(src.channels[0][2399 - 288] * 0.5));
    EXPECT_EQ(half.channels[0][2399], 0.0f);
}

TEST(NativeShape, Gate) {
    const SourceAudio second = counting(48000);
    const SourceAudio gated = NativeShape::render(second, neutral(), 48000, 0.05);
    ASSERT_EQ(gated.channels[0].size(), 2400u);
    // A gate at 0.05 s keeps 2400 frames and fades over 96 of them, 2 ms instead of 12. The loop
    // starts just before frame 2303, where that fade begins.
    for (std::int64_t j = 2300; j < 2400; ++j)
        ASSERT_EQ(gated.channels[0][size_t(j)], float(double(second.channels[0][size_t(j)]) * release(2399, j, 96)));

    // A gate longer than the sample changes nothing, not even the fade.
    EXPECT_EQ(NativeShape::render(second, neutral(), 48000, 2.0), NativeShape::render(second, neutral(), 48000));

    // A gate of zero leaves no frames to feed the reverb, so no tail appears even at full amount;
    // the channel count survives.
    for (double reverb : {0.0, 1.0}) {
        const SourceAudio none = NativeShape::render(counting(100, 48000, 2), KitShape{1, 0, 1, 0, 0, 0, reverb}, 48000, 0.0);
        ASSERT_EQ(none.channels.size(), 2u) << reverb;
        EXPECT_TRUE(none.channels[0].empty());
        EXPECT_TRUE(none.channels[1].empty());
    }
}

TEST(NativeShape, LevelAndDrive) {
    const SourceAudio src = sine(200, 0.5, 4800);
    const SourceAudio quiet = NativeShape::render(src, KitShape{1, 0, 0.25, 0, 0, 0, 0}, 48000);
    // Frame 100 of the 200 Hz sine is at 150 degrees, so it holds 0.25 and comes out as 0.0625.
    EXPECT_FLOAT_EQ(quiet.channels[0][100], float(double(src.channels[0][100]) * 0.25));

    // 0.004 rounds to no curve: only the input gain of 1.016, then the clip.
    const SourceAudio light = NativeShape::render(src, KitShape{1, 0, 1, 0.004, 0, 0, 0}, 48000);
    EXPECT_FLOAT_EQ(light.channels[0][100], float(double(src.channels[0][100]) * 1.016));
    // 0.005 rounds to 1 %: the curve bends the wave.
    const SourceAudio bent = NativeShape::render(src, KitShape{1, 0, 1, 0.005, 0, 0, 0}, 48000);
    EXPECT_NE(bent.channels[0][100], light.channels[0][100]);
    // Full drive: ×5 into the clip, then the curve keeps it within full scale.
    const SourceAudio hot = NativeShape::render(src, KitShape{1, 0, 1, 1, 0, 0, 0}, 48000);
    // 0.5 × 5 = 2.5 is clipped to 1, and the curve maps 1 to exactly 1.
    EXPECT_NEAR(steadyPeak(hot.channels[0]), 1.0, 1e-6);
}

TEST(NativeShape, ToneAndFilterResponses) {
    // Full tone tilts lows and highs by 7 dB in opposite directions, and half tone by 3.5 dB. A
    // filter setting of 0.01 either way leaves the sound alone.
    struct Case {
        const char* what;
        double tone, filter, hz, gain; // expected steady gain of a sine at hz
        double tolerance;
    } cases[] = {
        {"flat", 0, 0, 1000, 1, 0.01},
        {"filter dead zone +", 0, 0.01, 10000, 1, 0.01},
        {"filter dead zone -", 0, -0.01, 10000, 1, 0.01},
        {"bright tone cuts lows", 1, 0, 30, std::pow(10, -7.0 / 20), 0.03},
        {"bright tone lifts highs", 1, 0, 16000, std::pow(10, 7.0 / 20), 0.05},
        {"half bright tone", 0.5, 0, 16000, std::pow(10, 3.5 / 20), 0.04},
        {"dark tone lifts lows", -1, 0, 30, std::pow(10, 7.0 / 20), 0.05},
        {"dark tone cuts highs", -1, 0, 16000, std::pow(10, -7.0 / 20), 0.03},
        {"low-pass resonance at 320 Hz", 0, -1, 320, std::pow(10, 4.75 / 20), 0.03},
        {"low-pass stops 5 kHz", 0, -1, 5000, 0.0045, 0.003},
        {"high-pass at 6200 Hz", 0, 1, 6200, std::pow(10, 3.2 / 20), 0.03},
        {"high-pass stops 200 Hz", 0, 1, 200, 0.0, 0.002},
    };
    // RMS ratios: a 16 kHz sine sampled at 48 kHz never shows its true peak.
    auto rms = [](const std::vector<float>& ch) {
        // The window is 12000 frames, from 24000 to 35999. Even at 30 Hz that is 7.5 periods, a
        // whole number of half periods, so the mean square isn't skewed by a cut wave.
        double sum = 0;
        for (size_t i = ch.size() / 2; i < ch.size() * 3 / 4; ++i)
            sum += double(ch[i]) * ch[i];
        return std::sqrt(sum / double(ch.size() / 4));
    };
    for (const auto& c : cases) {
        // At amplitude 0.1 a 7 dB lift reaches only 0.22, so the clamp can't distort the
        // measurement.
        const SourceAudio src = sine(c.hz, 0.1, 48000);
        const SourceAudio out = NativeShape::render(src, KitShape{1, 0, 1, 0, c.tone, c.filter, 0}, 48000);
        EXPECT_NEAR(rms(out.channels[0]) / rms(src.channels[0]), c.gain, c.tolerance) << c.what;
    }
}

TEST(NativeShape, ChannelsAndReverb) {
    const SourceAudio none{{}, 48000};
    const SourceAudio dry = NativeShape::render(none, neutral(), 48000);
    EXPECT_EQ(dry.channels, (std::vector<std::vector<float>>{{0.0f}}));
    // A source without channels counts as one silent frame, hence 1 + 64800 - 1 frames of silence
    // with reverb on.
    const SourceAudio wet = NativeShape::render(none, KitShape{1, 0, 1, 0, 0, 0, 0.5}, 48000);
    ASSERT_EQ(wet.channels.size(), 2u);
    EXPECT_EQ(wet.channels[0], std::vector<float>(64800, 0.0f));
    EXPECT_EQ(wet.channels[1], std::vector<float>(64800, 0.0f));

    const SourceAudio stereo = counting(1000, 48000, 2);
    EXPECT_EQ(NativeShape::render(stereo, neutral(), 48000).channels.size(), 2u);
    const SourceAudio four = counting(1000, 48000, 4);
    EXPECT_EQ(NativeShape::render(four, neutral(), 48000).channels.size(), 4u);

    // Dry rendering keeps all four channels, but the reverb turns them into two.
    const SourceAudio room = NativeShape::render(four, KitShape{1, 0, 1, 0, 0, 0, 1}, 48000);
    ASSERT_EQ(room.channels.size(), 2u);
    for (const auto& ch : room.channels) {
        ASSERT_EQ(ch.size(), 1000u + 64800u - 1);
        EXPECT_EQ(ch.back(), 0.0f); // the 5 ms tail fade ends at 0
    }
    // Left carries channel 0 and right channel 1: they differ in their dry part.
    EXPECT_NE(room.channels[0][10], room.channels[1][10]);
    // At 44.1 kHz the CD impulse is used.
    EXPECT_EQ(NativeShape::render(four, KitShape{1, 0, 1, 0, 0, 0, 1}, 44100).channels[0].size(),
              size_t(1000 * 44100 / 48000) + 59535u - 1);
}

TEST(NativeShape, SameInputSameOutput) {
    const SourceAudio src = counting(3000, 44100, 2);
    // Every control is off neutral and the source also changes rate, so each stage takes part.
    const KitShape busy{0.8, -3.5, 1.2, 0.4, 0.3, -0.6, 0.25};
    // Comparing the encoded bytes is stricter than comparing floats, which would treat 0 and -0 as
    // equal.
    EXPECT_EQ(NativeShape::render(src, busy, 48000).wav(), NativeShape::render(src, busy, 48000).wav());
}

} // namespace
