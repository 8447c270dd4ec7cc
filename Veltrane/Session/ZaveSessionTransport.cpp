// Transport operations (play, tempo, loop and their labels), the practice backing and the
// standalone sounds, and the mixer and composition the engine plays for each of them.

#include "Veltrane/Session/ZaveSession.h"

#include "Common/UuidText.h"
#include "Veltrane/Audio/ZaveAudioEngine.h"
#include "Veltrane/Drums/ZaveGrooveStyle.h"
#include "Veltrane/Model/VTTempoRange.h"

#include <algorithm>
#include <cmath>

namespace sessiontransport {

using Sound = ZaveSession::StandaloneSound;

// Whether a layer of this kind sounds while the standalone sound plays alone.
bool soundsAlone(Sound sound, VTLayerKind kind) {
    // There is no default, so a compiler that warns about unhandled enumerators can point out a
    // new layer kind. The return after the switch covers values outside the enumeration.
    switch (kind) {
    case VTLayerKind::drums:
        return sound == Sound::basicRock;
    case VTLayerKind::click:
        return sound == Sound::click || sound == Sound::both;
    case VTLayerKind::drone:
        return sound == Sound::drone || sound == Sound::both;
    case VTLayerKind::progression:
        return sound == Sound::keys;
    case VTLayerKind::strum:
    case VTLayerKind::originalAudio:
    case VTLayerKind::stem:
    case VTLayerKind::keyboard:
        return false;
    }
    return false;
}

// Names the backing's only measure. syncAudioConfiguration uses the same id for both ends of its
// loop, so the two must agree.
const QString steadyBeatMeasure = QStringLiteral("practice-rock");

// The one-bar Steady Beat backing, made afresh for every configuration that needs it.
ZaveGroove steadyBeat(double tempo) {
    ZaveGroove groove;
    groove.id = common::uuids::make();
    groove.title = QStringLiteral("Steady Beat");
    groove.tempo = tempo;
    groove.swingPercent = 50;
    groove.meter = VTMeter{4, 4, {1, 1, 1, 1}};
    groove.measures = {groovestyles::measure(ZaveGrooveStyle::straight, steadyBeatMeasure, groove.meter, 22, 0)};
    return groove;
}

} // namespace sessiontransport

// ---- Playback configuration ----

VTMixer ZaveSession::playbackMixer() const {
    // With no standalone sound the session's own mixer is used as it stands. Otherwise the changes
    // go into a copy, so the student's levels, mutes and solos are back once the standalone sound
    // ends.
    if (!m_standaloneSound)
        return m_core.mixer;
    const StandaloneSound sound = *m_standaloneSound;
    // The backing volume governs the Steady Beat in every case, but the click only while a
    // practice backing is chosen. A click played on its own keeps its mixer level.
    const bool backingLevel = sound == StandaloneSound::basicRock ||
                              (sound == StandaloneSound::click && m_practiceBacking.has_value());
    VTMixer mixer = m_core.mixer;
    for (VTAudioLayer& layer : mixer.layers) {
        const bool on = sessiontransport::soundsAlone(sound, layer.kind);
        layer.enabled = on;
        layer.muted = !on;
        layer.soloed = false;
        // A layer pulled down to nothing would make the chosen sound silent.
        if (on && layer.level == 0)
            layer.level = 0.7;
        // Comes after the 0.7 fallback and wins over it: a click layer at 0 with the backing
        // volume at 0.5 goes to 0.7 and ends at 0.5. A backing volume of 0 therefore stays silent.
        if (backingLevel)
            layer.level = m_practiceBackingVolume;
    }
    return mixer;
}

// Builds what the engine should play from a copy, so a step on trial and the standalone settings
// never reach the stored composition.
ZaveComposition ZaveSession::playbackComposition() const {
    ZaveComposition composition = m_composition;
    ZaveHarmony& harmony = composition.harmony;
    harmony.droneFollowsProgression = droneFollowsProgression();
    // A step on trial sounds in the loop before it is kept.
    if (m_progressionPreview && m_progressionPreview->isApplicable(harmony))
        harmony.replaceProgressionStep(m_progressionPreview->replacement);
    if (m_standaloneSound == StandaloneSound::keys)
        harmony.progressionKeysEnabled = true;
    if (m_standaloneSound) {
        // Overrides the value set at the top: a standalone sound plays without following the
        // progression and without the gate.
        harmony.droneFollowsProgression = false;
        composition.gate.enabled = false;
    }
    return composition;
}

// Sends the engine the full configuration for the current state. willPlay lets startPlayback
// describe the transport as running before it is; without it the present transport state counts.
void ZaveSession::syncAudioConfiguration(std::optional<bool> willPlay) {
    // Nothing is sent before the session has loaded, or while a batch of changes holds
    // m_isRestoring.
    if (!m_didLoad || m_isRestoring)
        return;
    const bool playing = willPlay.value_or(m_audio->isTransportRunning());
    const VTMixer mixer = playbackMixer();
    const bool progressionActive =
        playing && std::any_of(mixer.layers.begin(), mixer.layers.end(), [](const VTAudioLayer& layer) {
            return (layer.kind == VTLayerKind::progression || layer.kind == VTLayerKind::strum) && layer.enabled;
        });
    // Only a change counts. Starting with an enabled strum layer turns false into true and clears
    // the override once; later calls during the same playback leave a new manual choice alone.
    if (progressionActive != m_droneProgressionActive) {
        // A start or stop of progression playback ends a manual drone-source choice.
        m_droneProgressionActive = progressionActive;
        setDroneSourceOverride(std::nullopt);
        emit droneProgressionActiveChanged();
    }

    if (m_standaloneSound == StandaloneSound::basicRock) {
        // The Steady Beat has its own groove and timeline for this call, so the student's m_groove
        // and m_timeline stay as they are.
        const ZaveGroove groove = sessiontransport::steadyBeat(m_core.transport.tempoBPM);
        VTMusicalTimeline timeline;
        try {
            timeline = groove.timeline();
        } catch (const std::exception&) {
            return; // the engine keeps what it plays
        }
        // First and last measure are the same, so the one bar repeats. The session's own loop
        // isn't passed, as its measure ids belong to the other timeline.
        m_audio->configure({std::move(timeline), m_core.transport.tempoBPM,
                            VTMeasureLoop{sessiontransport::steadyBeatMeasure, sessiontransport::steadyBeatMeasure},
                            mixer, m_core.microphoneActive, groove, playbackComposition()});
        return;
    }
    m_audio->configure({m_timeline, m_core.transport.tempoBPM, m_core.transport.loop, mixer, m_core.microphoneActive,
                        m_groove, playbackComposition()});
}

// ---- Transport ----

void ZaveSession::silenceOtherPlayers() {
    m_tuner->stop(std::nullopt);
    m_recordingPlayer->stop();
    // Stopping the player can't reach a stem playback that is still fetching its files. Raising
    // the counter makes that request give up when it next compares its number.
    raiseAudioPlayRequest();
    setPendingAudioPlayback(std::nullopt);
    m_stemPlayer->stop();
}

// False while a kit is being prepared, and also when the session's chosen kit isn't the one the
// audio side holds.
bool ZaveSession::selectedKitReady() const {
    return !m_isPreparingKit && m_activeDrumKitID == m_audio->importedKitID();
}

bool ZaveSession::canStartStandalone() const {
    return documentEditable() && !m_recorder->isBusy() && !m_core.microphoneActive;
}

void ZaveSession::play(bool preferDrumGrid) {
    if (preferDrumGrid)
        setPracticeBacking(std::nullopt);
    // Playback always starts from the chosen backing or, with none, the full mix. A standalone
    // sound left over from playStandalone is dropped here.
    setStandaloneSound(m_practiceBacking);
    startPlayback();
}

void ZaveSession::startPlayback() {
    if (!documentEditable() || m_core.microphoneActive)
        return;
    // Standalone sounds never use the drum kit.
    if (!m_standaloneSound && !selectedKitReady()) {
        setErrorMessage(QStringLiteral("Prepare the selected kit or choose Procedural drums before playing."));
        return;
    }
    silenceOtherPlayers();
    // The order matters: the other players go quiet, the engine gets its configuration with
    // playing already assumed, and only then does the transport start.
    syncAudioConfiguration(true);
    m_audio->play();
}

void ZaveSession::setTempo(double bpm) {
    // Clamping can't make a useful tempo out of NaN, so values that aren't finite are ignored and
    // the old tempo stays.
    if (!std::isfinite(bpm))
        return;
    if (m_audio->isScalePreview())
        m_audio->stopPreview();
    editCore([bpm](VTSessionCore& core) { core.transport.tempoBPM = VTTempoRange::clamped(bpm); });
}

// Leaving out either id clears the loop. With both, tickRange is called only to see whether it
// throws; its result isn't needed.
void ZaveSession::setLoop(const std::optional<QString>& firstMeasureID, const std::optional<QString>& lastMeasureID) {
    std::optional<VTMeasureLoop> loop;
    if (firstMeasureID && lastMeasureID) {
        loop = VTMeasureLoop{*firstMeasureID, *lastMeasureID};
        try {
            (void)loop->tickRange(m_timeline);
        } catch (const std::exception&) {
            return; // unknown or reversed measures: the loop stays as it was
        }
    }
    editCore([&loop](VTSessionCore& core) { core.transport.loop = loop; });
}

std::optional<VTMeasure> ZaveSession::selectedMeasure() const {
    const auto& measures = m_timeline.measures;
    const auto it = std::find_if(measures.begin(), measures.end(), [&](const VTMeasure& m) {
        return m.id == m_core.selection.selectedMeasureID;
    });
    return it == measures.end() ? std::nullopt : std::optional<VTMeasure>(*it);
}

// Empty both when no measure is selected and when the selected one can't be given as a whole
// measure.
std::optional<VTWholeMeasure> ZaveSession::wholeMeasure() const {
    const std::optional<VTMeasure> measure = selectedMeasure();
    if (!measure)
        return std::nullopt;
    try {
        return measure->wholeMeasure();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

namespace sessiontransport {

// The one-based place of the first measure with the id; none when the timeline lacks it.
std::optional<int> measureNumber(const VTMusicalTimeline& timeline, const QString& id) {
    const auto& measures = timeline.measures;
    const auto it = std::find_if(measures.begin(), measures.end(), [&](const VTMeasure& m) { return m.id == id; });
    // The offset from the start plus one, so the first measure is 1 and not 0.
    return it == measures.end() ? std::nullopt : std::optional<int>(int(it - measures.begin()) + 1);
}

} // namespace sessiontransport

// Falls back to 1 when the selected id isn't in the timeline, so callers always get a usable
// number.
int ZaveSession::selectedMeasureNumber() const {
    return sessiontransport::measureNumber(m_timeline, m_core.selection.selectedMeasureID).value_or(1);
}

// Covers more than the transport: an audition or a held keyboard note also counts. m_audioEngine
// may be null, and then the transport alone decides.
bool ZaveSession::isAudioSounding() const {
    if (m_audio->isTransportRunning())
        return true;
    return m_audioEngine && (m_audioEngine->isAuditioning() || !m_audioEngine->soundingKeyboardNotes().empty());
}

QString ZaveSession::audioStatusLabel() const {
    if (m_audioEngine)
        return m_audioEngine->statusLabel();
    return m_audio->isTransportRunning() ? QStringLiteral("Playing") : QStringLiteral("Stopped");
}

// The engine's own message comes first, and the output problem fills in only when there is none.
// Without an engine the text is empty.
QString ZaveSession::audioMessage() const {
    // Without an output the app plays on to nowhere; the message says why nothing is heard.
    return m_audioEngine ? m_audioEngine->message().value_or(m_audioEngine->outputProblem()) : QString();
}

QString ZaveSession::soundingMeasureLabel() const {
    const auto& sounding = m_core.selection.soundingPosition;
    const std::optional<int> number =
        sounding ? sessiontransport::measureNumber(m_timeline, sounding->measureID) : std::nullopt;
    // A sounding measure that isn't in the session's timeline has no number and reads the same as
    // no position at all.
    return number ? QStringLiteral("Measure %1").arg(*number) : QStringLiteral("Stopped");
}

QString ZaveSession::loopLabel() const {
    const auto& loop = m_core.transport.loop;
    if (loop) {
        const auto first = sessiontransport::measureNumber(m_timeline, loop->firstMeasureID);
        const auto last = sessiontransport::measureNumber(m_timeline, loop->lastMeasureID);
        // Both ends must be found. A loop from the third to the fifth measure reads as measures
        // 3–5, while one that names a measure no longer in the timeline falls through to the text
        // for all measures.
        if (first && last)
            return QStringLiteral("Loop \u00B7 measures %1\u2013%2").arg(*first).arg(*last);
    }
    return QStringLiteral("All measures \u00B7 once");
}

// ---- Practice backing and standalone sounds ----

void ZaveSession::playStandalone(StandaloneSound sound) {
    if (!canStartStandalone())
        return;
    silenceOtherPlayers();
    // Playing the chosen backing keeps it chosen; any other sound replaces the choice.
    if (m_practiceBacking != sound)
        setPracticeBacking(std::nullopt);
    // Set before either branch, because playbackMixer and playbackComposition read it when the
    // engine is configured.
    setStandaloneSound(sound);
    // A running transport is only given the new configuration; a stopped one goes through
    // startPlayback, which skips the kit check now that a standalone sound is set.
    if (m_audio->isTransportRunning())
        syncAudioConfiguration();
    else
        startPlayback();
}

void ZaveSession::chooseFullMix() {
    // While playing, the switch needs the checks and the restart in playFullMix. While stopped it
    // only clears both choices and updates the engine, without starting anything.
    if (m_audio->isTransportRunning()) {
        playFullMix();
        return;
    }
    setPracticeBacking(std::nullopt);
    setStandaloneSound(std::nullopt);
    syncAudioConfiguration();
}

void ZaveSession::playFullMix() {
    // The backing choice is dropped even if the full mix can't start after all.
    setPracticeBacking(std::nullopt);
    if (!canStartStandalone())
        return;
    // Checked before the standalone sound is cleared, so a kit that isn't ready leaves the present
    // sound playing.
    if (!selectedKitReady()) {
        setErrorMessage(QStringLiteral("Prepare the selected kit before returning to the full mix."));
        return;
    }
    setStandaloneSound(std::nullopt);
    // Read before the engine is configured, because that step may itself stop the transport.
    const bool wasRunning = m_audio->isTransportRunning();
    syncAudioConfiguration();
    // Leaving the Steady Beat changes the range, which stops the transport: start it again.
    if (wasRunning && m_audio->isTransportRunning())
        return;
    startPlayback();
}

QString ZaveSession::playbackSourceLabel() const {
    // The chosen backing takes precedence over the sound set at the moment, so the label can name
    // a backing that hasn't been played yet.
    return playbackSourceLabel(m_practiceBacking ? m_practiceBacking : m_standaloneSound);
}

QString ZaveSession::playbackSourceLabel(std::optional<StandaloneSound> sound) {
    // No sound means neither a backing nor a standalone choice, which is the full mix.
    if (!sound)
        return QStringLiteral("Drum grid & full mix");
    switch (*sound) {
    case StandaloneSound::click:
        return QStringLiteral("Metronome only");
    case StandaloneSound::drone:
        return QStringLiteral("Drone only");
    case StandaloneSound::both:
        return QStringLiteral("Click and drone");
    case StandaloneSound::keys:
        return QStringLiteral("Keys only");
    case StandaloneSound::basicRock:
        return QStringLiteral("Steady Beat");
    }
    return {};
}
