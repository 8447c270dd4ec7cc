/*
 * Runs the speech recogniser over short recorded sentences and checks its words, word times,
 * partial results and early stop, together with the helpers that read, convert and write samples.
 * Tests that recognise speech share one recogniser, so several utterances may pass through the
 * same object and each must start afresh. Recognised text is scored by word error rate, because a
 * model may mishear a word and still work as intended. The recordings and the English model must
 * be installed on the machine.
 */
#include "support/TestSupport.h"

#include "Veltrane/Platform/SpeechRecognizer.h"

#include <QFile>
#include <QTemporaryDir>

#include <sndfile.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace {

const QString kLibrivox = QStringLiteral("/usr/share/pocketsphinx/test/data/librivox/");

QString recording(const char* number) {
    return kLibrivox + QStringLiteral("sense_and_sensibility_01_austen_64kb-%1.wav").arg(QLatin1String(number));
}

// Built at the first call and then kept, so the model loads once, and only if a test needs it.
SpeechRecognizer& recognizer() {
    static SpeechRecognizer shared(SpeechModel::debianEnglish());
    return shared;
}

// A float WAV at another rate and channel count, to check the conversion to 16 kHz mono.
void writeStereoCopy(const QString& path, const std::vector<std::int16_t>& mono, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    // Source samples per output frame: at 44100 Hz about 0.363, so neighbouring frames often fall
    // between the same two samples.
    const double step = double(kSpeechSampleRate) / rate;
    std::vector<float> frames;
    // Stops before the last sample because the body reads mono[i + 1]. The size becomes a double
    // before the subtraction, so an empty input gives -1 and no frames, not a huge unsigned count.
    for (double t = 0; t < double(mono.size()) - 1; t += step) {
        const std::size_t i = std::size_t(t);
        const double f = t - double(i);
        const float v = float((mono[i] * (1 - f) + mono[i + 1] * f) / 32768.0);
        // The same value goes to left and right, so mixing down to mono by averaging gives the
        // signal back.
        frames.push_back(v);
        frames.push_back(v);
    }
    // libsndfile counts frames here, and a stereo frame is two floats.
    sf_writef_float(file, frames.data(), sf_count_t(frames.size() / 2));
    sf_close(file);
}

// Word error rate: word-level edit distance over the reference's length.
double wordErrorRate(const QString& reference, const QString& hypothesis) {
    const QStringList r = reference.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList h = hypothesis.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // d[i][j] is the fewest edits that turn the first i reference words into the first j
    // hypothesis words. The extra row and column stand for no words at all.
    std::vector<std::vector<int>> d(std::size_t(r.size() + 1), std::vector<int>(std::size_t(h.size() + 1)));
    for (qsizetype i = 0; i <= r.size(); ++i)
        d[std::size_t(i)][0] = int(i);
    for (qsizetype j = 0; j <= h.size(); ++j)
        d[0][std::size_t(j)] = int(j);
    for (qsizetype i = 1; i <= r.size(); ++i)
        for (qsizetype j = 1; j <= h.size(); ++j)
            d[std::size_t(i)][std::size_t(j)] =
                std::min({d[std::size_t(i - 1)][std::size_t(j)] + 1, d[std::size_t(i)][std::size_t(j - 1)] + 1,
                          d[std::size_t(i - 1)][std::size_t(j - 1)] + (r[i - 1] == h[j - 1] ? 0 : 1)});
    // The reference needs at least one word, or this divides by zero. Extra hypothesis words can
    // push the rate above 1.
    return double(d[std::size_t(r.size())][std::size_t(h.size())]) / double(r.size());
}

} // namespace

TEST(SpeechRecognizer, transcribesRealSpeechWithWordTimes) {
    const std::vector<std::int16_t> samples = readSpeechSamples(recording("0880"));
    // 95,724 bytes of 16-bit mono at 16 kHz behind a 44-byte header.
    EXPECT_NEAR(double(samples.size()) / kSpeechSampleRate, 2.99, 0.01);

    std::vector<SpeechResult> partials;
    const SpeechResult result = recognizer().recognize(
        samples, {.alternatives = 5, .partialEvery = 0.5}, [&](const SpeechResult& r) { partials.push_back(r); });
    // With eight reference words, the limit of 0.4 lets three errors pass (0.375) and fails four
    // (0.5). The reading Debian expects has two wrong words, 0.25.
    EXPECT_TRUE(result.isFinal);
    // Debian's own check of this recording expects "he was not an illness those young man".
    EXPECT_LE(wordErrorRate(QStringLiteral("he was not an ill disposed young man"), result.text), 0.4);
    // Fatal if it fails, since front() and back() below need a word to exist.
    ASSERT_GE(result.words.size(), 6u);
    EXPECT_EQ(result.words.front().text, QStringLiteral("he"));
    EXPECT_EQ(result.words.back().text, QStringLiteral("man"));
    // Words follow one another inside the recording.
    for (std::size_t i = 1; i < result.words.size(); ++i)
        EXPECT_GE(result.words[i].start, result.words[i - 1].start + result.words[i - 1].duration - 0.011);
    EXPECT_LT(result.words.front().start, 0.6);
    EXPECT_GT(result.words.back().start, 2.0);
    EXPECT_LE(result.words.back().start + result.words.back().duration, 3.0);
    // Alternatives are other readings, never the best one again.
    EXPECT_FALSE(result.alternatives.empty());
    // Five readings were asked for, and the best one counts among them.
    EXPECT_LE(result.alternatives.size(), 4u);
    for (const QString& alternative : result.alternatives)
        EXPECT_NE(alternative, result.text);
    // Partial results grow towards the final words and are not final.
    ASSERT_FALSE(partials.empty());
    for (const SpeechResult& p : partials)
        EXPECT_FALSE(p.isFinal);
    EXPECT_LE(partials.front().text.size(), result.text.size());
}

TEST(SpeechRecognizer, convertsOtherRatesAndChannelsToSixteenKilohertzMono) {
    const std::vector<std::int16_t> samples = readSpeechSamples(recording("0930"));
    QTemporaryDir dir;
    const QString stereo = dir.filePath(QStringLiteral("stereo.wav"));
    writeStereoCopy(stereo, samples, 44100);
    const std::vector<std::int16_t> converted = readSpeechSamples(stereo);
    // Interpolation and two rate changes may shift the length slightly; 40 samples are 2.5 ms at
    // 16 kHz.
    EXPECT_NEAR(double(converted.size()), double(samples.size()), 40);
    // Counting the samples of both channels would give twice this duration.
    EXPECT_NEAR(speechAudioDuration(stereo), double(samples.size()) / kSpeechSampleRate, 0.01);
    const SpeechResult result = recognizer().recognize(converted, {});
    EXPECT_LE(wordErrorRate(QStringLiteral("he might even have been made amiable himself"), result.text), 0.4);
    // Times count from the start of each utterance, not of the recogniser's life.
    ASSERT_FALSE(result.words.empty());
    EXPECT_LT(result.words.front().start, 0.6);
}

TEST(SpeechRecognizer, readsAStretchAndWritesSections) {
    const std::vector<std::int16_t> whole = readSpeechSamples(recording("0870"));
    const std::vector<std::int16_t> part = readSpeechSamples(recording("0870"), 1.0, 2.5);
    // 1.0 s to 2.5 s is 24,000 samples. The length is settled first because the comparison below
    // walks that far through the whole recording, from sample 16,000.
    ASSERT_EQ(part.size(), std::size_t(1.5 * kSpeechSampleRate));
    EXPECT_TRUE(std::equal(part.begin(), part.end(), whole.begin() + kSpeechSampleRate));
    // An end past the file stops at its end.
    const std::vector<std::int16_t> tail = readSpeechSamples(recording("0870"), 6.0, 100.0);
    // The recording must last at least six seconds, as this subtraction is unsigned.
    EXPECT_EQ(tail.size(), whole.size() - 6 * kSpeechSampleRate);

    QTemporaryDir dir;
    const QString section = dir.filePath(QStringLiteral("section.caf"));
    writeSpeechSamples(section, part);
    // The mask keeps just the read bits for group and others, and both must be off.
    EXPECT_EQ(QFile(section).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // Exact equality: 16-bit samples must survive the round trip without rescaling.
    EXPECT_EQ(readSpeechSamples(section), part);
    EXPECT_DOUBLE_EQ(speechAudioDuration(section), 1.5);
}

TEST(SpeechRecognizer, stopsEarlyWithTheWordsSoFar) {
    const std::vector<std::int16_t> samples = readSpeechSamples(recording("0870"));
    // The uninterrupted result is the yardstick for how much the stopped one leaves out.
    const SpeechResult whole = recognizer().recognize(samples, {});
    std::atomic<bool> stop{false};
    const SpeechResult result = recognizer().recognize(samples, {.alternatives = 5, .partialEvery = 0.2},
                                                       [&](const SpeechResult& r) {
                                                           // Partials without text are passed over, so a word
                                                           // has been heard before the flag is raised.
                                                           if (!r.text.isEmpty())
                                                               stop = true;
                                                       },
                                                       &stop);
    EXPECT_FALSE(result.isFinal);
    EXPECT_FALSE(result.words.empty());
    EXPECT_LT(result.words.size(), whole.words.size());
    EXPECT_LT(result.words.back().start, whole.words.back().start);
    // Five were asked for, but a stopped run gives none.
    EXPECT_TRUE(result.alternatives.empty());
}

TEST(SpeechRecognizer, addsMissingWordsWithTheirPronunciations) {
    SpeechRecognizer plain(SpeechModel::debianEnglish());
    // If the model's own dictionary had this word, finding it below would prove nothing about the
    // added entry.
    ASSERT_FALSE(plain.hasWord(QStringLiteral("paradiddle")));
    SpeechRecognizer music(SpeechModel::debianEnglish(), {{QStringLiteral("paradiddle"), QStringLiteral("P EH R AH D IH D AH L")}});
    EXPECT_TRUE(music.hasWord(QStringLiteral("paradiddle")));
    // Added words join the dictionary and do not replace it.
    EXPECT_TRUE(music.hasWord(QStringLiteral("man")));
}

TEST(SpeechRecognizer, refusesAMissingModel) {
    // Naming a missing folder does not throw; the constructor below does.
    const SpeechModel missing = SpeechModel::inBundle(QStringLiteral("/nonexistent"));
    EXPECT_FALSE(missing.isInstalled());
    try {
        SpeechRecognizer r(missing);
        // Reached only if the constructor accepts the missing model.
        FAIL();
    } catch (const SpeechRecognizerError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("The English speech model is not installed."));
    }
}
