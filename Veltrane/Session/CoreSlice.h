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

// Calls `changed` after a publication of the core that moved what `slice` picks from it, until
// the model stops following the session. `slice` maps the core to a comparable value.
template <typename Slice, typename Changed>
    requires std::is_invocable_v<Slice, const VTSessionCore&>
void follow(QObject* model, const ZaveSession* session, Slice slice, Changed changed) {
    using Value = std::decay_t<decltype(slice(session->core()))>;
    auto last = std::make_shared<Value>(slice(session->core()));
    QObject::connect(session, &ZaveSession::coreChanged, model, [session, slice, changed, last] {
        Value now = slice(session->core());
        if (now == *last)
            return;
        *last = std::move(now);
        changed();
    });
}

// The same with the core less `parts`.
template <typename Changed>
void follow(QObject* model, const ZaveSession* session, unsigned parts, Changed changed) {
    follow(model, session, [parts](const VTSessionCore& core) { return without(core, parts); }, changed);
}

} // namespace coreslice
