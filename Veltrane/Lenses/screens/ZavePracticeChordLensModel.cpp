/*
 * Presents the chord study of one practice run to QML and turns each user action into an edit of
 * that run. Readers go through study(), which looks the run up again on each call and falls back
 * to the harmony's selected chord, so nothing here is cached. Writers go through change(), which
 * copies the current study, alters the copy and stores it whole; choose() stops a sounding preview
 * first. The session's signals then come back as changed(), which makes the bindings read again.
 */
#include "Veltrane/Lenses/screens/ZavePracticeChordLensModel.h"

#include "Veltrane/Lenses/screens/LensLists.h"
#include "Common/Text.h"
#include "Common/UuidText.h"
#include "Veltrane/Guitar/ZaveGuitarShape.h"
#include "Veltrane/Harmony/ZaveHarmony.h"
#include "Veltrane/Lenses/screens/ZaveKeyboardView.h"
#include "Veltrane/Practice/ZavePracticeChordStudy.h"
#include "Veltrane/Session/CoreSlice.h"
#include "Veltrane/Session/ZaveSession.h"

#include <QStringList>
#include <QVariantMap>

#include <algorithm>
#include <set>

namespace {

using lensscreens::toList;

constexpr int kSuffixLimit = 40;

// Taking the remainder twice keeps the index in 0–11 for negative input too: -1 % 12 is -1, plus
// 12 is 11, and 11 % 12 stays 11.
QString pcName(int p) { return ZavePracticeChordStudy::noteNames()[size_t(((p % 12) + 12) % 12)]; }

bool recorderFree(ZaveSession& session) { return !session.recorder()->isBusy(); }

} // namespace

ZavePracticeChordLensModel::ZavePracticeChordLensModel(QObject* parent) : SessionViewModel(parent) {}

// Covers the sources the getters read: the journal and the composition for study(), the load and
// storage state for editable(), the core and the recorder for canHear(). A null session still
// emits, so bindings drop to the empty values.
void ZavePracticeChordLensModel::follow(ZaveSession* session) {
    if (session) {
        connect(session, &ZaveSession::practiceJournalChanged, this, &ZavePracticeChordLensModel::changed);
        connect(session, &ZaveSession::compositionChanged, this, &ZavePracticeChordLensModel::changed);
        coreslice::follow(this, session, coreslice::playingParts, [this] { emit changed(); });
        connect(session, &ZaveSession::storageStateChanged, this, &ZavePracticeChordLensModel::changed);
        connect(session, &ZaveSession::didLoadChanged, this, &ZavePracticeChordLensModel::changed);
        watch(session->recorder(), &SessionRecorder::changed, &ZavePracticeChordLensModel::changed);
    }
    emit changed();
}

// A null id reads as an empty string instead of the text of a null UUID.
QString ZavePracticeChordLensModel::runIDText() const { return m_runID.isNull() ? QString() : common::uuids::upper(m_runID); }

void ZavePracticeChordLensModel::setRunIDText(const QString& id) {
    // Text that is no UUID gives a null id, and runID then reads back as empty.
    m_runID = QUuid::fromString(id);
    emit changed();
}

void ZavePracticeChordLensModel::setLargeText(bool large) {
    // The size decides fretCount() and highestStart(), so a real change moves the fret window. The
    // stored fretStart is left alone and only clamped when it is read.
    if (large == m_largeText)
        return;
    m_largeText = large;
    emit changed();
}

// ---- The study ----

bool ZavePracticeChordLensModel::hasStored() const {
    // Tells a chord kept by the run from the fallback study() would make up. The first run with
    // the id decides.
    if (!session())
        return false;
    for (const auto& run : session()->practiceJournal().sessions)
        if (run.id == m_runID)
            return run.chordStudy.has_value();
    return false;
}

// Returns a copy, so callers may alter it freely; only change() writes one back. Without a session
// it is a default study.
ZavePracticeChordStudy ZavePracticeChordLensModel::study() const {
    if (!session())
        return {};
    for (const auto& run : session()->practiceJournal().sessions)
        if (run.id == m_runID) {
            if (run.chordStudy)
                return *run.chordStudy;
            // The run exists but keeps no chord yet. The search ends and the fallback below
            // answers, as it does for an id that no run has.
            break;
        }
    // Until the run keeps a chord: the chord of the harmony's selection, on a copy.
    ZaveHarmony harmony = session()->composition().harmony;
    harmony.chooseLensFromSelection();
    return ZavePracticeChordStudy::fromLens(harmony);
}

bool ZavePracticeChordLensModel::editable() const {
    return session() && session()->didLoad() && session()->storageState() != ZaveSession::StorageState::recoveryRequired;
}

// editable() must come first, because it proves that there is a session before the other two tests
// dereference it.
bool ZavePracticeChordLensModel::canHear() const {
    return editable() && recorderFree(*session()) && !session()->core().microphoneActive;
}

// A read, modify and write of the whole study, dropped silently while the run is not editable. The
// copy starts from study(), so a first small edit also stores the fallback chord: turning the
// tones on in a new run keeps the harmony's chord with its tones shown.
void ZavePracticeChordLensModel::change(const std::function<void(ZavePracticeChordStudy&)>& modify) {
    if (!editable())
        return;
    ZavePracticeChordStudy copy = study();
    modify(copy);
    // The lambda refers to the local copy, so it may only be used while this call lasts.
    session()->editPracticeRun(m_runID, [&copy](ZavePracticeRun& run) { run.chordStudy = copy; });
}

// Replaces the study and first silences the preview, which would otherwise go on playing the old
// chord. The preview stops even if change() then refuses the edit.
void ZavePracticeChordLensModel::choose(const ZavePracticeChordStudy& given) {
    if (session())
        session()->stopPreview();
    change([&given](ZavePracticeChordStudy& s) { s = given; });
}

void ZavePracticeChordLensModel::appear() {
    // Stores the fallback on first showing, so a later change of the harmony's selection no longer
    // alters this run. If the run is not editable, nothing is stored and the study keeps following
    // the selection.
    if (session() && !hasStored())
        choose(study());
}

void ZavePracticeChordLensModel::disappear() {
    if (session())
        session()->stopPreview();
}

// ---- Reading ----

QString ZavePracticeChordLensModel::chordName() const {
    // One copy serves both parts, so the root and suffix come from the same lookup. They are
    // joined without a space, which is why the custom suffix brings its own separator.
    const auto s = study();
    return pcName(s.root) + s.suffix;
}

int ZavePracticeChordLensModel::root() const { return study().root; }

QString ZavePracticeChordLensModel::chordType() const {
    const auto q = study().standardQuality();
    return q ? chordquality::rawValue(*q) : QStringLiteral("custom");
}

QString ZavePracticeChordLensModel::suffix() const { return study().suffix; }
QList<int> ZavePracticeChordLensModel::pitchClasses() const { return toList(study().pitchClasses); }
bool ZavePracticeChordLensModel::showsTones() const { return study().showsTones; }
bool ZavePracticeChordLensModel::showsShapes() const { return study().showsShapes; }

QString ZavePracticeChordLensModel::toneNames() const {
    QStringList names;
    for (int p : study().pitchClasses)
        names.push_back(pcName(p));
    return names.join(QStringLiteral(" · "));
}

// Clamps only on reading. A start of 23 stored with large text reads as 22 without it, and as 23
// again when large text returns.
int ZavePracticeChordLensModel::windowStart() const { return std::min(highestStart(), study().fretStart); }
int ZavePracticeChordLensModel::fretStart() const { return windowStart(); }

QString ZavePracticeChordLensModel::windowCaption() const {
    return QStringLiteral("Frets %1–%2").arg(windowStart()).arg(windowStart() + fretCount() - 1);
}

QList<int> ZavePracticeChordLensModel::frets() const { return toList(study().frets); }

QString ZavePracticeChordLensModel::myFrets() const {
    QStringList parts;
    for (int f : study().frets)
        parts.push_back(f >= 0 ? QString::number(f) : QStringLiteral("×"));
    return QStringLiteral("My frets · low E to high E: ") + parts.join(QLatin1Char(' '));
}

bool ZavePracticeChordLensModel::hasPicks() const {
    // Fret 0 is an open string and counts as a pick; negative values are strings not played.
    const auto f = study().frets;
    return std::any_of(f.begin(), f.end(), [](int v) { return v >= 0; });
}

// Compares sets of pitch classes, so octaves and doubled notes do not matter: picks 40, 43 and 52
// reduce to {4, 7}. The sets must be equal, so an extra note fails just as a missing one does.
QString ZavePracticeChordLensModel::feedback() const {
    const auto s = study();
    if (!s.showsTones || !hasPicks())
        return {};
    std::set<int> picked;
    for (int n : s.pickedNotes())
        picked.insert(((n % 12) + 12) % 12);
    // The tones are taken as stored, without wrapping, so they have to be in 0–11 already to match
    // the picked classes.
    const std::set<int> tones(s.pitchClasses.begin(), s.pitchClasses.end());
    return picked == tones ? QStringLiteral("Your voicing contains all these chord tones.")
                           : QStringLiteral("Listen to the difference, then compare with the highlighted chord tones.");
}

int ZavePracticeChordLensModel::referenceCount() const { return int(study().referenceShapes().size()); }

// Of five shapes, a stored index of 9 reads as 4. With no shapes the inner minimum is at most -1
// and the outer maximum makes it 0, which is no usable index, so callers test for an empty list
// first.
int ZavePracticeChordLensModel::referenceIndex() const {
    return std::max(0, std::min(referenceCount() - 1, study().referenceIndex));
}

QString ZavePracticeChordLensModel::referenceName() const {
    const auto shapes = study().referenceShapes();
    return shapes.empty() ? QString() : shapes[size_t(referenceIndex())].name;
}

QList<int> ZavePracticeChordLensModel::referenceFrets() const {
    const auto shapes = study().referenceShapes();
    return shapes.empty() ? QList<int>{} : toList(shapes[size_t(referenceIndex())].frets);
}

QString ZavePracticeChordLensModel::referenceLine() const {
    QStringList parts;
    for (int f : referenceFrets())
        parts.push_back(f >= 0 ? QString::number(f) : QStringLiteral("×"));
    return QStringLiteral("Low E to high E: ") + parts.join(QStringLiteral(" · "));
}

// Empty in two cases: there is no reference shape, or the shape leaves no degree out.
QString ZavePracticeChordLensModel::referenceOmissions() const {
    const auto s = study();
    const auto shapes = s.referenceShapes();
    if (shapes.empty())
        return {};
    const QStringList omitted = shapes[size_t(referenceIndex())].omittedDegrees(s.root, s.pitchClasses);
    return omitted.isEmpty() ? QString() : QStringLiteral("This grip omits: ") + omitted.join(QStringLiteral(", "));
}

QString ZavePracticeChordLensModel::stringName(int string) {
    const auto& tuning = ZavePracticeChordStudy::tuning();
    return string >= 0 && string < int(tuning.size()) ? ZaveKeyboardView::noteName(tuning[size_t(string)]) : QString();
}

QVariantMap ZavePracticeChordLensModel::cell(int string, int fret) const {
    const auto s = study();
    const auto& tuning = ZavePracticeChordStudy::tuning();
    if (string < 0 || string >= int(tuning.size()))
        return {};
    // An open string of 45 at fret 3 gives note 48 and pitch class 0.
    const int note = tuning[size_t(string)] + fret;
    const int pc = ((note % 12) + 12) % 12;
    // The size test allows for a study with fewer frets than the tuning has strings.
    const bool picked = string < int(s.frets.size()) && s.frets[size_t(string)] == fret;
    const bool tone =
        s.showsTones && std::find(s.pitchClasses.begin(), s.pitchClasses.end(), pc) != s.pitchClasses.end();
    QString label = stringName(string) + QStringLiteral(" string, fret ") + QString::number(fret);
    if (s.showsTones)
        label += QStringLiteral(", ") + ZaveKeyboardView::noteName(note);
    QString mark;
    // A pick wins over a chord tone for the mark, while the "tone" entry stays true for a picked
    // chord tone.
    if (picked)
        mark = QStringLiteral("picked");
    else if (tone)
        mark = pc == s.root ? QStringLiteral("root") : QStringLiteral("tone");
    // While the tones are hidden, the name is the fret number and the label leaves the note out,
    // so the cell does not give the note away.
    return {{QStringLiteral("name"), s.showsTones ? ZaveKeyboardView::noteName(note) : QString::number(fret)},
            {QStringLiteral("picked"), picked},
            {QStringLiteral("tone"), tone},
            {QStringLiteral("mark"), mark},
            {QStringLiteral("label"), label},
            {QStringLiteral("value"), picked ? QStringLiteral("Selected") : tone ? QStringLiteral("Chord tone") : QString()}};
}

// ---- Changes ----

void ZavePracticeChordLensModel::chooseRoot(int newRoot) {
    // Tested before choose(), which would stop a sounding preview even when the edit is refused.
    if (!editable())
        return;
    choose(study().transposed(newRoot));
}

void ZavePracticeChordLensModel::chooseType(const QString& type) {
    if (!editable())
        return;
    const auto s = study();
    // Starts from a default study: only the root is carried over, so picks, fret window, reference
    // index and shown flags go back to their defaults.
    ZavePracticeChordStudy next;
    next.root = s.root;
    if (const auto q = chordquality::fromRawValue(type)) {
        next.suffix = chordquality::suffix(*q);
        next.pitchClasses = ZaveChord{s.root, *q}.pcs();
    } else if (type == QLatin1String("custom")) {
        // Custom keeps the present tones and changes only the label, as a start for toggleTone().
        next.suffix = QStringLiteral(" · custom");
        next.pitchClasses = s.pitchClasses;
    } else {
        // An unknown type leaves both the study and the preview as they are.
        return;
    }
    choose(next);
}

void ZavePracticeChordLensModel::bringFromHarmony() {
    if (!session())
        return;
    // Works on a copy, because choosing the lens from the selection alters the harmony.
    // bringFromChordLens() skips that step and takes the lens as it stands.
    ZaveHarmony harmony = session()->composition().harmony;
    harmony.chooseLensFromSelection();
    choose(ZavePracticeChordStudy::fromLens(harmony));
}

void ZavePracticeChordLensModel::bringFromChordLens() {
    if (session())
        choose(ZavePracticeChordStudy::fromLens(session()->composition().harmony));
}

// A new tone goes to the end, not into pitch order: adding 2 to {0, 4, 7} gives {0, 4, 7, 2}, and
// removing 4 gives {0, 7}.
void ZavePracticeChordLensModel::toggleTone(int pitchClass) {
    if (!editable())
        return;
    const auto s = study();
    std::vector<int> tones = s.pitchClasses;
    const auto found = std::find(tones.begin(), tones.end(), pitchClass);
    if (found == tones.end())
        tones.push_back(pitchClass);
    else if (tones.size() == 1)
        return; // the last tone stays
    else
        tones.erase(found);
    // The suffix stays as it was, but picks and shown flags are reset as in chooseType().
    ZavePracticeChordStudy next;
    next.root = s.root;
    next.suffix = s.suffix;
    next.pitchClasses = tones;
    choose(next);
}

// Edits in place instead of using choose(), so picks and shown flags stay and a preview plays on.
void ZavePracticeChordLensModel::setSuffix(const QString& text) {
    // Counted as the run's check counts: whole characters as seen, never half of one.
    const QString cut = common::text::prefixCharacters(text, kSuffixLimit);
    change([&cut](ZavePracticeChordStudy& s) { s.suffix = cut; });
    // A cut that leaves the run as it was changes nothing the session tells: the field is told
    // here, so it shows what the run keeps.
    if (cut != text)
        emit changed();
}

void ZavePracticeChordLensModel::setShowsTones(bool shows) {
    change([shows](ZavePracticeChordStudy& s) { s.showsTones = shows; });
}

void ZavePracticeChordLensModel::setShowsShapes(bool shows) {
    change([shows](ZavePracticeChordStudy& s) { s.showsShapes = shows; });
}

void ZavePracticeChordLensModel::lowerFrets() {
    // Pages by a whole window from the clamped start. With three frets, 4 goes to 1 and then to 0,
    // not below.
    const int start = std::max(0, windowStart() - fretCount());
    change([start](ZavePracticeChordStudy& s) { s.fretStart = start; });
}

void ZavePracticeChordLensModel::higherFrets() {
    // With three frets, 21 goes to 22 instead of 24. Either text size then ends at fret 24: 22–24
    // or 23–24.
    const int start = std::min(windowStart() + fretCount(), highestStart());
    change([start](ZavePracticeChordStudy& s) { s.fretStart = start; });
}

void ZavePracticeChordLensModel::tapFret(int string, int fret) {
    change([string, fret](ZavePracticeChordStudy& s) { s.toggleFret(string, fret); });
    const auto& tuning = ZavePracticeChordStudy::tuning();
    // The tapped note sounds whether the tap set the pick or cleared it.
    if (canHear() && string >= 0 && string < int(tuning.size()))
        session()->hearChord({tuning[size_t(string)] + fret}, false, true);
}

void ZavePracticeChordLensModel::setReferenceIndex(int index) {
    // Stored as given; referenceIndex() clamps it to the shapes when it is read.
    change([index](ZavePracticeChordStudy& s) { s.referenceIndex = index; });
}

void ZavePracticeChordLensModel::hearChord() {
    if (canHear())
        session()->hearChord(study().previewNotes(), false, false);
}

void ZavePracticeChordLensModel::hearMine() {
    const auto notes = study().pickedNotes();
    if (canHear() && !notes.empty())
        session()->hearChord(notes, false, false);
}

void ZavePracticeChordLensModel::hearReference() {
    const auto shapes = study().referenceShapes();
    // The test for an empty list is needed because referenceIndex() returns 0 even when there is
    // no shape.
    if (canHear() && !shapes.empty())
        session()->hearChord(shapes[size_t(referenceIndex())].notes(), false, true);
}

void ZavePracticeChordLensModel::stopSound() {
    if (session())
        session()->stopPreview();
}
