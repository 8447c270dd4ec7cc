/*
 * Runs the mode study of one practice run: the mode and home note being explored, the notes to
 * hear, and the link between the study and the session's drone. The study is read afresh from the
 * practice journal, and edits go through change, which stores them and, while linked, carries the
 * new harmony into the composition. Connecting the drone goes from askToConnect through
 * confirmConnect to activateDrone, then finishLink, which waits for a backup setup to be saved,
 * and applyLink. m_requestID, m_preparingDrone and m_linkedHarmony tie these steps together.
 */
#include "Veltrane/Practice/screens/ZavePracticeModeModel.h"

#include "Veltrane/Session/CoreSlice.h"
#include "Veltrane/Session/ZaveSession.h"

#include <QGuiApplication>

#include <algorithm>

namespace {

const QString droneConnected = QStringLiteral("Drone connected. Your previous setup is saved; press Start drone when ready.");
const QString setupNotSaved = QStringLiteral("The setup has not saved. Retry storage above; the backing has not changed.");

// Adding 12 lifts a negative remainder: -1 gives 11, and 14 gives 2.
int pitchClass(int value) { return ((value % 12) + 12) % 12; }

QString modePrompt(ZavePracticeMode mode) {
    switch (mode) {
    case ZavePracticeMode::ionian:
        return QStringLiteral("Let the seventh approach home. Does it want to resolve, or can you let it hang?");
    case ZavePracticeMode::dorian:
        return QStringLiteral("Listen to the natural sixth against the minor third. What changes when you linger there?");
    case ZavePracticeMode::phrygian:
        return QStringLiteral("Place the lowered second beside home. Hear that small distance before naming it.");
    case ZavePracticeMode::lydian:
        return QStringLiteral("Linger on the raised fourth, then return home. What happens to the sense of space?");
    case ZavePracticeMode::mixolydian:
        return QStringLiteral("Listen to the lowered seventh over a major third. Where does your phrase want to go?");
    case ZavePracticeMode::aeolian:
        return QStringLiteral("Hear the minor third and lowered sixth against home. Give each note zave to speak.");
    case ZavePracticeMode::locrian:
        return QStringLiteral("Hear the lowered second and lowered fifth. A single-note drone leaves zave for their tension.");
    }
    return {};
}

} // namespace

ZavePracticeModeModel::ZavePracticeModeModel(QObject* parent) : SessionViewModel(parent) {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Leaving the foreground abandons a link request under way.
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            // A new token no longer equals the one in the waiting LinkRequest, so finishLink
            // stops. Even a brief loss of focus counts here, while sceneActive refuses only the
            // hidden and suspended states.
            if (state != Qt::ApplicationActive)
                m_requestID = QUuid::createUuid();
        });
    }
}

QString ZavePracticeModeModel::runID() const { return m_runID.isNull() ? QString() : m_runID.toString(QUuid::WithoutBraces); }

void ZavePracticeModeModel::setRunID(const QString& id) {
    const QUuid parsed = QUuid::fromString(id);
    if (parsed == m_runID)
        return;
    m_runID = parsed;
    emit runIDChanged();
    emit changed();
}

void ZavePracticeModeModel::setIdeaID(const QString& id) {
    const std::optional<QString> idea = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    if (idea == m_ideaID)
        return;
    m_ideaID = idea;
    emit runIDChanged();
    emit changed();
}

void ZavePracticeModeModel::follow(ZaveSession* s) {
    if (s) {
        // The getters compute from the session when read, so passing its signals on as changed is
        // enough. A getter that starts to read other session state needs that state's signal here
        // as well.
        for (auto signal : {&ZaveSession::practiceJournalChanged, &ZaveSession::compositionChanged,
                            &ZaveSession::savedSetupsChanged, &ZaveSession::didLoadChanged,
                            &ZaveSession::storageStateChanged, &ZaveSession::enginesChanged,
                            &ZaveSession::standaloneSoundChanged})
            connect(s, signal, this, &ZavePracticeModeModel::changed);
        coreslice::follow(this, s, coreslice::position | coreslice::keyboard, [this] { emit changed(); });
    }
    emit changed();
}

// Until the run has a stored study, this returns an initial one worked out from the idea and the
// current harmony, so it can shift when the harmony does. appeared ends that by storing it.
ZavePracticeModeStudy ZavePracticeModeModel::study() const {
    if (!session())
        return {};
    for (const ZavePracticeRun& run : session()->practiceJournal().sessions)
        if (run.id == m_runID && run.modeStudy)
            return *run.modeStudy;
    return ZavePracticeModeStudy::initial(m_ideaID, session()->composition().harmony);
}

bool ZavePracticeModeModel::sectionEnabled() const {
    return session() && session()->didLoad() && session()->storageState() != ZaveSession::StorageState::recoveryRequired;
}

QString ZavePracticeModeModel::title() const { return study().title(); }

QStringList ZavePracticeModeModel::tonicChoices() const {
    QStringList names;
    ZavePracticeModeStudy probe = study();
    for (int p = 0; p < 12; ++p) {
        probe.tonic = p;
        names.append(probe.noteNames().front());
    }
    return names;
}

int ZavePracticeModeModel::tonic() const { return study().tonic; }

QStringList ZavePracticeModeModel::modeChoices() const {
    QStringList names;
    for (ZavePracticeMode mode : practicemode::allCases)
        names.append(practicemode::rawValue(mode));
    return names;
}

int ZavePracticeModeModel::modeIndex() const { return practicemode::position(study().mode); }

QStringList ZavePracticeModeModel::comparisonChoices() const {
    QStringList names;
    for (ZaveModeComparison comparison : practicemode::allComparisons)
        names.append(practicemode::rawValue(comparison));
    return names;
}

// chooseComparison maps a row back through allComparisons, so sameParent has to stand at row 1
// there.
int ZavePracticeModeModel::comparisonIndex() const { return sameParent() ? 1 : 0; }
bool ZavePracticeModeModel::sameParent() const { return study().comparison == ZaveModeComparison::sameParent; }

QString ZavePracticeModeModel::explanation() const {
    return sameParent() ? QStringLiteral("Keep one major-scale collection; hear a different note become home.")
                        : QStringLiteral("Keep the home note; hear which notes change around it.");
}

QStringList ZavePracticeModeModel::parentChoices() const {
    QStringList names;
    for (const QString& name : ZaveHarmony::notes())
        names.append(name + QStringLiteral(" major"));
    return names;
}

int ZavePracticeModeModel::parentIndex() const { return study().parentRoot(); }
QString ZavePracticeModeModel::prompt() const { return modePrompt(study().mode); }
bool ZavePracticeModeModel::showsNotes() const { return study().showsNotes; }
bool ZavePracticeModeModel::showsTheory() const { return study().showsTheory; }

QVariantList ZavePracticeModeModel::notePads() const {
    const ZavePracticeModeStudy s = study();
    const auto names = s.noteNames();
    const auto& degrees = practicemode::degrees(s.mode);
    QVariantList pads;
    for (size_t i = 0; i < names.size(); ++i) {
        QVariantMap pad;
        pad[QStringLiteral("name")] = names[i];
        pad[QStringLiteral("degree")] = degrees[i];
        pads.append(pad);
    }
    return pads;
}

QString ZavePracticeModeModel::formula() const {
    QStringList parts;
    for (const QString& degree : practicemode::degrees(study().mode))
        parts.append(degree);
    return parts.join(QStringLiteral(" · "));
}

QString ZavePracticeModeModel::parentText() const {
    const ZavePracticeModeStudy s = study();
    return QStringLiteral("Same notes as ") + ZaveHarmony::notes()[size_t(s.parentRoot())] + QStringLiteral(" major, with ") +
           s.noteNames().front() + QStringLiteral(" as the center.");
}

// sectionEnabled comes first because it proves there is a session before the recorder is reached.
// The last condition keeps sounds from starting while a link waits for its save.
bool ZavePracticeModeModel::canHear() const {
    return sectionEnabled() && !session()->recorder()->isBusy() && !session()->core().microphoneActive &&
           !m_preparingDrone;
}

// The harmony must equal the one remembered at linking or at the last linked edit, and still fit
// the study. A different harmony set elsewhere therefore makes this false, and later choices stop
// rewriting the composition.
bool ZavePracticeModeModel::linked() const {
    if (!session() || !m_linkedHarmony)
        return false;
    const ZaveHarmony& harmony = session()->composition().harmony;
    return *m_linkedHarmony == harmony && study().matchesDrone(harmony);
}

int ZavePracticeModeModel::droneKindIndex() const { return study().singleNoteDrone() ? 0 : 1; }

QString ZavePracticeModeModel::droneDescription() const {
    const ZavePracticeModeStudy s = study();
    if (s.singleNoteDrone())
        return s.noteNames().front() + QStringLiteral(" · single note");
    if (!session())
        return {};
    // The study's drone is applied to a copy of the harmony just to get the chord's label; the
    // composition is not edited.
    const ZaveHarmony drone = s.applyingDrone(session()->composition().harmony);
    return drone.chord(drone.selectedDegree).label + QStringLiteral(" · chord");
}

// Needs no link: a harmony that fits the study is enough, so this can stay true after disconnect.
bool ZavePracticeModeModel::powerShown() const {
    return session() && study().matchesDrone(session()->composition().harmony);
}

bool ZavePracticeModeModel::droneRunning() const {
    if (!session() || !session()->isTransportRunning())
        return false;
    const auto& sound = session()->standaloneSound();
    // With no standalone sound, the transport alone does not tell whether the drone is heard, so
    // the Drone layer's switch decides; a mixer without that layer counts as not running.
    if (!sound) {
        for (const VTAudioLayer& layer : session()->core().mixer.layers)
            if (layer.id == QLatin1String("Drone"))
                return layer.enabled;
        return false;
    }
    return *sound == ZaveSession::StandaloneSound::drone || *sound == ZaveSession::StandaloneSound::both;
}

bool ZavePracticeModeModel::otherBackingShown() const { return !powerShown() && droneRunning(); }

bool ZavePracticeModeModel::restoreShown() const {
    if (!session())
        return false;
    const auto prior = study().priorSetupID;
    if (!prior)
        return false;
    // The study keeps only the id of its earlier setup, so the setup itself must still be in the
    // list before restoring is offered.
    const auto& setups = session()->savedSetups();
    return std::any_of(setups.begin(), setups.end(), [&](const ZaveSavedSetup& s) { return s.id == *prior; });
}

// ---- the study's edit path ----

void ZavePracticeModeModel::change(const std::function<void(ZavePracticeModeStudy&)>& edit) {
    if (!sectionEnabled() || m_preparingDrone)
        return;
    // The old study and the link are read before the edit is stored. Afterwards study returns the
    // new choice, and when the drone no longer matches it, linked would be false just when the
    // drone should follow.
    const ZavePracticeModeStudy old = study();
    const bool wasLinked = linked();
    ZavePracticeModeStudy edited = old;
    edit(edited);
    // The range check that chooseTonic relies on, as it passes its argument on unchecked; a value
    // outside 0 to 11 drops the whole edit.
    if (edited.tonic < 0 || edited.tonic > 11)
        return;
    const bool soundChanged =
        edited.mode != old.mode || edited.tonic != old.tonic || edited.singleNoteDrone() != old.singleNoteDrone();
    if (soundChanged)
        session()->stopPreview();
    session()->editPracticeRun(m_runID, [&](ZavePracticeRun& run) { run.modeStudy = edited; });
    if (soundChanged && wasLinked) {
        // The connected drone follows the new choice without restarting.
        session()->editComposition(
            [&](ZaveComposition& composition) { composition.harmony = edited.applyingDrone(composition.harmony); });
        // Remembered again after the edit; with the old value linked would turn false and the next
        // choice would not reach the drone.
        m_linkedHarmony = session()->composition().harmony;
    } else if (!wasLinked) {
        // Clears a remembered harmony that no longer holds, so the link cannot come back by chance
        // when the composition returns to it.
        m_linkedHarmony.reset();
    }
    emit changed();
}

void ZavePracticeModeModel::appeared() {
    if (!session())
        return;
    bool stored = false;
    for (const ZavePracticeRun& run : session()->practiceJournal().sessions)
        if (run.id == m_runID)
            stored = run.modeStudy.has_value();
    // Writing the initial study down keeps later harmony changes from shifting it. study already
    // returns the same values for such a run, so change sees no difference in sound and stops no
    // preview.
    if (!stored) {
        const ZavePracticeModeStudy first = ZavePracticeModeStudy::initial(m_ideaID, session()->composition().harmony);
        change([&](ZavePracticeModeStudy& s) { s = first; });
    }
}

void ZavePracticeModeModel::disappeared() {
    // Abandons a link still waiting for its save; m_preparingDrone is left for finishLink to
    // clear.
    m_requestID = QUuid::createUuid();
    m_linkedHarmony.reset();
    if (session())
        session()->stopPreview();
    emit changed();
}

void ZavePracticeModeModel::chooseTonic(int p) {
    change([&](ZavePracticeModeStudy& s) { s.tonic = p; });
}

void ZavePracticeModeModel::chooseMode(int index) {
    if (index < 0 || index >= int(practicemode::allCases.size()))
        return;
    change([&](ZavePracticeModeStudy& s) { s.select(practicemode::allCases[size_t(index)]); });
}

void ZavePracticeModeModel::chooseComparison(int index) {
    if (index < 0 || index > 1)
        return;
    change([&](ZavePracticeModeStudy& s) { s.comparison = practicemode::allComparisons[size_t(index)]; });
}

void ZavePracticeModeModel::chooseParent(int p) {
    if (p < 0 || p > 11)
        return;
    // The mode stays and the tonic moves. With an offset of 2, parent 11 gives 13, which
    // pitchClass brings back to 1.
    change([&](ZavePracticeModeStudy& s) { s.tonic = pitchClass(p + practicemode::parentOffset(s.mode)); });
}

void ZavePracticeModeModel::setShowsNotes(bool shows) {
    change([&](ZavePracticeModeStudy& s) { s.showsNotes = shows; });
}

void ZavePracticeModeModel::setShowsTheory(bool shows) {
    change([&](ZavePracticeModeStudy& s) { s.showsTheory = shows; });
}

// ---- listening ----

void ZavePracticeModeModel::hearMode() {
    if (canHear())
        hear(study().previewNotes(), true);
}

void ZavePracticeModeModel::hearColor() {
    if (!canHear())
        return;
    const ZavePracticeModeStudy s = study();
    // Tonic 2 puts home at 62; if the color interval is 9, the color note is 71 and the phrase is
    // 62, 71, 62.
    const int home = 60 + s.tonic;
    const int color = home + practicemode::intervals(s.mode)[size_t(practicemode::colorIndex(s.mode))];
    hear({home, color, home}, true);
}

void ZavePracticeModeModel::hearNote(int index) {
    const auto notes = study().previewNotes();
    if (canHear() && index >= 0 && index < 7)
        hear({notes[size_t(index)]}, false);
}

void ZavePracticeModeModel::stopSound() {
    if (session())
        session()->stopPreview();
}

// Uses the session without a check, so callers must have passed canHear first.
void ZavePracticeModeModel::hear(const std::vector<int>& notes, bool sequential) {
    session()->hearChord(notes, sequential, true);
}

// ---- the drone link ----

void ZavePracticeModeModel::chooseDroneKind(int index) {
    if (m_preparingDrone || index < 0 || index > 1)
        return;
    change([&](ZavePracticeModeStudy& s) { s.droneIsSingleNote = index == 0; });
}

// Forgets the link and leaves the drone as it is. The name hides QObject::disconnect inside this
// class, so dropping signal connections here needs the qualified name.
void ZavePracticeModeModel::disconnect() {
    m_linkedHarmony.reset();
    emit changed();
}

void ZavePracticeModeModel::askToConnect() {
    if (!canHear())
        return;
    // The study is copied at the moment of asking; activateDrone refuses if it has changed by the
    // time the student confirms.
    m_pendingDrone = study();
    m_confirmDrone = true;
    emit changed();
}

void ZavePracticeModeModel::confirmConnect() {
    m_confirmDrone = false;
    if (m_pendingDrone)
        activateDrone(*m_pendingDrone);
    emit changed();
}

void ZavePracticeModeModel::cancelConnect() {
    m_confirmDrone = false;
    m_pendingDrone.reset();
    emit changed();
}

void ZavePracticeModeModel::pressPower() {
    if (!session())
        return;
    // Stopping does not ask canHear, so the drone can be silenced even while the recorder is busy.
    if (droneRunning())
        stopStudyDrone();
    else if (canHear())
        session()->playStandalone(ZaveSession::StandaloneSound::drone);
}

void ZavePracticeModeModel::restorePrevious() {
    const auto prior = study().priorSetupID;
    if (!canHear() || !prior)
        return;
    m_linkedHarmony.reset();
    session()->restoreSetup(*prior);
    emit changed();
}

void ZavePracticeModeModel::stopStudyDrone() {
    if (!session())
        return;
    // Without a standalone sound only the Drone layer is switched and the transport is left alone.
    // toggleLayer flips the switch, so this relies on the layer being on, as droneRunning has just
    // shown in pressPower.
    if (!session()->standaloneSound())
        session()->toggleLayer(QStringLiteral("Drone"), &VTAudioLayer::enabled);
    else
        session()->stop();
}

bool ZavePracticeModeModel::sceneActive() const {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return true;
    const Qt::ApplicationState state = QGuiApplication::applicationState();
    return state != Qt::ApplicationHidden && state != Qt::ApplicationSuspended;
}

void ZavePracticeModeModel::activateDrone(const ZavePracticeModeStudy& candidate) {
    if (!canHear() || candidate != study())
        return;
    ZaveSession* s = session();
    LinkRequest request;
    request.token = QUuid::createUuid();
    m_requestID = request.token;
    request.runID = m_runID;
    request.study = candidate;
    // Composition, layers and timeline are copied before the wait, so that finishLink can tell
    // whether the student changed any of them while the setup was being saved.
    request.composition = s->composition();
    request.layers = s->core().mixer.layers;
    request.timeline = s->timeline();
    s->saveSetup(QStringLiteral("Before mode exploration · ") + candidate.title());
    if (s->savedSetups().empty())
        return;
    request.backupID = s->savedSetups().back().id;
    m_preparingDrone = true;
    m_message.reset();
    emit changed();
    finishLink(QPointer<ZavePracticeModeModel>(this), std::move(request));
}

QCoro::Task<> ZavePracticeModeModel::finishLink(QPointer<ZavePracticeModeModel> self, LinkRequest request) {
    QPointer<ZaveSession> s = self ? self->session() : nullptr;
    if (!s)
        co_return;
    co_await s->saveNow();
    if (!self)
        co_return;
    // Cleared before the checks and their early returns. canHear and change both refuse while it
    // is true, so the link could not be applied otherwise, and an abandoned request would leave
    // the page blocked.
    self->m_preparingDrone = false;
    emit self->changed();
    ZaveSession* session = self->session();
    // Anything that moved while the setup was written abandons the link silently.
    if (!session || session != s || self->m_requestID != request.token || !self->sceneActive())
        co_return;
    const auto selected = session->selectedPracticeRun();
    if (!selected || selected->id != request.runID || self->study() != request.study)
        co_return;
    if (session->composition() != request.composition || session->core().mixer.layers != request.layers ||
        session->timeline() != request.timeline || !self->canHear())
        co_return;
    // Comes after the checks for movement, so an abandoned link shows no message. The backing
    // changes only once the backup setup is stored.
    if (session->storageState() != ZaveSession::StorageState::saved) {
        self->m_message = setupNotSaved;
        emit self->changed();
        co_return;
    }
    self->applyLink(request);
}

void ZavePracticeModeModel::applyLink(const LinkRequest& request) {
    ZaveSession* s = session();
    // toggleLayer flips, so layers already off are skipped; otherwise they would be switched on.
    // The layers are looked up anew on each round because the toggle before may have changed the
    // list.
    for (const QString& id : {QStringLiteral("Drone"), QStringLiteral("Progression"), QStringLiteral("Strum")}) {
        const auto& layers = s->core().mixer.layers;
        const auto layer = std::find_if(layers.begin(), layers.end(), [&](const VTAudioLayer& l) { return l.id == id; });
        if (layer != layers.end() && layer->enabled)
            s->toggleLayer(id, &VTAudioLayer::enabled);
    }
    s->editComposition([&](ZaveComposition& composition) {
        composition.harmony = request.study.applyingDrone(composition.harmony);
        composition.gate.enabled = false;
    });
    // The earliest setup of the exploration stays the one to restore.
    const QUuid backup = request.backupID;
    // Connecting twice, with backup A and then B, leaves priorSetupID at A.
    change([&](ZavePracticeModeStudy& study) {
        if (!study.priorSetupID)
            study.priorSetupID = backup;
    });
    // Set after change, which clears m_linkedHarmony when no link was in force before it.
    m_linkedHarmony = s->composition().harmony;
    m_message = droneConnected;
    emit changed();
}
