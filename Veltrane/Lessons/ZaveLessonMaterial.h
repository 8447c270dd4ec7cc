#pragma once

#include "Common/JsonFwd.h"
#include "Veltrane/Drums/ZaveGroove.h"
#include "Veltrane/Guitar/ZaveStrumPattern.h"
#include "Veltrane/Harmony/ZaveHarmony.h"
#include "Veltrane/Model/VTMusicalTimeline.h"

#include <QString>
#include <optional>
#include <vector>

// The one piece of practice material a lesson can carry, with what the student's tools need
// to open it. Decoding fills nothing in and checks nothing; validate() does.
struct ZaveLessonMaterial {
    QString kind; // "scale", "chord", "circle", "progression", "strum", "groove"
    qint64 root = 0;
    QString collection;
    qint64 modeIndex = 0;
    QString family;
    qint64 positionIndex = 0;
    bool keyboard = false;
    std::optional<qint64> octave;
    std::optional<double> beatsPerNote;
    double tempo = 0;
    std::optional<ZaveHarmony> harmony;
    std::optional<ZaveStrumPattern> strum;
    std::optional<bool> preserveTempo;
    std::optional<QString> arpeggio;
    std::optional<ZaveGroove> groove;
    std::optional<std::vector<VTMeter>> meterSequence;
    std::optional<std::vector<QString>> chordScaleShapes;
    std::optional<qint64> guitarVoicingVersion;
    std::optional<qint64> arpeggioFingeringVersion;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("kind", &ZaveLessonMaterial::kind),
                          field("root", &ZaveLessonMaterial::root),
                          field("collection", &ZaveLessonMaterial::collection),
                          field("modeIndex", &ZaveLessonMaterial::modeIndex),
                          field("family", &ZaveLessonMaterial::family),
                          field("positionIndex", &ZaveLessonMaterial::positionIndex),
                          field("keyboard", &ZaveLessonMaterial::keyboard),
                          field("octave", &ZaveLessonMaterial::octave),
                          field("beatsPerNote", &ZaveLessonMaterial::beatsPerNote),
                          field("tempo", &ZaveLessonMaterial::tempo),
                          field("harmony", &ZaveLessonMaterial::harmony),
                          field("strum", &ZaveLessonMaterial::strum),
                          field("preserveTempo", &ZaveLessonMaterial::preserveTempo),
                          field("arpeggio", &ZaveLessonMaterial::arpeggio),
                          field("groove", &ZaveLessonMaterial::groove),
                          field("meterSequence", &ZaveLessonMaterial::meterSequence),
                          field("chordScaleShapes", &ZaveLessonMaterial::chordScaleShapes),
                          field("guitarVoicingVersion", &ZaveLessonMaterial::guitarVoicingVersion),
                          field("arpeggioFingeringVersion", &ZaveLessonMaterial::arpeggioFingeringVersion)};
    }
    bool operator==(const ZaveLessonMaterial& other) const { return common::json::equalFields(*this, other); }

    // The fifteen checks in order. Structural failures throw ZaveLessonFileError
    // (fileReadCorruptFile); a groove too large for a lesson diagram throws ZaveGrooveError;
    // nested checks (harmony, strum, groove, meters) pass their own errors on.
    void validate() const;

    // Whether a lesson carrying this material must be written as format version 2.
    bool requiresUpdatedLessonFormat() const;

    static ZaveLessonMaterial fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};
