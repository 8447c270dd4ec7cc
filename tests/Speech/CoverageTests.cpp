/*
 * Tests the coverage type from three sides: which broken rule validate() names first, how
 * reviewMessage() turns section states into a sentence, and what its JSON form accepts. The
 * failure() helper turns a throw into an optional reason, so one table can hold accepted and
 * refused values alike. Checking and decoding are separate steps here: the JSON test decodes a
 * coverage that stops early and only then lets failure() refuse it.
 */
#include "Veltrane/Model/ZaveStoreError.h"
#include "Common/Json.h"
#include "Veltrane/Speech/LessonSpeechCoverage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace cj = common::json;
using State = LessonSpeechSection::State;

namespace {

// The message validate() throws, or none when the coverage is valid.
std::optional<QString> failure(const LessonSpeechCoverage& c) {
    try {
        c.validate();
        return std::nullopt;
    } catch (const ZaveStoreError& e) {
        // The kind is checked here, so the tables need only compare reasons. It is an EXPECT
        // because an ASSERT returns without a value and would not compile in a function with a
        // result.
        EXPECT_EQ(e.kind(), ZaveStoreError::Kind::invalidDocument);
        return e.reason();
    }
}

// Cuts the duration into equal recognized sections that touch exactly, since an end and the next
// start come from the same expression. tiled(288, 288) gives 0 to 1, 1 to 2 and so on up to 287 to
// 288.
LessonSpeechCoverage tiled(double duration, int count) {
    LessonSpeechCoverage c{duration, {}};
    for (int i = 0; i < count; ++i)
        c.sections.push_back({duration * i / count, duration * (i + 1) / count, State::recognized});
    return c;
}

// The duration rule and the count rule share this sentence, so the text alone does not tell which
// of the two refused a coverage.
const QString kInvalid = QStringLiteral("Invalid speech coverage");
const QString kRange = QStringLiteral("Missing or invalid speech range");
const QString kEarly = QStringLiteral("Speech coverage ends early");

} // namespace

TEST(LessonSpeechCoverage, Validation) {
    const double nan = std::nan("");
    const double inf = INFINITY;
    // The rows sit close to the limits: 7200 s and 288 sections still pass, and edges may miss
    // each other by less than 0.01 s. So 30 to 30.005 passes and 30 to 30.02 does not; an end at
    // 59.995 of 60 passes, 59.5 ends early, and 60.02 counts as a bad range.
    const struct {
        const char* name;
        LessonSpeechCoverage coverage;
        std::optional<QString> message;
    } cases[] = {
        {"zero duration", {0, {{0, 1, State::recognized}}}, kInvalid},
        {"NaN duration", {nan, {{0, 1, State::recognized}}}, kInvalid},
        {"over two hours", {7200.5, {{0, 7200.5, State::recognized}}}, kInvalid},
        {"exactly two hours", {7200, {{0, 7200, State::recognized}}}, std::nullopt},
        {"no sections", {60, {}}, kInvalid},
        {"289 sections", tiled(289, 289), kInvalid},
        {"288 sections", tiled(288, 288), std::nullopt},
        {"gap under 0.01", {60, {{0, 30, State::recognized}, {30.005, 60, State::noWords}}}, std::nullopt},
        {"gap of 0.02", {60, {{0, 30, State::recognized}, {30.02, 60, State::noWords}}}, kRange},
        {"overlap of 0.02", {60, {{0, 30, State::recognized}, {29.98, 60, State::noWords}}}, kRange},
        {"first starts at 0.5", {60, {{0.5, 60, State::recognized}}}, kRange},
        {"empty section", {60, {{0, 30, State::recognized}, {30, 30, State::recognized}, {30, 60, State::recognized}}},
         kRange},
        {"NaN bound", {60, {{0, nan, State::recognized}}}, kRange},
        {"infinite bound", {60, {{0, inf, State::recognized}}}, kRange},
        {"ends past duration", {60, {{0, 60.02, State::recognized}}}, kRange},
        {"ends early", {60, {{0, 30, State::recognized}, {30, 59.5, State::recognized}}}, kEarly},
        {"ends within tolerance", {60, {{0, 30, State::recognized}, {30, 59.995, State::recognized}}}, std::nullopt},
        // The duration rule comes first, then the count, then the ranges.
        {"bad duration and no sections", {-1, {}}, kInvalid},
        {"bad range before early end", {60, {{0.5, 30, State::recognized}}}, kRange},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure(c.coverage), c.message) << c.name;
}

TEST(LessonSpeechCoverage, ReviewMessages) {
    // The first two sections touch at 30 and merge into 0:00–1:00, while the last stays apart as
    // 1:30–2:00. The section without words goes unmentioned, because unfinished audio decides the
    // sentence first.
    const LessonSpeechCoverage unfinished{120,
                                          {{0, 30, State::unfinished},
                                           {30, 60, State::unfinished},
                                           {60, 90, State::noWords},
                                           {90, 120, State::unfinished}}};
    EXPECT_EQ(unfinished.reviewMessage(),
              QString::fromUtf8("Some audio could not finish transcribing: 0:00–1:00, 1:30–2:00. Words recognized so "
                                "far are saved. Listen to those parts before using the recap."));
    // The accessor returns the stored sections unmerged, three here, although the sentence shows
    // two ranges.
    EXPECT_EQ(unfinished.unfinished().size(), 3u);
    EXPECT_EQ(unfinished.withoutWords(), (std::vector<LessonSpeechSection>{{60, 90, State::noWords}}));

    // Fractions of a second are dropped in the ranges: 125.4 is 2 minutes and 5.4 seconds and
    // shows as 2:05.
    const LessonSpeechCoverage silent{
        200, {{0, 65, State::noWords}, {65, 125.4, State::recognized}, {125.4, 200, State::noWords}}};
    EXPECT_EQ(silent.reviewMessage(),
              QString::fromUtf8("All audio sections were processed. No words were found at 0:00–1:05, 2:05–3:20; this "
                                "may be silence or missed speech. Check the recording before using the recap."));

    const LessonSpeechCoverage heard{60, {{0, 60, State::recognized}}};
    EXPECT_EQ(heard.reviewMessage(),
              QStringLiteral("All audio sections were processed. Review the words against your recording; speech "
                             "recognition can still miss or change words."));

    // Touching within 0.01 s joins; an invalid coverage still yields a sentence.
    const LessonSpeechCoverage loose{10, {{0, 5, State::unfinished}, {5.009, 7, State::unfinished}}};
    // The sections stop at 7 of 10 seconds, which makes this coverage invalid. Without that
    // premise the next check would not cover the invalid case.
    ASSERT_TRUE(failure(loose).has_value());
    EXPECT_EQ(loose.reviewMessage(),
              QString::fromUtf8("Some audio could not finish transcribing: 0:00–0:07. Words recognized so far are "
                                "saved. Listen to those parts before using the recap."));
    EXPECT_FALSE(LessonSpeechCoverage{}.reviewMessage().isEmpty());
}

TEST(LessonSpeechCoverage, Json) {
    const LessonSpeechCoverage c{61.5, {{0, 30, State::recognized}, {30, 61.5, State::unfinished}}};
    // Keys are written in alphabetical order and whole numbers keep their .0, so the text can be
    // compared as a literal.
    EXPECT_EQ(cj::write(c.toJson()), R"({"duration":61.5,"sections":[{"end":30.0,"start":0.0,"state":"recognized"},)"
                                     R"({"end":61.5,"start":30.0,"state":"unfinished"}]})");
    EXPECT_EQ(cj::decode<LessonSpeechCoverage>(cj::parse(cj::write(c.toJson()))), c);

    // Decoding checks types only: an invalid coverage decodes.
    const auto early = cj::decode<LessonSpeechCoverage>(
        cj::parse(std::string_view(R"({"duration":60,"sections":[{"start":0,"end":10,"state":"noWords"}]})")));
    EXPECT_EQ(failure(early), kEarly);

    // In turn: a state in the wrong case, a section without a state, no sections key and no
    // duration key. None of them is filled in with a default.
    const char* refused[] = {
        R"({"duration":60,"sections":[{"start":0,"end":60,"state":"Recognized"}]})",
        R"({"duration":60,"sections":[{"start":0,"end":60}]})",
        R"({"duration":60})",
        R"({"sections":[]})",
    };
    for (const char* text : refused)
        EXPECT_THROW(cj::decode<LessonSpeechCoverage>(cj::parse(std::string_view(text))), common::DecodingError)
            << text;
}
