#pragma once

// How the chunked recogniser cuts a recording: sections of 25 s whose audio windows overlap by
// 1.5 s on each side, and the choice of the speech language at start-up.

#include <QString>
#include <QStringList>

#include <vector>

struct LessonSpeechChunk {
    int index = 0;
    double coreStart = 0; // the part of the recording this section answers for
    double coreEnd = 0;
    double audioStart = 0; // the wider window that is recognised
    double audioEnd = 0;

    bool operator==(const LessonSpeechChunk&) const = default;
};

namespace LessonSpeechPlan {

// Empty for a duration that is not finite, not above 0 or above 7200 s. A tail shorter than
// 5 s joins the section before it.
std::vector<LessonSpeechChunk> chunks(double duration);

// The first exact match of a preferred language, else the same language (the fallback's
// region first), else the fallback among the available ones, else the first available one,
// else the fallback itself. Matching ignores case and "_" against "-"; the answer is spelled as
// in `available`.
QString preferredLocale(const QStringList& available, const QStringList& preferred, const QString& fallback);

} // namespace LessonSpeechPlan
