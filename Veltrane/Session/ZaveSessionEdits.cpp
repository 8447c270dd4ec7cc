// The guarded edit paths of the core and the composition, and the saved setups.

#include "Veltrane/Session/ZaveSession.h"

#include "Common/Dates.h"
#include "Common/UuidText.h"
#include "Veltrane/Model/PitchClass.h"
#include "Veltrane/Model/VTTempoRange.h"

#include <algorithm>
#include <cmath>

namespace {

// What the saved document can hold: out-of-range values are brought into range, not refused.
void clampToSavable(VTSessionCore& core) {
    // A tempo that is NaN or infinite skips the clamp and goes on unchanged to the workspace check
    // in editCore.
    if (std::isfinite(core.transport.tempoBPM))
        core.transport.tempoBPM = VTTempoRange::clamped(core.transport.tempoBPM);
    core.keyboard.octave = std::clamp<qint64>(core.keyboard.octave, 0, 8);
    std::set<qint64> folded;
    // Folding by 12 can make two entries one: 4 and 16 both end as 4, and the set keeps a single
    // copy.
    for (qint64 pc : core.keyboard.chordTonePitchClasses)
        folded.insert(common::numbers::wrapped(pc, 12));
    core.keyboard.chordTonePitchClasses = std::move(folded);
    if (core.keyboard.rootPitchClass)
        core.keyboard.rootPitchClass = common::numbers::wrapped(*core.keyboard.rootPitchClass, 12);
}

} // namespace

// Runs the edit on a copy, brings it into range, then tests it against the saved form. m_core
// changes only through setCore at the end, so a refused edit leaves the session as it was and
// shows an error message. The edit itself runs outside the try, so an exception it throws reaches
// the caller.
void ZaveSession::editCore(const std::function<void(VTSessionCore&)>& edit) {
    VTSessionCore working = m_core;
    edit(working);
    clampToSavable(working);
    try {
        // The core must still fit the workspace the document saves.
        ZaveWorkspace workspace = currentWorkspace();
        // The workspace starts from the current session and takes over the edited values here. A
        // core field that is saved needs its own line in this list; otherwise validate() would
        // test the old value and not the edited one.
        workspace.selectedMeasureID = working.selection.selectedMeasureID;
        workspace.tempoBPM = working.transport.tempoBPM;
        workspace.loop = working.transport.loop;
        workspace.mixer = working.mixer;
        workspace.keyboardOctave = working.keyboard.octave;
        workspace.chordTonePitchClasses = working.keyboard.chordTonePitchClasses;
        workspace.rootPitchClass = working.keyboard.rootPitchClass;
        workspace.validate();
    } catch (const std::exception& e) {
        setErrorMessage(common::failedChangeSentence(e));
        return;
    }
    setCore(std::move(working));
}

// Same pattern as editCore: copy, edit, validate, then store. Beyond that it keeps the progression
// preview and the on-screen keyboard in step with the harmony, and schedules a save and an audio
// update after each accepted edit.
void ZaveSession::editComposition(const std::function<void(ZaveComposition&)>& edit) {
    if (!documentEditable())
        return;
    ZaveComposition working = m_composition;
    edit(working);
    try {
        working.validate();
    } catch (const std::exception& e) {
        setErrorMessage(common::failedChangeSentence(e));
        return;
    }
    // Both are references, before into m_composition and after into working. The comparison has to
    // be finished before setComposition, which replaces the first and moves from the second.
    const ZaveHarmony& before = m_composition.harmony;
    const ZaveHarmony& after = working.harmony;
    const bool chordMoved = before.keyPc != after.keyPc || before.palette != after.palette
                            || before.chordLevel != after.chordLevel || before.openFamily != after.openFamily
                            || before.selectedDegree != after.selectedDegree;
    // A preview that does not fit the new harmony is dropped before that harmony is stored.
    if (m_progressionPreview && !m_progressionPreview->isApplicable(after))
        setProgressionPreview(std::nullopt);
    setComposition(std::move(working));
    if (chordMoved) {
        // The on-screen keyboard shows the chord of the selected degree.
        const ZaveLabelledChord chord = m_composition.harmony.chord(m_composition.harmony.selectedDegree);
        VTSessionCore core = m_core;
        core.keyboard.chordTonePitchClasses.clear();
        for (int pc : chord.pcs)
            core.keyboard.chordTonePitchClasses.insert(vtpitch::pitchClass(pc));
        setCore(core);
        // Starts again from m_core, so the root is added to whatever the first setCore left
        // stored.
        core = m_core;
        // The first pitch class of the chord is taken as the root, so the order of pcs matters. A
        // chord without notes leaves the keyboard with no root.
        core.keyboard.rootPitchClass =
            chord.pcs.empty() ? std::nullopt : std::optional<qint64>(vtpitch::pitchClass(chord.pcs.front()));
        setCore(std::move(core));
    }
    schedulePersistence();
    scheduleAudioConfiguration();
}

// ---- Saved setups ----

void ZaveSession::saveSetup(const QString& title) {
    // A title of spaces only counts as empty, and nothing is saved. Titles need not be unique:
    // setups are told apart by their id, so saving twice under one title gives two entries.
    const QString trimmed = title.trimmed();
    if (!documentEditable() || trimmed.isEmpty())
        return;
    ZaveSavedSetup setup;
    setup.id = common::uuids::make();
    setup.title = trimmed;
    setup.workspace = currentWorkspace();
    setup.savedAt = common::dates::wholeSeconds(m_clock.now());
    std::vector<ZaveSavedSetup> setups = m_savedSetups;
    setups.push_back(std::move(setup));
    setSavedSetups(std::move(setups));
}

void ZaveSession::renameSetup(const QUuid& id, const QString& title) {
    const QString trimmed = title.trimmed();
    if (!documentEditable() || trimmed.isEmpty())
        return;
    // The list is changed in a copy and handed over whole through setSavedSetups. An unknown id
    // returns before that call, so the stored list is not replaced for nothing.
    std::vector<ZaveSavedSetup> setups = m_savedSetups;
    auto it = std::find_if(setups.begin(), setups.end(), [&](const ZaveSavedSetup& s) { return s.id == id; });
    if (it == setups.end())
        return;
    it->title = trimmed;
    setSavedSetups(std::move(setups));
}

// Removes the setup first, then clears each reference to it in the routines and the practice
// journal, so no step or session keeps an id that leads nowhere.
void ZaveSession::deleteSetup(const QUuid& setupID) {
    if (!documentEditable())
        return;
    // A copy: the caller may pass the id of our own setup, which the new list frees.
    const QUuid id = setupID;
    std::vector<ZaveSavedSetup> setups = m_savedSetups;
    std::erase_if(setups, [&](const ZaveSavedSetup& s) { return s.id == id; });
    setSavedSetups(std::move(setups));
    // A step or practice session without a setup uses the current settings when practised.
    for (size_t r = 0; r < m_routines.size(); ++r)
        for (size_t s = 0; s < m_routines[r].steps.size(); ++s)
            if (m_routines[r].steps[s].setupID == id) {
                // setRoutines replaces m_routines during the walk. The loops therefore use indices
                // and read the member anew on each pass, where an iterator or reference into the
                // old vector would be left dangling.
                std::vector<ZaveRoutine> routines = m_routines;
                routines[r].steps[s].setupID.reset();
                setRoutines(std::move(routines));
            }
    // The journal gets the same treatment: one copy and one setter call for each session that used
    // the setup.
    for (size_t i = 0; i < m_practiceJournal.sessions.size(); ++i)
        if (m_practiceJournal.sessions[i].setupID == id) {
            ZavePracticeJournal journal = m_practiceJournal;
            journal.sessions[i].setupID.reset();
            setPracticeJournal(std::move(journal));
        }
    schedulePersistence();
}

// The common last step for restoring a setup and installing a groove. The parts are stored one
// after another under m_isRestoring, and saving and audio follow once, when all of them agree. An
// absent composition means the current one stays.
void ZaveSession::applyRestored(std::optional<ZaveGroove> groove, VTMusicalTimeline timeline,
                                std::optional<ZaveComposition> composition, VTSessionCore core) {
    m_isRestoring = true;
    setGroove(std::move(groove));
    setTimeline(std::move(timeline));
    if (composition)
        setComposition(std::move(*composition));
    setCore(std::move(core));
    setSelectedCellTick(0);
    // Cleared before the two calls below, so that they run as for a normal change.
    m_isRestoring = false;
    schedulePersistence();
    syncAudioConfiguration();
}

// Turns a workspace that cannot give a core into an error message and an empty result, so callers
// can give up before applyRestored replaces anything.
std::optional<VTSessionCore> ZaveSession::restoredCore(const ZaveWorkspace& workspace) {
    try {
        return workspace.restoredCore();
    } catch (const std::exception& e) {
        setErrorMessage(common::failedChangeSentence(e));
        return std::nullopt;
    }
}

void ZaveSession::applySetupWorkspace(const ZaveWorkspace& workspace, const VTSessionCore& core) {
    applyRestored(workspace.groove, workspace.timeline, workspace.restoredComposition(), core);
}

void ZaveSession::restoreSetup(const QUuid& id) {
    if (!documentEditable())
        return;
    auto it = std::find_if(m_savedSetups.begin(), m_savedSetups.end(),
                           [&](const ZaveSavedSetup& s) { return s.id == id; });
    if (it == m_savedSetups.end())
        return;
    // A copy, so the steps below do not depend on the iterator or on m_savedSetups staying
    // unchanged.
    const ZaveWorkspace workspace = it->workspace;
    stop();
    const std::optional<VTSessionCore> core = restoredCore(workspace);
    if (!core)
        return;
    applySetupWorkspace(workspace, *core);

    // The drum kit is handled last and apart from the rest: a kit that is gone does not stop the
    // groove, timeline and settings from being restored.
    if (!workspace.drumKitID) {
        useKit(std::nullopt);
        return;
    }
    const auto kit = std::find_if(m_drumKits.begin(), m_drumKits.end(),
                                  [&](const ZaveDrumKit& k) { return k.id == *workspace.drumKitID; });
    // A removed kit can still be in the list with removedAt set, so finding its id is not enough.
    if (kit != m_drumKits.end() && !kit->removedAt) {
        setActiveDrumKitID(*workspace.drumKitID);
        schedulePersistence();
        useKit(*workspace.drumKitID);
    } else {
        useKit(std::nullopt);
        setKitMessage(QStringLiteral("This setup's kit is removed. Restore it in Drum kits to use its samples."));
    }
}

// Takes one half of a setup, its progression or its rhythm, and keeps the rest of the current
// session. Returns true only when the result has been applied. Unlike restoreSetup it leaves the
// drum kit alone.
bool ZaveSession::recallSetup(const QUuid& id, bool progressionOnly) {
    if (!documentEditable())
        return false;
    // Refused without a message while the recorder is busy or the microphone is on.
    if (m_recorder->isBusy() || m_core.microphoneActive)
        return false;
    auto it = std::find_if(m_savedSetups.begin(), m_savedSetups.end(),
                           [&](const ZaveSavedSetup& s) { return s.id == id; });
    if (it == m_savedSetups.end())
        return false;
    ZaveWorkspace combined;
    VTSessionCore core;
    try {
        const ZaveWorkspace current = currentWorkspace();
        // The combined workspace and its core are both made before stop(), so a recall that fails
        // does not interrupt playback.
        combined = progressionOnly ? current.recallingProgression(it->workspace) : current.recallingRhythm(it->workspace);
        core = combined.restoredCore();
    } catch (const std::exception& e) {
        // The recall's own reason ("This older setup has no saved progression."), unprefixed.
        setErrorMessage(common::errorReason(e));
        return false;
    }
    stop();
    // The preview and the undo step are dropped in both modes, before the combined workspace
    // replaces the session.
    setProgressionPreview(std::nullopt);
    setProgressionUndo(std::nullopt);
    applySetupWorkspace(combined, core);
    return true;
}
