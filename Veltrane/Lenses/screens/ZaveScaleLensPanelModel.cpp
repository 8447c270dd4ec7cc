/*
 * Holds the choice of scale, mode or arpeggio, instrument and position, and derives from it the
 * notes, guitar positions, labels and lesson target that QML shows. User choices go through
 * mutate(), which compares the state before and after, resets what no longer fits, stops an
 * outdated preview and emits changed(). Derived values are worked out on demand and kept in a
 * cache that forget() empties on each change, while the guitar positions outlive it under a key of
 * their own. The session's harmony is only read; the lens changes a copy.
 */
#include "Veltrane/Lenses/screens/ZaveScaleLensPanelModel.h"

#include "Veltrane/Audio/AudioEngineReadout.h"
#include "Veltrane/Harmony/ZaveHarmony.h"
#include "Veltrane/Lenses/screens/LensLists.h"
#include "Veltrane/Lessons/ZaveLessonMaterial.h"
#include "Veltrane/Session/ZaveSession.h"

#include <algorithm>

namespace {

using lensscreens::pitchClass;
using lensscreens::toList;

QVariantMap scaleOption(const QString& id, const QString& title, bool selected = false) {
    return {{QStringLiteral("id"), id}, {QStringLiteral("title"), title}, {QStringLiteral("isSelected"), selected}};
}

// A note 3 semitones above the root makes the mode count as minor: intervals starting 0, 2, 3 do,
// 0, 2, 4 do not. This picks between the two pentatonics.
bool hasMinorThird(ZaveScaleMode mode) {
    const auto intervals = scalemode::intervals(mode);
    return std::find(intervals.begin(), intervals.end(), 3) != intervals.end();
}

QVariantList collectionModes(ZaveScaleCollection c) {
    QVariantList out;
    for (int i = 0; i < 7; ++i)
        out.push_back(scaleOption(QString::number(i), scalecollection::name(c, i)));
    return out;
}

} // namespace

// Qt calls slots in the order they were connected, and bindings can connect only once the object
// exists.
ZaveScaleLensPanelModel::ZaveScaleLensPanelModel(QObject* parent) : SessionViewModel(parent) {
    // Made first, so it runs before any binding re-reads what changed.
    connect(this, &ZaveScaleLensPanelModel::changed, this, [this] { forget(); });
}

ZaveScaleLensPanelModel::~ZaveScaleLensPanelModel() = default;

// Ends the references handed out by lensHarmony(), lensScale() and lensScaleNames(), which point
// into the cache. The position list is kept outside it and stays.
void ZaveScaleLensPanelModel::forget() const { m_shownCache.reset(); }

ZaveScaleLensPanelModel::Shown& ZaveScaleLensPanelModel::cache() const {
    if (!m_shownCache)
        m_shownCache = std::make_unique<Shown>();
    return *m_shownCache;
}

void ZaveScaleLensPanelModel::follow(ZaveSession* session) {
    if (session) {
        connect(session, &ZaveSession::compositionChanged, this, &ZaveScaleLensPanelModel::changed);
        // Core changes pass through coreMoved(), which filters them, instead of going straight to
        // changed().
        connect(session, &ZaveSession::coreChanged, this, &ZaveScaleLensPanelModel::coreMoved);
        connect(session, &ZaveSession::didLoadChanged, this, &ZaveScaleLensPanelModel::changed);
        connect(session, &ZaveSession::storageStateChanged, this, &ZaveScaleLensPanelModel::changed);
        watch(session->recorder(), &SessionRecorder::changed, &ZaveScaleLensPanelModel::changed);
        // Engine changes raise only previewChanged(), so the moving preview note does not empty
        // the cache or redraw the lens.
        connect(session, &ZaveSession::engineStateChanged, this, &ZaveScaleLensPanelModel::previewChanged);
        // Sets the values to compare with, so the first core signal is measured against the state
        // at the time of following.
        m_lastTempo = session->core().transport.tempoBPM;
        m_lastMicrophone = session->core().microphoneActive;
    }
    emit changed();
    emit previewChanged();
}

void ZaveScaleLensPanelModel::coreMoved() {
    // A new global tempo would leave a running preview at the old one.
    const double tempo = session()->core().transport.tempoBPM;
    const bool microphone = session()->core().microphoneActive;
    // Without an earlier tempo there is nothing to compare, so that does not count as a move. From
    // 120 to 120 nothing happens; from 120 to 96 the preview stops and the lens redraws.
    const bool tempoMoved = m_lastTempo && *m_lastTempo != tempo;
    if (tempoMoved)
        stopPreview();
    // The core publishes often while playing; the lens redraws only for what it shows.
    const bool redraw = tempoMoved || microphone != m_lastMicrophone;
    m_lastTempo = tempo;
    m_lastMicrophone = microphone;
    // The tempo is part of teacherTarget() and the microphone decides canHear(), so both need a
    // new reading.
    if (redraw)
        emit changed();
}

// ---- Inputs and lifecycle ----

QString ZaveScaleLensPanelModel::initialCollection() const { return scalecollection::rawValue(m_initialCollection); }

void ZaveScaleLensPanelModel::setInitialCollection(const QString& raw) {
    // An unknown name falls back to major. The value is used once, when appear() sets up a state
    // that no lesson target has filled.
    m_initialCollection = scalecollection::fromRawValue(raw).value_or(ZaveScaleCollection::major);
}

// Writes the state directly instead of through mutate(), whose reset on a new scale or family
// would put the target's position back to 0.
void ZaveScaleLensPanelModel::setInitialTarget(const ZaveLessonMaterial& target) {
    State& s = m_state;
    s.arpeggio = target.arpeggio.value_or(QString());
    // A missing version stays missing, and positions() then takes the legacy fingerings. The
    // target's position index is counted in that list.
    s.arpeggioFingeringVersion = target.arpeggioFingeringVersion
        ? std::optional<int>(int(*target.arpeggioFingeringVersion)) : std::nullopt;
    s.root = int(target.root);
    s.collection = scalecollection::fromRawValue(target.collection).value_or(ZaveScaleCollection::major);
    // Materials are validated before they get here; an index outside 0…6 still picks no mode.
    s.mode = scalemode::allCases[size_t(std::clamp<qint64>(target.modeIndex, 0, 6))];
    s.family = scalelensfamily::fromRawValue(target.family).value_or(ZaveScaleLensFamily::caged);
    s.showsKeyboard = target.keyboard;
    s.octave = int(target.octave.value_or(4));
    s.positionIndex = int(target.positionIndex);
    s.keyboardBeatsPerNote = target.beatsPerNote.value_or(1.0);
    // Keeps appear() from replacing the target with the harmony's key.
    s.initialized = true;
    emit changed();
}

void ZaveScaleLensPanelModel::setInitialTargetValue(const QVariant& value) {
    // Only the first target is taken. Once the state is set up, a new value of the property cannot
    // overwrite what the user has chosen since.
    if (m_state.initialized || !value.canConvert<ZaveLessonMaterial>())
        return;
    m_initialTarget = value;
    setInitialTarget(value.value<ZaveLessonMaterial>());
}

void ZaveScaleLensPanelModel::appear() {
    if (!session())
        return;
    // Set before the early return, so coming back to a lens already set up still lets disappear()
    // stop its preview.
    m_shown = true;
    if (m_state.initialized)
        return;
    mutate([this](State& s) {
        // Must come first: it sets the collection to major and the root to the harmony's key, and
        // the lines below override that. With harmonic minor and a key of 7, the lens opens on
        // root 0.
        copyHarmony(s);
        s.collection = m_initialCollection;
        if (m_initialCollection != ZaveScaleCollection::major) {
            s.root = 0;
            s.mode = ZaveScaleMode::ionian;
            s.family = ZaveScaleLensFamily::positions;
        }
        s.initialized = true;
    });
}

void ZaveScaleLensPanelModel::disappear() {
    // Without a matching appear(), a preview started elsewhere is left playing.
    if (!m_shown)
        return;
    m_shown = false;
    stopPreview();
}

// ---- Changes and their reactions ----

ZaveScaleLensPanelModel::BrowserInputs ZaveScaleLensPanelModel::browserInputs() const {
    // Gathers the inputs of the guitar position list. mutate() compares them to see whether the
    // list changes, and positions() uses them in its key.
    const ZaveHarmony& h = lensHarmony();
    return {exploredPcs(), m_state.root, h.keyPc, h.palette == ZaveHarmonyPalette::minor, m_state.family};
}

// The path for each change made after set-up. The change only writes fields; what follows from it
// is decided here by comparing with the state before.
void ZaveScaleLensPanelModel::mutate(const std::function<void(State&)>& change) {
    const State before = m_state;
    // Taken before the change, and it fills the cache with values of the old state. Hence forget()
    // has to run right after the change, or the second reading would return the old inputs.
    const BrowserInputs browserBefore = browserInputs();
    change(m_state);
    forget();
    State& s = m_state;
    bool stop = false;
    if (s.collection != before.collection) {
        // An arpeggio does not survive a new collection, and the other collections start in the
        // Positions family.
        s.arpeggio.clear();
        stop = true;
        if (s.collection != ZaveScaleCollection::major)
            s.family = ZaveScaleLensFamily::positions;
    }
    // Each of these changes what a running preview should play or at which pace. A new arpeggio is
    // not compared here, so the methods that set one stop the preview themselves.
    if (s.root != before.root || s.mode != before.mode || s.family != before.family || s.octave != before.octave
        || s.keyboardBeatsPerNote != before.keyboardBeatsPerNote || s.showsKeyboard != before.showsKeyboard)
        stop = true;
    // The guitar browser reacts only while it is on screen before and after the change.
    if (!before.showsKeyboard && !s.showsKeyboard) {
        // A new scale, root, key or family makes a different list, so the browser starts at its
        // first position: changing the root at position 3 goes back to 0. This also overrides an
        // index set by the same change.
        if (browserInputs() != browserBefore) {
            s.positionIndex = 0;
            stop = true;
        }
        if (s.positionIndex != before.positionIndex)
            stop = true;
    }
    // Drops what browserInputs() has just cached, so stopPreview() and the slots on changed()
    // start from the settled state.
    forget();
    if (stop)
        stopPreview();
    // Choosing what is already chosen stays silent.
    if (!(m_state == before))
        emit changed();
}

// Needs a session, which both callers test for. Family, octave and position stay as they are, and
// the arpeggio goes only if mutate() sees the collection change.
void ZaveScaleLensPanelModel::copyHarmony(State& s) const {
    const ZaveHarmony& h = session()->composition().harmony;
    s.collection = ZaveScaleCollection::major;
    s.root = h.keyPc;
    s.mode = h.palette == ZaveHarmonyPalette::minor ? ZaveScaleMode::aeolian : ZaveScaleMode::ionian;
}

void ZaveScaleLensPanelModel::stopPreview() {
    if (session())
        session()->stopPreview();
}

void ZaveScaleLensPanelModel::setBeatsPerNote(double beats) {
    mutate([beats](State& s) { s.keyboardBeatsPerNote = beats; });
}

void ZaveScaleLensPanelModel::setShowsDegrees(bool degrees) {
    // Changes only the text on the dots, so a preview plays on.
    mutate([degrees](State& s) { s.showsDegrees = degrees; });
}

void ZaveScaleLensPanelModel::chooseRoot(int pc) {
    mutate([pc](State& s) { s.root = pitchClass(pc); });
}

void ZaveScaleLensPanelModel::chooseMode(int modeIndex) {
    // The index goes straight into the table of modes, so anything outside 0–6 has to be turned
    // away here.
    if (modeIndex < 0 || modeIndex > 6)
        return;
    mutate([modeIndex](State& s) {
        s.arpeggio.clear();
        s.collection = ZaveScaleCollection::major;
        s.mode = scalemode::allCases[size_t(modeIndex)];
    });
    // Covers the case mutate() does not see: with the keyboard shown and an arpeggio on, choosing
    // the mode already set only clears the arpeggio, and its preview would go on.
    stopPreview();
}

void ZaveScaleLensPanelModel::chooseCollectionMode(const QString& raw, int modeIndex) {
    const auto collection = scalecollection::fromRawValue(raw);
    if (!collection || modeIndex < 0 || modeIndex > 6)
        return;
    mutate([&](State& s) {
        s.arpeggio.clear();
        s.collection = *collection;
        s.mode = scalemode::allCases[size_t(modeIndex)];
        // mutate() sets this family only when the collection changes. Set here, it also applies
        // when another mode of the same collection is chosen while three notes per string are
        // shown.
        s.family = ZaveScaleLensFamily::positions;
    });
    stopPreview();
}

void ZaveScaleLensPanelModel::chooseArpeggio(const QString& raw) {
    if (!arpeggio::fromRawValue(raw))
        return;
    // mutate() does not compare the arpeggio, so on the keyboard a swap of arpeggios alone would
    // leave the old one sounding.
    stopPreview();
    mutate([&raw](State& s) {
        s.arpeggio = raw;
        // Version 2 makes positions() use arpeggioPositions() for chords of up to four notes.
        s.arpeggioFingeringVersion = 2;
        // Set by hand because mutate() resets the position only while the guitar is shown.
        s.positionIndex = 0;
        s.family = ZaveScaleLensFamily::positions;
    });
}

void ZaveScaleLensPanelModel::useHarmony() {
    if (!session())
        return;
    // Stops the preview even when the lens already matches the harmony and mutate() finds no
    // difference.
    stopPreview();
    mutate([this](State& s) { copyHarmony(s); });
}

void ZaveScaleLensPanelModel::chooseFamily(const QString& raw) {
    const auto family = scalelensfamily::fromRawValue(raw);
    if (!family)
        return;
    mutate([&](State& s) { s.family = *family; });
}

void ZaveScaleLensPanelModel::chooseInstrument(bool keyboard) {
    mutate([keyboard](State& s) { s.showsKeyboard = keyboard; });
}

void ZaveScaleLensPanelModel::lowerOctave() {
    if (canLowerOctave())
        mutate([](State& s) { --s.octave; });
}

void ZaveScaleLensPanelModel::raiseOctave() {
    if (canRaiseOctave())
        mutate([](State& s) { ++s.octave; });
}

void ZaveScaleLensPanelModel::choosePosition(int index) {
    mutate([index](State& s) { s.positionIndex = index; });
}

void ZaveScaleLensPanelModel::previousPosition() {
    // Steps from the position on screen, not from the stored index. With a stored 9 and five
    // positions, 4 is shown and the step leads to 3.
    const int i = shownIndex();
    if (positions().empty() || i == 0)
        return;
    mutate([i](State& s) { s.positionIndex = std::max(i - 1, 0); });
}

void ZaveScaleLensPanelModel::nextPosition() {
    const int count = positionCount();
    const int i = shownIndex();
    // Also covers an empty list, where the index is 0 and the count less one is -1.
    if (i >= count - 1)
        return;
    mutate([i, count](State& s) { s.positionIndex = std::min(i + 1, count - 1); });
}

// ---- Hearing ----

bool ZaveScaleLensPanelModel::canHear() const {
    // The same conditions hold for whole scales and for single spots. A missing recorder counts as
    // not busy.
    const ZaveSession* s = session();
    return s && s->didLoad() && s->storageState() != ZaveSession::StorageState::recoveryRequired
        && !(s->recorder() && s->recorder()->isBusy()) && !s->core().microphoneActive;
}

bool ZaveScaleLensPanelModel::isScalePreview() const { return session() && session()->audioState()->isScalePreview(); }

QVariant ZaveScaleLensPanelModel::previewNote() const {
    const AudioEngineReadout* engine = session() ? session()->engineState() : nullptr;
    // An invalid value means that no note is sounding, which keeps it apart from note 0.
    return engine && engine->scalePreviewNote() ? QVariant(*engine->scalePreviewNote()) : QVariant();
}

QString ZaveScaleLensPanelModel::previewSpot() const {
    const AudioEngineReadout* engine = session() ? session()->engineState() : nullptr;
    return engine ? engine->scalePreviewSpot().value_or(QString()) : QString();
}

// Works as a toggle. Notes and spots run in parallel: the spot at an index belongs to the note at
// that index.
void ZaveScaleLensPanelModel::hear(const std::vector<int>& notes, const QStringList& spots, bool guitar) {
    if (!session())
        return;
    // A sounding preview can always be stopped; a new one only starts while hearing is allowed.
    if (isScalePreview()) {
        stopPreview();
        return;
    }
    if (!canHear())
        return;
    session()->hearScale(notes, spots, m_state.keyboardBeatsPerNote, guitar);
}

void ZaveScaleLensPanelModel::hearKeyboard() {
    std::vector<int> notes;
    QStringList spots;
    for (int note : keyboardHearNotes()) {
        notes.push_back(note);
        // Note 60 gets the spot "key.60".
        spots.push_back(QStringLiteral("key.") + QString::number(note));
    }
    hear(notes, spots, false);
}

void ZaveScaleLensPanelModel::hearGuitar() {
    const auto notes = guitarHearNotes();
    hear(std::vector<int>(notes.begin(), notes.end()), guitarHearSpots(), true);
}

void ZaveScaleLensPanelModel::playSpot(int string, int fret) {
    // The lookup below needs a string from 0 to 5. Unlike hear(), this is no toggle: each call
    // plays its note.
    if (!session() || !canHear() || string < 0 || string > 5 || fret < 0)
        return;
    session()->hearChord({ZaveScaleGuitarPosition::tuning()[size_t(string)] + fret}, false, true);
}

// ---- Derived values ----

QString ZaveScaleLensPanelModel::collection() const { return scalecollection::rawValue(m_state.collection); }
int ZaveScaleLensPanelModel::modeIndex() const { return scalemode::index(m_state.mode); }
QString ZaveScaleLensPanelModel::family() const { return scalelensfamily::rawValue(m_state.family); }

ZaveHarmony ZaveScaleLensPanelModel::harmony() const { return lensHarmony(); }

const ZaveHarmony& ZaveScaleLensPanelModel::lensHarmony() const {
    Shown& c = cache();
    if (c.harmony)
        return *c.harmony;
    // The copy is placed in the cache first and then altered there, so the session's harmony keeps
    // its own key.
    ZaveHarmony& h = c.harmony.emplace(session() ? session()->composition().harmony : ZaveHarmony());
    if (m_state.family == ZaveScaleLensFamily::pentatonic) {
        // A pentatonic stands on its own root, and the mode's third decides between major and
        // minor.
        h.keyPc = pitchClass(m_state.root);
        h.palette = hasMinorThird(m_state.mode) ? ZaveHarmonyPalette::minor : ZaveHarmonyPalette::major;
    } else {
        // Other families are read as a mode of a parent major key. Root 2 with a parentDegree of 2
        // gives 2 - 2 + 12 = 12, which wraps to key 0.
        h.keyPc = pitchClass(m_state.root - scalemode::parentDegree(m_state.mode) + 12);
        h.palette = ZaveHarmonyPalette::major;
    }
    return h;
}

const std::vector<int>& ZaveScaleLensPanelModel::lensScale() const {
    Shown& c = cache();
    if (!c.scale)
        c.scale = lensHarmony().scale();
    return *c.scale;
}

// Runs in step with lensScale(): fretNoteName() finds a note there and takes the name at the same
// index.
const std::vector<QString>& ZaveScaleLensPanelModel::lensScaleNames() const {
    Shown& c = cache();
    if (!c.scaleNames)
        c.scaleNames = lensHarmony().scaleNames();
    return *c.scaleNames;
}

std::vector<int> ZaveScaleLensPanelModel::scalePcs() const {
    const int root = m_state.root;
    std::vector<int> out;
    // An arpeggio comes before the family, and the pentatonic before the collection. The titles
    // below follow the same order, so name and notes agree.
    if (const auto a = arpeggio::fromRawValue(m_state.arpeggio)) {
        for (int i : arpeggio::intervals(*a))
            out.push_back(pitchClass(i + root));
        return out;
    }
    if (m_state.family == ZaveScaleLensFamily::pentatonic)
        return scalelensfamily::pitchClasses(ZaveScaleLensFamily::pentatonic, root, hasMinorThird(m_state.mode));
    for (int i : scalecollection::intervals(m_state.collection, modeIndex()))
        out.push_back(pitchClass(i + root));
    return out;
}

// Empty for a plain scale of the major collection without an arpeggio; users then turn to
// lensScale().
std::optional<std::vector<int>> ZaveScaleLensPanelModel::exploredPcs() const {
    Shown& c = cache();
    // Two levels of optional: the outer one says whether this has been worked out, the inner one
    // whether there is an explored set at all.
    if (!c.explored)
        c.explored = m_state.collection != ZaveScaleCollection::major || !m_state.arpeggio.isEmpty()
            ? std::optional(scalePcs()) : std::nullopt;
    return *c.explored;
}

QString ZaveScaleLensPanelModel::tonicTitle() const { return ZaveHarmony::notes()[size_t(pitchClass(m_state.root))]; }

QString ZaveScaleLensPanelModel::scaleTitle() const {
    if (!m_state.arpeggio.isEmpty())
        return m_state.arpeggio;
    if (m_state.family == ZaveScaleLensFamily::pentatonic)
        return hasMinorThird(m_state.mode) ? QStringLiteral("Minor pentatonic") : QStringLiteral("Major pentatonic");
    // The title shortens these two modes to the everyday names, while scaleLabel() uses the name
    // from the collection.
    if (m_state.collection == ZaveScaleCollection::major && m_state.mode == ZaveScaleMode::ionian)
        return QStringLiteral("Major");
    if (m_state.collection == ZaveScaleCollection::major && m_state.mode == ZaveScaleMode::aeolian)
        return QStringLiteral("Minor");
    return scalecollection::name(m_state.collection, modeIndex());
}

QString ZaveScaleLensPanelModel::scaleLabel() const {
    QString rest;
    if (!m_state.arpeggio.isEmpty())
        rest = m_state.arpeggio + QStringLiteral(" arpeggio");
    else if (m_state.family == ZaveScaleLensFamily::pentatonic)
        rest = hasMinorThird(m_state.mode) ? QStringLiteral("minor pentatonic") : QStringLiteral("major pentatonic");
    else
        rest = scalecollection::name(m_state.collection, modeIndex());
    return tonicTitle() + QLatin1Char(' ') + rest;
}

QString ZaveScaleLensPanelModel::familyLabel() const {
    return m_state.family == ZaveScaleLensFamily::threeNotesPerString ? QStringLiteral("3NPS") : family();
}

QString ZaveScaleLensPanelModel::instrumentLabel() const {
    return m_state.showsKeyboard ? QStringLiteral("Keys") : QStringLiteral("Guitar");
}

QVariant ZaveScaleLensPanelModel::teacherTargetValue() const { return QVariant::fromValue(teacherTarget()); }

QString ZaveScaleLensPanelModel::positionBookmarkTitle() const {
    const auto* p = shown();
    if (!p)
        return {};
    const auto range = p->fretRange();
    return scaleLabel() + QStringLiteral(" · ") + p->patternLabel()
        + QStringLiteral(" · frets %1–%2").arg(range.lower).arg(range.upper);
}

QVariant ZaveScaleLensPanelModel::positionTargetValue() const {
    // With no position to show, the result is an invalid value, not a target without a position.
    if (!shown())
        return {};
    ZaveLessonMaterial m = teacherTarget();
    // Replaces the stored index with the one on screen. If 9 is stored and there are five
    // positions, the target points to 4.
    m.positionIndex = shownIndex();
    return QVariant::fromValue(m);
}

QString ZaveScaleLensPanelModel::bookmarkTitle() const {
    return scaleLabel()
        + (m_state.showsKeyboard ? QStringLiteral(" · Keyboard")
                                 : QStringLiteral(" · Position ") + QString::number(m_state.positionIndex + 1));
}

QVariantList ZaveScaleLensPanelModel::tonicOptions() const {
    QVariantList out;
    for (int i = 0; i < 12; ++i)
        out.push_back(scaleOption(QString::number(i), ZaveHarmony::notes()[size_t(i)], i == pitchClass(m_state.root)));
    return out;
}

QVariantList ZaveScaleLensPanelModel::familyOptions() const {
    QVariantList out;
    for (ZaveScaleLensFamily f : scalelensfamily::allCases) {
        // Collections other than major offer only these two families.
        if (m_state.collection != ZaveScaleCollection::major && f != ZaveScaleLensFamily::positions
            && f != ZaveScaleLensFamily::threeNotesPerString)
            continue;
        const QString raw = scalelensfamily::rawValue(f);
        out.push_back(scaleOption(raw, raw, f == m_state.family));
    }
    return out;
}

QVariantList ZaveScaleLensPanelModel::modeOptions() const {
    QVariantList out;
    if (m_state.family == ZaveScaleLensFamily::pentatonic) {
        // The ids are mode indexes for chooseMode(). The pentatonic follows from the third of the
        // mode chosen that way.
        out.push_back(scaleOption(QStringLiteral("0"), QStringLiteral("Major pentatonic")));
        out.push_back(scaleOption(QStringLiteral("5"), QStringLiteral("Minor pentatonic")));
        return out;
    }
    return collectionModes(ZaveScaleCollection::major);
}

QVariantList ZaveScaleLensPanelModel::melodicMinorOptions() const {
    return collectionModes(ZaveScaleCollection::melodicMinor);
}

QVariantList ZaveScaleLensPanelModel::harmonicMinorOptions() const {
    return collectionModes(ZaveScaleCollection::harmonicMinor);
}

QVariantList ZaveScaleLensPanelModel::arpeggioOptions() const {
    QVariantList out;
    for (const auto& e : common::json::EnumTable<ZaveArpeggio>::entries) {
        const QString raw = QString::fromUtf8(e.raw);
        out.push_back(scaleOption(raw, raw + QStringLiteral(" arpeggio")));
    }
    return out;
}

// The keys to show. keyboardHearNotes() passes the same notes through circuit() to get the list to
// play, so the two are cached apart.
QList<int> ZaveScaleLensPanelModel::keyboardNotes() const {
    Shown& c = cache();
    if (!c.keyboardNotes)
        c.keyboardNotes = toList(ZaveScaleLensPosition::notes(scalePcs(), m_state.root, 0, m_state.octave));
    return *c.keyboardNotes;
}

QList<int> ZaveScaleLensPanelModel::keyboardHearNotes() const {
    Shown& c = cache();
    if (!c.keyboardHearNotes)
        c.keyboardHearNotes = toList(ZaveScaleLensPosition::circuit(
            ZaveScaleLensPosition::notes(scalePcs(), m_state.root, 0, m_state.octave), m_state.root));
    return *c.keyboardHearNotes;
}

QString ZaveScaleLensPanelModel::octaveText() const { return QStringLiteral("Octave %1").arg(m_state.octave); }

// ---- Guitar positions ----

const std::vector<ZaveScaleGuitarPosition>& ZaveScaleLensPanelModel::positions() const {
    // Two levels of caching. positionsChecked says the key has been compared since the last
    // forget(); the key itself lasts longer, so switching between names and degrees does not build
    // the list again.
    Shown& c = cache();
    if (c.positionsChecked)
        return m_positions;
    c.positionsChecked = true;
    const BrowserInputs in = browserInputs();
    // The explored notes if there are any, else the scale of the lens harmony.
    const std::vector<int> pcs = in.explored ? *in.explored : lensScale();
    PositionsKey key{pcs, in, m_state.arpeggioFingeringVersion};
    if (m_positionsKey && *m_positionsKey == key)
        return m_positions;
    // More than four notes are laid out as a scale by family, up to four as an arpeggio. A
    // seven-note mode goes through the switch, a four-note chord goes below, and an arpeggio of
    // five notes would be placed like a scale.
    if (pcs.size() > 4) {
        switch (m_state.family) {
        case ZaveScaleLensFamily::threeNotesPerString:
            m_positions = ZaveScaleGuitarPosition::rootFirstPositions(pcs, in.tonic);
            break;
        case ZaveScaleLensFamily::positions:
            m_positions = ZaveScaleGuitarPosition::commonPositions(pcs, in.tonic);
            break;
        case ZaveScaleLensFamily::caged:
        case ZaveScaleLensFamily::pentatonic:
            // These shapes follow the lens harmony's key alone.
            m_positions = ZaveScaleGuitarPosition::boxedPositions(
                in.keyPc, in.minor, m_state.family == ZaveScaleLensFamily::pentatonic, 24);
            break;
        }
    } else if (m_state.arpeggioFingeringVersion == 2) {
        m_positions = ZaveScaleGuitarPosition::arpeggioPositions(pcs, in.tonic);
    } else {
        // Any other version, or none, gets this list, so a lesson target without a version has its
        // position counted here.
        m_positions = ZaveScaleGuitarPosition::legacyArpeggioPositions(pcs, in.tonic);
    }
    // Key and list belong together: the key is stored only after the list it describes has been
    // built.
    m_positionsKey = std::move(key);
    return m_positions;
}

int ZaveScaleLensPanelModel::positionCount() const { return int(positions().size()); }

// The stored index may lie beyond the list, since targets and choosePosition() set it unchecked.
// The empty case is handled apart because std::clamp is undefined when its upper bound is below
// the lower.
int ZaveScaleLensPanelModel::shownIndex() const {
    const int count = positionCount();
    return count == 0 ? 0 : std::clamp(m_state.positionIndex, 0, count - 1);
}

// Points into the kept position list, so it lasts only until positions() builds a new one. Null
// when there are no positions.
const ZaveScaleGuitarPosition* ZaveScaleLensPanelModel::shown() const {
    const auto& list = positions();
    return list.empty() ? nullptr : &list[size_t(shownIndex())];
}

QString ZaveScaleLensPanelModel::patternLabel() const {
    const auto* p = shown();
    return p ? p->patternLabel() : QString();
}

QString ZaveScaleLensPanelModel::counterText() const {
    const auto* p = shown();
    if (!p)
        return QString();
    const auto range = p->fretRange();
    // The second of five positions over frets 3 to 6 reads "2/5 · 3–6".
    return QStringLiteral("%1/%2 · %3–%4").arg(shownIndex() + 1).arg(positionCount()).arg(range.lower).arg(range.upper);
}

QVariantList ZaveScaleLensPanelModel::positionOptions() const {
    Shown& c = cache();
    if (c.positionOptions)
        return *c.positionOptions;
    // The reference points into the cache, so nothing called while it is being filled may lead to
    // forget(). The same goes for the other lists built in place.
    QVariantList& out = c.positionOptions.emplace();
    const auto& list = positions();
    const int shownAt = shownIndex();
    for (size_t i = 0; i < list.size(); ++i) {
        const auto range = list[i].fretRange();
        out.push_back(scaleOption(QString::number(i),
                             list[i].patternLabel() + QStringLiteral(" · frets %1–%2").arg(range.lower).arg(range.upper),
                             int(i) == shownAt));
    }
    return out;
}

QList<int> ZaveScaleLensPanelModel::fretColumns() const {
    Shown& c = cache();
    if (c.fretColumns)
        return *c.fretColumns;
    const auto* p = shown();
    const auto range = p ? p->fretRange() : ZaveScaleGuitarPosition::FretRange{};
    QList<int>& out = c.fretColumns.emplace();
    // Both ends are included: a range of 5 to 8 gives four columns.
    for (int f = range.lower; f <= range.upper; ++f)
        out.push_back(f);
    return out;
}

QString ZaveScaleLensPanelModel::fretNoteName(int midi) const {
    const int pc = pitchClass(midi);
    // A plain scale uses the spelling of its key. Explored sets, and notes outside the scale, take
    // the fixed names below.
    if (!exploredPcs()) {
        const auto& scale = lensScale();
        const auto found = std::find(scale.begin(), scale.end(), pc);
        if (found != scale.end())
            return lensScaleNames()[size_t(found - scale.begin())];
    }
    return ZaveHarmony::notes()[size_t(pc)];
}

QVariantList ZaveScaleLensPanelModel::dots() const {
    Shown& c = cache();
    if (c.dots)
        return *c.dots;
    QVariantList& out = c.dots.emplace();
    const auto* p = shown();
    if (!p)
        return out;
    // Degrees are worked out against the notes of the position shown, not against scalePcs().
    std::vector<int> pcs;
    for (int note : p->notes())
        pcs.push_back(pitchClass(note));
    const int tonic = pitchClass(m_state.root);
    const auto& tuning = ZaveScaleGuitarPosition::tuning();
    const auto& names = ZaveScaleGuitarPosition::stringNames();
    for (const auto& spot : p->spots) {
        // Both the tuning and the string names are looked up by this number, so a spot outside the
        // six strings is left out.
        if (spot.string < 0 || spot.string > 5)
            continue;
        // Coloured and named from the tuning, whatever the spot's stored note says.
        const int midi = tuning[size_t(spot.string)] + spot.fret;
        const bool root = pitchClass(midi) == tonic;
        const QString degree = scalelensfamily::degree(pitchClass(midi), tonic, pcs);
        const QString name = fretNoteName(midi);
        // The spoken text has both the note name and the degree, whichever of them the dot shows
        // as its label.
        const QString spoken = names[spot.string] + QStringLiteral(" string, ")
            + (spot.fret == 0 ? QStringLiteral("open") : QStringLiteral("fret ") + QString::number(spot.fret))
            + QStringLiteral(", ") + name + QStringLiteral(", degree ") + degree
            + (root ? QStringLiteral(", root") : QString());
        out.push_back(QVariantMap{{QStringLiteral("string"), spot.string},
                                  {QStringLiteral("fret"), spot.fret},
                                  {QStringLiteral("midi"), midi},
                                  {QStringLiteral("label"), m_state.showsDegrees ? degree : name},
                                  {QStringLiteral("root"), root},
                                  {QStringLiteral("name"), spoken},
                                  {QStringLiteral("id"), spot.id()}});
    }
    return out;
}

QList<int> ZaveScaleLensPanelModel::guitarHearNotes() const {
    Shown& c = cache();
    if (!c.guitarHearNotes) {
        const auto* p = shown();
        c.guitarHearNotes = p ? toList(ZaveScaleLensPosition::circuit(p->notes(), m_state.root)) : QList<int>();
    }
    return *c.guitarHearNotes;
}

QStringList ZaveScaleLensPanelModel::guitarHearSpots() const {
    Shown& c = cache();
    if (c.guitarHearSpots)
        return *c.guitarHearSpots;
    QStringList& out = c.guitarHearSpots.emplace();
    const auto* p = shown();
    if (!p)
        return out;
    // Sorted on a copy by string, then by fret, so a pitch found in two places goes to the string
    // with the lower number: note 59 on string 2, fret 9 comes before string 3, fret 4.
    auto spots = p->spots;
    std::sort(spots.begin(), spots.end(),
              [](const auto& a, const auto& b) { return std::pair(a.string, a.fret) < std::pair(b.string, b.fret); });
    for (int note : guitarHearNotes()) {
        const auto found = std::find_if(spots.begin(), spots.end(), [note](const auto& s) { return s.midi == note; });
        // A note without a spot still adds an empty entry. Skipping it would shift the later spots
        // against their notes in hear().
        out.push_back(found == spots.end() ? QString() : found->id());
    }
    return out;
}

// The counterpart of setInitialTarget(): a lens opened with this target takes up the same choices.
ZaveLessonMaterial ZaveScaleLensPanelModel::teacherTarget() const {
    ZaveLessonMaterial m;
    m.kind = QStringLiteral("scale");
    m.root = m_state.root;
    m.collection = collection();
    m.modeIndex = modeIndex();
    // An arpeggio is always saved under the family that chooseArpeggio() sets.
    m.family = m_state.arpeggio.isEmpty() ? family() : QStringLiteral("Positions");
    // The guitar position plays no part on the keyboard, so a leftover index is not saved with the
    // target.
    m.positionIndex = m_state.showsKeyboard ? 0 : m_state.positionIndex;
    m.keyboard = m_state.showsKeyboard;
    m.octave = m_state.octave;
    m.beatsPerNote = m_state.keyboardBeatsPerNote;
    m.tempo = session() ? session()->core().transport.tempoBPM : 0;
    if (!m_state.arpeggio.isEmpty()) {
        m.arpeggio = m_state.arpeggio;
        // A missing version is left out instead of filled in, so reopening the target gives the
        // same fingerings, and its position index still fits.
        if (m_state.arpeggioFingeringVersion)
            m.arpeggioFingeringVersion = *m_state.arpeggioFingeringVersion;
    }
    return m;
}
