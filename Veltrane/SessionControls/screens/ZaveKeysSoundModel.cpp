/*
 * Shows the composition's keyboard tone to QML as a number and writes a choice back through a
 * composition edit, whose change signal refreshes the property.
 */
#include "Veltrane/SessionControls/screens/ZaveKeysSoundModel.h"

#include "Veltrane/Session/ZaveSession.h"

void ZaveKeysSoundModel::follow(ZaveSession* session) {
    if (session)
        connect(session, &ZaveSession::compositionChanged, this, &ZaveKeysSoundModel::changed);
    emit changed();
}

int ZaveKeysSoundModel::tone() const {
    if (!session())
        return 0;
    return static_cast<int>(session()->composition().keyboardTone.value_or(ZaveKeyboardTone::warmPiano));
}

void ZaveKeysSoundModel::choose(int tone) {
    // Only 0 up to electricPiano passes, so the cast below yields a valid tone.
    if (!session() || tone < 0 || tone > static_cast<int>(ZaveKeyboardTone::electricPiano))
        return;
    session()->releaseKeyboard();
    session()->editComposition([tone](ZaveComposition& c) { c.keyboardTone = static_cast<ZaveKeyboardTone>(tone); });
}
