#include "Veltrane/Audio/ZavePCMVoices.h"

#include "Veltrane/AudioGraph/ZaveAudioError.h"
#include "Veltrane/Audio/ZaveSampleBank.h"
#include "Veltrane/Audio/ZaveToneSynth.h"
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
    float* out = attack->channel(0);
    for (qint64 i = 0; i < qint64(attack->frameLength()); ++i) {
        const double t = double(i) / rate;
        const double x = t < 1.8 ? 0.0 : std::min(2 * (t - 1.8), 1.0);
        out[i] = float((1 - x) * 0.24 * keyboardtone::sample(ZaveKeyboardTone::electricPiano, e, t, rate) +
                       x * electricPianoWave(2 * kPi * e * t, secondHarmonic));
    }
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
    float* out = buffer->channel(0);
    for (qint64 i = 0; i < n; ++i) {
        const double p = std::min(r * double(i) / rate, double(count - 1));
        out[i] = float(voiceshaping::fade(i, n, rate)) * voiceshaping::sampleAt(recording.samples, p);
    }
    return buffer;
}

} // namespace ZavePCMVoices
