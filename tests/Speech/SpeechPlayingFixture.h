#pragma once

// The student's playing for the speech tests and benchmark: the app's own instruments as its
// voices render them offline (the sampled piano's and the electric piano's keys, the nylon
// guitar's strummed chords, the drone on its tonic and on the progression's chords), at the
// recogniser's 16 kHz, to lay between and under Debian's test speech.

#include "Common/Resampler.h"
#include "Veltrane/Audio/ZaveCompositionAudio.h"
#include "Veltrane/Audio/ZavePCMVoices.h"
#include "Veltrane/Audio/ZavePlaybackPlan.h"
#include "Veltrane/Audio/ZaveSampleBank.h"
#include "Veltrane/Audio/ZaveTransport.h"
#include "Veltrane/Platform/SpeechRecognizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace speechplaying {

inline constexpr double kRenderRate = 48000;

// The drone holds its tonic; the chord drone follows the progression's chords.
enum class Playing { pianoArpeggio, electricPianoArpeggio, guitarStrum, drone, chordDrone };

// One sound added into `mix` (at the render rate) from `at` seconds.
inline void addAt(std::vector<float>& mix, double at, const float* samples, std::size_t count, double gain = 1) {
    const auto first = std::size_t(std::lround(at * kRenderRate));
    for (std::size_t i = 0; i < count && first + i < mix.size(); ++i)
        mix[first + i] += float(gain * samples[i]);
}

// `seconds` of the playing at 16 kHz, its loudest sample at 0.5.
inline std::vector<float> render(Playing playing, double seconds) {
    std::vector<float> mix(std::size_t(seconds * kRenderRate), 0.0f);
    const ZaveAudioFormat format = *ZaveAudioFormat::standard(kRenderRate, 1);
    // A C major and an A minor arpeggio up and down, a note every quarter second; the chords'
    // strums every half second, down and up, each string 12 ms after the last.
    const int chords[2][4] = {{48, 52, 55, 60}, {45, 52, 57, 60}};
    switch (playing) {
    case Playing::pianoArpeggio:
    case Playing::electricPianoArpeggio: {
        const ZaveKeyboardTone tone =
            playing == Playing::pianoArpeggio ? ZaveKeyboardTone::warmPiano : ZaveKeyboardTone::electricPiano;
        const int order[] = {0, 1, 2, 3, 2, 1};
        for (int step = 0; 0.25 * step < seconds; ++step) {
            const int midi = chords[(step / 6) % 2][order[step % 6]] + 12;
            const auto key = ZavePCMVoices::keyboard(midi, format, tone).attack;
            addAt(mix, 0.25 * step, key->channel(0), key->frameLength());
        }
        break;
    }
    case Playing::guitarStrum:
        for (int stroke = 0; 0.5 * stroke < seconds; ++stroke) {
            const int* chord = chords[(stroke / 4) % 2];
            for (int s = 0; s < 4; ++s) {
                const int midi = chord[stroke % 2 == 0 ? s : 3 - s];
                const auto note = ZaveSampleBank::shared().buffer(midi, true, format, 0.5, 0.5);
                addAt(mix, 0.5 * stroke + 0.012 * s, note->channel(0), note->frameLength());
            }
        }
        break;
    case Playing::drone:
    case Playing::chordDrone: {
        VTMusicalTimeline timeline;
        for (int i = 1; i <= 4; ++i)
            timeline.measures.push_back({QStringLiteral("m%1").arg(i), {4, 4, {1, 1, 1, 1}}, {4, 4, 4, 4}});
        const ZavePlaybackPlan plan = ZavePlaybackPlan::make(timeline, VTMeasureLoop{"m1", "m4"}, nullptr, 240);
        const ZaveTransport clock = ZaveTransport::make(0, 0, 240);
        ZaveComposition composition;
        composition.harmony.progressionSteps = ZaveHarmony::defaultSteps();
        composition.harmony.keyPc = 2;
        composition.harmony.droneIsSingleNote = playing == Playing::drone;
        ZaveCompositionAudio renderer;
        for (std::size_t at = 0; at < mix.size(); at += 4800)
            renderer.render(VTLayerKind::drone, composition, nullptr, {}, plan, clock, 0, qint64(at),
                            std::span<float>(mix.data() + at, std::min<std::size_t>(4800, mix.size() - at)),
                            kRenderRate);
        break;
    }
    }
    std::vector<float> out = common::Resampler::convertWhole(mix, kRenderRate, platform::kSpeechSampleRate);
    float peak = 0;
    for (float v : out)
        peak = std::max(peak, std::fabs(v));
    for (float& v : out)
        v *= peak > 0 ? 0.5f / peak : 1.0f;
    return out;
}

inline double rms(const std::int16_t* samples, std::size_t count) {
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    return count ? std::sqrt(sum / double(count)) : 0;
}

// Adds the playing into 16 kHz samples from `at` (samples), at `level` times the RMS `reference`
// (in sample units), clipped to 16 bits.
inline void mixIn(std::vector<std::int16_t>& samples, std::size_t at, const std::vector<float>& playing, double reference,
                  double level) {
    double sum = 0;
    for (float v : playing)
        sum += double(v) * v;
    const double own = playing.empty() ? 0 : std::sqrt(sum / double(playing.size()));
    if (!(own > 0))
        return;
    const double gain = level * reference / own;
    if (samples.size() < at + playing.size())
        samples.resize(at + playing.size(), 0);
    for (std::size_t i = 0; i < playing.size(); ++i)
        samples[at + i] = std::int16_t(std::clamp(std::lround(samples[at + i] + gain * playing[i]), -32768L, 32767L));
}

} // namespace speechplaying
