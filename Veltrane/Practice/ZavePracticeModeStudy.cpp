#include "Veltrane/Practice/ZavePracticeModeStudy.h"
#include "Common/Json.h"
#include "Veltrane/Model/PitchClass.h"

namespace {
using vtpitch::pitchClass;
} // namespace

int ZavePracticeModeStudy::parentRoot() const { return pitchClass(tonic - practicemode::parentOffset(mode)); }

void ZavePracticeModeStudy::select(ZavePracticeMode newMode) {
    if (comparison == ZaveModeComparison::sameParent)
        tonic = pitchClass(parentRoot() + practicemode::parentOffset(newMode));
    mode = newMode;
}

std::vector<int> ZavePracticeModeStudy::previewNotes() const {
    std::vector<int> notes;
    for (int interval : practicemode::intervals(mode))
        notes.push_back(60 + tonic + interval);
    notes.push_back(72 + tonic);
    return notes;
}

ZavePracticeModeStudy ZavePracticeModeStudy::fromJson(const common::json::Value& v) {
    using namespace common::json;
    ZavePracticeModeStudy s;
    s.tonic = required<int>(v, "tonic");
    s.mode = required<ZavePracticeMode>(v, "mode");
    s.comparison = required<ZaveModeComparison>(v, "comparison");
    s.showsNotes = required<bool>(v, "showsNotes");
    s.showsTheory = required<bool>(v, "showsTheory");
    s.priorSetupID = optional<QUuid>(v, "priorSetupID");
    s.droneIsSingleNote = optional<bool>(v, "droneIsSingleNote");
    return s;
}

common::json::Value ZavePracticeModeStudy::toJson() const {
    using namespace common::json;
    Value v = Value::object();
    v["tonic"] = encode(tonic);
    v["mode"] = encode(mode);
    v["comparison"] = encode(comparison);
    v["showsNotes"] = showsNotes;
    v["showsTheory"] = showsTheory;
    putOptional(v, "priorSetupID", priorSetupID);
    putOptional(v, "droneIsSingleNote", droneIsSingleNote);
    return v;
}
