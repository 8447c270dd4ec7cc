/*
 * Answers QML's reads straight from the session and its engine and passes the keyboard actions
 * back to them. No session value is cached here: `changed` only tells QML to read again, and it is
 * raised for the followed core slice, the reset token, the engine state and a new session. The
 * model's own state is the placement, the shown flag and the owner id, which tie each opening of
 * the session keyboard to its closing.
 */
#include "Veltrane/Lenses/screens/ZaveKeyboardSurfaceModel.h"

#include "Veltrane/Audio/AudioEngineReadout.h"
#include "Veltrane/Audio/ZaveSchedulerMath.h"
#include "Veltrane/Harmony/ZaveHarmony.h"
#include "Veltrane/Lenses/screens/ZaveKeyboardView.h"
#include "Veltrane/Session/CoreSlice.h"
#include "Veltrane/Session/ZaveSession.h"

#include <QStringList>

ZaveKeyboardSurfaceModel::ZaveKeyboardSurfaceModel(QObject* parent) : SessionViewModel(parent) {}

// A section destroyed while still on screen closes its keyboard here; after an earlier disappear()
// the shown flag is down and nothing happens.
ZaveKeyboardSurfaceModel::~ZaveKeyboardSurfaceModel() { disappear(); }

void ZaveKeyboardSurfaceModel::follow(ZaveSession* session) {
    if (session) {
        coreslice::follow(this, session, coreslice::position, [this] { emit changed(); });
        connect(session, &ZaveSession::keyboardResetTokenChanged, this, &ZaveKeyboardSurfaceModel::changed);
        connect(session, &ZaveSession::engineStateChanged, this, &ZaveKeyboardSurfaceModel::changed);
    }
    // Sent for a null session too, so QML drops the old values and reads the fallbacks: octave 4,
    // empty lists, token 0, unavailable.
    emit changed();
}

QString ZaveKeyboardSurfaceModel::placement() const {
    return m_harmony ? QStringLiteral("harmony") : QStringLiteral("toolDock");
}

void ZaveKeyboardSurfaceModel::setPlacement(const QString& placement) {
    // Any text other than "harmony" selects the tool dock.
    const bool harmony = placement == QLatin1String("harmony");
    if (harmony == m_harmony)
        return;
    m_harmony = harmony;
    emit placementChanged();
}

int ZaveKeyboardSurfaceModel::octave() const { return session() ? int(session()->core().keyboard.octave) : 4; }

QList<int> ZaveKeyboardSurfaceModel::heldNotes() const {
    QList<int> out;
    if (session())
        for (qint64 n : session()->core().keyboard.heldNotes)
            out.push_back(int(n));
    return out;
}

QList<int> ZaveKeyboardSurfaceModel::chordTones() const {
    QList<int> out;
    if (session())
        for (qint64 n : session()->core().keyboard.chordTonePitchClasses)
            out.push_back(int(n));
    return out;
}

QVariant ZaveKeyboardSurfaceModel::root() const {
    if (!session() || !session()->core().keyboard.rootPitchClass)
        return {};
    return int(*session()->core().keyboard.rootPitchClass);
}

quint64 ZaveKeyboardSurfaceModel::resetToken() const { return session() ? session()->keyboardResetToken() : 0; }

bool ZaveKeyboardSurfaceModel::available() const { return session() && !session()->core().microphoneActive; }

QString ZaveKeyboardSurfaceModel::octaveLabel() const { return QStringLiteral("C") + QString::number(octave()); }

// The buttons keep to registers 2…6; the session itself takes 0…8.
bool ZaveKeyboardSurfaceModel::canLower() const { return octave() > 2; }
bool ZaveKeyboardSurfaceModel::canRaise() const { return octave() < 6; }

QString ZaveKeyboardSurfaceModel::chordToneGuide() const {
    QStringList names;
    for (int pc : chordTones())
        names.push_back(ZaveHarmony::noteName(((pc % 12) + 12) % 12));
    return names.join(QStringLiteral(" / "));
}

QString ZaveKeyboardSurfaceModel::heldNotesLabel() const {
    const QList<int> held = heldNotes();
    if (held.isEmpty())
        return QStringLiteral("Held: none");
    QStringList names;
    for (int n : held)
        names.push_back(ZaveKeyboardView::noteName(n));
    QString label = QStringLiteral("Held: ") + names.join(QStringLiteral(", "));
    const AudioEngineReadout* engine = session() ? session()->engineState() : nullptr;
    // Keys the mixer lets through sound nothing yet while their instruments are being made:
    // they are loading, not muted.
    const bool loading = engine && engine->preparingInstruments() && session() &&
                         schedulermath::audible(session()->core().mixer, VTLayerKind::progression);
    // Without an engine the held notes count as muted too. While instruments are being prepared
    // the suffix is left out only if the mixer lets the progression layer through; a silenced
    // layer still reads as muted.
    if ((!engine || engine->soundingKeyboardNotes().empty()) && !loading)
        label += QStringLiteral(" · muted in Mixer");
    return label;
}

QString ZaveKeyboardSurfaceModel::engineMessage() const {
    const AudioEngineReadout* engine = session() ? session()->engineState() : nullptr;
    return engine ? engine->message().value_or(QString()) : QString();
}

void ZaveKeyboardSurfaceModel::appear() {
    if (!session())
        return;
    // Set only once a session is there to be opened, so disappear() never closes a keyboard that
    // this model did not open.
    m_shown = true;
    session()->openKeyboard(m_harmony ? VTKeyboardPlacement::harmony : VTKeyboardPlacement::toolDock, m_owner);
}

void ZaveKeyboardSurfaceModel::disappear() {
    if (!m_shown || !session())
        return;
    m_shown = false;
    session()->closeKeyboard(m_owner);
}

void ZaveKeyboardSurfaceModel::setNotes(const QList<int>& notes) {
    // The set drops duplicates and order: 64, 60, 64 reaches the session as 60, 64.
    if (session())
        session()->setKeyboardNotes(std::set<int>(notes.begin(), notes.end()));
}

void ZaveKeyboardSurfaceModel::lowerOctave() {
    // The button limits live in canLower() and canRaise() alone: a direct call at octave 2 still
    // asks the session for 1.
    if (session())
        session()->setOctave(octave() - 1);
}

void ZaveKeyboardSurfaceModel::raiseOctave() {
    if (session())
        session()->setOctave(octave() + 1);
}

void ZaveKeyboardSurfaceModel::releaseAll() {
    if (session())
        session()->releaseKeyboard();
}
