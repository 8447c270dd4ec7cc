#pragma once

// Which stretches of a recording a transcript covers: recognised, processed without words,
// or left unfinished. Decoding checks types only; validate() is the strict check that the
// saved document and the teacher side apply.

#include "Common/JsonFwd.h"

#include <QString>

#include <vector>

struct LessonSpeechSection {
    enum class State { recognized, noWords, unfinished };

    double start = 0;
    double end = 0;
    State state = State::recognized;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("start", &LessonSpeechSection::start),
                          field("end", &LessonSpeechSection::end),
                          field("state", &LessonSpeechSection::state)};
    }
    bool operator==(const LessonSpeechSection& other) const { return common::json::equalFields(*this, other); }

    static LessonSpeechSection fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

template <>
struct common::json::EnumTable<LessonSpeechSection::State> {
    static constexpr EnumEntry<LessonSpeechSection::State> entries[] = {
        {LessonSpeechSection::State::recognized, "recognized"},
        {LessonSpeechSection::State::noWords, "noWords"},
        {LessonSpeechSection::State::unfinished, "unfinished"},
    };
};

struct LessonSpeechCoverage {
    double duration = 0;
    std::vector<LessonSpeechSection> sections;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("duration", &LessonSpeechCoverage::duration),
                          field("sections", &LessonSpeechCoverage::sections)};
    }
    bool operator==(const LessonSpeechCoverage& other) const { return common::json::equalFields(*this, other); }

    // Throws ZaveStoreError::invalidDocument with "Invalid speech coverage",
    // "Missing or invalid speech range" or "Speech coverage ends early".
    void validate() const;

    std::vector<LessonSpeechSection> unfinished() const;
    std::vector<LessonSpeechSection> withoutWords() const;

    // The review sentence shown with a transcript; never empty, needs no valid coverage.
    QString reviewMessage() const;

    static LessonSpeechCoverage fromJson(const common::json::Value& v);
    common::json::Value toJson() const;

private:
    // Touching sections join into one stretch: "0:00–1:00, 1:30–2:00".
    static QString ranges(const std::vector<LessonSpeechSection>& sections);
};
