/*
 * Presents the composition's sound and rhythm settings to the view as plain numbers, booleans and
 * text, and turns the view's choices back into session edits. Values are read from the session at
 * each call, with a neutral default while there is none. Picker indexes are range-checked before
 * they become an enum value or a subdivision name, while the other settings go into the edit as
 * they come. One changed signal serves all the properties, and follow() ties it to the session
 * signals they depend on.
 */
#include "Veltrane/Transport/screens/ZaveSoundRhythmModel.h"

#include "Common/JsonFwd.h"
#include "Veltrane/Session/CoreSlice.h"
#include "Veltrane/Session/ZaveSession.h"

#include <array>
#include <cmath>

namespace zavesoundrhythm {

// The position in this array is the index the view uses, so the order must match the picker. The
// same strings are stored in and compared with the composition's strum.subdivision; a renamed one
// would no longer match compositions that hold the old name.
const std::array<QString, 2> subdivisions = {QStringLiteral("eighth"), QStringLiteral("sixteenth")};

} // namespace zavesoundrhythm

void ZaveSoundRhythmModel::follow(ZaveSession* session) {
    if (session) {
        connect(session, &ZaveSession::compositionChanged, this, &ZaveSoundRhythmModel::changed);
        // The progression sound is read from the layers and the drone's source.
        coreslice::follow(this, session, coreslice::playingParts, [this] { emit changed(); });
        connect(session, &ZaveSession::droneSourceOverrideChanged, this, &ZaveSoundRhythmModel::changed);
        connect(session, &ZaveSession::droneProgressionActiveChanged, this, &ZaveSoundRhythmModel::changed);
    }
    // Emitted for a null session as well, so that bindings drop to the defaults instead of keeping
    // the last session's values.
    emit changed();
}

int ZaveSoundRhythmModel::progressionSound() const {
    // The enum's numeric value is itself the picker index; without a session the picker stands on
    // off.
    return static_cast<int>(session() ? session()->progressionSound() : ZaveProgressionSound::off);
}

bool ZaveSoundRhythmModel::keysStrummed() const {
    return session() && session()->composition().progressionPluckIsStrummed.value_or(false);
}

double ZaveSoundRhythmModel::feel() const {
    return session() ? session()->composition().harmonyFeelMilliseconds.value_or(0.0) : 0.0;
}

QString ZaveSoundRhythmModel::feelText() const {
    // The composition keeps the feel finite and within ±45 ms.
    return QString::number(static_cast<int>(std::trunc(feel()))) + QStringLiteral(" ms");
}

int ZaveSoundRhythmModel::subdivision() const {
    if (!session())
        return -1;
    const QString& current = session()->composition().strum.subdivision;
    for (std::size_t i = 0; i < zavesoundrhythm::subdivisions.size(); ++i)
        if (zavesoundrhythm::subdivisions[i] == current)
            return int(i);
    return -1;
}

bool ZaveSoundRhythmModel::gateEnabled() const { return session() && session()->composition().gate.enabled; }

double ZaveSoundRhythmModel::gateAttack() const { return session() ? session()->composition().gate.attack : 0.0; }

double ZaveSoundRhythmModel::gateLength() const { return session() ? session()->composition().gate.length : 0.0; }

void ZaveSoundRhythmModel::chooseProgressionSound(int index) {
    // off is the highest index accepted, so the range is 0 to 3; the test comes before the cast,
    // which would otherwise produce a value that names no sound.
    if (session() && index >= 0 && index <= static_cast<int>(ZaveProgressionSound::off))
        session()->chooseProgressionSound(static_cast<ZaveProgressionSound>(index));
}

void ZaveSoundRhythmModel::setKeysStrummed(bool strummed) {
    if (session())
        session()->editComposition([strummed](ZaveComposition& c) { c.progressionPluckIsStrummed = strummed; });
}

void ZaveSoundRhythmModel::setFeel(double milliseconds) {
    if (session())
        session()->editComposition([milliseconds](ZaveComposition& c) { c.harmonyFeelMilliseconds = milliseconds; });
}

void ZaveSoundRhythmModel::setSubdivision(int index) {
    // The -1 that subdivision() returns for another grid is turned away here; converted to size_t
    // it would index far past the array.
    if (!session() || index < 0 || index >= int(zavesoundrhythm::subdivisions.size()))
        return;
    const QString chosen = zavesoundrhythm::subdivisions[std::size_t(index)];
    // The lambda refers to the local variable, so it may only run before editComposition()
    // returns.
    session()->editComposition([&chosen](ZaveComposition& c) { c.strum.subdivision = chosen; });
}

void ZaveSoundRhythmModel::setGateEnabled(bool enabled) {
    if (session())
        session()->editComposition([enabled](ZaveComposition& c) { c.gate.enabled = enabled; });
}

void ZaveSoundRhythmModel::setGateAttack(double attack) {
    if (session())
        session()->editComposition([attack](ZaveComposition& c) { c.gate.attack = attack; });
}

void ZaveSoundRhythmModel::setGateLength(double length) {
    if (session())
        session()->editComposition([length](ZaveComposition& c) { c.gate.length = length; });
}

void ZaveSoundRhythmModel::jump(const QString& tool) {
    if (!session())
        return;
    const auto parsed = common::json::fromRawValue<ZaveTool>(tool);
    if (!parsed)
        return;
    if (*parsed == ZaveTool::strum)
        session()->openEditor(ZaveEditorTarget::strum);
    else if (*parsed == ZaveTool::gate)
        session()->openEditor(ZaveEditorTarget::gate);
    else
        session()->presentTool(*parsed);
}
