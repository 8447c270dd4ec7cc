/*
 * Keeps a tonic and a mode together, and moves the tonic when a mode change has to hold the parent
 * scale.
 */
#include "Veltrane/Practice/ZavePracticeModeStudy.h"
#include "Common/Json.h"
#include "Veltrane/Model/PitchClass.h"

namespace {
using vtpitch::pitchClass;
} // namespace

int ZavePracticeModeStudy::parentRoot() const { return pitchClass(tonic - practicemode::parentOffset(mode)); }

void ZavePracticeModeStudy::select(ZavePracticeMode newMode) {
    // Must run before `mode` changes, since `parentRoot` reads the old mode: G Ionian (7) to
    // Dorian gives 7 + 2 = 9, which is A.
    if (comparison == ZaveModeComparison::sameParent)
        tonic = pitchClass(parentRoot() + practicemode::parentOffset(newMode));
    mode = newMode;
}

std::vector<int> ZavePracticeModeStudy::previewNotes() const {
    std::vector<int> notes;
    for (int interval : practicemode::intervals(mode))
        notes.push_back(60 + tonic + interval);
    // Closes the scale with the tonic an octave up, making eight notes.
    notes.push_back(72 + tonic);
    return notes;
}

ZavePracticeModeStudy ZavePracticeModeStudy::fromJson(const common::json::Value& v) { return common::json::decodeFields<ZavePracticeModeStudy>(v); }

common::json::Value ZavePracticeModeStudy::toJson() const { return common::json::encodeFields(*this); }
