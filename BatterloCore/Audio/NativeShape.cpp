/*
 * Renders a sample through a kit shape in one offline pass. The output length and fades are
 * settled first, then each channel is resampled, driven, filtered and faded frame by frame with
 * filters of its own, and finally all channels go through the reverb together. The helpers return
 * no filter for neutral settings, so those stages are skipped. Odd input such as NaN, an empty
 * source or a zero gate is turned into usable frame counts before any indexing.
 */
#include "BatterloCore/Audio/NativeShape.h"

#include "BatterloCore/Audio/ShapeReverb.h"
#include "BatterloCore/Audio/SynthParts.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace batterlo {

// Amount 0.5 gives percent 50, input gain 3 and k = 42.5, and the curve then lifts 0.1 to about
// 0.83. Whatever k is, -1 and 1 map to themselves, so the curve adds no level beyond full scale.
ShapeDrive::ShapeDrive(double amount) {
    const double a = std::isnan(amount) ? 0.0 : std::clamp(amount, 0.0, 1.0);
    percent = int(std::round(100 * a));
    inputGain = 1 + 4 * a;
    const double k = 0.85 * percent;
    for (size_t j = 0; j < curve.size(); ++j) {
        const double x = 2.0 * double(j) / 1023.0 - 1.0;
        curve[j] = float((1 + k) * x / (std::fabs(x) * k + 1));
    }
}

namespace {

constexpr double kPi = std::numbers::pi;

using synth::Biquad;

// Shelf with slope 1; none when the gain is 0.
std::optional<Biquad> shelf(bool high, double frequency, double gainDb, double rate) {
    if (gainDb == 0)
        return std::nullopt;
    // The square root of the linear gain, hence 40 and not 20: 7 dB gives about 1.5. The
    // coefficients below are passed as b0, b1, b2, a0, a1, a2.
    const double A = std::pow(10.0, gainDb / 40);
    const double w = 2 * kPi * frequency / rate;
    const double c = std::cos(w);
    const double k = std::sqrt(2 * A) * std::sin(w); // 2√A·α
    if (!high)
        return Biquad::normalised(A * ((A + 1) - (A - 1) * c + k), 2 * A * ((A - 1) - (A + 1) * c),
                                  A * ((A + 1) - (A - 1) * c - k), (A + 1) + (A - 1) * c + k,
                                  -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - k);
    return Biquad::normalised(A * ((A + 1) + (A - 1) * c + k), -2 * A * ((A - 1) + (A + 1) * c),
                              A * ((A + 1) + (A - 1) * c - k), (A + 1) - (A - 1) * c + k,
                              2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - k);
}

// Negative values select a low-pass and positive ones a high-pass, with no filter within 0.015 of
// zero or for NaN. The cutoff moves exponentially: -0.5 gives 2400 Hz, halfway in pitch between
// 18000 and 320. Resonance rises with the distance from zero.
std::optional<Biquad> resonantFilter(double v, double rate) {
    const double nyquist = 0.5 * rate;
    bool low;
    double f, q;
    if (v < -0.015) {
        low = true;
        f = 18000 * std::pow(320.0 / 18000.0, std::fabs(v));
        q = std::pow(10.0, (4 * std::fabs(v) + 0.75) / 20);
    } else if (v > 0.015) {
        low = false;
        f = 22 * std::pow(6200.0 / 22.0, v);
        q = std::pow(10.0, (2.5 * v + 0.7) / 20);
    } else {
        return std::nullopt;
    }
    // At low output rates the cutoff could exceed half the rate, where the formulas no longer
    // describe the intended filter.
    f = std::clamp(f, 0.0, nyquist);
    const double w = 2 * kPi * f / rate;
    const double c = std::cos(w);
    const double alpha = std::sin(w) / (2 * q);
    if (low)
        return Biquad::normalised((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    return Biquad::normalised((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

// A frame count from a double, with NaN as the fallback and an upper bound that keeps
// every index inside a signed 64-bit range.
std::int64_t frameCount(double x, std::int64_t ifNaN) {
    constexpr double kMax = double(std::int64_t(1) << 40);
    if (std::isnan(x))
        return ifNaN;
    // Clamping comes first because converting a double outside the integer's range is undefined;
    // infinity ends up as the upper bound.
    return std::int64_t(std::clamp(x, 0.0, kMax));
}

} // namespace

SourceAudio NativeShape::render(const SourceAudio& source, const KitShape& shape, double rate,
                                std::optional<double> gateDuration) {
    // Source frames read per output frame: tune 12 with a 44100 Hz source and 48000 Hz output
    // gives 2 × 44100 / 48000 = 1.8375.
    const double step = std::pow(2.0, shape.tune / 12) * source.sampleRate / rate;
    const std::int64_t sourceFrames = source.channels.empty() ? 0 : std::int64_t(source.channels[0].size());
    // 48000 source frames at step 2 and length 0.5 give 12000. The minimum of 1 gives even an
    // empty source one frame.
    const std::int64_t natural =
        std::max<std::int64_t>(1, frameCount(std::trunc(double(sourceFrames) / step * shape.length), 1));

    // The gate can shorten the sound but not extend it, since the smaller count wins. A zero,
    // negative or NaN gate gives no frames.
    const std::int64_t gated =
        gateDuration ? std::max<std::int64_t>(0, frameCount(std::round(*gateDuration * rate), 0)) : natural;
    const std::int64_t outFrames = std::min(gated, natural);
    const std::int64_t last = gated == 0 ? 0 : outFrames - 1;
    // A sound cut by the gate fades over 2 ms, one that reaches its natural end over 12 ms. The
    // fade takes at most a quarter of the output: 1000 frames at 48000 Hz allow 249.75 instead of
    // 576. The lower limit of 1 prevents a division by zero.
    const double release = gated < natural ? 0.002 : 0.012;
    const double fadeLength = std::max(1.0, std::min(release * rate, 0.25 * double(last)));

    const ShapeDrive drive(shape.drive);
    const double nyquist = 0.5 * rate;

    std::vector<std::vector<float>> channels;
    channels.reserve(std::max<size_t>(1, source.channels.size()));
    for (const auto& input : source.channels) {
        // Created inside the loop because a filter keeps state from sample to sample, which must
        // not leak into the next channel. The shelves work in opposition: tone 1 cuts the lows by
        // 7 dB and raises the highs by 7 dB.
        auto lowShelf = shelf(false, std::min(nyquist, 320.0), -7 * shape.tone, rate);
        auto highShelf = shelf(true, std::min(nyquist, 3200.0), 7 * shape.tone, rate);
        auto filter = resonantFilter(shape.filter, rate);

        std::vector<float> out(size_t(outFrames), 0.0f);
        if (sourceFrames > 0) {
            // Channels shorter than the first read as silence past their end.
            auto at = [&input](std::int64_t i) { return size_t(i) < input.size() ? double(input[size_t(i)]) : 0.0; };
            for (std::int64_t j = 0; j < outFrames; ++j) {
                // Computed from j each time, so rounding errors do not build up over a long
                // sample.
                const double p = double(j) * step;
                // Past the source end both indices stay on the last frame. The two weights still
                // add up to 1, so the last value is held.
                const std::int64_t i0 = std::clamp<std::int64_t>(frameCount(std::floor(p), 0), 0, sourceFrames - 1);
                const std::int64_t i1 = std::min(i0 + 1, sourceFrames - 1);
                const double frac = p - double(i0);
                double x = at(i0) * (1 - frac) + at(i1) * frac;

                x = std::clamp(x * drive.inputGain, -1.0, 1.0);
                // NaN must skip the curve, since converting it to an int index is undefined.
                if (drive.percent != 0 && !std::isnan(x)) {
                    // Maps -1…1 to the table positions 0…1023 and interpolates: x = 0 gives 511.5,
                    // the mean of entries 511 and 512.
                    const double u = (x + 1) * 1023 * 0.5;
                    const int k0 = std::clamp(int(std::floor(u)), 0, 1023);
                    const int k1 = std::min(k0 + 1, 1023);
                    x = drive.curve[size_t(k0)] * (1 - (u - k0)) + drive.curve[size_t(k1)] * (u - k0);
                }
                if (lowShelf)
                    x = lowShelf->process(x);
                if (highShelf)
                    x = highShelf->process(x);
                if (filter)
                    x = filter->process(x);

                // A half cosine that stays at 1 until fadeLength frames before the end and reaches
                // 0 on the last frame, so the sound does not stop with a click.
                const double g = 0.5 - 0.5 * std::cos(std::min(1.0, double(last - j) / fadeLength) * kPi);
                out[size_t(j)] = float(x * shape.level * g);
            }
        }
        channels.push_back(std::move(out));
    }
    // Gives the reverb and the caller one silent channel of one frame instead of no channel at
    // all.
    if (source.channels.empty())
        channels.push_back({0.0f});

    channels = ShapeReverb::render(channels, shape.reverb, rate);

    // The release fade was applied before the reverb, so the reverb's own tail needs this second
    // fade: 5 ms, or 240 frames at 48000 Hz.
    if (shape.reverb > 0) {
        const std::int64_t fade = frameCount(std::floor(0.005 * rate), 0);
        for (auto& channel : channels) {
            const std::int64_t n = std::int64_t(channel.size());
            const std::int64_t h = std::min(n, std::max<std::int64_t>(fade, 2));
            // A fade needs two points, and h - 1 is a divisor below. The factor runs from 1 at k =
            // 0 to 0 at k = h - 1.
            if (h < 2)
                continue;
            for (std::int64_t k = 0; k < h; ++k) {
                float& s = channel[size_t(n - h + k)];
                s = float(s * (0.5 * std::cos(double(k) * kPi / double(h - 1)) + 0.5));
            }
        }
    }
    return SourceAudio{std::move(channels), rate};
}

} // namespace batterlo
