#pragma once

// One stretch of a lesson recording as the paired Mac receives it with a device transcript:
// where it starts and ends, in seconds, and what transcription achieved there.

#include "Common/JsonFwd.h"
#include "Veltrane/Teacher/TeacherValues.h"

#include <QString>

#include <vector>

struct LessonSpeechCoverage;

struct TeacherTranscriptSection {
    double start = 0;
    double end = 0;
    // "recognized", "noWords" or "unfinished"; kept as text, as the Mac reads it.
    QString state;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("start", &TeacherTranscriptSection::start),
                          field("end", &TeacherTranscriptSection::end),
                          field("state", &TeacherTranscriptSection::state)};
    }
    auto tied() const { return std::tie(start, end, state); }
    bool operator==(const TeacherTranscriptSection& o) const { return teacherequal::same(tied(), o.tied()); }

    // One section per coverage section, in order, with the same bounds and the state's raw
    // value. The coverage is validated first; its ZaveStoreError::invalidDocument passes
    // through unchanged and nothing is converted.
    static std::vector<TeacherTranscriptSection> sections(const LessonSpeechCoverage& coverage);

    static TeacherTranscriptSection fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};
