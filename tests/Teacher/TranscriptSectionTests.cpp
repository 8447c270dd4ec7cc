/*
 * Checks the conversion of speech coverage, a list of timed ranges over a lesson, into transcript
 * sections that are stored as JSON. The coverage is validated first, and a failure there stops the
 * conversion with the validator's own reason. The JSON form is strict in both directions: it is
 * written with three keys and refused when one is absent or has the wrong type.
 */
#include "support/TestSupport.h"

#include "Common/Json.h"
#include "Veltrane/Speech/LessonSpeechCoverage.h"
#include "Veltrane/Teacher/TeacherTranscriptSection.h"

using State = LessonSpeechSection::State;
using common::json::Value;
using testsupport::failure;

TEST(TeacherTranscriptSection, OneSectionPerCoverageSectionWithTheStateText) {
    // The third range starts 0.004 seconds after the second ends. Such a small gap is tolerated,
    // and the start is passed on as 61.004 without being closed up to 61.
    const LessonSpeechCoverage coverage{95.5, {{0, 30.25, State::recognized},
                                               {30.25, 61, State::noWords},
                                               {61.004, 90, State::unfinished},
                                               {90, 95.5, State::recognized}}};
    const std::vector<TeacherTranscriptSection> expected{{0, 30.25, QStringLiteral("recognized")},
                                                         {30.25, 61, QStringLiteral("noWords")},
                                                         {61.004, 90, QStringLiteral("unfinished")},
                                                         {90, 95.5, QStringLiteral("recognized")}};
    EXPECT_EQ(TeacherTranscriptSection::sections(coverage), expected);
}

TEST(TeacherTranscriptSection, AnInvalidCoverageStopsTheConversionWithItsReason) {
    // The gap of 0.02 seconds is already too large, unlike the 0.004 above. The last case stops
    // half a second before the 60 seconds the coverage claims.
    const struct {
        const char* name;
        LessonSpeechCoverage coverage;
        const char* reason;
    } cases[] = {
        {"no sections", {60, {}}, "Invalid speech coverage"},
        {"a gap", {60, {{0, 30, State::recognized}, {30.02, 60, State::recognized}}}, "Missing or invalid speech range"},
        {"ends early", {60, {{0, 30, State::recognized}, {30, 59.5, State::noWords}}}, "Speech coverage ends early"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure([&] { (void)TeacherTranscriptSection::sections(c.coverage); }),
                  testsupport::reason(c.reason))
            << c.name;
}

TEST(TeacherTranscriptSection, JsonKeysAreAllRequired) {
    const TeacherTranscriptSection section{12.5, 30, QStringLiteral("noWords")};
    const Value written = section.toJson();
    EXPECT_EQ(written, common::json::parse(std::string_view(R"({"end":30,"start":12.5,"state":"noWords"})")));
    EXPECT_EQ(TeacherTranscriptSection::fromJson(written), section);

    // Two texts lack a key; the others have a string for start, a number for state and null for
    // end. None of them may fall back to a default value.
    for (const char* text : {R"({"start":0,"end":1})", R"({"start":0,"state":"recognized"})",
                             R"({"start":"0","end":1,"state":"recognized"})", R"({"start":0,"end":1,"state":2})",
                             R"({"start":0,"end":null,"state":"recognized"})"})
        EXPECT_THROW((void)TeacherTranscriptSection::fromJson(common::json::parse(std::string_view(text))),
                     common::DecodingError)
            << text;
}
