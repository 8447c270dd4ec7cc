#pragma once

// The five timed layers of the output graph, each heard at its default level: what the
// scheduler benchmarks play (the soak sets its own levels on them).

#include "Veltrane/Audio/ZaveKitDecoder.h"
#include "Veltrane/Audio/ZaveStepRenderer.h"
#include "Veltrane/Model/VTMixer.h"
#include "Veltrane/Model/ZaveFixture.h"

#include <memory>
#include <vector>

inline VTMixer everyLayerMixer() {
    VTMixer mixer;
    for (auto kind : {VTLayerKind::drums, VTLayerKind::click, VTLayerKind::drone, VTLayerKind::progression,
                      VTLayerKind::strum}) {
        VTAudioLayer layer;
        layer.id = common::json::rawValue(kind);
        layer.kind = kind;
        mixer.layers.push_back(layer);
    }
    return mixer;
}

// The new session's three bars of rock beat, looped at 120 bpm, with every layer sounding
// the given composition.
inline ZaveStepRenderer::Content everyLayerContent(const ZaveComposition& composition) {
    const auto plan =
        ZavePlaybackPlan::make(ZaveFixture::timeline(), VTMeasureLoop{"measure-1", "measure-3"}, nullptr, 120);
    return {plan, composition, everyLayerMixer(), nullptr, std::make_shared<const std::vector<ZaveDecodedGuitarSample>>()};
}
