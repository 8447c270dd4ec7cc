// Speech pauses, section boundaries and section copies.

#include "support/TestSupport.h"

#include "SpeechAudioSupport.h"
#include "Veltrane/Speech/LessonOfflineRecognizer.h"
#include "Veltrane/Speech/LessonTranscriber.h"
#include "Veltrane/Speech/LessonTranscriptionError.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace speechtests;
using LessonOfflineRecognizer::sectionBoundaries;

TEST(LessonSpeechSections, boundariesFallOnPausesNearThirtySeconds) {
    EXPECT_EQ(sectionBoundaries(35, {}), (std::vector<double>{0, 35}));
    EXPECT_EQ(sectionBoundaries(35.01, {}), (std::vector<double>{0, 30, 35.01}));
    EXPECT_EQ(sectionBoundaries(100, {}), (std::vector<double>{0, 30, 60, 90, 100}));
    EXPECT_EQ(sectionBoundaries(100, {27}), (std::vector<double>{0, 27, 57, 87, 100}));
    // Exactly 5 s from the target, before or after it, is a candidate; 5.01 s is not.
    EXPECT_EQ(sectionBoundaries(50, {25}), (std::vector<double>{0, 25, 50}));
    EXPECT_EQ(sectionBoundaries(50, {24.99}), (std::vector<double>{0, 30, 50}));
    EXPECT_EQ(sectionBoundaries(50, {35}), (std::vector<double>{0, 35, 50}));
    EXPECT_EQ(sectionBoundaries(50, {35.01}), (std::vector<double>{0, 30, 50}));
    // Two pauses equally close: the one listed first wins.
    EXPECT_EQ(sectionBoundaries(50, {28, 32}), (std::vector<double>{0, 28, 50}));
}

TEST(LessonSpeechSections, findsPausesBetweenSounds) {
    std::vector<std::int16_t> samples;
    appendSilence(samples, 0.4);  // a pause at the start once sound follows: 0.2
    appendTone(samples, 1.0);
    appendSilence(samples, 0.5);  // 1.4 … 1.9: 1.65
    appendTone(samples, 1.0);
    appendSilence(samples, 0.1);  // too short
    appendTone(samples, 1.0);
    appendSilence(samples, 2.0);  // silence up to the end is no pause
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("take.caf"));
    platform::writeSpeechSamples(path, samples);
    const std::vector<double> pauses = LessonOfflineRecognizer::speechPauses(path);
    ASSERT_EQ(pauses.size(), 2u);
    EXPECT_NEAR(pauses[0], 0.2, 0.011);
    EXPECT_NEAR(pauses[1], 1.65, 0.011);

    std::atomic<bool> cancel{true};
    EXPECT_THROW(LessonOfflineRecognizer::speechPauses(path, &cancel), common::CancellationError);
}

// A pause is at least 0.2 s below the silence level (an RMS of 0.004 in every 20 ms block): one
// block shorter, or a level just over it, and the sound runs on.
TEST(LessonSpeechSections, aPauseIsLongAndQuietEnough) {
    struct Case {
        const char* name;
        double seconds;
        std::int16_t level; // a steady sample value through the gap
        bool isPause;
    };
    const std::vector<Case> cases{
        {"0.2 s of silence", 0.2, 0, true},
        {"0.18 s of silence", 0.18, 0, false},
        {"just under the silence level", 0.5, 131, true},  // RMS 0.003998
        {"just over the silence level", 0.5, 132, false},  // RMS 0.004028
        {"just under the level at the shortest length", 0.2, -131, true},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::int16_t> samples;
        appendTone(samples, 1.0);
        samples.insert(samples.end(), std::size_t(std::lround(c.seconds * platform::kSpeechSampleRate)), c.level);
        appendTone(samples, 1.0);
        const QString path = dir.filePath(QStringLiteral("take.caf"));
        platform::writeSpeechSamples(path, samples);
        const std::vector<double> pauses = LessonOfflineRecognizer::speechPauses(path);
        if (c.isPause) {
            ASSERT_EQ(pauses.size(), 1u);
            EXPECT_NEAR(pauses[0], 1.0 + c.seconds / 2, 1e-9);
        } else {
            EXPECT_TRUE(pauses.empty()) << pauses.size() << " pauses, the first at " << pauses.front();
        }
    }
}

TEST(LessonSpeechSections, copiesSectionsOfARecording) {
    std::vector<std::int16_t> samples;
    appendTone(samples, 3.0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("take.caf"));
    platform::writeSpeechSamples(path, samples);

    const QString section = dir.filePath(QStringLiteral("section.caf"));
    LessonOfflineRecognizer::copyAudio(path, section, 1.0, 2.5);
    EXPECT_DOUBLE_EQ(platform::speechAudioDuration(section), 1.5);
    // An end past the recording stops at its last frame.
    LessonOfflineRecognizer::copyAudio(path, section, 2.0, 9.0);
    EXPECT_DOUBLE_EQ(platform::speechAudioDuration(section), 1.0);
    try {
        LessonOfflineRecognizer::copyAudio(path, section, 3.0, 9.0);
        FAIL();
    } catch (const LessonTranscriptionError& e) {
        EXPECT_EQ(e.kind(), LessonTranscriptionError::Kind::empty);
    }

    // The chunked engine's excerpts: the window, cut at the end of the file.
    LessonTranscriber::copyExcerpt(path, section, {0, 0, 2, 0, 2.5});
    EXPECT_DOUBLE_EQ(platform::speechAudioDuration(section), 2.5);
    LessonTranscriber::copyExcerpt(path, section, {1, 2, 4, 1.5, 4});
    EXPECT_DOUBLE_EQ(platform::speechAudioDuration(section), 1.5);
    try {
        LessonTranscriber::copyExcerpt(path, section, {2, 3, 5, 3, 5});
        FAIL();
    } catch (const LessonTranscriptionError& e) {
        EXPECT_EQ(e.description(), LessonTranscriptionError::failed(QStringLiteral("An audio section could not be read.")).description());
    }
    EXPECT_DOUBLE_EQ(LessonTranscriber::audioDuration(path), 3.0);
    const QString empty = dir.filePath(QStringLiteral("empty.caf"));
    platform::writeSpeechSamples(empty, {});
    try {
        LessonTranscriber::audioDuration(empty);
        FAIL();
    } catch (const LessonTranscriptionError& e) {
        EXPECT_EQ(e.detail(), QStringLiteral("No playable audio was found."));
    } catch (const std::exception& e) {
        // A file with no frames may already be refused by the reader.
        SUCCEED() << e.what();
    }
}
