/*
 * Drives the progression editor: it shows the session's steps as a keyed list of chord cells and
 * turns the user's choices into whole replacement steps handed to the session. Two kinds of state
 * meet here. The steps belong to the session and are read afresh through harmony() and selected(),
 * while the any-chord, browse, colour and whole-style choices live in this object and do not touch
 * the session until an action applies them. Session signals run through sessionChanged(), which
 * brings the any-chord choices to a newly selected step before the cells are rebuilt. Engine
 * reports take the shorter path through engineChanged(). Suggestions and previews are worked out
 * on copies of the harmony.
 */
#include "Veltrane/Harmony/screens/ZaveProgressionEditorModel.h"

#include "Common/Json.h"
#include "Common/UuidText.h"
#include "Veltrane/Audio/AudioEngineReadout.h"
#include "Veltrane/Harmony/ZaveProgression.h"
#include "Veltrane/Session/CoreSlice.h"
#include "Veltrane/Session/ZaveSession.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// The step lengths on offer, in bars. lengthTitles(), lengthIndex() and chooseLength() share this
// order. Each value is exact in binary, which lets lengthIndex() compare with ==.
constexpr std::array<double, 5> kLengths{0.5, 1, 2, 4, 8};
const QString kArrow = QStringLiteral(" → ");

// Brings a number from the page into 0 to last before the cast, so 9 with a last value of 2 gives
// 2 and -1 gives 0. Callers must pass the highest enumerator, so one added behind it has to be
// named at the calls too.
template <typename E>
E clampedEnum(int value, E last) {
    return E(std::clamp(value, 0, int(last)));
}

// Accepts pitch classes outside 0 to 11 and wraps them first: -2 becomes 10.
QString noteName(int pc) { return ZaveHarmony::noteName(((pc % 12) + 12) % 12); }

} // namespace

// The role names fix the column order, and refreshCells() fills its rows by position, so the two
// lists have to change together. The list model is a child of this object and is deleted with it.
ZaveProgressionEditorModel::ZaveProgressionEditorModel(QObject* parent)
    : SessionViewModel(parent),
      m_cells(new KeyedListModel({"key", "label", "barLabel", "selected", "playing", "accessibleName", "accessibleValue"},
                                 this)) {}

void ZaveProgressionEditorModel::follow(ZaveSession* s) {
    if (s) {
        for (auto signal : {&ZaveSession::compositionChanged, &ZaveSession::progressionPreviewChanged,
                            &ZaveSession::progressionUndoChanged,
                            &ZaveSession::droneSourceOverrideChanged, &ZaveSession::droneProgressionActiveChanged})
            connect(s, signal, this, &ZaveProgressionEditorModel::sessionChanged);
        // Of the mixer it reads the switches (whether a trial is heard), not the levels.
        coreslice::follow(this, s, coreslice::playingParts, [this] { sessionChanged(); });
        connect(s, &ZaveSession::enginesChanged, this, &ZaveProgressionEditorModel::engineChanged);
    }
    // Forgetting the last step makes the sessionChanged() call below take the any-chord choices
    // from the new session's selected step, even if its id was seen before.
    m_syncedStepID = QUuid();
    sessionChanged();
}

void ZaveProgressionEditorModel::sessionChanged() {
    // A new step selected (or put in place) brings the any-chord choices to it.
    const auto step = selected();
    // Only a different id triggers this. Other edits to the same step, such as a new length, leave
    // a root and quality the user is still trying out as they are.
    if (step && step->id != m_syncedStepID)
        syncSelection();
    // A removed chord can leave the popover pointing past the end of the list, so it is closed; -1
    // means closed.
    if (m_editingChordIndex >= stepCount())
        m_editingChordIndex = -1;
    refreshCells();
    m_shownRunning = transportRunning();
    emit changed();
}

// The cells are refreshed at each engine report because the playing mark moves with it. The wider
// changed signal goes out only when the transport starts or stops, since texts such as tryTitle()
// depend on that and not on the step.
void ZaveProgressionEditorModel::engineChanged() {
    refreshCells();
    if (transportRunning() != m_shownRunning) {
        m_shownRunning = transportRunning();
        emit changed();
    }
}

const ZaveHarmony* ZaveProgressionEditorModel::harmony() const {
    return session() ? &session()->composition().harmony : nullptr;
}

// Returns a copy, so changes to it reach the session only when it is handed back. It is empty when
// there is no session or the stored index lies outside the steps, and the methods here rely on
// that test before they use the index.
std::optional<ZaveProgressionStep> ZaveProgressionEditorModel::selected() const {
    const ZaveHarmony* h = harmony();
    if (!h || h->selectedStep < 0 || std::size_t(h->selectedStep) >= h->progressionSteps.size())
        return std::nullopt;
    return h->progressionSteps[std::size_t(h->selectedStep)];
}

void ZaveProgressionEditorModel::syncSelection() {
    const ZaveHarmony* h = harmony();
    const auto step = selected();
    if (!h || !step)
        return;
    m_syncedStepID = step->id;
    // The step's first pitch class is taken as its root; a step without notes falls back to the
    // key. The quality is then looked up from the notes, so a chord made by degree or colour also
    // gets a root and quality to start from.
    const std::vector<int> pcs = h->stepSpec(h->selectedStep).pcs;
    m_anyRoot = pcs.empty() ? h->keyPc : pcs.front();
    m_quality = matchingQuality(m_anyRoot, pcs);
}

// Compares sets of wrapped pitch classes, so the order of the notes and octave doubles make no
// difference. With root 9, an entry with intervals 0, 3 and 7 forms 9, 0 and 4, and matches a
// chord holding just those three. The first match in table order wins.
ZaveProgressionQuality ZaveProgressionEditorModel::matchingQuality(int root, const std::vector<int>& pcs) {
    std::set<int> wanted;
    for (int pc : pcs)
        wanted.insert(((pc % 12) + 12) % 12);
    for (const auto& entry : common::json::EnumTable<ZaveProgressionQuality>::entries) {
        std::set<int> formed;
        for (int interval : progressionquality::intervals(entry.value))
            formed.insert(((root + interval) % 12 + 12) % 12);
        if (formed == wanted)
            return entry.value;
    }
    // A chord that no entry forms exactly is shown as major, so the quality is a starting point
    // and not proof of what the step holds.
    return ZaveProgressionQuality::major;
}

// ---- Labels ----

QString ZaveProgressionEditorModel::barLabel(double bars) {
    if (bars == 0.5)
        return QStringLiteral("½ bar");
    if (bars == 1)
        return QStringLiteral("1 bar");
    return QString::number(qint64(bars)) + QStringLiteral(" bars");
}

QString ZaveProgressionEditorModel::timingFeelLabel(std::optional<double> milliseconds) {
    const double value = milliseconds.value_or(0);
    // Cuts towards zero, so -0.7 reads "On the beat" and -12.9 reads "12 ms ahead". Infinite and
    // NaN values are turned to 0 first, because casting them to an integer is undefined.
    const qint64 whole = std::isfinite(value) ? qint64(std::trunc(value)) : 0;
    if (whole == 0)
        return QStringLiteral("On the beat");
    if (whole < 0)
        return QString::number(-whole) + QStringLiteral(" ms ahead");
    return QString::number(whole) + QStringLiteral(" ms behind");
}

QStringList ZaveProgressionEditorModel::noteNames() {
    QStringList out;
    for (const QString& name : ZaveHarmony::notes())
        out << name;
    return out;
}

// Titles come in table order, while setQuality() and chooseQuality() treat a number as the
// enumerator's value. An index into this list names the right quality only while the table follows
// the enumerators' values.
QStringList ZaveProgressionEditorModel::qualityTitles() {
    QStringList out;
    for (const auto& entry : common::json::EnumTable<ZaveProgressionQuality>::entries)
        out << QString::fromUtf8(entry.raw);
    return out;
}

QStringList ZaveProgressionEditorModel::lengthTitles() {
    QStringList out;
    for (double bars : kLengths)
        out << barLabel(bars);
    return out;
}

// The extra entry in front moves each note up by one, which bassChoice() and chooseBass() allow
// for: entry 0 is no bass, entry 1 is pitch class 0.
QStringList ZaveProgressionEditorModel::bassTitles() { return QStringList{QStringLiteral("Use inversion")} + noteNames(); }

QStringList ZaveProgressionEditorModel::familyTitles() {
    return {QStringLiteral("Spacious"), QStringLiteral("Suspended"), QStringLiteral("Lush")};
}

// soundIndex() and chooseSound() cast between an index and the enumerator, so these titles have to
// stay in the enumerators' order.
QStringList ZaveProgressionEditorModel::soundTitles() {
    return {QStringLiteral("Drone"), QStringLiteral("Keys"), QStringLiteral("Both"), QStringLiteral("Off")};
}

QStringList ZaveProgressionEditorModel::colorCategories() {
    return {QStringLiteral("Borrow"), QStringLiteral("Substitute"), QStringLiteral("Lead")};
}

// ---- The chord cells ----

bool ZaveProgressionEditorModel::transportRunning() const {
    return session() && session()->isTransportRunning();
}

// Rebuilds all rows and hands them to the list model under the step ids, so a row keeps its key
// when chords move. Without a session the list handed over is empty, which clears the cells.
void ZaveProgressionEditorModel::refreshCells() {
    std::vector<KeyedListModel::Row> rows;
    const ZaveHarmony* h = harmony();
    if (h) {
        std::optional<int> sounding;
        if (transportRunning())
            if (const AudioEngineReadout* engine = session()->engineState())
                sounding = engine->soundingProgressionStep();
        for (int i = 0; i < int(h->progressionSteps.size()); ++i) {
            const QString label = h->stepChord(i).label;
            const QString bars = barLabel(h->progressionSteps[std::size_t(i)].duration);
            const bool isSelected = i == h->selectedStep;
            // An empty optional equals no index, so no cell is marked as playing while the
            // transport is stopped or no step is reported.
            const bool playing = sounding == i;
            QStringList value{bars};
            if (isSelected)
                value << QStringLiteral("Selected for editing");
            if (playing)
                value << QStringLiteral("Playing");
            const QString key = h->progressionSteps[std::size_t(i)].id.toString(QUuid::WithoutBraces);
            rows.push_back({key, {key, label, bars, isSelected, playing,
                                  QStringLiteral("Chord %1, %2").arg(i + 1).arg(label), value.join(QStringLiteral(", "))}});
        }
    }
    m_cells->apply(std::move(rows));
}

int ZaveProgressionEditorModel::stepCount() const {
    return harmony() ? int(harmony()->progressionSteps.size()) : 0;
}

int ZaveProgressionEditorModel::selectedStep() const { return harmony() ? harmony()->selectedStep : 0; }

QString ZaveProgressionEditorModel::editingText() const {
    if (!selected())
        return {};
    return QStringLiteral("Editing chord %1 · %2").arg(selectedStep() + 1).arg(harmony()->stepChord(selectedStep()).label);
}

QString ZaveProgressionEditorModel::borrowedNotice() const {
    const ZaveHarmony* h = harmony();
    // The notice belongs to the in-key choices, so it stays empty while any chord may be picked.
    // It judges the root alone: a chord on a scale note passes even if its other notes lie outside
    // the key.
    if (m_anyChord || !h || !selected())
        return {};
    const std::vector<int> pcs = h->stepSpec(h->selectedStep).pcs;
    if (pcs.empty())
        return {};
    const int root = ((pcs.front() % 12) + 12) % 12;
    const std::vector<int> scale = h->scale();
    if (std::find(scale.begin(), scale.end(), root) != scale.end())
        return {};
    return QStringLiteral("Selected %1 is outside %2 %3.")
        .arg(noteName(root), noteName(h->keyPc),
             h->palette == ZaveHarmonyPalette::minor ? QStringLiteral("minor") : QStringLiteral("major"));
}

// ---- The popover and the voicing ----

QString ZaveProgressionEditorModel::popoverTitle() const {
    const ZaveHarmony* h = harmony();
    // Checks the index again, since this may be read after the steps have changed and before
    // sessionChanged() has closed the popover.
    if (!h || m_editingChordIndex < 0 || m_editingChordIndex >= stepCount())
        return {};
    return QStringLiteral("Chord %1 · %2").arg(m_editingChordIndex + 1).arg(h->stepChord(m_editingChordIndex).label);
}

int ZaveProgressionEditorModel::rootIndex() const {
    const ZaveHarmony* h = harmony();
    if (!h)
        return 0;
    // The chord open in the popover comes before the selected step; chooseRoot() and
    // chooseQuality() choose their target the same way.
    const int index = m_editingChordIndex >= 0 ? m_editingChordIndex : h->selectedStep;
    const std::vector<int> pcs = h->stepSpec(index).pcs;
    return (((pcs.empty() ? h->keyPc : pcs.front()) % 12) + 12) % 12;
}

int ZaveProgressionEditorModel::spacingIndex() const {
    const auto step = selected();
    return step && step->voicingSpacing == ZaveChordSpacing::open ? 1 : 0;
}

int ZaveProgressionEditorModel::inversion() const { return selected() ? selected()->bassIndex : 0; }

int ZaveProgressionEditorModel::inversionMax() const {
    if (!selected())
        return 0;
    const int count = int(harmony()->stepSpec(selectedStep()).pcs.size());
    // Three notes allow inversions 0 to 2. Larger chords stop at 5, so seven notes give 5 and not
    // 6.
    return count == 0 ? 0 : std::min(count - 1, 5);
}

int ZaveProgressionEditorModel::lengthIndex() const {
    const auto step = selected();
    if (!step)
        return -1;
    const auto it = std::find(kLengths.begin(), kLengths.end(), step->duration);
    // A length that is not on offer gives -1, so no entry is marked instead of the nearest one.
    return it == kLengths.end() ? -1 : int(it - kLengths.begin());
}

int ZaveProgressionEditorModel::bassChoice() const {
    const auto step = selected();
    // 0 means the bass follows the inversion; a pitch class is moved up by one, so 11 gives 12.
    // chooseBass() takes the one off again.
    return step && step->bassPitchClass ? *step->bassPitchClass + 1 : 0;
}

// ---- Suggestions ----

void ZaveProgressionEditorModel::setAnyChord(bool any) {
    if (any == m_anyChord)
        return;
    m_anyChord = any;
    emit changed();
}

// The root is kept as given. proposed() is where a value outside 0 to 11 is turned down, which
// leaves nothing to try or use.
void ZaveProgressionEditorModel::setAnyRoot(int root) {
    m_anyRoot = root;
    emit changed();
}

void ZaveProgressionEditorModel::setQuality(int quality) {
    m_quality = clampedEnum(quality, ZaveProgressionQuality::diminished7);
    emit changed();
}

void ZaveProgressionEditorModel::setBrowseLevel(int level) {
    m_browseLevel = clampedEnum(level, ZaveChordLevel::open);
    emit changed();
}

void ZaveProgressionEditorModel::setBrowseFamily(int family) {
    m_browseFamily = clampedEnum(family, ZaveOpenFamily::lush);
    emit changed();
}

QStringList ZaveProgressionEditorModel::inKeyLabels() const {
    QStringList out;
    if (!harmony())
        return out;
    // The browse level and family are set on a copy, so looking through the chords of the key does
    // not alter the session's own chord layer.
    ZaveHarmony draft = *harmony();
    draft.chordLevel = m_browseLevel;
    draft.openFamily = m_browseFamily;
    for (int degree = 0; degree < 7; ++degree)
        out << draft.chord(degree).label;
    return out;
}

std::optional<ZaveProgressionStep> ZaveProgressionEditorModel::proposed() const {
    const auto step = selected();
    if (!step || m_anyRoot < 0 || m_anyRoot > 11)
        return std::nullopt;
    // The proposal carries the selected step's id, so using or trying it replaces that step and
    // does not add one.
    return harmony()->independentStep(step->id, m_anyRoot, m_quality);
}

QString ZaveProgressionEditorModel::proposedLabel() const {
    return noteName(m_anyRoot) + progressionquality::suffix(m_quality);
}

QString ZaveProgressionEditorModel::tryTitle() const {
    return transportRunning() ? QStringLiteral("Try in loop") : QStringLiteral("Hear chord");
}

// Tells whether a trial in the loop would be heard: at least one enabled, unmuted layer must play
// the progression. A drone layer counts only when the drone follows the progression.
bool ZaveProgressionEditorModel::canTry() const {
    if (!transportRunning())
        return false;
    const bool droneFollows = harmony()->droneFollowsProgression == true;
    for (const VTAudioLayer& layer : session()->core().mixer.layers) {
        const bool counts = layer.kind == VTLayerKind::progression || (layer.kind == VTLayerKind::drone && droneFollows);
        if (counts && layer.enabled && !layer.muted)
            return true;
    }
    return false;
}

bool ZaveProgressionEditorModel::tryEnabled() const {
    // With the transport stopped the chord is played straight away, so the mixer layers matter
    // only while it runs.
    return proposed().has_value() && (!transportRunning() || canTry());
}

bool ZaveProgressionEditorModel::showsTryHint() const { return transportRunning() && !canTry(); }

bool ZaveProgressionEditorModel::trialVisible() const {
    // A trial is shown only while it still applies to the current harmony, so one made for a
    // progression that has since changed can drop out of sight. The session test comes first
    // because harmony() is null without one.
    return session() && session()->progressionPreview() && session()->progressionPreview()->isApplicable(*harmony());
}

QString ZaveProgressionEditorModel::trialText() const {
    if (!trialVisible())
        return {};
    // The replacement is put into a copy to get the chord's label as it would be in place; the
    // session's progression keeps the old step until the trial is kept.
    ZaveHarmony tried = *harmony();
    tried.replaceProgressionStep(session()->progressionPreview()->replacement);
    return QStringLiteral("Trying %1 when chord %2 next plays · not saved")
        .arg(tried.stepChord(tried.selectedStep).label)
        .arg(tried.selectedStep + 1);
}

// ---- Colour chords ----

void ZaveProgressionEditorModel::setColorCategory(const QString& category) {
    m_colorCategory = category;
    emit changed();
}

QVariantList ZaveProgressionEditorModel::colorSuggestions() const {
    QVariantList out;
    if (!harmony())
        return out;
    // The list depends on the category and the selected step. hearColor() and useColor() build it
    // again from the same two values, so an index from this list fits theirs while neither has
    // changed.
    for (const ZaveHarmonySuggestion& s : harmony()->colorSuggestions(m_colorCategory, selectedStep()))
        out << QVariantMap{{QStringLiteral("label"), s.label},
                           {QStringLiteral("origin"), s.origin},
                           {QStringLiteral("detail"), s.detail}};
    return out;
}

// ---- Whole-progression style ----

void ZaveProgressionEditorModel::setWholeLevel(int level) {
    m_wholeLevel = clampedEnum(level, ZaveChordLevel::open);
    emit changed();
}

void ZaveProgressionEditorModel::setWholeFamily(int family) {
    m_wholeFamily = clampedEnum(family, ZaveOpenFamily::lush);
    emit changed();
}

QStringList ZaveProgressionEditorModel::wholePreview() const {
    QStringList out;
    if (!harmony())
        return out;
    // Uses the same level and family that applyStyle() sends, on a copy, so the labels can be
    // shown before anything is changed.
    ZaveHarmony styled = *harmony();
    styled.progressionSteps = harmony()->styledProgression(m_wholeLevel, m_wholeFamily);
    for (int i = 0; i < int(styled.progressionSteps.size()); ++i)
        out << styled.stepChord(i).label;
    return out;
}

QString ZaveProgressionEditorModel::wholePreviewText() const { return wholePreview().join(kArrow); }

bool ZaveProgressionEditorModel::undoVisible() const {
    if (!session() || !session()->progressionUndo())
        return false;
    const ZaveProgressionUndo& undo = *session()->progressionUndo();
    // Undo is offered only while the key and the steps are just as the style left them. One later
    // edit to a chord hides it, so undoing cannot throw that edit away.
    return undo.key == harmony()->keyPc && undo.after == harmony()->progressionSteps;
}

// ---- Sound and feel ----

int ZaveProgressionEditorModel::soundIndex() const { return session() ? int(session()->progressionSound()) : 0; }

int ZaveProgressionEditorModel::pluckIndex() const {
    return session() && session()->composition().progressionPluckIsStrummed == true ? 1 : 0;
}

double ZaveProgressionEditorModel::feelMilliseconds() const {
    return session() ? session()->composition().harmonyFeelMilliseconds.value_or(0) : 0;
}

QString ZaveProgressionEditorModel::timingFeelLabel() const {
    return timingFeelLabel(session() ? session()->composition().harmonyFeelMilliseconds : std::nullopt);
}

// ---- Actions ----

void ZaveProgressionEditorModel::addChord() {
    const auto step = selected();
    if (!step || !canAdd())
        return;
    ZaveProgressionStep copy = *step;
    // The copy needs its own id: ids are the keys of the cells and tell sessionChanged() that
    // another step is selected.
    copy.id = common::uuids::make();
    // The step is captured by reference, which relies on the edit running before this method
    // returns. The new chord goes to the end and becomes the selected one.
    session()->editComposition([&copy](ZaveComposition& c) {
        c.harmony.progressionSteps.push_back(copy);
        c.harmony.selectedStep = int(c.harmony.progressionSteps.size()) - 1;
    });
}

void ZaveProgressionEditorModel::rotateChords() {
    if (!session())
        return;
    // The setup is saved before the edit so that it holds the order from before the rotation;
    // after it, the old order would be gone. removeSelectedChord() follows the same sequence.
    session()->saveSetup(QStringLiteral("Before reordering progression"));
    session()->editComposition([](ZaveComposition& c) { c.harmony.rotateProgression(); });
}

void ZaveProgressionEditorModel::removeSelectedChord() {
    if (!session() || !canRemove())
        return;
    session()->saveSetup(QStringLiteral("Before removing progression chord"));
    session()->editComposition([](ZaveComposition& c) {
        ZaveHarmony& h = c.harmony;
        if (h.selectedStep < 0 || std::size_t(h.selectedStep) >= h.progressionSteps.size())
            return;
        h.progressionSteps.erase(h.progressionSteps.begin() + h.selectedStep);
        // The selection stays at the same position, which now holds the next chord, or moves back
        // when the last one went: removing index 3 of four steps gives min(3, 2) = 2.
        h.selectedStep = std::min(h.selectedStep, int(h.progressionSteps.size()) - 1);
    });
}

void ZaveProgressionEditorModel::selectStep(int index) {
    if (!session())
        return;
    session()->editComposition([index](ZaveComposition& c) { c.harmony.selectedStep = index; });
}

void ZaveProgressionEditorModel::tapCell(int index) {
    if (!session() || index < 0 || index >= stepCount())
        return;
    // The step has to be selected first, because syncSelection() reads the selected step. The
    // direct sync is needed for a tap on the step already selected: its id has not changed, so
    // sessionChanged() would keep the old any-chord choices.
    selectStep(index);
    syncSelection();
    m_editingChordIndex = index;
    emit changed();
}

void ZaveProgressionEditorModel::closePopover() {
    m_editingChordIndex = -1;
    emit changed();
}

// Shared path for the small edits: the change is made on a copy of the selected step, and the
// whole step is then handed to the session. Nothing happens when no step is selected.
void ZaveProgressionEditorModel::writeSelected(const std::function<void(ZaveProgressionStep&)>& change) {
    auto step = selected();
    if (!step)
        return;
    change(*step);
    session()->useProgressionStep(*step);
}

void ZaveProgressionEditorModel::chooseRoot(int root) {
    const ZaveHarmony* h = harmony();
    const int index = m_editingChordIndex >= 0 ? m_editingChordIndex : selectedStep();
    if (!h || index < 0 || index >= stepCount())
        return;
    // Builds a step from the new root and the current quality under the id of the chord being
    // edited. An empty result leaves the progression as it is.
    const auto step = h->independentStep(h->progressionSteps[std::size_t(index)].id, root, m_quality);
    if (!step)
        return;
    session()->useProgressionStep(*step);
    // The edited step goes in under its own id, so sessionChanged() does not see a new step. The
    // any-chord root and quality are therefore brought up to date here.
    syncSelection();
    emit changed();
}

void ZaveProgressionEditorModel::chooseQuality(int quality) {
    // The quality is kept even when there is no chord to change, so it still serves the next
    // proposal. When there is one, rootIndex() supplies its present root and only the quality
    // differs.
    m_quality = clampedEnum(quality, ZaveProgressionQuality::diminished7);
    const ZaveHarmony* h = harmony();
    const int index = m_editingChordIndex >= 0 ? m_editingChordIndex : selectedStep();
    if (h && index >= 0 && index < stepCount())
        if (const auto step = h->independentStep(h->progressionSteps[std::size_t(index)].id, rootIndex(), m_quality))
            session()->useProgressionStep(*step);
    emit changed();
}

void ZaveProgressionEditorModel::chooseSpacing(int index) {
    writeSelected([index](ZaveProgressionStep& s) { s.voicingSpacing = index == 1 ? ZaveChordSpacing::open : ZaveChordSpacing::close; });
}

void ZaveProgressionEditorModel::chooseInversion(int value) {
    writeSelected([value](ZaveProgressionStep& s) {
        s.bassIndex = value;
        // Inversion and fixed bass exclude each other: choosing an inversion drops the bass note,
        // and chooseBass() sets the inversion to 0 when it fixes a note.
        s.bassPitchClass.reset();
    });
}

void ZaveProgressionEditorModel::chooseLength(int index) {
    if (index < 0 || index >= int(kLengths.size()))
        return;
    writeSelected([index](ZaveProgressionStep& s) { s.duration = kLengths[std::size_t(index)]; });
}

void ZaveProgressionEditorModel::chooseBass(int choice) {
    if (choice < 0 || choice > 12)
        return;
    writeSelected([choice](ZaveProgressionStep& s) {
        // "Use inversion" only removes the fixed note and returns before the inversion is touched.
        // Any other choice is one above its pitch class, so 8 stores 7.
        if (choice == 0) {
            s.bassPitchClass.reset();
            return;
        }
        s.bassPitchClass = choice - 1;
        s.bassIndex = 0;
    });
}

void ZaveProgressionEditorModel::chooseInKey(int degree) {
    const auto step = selected();
    if (!step || degree < 0 || degree > 6)
        return;
    ZaveProgressionStep s = *step;
    s.degree = degree;
    // The palette, level and family are written into the step itself, so it carries the values it
    // was chosen with and not just a degree.
    s.paletteOverride = harmony()->palette;
    s.levelOverride = m_browseLevel;
    s.familyOverride = m_browseFamily;
    // The colour fields are emptied so the step no longer holds the data of a borrowed or
    // substitute chord next to its new degree. Fields not named here, such as the duration, carry
    // over from the old step.
    s.color.reset();
    s.colorAnchorKey.reset();
    s.colorContext.reset();
    s.colorOrigin.reset();
    s.colorDetail.reset();
    s.bassIndex = 0;
    session()->useProgressionStep(s);
}

void ZaveProgressionEditorModel::tryOrHear() {
    const auto step = proposed();
    if (!step)
        return;
    // The transport is read again: the label shown may be a moment old.
    if (session()->isTransportRunning()) {
        session()->tryProgressionStep(*step);
        return;
    }
    // With the transport stopped the chord is built in a copy of the harmony and played from
    // there, so hearing it changes nothing in the session.
    ZaveHarmony heard = *harmony();
    heard.replaceProgressionStep(*step);
    session()->hearChord(heard.stepChord(heard.selectedStep).notes, false, false);
}

void ZaveProgressionEditorModel::useChord() {
    if (const auto step = proposed())
        session()->useProgressionStep(*step);
}

void ZaveProgressionEditorModel::keepTrial() {
    if (session())
        session()->keepProgressionPreview();
}

void ZaveProgressionEditorModel::revertTrial() {
    if (session())
        session()->revertProgressionPreview();
}

void ZaveProgressionEditorModel::hearColor(int index) {
    if (!harmony())
        return;
    // The suggestions are computed again instead of being stored, so the index is tested against
    // the present list, which may be shorter than the one shown.
    const auto suggestions = harmony()->colorSuggestions(m_colorCategory, selectedStep());
    if (index >= 0 && index < int(suggestions.size()))
        session()->hearHarmonyColor(suggestions[std::size_t(index)]);
}

void ZaveProgressionEditorModel::useColor(int index) {
    if (!harmony())
        return;
    const int s = selectedStep();
    const auto suggestions = harmony()->colorSuggestions(m_colorCategory, s);
    if (index < 0 || index >= int(suggestions.size()) || s < 0 || s >= stepCount())
        return;
    // The suggestion is applied to a copy and the chords are pinned there. Only step s is taken
    // out of it, so whatever applying or pinning did to the other steps stays behind in the copy.
    ZaveHarmony copy = *harmony();
    suggestions[std::size_t(index)].applying(copy, s);
    copy.pinProgressionChords();
    const ZaveProgressionStep step = copy.progressionSteps[std::size_t(s)];
    // A trial still waiting is dropped before the colour chord is written, so it is not left on
    // offer over the new step.
    session()->setProgressionPreview(std::nullopt);
    session()->editComposition([&step](ZaveComposition& c) { c.harmony.replaceProgressionStep(step); });
}

void ZaveProgressionEditorModel::applyStyle() {
    if (session())
        session()->styleProgression(m_wholeLevel, m_wholeFamily);
}

void ZaveProgressionEditorModel::undoStyle() {
    if (session())
        session()->undoProgressionStyle();
}

void ZaveProgressionEditorModel::chooseSound(int index) {
    // The bound uses off as the last enumerator; a number past it is ignored and not clamped,
    // unlike the style choices above.
    if (session() && index >= 0 && index <= int(ZaveProgressionSound::off))
        session()->chooseProgressionSound(ZaveProgressionSound(index));
}

void ZaveProgressionEditorModel::choosePluck(int index) {
    // Index 1 means strummed and any other index means not, the reverse of pluckIndex().
    if (session())
        session()->editComposition([index](ZaveComposition& c) { c.progressionPluckIsStrummed = index == 1; });
}

void ZaveProgressionEditorModel::setFeel(double milliseconds) {
    if (session())
        session()->editComposition([milliseconds](ZaveComposition& c) { c.harmonyFeelMilliseconds = milliseconds; });
}

void ZaveProgressionEditorModel::togglePlay() {
    if (!session())
        return;
    // Asks the session for the transport state at the moment of the tap and not the last state
    // shown, so a stale button still does the opposite of what is happening now.
    if (session()->isTransportRunning())
        session()->stop();
    else
        session()->play(false);
}
