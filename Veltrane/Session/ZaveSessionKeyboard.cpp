// The on-screen keyboard: opening it, its register, the keys held on it and the chord lens
// sent to it. Every write of the core is one assignment of a changed copy, so each note
// pressed or let go passes through the core's change handling on its own.

#include "Veltrane/Session/ZaveSession.h"

#include "Veltrane/Audio/ZaveAudioEngine.h"
#include "Veltrane/Model/VTFidelityError.h"

#include <algorithm>

namespace sessionkeyboard {

constexpr int lowestRegister = 0;
constexpr int highestRegister = 8;

QString refused(const char* reason) {
    return common::failedChangeSentence(VTFidelityError::invalid(QString::fromUtf8(reason)));
}

} // namespace sessionkeyboard

void ZaveSession::openKeyboard(VTKeyboardPlacement placement, const QUuid& owner) {
    VTSessionCore core = m_core;
    core.keyboard.placement = placement;
    core.keyboard.isOpen = true;
    setCore(std::move(core));
    syncAudioConfiguration();
    m_audio->prepareKeyboard(int(m_core.keyboard.octave), owner);
}

void ZaveSession::closeKeyboard(const QUuid& owner) {
    releaseKeyboard();
    if (m_audioEngine) {
        m_audioEngine->keyboardOwners().erase(owner);
        m_audioEngine->setHeldNotes({});
        m_audioEngine->pauseWhenIdle();
    }
}

void ZaveSession::setOctave(int octave) {
    releaseKeyboard();
    VTSessionCore core = m_core;
    const bool inRange = octave >= sessionkeyboard::lowestRegister && octave <= sessionkeyboard::highestRegister;
    if (inRange) {
        core.keyboard.octave = octave;
        core.keyboard.heldNotes.clear();
    }
    // A refused register still announces the core, so a control showing the refused value
    // shows the kept one again.
    if (!inRange && core == m_core) {
        emit coreChanged();
        coreWritten();
    }
    setCore(std::move(core));
    if (!inRange)
        setErrorMessage(sessionkeyboard::refused("Keyboard register out of range"));
    m_audio->prepareKeyboard(int(m_core.keyboard.octave), std::nullopt);
}

void ZaveSession::setKeyboardNotes(const std::set<int>& notes) {
    if (!m_core.keyboard.isOpen || m_core.microphoneActive)
        return;
    // Letting go of the last key stops nothing; any key pressed silences the other players.
    if (!notes.empty())
        silenceOtherPlayers();

    std::vector<qint64> released;
    for (qint64 held : m_core.keyboard.heldNotes)
        if (!notes.contains(int(held)))
            released.push_back(held);
    for (qint64 note : released) {
        VTSessionCore core = m_core;
        core.keyboard.heldNotes.erase(note);
        setCore(std::move(core));
    }

    std::vector<int> pressed;
    for (int note : notes)
        if (!m_core.keyboard.heldNotes.contains(note))
            pressed.push_back(note);
    bool failed = false;
    for (int note : pressed) {
        // Re-read before each note: a change handler may have closed the keyboard or taken
        // the microphone meanwhile.
        VTSessionCore core = m_core;
        if (!core.keyboard.isOpen || core.microphoneActive || note < 0 || note > 127) {
            setCore(std::move(core));
            failed = true;
            break;
        }
        core.keyboard.heldNotes.insert(note);
        setCore(std::move(core));
    }
    if (failed)
        setErrorMessage(sessionkeyboard::refused("Keyboard input unavailable"));

    syncAudioConfiguration();
    std::set<int> held;
    for (qint64 note : m_core.keyboard.heldNotes)
        held.insert(int(note));
    m_audio->setHeldNotes(held);
}

void ZaveSession::useLensOnKeyboard() {
    if (!documentEditable())
        return;
    releaseKeyboard();
    const ZaveHarmony& harmony = m_composition.harmony;
    VTSessionCore core = m_core;
    core.keyboard.chordTonePitchClasses.clear();
    for (int pc : harmony.lensPitchClasses())
        core.keyboard.chordTonePitchClasses.insert(pc);
    setCore(std::move(core));
    core = m_core;
    core.keyboard.rootPitchClass = harmony.lens.root;
    setCore(std::move(core));

    const std::vector<int> notes = m_composition.harmony.lensNotes();
    int octave = 3;
    if (!notes.empty()) {
        const int lowest = *std::min_element(notes.begin(), notes.end());
        octave = std::min(std::max(lowest / 12, 3), 7) - 1;
    }
    setOctave(octave);
}
