/*
 * Checks the JSON forms of recordings, transcripts and capture manifests, and the wording of
 * durations, titles and transcription errors. The builders give fixed ids and times, so written
 * JSON can be compared as text, and roundTrip() takes a value through that text and back. Several
 * tests change one field or key of a copy and then expect inequality, a DecodingError or no
 * effect. Where a default depends on the time, a VirtualClock is installed just while the value is
 * constructed.
 */
#include "Veltrane/Speech/LessonTranscriptionError.h"
#include "Common/Json.h"
#include "Veltrane/Speech/ZaveDuration.h"
#include "Veltrane/Speech/ZaveRecording.h"

#include "Common/Clock.h"
#include "Common/Error.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace cj = common::json;

namespace {

using testsupport::at;

// The parse result is dereferenced unchecked, so the text must be a well-formed UUID.
QUuid uuid(const char* text) { return *common::uuids::parse(QString::fromUtf8(text)); }

// Fills the fields that the JSON must carry and leaves the optional ones absent. The fixed id and
// createdAt replace the fresh id and current time that a new transcript takes, which would differ
// from run to run.
ZaveTranscript minimalTranscript() {
    ZaveTranscript t;
    t.id = uuid("11111111-2222-3333-4444-555555555555");
    t.source = ZaveTranscript::Source::writtenOrPasted;
    t.text = QStringLiteral("Play the groove at 80");
    t.createdAt = at("2026-03-01T10:00:00Z");
    return t;
}

// lessonID, removedAt and transcripts keep their defaults, so tests can compare the bare form with
// one where these are filled in.
ZaveRecording recording() {
    ZaveRecording r;
    r.id = uuid("AAAAAAAA-0000-4000-8000-000000000001");
    r.assetID = r.id;
    r.createdAt = at("2026-03-01T09:00:00Z");
    r.duration = 61.5;
    r.purpose = ZaveRecordingPurpose::lesson;
    r.title = QStringLiteral("Week 3");
    r.note = QString();
    return r;
}

// Goes through written text instead of handing over the JSON value, so the formatting of numbers,
// dates and strings takes part as well. T needs a toJson() and support in cj::decode.
template <class T>
T roundTrip(const T& value) {
    return cj::decode<T>(cj::parse(cj::write(value.toJson())));
}

} // namespace

TEST(ZaveDuration, Labels) {
    // Seconds are cut, not rounded, and minutes run on past 60: 187.9 becomes 187, or 3:07, and
    // 3725 is 62 * 60 + 5, or 62:05. Negative and non-finite values give 0:00. In the last row
    // 2^62 is 4611686018427387904, which is 60 * 76861433640456465 + 4.
    const struct {
        double seconds;
        const char* label;
    } cases[] = {
        {0, "0:00"},
        {-3, "0:00"},
        {std::nan(""), "0:00"},
        {std::numeric_limits<double>::infinity(), "0:00"},
        {-std::numeric_limits<double>::infinity(), "0:00"},
        {59.9, "0:59"},
        {60, "1:00"},
        {187.9, "3:07"},
        {3725, "62:05"},
        {7200, "120:00"},
        // Values beyond 2^62 s count as 2^62 s.
        {1e30, "76861433640456465:04"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZaveDuration::label(c.seconds), QString::fromUtf8(c.label)) << c.seconds;
}

TEST(ZaveRecording, DisplayTitle) {
    auto r = recording();
    // A title of white space alone counts as no title, so the purpose supplies the name.
    r.title = QStringLiteral("  \n\t ");
    EXPECT_EQ(r.displayTitle(), QStringLiteral("Lesson Wrap-up"));
    r.purpose = ZaveRecordingPurpose::idea;
    EXPECT_EQ(r.displayTitle(), QStringLiteral("Idea"));
    r.title = QStringLiteral("  Riff \n");
    EXPECT_EQ(r.displayTitle(), QStringLiteral("Riff"));
}

TEST(ZaveTranscript, AbsentOptionalsAreLeftOutAndReadBack) {
    const auto t = minimalTranscript();
    const auto json = t.toJson();
    // Absent means that the key is missing, not that it is present with null.
    for (const char* key :
         {"recordingID", "localeIdentifier", "wholeFileProcessed", "originalText", "recognitionNotes", "speechCoverage"})
        EXPECT_FALSE(json.contains(key)) << key;
    EXPECT_EQ(cj::write(json), R"({"createdAt":"2026-03-01T10:00:00Z","id":"11111111-2222-3333-4444-555555555555",)"
                               R"("source":"writtenOrPasted","text":"Play the groove at 80"})");
    EXPECT_EQ(roundTrip(t), t);
}

TEST(ZaveTranscript, EveryFieldRoundTrips) {
    auto t = minimalTranscript();
    t.recordingID = uuid("AAAAAAAA-0000-4000-8000-000000000001");
    t.source = ZaveTranscript::Source::onDeviceSpeech;
    t.localeIdentifier = QStringLiteral("en-US");
    // False is the telling value: code that took it for absent would lose it on the way.
    t.wholeFileProcessed = false;
    t.originalText = QStringLiteral("Play the groove at eighty");
    t.recognitionNotes = std::vector<QString>{QStringLiteral("Check the tempo."), QStringLiteral("Second note")};
    t.speechCoverage = LessonSpeechCoverage{60, {{0, 30, LessonSpeechSection::State::recognized},
                                                 {30, 60, LessonSpeechSection::State::noWords}}};
    const auto back = roundTrip(t);
    EXPECT_EQ(back, t);
    // An empty notes list is a value of its own, distinct from an absent one.
    t.recognitionNotes = std::vector<QString>{};
    EXPECT_EQ(roundTrip(t).recognitionNotes, std::vector<QString>{});
}

TEST(ZaveTranscript, NewTranscriptTakesFreshIdAndNow) {
    common::VirtualClock clock(at("2026-05-05T05:05:05Z"));
    common::Clock::install(&clock);
    // Both are made under the same installed clock, so the ids are what must tell them apart.
    const ZaveTranscript a, b;
    // The installed pointer refers to a local object, so it is taken out before that object is
    // destroyed.
    common::Clock::install(nullptr);
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.createdAt, at("2026-05-05T05:05:05Z"));
}

TEST(ZaveRecording, RoundTripAndStrictDecoding) {
    auto r = recording();
    r.lessonID = uuid("BBBBBBBB-0000-4000-8000-000000000002");
    r.removedAt = at("2026-04-01T00:00:00Z");
    r.transcripts = {minimalTranscript()};
    EXPECT_EQ(roundTrip(r), r);

    const auto bare = recording();
    const auto json = bare.toJson();
    EXPECT_FALSE(json.contains("lessonID"));
    EXPECT_FALSE(json.contains("removedAt"));
    // Unlike the absent optionals, an empty list is still written, because reading requires the
    // key, as the erase below shows.
    ASSERT_TRUE(json.contains("transcripts"));
    EXPECT_TRUE(json["transcripts"].is_array());
    EXPECT_EQ(roundTrip(bare), bare);

    auto withoutTranscripts = json;
    withoutTranscripts.erase("transcripts");
    EXPECT_THROW(ZaveRecording::fromJson(withoutTranscripts), common::DecodingError);

    // Purposes match by exact spelling: another case, an unknown word and empty text are refused
    // instead of falling back to a default.
    for (const char* purpose : {"Lesson", "LESSON", "practice", ""}) {
        auto wrong = json;
        wrong["purpose"] = purpose;
        EXPECT_THROW(ZaveRecording::fromJson(wrong), common::DecodingError) << purpose;
    }

    // An unknown key is ignored, so a document with additions still reads as the same recording.
    auto extra = json;
    extra["somethingNew"] = 42;
    EXPECT_EQ(ZaveRecording::fromJson(extra), bare);

    // A number held in a string is a type error; it is not converted.
    auto wrongType = json;
    wrongType["duration"] = "61.5";
    EXPECT_THROW(ZaveRecording::fromJson(wrongType), common::DecodingError);
}

TEST(ZaveRecording, EqualityReachesIntoTranscripts) {
    auto a = recording();
    a.transcripts = {minimalTranscript()};
    auto b = a;
    EXPECT_EQ(a, b);
    b.transcripts[0].text += QStringLiteral(".");
    EXPECT_NE(a, b);
    // Starting again from a leaves the coverage as the only difference.
    b = a;
    b.transcripts[0].speechCoverage = LessonSpeechCoverage{1, {{0, 1, LessonSpeechSection::State::recognized}}};
    EXPECT_NE(a, b);
}

TEST(ZaveCaptureManifest, CreatedAtIsWholeSecondsAndRoundTrips) {
    // The clock reads 10:00:00.700, and the manifest must cut this to 10:00:00, not round it up to
    // 10:00:01.
    common::VirtualClock clock(QDateTime::fromMSecsSinceEpoch(at("2026-03-01T10:00:00Z").toMSecsSinceEpoch() + 700,
                                                              Qt::UTC));
    common::Clock::install(&clock);
    ZaveCaptureManifest m;
    common::Clock::install(nullptr);
    EXPECT_EQ(m.createdAt, at("2026-03-01T10:00:00Z"));

    m.purpose = ZaveRecordingPurpose::lesson;
    m.title = QStringLiteral("Take");
    EXPECT_FALSE(m.toJson().contains("lessonID"));
    EXPECT_EQ(roundTrip(m), m);
    m.lessonID = uuid("BBBBBBBB-0000-4000-8000-000000000002");
    EXPECT_EQ(roundTrip(m), m);

    auto json = m.toJson();
    // The note is a required key, even though this manifest never had one set.
    json.erase("note");
    EXPECT_THROW(ZaveCaptureManifest::fromJson(json), common::DecodingError);
}

TEST(LessonTranscriptionError, Sentences) {
    // The space at the end lets a detail follow directly. With an empty detail the message is this
    // text alone, space included.
    const QString fixed = QStringLiteral("On-device transcription could not finish. Your audio and recap are unchanged. ");
    EXPECT_EQ(LessonTranscriptionError::failed({}).message(), fixed);
    EXPECT_EQ(LessonTranscriptionError::failed(QStringLiteral("No playable audio was found.")).message(),
              fixed + QStringLiteral("No playable audio was found."));
    EXPECT_EQ(LessonTranscriptionError::unsupported().message(),
              QStringLiteral("On-device speech is unavailable for this language or device. Your audio is unchanged; "
                             "choose another speech language, or write or paste the recap."));
    EXPECT_EQ(LessonTranscriptionError::permission().message(),
              QStringLiteral("Speech access is off. Your audio is unchanged; write or paste the recap, or enable "
                             "Speech Recognition in Settings."));
    EXPECT_EQ(LessonTranscriptionError::cancelled().message(),
              QStringLiteral("Transcription stopped. Your audio and recap are unchanged."));
    EXPECT_EQ(LessonTranscriptionError::paused().message(),
              QStringLiteral("Transcription paused. Completed sections and your recording are saved. Reopen "
                             "Veltrane to continue."));
    EXPECT_EQ(LessonTranscriptionError::empty().message(),
              QStringLiteral("No words were recognized. Listen to your recording, check the speech language, then "
                             "retry or write the recap. Your audio is unchanged."));
    EXPECT_EQ(LessonTranscriptionError::failed(QStringLiteral("x")).kind(), LessonTranscriptionError::Kind::failed);
    // Equality takes in the detail, not just the kind.
    EXPECT_NE(LessonTranscriptionError::failed(QStringLiteral("x")), LessonTranscriptionError::failed(QStringLiteral("y")));
}
