// The mixer's layer operations: every screen changes a layer only through these. A fader or
// a switch that leaves the layer on is a mixer-only edit (checked alone, heard at once, only
// the mixer's followers told); switching a layer on or off is a core edit, saved and heard
// through the queued reconfiguration.

#include "Veltrane/Session/ZaveSession.h"

#include "Common/Error.h"

#include <algorithm>
#include <cmath>

void ZaveSession::editLayer(const QString& id, const std::function<void(VTAudioLayer&)>& edit) {
    // The keys sound of the harmony is the progression layer; the keyboard layer is never
    // changed from here.
    const QString target = id == QLatin1String("Keyboard") ? QStringLiteral("Progression") : id;
    const auto& layers = m_core.mixer.layers;
    const auto it = std::find_if(layers.begin(), layers.end(), [&](const VTAudioLayer& l) { return l.id == target; });
    if (it == layers.end())
        return;
    const auto index = std::size_t(it - layers.begin());
    VTAudioLayer layer = *it;
    edit(layer);
    const bool mixerOnly = layer.id == it->id && layer.kind == it->kind && layer.original == it->original
                           && layer.enabled == it->enabled;
    if (!mixerOnly) {
        editCore([&](VTSessionCore& core) { core.mixer.layers[index] = layer; });
        return;
    }
    if (layer == *it)
        return;
    try {
        // Only the layer changed, and only its own rules can break.
        VTMixer{{layer}}.validate();
    } catch (const std::exception& e) {
        setErrorMessage(common::failedChangeSentence(e));
        return;
    }
    m_core.mixer.layers[index] = std::move(layer);
    emit mixerChanged();
    schedulePersistence();
    if (m_didLoad && !m_isRestoring)
        m_audio->configureMixer(playbackMixer());
}

void ZaveSession::toggleLayer(const QString& id, bool VTAudioLayer::*field) {
    editLayer(id, [field](VTAudioLayer& layer) { layer.*field = !(layer.*field); });
}

void ZaveSession::enableLayer(const QString& id) {
    editLayer(id, [](VTAudioLayer& layer) { layer.enabled = true; });
}

namespace sessionmixer {

// 0 … 1, where anything at or below 0 is exactly 0.
double unitRange(double value) { return value <= 0 ? 0.0 : std::min(value, 1.0); }

} // namespace sessionmixer

void ZaveSession::setLayerLevel(const QString& id, double value) {
    if (std::isfinite(value))
        editLayer(id, [value](VTAudioLayer& layer) { layer.level = sessionmixer::unitRange(value); });
}

void ZaveSession::setLayerTone(const QString& id, double value) {
    if (std::isfinite(value))
        editLayer(id, [value](VTAudioLayer& layer) { layer.tone = sessionmixer::unitRange(value); });
}

int ZaveSession::enabledLayerCount() const {
    return int(std::count_if(m_core.mixer.layers.begin(), m_core.mixer.layers.end(), [](const VTAudioLayer& layer) {
        switch (layer.kind) {
        case VTLayerKind::drums:
        case VTLayerKind::click:
        case VTLayerKind::drone:
        case VTLayerKind::progression:
        case VTLayerKind::strum:
            return layer.enabled;
        case VTLayerKind::originalAudio:
        case VTLayerKind::stem:
        case VTLayerKind::keyboard:
            return false;
        }
        return false;
    }));
}
