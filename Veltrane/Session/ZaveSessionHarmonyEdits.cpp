// The harmony operations with rules of their own on top of the composition edit path: a
// step tried in the running loop, keep and revert, the whole-progression restyle with its
// one undo, the drone pad, the keys switch, strum starters and the auditions.

#include "Veltrane/Session/ZaveSession.h"

#include "Common/UuidText.h"

#include <algorithm>

namespace {

// Changes the stored harmony through editComposition and keeps the running loop's tried step, the
// restyle undo and the mixer layer in line with it. A tried step lives only in the preview until
// it is kept, so the composition is unchanged while it sounds. Edits that replace progression
// steps wholesale or singly first clear a preview and have the audio configured again. An edit may
// be refused, so code that depends on its outcome looks at the composition afterwards or acts
// regardless of it. Auditions play notes without editing anything and start only when
// canStartStandalone allows it.
bool selectedStepHasID(const ZaveHarmony& harmony, const QUuid& id) {
    return harmony.selectedStep >= 0 && std::size_t(harmony.selectedStep) < harmony.progressionSteps.size()
           && harmony.progressionSteps[std::size_t(harmony.selectedStep)].id == id;
}

} // namespace

void ZaveSession::useProgressionStep(const ZaveProgressionStep& step) {
    // The loop must stop playing a tried step even when the edit below is dropped.
    if (m_progressionPreview) {
        setProgressionPreview(std::nullopt);
        scheduleAudioConfiguration();
    }
    const ZaveProgressionStep edited = step;
    editComposition([&edited](ZaveComposition& c) { c.harmony.replaceProgressionStep(edited); });
}

// Puts a step into the running loop without storing it. It needs a running transport and a step
// with the id of the selected one; the replacement is validated on a copy of the harmony first.
void ZaveSession::tryProgressionStep(const ZaveProgressionStep& step) {
    if (!canStartStandalone() || !m_audio->isTransportRunning())
        return;
    const ZaveHarmony& harmony = m_composition.harmony;
    if (!selectedStepHasID(harmony, step.id))
        return;
    ZaveHarmony tried = harmony;
    tried.replaceProgressionStep(step);
    try {
        tried.validate();
    } catch (const std::exception&) {
        return; // a try that cannot sound is silently not started
    }
    m_audio->stopPreview();
    // The key, palette and steps are recorded as they were at the time of the try, so that
    // keepProgressionPreview can ask whether the preview still applies to the current harmony.
    setProgressionPreview(ZaveProgressionPreview{harmony.keyPc, harmony.palette, harmony.progressionSteps, step});
    syncAudioConfiguration();
}

void ZaveSession::keepProgressionPreview() {
    if (!m_progressionPreview)
        return;
    // If the harmony no longer suits the preview, keeping it turns into a revert and the stored
    // steps stay as they are.
    if (!m_progressionPreview->isApplicable(m_composition.harmony)) {
        revertProgressionPreview();
        return;
    }
    // Copied out first, because clearing the preview on the next line destroys the original.
    const ZaveProgressionStep replacement = m_progressionPreview->replacement;
    setProgressionPreview(std::nullopt);
    editComposition([&replacement](ZaveComposition& c) { c.harmony.replaceProgressionStep(replacement); });
    // A refused keep leaves the stored step, which the loop must play again.
    scheduleAudioConfiguration();
}

void ZaveSession::styleProgression(ZaveChordLevel level, ZaveOpenFamily family) {
    if (!documentEditable())
        return;
    const ZaveHarmony& harmony = m_composition.harmony;
    const std::vector<ZaveProgressionStep> restyled = harmony.styledProgression(level, family);
    // A restyle that changes nothing ends here, so it leaves no backup setup and does not replace
    // an existing undo.
    if (restyled == harmony.progressionSteps)
        return;
    // Key and steps are copied because harmony refers to the live composition, which the edit
    // below changes.
    const int key = harmony.keyPc;
    const std::vector<ZaveProgressionStep> before = harmony.progressionSteps;
    // Must come before the edit, so that the backup holds the progression as it was.
    saveSetup(QStringLiteral("Before styling progression"));
    if (m_progressionPreview) {
        setProgressionPreview(std::nullopt);
        scheduleAudioConfiguration();
    }
    editComposition([&restyled](ZaveComposition& c) { c.harmony.progressionSteps = restyled; });
    // The undo is recorded only when the composition really holds the restyled steps; after a
    // refused edit there is nothing to take back.
    if (m_composition.harmony.progressionSteps == restyled)
        setProgressionUndo(ZaveProgressionUndo{key, before, restyled});
}

void ZaveSession::undoProgressionStyle() {
    if (!m_progressionUndo)
        return;
    const ZaveHarmony& harmony = m_composition.harmony;
    // The undo applies only while key and steps are exactly as the restyle left them, so later
    // edits are not overwritten. On a mismatch it is kept, and works again if the harmony returns
    // to that state.
    if (m_progressionUndo->key != harmony.keyPc || m_progressionUndo->after != harmony.progressionSteps)
        return;
    const std::vector<ZaveProgressionStep> before = m_progressionUndo->before;
    if (m_progressionPreview) {
        setProgressionPreview(std::nullopt);
        scheduleAudioConfiguration();
    }
    editComposition([&before](ZaveComposition& c) { c.harmony.progressionSteps = before; });
    // One undo per restyle, also when the edit could not be written: the backup setup remains.
    setProgressionUndo(std::nullopt);
}

void ZaveSession::hearChord(const std::vector<int>& notes, bool sequential, bool guitar) {
    if (!canStartStandalone())
        return;
    silenceOtherPlayers();
    syncAudioConfiguration();
    m_audio->audition(notes, sequential, guitar);
}

// Lets a suggested colour be heard in context: in the loop when the transport runs, otherwise as
// three chords, the previous step, the changed one and the next. The suggestion is applied to a
// copy only.
void ZaveSession::hearHarmonyColor(const ZaveHarmonySuggestion& suggestion) {
    if (!canStartStandalone())
        return;
    const ZaveHarmony stored = m_composition.harmony;
    const int count = int(stored.progressionSteps.size());
    const int s = stored.selectedStep;
    // Also protects the index and the modulo by count further down.
    if (count == 0 || s < 0 || s >= count)
        return;
    ZaveHarmony changed = stored;
    suggestion.applying(changed, s);
    if (m_audio->isTransportRunning()) {
        tryProgressionStep(changed.progressionSteps[std::size_t(s)]);
        return;
    }
    // Neighbours wrap around the progression: with 4 steps and s = 0 the previous is (0 + 4 - 1) %
    // 4 = 3 and the next is 1. With a single step, the stored chord plays before and after its
    // changed form.
    std::vector<std::vector<int>> chords{stored.stepChord((s + count - 1) % count).notes,
                                         changed.stepChord(s).notes, stored.stepChord((s + 1) % count).notes};
    stop();
    syncAudioConfiguration();
    m_audio->auditionChords(chords);
}

void ZaveSession::selectHarmonyDegree(int degree, bool octaveUp) {
    if (degree < 0 || degree > 6)
        return;
    const ZaveHarmony h = m_composition.harmony;
    const bool droneView = h.view == QLatin1String("drone");
    // The raised tonic exists only in the drone view and for degree 0; any other selection clears
    // it.
    const bool effectiveOctaveUp = octaveUp && droneView && degree == 0;
    const auto droneLayer = std::find_if(m_core.mixer.layers.begin(), m_core.mixer.layers.end(),
                                         [](const VTAudioLayer& l) { return l.id == QLatin1String("Drone"); });
    const bool droneSounding =
        m_audio->isTransportRunning() && droneLayer != m_core.mixer.layers.end() && droneLayer->enabled;
    // True when the tonic is chosen again with a different octave. An unset stored value counts as
    // not raised.
    const bool octaveToggle =
        degree == h.selectedDegree && degree == 0 && (h.droneTonicOctaveUp == true) != effectiveOctaveUp;
    int inversion = 0;
    if (octaveToggle) {
        inversion = h.inversion; // a new tonic octave keeps the voicing
    } else if (droneSounding && !h.droneIsSingleNote && degree == h.selectedDegree) {
        // Choosing the sounding degree again steps through its inversions: a chord of three notes
        // goes 0, 1, 2 and back to 0, as (2 + 1) % 3 = 0. Other selections start from inversion 0,
        // and an empty chord avoids the modulo by zero.
        const int size = int(h.chord(degree).pcs.size());
        inversion = size > 0 ? (h.inversion + 1) % size : 0;
    }
    editComposition([&](ZaveComposition& c) {
        ZaveHarmony& harmony = c.harmony;
        harmony.selectedDegree = degree;
        harmony.droneTonicOctaveUp = effectiveOctaveUp ? std::optional<bool>(true) : std::nullopt;
        if (h.view == QLatin1String("progression") && h.selectedStep >= 0
            && std::size_t(h.selectedStep) < harmony.progressionSteps.size()) {
            // In the progression view the selected step takes the new degree too. Its colour,
            // colour context, anchor key and bass index are reset with it, as they were set for
            // the former chord.
            ZaveProgressionStep& step = harmony.progressionSteps[std::size_t(h.selectedStep)];
            step.degree = degree;
            step.color.reset();
            step.colorContext.reset();
            step.colorAnchorKey.reset();
            step.bassIndex = 0;
        }
        harmony.inversion = inversion;
    });
}

void ZaveSession::setProgressionKeysEnabled(bool enabled) {
    editComposition([enabled](ZaveComposition& c) { c.harmony.progressionKeysEnabled = enabled; });
    // The layer follows the switch whatever became of the harmony edit.
    const auto it = std::find_if(m_core.mixer.layers.begin(), m_core.mixer.layers.end(),
                                 [](const VTAudioLayer& l) { return l.kind == VTLayerKind::progression; });
    if (it == m_core.mixer.layers.end())
        return;
    VTSessionCore core = m_core;
    // The iterator belongs to m_core, so it is turned into an index before the layer is changed in
    // the copy.
    core.mixer.layers[std::size_t(it - m_core.mixer.layers.begin())].enabled = enabled;
    setCore(std::move(core));
}

void ZaveSession::stopPreview() { m_audio->stopPreview(); }

void ZaveSession::hearScale(const std::vector<int>& notes, const QStringList& spots, double beatsPerNote, bool guitar) {
    if (!canStartStandalone())
        return;
    silenceOtherPlayers();
    syncAudioConfiguration();
    m_audio->auditionScale(notes, spots, m_core.transport.tempoBPM, beatsPerNote, guitar);
}

void ZaveSession::useStrumStarter(const QString& id) {
    if (!documentEditable())
        return;
    const auto& starters = ZaveStrumPattern::starters();
    const auto it = std::find_if(starters.begin(), starters.end(), [&](const ZaveStrumStarter& s) { return s.key == id; });
    if (it == starters.end())
        return;
    ZaveStrumPattern pattern = it->pattern;
    // A fresh id keeps the user's pattern distinct from the starter it was copied from. An unknown
    // key has already returned above, leaving the current strum alone.
    pattern.id = common::uuids::make();
    pattern.title = QStringLiteral("My ") + it->pattern.title;
    editComposition([&pattern](ZaveComposition& c) { c.strum = pattern; });
}
