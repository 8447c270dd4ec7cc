#pragma once

// The five timed layers of the output graph, each heard at its default level: what the
// scheduler benchmarks play (the soak sets its own levels on them).

#include "Veltrane/Model/VTMixer.h"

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
