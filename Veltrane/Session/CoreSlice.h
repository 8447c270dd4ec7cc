#pragma once

// The part of the session's core a view-model reads. The core is published for every playing
// position, fader step and key pressed; a model that follows only its part speaks when that
// part moved, not at each of those.

#include "Veltrane/Session/ZaveSession.h"

#include <memory>
#include <type_traits>

namespace coreslice {

enum Part : unsigned {
    // The position the transport reports while it plays (whether one is sounding stays).
    position = 1,
    // The layers' levels and tones, which the faders move (on, muted and solo stay).
    levels = 2,
    // The on-screen keyboard's register, chord and held keys (whether it is open, and where, stay).
    keyboard = 4,
    // All of the above: a model reading none of them.
    playingParts = position | levels | keyboard,
};

inline VTSessionCore without(VTSessionCore core, unsigned parts) {
    if (parts & position) {
        core.transport.position = {};
        if (core.selection.soundingPosition)
            core.selection.soundingPosition = VTMusicalPosition{};
    }
    if (parts & levels)
        for (VTAudioLayer& layer : core.mixer.layers)
            layer.level = layer.tone = 0;
    if (parts & keyboard) {
        core.keyboard.octave = 0;
        core.keyboard.heldNotes.clear();
        core.keyboard.chordTonePitchClasses.clear();
        core.keyboard.rootPitchClass.reset();
    }
    return core;
}

// Calls `changed` after a publication of the core, or a mixer-only edit, that moved what
// `slice` picks from it, until the model stops following the session. `slice` maps the core
// to a comparable value.
template <typename Slice, typename Changed>
    requires std::is_invocable_v<Slice, const VTSessionCore&>
void follow(QObject* model, const ZaveSession* session, Slice slice, Changed changed) {
    using Value = std::decay_t<decltype(slice(session->core()))>;
    auto last = std::make_shared<Value>(slice(session->core()));
    const auto check = [session, slice, changed, last] {
        Value now = slice(session->core());
        if (now == *last)
            return;
        *last = std::move(now);
        changed();
    };
    QObject::connect(session, &ZaveSession::coreChanged, model, check);
    QObject::connect(session, &ZaveSession::mixerChanged, model, check);
}

// Whether two mixers of the same layers differ in a mute or a solo.
inline bool switchesDiffer(const VTMixer& a, const VTMixer& b) {
    if (a.layers.size() != b.layers.size())
        return true;
    for (size_t i = 0; i < a.layers.size(); ++i)
        if (a.layers[i].muted != b.layers[i].muted || a.layers[i].soloed != b.layers[i].soloed)
            return true;
    return false;
}

// The same with the core less `parts`. A mixer-only edit changes the mixer alone, so the
// model compares no more than that: a model that leaves the levels out is told of a mute or a
// solo only, and a fader move costs it a look at the switches.
template <typename Changed>
void follow(QObject* model, const ZaveSession* session, unsigned parts, Changed changed) {
    auto last = std::make_shared<VTSessionCore>(without(session->core(), parts));
    QObject::connect(session, &ZaveSession::coreChanged, model, [session, parts, changed, last] {
        VTSessionCore now = without(session->core(), parts);
        if (now == *last)
            return;
        *last = std::move(now);
        changed();
    });
    QObject::connect(session, &ZaveSession::mixerChanged, model, [session, parts, changed, last] {
        const VTMixer& now = session->core().mixer;
        if (!(parts & levels)) {
            last->mixer = now;
            return changed();
        }
        if (!switchesDiffer(now, last->mixer))
            return;
        for (size_t i = 0; i < now.layers.size() && i < last->mixer.layers.size(); ++i) {
            last->mixer.layers[i].muted = now.layers[i].muted;
            last->mixer.layers[i].soloed = now.layers[i].soloed;
        }
        changed();
    });
}

} // namespace coreslice
