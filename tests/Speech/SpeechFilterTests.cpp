// The transcript keeps the speech and leaves out the student's playing: stretches of the app's
// own instruments are silenced before the recogniser hears them, so they give no words, while
// Debian's test speech beside them, and over quieter playing, reaches it unchanged.

#include "support/TestSupport.h"

#include "SpeechAudioSupport.h"
#include "SpeechPlayingFixture.h"
#include "Veltrane/Speech/LessonMusicVocabulary.h"
#include "Veltrane/Speech/LessonSpeechFilter.h"

#include <gtest/gtest.h>

using namespace speechtests;
using speechplaying::Playing;

namespace {

constexpr double kRate = platform::kSpeechSampleRate;

struct Stretch {
    double start = 0, end = 0;
    bool speech = false;
    const char* title = "";
};

} // namespace

// Each instrument played alone gives the recogniser nothing to hear: it hears it as words
// ("good", "boom boom", "murderer") when given it as it is.
TEST(SpeechFilter, PlayingAloneGivesNoWords) {
    auto recognizer = LessonMusicVocabulary::makeRecognizer(platform::SpeechModel::debianEnglish());
    const std::vector<std::int16_t> voice = platform::readSpeechSamples(librivox("0880"));
    const double level = speechplaying::rms(voice.data(), voice.size());
    for (Playing playing : {Playing::pianoArpeggio, Playing::electricPianoArpeggio, Playing::guitarStrum,
                            Playing::drone}) {
        SCOPED_TRACE(int(playing));
        std::vector<std::int16_t> samples;
        speechplaying::mixIn(samples, 0, speechplaying::render(playing, 5), level, 1.0);
        const platform::SpeechResult heard =
            recognizer->recognize(LessonSpeechFilter::withoutPlaying(samples), {.alternatives = 1, .partialEvery = 3600});
        EXPECT_TRUE(heard.words.empty()) << heard.text.toStdString();
    }
}

// Each instrument alone reads as playing, each recording alone as speech, and speech over the
// drone or an arpeggio 12 dB down as speech; silence is no playing.
TEST(SpeechFilter, PlayingReadsAsPlayingAndSpeechAsSpeech) {
    const std::vector<std::int16_t> voice = platform::readSpeechSamples(librivox("0870"));
    const double level = speechplaying::rms(voice.data(), voice.size());
    struct Case {
        const char* title;
        std::vector<std::int16_t> samples;
        bool speech;
    };
    std::vector<Case> cases;
    for (const auto& [playing, title] : {std::pair{Playing::pianoArpeggio, "piano arpeggio"},
                                         std::pair{Playing::electricPianoArpeggio, "electric piano arpeggio"},
                                         std::pair{Playing::guitarStrum, "strummed guitar"},
                                         std::pair{Playing::drone, "drone"},
                                         std::pair{Playing::chordDrone, "drone on the progression's chords"}}) {
        std::vector<std::int16_t> samples;
        speechplaying::mixIn(samples, 0, speechplaying::render(playing, 6), level, 1.0);
        cases.push_back({title, std::move(samples), false});
    }
    for (const auto& [number, words] : references())
        cases.push_back({number, platform::readSpeechSamples(librivox(number)), true});
    for (const auto& [playing, title] : {std::pair{Playing::drone, "speech over a drone 12 dB down"},
                                         std::pair{Playing::pianoArpeggio, "speech over an arpeggio 12 dB down"}}) {
        std::vector<std::int16_t> samples = voice;
        speechplaying::mixIn(samples, 0, speechplaying::render(playing, double(voice.size()) / kRate), level, 0.25);
        cases.push_back({title, std::move(samples), true});
    }
    std::vector<std::int16_t> silence;
    appendSilence(silence, 2);
    cases.push_back({"silence", silence, true});

    for (const Case& c : cases) {
        const LessonSpeechFilter filter(c.samples);
        const double duration = double(c.samples.size()) / kRate;
        EXPECT_EQ(filter.isSpeech(0, duration), c.speech) << c.title << ": held " << filter.heldShare(0, duration);
        // Playing is found across the stretch (but for its edges); speech holds none.
        double playing = 0;
        for (const LessonSpeechFilter::Stretch& p : filter.playing())
            playing += p.end - p.start;
        if (c.speech)
            EXPECT_EQ(playing, 0) << c.title;
        else
            EXPECT_GT(playing, 0.6 * duration) << c.title;
    }
}

// What the recogniser is given: the speech as it was, the playing silenced but for its edges
// (bench_speech measures the word error this leaves).
TEST(SpeechFilter, AStretchOfPlayingGivesNoWordsAndTheSpeechBesideItIsKept) {
    std::vector<std::int16_t> samples, speechAlone;
    std::vector<Stretch> stretches;
    const std::vector<std::int16_t> first = platform::readSpeechSamples(librivox("0880"));
    const std::vector<std::int16_t> second = platform::readSpeechSamples(librivox("0930"));
    const double level = speechplaying::rms(first.data(), first.size());
    const auto addPlaying = [&](Playing playing, double seconds, const char* title) {
        const double start = double(samples.size()) / kRate;
        speechplaying::mixIn(samples, samples.size(), speechplaying::render(playing, seconds), level, 1.0);
        stretches.push_back({start, double(samples.size()) / kRate, false, title});
        speechAlone.resize(samples.size(), 0);
    };
    const auto addSpeech = [&](const std::vector<std::int16_t>& speech, const char* title) {
        const double start = double(samples.size()) / kRate;
        samples.insert(samples.end(), speech.begin(), speech.end());
        speechAlone.insert(speechAlone.end(), speech.begin(), speech.end());
        stretches.push_back({start, double(samples.size()) / kRate, true, title});
    };
    addPlaying(Playing::pianoArpeggio, 6, "piano arpeggio");
    addSpeech(first, "0880");
    addPlaying(Playing::guitarStrum, 5, "strummed guitar");
    addSpeech(second, "0930");
    addPlaying(Playing::electricPianoArpeggio, 5, "electric piano arpeggio");

    const std::vector<std::int16_t> given = LessonSpeechFilter::withoutPlaying(samples);
    ASSERT_EQ(given.size(), samples.size());
    for (const Stretch& s : stretches) {
        SCOPED_TRACE(s.title);
        const auto from = std::size_t(s.start * kRate), to = std::size_t(s.end * kRate);
        if (s.speech) {
            EXPECT_TRUE(std::equal(samples.begin() + std::ptrdiff_t(from), samples.begin() + std::ptrdiff_t(to),
                                   given.begin() + std::ptrdiff_t(from)));
        } else {
            // Silent but for its edges, where the playing meets the speech or the recording's end.
            const auto edge = std::size_t(0.5 * kRate);
            EXPECT_EQ(speechplaying::rms(given.data() + from + edge, to - from - 2 * edge), 0);
        }
    }

    auto recognizer = LessonMusicVocabulary::makeRecognizer(platform::SpeechModel::debianEnglish());
    const platform::SpeechResult heard = recognizer->recognize(given, {.alternatives = 1, .partialEvery = 3600});
    const platform::SpeechResult alone = recognizer->recognize(speechAlone, {.alternatives = 1, .partialEvery = 3600});
    ASSERT_FALSE(alone.words.empty());
    // The speech's words reach the transcript about as well as alone: but for a word the edges
    // of each stretch of playing may add (as given, the playing adds fifteen or more).
    const QString reference = QString::fromUtf8(references()[1].second) + QStringLiteral(" ") +
                              QString::fromUtf8(references()[4].second);
    EXPECT_LE(wordErrorRate(reference, heard.text), wordErrorRate(reference, alone.text) + 5.0 / 16)
        << heard.text.toStdString() << "\n" << alone.text.toStdString();
}
