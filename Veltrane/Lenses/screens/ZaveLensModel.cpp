/*
 * Presents the session's harmony as the chord lens and turns the user's choices into composition
 * edits. Getters read the harmony again on every call; the model itself holds just display flags
 * and snapshots of the last selection, lens notes and displayed notes. When the session reports a
 * changed composition, compositionMoved() compares those snapshots to decide whether to repoint
 * the lens, refresh the keyboard or stop the preview, and then emits changed so that bindings read
 * again. Changes to the display flags are not composition edits, so the methods making them emit
 * changed themselves.
 */
#include "Veltrane/Lenses/screens/ZaveLensModel.h"

#include "Veltrane/Lenses/screens/LensLists.h"
#include "Veltrane/Audio/AudioEngineReadout.h"
#include "Veltrane/Guitar/ZaveFretboardFingering.h"
#include "Veltrane/Guitar/ZaveGuitarShape.h"
#include "Veltrane/Harmony/ZaveHarmony.h"
#include "Veltrane/Lenses/screens/ZaveKeyboardView.h"
#include "Veltrane/Lessons/ZaveLessonMaterial.h"
#include "Veltrane/Session/CoreSlice.h"
#include "Veltrane/Session/ZaveSession.h"

#include <algorithm>

namespace {

using lensscreens::toList;

// isSelected is false whatever the current chord is, which lets the root and quality lists be
// constant properties.
QVariantMap option(const QString& id, const QString& title) {
    return {{QStringLiteral("id"), id}, {QStringLiteral("title"), title}, {QStringLiteral("isSelected"), false}};
}

} // namespace

ZaveLensModel::ZaveLensModel(QObject* parent) : SessionViewModel(parent) {
    // The teacher's target includes the keyboard flag, which changes without a composition edit,
    // so each changed also announces a new target.
    connect(this, &ZaveLensModel::changed, this, &ZaveLensModel::teacherTargetChanged);
}

// Takes the snapshots here as a baseline; without them the first unrelated edit would look like a
// new selection and a new voicing. With no session, changed is still emitted so that bindings fall
// back to their empty values.
void ZaveLensModel::follow(ZaveSession* session) {
    if (session) {
        connect(session, &ZaveSession::compositionChanged, this, &ZaveLensModel::compositionMoved);
        // The material carries the tempo too.
        coreslice::follow(this, session, coreslice::playingParts, [this] { emit teacherTargetChanged(); });
        // isAuditioning and previewSource come from the engine state rather than the composition,
        // and need this signal to refresh.
        connect(session, &ZaveSession::engineStateChanged, this, &ZaveLensModel::changed);
        if (const ZaveHarmony* h = harmony()) {
            m_lastLensNotes = h->lensNotes();
            m_lastDisplayed = displayed();
            m_lastSelection = selectedChord();
        }
    }
    emit changed();
}

// Takes effect at the next appear(), which can switch the keyboard on but does not switch it off
// when this is false.
void ZaveLensModel::setInitialKeyboard(bool keyboard) {
    if (keyboard == m_initialKeyboard)
        return;
    m_initialKeyboard = keyboard;
    emit inputsChanged();
}

// Null without a session, which the callers have to check. The pointer leads into the session's
// own composition, so read it afresh rather than keeping it across edits.
const ZaveHarmony* ZaveLensModel::harmony() const { return session() ? &session()->composition().harmony : nullptr; }

// ---- Lifecycle and change hooks ----

void ZaveLensModel::appear() {
    if (!session())
        return;
    m_shown = true;
    if (m_initialKeyboard)
        m_showsKeyboard = true;
    session()->useLensOnKeyboard();
    // Switching to the keyboard changes what displayed() returns. With the old snapshot, the next
    // edit of any kind would be taken for a new voicing and stop the preview.
    m_lastDisplayed = displayed();
    m_lastSelection = selectedChord();
    emit changed();
}

// Runs chooseLensFromSelection() on a copy of the harmony to learn which chord the selection would
// give, leaving the chord on show untouched.
ZaveLensModel::Selection ZaveLensModel::selectedChord() const {
    const ZaveHarmony* h = harmony();
    if (!h)
        return {};
    ZaveHarmony pointed = *h;
    pointed.chooseLensFromSelection();
    return Selection{pointed.lens, pointed.lensContext, pointed.lensBassPitchClass};
}

// Clearing m_shown makes a second call do nothing, and keeps later composition changes from
// touching the preview or the keyboard while the lens is closed.
void ZaveLensModel::disappear() {
    if (!m_shown || !session())
        return;
    m_shown = false;
    session()->stopPreview();
}

void ZaveLensModel::compositionMoved() {
    const ZaveHarmony* h = harmony();
    if (!h)
        return;
    // A chord chosen on the Harmony page while the lens is open is the lens's chord from then
    // on; any other edit keeps the chord the lens shows. Pointed after this edit has finished.
    const auto selection = selectedChord();
    // The snapshot is updated even while the lens is hidden, so a selection made then is not
    // mistaken for a new one later.
    if (selection != m_lastSelection) {
        m_lastSelection = selection;
        if (m_shown)
            QMetaObject::invokeMethod(
            this,
            [this] {
                    // Checked again because this runs from the event queue, by which time the lens
                    // may have closed or lost its session.
                    if (m_shown && session())
                        session()->pointLensAtSelection();
                },
                Qt::QueuedConnection);
    }
    // The chord's own notes are compared apart from the displayed ones: on a fretboard displayed()
    // returns the grip's or fingering's notes, while the playing keyboard follows the lens notes.
    const std::vector<int> lensNotes = h->lensNotes();
    if (lensNotes != m_lastLensNotes) {
        m_lastLensNotes = lensNotes;
        if (m_shown)
            session()->useLensOnKeyboard();
    }
    const std::vector<int> now = displayed();
    if (now != m_lastDisplayed) {
        // A running audition never outlives the voicing it plays.
        m_lastDisplayed = now;
        if (m_shown)
            session()->stopPreview();
    }
    emit changed();
}

// ---- Modes ----

bool ZaveLensModel::isGuitar() const {
    // The keyboard flag overrides the harmony's instrument without changing it. Without a session
    // both this and isFourString() are false, so code testing only these two falls through to its
    // keyboard branch.
    return !m_showsKeyboard && harmony() && harmony()->lensInstrument == ZaveLensInstrument::guitar;
}

bool ZaveLensModel::isFourString() const {
    // Whatever is not a guitar counts as four-string, which covers ukulele and bass.
    return !m_showsKeyboard && harmony() && harmony()->lensInstrument != ZaveLensInstrument::guitar;
}

QString ZaveLensModel::instrument() const {
    return harmony() ? common::json::rawValue(harmony()->lensInstrument) : QStringLiteral("guitar");
}

QString ZaveLensModel::instrumentLabel() const {
    if (m_showsKeyboard)
        return QStringLiteral("Keyboard");
    // Capitalises the raw name, so "guitar" becomes "Guitar", or "Guitar · Tones" when all
    // locations are shown. Indexing the first character relies on the name not being empty.
    QString name = instrument();
    name[0] = name[0].toUpper();
    return m_showsAllLocations ? name + QStringLiteral(" · Tones") : name;
}

// ---- Chord choices ----

int ZaveLensModel::lensRoot() const { return harmony() ? harmony()->lens.root : 0; }

// The second modulo brings negative roots into 0 to 11: -1 % 12 is -1, plus 12 is 11.
QString ZaveLensModel::rootTitle() const { return ZaveHarmony::noteName(((lensRoot() % 12) + 12) % 12); }

QString ZaveLensModel::qualityTitle() const {
    const ZaveHarmony* h = harmony();
    if (!h)
        return {};
    // A lens context carries its own suffix, which takes precedence over the chord's plain
    // quality.
    return h->lensContext ? h->lensContext->suffix : chordquality::rawValue(h->lens.quality);
}

// The ids are pitch classes written as text, the form chooseRoot() parses back.
QVariantList ZaveLensModel::rootOptions() const {
    QVariantList out;
    for (int pc = 0; pc < 12; ++pc)
        out.push_back(option(QString::number(pc), ZaveHarmony::noteName(pc)));
    return out;
}

// The raw value serves as both id and title, and chooseQuality() looks the quality up by it.
QVariantList ZaveLensModel::qualityOptions() const {
    QVariantList out;
    for (const auto& entry : common::json::EnumTable<ZaveProgressionQuality>::entries) {
        const QString raw = QString::fromUtf8(entry.raw);
        out.push_back(option(raw, raw));
    }
    return out;
}

// Transposes the lens chord and ignores an id that is not a number. Context pitch classes move by
// the same interval: going from root 7 to 0 the change is -7, so 7, 11, 2 become 0, 4, 7.
void ZaveLensModel::chooseRoot(const QString& id) {
    bool ok = false;
    const int root = id.toInt(&ok);
    if (!ok)
        return;
    lensEdit([root](ZaveHarmony& h) {
        // Has to be computed before the root is overwritten below, or the change would be zero.
        const int change = root - h.lens.root;
        if (h.lensContext)
            for (int& p : h.lensContext->pcs)
                p = ((p + change) % 12 + 12) % 12;
        h.lens.root = root;
        // The voicing index and guitar shape were picked for the old root, so both start over.
        h.voicingIndex = 0;
        h.resetLensGuitarShape();
    });
}

void ZaveLensModel::chooseQuality(const QString& id) {
    const auto quality = progressionquality::fromRawValue(id);
    if (!quality)
        return;
    lensEdit([q = *quality](ZaveHarmony& h) { h.chooseLensQuality(q); });
}

void ZaveLensModel::chooseInstrument(const QString& name) {
    const auto chosen = common::json::fromRawValue<ZaveLensInstrument>(name);
    if (!chosen || !session())
        return;
    session()->stopPreview();
    edit([i = *chosen](ZaveHarmony& h) { h.lensInstrument = i; });
    session()->stopPreview();
    // The flags change after the edit, so a change hook running during it still sees the old mode.
    // That is why the displayed notes are snapshotted again below and changed is emitted once
    // more.
    m_showsKeyboard = false;
    m_showsPerformanceKeyboard = false;
    m_lastDisplayed = displayed();
    emit changed();
}

// Leaves the harmony's instrument as it is and changes only the display; chooseInstrument() is
// what turns the keyboard off again.
void ZaveLensModel::selectKeyboard() {
    if (!session())
        return;
    session()->stopPreview();
    session()->useLensOnKeyboard();
    m_showsKeyboard = true;
    m_showsPerformanceKeyboard = false;
    m_lastDisplayed = displayed();
    emit changed();
}

// Leaves a running preview alone: displayed() does not depend on this flag, so the voicing being
// heard stays the same.
void ZaveLensModel::setShowsAllLocations(bool shows) {
    m_showsAllLocations = shows;
    emit changed();
}

void ZaveLensModel::togglePerformanceKeyboard() {
    m_showsPerformanceKeyboard = !m_showsPerformanceKeyboard;
    emit changed();
}

// ---- What is shown ----

std::vector<int> ZaveLensModel::displayed() const {
    // Gives the notes of the mode on screen: the guitar grip, the four-string fingering or the
    // keyboard voicing. The result is empty without a session or when the chord has no grip or
    // fingering, and callers should not count on it being sorted.
    const ZaveHarmony* h = harmony();
    if (!h)
        return {};
    if (isGuitar()) {
        const auto grip = h->lensGuitarShape();
        return grip ? grip->notes() : std::vector<int>{};
    }
    if (isFourString()) {
        const auto fingering = h->lensStringFingering();
        return fingering ? fingering->notes(lensinstrument::tuning(h->lensInstrument)) : std::vector<int>{};
    }
    return h->lensNotes();
}

QList<int> ZaveLensModel::displayedNotes() const { return toList(displayed()); }

// Without a session the harmony and tempo keep their defaults; teacherTargetValue() returns an
// invalid variant in that case instead of such a material.
ZaveLessonMaterial ZaveLensModel::teacherTarget() const {
    ZaveLessonMaterial m;
    m.kind = QStringLiteral("chord");
    m.collection = QStringLiteral("Major");
    m.family = QStringLiteral("CAGED");
    m.keyboard = m_showsKeyboard;
    if (const ZaveHarmony* h = harmony()) {
        m.tempo = session()->core().transport.tempoBPM;
        m.harmony = *h;
    }
    return m;
}

QVariant ZaveLensModel::teacherTargetValue() const {
    return harmony() ? QVariant::fromValue(teacherTarget()) : QVariant();
}

QString ZaveLensModel::displayedLabel() const {
    const ZaveHarmony* h = harmony();
    if (!h)
        return {};
    // With all locations shown there is no single voicing and so no lowest note to name, hence the
    // plain label.
    if (m_showsAllLocations && !m_showsKeyboard)
        return h->lensLabel();
    const std::vector<int> notes = displayed();
    std::optional<int> bass;
    // The lowest note is searched for rather than taken from the front, then reduced to its pitch
    // class: 52 gives 4. With no notes the bass stays unset.
    if (!notes.empty())
        bass = ((*std::min_element(notes.begin(), notes.end()) % 12) + 12) % 12;
    return ZaveHarmony::slashLabel(h->lensLabel(), h->lens.root, bass);
}

QString ZaveLensModel::notesLine() const {
    QStringList names;
    // A voicing is listed note by note; the all-locations view lists the chord's pitch classes
    // instead. The keyboard always shows a voicing, even if the all-locations flag is still set.
    if (!m_showsAllLocations || m_showsKeyboard) {
        for (int n : displayed())
            names.push_back(ZaveKeyboardView::noteName(n));
    } else if (const ZaveHarmony* h = harmony()) {
        for (int pc : h->lensPitchClasses())
            names.push_back(ZaveHarmony::noteName(((pc % 12) + 12) % 12));
    }
    return names.join(QStringLiteral(" · "));
}

QList<int> ZaveLensModel::lensTones() const { return harmony() ? toList(harmony()->lensPitchClasses()) : QList<int>{}; }

QVariantList ZaveLensModel::toneTiles() const {
    QVariantList out;
    const ZaveHarmony* h = harmony();
    if (!h)
        return out;
    const std::vector<int> tones = h->lensPitchClasses();
    const std::vector<QString> degrees = h->lensDegrees();
    // Tones and degrees are paired by position; a tone beyond the end of the degrees gets an empty
    // one.
    for (size_t i = 0; i < tones.size(); ++i)
        out.push_back(QVariantMap{{QStringLiteral("name"), ZaveHarmony::noteName(((tones[i] % 12) + 12) % 12)},
                                  {QStringLiteral("degree"), i < degrees.size() ? degrees[i] : QString()}});
    return out;
}

QList<int> ZaveLensModel::tuning() const {
    return harmony() ? toList(lensinstrument::tuning(harmony()->lensInstrument)) : QList<int>{};
}

// ---- Guitar grips ----

int ZaveLensModel::gripCount() const { return harmony() ? int(harmony()->lensGuitarShapes().size()) : 0; }

// Clamps on reading and leaves the stored index alone, as it may exceed the current chord's grips.
// A stored 5 with three grips reads as 2, and with no grips as 0.
int ZaveLensModel::selectedShapeIndex() const {
    if (!harmony())
        return 0;
    return std::max(0, std::min(harmony()->guitarShapeIndex, std::max(gripCount() - 1, 0)));
}

QString ZaveLensModel::gripName() const {
    const auto grip = harmony() ? harmony()->lensGuitarShape() : std::nullopt;
    return grip ? grip->name : QString();
}

QList<int> ZaveLensModel::gripFrets() const {
    const auto grip = harmony() ? harmony()->lensGuitarShape() : std::nullopt;
    return grip ? toList(grip->frets) : QList<int>{};
}

QString ZaveLensModel::gripFretLabel() const {
    const auto grip = harmony() ? harmony()->lensGuitarShape() : std::nullopt;
    return grip ? grip->fretLabel() : QString();
}

QString ZaveLensModel::gripPosition() const {
    return QStringLiteral("Shape %1/%2 ▾").arg(selectedShapeIndex() + 1).arg(gripCount());
}

// Empty both when there is no grip and when the grip leaves nothing out.
QString ZaveLensModel::gripOmissions() const {
    const ZaveHarmony* h = harmony();
    const auto grip = h ? h->lensGuitarShape() : std::nullopt;
    if (!grip)
        return {};
    const QStringList omitted = grip->omittedDegrees(h->lens.root, h->lensPitchClasses());
    return omitted.isEmpty() ? QString() : QStringLiteral("This grip omits: ") + omitted.join(QStringLiteral(", "));
}

QVariantList ZaveLensModel::gripOptions() const {
    QVariantList out;
    if (!harmony())
        return out;
    const auto grips = harmony()->lensGuitarShapes();
    // The id is the position in lensGuitarShapes(), the same index that chooseShape() accepts.
    for (size_t k = 0; k < grips.size(); ++k)
        out.push_back(option(QString::number(k), grips[k].name + QStringLiteral(" · ") + grips[k].fretLabel()));
    return out;
}

void ZaveLensModel::chooseShape(int index) {
    if (index < 0 || index >= gripCount())
        return;
    lensEdit([index](ZaveHarmony& h) { h.guitarShapeIndex = index; });
}

// The grip arrows leave a running preview to the change hook.
void ZaveLensModel::previousShape() {
    // Steps from the clamped index, so a stored 9 with three grips counts as 2 and moves to 1. The
    // first grip is a stop; there is no wrapping.
    const int index = std::max(selectedShapeIndex() - 1, 0);
    edit([index](ZaveHarmony& h) { h.guitarShapeIndex = index; });
}

void ZaveLensModel::nextShape() {
    // Stops at the last grip. With no grips the inner minimum is -1, and the outer maximum turns
    // it into 0.
    const int index = std::max(std::min(selectedShapeIndex() + 1, gripCount() - 1), 0);
    edit([index](ZaveHarmony& h) { h.guitarShapeIndex = index; });
}

// ---- Four-string fingerings ----

bool ZaveLensModel::hasFingering() const { return harmony() && harmony()->lensStringFingering().has_value(); }

// A string without a fret becomes -1, since the list handed to QML holds plain integers. An empty
// list means there is no fingering at all.
QList<int> ZaveLensModel::fingeringFrets() const {
    QList<int> out;
    const auto fingering = harmony() ? harmony()->lensStringFingering() : std::nullopt;
    if (fingering)
        for (const auto& fret : fingering->frets)
            out.push_back(fret.value_or(-1));
    return out;
}

QString ZaveLensModel::fingeringOmissions() const {
    const ZaveHarmony* h = harmony();
    const auto fingering = h ? h->lensStringFingering() : std::nullopt;
    if (!fingering)
        return {};
    const QStringList omitted =
        fingering->omittedDegrees(h->lens.root, h->lensPitchClasses(), lensinstrument::tuning(h->lensInstrument));
    return omitted.isEmpty() ? QString() : QStringLiteral("Omitted: ") + omitted.join(QStringLiteral(", "));
}

// ---- The voicing stepper ----

int ZaveLensModel::navigationCount() const {
    // Counts fingerings in four-string mode and keyboard voicings otherwise, guitar included,
    // because guitar grips have their own stepper.
    const ZaveHarmony* h = harmony();
    if (!h)
        return 0;
    if (isFourString())
        return int(h->lensStringFingerings().size());
    return int(ZaveHarmony::voicingOptions(h->lensPitchClasses()).size());
}

int ZaveLensModel::navigationIndex() const {
    const ZaveHarmony* h = harmony();
    if (!h)
        return 0;
    // The shape index is shared with the guitar grips, so after a change of instrument it can lie
    // beyond the fingerings and is clamped here.
    if (isFourString())
        return std::clamp(h->guitarShapeIndex, 0, std::max(navigationCount() - 1, 0));
    return h->voicingIndex;
}

// Counts from 1 for the reader, but shows 0/0 when there is nothing to step through.
QString ZaveLensModel::navigationText() const {
    const int count = navigationCount();
    return (isFourString() ? QStringLiteral("Shape ") : QStringLiteral("Voicing ")) +
           QString::number(count == 0 ? 0 : navigationIndex() + 1) + QLatin1Char('/') + QString::number(count);
}

void ZaveLensModel::setNavigationIndex(int index) {
    // Settled before the edit, by the same test as isFourString(), so that the index written is
    // the one navigationIndex() reads.
    const bool shape = !m_showsKeyboard && harmony() && harmony()->lensInstrument != ZaveLensInstrument::guitar;
    lensEdit([index, shape](ZaveHarmony& h) {
        if (shape)
            h.guitarShapeIndex = index;
        else
            h.voicingIndex = index;
    });
}

void ZaveLensModel::previousVoicing() { setNavigationIndex(std::max(navigationIndex() - 1, 0)); }

void ZaveLensModel::nextVoicing() {
    // Stops at the last entry: with 5 voicings, index 4 stays 4. The inner maximum keeps an empty
    // list at 0 rather than -1.
    setNavigationIndex(std::min(navigationIndex() + 1, std::max(navigationCount() - 1, 0)));
}

int ZaveLensModel::bassValue() const {
    return harmony() && harmony()->lensBassPitchClass ? *harmony()->lensBassPitchClass : -1;
}

// A negative value clears the bass, mirroring bassValue(), which reports an unset bass as -1.
// Since this uses edit(), a preview is stopped only if the change hook finds that the displayed
// notes differ.
void ZaveLensModel::setBass(int pitchClass) {
    edit([pitchClass](ZaveHarmony& h) {
        h.lensBassPitchClass = pitchClass >= 0 ? std::optional<int>(pitchClass) : std::nullopt;
    });
}

// ---- Audition ----

QString ZaveLensModel::hearTitle() const {
    return isGuitar() || isFourString() ? QStringLiteral("Hear shape") : QStringLiteral("Hear voicing");
}

bool ZaveLensModel::isAuditioning() const {
    const AudioEngineReadout* engine = session() ? session()->engineState() : nullptr;
    return engine && engine->isAuditioning();
}

QString ZaveLensModel::previewSource() const {
    const AudioEngineReadout* engine = session() ? session()->engineState() : nullptr;
    return engine ? engine->previewSource() : QString();
}

// Plays exactly what displayed() gives for the current mode, and does nothing if that is empty.
// Bass notes are sorted from low to high first; the list is a local copy, so the order shown
// elsewhere is unaffected.
void ZaveLensModel::hear() {
    std::vector<int> notes = displayed();
    if (!session() || notes.empty())
        return;
    const bool bass = isFourString() && harmony()->lensInstrument == ZaveLensInstrument::bass;
    if (bass)
        std::sort(notes.begin(), notes.end());
    session()->hearChord(notes, bass, isGuitar());
}

void ZaveLensModel::stopPreview() {
    if (session())
        session()->stopPreview();
}

// ---- Edits ----

void ZaveLensModel::lensEdit(const std::function<void(ZaveHarmony&)>& change) {
    // The preview is stopped before the edit, so the old voicing does not sound on while the chord
    // changes, even where the displayed notes turn out the same.
    if (!session())
        return;
    session()->stopPreview();
    edit(change);
}

void ZaveLensModel::edit(const std::function<void(ZaveHarmony&)>& change) {
    // The callback holds change by reference, so it must run before edit() returns. A change
    // should work on the harmony it is handed, not on one fetched earlier through harmony().
    if (session())
        session()->editComposition([&change](ZaveComposition& c) { change(c.harmony); });
}
