/*
 * Turns each speech coverage section into the plain start, end and state record sent to the paired
 * Mac, and passes both JSON directions through the one field list in jsonFields(), so reading and
 * writing cannot drift apart.
 */
#include "Veltrane/Teacher/TeacherTranscriptSection.h"

#include "Common/Json.h"
#include "Veltrane/Speech/LessonSpeechCoverage.h"

namespace cj = common::json;

std::vector<TeacherTranscriptSection> TeacherTranscriptSection::sections(const LessonSpeechCoverage& coverage) {
    coverage.validate();
    std::vector<TeacherTranscriptSection> out;
    out.reserve(coverage.sections.size());
    for (const LessonSpeechSection& s : coverage.sections)
        out.push_back({s.start, s.end, cj::rawValue(s.state)});
    return out;
}

TeacherTranscriptSection TeacherTranscriptSection::fromJson(const cj::Value& v) { return cj::decodeFields<TeacherTranscriptSection>(v); }

cj::Value TeacherTranscriptSection::toJson() const { return cj::encodeFields(*this); }
