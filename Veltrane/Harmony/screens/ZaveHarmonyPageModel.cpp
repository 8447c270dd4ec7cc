/*
 * Turns the session's harmony into the text, option lists and pad maps the Harmony page binds to,
 * and the page's taps into edits of the session's composition. Getters work from harmony() at each
 * call and fall back to fixed defaults, such as the drone view and key 0, when no session is
 * followed. An edit is not shown directly: it goes to the session, whose signals come back through
 * follow() as changed, and the page then reads its values again. The sounding step takes a
 * separate path through followEngine(), so playback can move the score without the other values
 * being read again.
 */
#include "Veltrane/Harmony/screens/ZaveHarmonyPageModel.h"

#include "Common/JsonFwd.h"
#include "Veltrane/Audio/AudioEngineReadout.h"
#include "Veltrane/Harmony/ZaveHarmony.h"
#include "Veltrane/Harmony/ZaveProgression.h"
#include "Veltrane/Model/ZaveTool.h"
#include "Veltrane/Session/CoreSlice.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Teacher/TeacherExperience.h"

#include <QSettings>

#include <algorithm>

namespace {

const QString kDrone = QStringLiteral("drone");
const QString kProgression = QStringLiteral("progression");

// Raises the first letter and leaves the rest alone, so "major" becomes "Major". An empty word
// comes back as it is.
QString capitalised(const QString& word) { return word.isEmpty() ? word : word.left(1).toUpper() + word.mid(1); }

QVariantMap option(const QString& id, const QString& title, bool selected = false, const QString& identifier = {}) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("isSelected"), selected},
            {QStringLiteral("accessibilityIdentifier"), identifier}};
}

} // namespace

// The theory switch is loaded here and afterwards changes only through chooseTool(), so a value
// written to the settings from elsewhere does not reach a page that already exists.
ZaveHarmonyPageModel::ZaveHarmonyPageModel(QObject* parent)
    : SessionViewModel(parent), m_showsTheory(QSettings().value(QLatin1String(theoryKey), false).toBool()) {
    // Teacher mode is switched on other screens while this page is shown.
    connect(&TeacherExperience::modeSignal(), &TeacherExperience::ModeSignal::changed, this,
            &ZaveHarmonyPageModel::changed);
}

// The last two calls run with or without a session. With none, followEngine() drops a sounding
// step left from the session before, and changed makes the page read the defaults.
void ZaveHarmonyPageModel::follow(ZaveSession* s) {
    if (s) {
        for (auto signal : {&ZaveSession::compositionChanged, &ZaveSession::editorJumpChanged})
            connect(s, signal, this, &ZaveHarmonyPageModel::changed);
        coreslice::follow(this, s, coreslice::playingParts, [this] { emit changed(); });
        // Engine reports go to followEngine() and not to changed, so a playback step refreshes the
        // sounding-step properties and not the pads and menus.
        connect(s, &ZaveSession::enginesChanged, this, &ZaveHarmonyPageModel::followEngine);
    }
    followEngine();
    emit changed();
}

// Null while no session is followed, which each caller has to test. The pointer reaches into the
// session's own composition, so it is fetched again for each use and not kept in a field.
const ZaveHarmony* ZaveHarmonyPageModel::harmony() const {
    return session() ? &session()->composition().harmony : nullptr;
}

QString ZaveHarmonyPageModel::view() const { return harmony() ? harmony()->view : kDrone; }

// Wraps the stored key into 0 to 11, negative values included: -1 gives (-1 + 12) % 12 = 11, and
// 14 gives 2. The extra + 12 is needed because % keeps the sign of its left operand.
int ZaveHarmonyPageModel::keyPc() const { return harmony() ? ((harmony()->keyPc % 12) + 12) % 12 : 0; }

QString ZaveHarmonyPageModel::keyName() const { return ZaveHarmony::noteName(keyPc()); }

QString ZaveHarmonyPageModel::palette() const {
    return common::json::rawValue(harmony() ? harmony()->palette : ZaveHarmonyPalette::major);
}

QString ZaveHarmonyPageModel::paletteTitle() const { return capitalised(palette()); }

QVariantList ZaveHarmonyPageModel::keyOptions() {
    QVariantList out;
    for (int pc = 0; pc < 12; ++pc)
        out.push_back(option(QString::number(pc), ZaveHarmony::noteName(pc)));
    return out;
}

QVariantList ZaveHarmonyPageModel::paletteOptions() {
    return {option(QStringLiteral("major"), QStringLiteral("Major")), option(QStringLiteral("minor"), QStringLiteral("Minor"))};
}

// The ids here are the ones chooseTool() compares against, so an entry added or renamed has to
// change in both places; an id that chooseTool() does not know does nothing. Only the mode-names
// entry carries a selected state, the others open something.
QVariantList ZaveHarmonyPageModel::toolOptions() const {
    return {option(QStringLiteral("showModeNames"), QStringLiteral("Show mode names"), showsTheory(),
                   QStringLiteral("harmony.deeperTheory")),
            option(QStringLiteral("chordLens"), QStringLiteral("Chord Lens"), false, QStringLiteral("harmony.menu.chordLens")),
            option(QStringLiteral("scaleLens"), QStringLiteral("Scale Lens"), false, QStringLiteral("harmony.menu.scaleLens")),
            option(QStringLiteral("tryIdea"), QStringLiteral("Try an idea")),
            option(QStringLiteral("voicings"), QStringLiteral("Voicings")),
            option(QStringLiteral("circleOfFifths"), QStringLiteral("Circle of fifths")),
            option(QStringLiteral("listenFirst"), QStringLiteral("Listen first")),
            option(QStringLiteral("keyboard"), QStringLiteral("Keyboard"))};
}

bool ZaveHarmonyPageModel::showsTheory() const { return m_showsTheory; }

bool ZaveHarmonyPageModel::teacherMode() const { return TeacherExperience::teacherMode(); }

bool ZaveHarmonyPageModel::singleNote() const { return harmony() && harmony()->droneIsSingleNote; }

int ZaveHarmonyPageModel::chordLevel() const { return harmony() ? int(harmony()->chordLevel) : 0; }

int ZaveHarmonyPageModel::openFamily() const { return harmony() ? int(harmony()->openFamily) : 0; }

// The open level leaves the switch with break and gets the family added to its text; the other two
// levels return at once and ignore the family.
QString ZaveHarmonyPageModel::chordLayerText() const {
    switch (ZaveChordLevel(chordLevel())) {
    case ZaveChordLevel::triad: return QStringLiteral("Triads");
    case ZaveChordLevel::seventh: return QStringLiteral("7ths");
    case ZaveChordLevel::open: break;
    }
    return QStringLiteral("Open · ") + capitalised(common::json::rawValue(ZaveOpenFamily(openFamily())));
}

// Same wording as chordLayerText() except at the open level, where a comma replaces the dot
// between level and family.
QString ZaveHarmonyPageModel::chordLayerValue() const {
    if (ZaveChordLevel(chordLevel()) != ZaveChordLevel::open)
        return chordLayerText();
    return QStringLiteral("Open, ") + capitalised(common::json::rawValue(ZaveOpenFamily(openFamily())));
}

// The octave flag counts only while the tonic is selected. A flag still set after another degree
// is chosen therefore raises neither a pad nor the drone name, and an unset flag reads as not
// raised.
bool ZaveHarmonyPageModel::tonicRaised() const {
    return harmony() && harmony()->selectedDegree == 0 && harmony()->droneTonicOctaveUp.value_or(false);
}

QString ZaveHarmonyPageModel::padAccessibleName(int index) const {
    const ZaveHarmony* h = harmony();
    if (!h)
        return {};
    // Eight pads cover seven degrees: index 7 wraps to degree 0, the tonic again. In single-note
    // mode that pad reads as "8", the tonic's name, then "tonic one octave higher".
    const int degree = index % 7;
    QStringList parts;
    if (h->droneIsSingleNote) {
        parts << QString::number(index + 1) << h->scaleNames()[std::size_t(degree)];
    } else {
        parts << h->roman(degree) << h->chord(degree).label;
    }
    if (index == 7)
        parts << QStringLiteral("tonic one octave higher");
    if (showsTheory())
        parts << h->modeName(degree);
    return parts.join(QStringLiteral(", "));
}

QVariantList ZaveHarmonyPageModel::pads() const {
    QVariantList out;
    const ZaveHarmony* h = harmony();
    if (!h)
        return out;
    const bool theory = showsTheory();
    const auto names = h->scaleNames();
    for (int i = 0; i < 8; ++i) {
        const int degree = i % 7;
        // Pads 0 and 7 share degree 0, so the second test picks one of them. With the tonic
        // raised, pad 0 compares false with true and stays off while pad 7 lights. For degree 3
        // tonicRaised() is false, so pad 3 matches.
        const bool selected = degree == h->selectedDegree && (i == 7) == tonicRaised();
        QString top = h->droneIsSingleNote ? QString::number(i + 1) : h->roman(degree);
        if (!h->droneIsSingleNote && i == 7)
            top += QStringLiteral(" ↑");
        out.push_back(QVariantMap{
            {QStringLiteral("top"), top},
            {QStringLiteral("main"), h->droneIsSingleNote ? names[std::size_t(degree)] : h->chord(degree).label},
            {QStringLiteral("mode"), theory ? h->modeName(degree) : QString()},
            {QStringLiteral("selected"), selected},
            {QStringLiteral("accessibleName"), padAccessibleName(i)}});
    }
    return out;
}

QString ZaveHarmonyPageModel::droneName() const {
    const ZaveHarmony* h = harmony();
    if (!h)
        return {};
    // The degree is used as an index into the seven scale names, so a stored value outside 0 to 6
    // is brought to the nearest end first.
    const int degree = std::clamp(h->selectedDegree, 0, 6);
    QString name;
    if (h->droneIsSingleNote) {
        name = h->scaleNames()[std::size_t(degree)];
    } else {
        const ZaveLabelledChord chord = h->chord(degree);
        // The chord's first pitch class is passed as its root, next to the drone's own bass if one
        // is set. The test for an empty chord keeps front() from being called on an empty list.
        name = ZaveHarmony::slashLabel(chord.label, chord.pcs.empty() ? 0 : chord.pcs.front(), h->droneBassPitchClass);
    }
    if (tonicRaised())
        name += QStringLiteral(" ↑");
    return name;
}

int ZaveHarmonyPageModel::inversion() const { return harmony() ? harmony()->inversion : 0; }

int ZaveHarmonyPageModel::inversionMax() const {
    const ZaveHarmony* h = harmony();
    if (!h)
        return 0;
    // A chord of n notes has inversions 0 to n - 1, so three notes give 2. The size is cast to int
    // before 1 is taken off, so an empty chord gives -1, raised to 0, and not a huge unsigned
    // number.
    return std::max(0, int(h->chord(std::clamp(h->selectedDegree, 0, 6)).pcs.size()) - 1);
}

// Uses -1 for "no bass of its own", the same convention chooseDroneBass() accepts, so the value
// can be passed back unchanged.
int ZaveHarmonyPageModel::droneBass() const {
    return harmony() && harmony()->droneBassPitchClass ? *harmony()->droneBassPitchClass : -1;
}

QString ZaveHarmonyPageModel::jumpID() const {
    return session() && session()->editorJump() ? session()->editorJump()->id.toString(QUuid::WithoutBraces) : QString();
}

QString ZaveHarmonyPageModel::jumpTarget() const {
    return session() && session()->editorJump() ? common::json::rawValue(session()->editorJump()->target) : QString();
}

bool ZaveHarmonyPageModel::atHarmony() const {
    return session() && session()->core().destination == VTDestination::harmony;
}

// The step stays -1 unless there is a session, its transport runs, an engine is present and that
// engine reports a step. The signal goes out only when the value differs from the last one, so
// repeated engine reports for the same chord cost the page nothing.
void ZaveHarmonyPageModel::followEngine() {
    int sounding = -1;
    if (session() && session()->isTransportRunning())
        if (const AudioEngineReadout* engine = session()->engineState())
            sounding = engine->soundingProgressionStep().value_or(-1);
    if (sounding == m_soundingStep)
        return;
    m_soundingStep = sounding;
    emit soundingStepChanged();
}

QString ZaveHarmonyPageModel::summaryHeading() const {
    return QStringLiteral("Chord sequence · ") + QString::number(harmony() ? harmony()->progressionSteps.size() : 0);
}

// Lists the presets in the order of allCases, which choosePreset() indexes as well; the two must
// keep using the same list for an index to mean the same preset.
QStringList ZaveHarmonyPageModel::presetTitles() {
    QStringList out;
    for (ZaveProgressionPreset preset : common::json::allCases<ZaveProgressionPreset>())
        out << progressionpreset::id(preset);
    return out;
}

QStringList ZaveHarmonyPageModel::scoreLabels() const {
    QStringList out;
    if (const ZaveHarmony* h = harmony())
        for (int i = 0; i < int(h->progressionSteps.size()); ++i)
            out << h->stepChord(i).label;
    return out;
}

QString ZaveHarmonyPageModel::scoreAccessibleName() const {
    return QStringLiteral("Progression: ") + scoreLabels().join(QStringLiteral(", "));
}

QString ZaveHarmonyPageModel::scoreAccessibleValue() const {
    // Steps count from 0 inside and from 1 in the text, so step 0 reads "Playing chord 1".
    return m_soundingStep >= 0 ? QStringLiteral("Playing chord ") + QString::number(m_soundingStep + 1) : QString();
}

void ZaveHarmonyPageModel::choosePreset(int index) {
    const auto presets = common::json::allCases<ZaveProgressionPreset>();
    if (!session() || index < 0 || index >= int(presets.size()))
        return;
    session()->editComposition([preset = presets[std::size_t(index)]](ZaveComposition& c) {
        progressionpreset::apply(preset, c.harmony);
    });
}

// Expects the ids made by keyOptions(), which are the pitch classes written as decimal text. Text
// that is not a number changes nothing.
void ZaveHarmonyPageModel::chooseKey(const QString& id) {
    bool ok = false;
    const int pc = id.toInt(&ok);
    if (!ok || !session())
        return;
    session()->editComposition([pc](ZaveComposition& c) { c.harmony.keyPc = pc; });
}

void ZaveHarmonyPageModel::choosePalette(const QString& id) {
    const auto palette = common::json::fromRawValue<ZaveHarmonyPalette>(id);
    if (!palette || !session())
        return;
    session()->editComposition([p = *palette](ZaveComposition& c) { c.harmony.palette = p; });
}

void ZaveHarmonyPageModel::chooseMode(const QString& mode) {
    if ((mode != kDrone && mode != kProgression) || !session())
        return;
    session()->editComposition([mode](ZaveComposition& c) {
        // The chords are pinned while the old view is still in place, and both changes sit in one
        // edit, so the session gets them together.
        c.harmony.pinProgressionChords();
        c.harmony.view = mode;
    });
}

void ZaveHarmonyPageModel::chooseTool(const QString& id) {
    ZaveSession* s = session();
    if (!s)
        return;
    if (id == QLatin1String("showModeNames")) {
        // The switch lives in this object and the settings, not in the session, so no session
        // signal follows and changed has to be emitted here. It is written to the settings at
        // once, for the next page to load.
        m_showsTheory = !m_showsTheory;
        QSettings().setValue(QLatin1String(theoryKey), m_showsTheory);
        emit changed();
        return;
    }
    if (id == QLatin1String("tryIdea")) {
        // The idea offered depends on the mode showing: "context" for the progression, "dorian"
        // for the drone.
        s->beginPracticeIdea(view() == kProgression ? QStringLiteral("context") : QStringLiteral("dorian"), QString());
        return;
    }
    const struct {
        const char* id;
        ZaveTool tool;
    } tools[] = {{"chordLens", ZaveTool::lenses}, {"scaleLens", ZaveTool::scaleLens},
                 {"voicings", ZaveTool::voicings}, {"circleOfFifths", ZaveTool::circle},
                 {"listenFirst", ZaveTool::ear},   {"keyboard", ZaveTool::keyboard}};
    for (const auto& t : tools)
        if (id == QLatin1String(t.id)) {
            s->presentTool(t.tool);
            return;
        }
}

void ZaveHarmonyPageModel::chooseSingleNote(bool single) {
    if (session())
        session()->editComposition([single](ZaveComposition& c) { c.harmony.droneIsSingleNote = single; });
}

void ZaveHarmonyPageModel::chooseLevel(int level) {
    // The range is tested before the cast because the number comes from the page and a cast would
    // accept any value. The open level must stay the last enumerator for this bound to hold, as
    // lush must in chooseFamily().
    if (session() && level >= 0 && level <= int(ZaveChordLevel::open))
        session()->editComposition([level](ZaveComposition& c) { c.harmony.chordLevel = ZaveChordLevel(level); });
}

void ZaveHarmonyPageModel::chooseFamily(int family) {
    if (session() && family >= 0 && family <= int(ZaveOpenFamily::lush))
        session()->editComposition([family](ZaveComposition& c) { c.harmony.openFamily = ZaveOpenFamily(family); });
}

void ZaveHarmonyPageModel::tapPad(int index) {
    // Undoes the pad numbering of pads(): index 7 selects degree 0 with the octave raised, index 0
    // the same degree without it.
    if (session() && index >= 0 && index < 8)
        session()->selectHarmonyDegree(index % 7, index == 7);
}

void ZaveHarmonyPageModel::hearDrone() {
    // A harmony exists only when there is a session, so this one test covers both pointers.
    if (const ZaveHarmony* h = harmony())
        session()->hearChord(h->droneNotes(), false, false);
}

void ZaveHarmonyPageModel::chooseInversion(int inversion) {
    if (session())
        session()->editComposition([inversion](ZaveComposition& c) { c.harmony.inversion = inversion; });
}

void ZaveHarmonyPageModel::chooseDroneBass(int pitchClass) {
    if (!session())
        return;
    session()->editComposition([pitchClass](ZaveComposition& c) {
        c.harmony.droneBassPitchClass = pitchClass < 0 ? std::nullopt : std::optional<int>(pitchClass);
    });
}
