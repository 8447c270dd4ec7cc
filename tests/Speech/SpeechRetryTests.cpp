// How often the transcriber tries a section again: a section that does not come back clean is
// recognised at most three times (the first pass and two retries), 0.6 s apart.

#include "support/TestSupport.h"

#include "Common/Clock.h"
#include "SpeechAudioSupport.h"
#include "SpeechFolderFixture.h"
#include "Veltrane/Speech/LessonMusicVocabulary.h"
#include "Veltrane/Speech/LessonOfflineModelStore.h"
#include "Veltrane/Speech/LessonTranscriber.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

using namespace speechtests;
using namespace std::chrono_literals;
using State = LessonSpeechSection::State;

namespace {

class SpeechRetry : public SpeechFolderFixture {};

// Runs the transcription on virtual time. The clock moves only while the transcriber sleeps
// between passes: never while a section is being decoded, whose watchdog (one sleeper per loaded
// engine) must not run out.
ZaveTranscript transcribeOnVirtualTime(LessonTranscriber& transcriber, common::VirtualClock& clock,
                                       const std::atomic<int>& loadedEngines, const QString& take) {
    std::optional<ZaveTranscript> result;
    std::exception_ptr error;
    bool done = false;
    auto body = [&]() -> QCoro::Task<> {
        try {
            result.emplace(co_await transcriber.transcribe(take, testsupport::uuid(1), {}));
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto running = body();
    const QDeadlineTimer deadline(30s);
    while (!done && !deadline.hasExpired()) {
        if (clock.pendingSleepers() > std::size_t(loadedEngines.load()))
            clock.advance(50ms);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Let the last watchdog run out; it finds its pass finished and does nothing.
    clock.advance(2min);
    if (error)
        std::rethrow_exception(error);
    if (!done)
        ADD_FAILURE() << "the transcription did not finish";
    return result.value_or(ZaveTranscript{});
}

} // namespace

TEST_F(SpeechRetry, ASectionIsTriedAtMostThreeTimes) {
    struct Case {
        const char* name;
        int failingLoads; // engine loads that fail before one succeeds
        int loads;        // loads asked for in all
        State state;
    };
    const Case cases[] = {
        {"clean on the second retry", 2, 3, State::recognized},
        {"still failing after two retries", 3, 3, State::unfinished},
    };
    const QString take = m_files.filePath(QStringLiteral("take.caf"));
    platform::writeSpeechSamples(take, platform::readSpeechSamples(librivox("0880")));

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LessonOfflineModelStore store(withoutModel());
        common::VirtualClock clock;
        std::atomic<int> calls = 0;
        std::atomic<int> loaded = 0;
        std::mutex mutex;
        std::vector<common::Clock::Duration> loadTimes;
        LessonTranscriber::Environment environment = withoutWholeFile(LessonTranscriber::systemEnvironment());
        environment.modelStore = &store;
        environment.clock = &clock;
        environment.makeEngine = [&, failing = c.failingLoads](const platform::SpeechModel& model) {
            {
                // The clock stands still while an engine loads.
                const std::lock_guard lock(mutex);
                loadTimes.push_back(clock.uptime());
            }
            if (++calls <= failing)
                throw platform::SpeechRecognizerError(QStringLiteral("The engine is out of memory."));
            auto engine = LessonMusicVocabulary::makeRecognizer(model);
            ++loaded;
            return engine;
        };
        LessonTranscriber transcriber(environment);

        const ZaveTranscript transcript = transcribeOnVirtualTime(transcriber, clock, loaded, take);
        EXPECT_EQ(calls.load(), c.loads);
        ASSERT_EQ(loadTimes.size(), std::size_t(c.loads));
        for (std::size_t i = 1; i < loadTimes.size(); ++i)
            EXPECT_EQ(loadTimes[i] - loadTimes[i - 1], common::Clock::Duration(600ms)) << "retry " << i;
        ASSERT_TRUE(transcript.speechCoverage);
        ASSERT_EQ(transcript.speechCoverage->sections.size(), 1u);
        EXPECT_EQ(int(transcript.speechCoverage->sections[0].state), int(c.state));
        if (c.state == State::recognized) {
            EXPECT_LE(wordErrorRate(QString::fromUtf8(references()[1].second), transcript.text), 0.5)
                << transcript.text.toStdString();
            EXPECT_FALSE(transcript.recognitionNotes);
        } else {
            EXPECT_TRUE(transcript.text.isEmpty());
            ASSERT_TRUE(transcript.recognitionNotes);
            EXPECT_EQ(transcript.recognitionNotes->at(0),
                      QStringLiteral("Review required: speech warnings in 1 sections. Original audio is retained."));
            EXPECT_TRUE(transcript.recognitionNotes->at(1).endsWith(
                QStringLiteral(": SpeechRecognizer (1): The engine is out of memory.")))
                << transcript.recognitionNotes->at(1).toStdString();
        }
        EXPECT_FALSE(transcriber.isBusy());
    }
}
