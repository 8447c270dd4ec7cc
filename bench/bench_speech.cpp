// Lesson transcription on the device: the word error rate of the chunked transcriber and of
// the whole-file engine on Debian's pocketsphinx test recordings (goal: the whole-file engine's
// at most the chunked one's); on a minute of them joined (so that sections meet in the middle
// of speech) the chunked transcriber's word error rate against that of the same engine over
// sections cut at pauses, which never overlap (goal: within 0.03), the whole-file engine's, and
// the time of a second pass over the minute slowed to 0.8; and a 30-minute lesson (those
// recordings over and over, with pauses) transcribed on the one speech worker by each path:
// time over audio length (target ≤ 0.5) and peak memory (target < 300 MB; for the whole-file
// engine, the peak of the transcription itself); and the recordings with the app's own
// instruments played between and under them, against the same speech alone (goal: the word
// error within 5 points).

#include "Veltrane/Platform/SpeechRecognizer.h"
#include "Veltrane/Speech/LessonFileSpeech.h"
#include "Veltrane/Speech/LessonOfflineModelStore.h"
#include "Veltrane/Speech/LessonOfflineRecognizer.h"
#include "Veltrane/Speech/LessonTranscriber.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTemporaryDir>

#include "Speech/SpeechPlayingFixture.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// The model store over a folder of this run.
LessonOfflineModelStore::Options modelIn(const QTemporaryDir& dir) {
    LessonOfflineModelStore::Options options;
    options.root = dir.filePath(QStringLiteral("model"));
    return options;
}

const char* const kRecordings[][2] = {
    {"0870", "and mister john dashwood had then leisure to consider how much there might be prudently in his power to "
             "do for them"},
    {"0880", "he was not an ill disposed young man"},
    {"0890", "unless to be rather cold hearted and rather selfish is to be ill disposed"},
    {"0920", "had he married a more amiable woman he might have been made still more respectable than he was"},
    {"0930", "he might even have been made amiable himself"},
};

QString recording(const char* number) {
    return QStringLiteral("/usr/share/pocketsphinx/test/data/librivox/sense_and_sensibility_01_austen_64kb-%1.wav")
        .arg(QLatin1String(number));
}

// Word-level edit distance.
int wordErrors(const QString& reference, const QString& hypothesis, int* words) {
    const QStringList r = reference.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList h = hypothesis.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    std::vector<int> previous(std::size_t(h.size() + 1)), current(std::size_t(h.size() + 1));
    for (qsizetype j = 0; j <= h.size(); ++j)
        previous[std::size_t(j)] = int(j);
    for (qsizetype i = 1; i <= r.size(); ++i) {
        current[0] = int(i);
        for (qsizetype j = 1; j <= h.size(); ++j)
            current[std::size_t(j)] = std::min({previous[std::size_t(j)] + 1, current[std::size_t(j - 1)] + 1,
                                                previous[std::size_t(j - 1)] + (r[i - 1] == h[j - 1] ? 0 : 1)});
        std::swap(previous, current);
    }
    *words += int(r.size());
    return previous[std::size_t(h.size())];
}

// Waits in the event loop without spinning, so the process's CPU time is the transcription's.
ZaveTranscript transcribe(LessonTranscriber& transcriber, const QString& path) {
    ZaveTranscript result;
    QEventLoop loop;
    auto run = [&]() -> QCoro::Task<> {
        const QStringList noHints;
        result = co_await transcriber.transcribe(path, QUuid::createUuid(), noHints);
        loop.quit();
    };
    auto running = run();
    loop.exec();
    return result;
}

// The chunked transcriber (the whole-file engine left out), or the whole-file engine.
LessonTranscriber::Environment environment(LessonOfflineModelStore& store, bool wholeFile = false) {
    LessonTranscriber::Environment e = LessonTranscriber::systemEnvironment();
    e.modelStore = &store;
    if (!wholeFile)
        e.analyserLocale = [](const QString&) { return std::optional<QString>(); };
    return e;
}

// The process's resident peak since the last reset, in MB.
double peakMB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
    return 0;
}

// Starts counting the resident peak from what is resident now.
void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void BM_WordErrorRateOnDebianRecordings(benchmark::State& state) {
    QTemporaryDir dir;
    LessonOfflineModelStore store(modelIn(dir));
    LessonTranscriber chunked(environment(store));
    LessonTranscriber wholeFile(environment(store, true));
    double rate = 0, wholeRate = 0, wholeSeconds = 0;
    for (auto _ : state) {
        int errors = 0, words = 0, wholeErrors = 0, wholeWords = 0;
        for (const auto& [number, reference] : kRecordings) {
            const ZaveTranscript t = transcribe(chunked, recording(number));
            errors += wordErrors(QString::fromUtf8(reference), t.text, &words);
            QElapsedTimer timer;
            timer.start();
            const ZaveTranscript w = transcribe(wholeFile, recording(number));
            wholeSeconds += double(timer.elapsed()) / 1000;
            wholeErrors += wordErrors(QString::fromUtf8(reference), w.text, &wholeWords);
        }
        rate = double(errors) / double(words);
        wholeRate = double(wholeErrors) / double(wholeWords);
    }
    state.counters["word_error_rate"] = rate;
    state.counters["whole_file_word_error_rate"] = wholeRate;
    std::printf("word error rate on Debian's test recordings: chunked %.1f %%, whole file %.1f %% (%.1f s)\n",
                rate * 100, wholeRate * 100, wholeSeconds);
}
BENCHMARK(BM_WordErrorRateOnDebianRecordings)->Iterations(1)->Unit(benchmark::kSecond);

// The recordings one after another with pauses of 0.3 s, round after round, whole recordings
// only, until a minute is nearly full; its reference text.
QString joinedRecordings(const QTemporaryDir& dir, QString* reference) {
    std::vector<std::int16_t> joined;
    const std::size_t most = std::size_t(60 * platform::kSpeechSampleRate);
    for (std::size_t i = 0;; ++i) {
        const auto& [number, text] = kRecordings[i % std::size(kRecordings)];
        const std::vector<std::int16_t> piece = platform::readSpeechSamples(recording(number));
        if (joined.size() + piece.size() > most)
            break;
        joined.insert(joined.end(), piece.begin(), piece.end());
        joined.insert(joined.end(), std::size_t(0.3 * platform::kSpeechSampleRate), 0);
        reference->append((reference->isEmpty() ? QString() : QStringLiteral(" ")) + QString::fromUtf8(text));
    }
    const QString path = dir.filePath(QStringLiteral("minute.caf"));
    platform::writeSpeechSamples(path, joined);
    return path;
}

// Debian's English model laid out as a downloaded bundle, for the sections cut at pauses.
QString bundleOfDebianModel(const QTemporaryDir& dir) {
    const QString root = dir.filePath(QStringLiteral("bundle"));
    QDir().mkpath(root + QStringLiteral("/model"));
    QDir().mkpath(root + QStringLiteral("/tokenizer"));
    const platform::SpeechModel debian = platform::SpeechModel::debianEnglish();
    const platform::SpeechModel bundle = platform::SpeechModel::inBundle(root);
    QFile::link(debian.acousticModel, bundle.acousticModel);
    QFile::link(debian.languageModel, bundle.languageModel);
    QFile::link(debian.dictionary, bundle.dictionary);
    return root;
}

ZaveTranscript transcribeInSections(const QString& path, const QString& root) {
    ZaveTranscript result;
    QEventLoop loop;
    const QUuid id = QUuid::createUuid();
    auto run = [&]() -> QCoro::Task<> {
        LessonOfflineRecognizer::Environment environment;
        environment.makeEngine = LessonTranscriber::systemEnvironment().makeEngine;
        result = co_await LessonOfflineRecognizer::transcribe(path, id, root, [](double, QString) {}, environment);
        loop.quit();
    };
    auto running = run();
    loop.exec();
    LessonOfflineRecognizer::removeCheckpoint(id);
    return result;
}



void BM_ChunkedAgainstSectionedOnAMinute(benchmark::State& state) {
    QTemporaryDir dir;
    QString reference;
    const QString path = joinedRecordings(dir, &reference);
    const QString root = bundleOfDebianModel(dir);
    LessonOfflineModelStore store(modelIn(dir));
    LessonTranscriber transcriber(environment(store));
    LessonTranscriber wholeFile(environment(store, true));
    double chunked = 0, sectioned = 0, whole = 0, firstPass = 0, slowedPass = 0;
    for (auto _ : state) {
        int errors = 0, words = 0;
        errors = wordErrors(reference, transcribe(transcriber, path).text, &words);
        chunked = double(errors) / double(words);
        words = 0;
        errors = wordErrors(reference, transcribeInSections(path, root).text, &words);
        sectioned = double(errors) / double(words);
        words = 0;
        QElapsedTimer timer;
        timer.start();
        errors = wordErrors(reference, transcribe(wholeFile, path).text, &words);
        firstPass = double(timer.elapsed()) / 1000;
        whole = double(errors) / double(words);
        // A second pass as a doubtful instruction spanning two utterances makes it: the whole
        // minute slowed to 0.8, then heard again.
        timer.restart();
        const QString slowed = dir.filePath(QStringLiteral("slowed.caf"));
        LessonFileSpeech::slowedCopy(path, slowed);
        ZaveTranscript again;
        QEventLoop loop;
        auto run = [&]() -> QCoro::Task<> {
            const QStringList noHints;
            const QString locale = QStringLiteral("en-US");
            const LessonFileSpeech::Environment defaults;
            const LessonFileSpeech::Recognition r =
                co_await LessonFileSpeech::recognize(slowed, QUuid::createUuid(), locale, noHints, defaults);
            again = r.transcript;
            loop.quit();
        };
        auto running = run();
        loop.exec();
        slowedPass = double(timer.elapsed()) / 1000;
    }
    state.counters["chunked_word_error_rate"] = chunked;
    state.counters["sectioned_word_error_rate"] = sectioned;
    state.counters["whole_file_word_error_rate"] = whole;
    std::printf("word error rate on %.0f s of joined recordings: chunked %.3f, sections at pauses %.3f, whole file "
                "%.3f (%.1f s); a second pass over it slowed to 0.8: %.1f s\n",
                platform::speechAudioDuration(path), chunked, sectioned, whole, firstPass, slowedPass);
}
BENCHMARK(BM_ChunkedAgainstSectionedOnAMinute)->Iterations(1)->Unit(benchmark::kSecond);

void thirtyMinuteLesson(benchmark::State& state, bool wholeFile) {
    QTemporaryDir dir;
    // The recordings joined with pauses of 0.6 s, over and over, whole recordings only, then
    // silence up to 30 minutes; its reference text.
    std::vector<std::vector<std::int16_t>> speech;
    for (const auto& [number, reference] : kRecordings)
        speech.push_back(platform::readSpeechSamples(recording(number)));
    std::vector<std::int16_t> lesson;
    QString reference;
    const std::size_t total = std::size_t(30 * 60 * platform::kSpeechSampleRate);
    const std::size_t pause = std::size_t(0.6 * platform::kSpeechSampleRate);
    for (std::size_t i = 0;; ++i) {
        const auto& piece = speech[i % speech.size()];
        if (lesson.size() + piece.size() + pause > total)
            break;
        lesson.insert(lesson.end(), piece.begin(), piece.end());
        lesson.insert(lesson.end(), pause, 0);
        reference += (reference.isEmpty() ? QString() : QStringLiteral(" ")) +
                     QString::fromUtf8(kRecordings[i % std::size(kRecordings)][1]);
    }
    lesson.resize(total, 0);
    const QString path = dir.filePath(QStringLiteral("lesson.caf"));
    platform::writeSpeechSamples(path, lesson);
    lesson = {};
    speech = {};

    LessonOfflineModelStore store(modelIn(dir));
    LessonTranscriber transcriber(environment(store, wholeFile));
    double wall = 0, cpu = 0, rate = 0;
    std::size_t words = 0;
    resetPeak();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = cpuSeconds();
        const ZaveTranscript t = transcribe(transcriber, path);
        cpu = cpuSeconds() - cpuStart;
        wall = double(timer.elapsed()) / 1000;
        words = std::size_t(t.text.count(QLatin1Char(' ')) + 1);
        int referenceWords = 0;
        rate = double(wordErrors(reference, t.text, &referenceWords)) / double(referenceWords);
    }
    const double transcriptionPeak = peakMB();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double audio = 30 * 60;
    state.counters["wall_over_audio"] = wall / audio;
    state.counters["cpu_over_audio"] = cpu / audio;
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024;
    state.counters["transcription_peak_MB"] = transcriptionPeak;
    state.counters["words"] = double(words);
    state.counters["word_error_rate"] = rate;
    std::printf("30-minute lesson, %s: word error %.1f %%, %.0f s wall (%.2f x real time), %.0f s CPU (%.2f x), "
                "peak %.0f MB (%.0f MB while transcribing)\n",
                wholeFile ? "whole file" : "chunked", rate * 100, wall, wall / audio, cpu, cpu / audio,
                double(usage.ru_maxrss) / 1024, transcriptionPeak);
}

void BM_ThirtyMinuteLesson(benchmark::State& state) { thirtyMinuteLesson(state, false); }
BENCHMARK(BM_ThirtyMinuteLesson)->Iterations(1)->Unit(benchmark::kSecond);

void BM_ThirtyMinuteLessonWholeFile(benchmark::State& state) { thirtyMinuteLesson(state, true); }
BENCHMARK(BM_ThirtyMinuteLessonWholeFile)->Iterations(1)->Unit(benchmark::kSecond);

// The five recordings with playing between them (6 s each, as loud as the speech: piano and
// electric piano arpeggios, strummed guitar, the drone on the progression's chords) and under two of them (a drone and an
// arpeggio 12 dB down), and the same recordings with silence in place of the playing between.
void lessonWithPlaying(const QTemporaryDir& dir, QString* withPlaying, QString* speechAlone, QString* reference) {
    using speechplaying::Playing;
    const Playing between[] = {Playing::pianoArpeggio, Playing::guitarStrum, Playing::electricPianoArpeggio,
                               Playing::chordDrone, Playing::pianoArpeggio};
    std::vector<std::int16_t> mixed, alone;
    double level = 0;
    for (std::size_t i = 0; i < std::size(kRecordings); ++i) {
        const auto& [number, text] = kRecordings[i];
        const std::vector<std::int16_t> speech = platform::readSpeechSamples(recording(number));
        if (i == 0)
            level = speechplaying::rms(speech.data(), speech.size());
        const std::size_t at = mixed.size();
        mixed.insert(mixed.end(), speech.begin(), speech.end());
        alone.insert(alone.end(), speech.begin(), speech.end());
        if (i == 1 || i == 3)
            speechplaying::mixIn(mixed, at,
                                 speechplaying::render(i == 1 ? Playing::drone : Playing::pianoArpeggio,
                                                       double(speech.size()) / platform::kSpeechSampleRate),
                                 level, 0.25);
        alone.insert(alone.end(), std::size_t(0.5 * platform::kSpeechSampleRate), 0);
        mixed.insert(mixed.end(), std::size_t(0.5 * platform::kSpeechSampleRate), 0);
        speechplaying::mixIn(mixed, mixed.size(), speechplaying::render(between[i], 6), level, 1.0);
        mixed.insert(mixed.end(), std::size_t(0.5 * platform::kSpeechSampleRate), 0);
        reference->append((reference->isEmpty() ? QString() : QStringLiteral(" ")) + QString::fromUtf8(text));
    }
    *withPlaying = dir.filePath(QStringLiteral("with-playing.caf"));
    *speechAlone = dir.filePath(QStringLiteral("speech-alone.caf"));
    platform::writeSpeechSamples(*withPlaying, mixed);
    platform::writeSpeechSamples(*speechAlone, alone);
}

void BM_WordErrorWithPlayingBetweenAndUnderTheSpeech(benchmark::State& state) {
    QTemporaryDir dir;
    QString withPlaying, speechAlone, reference;
    lessonWithPlaying(dir, &withPlaying, &speechAlone, &reference);
    LessonOfflineModelStore store(modelIn(dir));
    LessonTranscriber transcriber(environment(store));
    double alone = 0, mixed = 0;
    for (auto _ : state) {
        int words = 0;
        alone = double(wordErrors(reference, transcribe(transcriber, speechAlone).text, &words)) / double(words);
        words = 0;
        mixed = double(wordErrors(reference, transcribe(transcriber, withPlaying).text, &words)) / double(words);
    }
    state.counters["speech_alone_word_error_rate"] = alone;
    state.counters["with_playing_word_error_rate"] = mixed;
    std::printf("word error rate with the app's instruments played between and under the speech: %.1f %% "
                "(speech alone %.1f %%, %+.1f points)\n",
                mixed * 100, alone * 100, (mixed - alone) * 100);
}
BENCHMARK(BM_WordErrorWithPlayingBetweenAndUnderTheSpeech)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VeltraneBench"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
