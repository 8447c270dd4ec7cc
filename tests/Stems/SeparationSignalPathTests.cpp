/*
 * Checks the transform and the block-wise stream that splits a stereo mix into four stems. A
 * Separation object feeds its input to Stream::process through a read callback, answers with
 * estimates and gathers the written stems, counting calls on the way. bandLimited computes the
 * expected mix separately, on the whole signal at once, so that block borders and padding inside
 * the stream cannot hide in the reference. Audio is interleaved left, right throughout, so an
 * index in floats is twice the index in frames. The later tests cover refused input, call sizes
 * and exceptions from callbacks.
 */
#include "Veltrane/Stems/ZaveSeparationFFT.h"
#include "Veltrane/Stems/ZaveSeparationStream.h"

#include "support/TestSupport.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

using Stream = ZaveSeparationStream;
using StreamFailure = ZaveSeparationStream::Failure;

// Stereo test signal below 11 kHz: two tones that differ per channel.
std::vector<float> tones(qint64 frames) {
    // Left carries 440 and 3000 Hz, right 660 Hz alone. The phase of 0.3 makes the first right
    // sample 0.3·sin(0.3) ≈ 0.089, so even a one-frame input is not silent.
    std::vector<float> x(size_t(2 * frames));
    for (qint64 j = 0; j < frames; ++j) {
        const double t = double(j) / 44100.0;
        x[size_t(2 * j)] = float(0.4 * std::sin(2 * std::numbers::pi * 440 * t) + 0.1 * std::sin(2 * std::numbers::pi * 3000 * t));
        x[size_t(2 * j + 1)] = float(0.3 * std::sin(2 * std::numbers::pi * 660 * t + 0.3));
    }
    return x;
}

// Input, output and call log of one run. The callbacks capture this, so the object must stay in
// place while they are in use, and position is never rewound, so a second run needs a new object.
struct Separation {
    std::vector<float> input;
    qint64 position = 0;
    std::array<std::vector<float>, 4> stems;
    int reads = 0;
    int predictions = 0;
    int writes = 0;
    std::vector<qint64> readSizes;

    Stream::Read reader() {
        return [this](qint64 count) {
            ++reads;
            readSizes.push_back(count);
            // There is no bounds check: the stream must not ask for more frames than remain in
            // input.
            std::vector<float> block(input.begin() + 2 * position, input.begin() + 2 * (position + count));
            position += count;
            return block;
        };
    }
    Stream::Write writer() {
        // Appends in call order, so the stems come out right only if the stream writes its blocks
        // in sequence.
        return [this](const std::array<std::vector<float>, 4>& blocks) {
            ++writes;
            for (size_t s = 0; s < 4; ++s)
                stems[s].insert(stems[s].end(), blocks[s].begin(), blocks[s].end());
        };
    }
    // Every estimate is the mixture's magnitude: each stem gets a quarter of the mix.
    Stream::Predict equalMasks() {
        return [this](const std::vector<float>& m) {
            ++predictions;
            return std::vector<std::vector<float>>(4, m);
        };
    }
    Stream::Statistics process(qint64 frames, const Stream::Predict& predict) {
        // The empty last argument leaves out the cancellation check.
        return Stream::process(frames, reader(), predict, writer(), {});
    }
};

// Requires a stream Error of the given kind. Returning normally is recorded as a failure, and an
// exception of another type passes through and fails the test.
template <class F>
void expectStreamFailure(StreamFailure kind, F&& f) {
    try {
        f();
        ADD_FAILURE() << "no failure";
    } catch (const Stream::Error& e) {
        EXPECT_EQ(e.kind(), kind);
    }
}

// What the analysis and resynthesis give with every mask at one, computed frame by frame on
// the whole padded signal: the input with bins 1024 … 2048 removed from every frame.
std::vector<float> bandLimited(const std::vector<float>& input) {
    const qint64 n = qint64(input.size() / 2);
    // The 4096 silent frames in front let input sample 0 lie under four windows, those starting at
    // 1024, 2048, 3072 and 4096, like samples further in. The silence behind leaves room for the
    // last window to run past the input.
    std::vector<float> padded(size_t(2 * (n + 4096 + 8192)), 0.0f);
    std::copy(input.begin(), input.end(), padded.begin() + 2 * 4096);
    std::vector<float> sum(padded.size(), 0.0f);
    ZaveSeparationFFT fft;
    // Steps by 1024 frames as long as a window starts before the end of the input. For n = 1 the
    // bound is 4097, which gives t = 0 … 4, five windows.
    for (qint64 t = 0; 1024 * t < n + 4096; ++t) {
        auto s = fft.analyze(std::span<const float>(padded).subspan(size_t(2 * 1024 * t), 8192));
        // Bins are interleaved by channel, so index 2048 is bin 1024, left; bins 0 … 1023 survive
        // in both channels.
        std::fill(s.realPart.begin() + 2048, s.realPart.end(), 0.0f);
        std::fill(s.imaginaryPart.begin() + 2048, s.imaginaryPart.end(), 0.0f);
        // The result is already windowed and scaled for the overlap of four, so plain addition
        // rebuilds the signal.
        const auto y = fft.synthesize(s);
        for (size_t k = 0; k < y.size(); ++k)
            sum[size_t(2 * 1024 * t) + k] += y[k];
    }
    // Cuts off the leading silence and the tail, so that index i here matches index i of the
    // input.
    return std::vector<float>(sum.begin() + 2 * 4096, sum.begin() + 2 * (4096 + n));
}

} // namespace

// The values follow 0.5 − 0.5·cos(2πj/4096): j = 1024 gives 0.5 and j = 2048 gives 1.
TEST(SeparationFFT, WindowIsPeriodicHann) {
    ZaveSeparationFFT fft;
    const auto& w = fft.window();
    ASSERT_EQ(w.size(), 4096u);
    EXPECT_EQ(w[0], 0.0f);
    EXPECT_FLOAT_EQ(w[2048], 1.0f);
    EXPECT_FLOAT_EQ(w[1024], 0.5f);
    EXPECT_FLOAT_EQ(w[4095], w[1]); // divisor 4096: symmetric about 2048, not 2047.5
}

TEST(SeparationFFT, AnalyzeGivesUnscaledBinsPerChannel) {
    ZaveSeparationFFT fft;
    std::vector<float> frame(8192);
    for (int j = 0; j < 4096; ++j) {
        frame[size_t(2 * j)] = 1.0f;                                                // left: constant
        frame[size_t(2 * j + 1)] = float(std::cos(2 * std::numbers::pi * 8 * j / 4096.0)); // right: bin 8
    }
    const auto s = fft.analyze(frame);
    // 2049 bins, from 0 to 2048, times two channels: bin k of channel c is at 2k + c.
    ASSERT_EQ(s.realPart.size(), 4098u);
    // The window's sum is 2048; a cosine splits it between ±k, half of it at +k.
    EXPECT_NEAR(s.realPart[0], 2048.0f, 1e-2);
    EXPECT_NEAR(s.realPart[2 * 8 + 1], 1024.0f, 1e-2);
    // The left constant reaches only bin 0 and its neighbour, so anything here would have leaked
    // from the right channel's bin 8.
    EXPECT_NEAR(s.realPart[2 * 8 + 0], 0.0f, 1e-2);
    EXPECT_NEAR(s.realPart[2 * 1], -1024.0f, 1e-2); // the Hann window's own first bin
}

TEST(SeparationFFT, RefusesFramesOfWrongLengthOrNotFinite) {
    ZaveSeparationFFT fft;
    // Returns false when nothing is thrown or the kind differs; an exception of another type is
    // not caught.
    const auto refused = [&](auto&& f) {
        try {
            f();
            return false;
        } catch (const ZaveSeparationFFT::Error& e) {
            return e.kind() == ZaveSeparationFFT::Failure::invalidFrame;
        }
    };
    std::vector<float> frame(8192, 0.0f);
    EXPECT_TRUE(refused([&] { fft.analyze(std::vector<float>(8191)); }));
    frame[17] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(refused([&] { fft.analyze(frame); }));
    // The imaginary part is one float short, so checking the real part's length alone would miss
    // it.
    ZaveSeparationFFT::Spectrum bad{std::vector<float>(4098), std::vector<float>(4097)};
    EXPECT_TRUE(refused([&] { fft.synthesize(bad); }));
    // Repairs the length first, so the next refusal can only come from the infinite value.
    bad.imaginaryPart.resize(4098);
    bad.realPart[3] = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(refused([&] { fft.synthesize(bad); }));
}

TEST(SeparationFFT, SynthesizeIgnoresImaginaryDcAndNyquistAndMirrors) {
    ZaveSeparationFFT fft;
    ZaveSeparationFFT::Spectrum s{std::vector<float>(4098), std::vector<float>(4098)};
    s.realPart[0] = 4096.0f;       // left DC of 1.0 before the window
    s.imaginaryPart[0] = 99.0f;    // dropped
    // Index 4096 is bin 2048, left. For a real signal the first and last bins have no imaginary
    // part, so both values must leave no trace.
    s.imaginaryPart[2 * 2048] = 5; // dropped
    const auto y = fft.synthesize(s);
    const auto& w = fft.window();
    // Synthesis windows the frame and scales it. Four overlapping squared Hann windows add up to
    // 1.5, and 1 / (4096·1.5) is the factor used here; at the window's peak, j = 2048, the
    // expected value is 4096 / 6144 ≈ 0.667.
    for (int j : {0, 100, 2048, 4000})
        EXPECT_NEAR(y[size_t(2 * j)], w[size_t(j)] * 4096.0f * 0.00016276042f, 1e-5) << j;
    EXPECT_NEAR(y[1], 0.0f, 1e-6);
}


TEST(SeparationStream, UnitMasksReconstructTheBandLimitedInput) {
    // One sample, one hop, a length that is no multiple of the hop, and one that needs a second
    // block: 573300 + 4096 frames take 564 analysis windows, more than the 512 of a block.
    for (qint64 frames : {qint64(1), qint64(1024), qint64(5000), qint64(44100 * 13)}) {
        Separation run;
        run.input = tones(frames);
        // One stem takes the whole mixture's magnitude: its mask is one wherever there is sound.
        const auto stats = run.process(frames, [](const std::vector<float>& m) {
            std::vector<std::vector<float>> e(4, std::vector<float>(m.size(), 0.0f));
            e[0] = m;
            return e;
        });
        EXPECT_EQ(stats.framesRead, frames);
        EXPECT_EQ(stats.framesWritten, frames);
        // The stream's padding must not show in the output: each stem has the input's length
        // exactly.
        for (const auto& stem : run.stems)
            ASSERT_EQ(stem.size(), size_t(2 * frames));
        const auto reference = bandLimited(run.input);
        // worstSum compares with the reference over the whole length, where the cut also alters
        // the ends; worstInterior compares with the input itself.
        float worstSum = 0, worstInterior = 0;
        for (size_t i = 0; i < run.input.size(); ++i) {
            const float sum = run.stems[0][i] + run.stems[1][i] + run.stems[2][i] + run.stems[3][i];
            worstSum = std::max(worstSum, std::abs(sum - reference[i]));
            // Away from the ends the tones lie wholly below the cut, so the input comes back.
            if (i >= 2 * 8192 && i + 2 * 8192 < run.input.size())
                worstInterior = std::max(worstInterior, std::abs(sum - run.input[i]));
        }
        EXPECT_LT(worstSum, 1e-5f) << frames;
        // The interior starts 8192 frames from either end, so for the three short lengths it is
        // empty and this value stays at 0; there the check above does the work.
        EXPECT_LT(worstInterior, 1e-4f) << frames;
    }
}

// Four equal estimates share the mix evenly, so each stem must match a quarter of the band-limited
// input, not of the raw input.
TEST(SeparationStream, EqualEstimatesGiveEachStemAQuarter) {
    Separation run;
    run.input = tones(20000);
    run.process(20000, run.equalMasks());
    const auto reference = bandLimited(run.input);
    for (size_t s = 0; s < 4; ++s)
        for (size_t i = 0; i < reference.size(); ++i)
            ASSERT_NEAR(run.stems[s][i], reference[i] * 0.25f, 1e-5) << s << " @" << i;
}

TEST(SeparationStream, MasksRouteEachBinToTheLoudestEstimate) {
    // Left: 440 Hz; right: 5 kHz. Estimates put bins under 2 kHz in "bass", the rest in "other".
    const qint64 frames = 44100 * 2;
    Separation run;
    run.input.resize(size_t(2 * frames));
    for (qint64 j = 0; j < frames; ++j) {
        run.input[size_t(2 * j)] = float(0.5 * std::sin(2 * std::numbers::pi * 440 * j / 44100.0));
        run.input[size_t(2 * j + 1)] = float(0.5 * std::sin(2 * std::numbers::pi * 5000 * j / 44100.0));
    }
    const auto split = [](const std::vector<float>& m) {
        std::vector<std::vector<float>> e(4, std::vector<float>(m.size(), 0.0f));
        for (size_t i = 0; i < m.size(); ++i) {
            // The remainder by 2048 removes the frame and the halving removes the channel: index
            // 6227 leaves 83, which is bin 41.
            const size_t bin = (i % 2048) / 2;
            // Integer arithmetic puts the border between bins 185 (1991 Hz, bass) and 186 (2002
            // Hz, other). Both channels use the same rule.
            e[bin * 44100 / 4096 < 2000 ? 2 : 3][i] = m[i];
        }
        return e;
    };
    run.process(frames, split);
    double bassLeft = 0, bassRight = 0, otherLeft = 0, otherRight = 0, vocals = 0;
    // The tones start and stop abruptly, which spreads energy across the border between the two
    // stems, so 4096 frames at either end are left out.
    for (qint64 j = 4096; j < frames - 4096; ++j) {
        bassLeft += std::abs(run.stems[2][size_t(2 * j)] - run.input[size_t(2 * j)]);
        bassRight += std::abs(run.stems[2][size_t(2 * j + 1)]);
        otherLeft += std::abs(run.stems[3][size_t(2 * j)]);
        otherRight += std::abs(run.stems[3][size_t(2 * j + 1)] - run.input[size_t(2 * j + 1)]);
        vocals += std::abs(run.stems[0][size_t(2 * j)]);
    }
    // The number of frames the loop visits, which turns the sums into mean absolute errors.
    const double n = double(frames - 8192);
    EXPECT_LT(bassLeft / n, 1e-3);
    EXPECT_LT(bassRight / n, 1e-3);
    EXPECT_LT(otherLeft / n, 1e-3);
    EXPECT_LT(otherRight / n, 1e-3);
    EXPECT_LT(vocals / n, 1e-4);
}

TEST(SeparationStream, BinsAboveTheKeptBandAreDropped) {
    const qint64 frames = 44100;
    Separation run;
    run.input.resize(size_t(2 * frames));
    // 15 kHz falls near bin 1393, well past the last kept bin, 1023.
    for (qint64 j = 0; j < frames; ++j)
        run.input[size_t(2 * j)] = run.input[size_t(2 * j + 1)] =
            float(0.5 * std::sin(2 * std::numbers::pi * 15000 * j / 44100.0));
    run.process(frames, run.equalMasks());
    double energy = 0;
    for (qint64 j = 8192; j < frames - 8192; ++j)
        for (const auto& s : run.stems)
            energy += double(s[size_t(2 * j)]) * s[size_t(2 * j)];
    EXPECT_LT(energy / double(frames), 1e-8);
}

TEST(SeparationStream, SilenceAndAllZeroEstimatesGiveSilentOrEqualStems) {
    Separation silent;
    // Silence makes the estimates zero as well, so a mask computed as a plain quotient would be
    // 0/0. The stems must be zero, not NaN.
    silent.input.assign(2 * 3000, 0.0f);
    silent.process(3000, silent.equalMasks());
    for (const auto& s : silent.stems) {
        ASSERT_EQ(s.size(), 6000u);
        for (float v : s)
            ASSERT_EQ(v, 0.0f);
    }
    // All four estimates zero: a quarter each.
    Separation zero;
    zero.input = tones(3000);
    zero.process(3000, [](const std::vector<float>& m) {
        // Negative zeros count as zeros: they are not refused as negative, and the mix is still
        // split evenly.
        return std::vector<std::vector<float>>(4, std::vector<float>(m.size(), -0.0f));
    });
    const auto reference = bandLimited(zero.input);
    for (size_t i = 0; i < zero.input.size(); ++i)
        ASSERT_NEAR(zero.stems[1][i], reference[i] * 0.25f, 1e-5);
}

TEST(SeparationStream, CallPatternForShortInputs) {
    Separation one;
    one.input = tones(1);
    one.process(1, one.equalMasks());
    // One input frame needs five analysis windows, and they still go to the model as a single
    // block.
    EXPECT_EQ(one.predictions, 1);
    EXPECT_EQ(one.writes, 1);
    EXPECT_EQ(one.stems[0].size(), 2u);
    // Only real input is requested; the padding around it never goes through the reader.
    EXPECT_EQ(one.readSizes, std::vector<qint64>({1}));

    Separation exact;
    exact.input = tones(1024);
    exact.process(1024, exact.equalMasks());
    EXPECT_EQ(exact.readSizes, std::vector<qint64>({1024}));
    EXPECT_EQ(exact.predictions, 1);

    // 512 analysis frames need n + 4096 ≤ 512·1024; one frame more makes a second, short block.
    Separation twoBlocks;
    // This is 520193 frames. With the 4096 of padding it is one past 524288, so a 513th window is
    // needed.
    const qint64 n = 512 * 1024 - 4096 + 1;
    twoBlocks.input = tones(n);
    const auto stats = twoBlocks.process(n, twoBlocks.equalMasks());
    EXPECT_EQ(stats.blocks, 2);
    EXPECT_EQ(stats.largestRead, 1024);
    // The full length must arrive although the stem was put together from two blocks.
    EXPECT_EQ(twoBlocks.stems[3].size(), size_t(2 * n));
}

TEST(SeparationStream, RefusesBadLengthsBeforeReading) {
    for (qint64 n : {qint64(0), qint64(-1), Stream::maximumFrames + 1}) {
        Separation run;
        expectStreamFailure(StreamFailure::invalidLength, [&] { run.process(n, run.equalMasks()); });
        EXPECT_EQ(run.reads, 0);
    }
    // The longest accepted input gets as far as its first read.
    struct Stop {};
    // Stop is a local type, so it can only come from this reader; it also ends the run before a
    // signal of that length has to be processed.
    EXPECT_THROW(Stream::process(
                     Stream::maximumFrames, [](qint64) -> std::vector<float> { throw Stop{}; },
                     [](const std::vector<float>&) { return std::vector<std::vector<float>>(); },
                     [](const std::array<std::vector<float>, 4>&) {}, {}),
                 Stop);
}

TEST(SeparationStream, RefusesBadSamplesAndEstimates) {
    const qint64 n = 2000;
    struct Case {
        const char* name;
        StreamFailure kind;
        // Takes the Separation as a parameter so that a row can spoil what the normal reader
        // delivers.
        std::function<std::vector<float>(Separation&, qint64)> read;
        Stream::Predict predict;
    };
    // Makes a new reader on each call, which works because the position is kept in the Separation
    // and not in the reader.
    const auto normalRead = [](Separation& r, qint64 count) { return r.reader()(count); };
    const auto equal = [](const std::vector<float>& m) { return std::vector<std::vector<float>>(4, m); };
    const auto withValue = [](float v) {
        return [v](const std::vector<float>& m) {
            auto e = std::vector<std::vector<float>>(4, m);
            // Element 5 is frame 0, bin 2, right. Only the second estimate is changed, so checking
            // the first alone would not be enough.
            e[1][5] = v;
            return e;
        };
    };
    const Case cases[] = {
        {"short read", StreamFailure::invalidPCM,
         [](Separation& r, qint64 count) {
             auto b = r.reader()(count);
             // Removes a single float, which leaves half a stereo frame and not a clean shorter
             // read.
             b.pop_back();
             return b;
         },
         equal},
        {"NaN sample", StreamFailure::invalidPCM,
         [](Separation& r, qint64 count) {
             auto b = r.reader()(count);
             b[3] = std::numeric_limits<float>::quiet_NaN();
             return b;
         },
         equal},
        {"three estimates", StreamFailure::invalidEstimates, normalRead,
         [](const std::vector<float>& m) { return std::vector<std::vector<float>>(3, m); }},
        {"short estimate", StreamFailure::invalidEstimates, normalRead,
         [](const std::vector<float>& m) {
             auto e = std::vector<std::vector<float>>(4, m);
             e[2].pop_back();
             return e;
         }},
        {"negative estimate", StreamFailure::invalidEstimates, normalRead, withValue(-1e-30f)},
        {"infinite estimate", StreamFailure::invalidEstimates, normalRead,
         withValue(std::numeric_limits<float>::infinity())},
        {"overflowing denominator", StreamFailure::invalidEstimates, normalRead, withValue(3e38f)},
    };
    for (const Case& c : cases) {
        Separation run;
        run.input = tones(n);
        expectStreamFailure(c.kind, [&] {
            Stream::process(n, [&](qint64 count) { return c.read(run, count); }, c.predict, run.writer(), {});
        });
        // The failure must come before the first write, so no partial stem is left behind.
        EXPECT_TRUE(run.stems[0].empty()) << c.name;
    }
    // A negative zero passes.
    Separation run;
    run.input = tones(n);
    EXPECT_NO_THROW(run.process(n, withValue(-0.0f)));
}

TEST(SeparationStream, CallbackErrorsAndCancellationPassThrough) {
    Separation run;
    run.input = tones(100000);
    // Unrelated to the stream's own Error, so the test passes only if the callback's exception
    // arrives unchanged.
    struct DiskFull {};
    int writes = 0;
    EXPECT_THROW(Stream::process(
                     100000, run.reader(), run.equalMasks(),
                     [&](const std::array<std::vector<float>, 4>&) {
                         if (++writes == 3)
                             throw DiskFull{};
                     },
                     {}),
                 DiskFull);
    // No further write follows the one that threw.
    EXPECT_EQ(writes, 3);

    Separation cancelled;
    cancelled.input = tones(100000);
    int checks = 0;
    EXPECT_THROW(Stream::process(100000, cancelled.reader(), cancelled.equalMasks(), cancelled.writer(),
                                 [&] {
                                     // The first 40 checks pass and the 41st throws; the input
                                     // must be long enough for the stream to check that often.
                                     if (++checks > 40)
                                         throw common::CancellationError();
                                 }),
                 common::CancellationError);
    // The check is not called again once it has thrown.
    EXPECT_EQ(checks, 41);
}
