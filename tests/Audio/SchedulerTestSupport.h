#pragma once

// Timelines, mixers and a percussion bank of single-sample hits for the scheduler and
// transport tests: with these, every onset is one frame whose value tells the voice.

#include "Common/Json.h"
#include "Veltrane/Audio/ZaveKitDecoder.h"
#include "Veltrane/Audio/ZavePercussionBank.h"
#include "Veltrane/Audio/ZaveStepRenderer.h"
#include "Veltrane/Model/VTMixer.h"
#include "Veltrane/Model/VTMusicalTimeline.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

namespace schedulersupport {

using V = ZavePercussionVoice;

inline VTMeasure measureOf(const QString& id, qint64 numerator = 4, qint64 denominator = 4) {
    std::vector<qint64> grouping(size_t(numerator), 1);
    return {id, {numerator, denominator, grouping}, std::vector<qint64>(size_t(numerator), 4)};
}

inline VTMusicalTimeline timelineOf(int count) {
    VTMusicalTimeline t;
    for (int i = 1; i <= count; ++i)
        t.measures.push_back(measureOf(QStringLiteral("m%1").arg(i)));
    return t;
}

inline VTAudioLayer layerOf(VTLayerKind kind, double level = 1) {
    VTAudioLayer l;
    l.id = common::json::rawValue(kind);
    l.kind = kind;
    l.level = level;
    return l;
}

inline VTMixer mixerOf(std::initializer_list<VTLayerKind> kinds) {
    VTMixer m;
    for (auto kind : kinds)
        m.layers.push_back(layerOf(kind));
    return m;
}

inline VTMixer everyLayer() {
    return mixerOf({VTLayerKind::drums, VTLayerKind::click, VTLayerKind::drone, VTLayerKind::progression,
                    VTLayerKind::strum});
}

// Every percussion voice at every level as a single sample, its value telling the voice:
// an onset is the one frame at which that sample sounds.
inline ZavePercussionBank impulses(double rate) {
    ZavePercussionBank bank;
    for (std::size_t v = 0; v < percussionvoice::allCases.size(); ++v)
        for (double gain : {0.38, 0.55, 1.0, 1.18}) {
            auto buffer = audio::AudioBuffer::make({rate, 1}, 1);
            buffer->channel(0)[0] = float(0.01 * double(v + 1) * gain);
            bank.values[percussionvoice::allCases[v]][gain] = buffer;
        }
    return bank;
}

inline float impulseOf(V voice, double gain = 1.0) {
    const auto v = std::find(percussionvoice::allCases.begin(), percussionvoice::allCases.end(), voice) -
                   percussionvoice::allCases.begin();
    return float(0.01 * double(v + 1) * gain);
}

inline ZaveStepRenderer::Content contentOf(const ZavePlaybackPlan& plan, const VTMixer& mixer,
                                    ZaveComposition composition = {}) {
    return {plan, std::move(composition), mixer, nullptr,
            std::make_shared<const std::vector<ZaveDecodedGuitarSample>>()};
}

// Bars of one beat of 1/`denominator` each: at 240 bpm a sixteenth bar lasts 62.5 ms.
inline VTMusicalTimeline shortBars(int count, qint64 denominator) {
    VTMusicalTimeline t;
    for (int i = 1; i <= count; ++i)
        t.measures.push_back({QStringLiteral("m%1").arg(i), {1, denominator, {1}}, {4}});
    return t;
}

// A drone that follows twelve half-bar chords, each on its own bass note, at a chord level:
// every chord glides out over about 0.4 s, so in short bars many sound at once. In sixteenth
// bars at 240 bpm, seventh chords reach exactly 32 drone voices, open ones 33.
inline ZaveComposition crowdedDrone(ZaveChordLevel level) {
    ZaveComposition composition;
    auto& harmony = composition.harmony;
    harmony.droneFollowsProgression = true;
    for (int i = 0; i < 12; ++i) {
        auto step = ZaveProgressionStep::make(i % 7);
        step.duration = 0.5;
        step.bassPitchClass = (i * 7) % 12;
        step.voicingSpacing = ZaveChordSpacing::open;
        step.levelOverride = level;
        harmony.progressionSteps.push_back(step);
    }
    return composition;
}

} // namespace schedulersupport
