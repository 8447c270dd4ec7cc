#pragma once

// One recognised section of a recording (a pass), its timed words, and the joining of the
// passes into one text without the words that neighbouring sections both heard.

#include "Veltrane/Speech/LessonSpeechPlan.h"

#include <QString>

#include <optional>
#include <vector>

struct LessonSpeechWord {
    QString text;
    double start = 0;    // seconds from the section's audioStart
    double duration = 0;
    int rangeStart = 0;  // where the word begins in the pass text, in UTF-16 code units
    int rangeLength = 0;

    bool operator==(const LessonSpeechWord&) const = default;
};

struct LessonSpeechPass {
    LessonSpeechChunk chunk;
    QString text; // the last non-blank text recognised, as delivered
    std::vector<LessonSpeechWord> words;
    bool isFinal = false;
    std::optional<QString> failureReason;

    bool operator==(const LessonSpeechPass&) const = default;
};

namespace LessonSpeechAssembly {

// The passes' texts joined with single spaces; where consecutive sections both heard the same
// audio, each word of it is taken once, from the pass that heard it further from its edge.
QString text(const std::vector<LessonSpeechPass>& passes);

} // namespace LessonSpeechAssembly
