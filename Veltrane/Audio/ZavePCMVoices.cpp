#include "Veltrane/Audio/ZavePCMVoices.h"

#include "Common/Error.h"
#include "Common/Resampler.h"
#include "Veltrane/AudioGraph/ZaveAudioError.h"
#include "Veltrane/Audio/ZaveSampleBank.h"
#include "Veltrane/Audio/ZaveWoodKit.h"
#include "Veltrane/Audio/internal/VoiceShaping.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ZavePCMVoices {

namespace {

constexpr double kPi = std::numbers::pi;

// The steady waveform of the electric piano at phase θ.
double electricPianoWave(double theta, bool secondHarmonic) {
    return 0.032 * (std::sin(theta) + (secondHarmonic ? 0.03 * std::sin(2 * theta) : 0.0));
}

// The attack: keyboardtone's electric piano at `e` Hz (times 0.24) for t = i / rate, crossing
// into the steady waveform from 1.8 s to 2.3 s. A key is made while the music waits for it,
// so the sines and decays are not taken at every frame: they are taken exactly every few
// frames (64), and between turned and stepped by the per-frame ratio, which leaves every sample as
// the formula's to far below a float's rounding (and sin 2θ, sin 3θ come from sin θ and cos θ).
void electricPianoAttack(float* out, qint64 count, double e, double rate, bool secondHarmonic) {
    constexpr qint64 exactEvery = 64;
    const double limit = 0.45 * rate;
    const bool second = limit > 2 * e, third = limit > 3 * e;
    const double w = 2 * kPi * e / rate;
    const double turnC = std::cos(w), turnS = std::sin(w);
    const double fall1 = std::exp(-0.48 / rate), fall2 = std::exp(-1.3 / rate), fall3 = std::exp(-2.8 / rate);
    for (qint64 from = 0; from < count; from += exactEvery) {
        const double t0 = double(from) / rate;
        const double theta = 2 * kPi * e * t0;
        double c = std::cos(theta), s = std::sin(theta);
        double decay1 = std::exp(-0.48 * t0), decay2 = std::exp(-1.3 * t0), decay3 = std::exp(-2.8 * t0);
        const qint64 to = std::min(count, from + exactEvery);
        const auto voice = [&] {
            double v = 0.72 * decay1 * s;
            if (third)
                v += 0.18 * decay3 * (s * (3 - 4 * s * s));
            if (second)
                v += 0.07 * decay2 * (2 * s * c);
            return v;
        };
        const auto step = [&] {
            const double nc = c * turnC - s * turnS;
            s = s * turnC + c * turnS;
            c = nc;
            decay1 *= fall1;
            decay2 *= fall2;
            decay3 *= fall3;
        };
        // Past the 8 ms onset and before the crossing (most of the attack): the voice alone,
        // with nothing that depends on the time itself.
        if (double(from) / rate / 0.008 >= 1.0 && double(to - 1) / rate < 1.8) {
            for (qint64 i = from; i < to; ++i) {
                out[i] = float(0.24 * voice());
                step();
            }
            continue;
        }
        for (qint64 i = from; i < to; ++i) {
            const double t = double(i) / rate;
            const double tone = std::min(t / 0.008, 1.0) * voice();
            const double x = t < 1.8 ? 0.0 : std::min(2 * (t - 1.8), 1.0);
            double value = (1 - x) * 0.24 * tone;
            if (x > 0)
                value += x * (0.032 * (s + (secondHarmonic ? 0.03 * (2 * s * c) : 0.0)));
            out[i] = float(value);
            step();
        }
    }
}

} // namespace

audio::SharedAudioBuffer percussion(ZavePercussionVoice voice, double gain, const ZaveAudioFormat& format,
                                    ZaveBuiltInDrumKit kit) {
    if (percussionvoice::isClick(voice))
        return click(voice, gain, format);
    if (kit == ZaveBuiltInDrumKit::wood)
        return ZaveWoodKit::buffer(voice, gain, format);
    return pwaDrum(recipeBank(), voice, gain, format, kit);
}

audio::SharedAudioBuffer click(ZavePercussionVoice voice, double gain, const ZaveAudioFormat& format) {
    const double rate = format.sampleRate;
    const double count = std::trunc(rate * 0.035);
    const auto buffer = zavepcm::make(format, std::isfinite(count) ? qint64(count) : -1);
    float* out = buffer->channel(0);
    const qint64 n = buffer->frameLength();
    const double frequency = voice == ZavePercussionVoice::accentedClick ? 1760 : 1174.66;
    for (qint64 i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        out[i] = float(gain * std::min(t / 0.0015, 1.0) * 0.36 * std::exp(-135 * t) * std::sin(2 * kPi * frequency * t) *
                       std::min(double(n - 1 - i) / (0.004 * rate), 1.0));
    }
    return buffer;
}

KeyboardBuffers keyboard(int midi, const ZaveAudioFormat& format, ZaveKeyboardTone tone) {
    if (tone == ZaveKeyboardTone::warmPiano)
        return {ZaveSampleBank::shared().buffer(midi, false, format, std::nullopt, 0.24), nullptr};

    const double rate = format.sampleRate;
    const double f = 440 * std::pow(2.0, (midi - 69) / 12.0);
    const double rounded = std::round(rate * 64 / f);
    const qint64 loopLength = std::isfinite(rounded) ? std::max<qint64>(128, qint64(rounded)) : -1;
    const double e = rate * 64 / double(loopLength);
    const bool secondHarmonic = 0.45 * rate > 2 * e;

    const auto loop = zavepcm::make(format, loopLength);
    for (qint64 i = 0; i < loopLength; ++i)
        loop->channel(0)[i] = float(electricPianoWave(2 * kPi * 64 * double(i) / double(loopLength), secondHarmonic));

    const qint64 loops = std::max<qint64>(1, qint64(std::ceil(2.4 * rate / double(loopLength))));
    const auto attack = zavepcm::make(format, loopLength * loops);
    electricPianoAttack(attack->channel(0), qint64(attack->frameLength()), e, rate, secondHarmonic);
    return {attack, loop};
}

audio::SharedAudioBuffer guitar(const ZaveKitPCM& recording, const ZaveAudioFormat& format) {
    const double rate = format.sampleRate;
    const double r = recording.sampleRate;
    const auto count = qint64(recording.samples.size());
    const double frames = std::round(rate * double(count) / r);
    if (!(frames >= 1) || frames > std::trunc(rate * 12))
        throw ZaveAudioError::buffer();
    const auto n = qint64(frames);
    const auto buffer = zavepcm::make(format, n);
    // At the output's rate by the code base's one resampler.
    std::vector<float> converted;
    try {
        converted = r == rate ? recording.samples : common::Resampler::convertWhole(recording.samples, r, rate);
    } catch (const common::UserFacingError&) {
        throw ZaveAudioError::buffer();
    }
    converted.resize(std::size_t(n), 0.0f);
    float* out = buffer->channel(0);
    for (qint64 i = 0; i < n; ++i)
        out[i] = float(voiceshaping::fade(i, n, rate)) * converted[std::size_t(i)];
    return buffer;
}

} // namespace ZavePCMVoices
