/*
 * Checks a saved workspace, turns it into a live session core, and builds new workspaces that
 * combine the current one with parts of a saved one. validate() is the gate: restoredCore() runs
 * it before building anything, and both recalling methods run it on their result before returning
 * it. restoredComposition() fills in missing harmony flags from the mixer and feeds the other
 * three. The recalling methods work on copies, so a throw leaves the current workspace as it was.
 */
#include "Veltrane/Store/ZaveWorkspace.h"

#include "Common/Json.h"

#include "Veltrane/Model/VTTempoRange.h"
#include "Veltrane/Model/ZaveStoreError.h"

#include <algorithm>
#include <cmath>

namespace cj = common::json;

namespace {

[[noreturn]] void invalid(const QString& reason) { throw ZaveStoreError::invalidDocument(reason); }

// Null when the mixer has no layer of this kind. The pointer refers into mixer.layers, so it must
// not be kept across a change to that vector.
VTAudioLayer* firstLayer(VTMixer& mixer, VTLayerKind kind) {
    for (auto& layer : mixer.layers)
        if (layer.kind == kind)
            return &layer;
    return nullptr;
}

const VTAudioLayer* firstLayer(const VTMixer& mixer, VTLayerKind kind) {
    for (const auto& layer : mixer.layers)
        if (layer.kind == kind)
            return &layer;
    return nullptr;
}

// The layer's kind is left alone, so the target keeps its role in the mixer. A caller that sets
// enabled itself passes false for withEnabled.
void takeSettings(VTAudioLayer& target, const VTAudioLayer& source, bool withEnabled) {
    if (withEnabled)
        target.enabled = source.enabled;
    target.muted = source.muted;
    target.soloed = source.soloed;
    target.level = source.level;
    target.tone = source.tone;
}

std::optional<size_t> measureIndex(const VTMusicalTimeline& timeline, const QString& id) {
    for (size_t i = 0; i < timeline.measures.size(); ++i)
        if (timeline.measures[i].id == id)
            return i;
    return std::nullopt;
}

} // namespace

void ZaveWorkspace::validate() const {
    timeline.validate();
    if (composition)
        composition->validate();
    if (groove) {
        // The groove must regenerate exactly the stored measures and events, so code that changes
        // the groove or the timeline has to update both.
        const VTMusicalTimeline made = groove->timeline();
        if (made.measures != timeline.measures || made.events != timeline.events)
            invalid(QStringLiteral("Groove and timeline disagree"));
    }
    (void)timeline.measure(selectedMeasureID);
    mixer.validate();
    if (loop)
        (void)loop->tickRange(timeline);
    // Pitch classes run from 0 to 11, so 12 is refused rather than wrapped to 0. An absent root
    // and an empty chord set both pass.
    bool settingsValid = VTTempoRange::contains(tempoBPM) && keyboardOctave >= 0
                         && keyboardOctave <= 8 && (!rootPitchClass || (*rootPitchClass >= 0 && *rootPitchClass <= 11));
    for (qint64 pc : chordTonePitchClasses)
        settingsValid = settingsValid && pc >= 0 && pc <= 11;
    if (!settingsValid)
        invalid(QStringLiteral("Invalid musical settings"));
}

ZaveComposition ZaveWorkspace::restoredComposition() const {
    ZaveComposition result;
    if (composition) {
        result = *composition;
    } else {
        // A workspace without a composition predates both flags: they are worked out from
        // its mixer below, as for a stored harmony that lacks them.
        result.harmony.droneFollowsProgression.reset();
        result.harmony.progressionKeysEnabled.reset();
    }
    ZaveHarmony& harmony = result.harmony;
    const std::optional<bool> droneFollows = harmony.droneFollowsProgression;
    // Takes the first enabled progression layer; a disabled one counts as none and makes a missing
    // flag false.
    const VTAudioLayer* progression = nullptr;
    for (const auto& layer : mixer.layers)
        if (layer.kind == VTLayerKind::progression && layer.enabled) {
            progression = &layer;
            break;
        }
    const ZaveProgressionSound sound = harmony.progressionSound;
    // A stored drone flag alone is enough to turn the keys on for an enabled layer, whatever the
    // sound. With both flags missing the sound decides: pluck gives keys without drone, drone
    // gives drone without keys, and both gives both.
    if (!harmony.progressionKeysEnabled)
        harmony.progressionKeysEnabled = progression
                                         && (droneFollows.has_value() || sound == ZaveProgressionSound::pluck
                                             || sound == ZaveProgressionSound::both);
    if (!droneFollows)
        harmony.droneFollowsProgression =
            progression && (sound == ZaveProgressionSound::drone || sound == ZaveProgressionSound::both);
    return result;
}

VTSessionCore ZaveWorkspace::restoredCore() const {
    validate();
    const VTMeasureSelection selection{selectedMeasureID, std::nullopt, true};
    const VTTransportState transport{false, tempoBPM, {selectedMeasureID, 0}, loop};
    VTSessionCore core = VTSessionCore::make(selection, transport, mixer, timeline);

    // Drone carry-over: an enabled progression layer that sounded the drone hands its
    // settings to the drone layer.
    if (!composition || !composition->harmony.droneFollowsProgression) {
        // This reads and writes the new core's mixer; the workspace's own mixer stays unchanged,
        // and the next step reads from it.
        const VTAudioLayer* progression = firstLayer(std::as_const(core.mixer), VTLayerKind::progression);
        const bool droneSound = !composition || composition->harmony.progressionSound == ZaveProgressionSound::drone
                                || composition->harmony.progressionSound == ZaveProgressionSound::both;
        if (progression && progression->enabled && droneSound) {
            if (VTAudioLayer* drone = firstLayer(core.mixer, VTLayerKind::drone)) {
                const VTAudioLayer source = *progression;
                drone->enabled = true;
                takeSettings(*drone, source, false);
            }
        }
    }

    // Progression-layer carry-over: without progression keys the layer takes the keyboard's settings.
    if (!composition || !composition->harmony.progressionKeysEnabled) {
        VTAudioLayer* target = firstLayer(core.mixer, VTLayerKind::progression);
        const VTAudioLayer* stored = firstLayer(mixer, VTLayerKind::progression);
        if (target && stored) {
            const VTAudioLayer* keyboard = firstLayer(mixer, VTLayerKind::keyboard);
            // With both flags missing and the sound set to drone, the keys come out false: the
            // drone layer has just taken the progression layer's settings, and the progression
            // layer now takes the keyboard's, enabled included. With the sound set to both, the
            // progression layer keeps its own settings.
            const bool keysEnabled = restoredComposition().harmony.progressionKeysEnabled.value_or(false);
            takeSettings(*target, !keysEnabled && keyboard ? *keyboard : *stored, true);
        }
    }

    core.destination = destination;
    core.keyboard.octave = keyboardOctave;
    core.keyboard.heldNotes.clear();
    core.keyboard.chordTonePitchClasses = chordTonePitchClasses;
    core.keyboard.rootPitchClass = rootPitchClass;
    if (destination == VTDestination::harmony) {
        core.keyboard.placement = VTKeyboardPlacement::harmony;
        core.keyboard.isOpen = true;
    }
    return core;
}

ZaveWorkspace ZaveWorkspace::recallingRhythm(const ZaveWorkspace& saved) const {
    saved.validate();
    // A setup saved without a groove gets one built from its timeline. The current tempo wins over
    // the saved one in either case.
    ZaveGroove recalled = saved.groove ? *saved.groove : ZaveGroove::preserving(saved.timeline, tempoBPM);
    recalled.tempo = tempoBPM;
    // Only drum events survive from the saved extras; the current workspace supplies the non-drum
    // ones below.
    std::erase_if(recalled.extraEvents,
                  [](const VTTimelineEvent& e) { return e.consumer != VTTimelineConsumer::drums; });

    // In 3/4 this is three times a quarter of a whole note. The max keeps a zero denominator from
    // dividing by zero.
    const qint64 measureTicks = recalled.meter.numerator * (kTicksPerWholeNote / std::max<qint64>(recalled.meter.denominator, 1));
    for (const auto& event : timeline.events) {
        if (event.consumer == VTTimelineConsumer::drums)
            continue;
        const auto m = measureIndex(timeline, event.position.measureID);
        // Measures are matched by position, because the two timelines have their own ids. Ticks
        // count from 0, so an event at measureTicks already lies in the next measure and is
        // refused.
        if (!m || *m >= recalled.measures.size() || event.position.tick >= measureTicks)
            invalid(QStringLiteral("This rhythm cannot fit the current non-drum events. Load the full setup instead."));
        VTTimelineEvent copy = event;
        // The prefix is added on every recall, so a kept event does not retain its id.
        copy.id = QStringLiteral("recall.current.") + event.id;
        copy.position.measureID = recalled.measures[*m].id;
        recalled.extraEvents.push_back(std::move(copy));
    }

    ZaveWorkspace result = *this;
    // The timeline has to be generated before the groove is moved away on the next line, and it
    // must come from this groove to pass validate().
    result.timeline = recalled.timeline();
    result.groove = std::move(recalled);
    const size_t count = result.timeline.measures.size();

    // The selection keeps its position where it can: the sixth measure (k = 5) becomes the fourth
    // (index 3) when the recalled rhythm has four.
    const size_t k = measureIndex(timeline, selectedMeasureID).value_or(0);
    if (count > 0)
        result.selectedMeasureID = result.timeline.measures[std::min(k, count - 1)].id;

    // A loop whose last measure still exists keeps its positions. Otherwise it widens to the whole
    // rhythm: a loop over measures 3 to 4 becomes 1 to 2 when only two remain.
    if (loop) {
        const auto a = measureIndex(timeline, loop->firstMeasureID);
        const auto b = measureIndex(timeline, loop->lastMeasureID);
        if (a && b && *b < count)
            result.loop = VTMeasureLoop{result.timeline.measures[*a].id, result.timeline.measures[*b].id};
        else if (count > 0)
            result.loop = VTMeasureLoop{result.timeline.measures.front().id, result.timeline.measures.back().id};
    }

    result.composition = restoredComposition();
    result.validate();
    return result;
}

ZaveWorkspace ZaveWorkspace::recallingProgression(const ZaveWorkspace& saved) const {
    // A missing composition is refused here, not replaced by the default one, which would
    // overwrite the current progression with one nobody saved.
    if (!saved.composition)
        invalid(QStringLiteral("This older setup has no saved progression."));
    saved.composition->validate();
    ZaveComposition next = restoredComposition();
    const ZaveHarmony& from = saved.composition->harmony;
    next.harmony.keyPc = from.keyPc;
    next.harmony.palette = from.palette;
    next.harmony.chordLevel = from.chordLevel;
    next.harmony.openFamily = from.openFamily;
    next.harmony.progressionSteps = from.progressionSteps;
    // The old step index may lie past the end of the recalled steps, so selection restarts at the
    // first. Harmony fields not copied above, such as the sound and both flags, stay those of the
    // current workspace.
    next.harmony.selectedStep = 0;
    ZaveWorkspace result = *this;
    result.composition = std::move(next);
    result.validate();
    return result;
}

// Decoding does not call validate(); restoredCore() does so before the values are used.
ZaveWorkspace ZaveWorkspace::fromJson(const cj::Value& v) { return common::json::decodeFields<ZaveWorkspace>(v); }

cj::Value ZaveWorkspace::toJson() const { return common::json::encodeFields(*this); }

ZaveSavedSetup ZaveSavedSetup::fromJson(const cj::Value& v) { return common::json::decodeFields<ZaveSavedSetup>(v); }

cj::Value ZaveSavedSetup::toJson() const { return common::json::encodeFields(*this); }
