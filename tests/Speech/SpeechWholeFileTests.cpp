// The whole-file engine: one decoding pass over the recording (real speech on the English
// model), the pieces its alternatives repair reads, the second pass over doubtful stretches
// from a slowed copy, the limits of a recording and of a pass, and the working files.

#include "support/TestSupport.h"

#include "Common/Clock.h"
#include "SpeechAudioSupport.h"
#include "SpeechFolderFixture.h"
#include "SpeechPlayingFixture.h"
#include "Veltrane/Speech/LessonFileSpeech.h"
#include "Veltrane/Speech/LessonMusicVocabulary.h"
#include "Veltrane/Speech/LessonOfflineModelStore.h"
#include "Veltrane/Speech/LessonSpeechAlternatives.h"
#include "Veltrane/Speech/LessonTranscriber.h"
#include "Veltrane/Speech/LessonTranscriptionError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>

using namespace speechtests;
using namespace std::chrono_literals;
using testsupport::await;
using State = LessonSpeechSection::State;
using Kind = LessonTranscriptionError::Kind;

namespace wholefiletest {

// An utterance whose words last 0.3 s each from `start`.
platform::SpeechUtterance utterance(double start, const char* words, QStringList alternatives = {}) {
    platform::SpeechUtterance u;
    u.result.text = QString::fromUtf8(words);
    double at = start;
    for (const QString& w : u.result.text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        u.result.words.push_back({w, at, 0.3});
        at += 0.3;
    }
    u.result.alternatives.assign(alternatives.begin(), alternatives.end());
    u.result.isFinal = true;
    u.start = start;
    u.end = at;
    return u;
}

// A decoder that answers from a script: the files it was given, in order, and each answer.
struct ScriptedAnalyser {
    using Answer = std::function<std::vector<platform::SpeechUtterance>(const QString& path, int call,
                                                                        const std::function<bool()>& stopped)>;
    std::mutex mutex;
    std::vector<QString> paths;
    QStringList strings;
    Answer answer;

    int calls() {
        const std::lock_guard lock(mutex);
        return int(paths.size());
    }
    LessonFileSpeech::Analyser analyser() {
        return [this](const QString& path, const QStringList& given, const std::function<bool()>& stopped) {
            int call = 0;
            {
                const std::lock_guard lock(mutex);
                call = int(paths.size());
                paths.push_back(path);
                strings = given;
            }
            return answer(path, call, stopped);
        };
    }
};

// A decoding that says it runs and goes on until it is stopped.
ScriptedAnalyser::Answer untilStopped(std::atomic<bool>& running) {
    return [&running](const QString&, int, const std::function<bool()>& stopped) {
        running = true;
        while (!stopped())
            QThread::msleep(1);
        throw common::CancellationError();
        return std::vector<platform::SpeechUtterance>{};
    };
}

// Mono 16-bit WAV at any rate: hours of "audio" in a few megabytes.
QString writeWav(const QString& path, int rate, std::int64_t frames) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    const quint32 data = quint32(frames * 2);
    auto u32 = [&](quint32 v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](quint16 v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF");
    u32(36 + data);
    f.write("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(quint32(rate));
    u32(quint32(rate * 2));
    u16(2);
    u16(16);
    f.write("data");
    u32(data);
    f.write(QByteArray(qsizetype(data), '\0'));
    return path;
}

class WholeFile : public SpeechFolderFixture {
protected:
    // 60 s of six 4 s bursts of tone, one every 10 s, silent between: the sections are
    // 0–27 s (the pause nearest 30 s) and 27–60 s.
    QString bursts() {
        std::vector<std::int16_t> samples;
        for (int i = 0; i < 6; ++i) {
            appendTone(samples, 4);
            appendSilence(samples, 6);
        }
        return write(QStringLiteral("bursts.caf"), samples);
    }
    LessonFileSpeech::Environment scripted(ScriptedAnalyser& script, common::Clock* clock = nullptr) {
        LessonFileSpeech::Environment e;
        e.analyse = script.analyser();
        e.clock = clock;
        e.cancel = cancel;
        return e;
    }
    QStringList workingFiles() const {
        return QDir(m_temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).filter(QStringLiteral("LessonSpeech-"));
    }
    ZaveTranscript transcribe(const QString& path, const LessonFileSpeech::Environment& e) {
        return await(LessonFileSpeech::transcribe(path, testsupport::uuid(9), QStringLiteral("en-US"), {}, e));
    }

    LessonSpeechCancel cancel = LessonSpeechWork::makeCancel();
};

const QString kFretOrTempoNote = QStringLiteral("A music term was recovered from an on-device recognition alternative. Confirm the "
                                      "fret or tempo before sending; recording retained.");

} // namespace wholefiletest

using namespace wholefiletest;

// Real speech: the five recordings with a second of silence after each are five utterances,
// each placed where it lies in the file, and the words come back as spoken.
TEST_F(WholeFile, onePassOverTheRecordingFindsEachUtteranceWhereItIs) {
    std::vector<std::int16_t> samples;
    std::vector<std::pair<double, double>> spoken;
    for (const auto& [number, words] : references()) {
        const std::vector<std::int16_t> speech = platform::readSpeechSamples(librivox(number));
        const double start = double(samples.size()) / platform::kSpeechSampleRate;
        samples.insert(samples.end(), speech.begin(), speech.end());
        spoken.emplace_back(start, double(samples.size()) / platform::kSpeechSampleRate);
        appendSilence(samples, 1.0);
    }
    const QString take = write(QStringLiteral("lesson.caf"), samples);
    const auto engine = LessonMusicVocabulary::makeRecognizer(platform::SpeechModel::debianEnglish());
    const std::vector<platform::SpeechUtterance> heard = engine->recognizeFile(take, {.alternatives = 10});
    ASSERT_EQ(heard.size(), spoken.size());
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_GE(heard[i].result.words.front().start, spoken[i].first - 0.25) << i;
        EXPECT_LE(heard[i].result.words.back().start, spoken[i].second) << i;
        EXPECT_TRUE(heard[i].result.isFinal);
    }
    EXPECT_FALSE(heard[0].result.alternatives.empty());
    // Every word of the music terms is one the decoder can answer with.
    for (const QString& term : LessonMusicVocabulary::terms())
        for (const QString& word : term.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList parts = word.split(QLatin1Char('-'), Qt::SkipEmptyParts);
            EXPECT_TRUE(engine->hasWord(word) ||
                        std::all_of(parts.begin(), parts.end(), [&](const QString& p) { return engine->hasWord(p); }))
                << word.toStdString();
        }

    const ZaveTranscript t = transcribe(take, {});
    EXPECT_LE(wordErrorRate(references(1), t.text), 0.3) << t.text.toStdString();
    // The same speech slowed to 0.8 is still heard, if less well (0.40 here against 0.26).
    const QString slowed = m_files.filePath(QStringLiteral("slowed.caf"));
    LessonFileSpeech::slowedCopy(take, slowed);
    const ZaveTranscript again = transcribe(slowed, {});
    EXPECT_LE(wordErrorRate(references(1), again.text), 0.45) << again.text.toStdString();
    EXPECT_EQ(t.wholeFileProcessed, true);
    EXPECT_EQ(t.recordingID, testsupport::uuid(9));
    EXPECT_EQ(t.localeIdentifier, QStringLiteral("en-US"));
    ASSERT_TRUE(t.speechCoverage);
    t.speechCoverage->validate();
    for (const auto& s : t.speechCoverage->sections)
        EXPECT_EQ(s.state, State::recognized);
    EXPECT_TRUE(workingFiles().isEmpty());
}

// The pieces: a word each, except the stretch the other readings disagree on, which carries
// those readings (and a number right after it).
// The whole-file pass hears the student's playing as words too ("oh oh oh..."): it is given
// the speech only, so every word it keeps lies in the speech, which it still hears.
TEST_F(WholeFile, theStudentsPlayingGivesTheWholeFilePassNoWords) {
    const std::vector<std::int16_t> speech = platform::readSpeechSamples(librivox("0880"));
    const double level = speechplaying::rms(speech.data(), speech.size());
    std::vector<std::int16_t> samples;
    speechplaying::mixIn(samples, 0, speechplaying::render(speechplaying::Playing::pianoArpeggio, 12), level, 1.0);
    const double speechStart = double(samples.size()) / platform::kSpeechSampleRate;
    samples.insert(samples.end(), speech.begin(), speech.end());
    const double speechEnd = double(samples.size()) / platform::kSpeechSampleRate;
    speechplaying::mixIn(samples, samples.size(), speechplaying::render(speechplaying::Playing::guitarStrum, 8), level,
                         1.0);
    const QString take = write(QStringLiteral("playing.caf"), samples);

    const std::vector<platform::SpeechUtterance> heard = LessonFileSpeech::englishAnalyser()(take, {}, {});
    int words = 0;
    for (const platform::SpeechUtterance& u : heard)
        for (const platform::SpeechWord& w : u.result.words) {
            ++words;
            EXPECT_GE(w.start, speechStart - 0.5) << w.text.toStdString();
            EXPECT_LE(w.start, speechEnd) << w.text.toStdString();
        }
    EXPECT_GE(words, 5);
}

TEST(LessonFileSpeechPieces, cutsTheTextWhereTheReadingsDisagree) {
    using Pieces = std::vector<LessonSpeechAlternative>;
    struct Case {
        const char* what;
        std::vector<platform::SpeechUtterance> heard;
        Pieces pieces;
    };
    const Case cases[] = {
        {"no readings", {utterance(0, "play it slowly")}, {{"play", {}}, {" it", {}}, {" slowly", {}}}},
        {"a word with its number",
         {utterance(0, "fifth position fred five now", {"fifth position fret five now", "fifth position fred five"})},
         {{"fifth", {}}, {" position", {}}, {" fred five", {" fret five"}}, {" now", {}}}},
        {"a reading with a word more", {utterance(0, "the scale", {"the e scale"})}, {{"the", {}}, {" scale", {" e scale"}}}},
        {"utterances join with a space",
         {utterance(0, "down up"), utterance(5, "see major", {"c major"})},
         {{"down", {}}, {" up", {}}, {" see", {" c"}}, {" major", {}}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LessonFileSpeech::alternativePieces(c.heard), c.pieces) << c.what;
}

// A recording whose spoken "fred" and "beaks" are repaired from an alternative, through the
// driver: its message while it runs, the repaired text, the note and the words first heard.
TEST_F(WholeFile, fredAndBeaksAreRepairedFromAnAlternative) {
    const QString take = bursts();
    ScriptedAnalyser script;
    script.answer = [](const QString&, int, const std::function<bool()>&) {
        return std::vector<platform::SpeechUtterance>{
            utterance(0, "play it in the fifth position fred five", {"play it in the fifth position fret five"}),
            utterance(20, "set it to 80 beaks per minute", {"set it to 80 beats per minute"})};
    };
    LessonOfflineModelStore store(withoutModel());
    store.setEnabled(true); // the whole-file engine comes first even so
    LessonTranscriber::Environment environment = LessonTranscriber::systemEnvironment();
    environment.modelStore = &store;
    environment.analyserLocale = [](const QString&) { return std::optional<QString>(QStringLiteral("en-US")); };
    environment.fileAnalyser = script.analyser();
    LessonTranscriber transcriber(environment);
    std::vector<QString> messages;
    QObject::connect(&transcriber, &LessonTranscriber::stateChanged, [&] {
        if (transcriber.message())
            messages.push_back(*transcriber.message());
    });
    const ZaveTranscript t = await(transcriber.transcribe(take, testsupport::uuid(3), {QStringLiteral("Ana")}));
    EXPECT_EQ(t.text, QStringLiteral("play it in the fifth position fret five set it to 80 beats per minute"));
    EXPECT_EQ(t.originalText, QStringLiteral("play it in the fifth position fred five set it to 80 beaks per minute"));
    ASSERT_TRUE(t.recognitionNotes);
    EXPECT_EQ(std::count(t.recognitionNotes->begin(), t.recognitionNotes->end(), kFretOrTempoNote), 1);
    EXPECT_EQ(t.wholeFileProcessed, true);
    EXPECT_EQ(script.calls(), 1);
    // The contextual strings: the music terms, then the hints.
    EXPECT_EQ(script.strings.size(), 99);
    EXPECT_EQ(script.strings.front(), QStringLiteral("music lesson"));
    EXPECT_EQ(script.strings.back(), QStringLiteral("Ana"));
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        QStringLiteral("Transcribing the complete recording on this device\u2026")),
              messages.end());
    EXPECT_FALSE(transcriber.isBusy());
    EXPECT_TRUE(workingFiles().isEmpty());
}

// A stop while the engine decodes ends the transcription as stopped, at once.
TEST_F(WholeFile, aStopEndsTheWholeFileEngine) {
    const QString take = bursts();
    ScriptedAnalyser script;
    std::atomic<bool> running = false;
    script.answer = untilStopped(running);
    LessonOfflineModelStore store(withoutModel());
    LessonTranscriber::Environment environment = LessonTranscriber::systemEnvironment();
    environment.modelStore = &store;
    environment.analyserLocale = [](const QString&) { return std::optional<QString>(QStringLiteral("en-US")); };
    environment.fileAnalyser = script.analyser();
    LessonTranscriber transcriber(environment);
    const QStringList noHints;
    std::exception_ptr error;
    bool done = false;
    auto body = [&]() -> QCoro::Task<> {
        try {
            co_await transcriber.transcribe(take, testsupport::uuid(4), noHints);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto task = body();
    ASSERT_TRUE(testsupport::waitUntil([&] { return running.load(); }));
    transcriber.cancel();
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
    try {
        std::rethrow_exception(error);
    } catch (const LessonTranscriptionError& e) {
        EXPECT_EQ(e.kind(), Kind::cancelled);
    }
    EXPECT_FALSE(transcriber.isBusy());
    EXPECT_TRUE(workingFiles().isEmpty());
}

// A doubtful picking correction is heard again from the section around it, slowed to 0.8 with
// the pitch kept, and the clear words of that hearing go into the text.
TEST_F(WholeFile, aDoubtfulStretchIsHeardAgainFromTheSlowedSection) {
    const QString take = bursts();
    ScriptedAnalyser script;
    double retriedLength = 0;
    bool excerptThere = false;
    script.answer = [&](const QString& path, int call, const std::function<bool()>&) {
        if (call == 0)
            return std::vector<platform::SpeechUtterance>{utterance(0, "good"),
                                                          utterance(10, "instead of p i m a try p i m"),
                                                          utterance(40, "good")};
        retriedLength = platform::speechAudioDuration(path);
        excerptThere = QFile::exists(path.chopped(4) + QStringLiteral(".excerpt.caf"));
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("LessonSpeech-Recovery-")));
        return std::vector<platform::SpeechUtterance>{utterance(0, "instead of p i m a try p m i a")};
    };
    const ZaveTranscript t = transcribe(take, scripted(script));
    ASSERT_EQ(script.calls(), 2);
    // The section 0–27 s slowed: (27 / 0.8 + 0.5) s.
    EXPECT_NEAR(retriedLength, 27 / 0.8 + 0.5, 1e-9);
    EXPECT_TRUE(excerptThere);
    EXPECT_EQ(t.text, QStringLiteral("good instead of p i m a try P-M-I-A good"));
    EXPECT_EQ(t.originalText, QStringLiteral("good instead of p i m a try p i m good"));
    EXPECT_EQ(t.recognitionNotes, std::vector<QString>{LessonFileSpeech::kChangedNote});
    EXPECT_TRUE(workingFiles().isEmpty());

    // Five doubtful utterances: the first four are heard again, the fifth is not.
    ScriptedAnalyser five;
    five.answer = [](const QString&, int call, const std::function<bool()>&) {
        std::vector<platform::SpeechUtterance> heard;
        for (int i = 0; i < (call == 0 ? 5 : 1); ++i)
            heard.push_back(utterance(10.0 * i, "instead of p i m a try p i m"));
        return heard;
    };
    const ZaveTranscript unclear = transcribe(take, scripted(five));
    EXPECT_EQ(five.calls(), 5);
    EXPECT_EQ(unclear.recognitionNotes, std::vector<QString>{LessonFileSpeech::kUnclarifiedNote});
}

// The slowed copy lasts 1.25 times as long plus half a second and keeps a tone's pitch.
TEST_F(WholeFile, theSlowedCopyKeepsThePitch) {
    std::vector<std::int16_t> tone;
    appendTone(tone, 2.0, 0.3);
    const QString source = write(QStringLiteral("tone.caf"), tone);
    const QString slowed = m_files.filePath(QStringLiteral("slowed.caf"));
    LessonFileSpeech::slowedCopy(source, slowed);
    const std::vector<std::int16_t> out = platform::readSpeechSamples(slowed);
    ASSERT_EQ(out.size(), std::size_t((2.0 / 0.8 + 0.5) * platform::kSpeechSampleRate));
    // Upward zero crossings over the middle second: 440 of them.
    int crossings = 0;
    for (std::size_t i = 8000 + 1; i < 24000; ++i)
        crossings += out[i - 1] < 0 && out[i] >= 0;
    EXPECT_NEAR(crossings, 440, 3);
}

// The working files are gone after the second pass succeeds, fails and is stopped; they were
// there while it ran.
TEST_F(WholeFile, theWorkingFilesGoOnEveryWayOut) {
    const QString take = bursts();
    enum class End { success, failure, stop };
    for (const End end : {End::success, End::failure, End::stop}) {
        cancel = LessonSpeechWork::makeCancel();
        ScriptedAnalyser script;
        bool filesThere = false;
        script.answer = [&](const QString& path, int call, const std::function<bool()>&) {
            if (call == 0)
                return std::vector<platform::SpeechUtterance>{utterance(10, "play the a minor scale using the shape")};
            filesThere = QFile::exists(path) && QFile::exists(path.chopped(4) + QStringLiteral(".excerpt.caf"));
            if (end == End::failure)
                throw platform::SpeechRecognizerError(QStringLiteral("The speech decoder failed."));
            if (end == End::stop)
                cancel->store(true);
            return std::vector<platform::SpeechUtterance>{utterance(0, "play the a minor scale using the e shape")};
        };
        const int n = int(end);
        try {
            const ZaveTranscript t = transcribe(take, scripted(script));
            EXPECT_NE(end, End::stop);
            EXPECT_EQ(t.recognitionNotes, std::vector<QString>{end == End::success ? LessonFileSpeech::kChangedNote
                                                                                   : LessonFileSpeech::kUnfinishedNote})
                << n;
            EXPECT_EQ(t.text, end == End::success ? QStringLiteral("play the a minor scale using the e shape")
                                                  : QStringLiteral("play the a minor scale using the shape"))
                << n;
        } catch (const common::CancellationError&) {
            EXPECT_EQ(end, End::stop);
        }
        EXPECT_TRUE(filesThere) << n;
        EXPECT_TRUE(workingFiles().isEmpty()) << n;
    }
}

// A recording of 7200 s is transcribed, one frame more is refused before any decoding; a pass
// takes a file of 9002 s and refuses one frame more (the rate here is 100 frames a second).
TEST_F(WholeFile, theLongestRecordingAndTheLongestPass) {
    ScriptedAnalyser script;
    script.answer = [](const QString&, int, const std::function<bool()>&) {
        return std::vector<platform::SpeechUtterance>{utterance(0, "good")};
    };
    struct Case {
        std::int64_t frames;
        bool wholeRecording;
        bool accepted;
    };
    for (const Case& c : {Case{720000, true, true}, Case{720001, true, false}, Case{0, true, false},
                          Case{900200, false, true}, Case{900201, false, false}}) {
        const QString path = writeWav(m_files.filePath(QStringLiteral("long.wav")), 100, c.frames);
        const int before = script.calls();
        try {
            const LessonFileSpeech::Environment e = scripted(script);
            if (c.wholeRecording)
                EXPECT_EQ(transcribe(path, e).text, QStringLiteral("good"));
            else
                EXPECT_EQ(await(LessonFileSpeech::recognize(path, testsupport::uuid(1), QStringLiteral("en-US"), {}, e))
                              .transcript.text,
                          QStringLiteral("good"));
            EXPECT_TRUE(c.accepted) << c.frames;
        } catch (const LessonTranscriptionError& error) {
            EXPECT_FALSE(c.accepted) << c.frames;
            EXPECT_EQ(error.kind(), Kind::empty);
            EXPECT_EQ(script.calls(), before) << "refused before decoding";
        }
    }
}

// A pass that does not end is stopped at 1.5 x the file's length, and never before 180 s.
TEST_F(WholeFile, aPassEndsAtItsTimeLimit) {
    for (const auto& [seconds, limit] : {std::pair{60.0, 180s}, std::pair{200.0, 300s}}) {
        const QString path = writeWav(m_files.filePath(QStringLiteral("file.wav")), 100, std::int64_t(seconds * 100));
        common::VirtualClock clock;
        ScriptedAnalyser script;
        std::atomic<bool> running = false;
        script.answer = untilStopped(running);
        std::exception_ptr error;
        bool done = false;
        const LessonFileSpeech::Environment environment = scripted(script, &clock);
        const QString locale = QStringLiteral("en-US");
        const QStringList noHints;
        auto body = [&]() -> QCoro::Task<> {
            try {
                co_await LessonFileSpeech::recognize(path, testsupport::uuid(1), locale, noHints, environment);
            } catch (...) {
                error = std::current_exception();
            }
            done = true;
        };
        auto task = body();
        ASSERT_TRUE(testsupport::waitUntil([&] { return running.load(); }));
        clock.advance(limit - 1ms);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_FALSE(done) << seconds;
        clock.advance(1ms);
        ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
        try {
            std::rethrow_exception(error);
        } catch (const LessonTranscriptionError& e) {
            EXPECT_EQ(e.detail(), LessonFileSpeech::kTimedOut) << seconds;
        }
    }
}
