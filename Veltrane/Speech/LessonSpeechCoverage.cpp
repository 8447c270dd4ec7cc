/*
 * Checks that a transcript's sections account for the whole recording, and words the review
 * sentence from those that are unfinished or without words. validate() walks the sections in list
 * order, while reviewMessage() filters them by state and has ranges() turn them into readable
 * times. Decoding does not call validate(), so a decoded value needs that call before its times
 * can be relied on.
 */
#include "Veltrane/Speech/LessonSpeechCoverage.h"

#include "Common/Json.h"
#include "Veltrane/Model/RecordChecks.h"
#include "Veltrane/Model/ZaveStoreError.h"
#include "Veltrane/Speech/ZaveDuration.h"

#include <cmath>
#include <utility>

namespace cj = common::json;

namespace {

// In seconds. Both validate() and ranges() take two times less than this apart as the same moment,
// which absorbs rounding in stored values.
constexpr double kTolerance = 0.01;
constexpr double kMaximumDuration = 7200;
// Fits the longest recording: 7200 s in sections of 25 s makes 288.
constexpr std::size_t kMaximumSections = 288;

using recordcheck::invalid;

std::vector<LessonSpeechSection> sectionsIn(const std::vector<LessonSpeechSection>& all,
                                            LessonSpeechSection::State state) {
    std::vector<LessonSpeechSection> out;
    for (const auto& s : all)
        if (s.state == state)
            out.push_back(s);
    return out;
}

} // namespace

LessonSpeechSection LessonSpeechSection::fromJson(const cj::Value& v) { return common::json::decodeFields<LessonSpeechSection>(v); }

cj::Value LessonSpeechSection::toJson() const { return common::json::encodeFields(*this); }

void LessonSpeechCoverage::validate() const {
    // NaN would pass both range comparisons, hence the separate finite test.
    if (!std::isfinite(duration) || duration <= 0 || duration > kMaximumDuration)
        invalid("Invalid speech coverage");
    if (sections.empty() || sections.size() > kMaximumSections)
        invalid("Invalid speech coverage");
    // Starting from 0 makes the first section begin with the recording. Sections 0–25 and 25.5–50
    // fail, because neither covers the half second between them.
    double previousEnd = 0;
    for (const auto& s : sections) {
        if (!std::isfinite(s.start) || !std::isfinite(s.end) || std::abs(s.start - previousEnd) >= kTolerance
            || !(s.end > s.start) || s.end > duration + kTolerance)
            invalid("Missing or invalid speech range");
        previousEnd = s.end;
    }
    // The loop bounds the ends only from above; this catches a list that stops short.
    if (std::abs(sections.back().end - duration) >= kTolerance)
        invalid("Speech coverage ends early");
}

std::vector<LessonSpeechSection> LessonSpeechCoverage::unfinished() const {
    return sectionsIn(sections, LessonSpeechSection::State::unfinished);
}

std::vector<LessonSpeechSection> LessonSpeechCoverage::withoutWords() const {
    return sectionsIn(sections, LessonSpeechSection::State::noWords);
}

QString LessonSpeechCoverage::ranges(const std::vector<LessonSpeechSection>& list) {
    std::vector<std::pair<double, double>> stretches;
    for (const auto& s : list) {
        // Relies on time order. Given 25–50, 50–75 and 100–125, the first two join and the result
        // has two stretches, 25–75 and 100–125.
        if (!stretches.empty() && std::abs(s.start - stretches.back().second) < kTolerance)
            stretches.back().second = s.end;
        else
            stretches.emplace_back(s.start, s.end);
    }
    QStringList pieces;
    for (const auto& [start, end] : stretches)
        pieces << ZaveDuration::label(start) + QChar(0x2013) + ZaveDuration::label(end);
    return pieces.join(QStringLiteral(", "));
}

QString LessonSpeechCoverage::reviewMessage() const {
    // Unfinished parts come first: sections without words are mentioned only when nothing is
    // unfinished.
    const auto open = unfinished();
    if (!open.empty())
        return QStringLiteral("Some audio could not finish transcribing: ") + ranges(open)
            + QStringLiteral(". Words recognized so far are saved. Listen to those parts before using the recap.");
    const auto silent = withoutWords();
    if (!silent.empty())
        return QStringLiteral("All audio sections were processed. No words were found at ") + ranges(silent)
            + QStringLiteral("; this may be silence or missed speech. Check the recording before using the recap.");
    return QStringLiteral("All audio sections were processed. Review the words against your recording; speech "
                          "recognition can still miss or change words.");
}

LessonSpeechCoverage LessonSpeechCoverage::fromJson(const cj::Value& v) { return common::json::decodeFields<LessonSpeechCoverage>(v); }

cj::Value LessonSpeechCoverage::toJson() const { return common::json::encodeFields(*this); }
