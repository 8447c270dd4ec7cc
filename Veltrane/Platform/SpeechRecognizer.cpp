/*
 * Turns 16 kHz speech samples into timed words with pocketsphinx, and reads and writes the audio
 * for it. The constructor loads one decoder, which recognize and recognizeFile share: each starts
 * a stream and an utterance, feeds raw samples and collects the words through endUtterance.
 * recognizeFile takes its samples from readSpeechBlocks, which mixes, resamples and rounds the
 * decoded audio, and cuts them into utterances by loudness. Because an utterance's state lives in
 * that one decoder, calls on the same recognizer must not overlap, and an utterance must be ended
 * before the next can start.
 */
#include "Veltrane/Platform/SpeechRecognizer.h"

#include "BatterloCore/Audio/AudioFile.h"
#include "Common/Logging.h"
#include "Common/SharedLibrary.h"
#include "Common/Sndfile.h"
#include "Veltrane/Platform/internal/PlanarResampler.h"

#include <pocketsphinx.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace speechrecognizer {

// The recognizer's libraries, and the maths libraries they bring, load with the first
// recognizer rather than with the app.
#define VELTRANE_SPHINX_FUNCTIONS(X) \
    X(pocketsphinx, ps_args) \
    X(pocketsphinx, ps_init) \
    X(pocketsphinx, ps_free) \
    X(pocketsphinx, ps_add_word) \
    X(pocketsphinx, ps_lookup_word) \
    X(pocketsphinx, ps_start_stream) \
    X(pocketsphinx, ps_start_utt) \
    X(pocketsphinx, ps_end_utt) \
    X(pocketsphinx, ps_process_raw) \
    X(pocketsphinx, ps_get_hyp) \
    X(pocketsphinx, ps_seg_iter) \
    X(pocketsphinx, ps_seg_next) \
    X(pocketsphinx, ps_seg_word) \
    X(pocketsphinx, ps_seg_frames) \
    X(pocketsphinx, ps_nbest) \
    X(pocketsphinx, ps_nbest_next) \
    X(pocketsphinx, ps_nbest_hyp) \
    X(pocketsphinx, ps_nbest_free) \
    X(sphinxbase, ckd_free) \
    X(sphinxbase, cmd_ln_parse_r) \
    X(sphinxbase, cmd_ln_free_r)

// Holds one typed pointer per entry of the list above, so a new pocketsphinx call needs an entry
// there first. The pointers may be used only while `reason` is empty, which the constructor
// checks.
struct Sphinx {
#define VELTRANE_SPHINX_MEMBER(library, function) decltype(&::function) function = nullptr;
    VELTRANE_SPHINX_FUNCTIONS(VELTRANE_SPHINX_MEMBER)
#undef VELTRANE_SPHINX_MEMBER
    QString reason;
};

Sphinx openSphinx() {
    namespace shared = common::sharedlibrary;
    Sphinx out;
    void* const sphinxbase = shared::open(VELTRANE_SPHINXBASE_LIBRARY, out.reason);
    void* const pocketsphinx = shared::open(VELTRANE_POCKETSPHINX_LIBRARY, out.reason);
// The list's library column is pasted in as a variable name, so it must match the two handles
// opened above.
#define VELTRANE_SPHINX_RESOLVE(library, function)                                                                 \
    out.function = reinterpret_cast<decltype(&::function)>(shared::symbol(library, #function, #library, out.reason));
    VELTRANE_SPHINX_FUNCTIONS(VELTRANE_SPHINX_RESOLVE)
#undef VELTRANE_SPHINX_RESOLVE
    return out;
}

// Opened once, by the first recognizer; every call after that only reads.
const Sphinx& sphinx() {
    static const Sphinx opened = openSphinx();
    return opened;
}

// Samples handed to the decoder at a time: 0.1 s, so a stop is noticed quickly.
constexpr std::size_t kBlock = kSpeechSampleRate / 10;
// The decoder's frames per second (its default -frate).
constexpr double kFrameRate = 100;
// Frames read from a file at a time, and so the length of each channel's buffer.
constexpr std::int64_t kReadChunk = 4096;

// Fillers, silences and sentence marks are not words; "read(2)" is a second pronunciation of
// "read".
bool isWord(const char* word) {
    // Drops marks such as "<sil>", "[NOISE]" and "++BREATH++". A single leading plus is kept, and
    // word[1] is read only after a plus, so never past the terminator.
    return word && *word && word[0] != '<' && word[0] != '[' && !(word[0] == '+' && word[1] == '+');
}

QString plainWord(const char* word) {
    QString text = QString::fromUtf8(word);
    const qsizetype paren = text.indexOf(QLatin1Char('('));
    // For "read(2)" the parenthesis is at 4, which leaves "read". A text that begins with a
    // parenthesis is kept whole.
    if (paren > 0 && text.endsWith(QLatin1Char(')')))
        text.truncate(paren);
    return text;
}

// Cleans a reading that the decoder gives as one string, as it does for partial results and n-best
// entries. No hypothesis gives an empty text.
QString plainText(const char* hyp) {
    if (!hyp)
        return {};
    QStringList words;
    for (const QString& piece : QString::fromUtf8(hyp).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QByteArray utf8 = piece.toUtf8();
        if (isWord(utf8.constData()))
            words.append(plainWord(utf8.constData()));
    }
    return words.join(QLatin1Char(' '));
}

// Walks the segments to their end, where ps_seg_next frees the iterator and returns null. Leaving
// the loop early would leak it.
std::vector<SpeechWord> wordsOf(ps_seg_t* seg) {
    std::vector<SpeechWord> words;
    for (; seg; seg = sphinx().ps_seg_next(seg)) {
        const char* word = sphinx().ps_seg_word(seg);
        if (!isWord(word))
            continue;
        int sf = 0, ef = 0;
        sphinx().ps_seg_frames(seg, &sf, &ef);
        // Both frame numbers are inclusive, hence the + 1: frames 50 to 79 give a start of 0.5 s
        // and a duration of 0.3 s.
        words.push_back({plainWord(word), sf / kFrameRate, std::max(0, ef - sf + 1) / kFrameRate});
    }
    return words;
}

QString joined(const std::vector<SpeechWord>& words) {
    QStringList texts;
    for (const SpeechWord& w : words)
        texts.append(w.text);
    return texts.join(QLatin1Char(' '));
}

// pocketsphinx's configuration and model loading keep global state (its log file among them).
std::mutex& loadMutex() {
    static std::mutex m;
    return m;
}

} // namespace speechrecognizer

QString SpeechModel::debianEnglishFolder() { return QStringLiteral("/usr/share/pocketsphinx/model/en-us"); }

SpeechModel SpeechModel::debianEnglish() {
    const QString root = debianEnglishFolder();
    return {root + QStringLiteral("/en-us"), root + QStringLiteral("/en-us.lm.bin"),
            root + QStringLiteral("/cmudict-en-us.dict")};
}

SpeechModel SpeechModel::inBundle(const QString& root) {
    return {root + QStringLiteral("/model/en-us"), root + QStringLiteral("/model/en-us.lm.bin"),
            root + QStringLiteral("/tokenizer/cmudict-en-us.dict")};
}

// The mdef file stands for the whole acoustic folder; the other files in it are not looked at.
bool SpeechModel::isInstalled() const {
    return QFileInfo(acousticModel + QStringLiteral("/mdef")).isFile() && QFileInfo(languageModel).isFile() &&
           QFileInfo(dictionary).isFile();
}

// Keeps the pocketsphinx types out of the header.
struct SpeechRecognizer::State {
    ps_decoder_t* decoder = nullptr;
};

SpeechRecognizer::SpeechRecognizer(const SpeechModel& model, const std::vector<SpeechVocabularyWord>& extraWords)
    : m_state(std::make_unique<State>()) {
    using namespace speechrecognizer;
    // Must come before any other use of sphinx(), whose function pointers may be null when
    // `reason` is set.
    if (!sphinx().reason.isEmpty()) {
        qCWarning(lcSpeech) << "The speech recognizer's libraries could not be opened:" << sphinx().reason;
        throw SpeechRecognizerError(QStringLiteral("The English speech model could not be loaded."));
    }
    if (!model.isInstalled())
        throw SpeechRecognizerError(QStringLiteral("The English speech model is not installed."));
    const QByteArray hmm = QFile::encodeName(model.acousticModel);
    const QByteArray lm = QFile::encodeName(model.languageModel);
    const QByteArray dict = QFile::encodeName(model.dictionary);
    {
        // Held for both parsing and loading, so recognizers built on different threads load one
        // after the other.
        const std::lock_guard lock(loadMutex());
        // One tree pass without the flat-lexicon and lattice passes, a cap on active models and
        // phone lookahead: under half real time on one core, at no loss of accuracy measured
        // on Debian's test recordings (bench_speech).
        std::vector<QByteArray> args = {"-hmm", hmm, "-lm", lm, "-dict", dict, "-logfn", "/dev/null",
                                        "-fwdflat", "no", "-bestpath", "no", "-maxhmmpf", "3000",
                                        "-pl_window", "5"};
        // These pointers lead into the arrays in `args`, which must therefore stay alive and
        // unchanged until the parse is done.
        std::vector<char*> argv;
        for (QByteArray& arg : args)
            argv.push_back(arg.data());
        cmd_ln_t* config =
            sphinx().cmd_ln_parse_r(nullptr, sphinx().ps_args(), int(argv.size()), argv.data(), FALSE);
        if (!config)
            throw SpeechRecognizerError(QStringLiteral("The English speech model could not be loaded."));
        m_state->decoder = sphinx().ps_init(config);
        // The decoder holds its own reference to the configuration, so this one is released
        // whether or not loading succeeded.
        sphinx().cmd_ln_free_r(config);
    }
    if (!m_state->decoder)
        throw SpeechRecognizerError(QStringLiteral("The English speech model could not be loaded."));
    for (const SpeechVocabularyWord& extra : extraWords) {
        const QByteArray word = extra.word.toLower().toUtf8();
        const QByteArray phones = extra.phones.toUtf8();
        if (word.isEmpty() || phones.isEmpty() || hasWord(extra.word))
            continue;
        // The last word updates the search once for all of them.
        sphinx().ps_add_word(m_state->decoder, word.constData(), phones.constData(),
                             &extra == &extraWords.back());
    }
}

SpeechRecognizer::~SpeechRecognizer() {
    if (m_state->decoder)
        speechrecognizer::sphinx().ps_free(m_state->decoder);
}

QStringList SpeechRecognizer::supportedLocales() { return {QStringLiteral("en-US")}; }

bool SpeechRecognizer::hasWord(const QString& word) const {
    const QByteArray utf8 = word.toLower().toUtf8();
    // The phones come back as a string the caller owns, or null for an unknown word. It must go
    // back through ckd_free, which accepts null.
    char* phones = speechrecognizer::sphinx().ps_lookup_word(m_state->decoder, utf8.constData());
    const bool found = phones != nullptr;
    speechrecognizer::sphinx().ckd_free(phones);
    return found;
}

// Feeds the samples a block at a time and asks `stop` before each one. Empty input still starts
// and ends an utterance and gives a final result without feeding anything.
SpeechResult SpeechRecognizer::recognize(std::span<const std::int16_t> samples, const Options& options,
                                         const std::function<void(const SpeechResult&)>& partial,
                                         const std::atomic<bool>* stop) {
    using namespace speechrecognizer;
    ps_decoder_t* ps = m_state->decoder;
    // A new stream restarts the frame count, so word times count from these samples.
    if (sphinx().ps_start_stream(ps) < 0 || sphinx().ps_start_utt(ps) < 0)
        throw SpeechRecognizerError(QStringLiteral("The speech decoder could not start."));
    // Reports fall on block ends and are never closer than one block. An interval of 0.25 s is
    // 4000 samples, which the third block passes at 4800, so reports come every 0.3 s.
    const std::size_t partialSamples =
        std::max<std::size_t>(kBlock, std::size_t(std::max(0.1, options.partialEvery) * kSpeechSampleRate));
    std::size_t sinceReport = 0;
    QString lastPartial;
    bool stopped = false;
    for (std::size_t at = 0; at < samples.size(); at += kBlock) {
        if (stop && stop->load(std::memory_order_relaxed)) {
            stopped = true;
            break;
        }
        const std::size_t n = std::min(kBlock, samples.size() - at);
        if (sphinx().ps_process_raw(ps, samples.data() + at, n, FALSE, FALSE) < 0) {
            // Ends the utterance before throwing, because the decoder refuses to start another
            // while one is running.
            sphinx().ps_end_utt(ps);
            throw SpeechRecognizerError(QStringLiteral("The speech decoder failed."));
        }
        sinceReport += n;
        if (partial && sinceReport >= partialSamples) {
            sinceReport = 0;
            SpeechResult result;
            result.text = plainText(sphinx().ps_get_hyp(ps, nullptr));
            // Compares the text alone, so a change in word times is not reported. Nothing is
            // reported either until the first word appears.
            if (result.text != lastPartial) {
                lastPartial = result.text;
                result.words = wordsOf(sphinx().ps_seg_iter(ps));
                partial(result);
            }
        }
    }
    return endUtterance(stopped, options);
}

SpeechResult SpeechRecognizer::endUtterance(bool stopped, const Options& options) {
    using namespace speechrecognizer;
    ps_decoder_t* ps = m_state->decoder;
    // Comes before anything is read: ending the utterance decodes the frames still held back for
    // lookahead.
    sphinx().ps_end_utt(ps);

    SpeechResult result;
    result.isFinal = !stopped;
    result.words = wordsOf(sphinx().ps_seg_iter(ps));
    // Built from the timed words rather than the decoder's own string, so text and words always
    // agree.
    result.text = joined(result.words);
    if (!stopped && options.alternatives > 1 && !result.words.empty()) {
        ps_nbest_t* nbest = sphinx().ps_nbest(ps);
        int seen = 0;
        // The best reading counts as one alternative, so a setting of 5 stores at most 4 others
        // and looks at no more than 20 readings. The second limit matters because many readings
        // differ only in fillers or pronunciation variants and become equal once cleaned.
        while (nbest && seen < options.alternatives * 4 && int(result.alternatives.size()) < options.alternatives - 1) {
            // The iterator has to advance before its first reading. At the end ps_nbest_next frees
            // it and returns null, so the free after the loop is only for leaving at a limit.
            nbest = sphinx().ps_nbest_next(nbest);
            if (!nbest)
                break;
            ++seen;
            const QString text = plainText(sphinx().ps_nbest_hyp(nbest, nullptr));
            if (!text.isEmpty() && text != result.text &&
                std::find(result.alternatives.begin(), result.alternatives.end(), text) == result.alternatives.end())
                result.alternatives.push_back(text);
        }
        if (nbest)
            sphinx().ps_nbest_free(nbest);
    }
    return result;
}

// Cuts the file into utterances while reading it. Samples pass from the reader through `consume`,
// which forms level blocks, to `judge`, which starts, feeds and finishes utterances. Positions are
// counted in 16 kHz samples and become seconds only in `finish`.
std::vector<SpeechUtterance> SpeechRecognizer::recognizeFile(const QString& path, const Options& options,
                                                            const std::function<bool()>& stopped) {
    using namespace speechrecognizer;
    ps_decoder_t* ps = m_state->decoder;
    std::vector<SpeechUtterance> utterances;
    // Sound is judged in 20 ms blocks; the last 0.2 s of quiet before an utterance is decoded
    // with it, as the decoder expects a little silence before speech.
    constexpr std::size_t kLevelBlock = kSpeechSampleRate / 50;
    // In samples, the lead-in is 3200, the pause 4800 (15 level blocks of 320) and the longest
    // utterance 480000.
    constexpr std::size_t kLeadIn = kSpeechSampleRate / 5;
    constexpr std::size_t kPause = kSpeechSampleRate * 3 / 10;
    constexpr std::size_t kLongest = kSpeechSampleRate * 30;
    // A root mean square below about 131 on the 16-bit scale counts as quiet.
    constexpr double kQuiet = 0.004 * 32767;
    std::vector<std::int16_t> pending; // samples not yet judged (less than one block)
    std::vector<std::int16_t> leadIn;  // the quiet just before, while no utterance runs
    std::int64_t at = 0;               // samples judged so far
    bool inUtterance = false;
    std::int64_t uttStart = 0;
    std::size_t uttLength = 0, quietRun = 0;

    // Word times count from the first sample fed, lead-in included, so the utterance's start is
    // added: with uttStart at 32000, a word at 0.5 s moves to 2.5 s. An utterance without words,
    // such as a noise, is dropped. The end includes the quiet that closed it.
    auto finish = [&] {
        SpeechUtterance u;
        u.result = endUtterance(false, options);
        const double offset = double(uttStart) / kSpeechSampleRate;
        for (SpeechWord& w : u.result.words)
            w.start += offset;
        u.start = offset;
        u.end = double(uttStart + std::int64_t(uttLength)) / kSpeechSampleRate;
        if (!u.result.words.empty())
            utterances.push_back(std::move(u));
        inUtterance = false;
        leadIn.clear();
    };
    // Everything the decoder hears passes through here, so uttLength covers the lead-in and quiet
    // blocks as well as the speech.
    auto feed = [&](const std::int16_t* data, std::size_t n) {
        if (sphinx().ps_process_raw(ps, data, n, FALSE, FALSE) < 0) {
            sphinx().ps_end_utt(ps);
            throw SpeechRecognizerError(QStringLiteral("The speech decoder failed."));
        }
        uttLength += n;
    };
    // Handles one level block. Outside an utterance, quiet only refills the lead-in and sound
    // starts a new utterance; inside one, every block is fed and quiet is counted towards the
    // pause.
    auto judge = [&](const std::int16_t* block, std::size_t n) {
        double sum = 0;
        for (std::size_t i = 0; i < n; ++i)
            sum += double(block[i]) * double(block[i]);
        const bool quiet = std::sqrt(sum / double(std::max<std::size_t>(1, n))) < kQuiet;
        if (!inUtterance) {
            if (quiet) {
                leadIn.insert(leadIn.end(), block, block + n);
                // Keeps only the newest 3200 samples by dropping the oldest.
                if (leadIn.size() > kLeadIn)
                    leadIn.erase(leadIn.begin(), leadIn.begin() + std::ptrdiff_t(leadIn.size() - kLeadIn));
            } else {
                // A new stream restarts the decoder's frame count, so word times count from here.
                if (sphinx().ps_start_stream(ps) < 0 || sphinx().ps_start_utt(ps) < 0)
                    throw SpeechRecognizerError(QStringLiteral("The speech decoder could not start."));
                inUtterance = true;
                uttLength = 0;
                quietRun = 0;
                // `at` is still the position of this block, and the lead-in lies just before it:
                // 48000 with a lead-in of 3200 starts the utterance at 44800, or 2.8 s.
                uttStart = at - std::int64_t(leadIn.size());
                if (!leadIn.empty())
                    feed(leadIn.data(), leadIn.size());
                feed(block, n);
            }
        } else {
            feed(block, n);
            // A single block with sound resets the count, so only unbroken quiet ends an
            // utterance.
            quietRun = quiet ? quietRun + n : 0;
            if (quietRun >= kPause || uttLength >= kLongest)
                finish();
        }
        // Advanced last, because the start of an utterance is worked out from the block's own
        // position.
        at += std::int64_t(n);
    };
    // Runs as the reader's checkpoint, before each read. The exception leaves through the catch
    // below, which ends a running utterance.
    auto check = [&stopped] {
        if (stopped && stopped())
            throw common::CancellationError();
    };
    // Cuts input of any length into level blocks and keeps the rest in `pending`, which stays
    // under 320 samples between calls. With 100 pending and 1000 arriving, 220 complete the first
    // block, two more blocks use 640, and 140 stay pending.
    auto consume = [&](std::span<const std::int16_t> samples) {
                std::size_t i = 0;
                if (!pending.empty()) {
                    const std::size_t take = std::min(kLevelBlock - pending.size(), samples.size());
                    pending.insert(pending.end(), samples.begin(), samples.begin() + std::ptrdiff_t(take));
                    i = take;
                    if (pending.size() == kLevelBlock) {
                        judge(pending.data(), pending.size());
                        pending.clear();
                    }
                }
                for (; i + kLevelBlock <= samples.size(); i += kLevelBlock)
                    judge(samples.data() + i, kLevelBlock);
                pending.insert(pending.end(), samples.begin() + std::ptrdiff_t(i), samples.end());
    };
    // A prepared file is read in stretches, so the preparation holds one stretch at a time.
    constexpr std::size_t kStretch = kSpeechSampleRate * 30;
    std::vector<std::int16_t> stretch;
    // Hands on what `prepare` returns instead of the samples read. Positions count the returned
    // samples, so `prepare` must keep the number of samples for the times to match the file. The
    // returned vector lives until `consume` is done with it.
    auto prepareStretch = [&] {
        if (!stretch.empty())
            consume(options.prepare(stretch));
        stretch.clear();
    };
    try {
        readSpeechBlocks(
            path, 0, std::numeric_limits<double>::infinity(),
            [&](std::span<const std::int16_t> samples) {
                if (!options.prepare)
                    return consume(samples);
                stretch.insert(stretch.end(), samples.begin(), samples.end());
                if (stretch.size() >= kStretch)
                    prepareStretch();
            },
            check);
        // The order matters here: the last short stretch can leave samples pending, that last
        // partial block can start or extend an utterance, and only then can a running utterance be
        // finished.
        if (options.prepare)
            prepareStretch();
        if (!pending.empty())
            judge(pending.data(), pending.size());
        if (inUtterance)
            finish();
    } catch (...) {
        // An utterance left running would make the next start on this decoder fail.
        if (inUtterance)
            sphinx().ps_end_utt(ps);
        throw;
    }
    return utterances;
}

// Reads frames in chunks, averages the channels, converts the rate where it differs and passes
// 16-bit blocks to `sink`. The block is reused, so `sink` must copy what it wants to keep.
void readSpeechBlocks(const QString& path, double start, double end,
                      const std::function<void(std::span<const std::int16_t>)>& sink,
                      const std::function<void()>& checkpoint) {
    using namespace speechrecognizer;
    batterlo::AudioFileReader reader = batterlo::AudioFileReader::open(path);
    const int channels = reader.info().channelCount;
    const double rate = reader.info().sampleRate;
    // Written as a negation so that a rate that is not a number is refused too.
    if (channels < 1 || !(rate > 0))
        throw SpeechRecognizerError(QStringLiteral("The audio file's format is not supported."));
    // The stretch is widened to whole frames, the start rounded down and the end up; a negative
    // start counts as 0. An infinite end reads until the reader has no more.
    const std::int64_t first = std::max<std::int64_t>(0, std::int64_t(std::floor(std::max(0.0, start) * rate)));
    const std::int64_t last = std::isfinite(end) ? std::int64_t(std::ceil(end * rate)) : INT64_MAX;
    if (first > 0)
        reader.seek(first);

    std::unique_ptr<PlanarResampler> resampler;
    // One channel is enough, since the channels are averaged before conversion.
    if (rate != kSpeechSampleRate)
        resampler = std::make_unique<PlanarResampler>(1, rate, kSpeechSampleRate);
    std::vector<std::vector<float>> planes(static_cast<std::size_t>(channels), std::vector<float>(kReadChunk));
    std::vector<float*> pointers;
    for (auto& plane : planes)
        pointers.push_back(plane.data());
    std::vector<float> mono(kReadChunk);
    std::vector<std::int16_t> block;
    // Clamps before scaling, as resampling can overshoot full scale: 1.2 becomes 32767 instead of
    // overflowing. An empty conversion never reaches `sink`.
    auto deliver = [&block, &sink](const float* data, int frames) {
        block.resize(std::size_t(std::max(0, frames)));
        for (int i = 0; i < frames; ++i) {
            const float v = std::clamp(data[i], -1.0f, 1.0f);
            block[std::size_t(i)] = std::int16_t(std::lrint(v * 32767.0f));
        }
        if (!block.empty())
            sink(block);
    };
    std::int64_t at = first;
    while (at < last) {
        if (checkpoint)
            checkpoint();
        const std::int64_t want = std::min<std::int64_t>(kReadChunk, last - at);
        const std::int64_t got = reader.readFrames(pointers.data(), want);
        if (got <= 0)
            break;
        for (std::int64_t i = 0; i < got; ++i) {
            float sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += planes[std::size_t(c)][std::size_t(i)];
            mono[std::size_t(i)] = sum / float(channels);
        }
        if (resampler) {
            const float* in[1] = {mono.data()};
            const int made = resampler->convert(in, int(got));
            deliver(resampler->planes()[0], made);
        } else {
            deliver(mono.data(), int(got));
        }
        at += got;
    }
    // The resampler holds back some samples between calls; without the flush the end of the
    // stretch would be missing.
    if (resampler) {
        const int made = resampler->flush();
        deliver(resampler->planes()[0], made);
    }
}

std::vector<std::int16_t> readSpeechSamples(const QString& path, double start, double end,
                                            const std::function<void()>& checkpoint) {
    std::vector<std::int16_t> out;
    // Only saves reallocations; the spare 16 samples leave room for the rounding at both ends. An
    // infinite end reserves nothing.
    if (std::isfinite(end) && end > start)
        out.reserve(std::size_t((end - start) * kSpeechSampleRate) + 16);
    readSpeechBlocks(
        path, start, end, [&out](std::span<const std::int16_t> block) { out.insert(out.end(), block.begin(), block.end()); },
        checkpoint);
    return out;
}

double speechAudioDuration(const QString& path) {
    batterlo::AudioFileReader reader = batterlo::AudioFileReader::open(path);
    const auto& info = reader.info();
    if (!(info.sampleRate > 0))
        return 0;
    if (info.frames > 0)
        return double(info.frames) / info.sampleRate;
    // Without a frame count the file is decoded to its end just to count frames, so the buffers
    // are overwritten on every read.
    const int channels = std::max(1, info.channelCount);
    std::vector<std::vector<float>> planes(static_cast<std::size_t>(channels), std::vector<float>(speechrecognizer::kReadChunk));
    std::vector<float*> pointers;
    for (auto& plane : planes)
        pointers.push_back(plane.data());
    std::int64_t frames = 0;
    for (;;) {
        const std::int64_t got = reader.readFrames(pointers.data(), speechrecognizer::kReadChunk);
        if (got <= 0)
            break;
        frames += got;
    }
    return double(frames) / info.sampleRate;
}

SpeechSampleWriter::SpeechSampleWriter(const QString& path) {
    SF_INFO info{};
    info.samplerate = kSpeechSampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE;
    const QByteArray name = QFile::encodeName(path);
    // O_NOFOLLOW makes the open fail when the name itself is a link, and an existing file is
    // emptied.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw SpeechRecognizerError(QStringLiteral("An audio section could not be written."));
    // SF_TRUE gives the descriptor to libsndfile, so sf_close closes it as well.
    m_file = common::sndfile::sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (!m_file) {
        ::close(fd);
        throw SpeechRecognizerError(QStringLiteral("An audio section could not be written."));
    }
}

SpeechSampleWriter::~SpeechSampleWriter() {
    if (m_file)
        common::sndfile::sf_close(static_cast<SNDFILE*>(m_file));
}

// Writing fewer samples than given counts as a failure, and so does writing after close, which
// leaves m_file null.
void SpeechSampleWriter::write(std::span<const std::int16_t> samples) {
    if (!m_file ||
        common::sndfile::sf_write_short(static_cast<SNDFILE*>(m_file), samples.data(), sf_count_t(samples.size())) !=
            sf_count_t(samples.size()))
        throw SpeechRecognizerError(QStringLiteral("An audio section could not be written."));
}

void SpeechSampleWriter::close() {
    // Clearing the handle keeps a second close, or the destructor, from closing it again.
    if (m_file)
        common::sndfile::sf_close(static_cast<SNDFILE*>(std::exchange(m_file, nullptr)));
}

void writeSpeechSamples(const QString& path, std::span<const std::int16_t> samples) {
    SpeechSampleWriter writer(path);
    writer.write(samples);
    writer.close();
}

} // namespace platform
