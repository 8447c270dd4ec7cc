// How the progression sounds in the mixer, and the drone's source.

#include "Veltrane/Session/ZaveSession.h"

#include <algorithm>

namespace sessionharmonysound {

bool anyEnabled(const VTMixer& mixer, VTLayerKind kind) {
    return std::any_of(mixer.layers.begin(), mixer.layers.end(),
                       [kind](const VTAudioLayer& layer) { return layer.kind == kind && layer.enabled; });
}

bool soundsDrone(ZaveProgressionSound sound) {
    return sound == ZaveProgressionSound::drone || sound == ZaveProgressionSound::both;
}

bool soundsKeys(ZaveProgressionSound sound) {
    return sound == ZaveProgressionSound::pluck || sound == ZaveProgressionSound::both;
}

} // namespace sessionharmonysound

void ZaveSession::setDroneSourceOverride(std::optional<bool> value) {
    if (value == m_droneSourceOverride)
        return;
    m_droneSourceOverride = value;
    emit droneSourceOverrideChanged();
}

ZaveProgressionSound ZaveSession::progressionSound() const {
    // Read from the mixer, not from the harmony's stored choice: the layers may have been
    // switched one by one since.
    const bool drone = droneFollowsProgression() && sessionharmonysound::anyEnabled(m_core.mixer, VTLayerKind::drone);
    const bool keys = sessionharmonysound::anyEnabled(m_core.mixer, VTLayerKind::progression);
    if (drone && keys)
        return ZaveProgressionSound::both;
    if (keys)
        return ZaveProgressionSound::pluck;
    return drone ? ZaveProgressionSound::drone : ZaveProgressionSound::off;
}

void ZaveSession::chooseProgressionSound(ZaveProgressionSound sound) {
    if (!documentEditable())
        return;
    const bool drone = sessionharmonysound::soundsDrone(sound);
    const bool keys = sessionharmonysound::soundsKeys(sound);
    editComposition([&](ZaveComposition& composition) {
        composition.harmony.progressionSound = sound;
        composition.harmony.progressionKeysEnabled = keys;
        if (drone)
            composition.harmony.droneFollowsProgression = true;
    });
    // The layers follow the choice even when the harmony refused it; each is its own core
    // write, saved and heard like any layer switch.
    for (std::size_t i = 0; i < m_core.mixer.layers.size(); ++i) {
        const VTLayerKind kind = m_core.mixer.layers[i].kind;
        if (kind != VTLayerKind::drone && kind != VTLayerKind::progression)
            continue;
        const bool enabled = kind == VTLayerKind::drone ? drone : keys;
        editCore([i, enabled](VTSessionCore& core) { core.mixer.layers[i].enabled = enabled; });
    }
    syncAudioConfiguration();
    if (drone) {
        setDroneSourceOverride(true);
        syncAudioConfiguration();
    }
}

void ZaveSession::setDroneFollowsProgression(bool follows) {
    // The choice stands even when the harmony cannot take it yet.
    setDroneSourceOverride(follows);
    editComposition([follows](ZaveComposition& composition) { composition.harmony.droneFollowsProgression = follows; });
}
