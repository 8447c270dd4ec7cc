#pragma once

// The platform's speech recogniser: pocketsphinx with an English model (Debian's
// pocketsphinx-en-us, or the same files downloaded as a verified bundle), fed 16 kHz mono
// 16-bit samples. One recogniser decodes one utterance at a time on the thread that calls it;
// it reports growing partial results, the final words with their times, and the n-best list
// as alternatives.

#include "Common/Error.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <vector>

namespace platform {

// The model could not be loaded, or an audio file could not be read for speech.
class SpeechRecognizerError : public common::UserFacingError {
public:
    using UserFacingError::UserFacingError;
};

// The recogniser's sample rate: every input is converted to it.
constexpr int kSpeechSampleRate = 16000;

struct SpeechWord {
    QString text;
    double start = 0;    // seconds from the start of the samples given
    double duration = 0; // seconds

    bool operator==(const SpeechWord&) const = default;
};

struct SpeechResult {
    QString text;                    // the words joined with single spaces
    std::vector<SpeechWord> words;   // in order; fillers and silences left out
    std::vector<QString> alternatives; // other whole-utterance readings, best first
    bool isFinal = false;            // the whole input was decoded (not stopped early)

    bool operator==(const SpeechResult&) const = default;
};

// One utterance of a file decoded whole: the stretch between two pauses.
struct SpeechUtterance {
    SpeechResult result; // word times from the start of the file
    double start = 0;    // seconds: the stretch of the file decoded as this utterance
    double end = 0;

    bool operator==(const SpeechUtterance&) const = default;
};

// Where a model's three parts lie.
struct SpeechModel {
    QString acousticModel; // folder with mdef, means, variances, ...
    QString languageModel; // n-gram model (.lm.bin)
    QString dictionary;    // word → phones

    // Debian's pocketsphinx-en-us, where the package installs it.
    static SpeechModel debianEnglish();
    // The folder Debian installs the English model into (parts laid out as above).
    static QString debianEnglishFolder();
    // A downloaded bundle: root/model/en-us (acoustic), root/model/en-us.lm.bin and
    // root/tokenizer/cmudict-en-us.dict.
    static SpeechModel inBundle(const QString& root);

    // Every part is present.
    bool isInstalled() const;
};

// A word the dictionary may lack, with its pronunciation in the model's phone set
// ("P AE R AH D IH D AH L").
struct SpeechVocabularyWord {
    QString word;
    QString phones;
};

class SpeechRecognizer {
public:
    // Loads the model and adds the words it lacks. Throws SpeechRecognizerError.
    explicit SpeechRecognizer(const SpeechModel& model, const std::vector<SpeechVocabularyWord>& extraWords = {});
    ~SpeechRecognizer();
    SpeechRecognizer(const SpeechRecognizer&) = delete;
    SpeechRecognizer& operator=(const SpeechRecognizer&) = delete;

    // The languages the recogniser's models serve: "en-US".
    static QStringList supportedLocales();

    // Whether the dictionary knows the word (lower case).
    bool hasWord(const QString& word) const;

    struct Options {
        int alternatives = 5;          // n-best readings kept, the best one included
        double partialEvery = 1.0;     // seconds of audio between partial results
        // recognizeFile only: what the decoder hears of each stretch of about 30 s of the file
        // (the samples as read when unset).
        std::function<std::vector<std::int16_t>(std::span<const std::int16_t>)> prepare;
    };

    // Decodes the samples as one utterance. `partial` receives the growing result on this
    // thread; `stop` ends the decoding at the next block, and the words so far come back not
    // final. Throws SpeechRecognizerError when the decoder fails.
    SpeechResult recognize(std::span<const std::int16_t> samples, const Options& options,
                           const std::function<void(const SpeechResult&)>& partial = {},
                           const std::atomic<bool>* stop = nullptr);

    // Decodes a whole file in one pass, an utterance at a time: an utterance ends where the
    // sound stays below the speech level for 0.3 s, or after 30 s of sound, so the decoder's
    // memory stays that of one utterance however long the file is. Quiet stretches between
    // utterances are skipped. `stopped` is asked between blocks; once it answers true the
    // decoding ends with common::CancellationError. Throws SpeechRecognizerError or the
    // reader's error.
    std::vector<SpeechUtterance> recognizeFile(const QString& path, const Options& options,
                                               const std::function<bool()>& stopped = {});

private:
    // Ends the running utterance and reads its words and its n-best readings.
    SpeechResult endUtterance(bool stopped, const Options& options);

    struct State;
    std::unique_ptr<State> m_state;
};

// The stretch [start, end) seconds of an audio file (the formats the app allows) as 16 kHz
// mono 16-bit samples: channels averaged, converted with libswresample. An end past the file
// stops at its end. `checkpoint` runs between blocks and may throw to stop. Throws
// SpeechRecognizerError or the reader's error.
std::vector<std::int16_t> readSpeechSamples(const QString& path, double start = 0,
                                            double end = std::numeric_limits<double>::infinity(),
                                            const std::function<void()>& checkpoint = {});

// The same samples block by block, as they are converted, so a long file is never held whole.
void readSpeechBlocks(const QString& path, double start, double end,
                      const std::function<void(std::span<const std::int16_t>)>& sink,
                      const std::function<void()>& checkpoint = {});

// Length in seconds of an audio file: its frames over its rate, counted by decoding when the
// container does not say. Throws the reader's error.
double speechAudioDuration(const QString& path);

// Writes 16 kHz mono samples as a 16-bit Core Audio Format file (owner-only). Throws
// SpeechRecognizerError.
void writeSpeechSamples(const QString& path, std::span<const std::int16_t> samples);

// The same file written block by block. Throws SpeechRecognizerError.
class SpeechSampleWriter {
public:
    explicit SpeechSampleWriter(const QString& path);
    ~SpeechSampleWriter();
    SpeechSampleWriter(const SpeechSampleWriter&) = delete;
    SpeechSampleWriter& operator=(const SpeechSampleWriter&) = delete;

    void write(std::span<const std::int16_t> samples);
    // Finishes the file; the destructor closes it too.
    void close();

private:
    void* m_file = nullptr;
};

} // namespace platform
