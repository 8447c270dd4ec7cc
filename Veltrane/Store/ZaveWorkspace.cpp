#include "Veltrane/Store/ZaveWorkspace.h"

#include "Veltrane/Session/ZaveStoreError.h"

#include <cmath>

namespace cj = common::json;

void ZaveWorkspace::validate() const {
    timeline.validate();
    (void)timeline.measure(selectedMeasureID);
    mixer.validate();
    if (loop)
        (void)loop->tickRange(timeline);
    bool settingsValid = std::isfinite(tempoBPM) && tempoBPM >= 30 && tempoBPM <= 240 && keyboardOctave >= 0
                         && keyboardOctave <= 8 && (!rootPitchClass || (*rootPitchClass >= 0 && *rootPitchClass <= 11));
    for (qint64 pc : chordTonePitchClasses)
        settingsValid = settingsValid && pc >= 0 && pc <= 11;
    if (!settingsValid)
        throw ZaveStoreError::invalidDocument(QStringLiteral("Invalid musical settings"));
}

VTSessionCore ZaveWorkspace::restoredCore() const {
    validate();
    VTMeasureSelection selection{selectedMeasureID, std::nullopt, true};
    VTTransportState transport{false, tempoBPM, {selectedMeasureID, 0}, loop};
    VTSessionCore core = VTSessionCore::make(selection, transport, mixer, timeline);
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

ZaveWorkspace ZaveWorkspace::fromJson(const cj::Value& v) {
    ZaveWorkspace w;
    w.timeline = cj::required<VTMusicalTimeline>(v, "timeline");
    w.selectedMeasureID = cj::required<QString>(v, "selectedMeasureID");
    w.tempoBPM = cj::required<double>(v, "tempoBPM");
    w.loop = cj::optional<VTMeasureLoop>(v, "loop");
    w.mixer = cj::required<VTMixer>(v, "mixer");
    w.destination = cj::required<VTDestination>(v, "destination");
    w.keyboardOctave = cj::required<qint64>(v, "keyboardOctave");
    w.chordTonePitchClasses = cj::required<std::set<qint64>>(v, "chordTonePitchClasses");
    w.rootPitchClass = cj::optional<qint64>(v, "rootPitchClass");
    if (const auto* g = cj::optionalKey(v, "groove")) {
        cj::requireObject(*g);
        w.groove = *g;
    }
    if (const auto* c = cj::optionalKey(v, "composition")) {
        cj::requireObject(*c);
        w.composition = *c;
    }
    w.drumKitID = cj::optional<QUuid>(v, "drumKitID");
    return w;
}

cj::Value ZaveWorkspace::toJson() const {
    cj::Value v = {{"timeline", timeline.toJson()},
                   {"selectedMeasureID", cj::encode(selectedMeasureID)},
                   {"tempoBPM", tempoBPM},
                   {"mixer", mixer.toJson()},
                   {"destination", cj::encode(destination)},
                   {"keyboardOctave", keyboardOctave},
                   {"chordTonePitchClasses", cj::encode(chordTonePitchClasses)}};
    cj::putOptional(v, "loop", loop);
    cj::putOptional(v, "rootPitchClass", rootPitchClass);
    if (groove)
        v["groove"] = *groove;
    if (composition)
        v["composition"] = *composition;
    cj::putOptional(v, "drumKitID", drumKitID);
    return v;
}

ZaveSavedSetup ZaveSavedSetup::fromJson(const cj::Value& v) {
    return {cj::required<QUuid>(v, "id"), cj::required<QString>(v, "title"),
            cj::required<ZaveWorkspace>(v, "workspace"), cj::required<QDateTime>(v, "savedAt")};
}

cj::Value ZaveSavedSetup::toJson() const {
    return {{"id", cj::encode(id)},
            {"title", cj::encode(title)},
            {"workspace", workspace.toJson()},
            {"savedAt", cj::encode(savedAt)}};
}
