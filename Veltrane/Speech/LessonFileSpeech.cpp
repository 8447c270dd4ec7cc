/*
 * Turns a recorded lesson into a transcript. transcribe runs recognize once over the whole
 * recording and, if the resulting text still holds a doubtful music instruction, again over copies
 * slowed by slowedCopy, then merges the readings into the first text. Blocking work such as
 * measuring, decoding and copying goes to the speech pool through runOn, while the coroutines only
 * steer it. Both passes share one Environment, so its defaults are filled in before the first pass
 * and the decoder is kept for the second. A stop travels as an atomic flag that the workers poll
 * and that is checked again after the awaits that matter.
 */
#include "Veltrane/Speech/LessonFileSpeech.h"
#include "Veltrane/Speech/LessonSpeechFilter.h"

#include "Common/Text.h"
#include "Common/UuidText.h"
#include "Common/Worker.h"
#include "Veltrane/Audio/internal/TimeStretcher.h"
#include "Veltrane/Speech/LessonMusicVocabulary.h"
#include "Veltrane/Speech/LessonOfflineRecognizer.h"
#include "Veltrane/Speech/LessonSpeechPlan.h"
#include "Veltrane/Speech/LessonSpeechRecovery.h"
#include "Veltrane/Speech/LessonTranscriptionError.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <memory>

namespace LessonFileSpeech {

namespace {

// The size of the three buffers in slowedCopy, so no single feed or retrieve there may exceed it.
constexpr std::int64_t kBlockFrames = 4096;
constexpr int kStallsTolerated = 100;

bool stopRequested(const std::atomic<bool>* cancel) { return cancel && cancel->load(); }

void throwIfStopped(const LessonSpeechCancel& cancel) {
    if (cancel && cancel->load())
        throw common::CancellationError();
}

// Compares only the part before the first separator, whatever its case: "en_GB" becomes "en-GB"
// and then "en", which matches, while "eng" and an empty locale do not.
bool isEnglish(const QString& locale) {
    QString form = locale;
    form.replace(QLatin1Char('_'), QLatin1Char('-'));
    return form.section(QLatin1Char('-'), 0, 0).compare(QLatin1String("en"), Qt::CaseInsensitive) == 0;
}

// Filling twice is harmless: transcribe completes the environment and recognize completes it
// again, finding the fields already set. Without the first call each pass would make its own
// analyser, and so load its own decoder.
Environment completed(Environment environment) {
    if (!environment.analyse)
        environment.analyse = englishAnalyser();
    if (!environment.clock)
        environment.clock = &common::Clock::shared();
    if (environment.temporaryFolder.isEmpty())
        environment.temporaryFolder = QDir::tempPath();
    return environment;
}

// Sets `expired` once the limit passes, unless called off first.
QCoro::Task<> expireAfter(common::Clock* clock, common::Clock::Duration limit,
                          std::shared_ptr<common::SleepCancel> calledOff, LessonSpeechCancel expired) {
    // The clock wakes this early when the sleep is called off, and then the flag stays unset. Both
    // shared pointers are held by value, so they stay valid however long the coroutine lives.
    const bool passed = co_await clock->sleepUnless(limit, std::move(calledOff));
    if (passed)
        expired->store(true);
}

// Matches a whole word only: digits of any length, or "one" to "twelve" in any case. "Five" and
// "12" pass; "fives" and "thirteen" do not.
bool isNumberWord(const QString& word) {
    static const QRegularExpression number(
        QStringLiteral("^(?:[0-9]+|one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve)$"),
        QRegularExpression::CaseInsensitiveOption);
    return number.match(word).hasMatch();
}

// For each boundary before best word i (0...n), the place in `other` that lines up with it by
// the smallest word edit; a word only `other` has goes with the best word after it. Marks the
// best words the edit changes, drops or stands next to.
std::vector<qsizetype> alignedBoundaries(const QStringList& best, const QStringList& other,
                                         std::vector<bool>& differs) {
    // `differs` must already hold one entry for each best word. Marks are only added for the
    // caller's non-empty utterances, so calls for several alternatives build up one shared set.
    const qsizetype n = best.size(), m = other.size();
    // cost[i][j] is the fewest word changes that turn the first i best words into the first j
    // other words. Row 0 and column 0 are pure insertions and drops, hence the counts j and i.
    std::vector<std::vector<int>> cost(std::size_t(n + 1), std::vector<int>(std::size_t(m + 1)));
    for (qsizetype i = 0; i <= n; ++i)
        cost[std::size_t(i)][0] = int(i);
    for (qsizetype j = 0; j <= m; ++j)
        cost[0][std::size_t(j)] = int(j);
    for (qsizetype i = 1; i <= n; ++i)
        for (qsizetype j = 1; j <= m; ++j)
            cost[std::size_t(i)][std::size_t(j)] =
                std::min({cost[std::size_t(i - 1)][std::size_t(j)] + 1, cost[std::size_t(i)][std::size_t(j - 1)] + 1,
                          cost[std::size_t(i - 1)][std::size_t(j - 1)] + (best[i - 1] == other[j - 1] ? 0 : 1)});
    // Walks back from the last cell to read off the edit. For best "the scale" and other "the G
    // scale", "scale" matches first, then "G" is an extra word, then "the" matches. The boundary
    // before "scale" ends at 1, so "scale" lines up with "G scale" and is marked as in doubt.
    std::vector<qsizetype> at(std::size_t(n + 1), 0);
    qsizetype i = n, j = m;
    at[std::size_t(n)] = m;
    while (i > 0 || j > 0) {
        const int here = cost[std::size_t(i)][std::size_t(j)];
        // The order of the tests settles ties: a match first, then a replaced word, then a dropped
        // one. When none of them explains the cost, it came from the cell to the left, so j is
        // above zero and can be lowered.
        if (i > 0 && j > 0 && best[i - 1] == other[j - 1] && here == cost[std::size_t(i - 1)][std::size_t(j - 1)]) {
            --i, --j;
        } else if (i > 0 && j > 0 && here == cost[std::size_t(i - 1)][std::size_t(j - 1)] + 1) {
            differs[std::size_t(i - 1)] = true;
            --i, --j;
        } else if (i > 0 && here == cost[std::size_t(i - 1)][std::size_t(j)] + 1) {
            differs[std::size_t(i - 1)] = true;
            --i;
        } else {
            // A word only `other` has: the best word next to it is in doubt.
            differs[std::size_t(std::clamp<qsizetype>(i == n ? i - 1 : i, 0, std::max<qsizetype>(0, n - 1)))] = n > 0;
            --j;
        }
        at[std::size_t(i)] = j;
    }
    return at;
}

} // namespace

// The returned function owns a share of the slot, so copies of the analyser use the same decoder.
// Passing one slot to several calls keeps the decoder across transcriptions.
Analyser englishAnalyser(EngineSlot slot, EngineMaker make) {
    if (!slot)
        slot = std::make_shared<std::unique_ptr<platform::SpeechRecognizer>>();
    if (!make)
        make = [](const platform::SpeechModel& model) { return LessonMusicVocabulary::makeRecognizer(model); };
    // The strings reach the decoder as its dictionary: the music words it lacks come with the
    // recogniser. An n-gram model has no counterpart to phrase hints.
    return [slot, make](const QString& path, const QStringList&, const std::function<bool()>& stopped) {
        // The model loads on the first run of the analyser, not when it is made. If the maker
        // throws, the slot stays empty and the next run tries again.
        if (!*slot)
            *slot = make(platform::SpeechModel::debianEnglish());
        // The recogniser hears words in the student's playing too: it is given the speech only.
        return (*slot)->recognizeFile(
            path, {.alternatives = 10, .partialEvery = 3600, .prepare = &LessonSpeechFilter::withoutPlaying}, stopped);
    };
}

bool isAvailable() { return platform::SpeechModel::debianEnglish().isInstalled(); }

std::optional<QString> supportedLocale(const QString& locale) {
    if (!isEnglish(locale) || !isAvailable())
        return std::nullopt;
    return QStringLiteral("en-US");
}

// The floor applies up to 120 s of audio: 60 s gets 180 s, while 600 s gets 900 s. A slowed copy
// gets a limit from its own, longer duration.
common::Clock::Duration timeLimit(double duration) {
    const double seconds = std::max(1.5 * duration, 180.0);
    return std::chrono::duration_cast<common::Clock::Duration>(std::chrono::duration<double>(seconds));
}

// Traced for best "play fred five" with the alternative "play fret five": only "fred" differs, and
// "five" joins it as a number. The result is "play" without alternatives, then " fred five" with
// the alternative " fret five".
std::vector<LessonSpeechAlternative> alternativePieces(const std::vector<platform::SpeechUtterance>& utterances) {
    std::vector<LessonSpeechAlternative> pieces;
    for (const platform::SpeechUtterance& u : utterances) {
        QStringList best;
        for (const platform::SpeechWord& w : u.result.words)
            best.append(w.text);
        const qsizetype n = best.size();
        if (n == 0)
            continue;
        std::vector<bool> differs(std::size_t(n), false);
        std::vector<QStringList> others;
        std::vector<std::vector<qsizetype>> boundaries;
        // All the alternatives must be aligned before any piece is cut, because a word that one of
        // them puts in doubt widens the piece for the others too.
        for (const QString& alternative : u.result.alternatives) {
            others.push_back(alternative.split(QLatin1Char(' '), Qt::SkipEmptyParts));
            boundaries.push_back(alignedBoundaries(best, others.back(), differs));
        }
        for (qsizetype i = 0; i < n;) {
            qsizetype end = i + 1;
            if (differs[std::size_t(i)]) {
                while (end < n && differs[std::size_t(end)])
                    ++end;
                // "fred five": the number stays with the word in doubt.
                if (end < n && isNumberWord(best[end]))
                    ++end;
            }
            // Tests the whole list and not this utterance, so the first piece of a later utterance
            // also gets its space and the utterances don't run together.
            const QString lead = pieces.empty() ? QString() : QStringLiteral(" ");
            LessonSpeechAlternative piece{lead + best.mid(i, end - i).join(QLatin1Char(' ')), {}};
            if (differs[std::size_t(i)]) {
                for (std::size_t k = 0; k < others.size(); ++k) {
                    // Both boundaries index the words of alternative k. An empty stretch means
                    // that reading has nothing in place of these words, so it offers no
                    // alternative.
                    const qsizetype from = boundaries[k][std::size_t(i)], to = boundaries[k][std::size_t(end)];
                    if (to <= from)
                        continue;
                    const QString reading = lead + others[k].mid(from, to - from).join(QLatin1Char(' '));
                    // Several n-best readings often agree on one stretch and differ elsewhere, so
                    // equal texts are kept once and the best reading is not repeated.
                    if (reading != piece.text && !piece.alternatives.contains(reading))
                        piece.alternatives.append(reading);
                }
            }
            pieces.push_back(std::move(piece));
            i = end;
        }
    }
    return pieces;
}

QCoro::Task<Recognition> recognize(QString url, QUuid recordingID, QString locale, QStringList hints,
                                   Environment environment) {
    environment = completed(std::move(environment));
    throwIfStopped(environment.cancel);
    auto measure = [url] { return platform::speechAudioDuration(url); };
    const double duration = co_await common::runOn(LessonSpeechWork::pool(), std::move(measure));
    // The finite test is needed in its own right: NaN would pass both comparisons.
    if (!std::isfinite(duration) || duration <= 0 || duration > kLongestFile)
        throw LessonTranscriptionError::empty();

    // The default analyser ignores these strings; they matter to an analyser supplied through the
    // environment.
    QStringList strings;
    for (const QString& term : LessonMusicVocabulary::terms())
        strings.append(term);
    strings.append(hints);

    // Kept apart from the caller's flag so that a timeout and a stop can be told apart afterwards
    // and raise different errors.
    const LessonSpeechCancel expired = LessonSpeechWork::makeCancel();
    const auto calledOff = std::make_shared<common::SleepCancel>();
    // The task starts running here and is not awaited, so the limit counts while the analysis is
    // on the pool.
    QCoro::Task<> limit = expireAfter(environment.clock, timeLimit(duration), calledOff, expired);
    const LessonSpeechCancel cancel = environment.cancel;
    auto stopped = [expired, cancel] { return expired->load() || (cancel && cancel->load()); };
    auto analysis = [analyse = environment.analyse, url, strings, stopped] { return analyse(url, strings, stopped); };
    std::vector<platform::SpeechUtterance> utterances;
    std::exception_ptr failure;
    // A timeout or a stop also surfaces as an exception from the analyser, so the exception is
    // held until the flags have shown the cause.
    try {
        utterances = co_await common::runOn(LessonSpeechWork::pool(), std::move(analysis));
    } catch (...) {
        failure = std::current_exception();
    }
    // Ends the timer on success and failure alike. The checks then go by rank: timeout, the
    // caller's stop, the engine's own error. An expired limit discards even utterances that did
    // arrive.
    calledOff->cancel();
    if (expired->load())
        throw LessonTranscriptionError::failed(kTimedOut);
    throwIfStopped(cancel);
    if (failure)
        std::rethrow_exception(failure);

    const std::vector<LessonSpeechAlternative> pieces = alternativePieces(utterances);
    QString running;
    for (const LessonSpeechAlternative& piece : pieces)
        running += piece.text;
    if (common::text::trimmed(running).isEmpty())
        throw LessonTranscriptionError::empty();

    // Coverage records for each planned section whether a word overlaps its core. A word across a
    // border counts on both sides: one from 29.8 s to 30.2 s marks the sections before and after a
    // border at 30 s. A word ending exactly at a section's start does not count for it.
    LessonSpeechCoverage coverage;
    coverage.duration = duration;
    for (const LessonSpeechChunk& chunk : LessonSpeechPlan::chunks(duration)) {
        bool heard = false;
        for (const platform::SpeechUtterance& u : utterances)
            for (const platform::SpeechWord& w : u.result.words)
                heard = heard || (w.start < chunk.coreEnd && w.start + w.duration > chunk.coreStart);
        coverage.sections.push_back({chunk.coreStart, chunk.coreEnd,
                                     heard ? LessonSpeechSection::State::recognized
                                           : LessonSpeechSection::State::noWords});
    }

    const LessonSpeechAlternatives::Resolved resolved = LessonSpeechAlternatives::resolve(pieces);
    Recognition out;
    ZaveTranscript& t = out.transcript;
    t.recordingID = recordingID;
    t.source = ZaveTranscript::Source::onDeviceSpeech;
    t.text = common::text::trimmed(resolved.text);
    t.localeIdentifier = locale;
    // The unrepaired text is kept only when the repair left notes; transcribe relies on
    // originalText being unset otherwise.
    if (!resolved.notes.empty()) {
        t.originalText = running;
        t.recognitionNotes = resolved.notes;
    }
    t.speechCoverage = coverage;
    // Tests the decoder's own text of each utterance, while transcribe tests the repaired text of
    // the whole. The two can disagree, so ranges may exist that are never retried, or a doubtful
    // transcript may have no range.
    for (const platform::SpeechUtterance& u : utterances)
        if (!u.result.words.empty() && LessonSpeechRecovery::needsRecovery(u.result.text))
            out.recoveryRanges.emplace_back(u.result.words.front().start,
                                            u.result.words.back().start + u.result.words.back().duration);
    co_return out;
}

QCoro::Task<ZaveTranscript> transcribe(QString url, QUuid recordingID, QString locale, QStringList hints,
                                       Environment environment) {
    environment = completed(std::move(environment));
    const LessonSpeechCancel cancel = environment.cancel;
    throwIfStopped(cancel);
    auto measure = [url] { return platform::speechAudioDuration(url); };
    const double duration = co_await common::runOn(LessonSpeechWork::pool(), std::move(measure));
    if (!std::isfinite(duration) || duration <= 0 || duration > kLongestRecording)
        throw LessonTranscriptionError::empty();

    // Errors of this pass go straight to the caller, as there is no transcript yet to fall back
    // on. Errors of the second pass only add a note.
    const Recognition first = co_await recognize(url, recordingID, locale, hints, environment);
    ZaveTranscript transcript = first.transcript;
    transcript.wholeFileProcessed = true;
    const QString primary = transcript.text;
    if (!LessonSpeechRecovery::needsRecovery(primary))
        co_return transcript;

    // The fresh UUID keeps transcriptions that run at the same time from sharing working files.
    const QString recovery = environment.temporaryFolder + QStringLiteral("/LessonSpeech-Recovery-") +
                             common::uuids::upper(common::uuids::make()) + QStringLiteral(".caf");
    // Drops the four characters of ".caf", so the name ends in ".excerpt.caf" after the same stem.
    const QString excerpt = recovery.chopped(4) + QStringLiteral(".excerpt.caf");
    // Removed on every way out, success or not.
    struct RemoveFiles {
        QString recovery, excerpt;
        ~RemoveFiles() {
            QFile::remove(excerpt);
            QFile::remove(recovery);
        }
    } removeFiles{recovery, excerpt};

    QStringList retries;
    bool unfinished = false;
    try {
        // With known ranges only the stretches around them are decoded again; without any, the
        // whole recording is slowed.
        if (!first.recoveryRanges.empty()) {
            auto findBoundaries = [url, duration] {
                return LessonOfflineRecognizer::sectionBoundaries(duration, LessonOfflineRecognizer::speechPauses(url));
            };
            const std::vector<double> boundaries =
                co_await common::runOn(LessonSpeechWork::pool(), std::move(findBoundaries));
            const std::size_t count = std::min(kMostRetries, first.recoveryRanges.size());
            for (std::size_t r = 0; r < count; ++r) {
                // Widens the range to the nearest boundaries around it, so that the cut does not
                // fall inside the doubtful words. With boundaries 0, 12, 25 and 40, a range of 14
                // to 20 s becomes 12 to 25 s. Both loops keep the last hit, which relies on
                // ascending boundaries; with no hit the recording's own start or end stands.
                const auto [s, e] = first.recoveryRanges[r];
                double from = 0, to = duration;
                for (const double b : boundaries)
                    if (b <= s)
                        from = b;
                for (auto b = boundaries.rbegin(); b != boundaries.rend(); ++b)
                    if (*b >= e)
                        to = *b;
                auto slow = [url, excerpt, recovery, from, to, cancel] {
                    copyExcerpt(url, excerpt, from, to, cancel.get());
                    slowedCopy(excerpt, recovery, cancel.get());
                };
                co_await common::runOn(LessonSpeechWork::pool(), std::move(slow));
                const Recognition retry = co_await recognize(recovery, recordingID, locale, hints, environment);
                // Only the text is used: times in this result belong to the slowed excerpt and do
                // not fit the recording.
                retries.append(retry.transcript.text);
                QFile::remove(excerpt);
            }
        } else {
            auto slow = [url, recovery, cancel] { slowedCopy(url, recovery, cancel.get()); };
            co_await common::runOn(LessonSpeechWork::pool(), std::move(slow));
            const Recognition retry = co_await recognize(recovery, recordingID, locale, hints, environment);
            retries.append(retry.transcript.text);
        }
        throwIfStopped(cancel);
    } catch (...) {
        // Catches a stop as well, which the check below throws again; what remains is a real
        // failure. One failed retry, even one without words, sets aside the readings already
        // gathered, and the first text stands.
        unfinished = true;
    }
    throwIfStopped(cancel);

    std::vector<QString> notes = transcript.recognitionNotes.value_or(std::vector<QString>{});
    if (unfinished) {
        notes.push_back(kUnfinishedNote);
    } else {
        // The separator keeps the readings of different stretches from joining into one phrase.
        const QString merged = LessonSpeechRecovery::recover(primary, retries.join(QStringLiteral(". ")));
        if (merged == primary) {
            notes.push_back(kUnclarifiedNote);
        } else {
            // If the alternatives repair already stored the decoder's text, that one stays:
            // `primary` would then be a text already changed once.
            if (!transcript.originalText)
                transcript.originalText = primary;
            transcript.text = merged;
            notes.push_back(kChangedNote);
        }
    }
    transcript.recognitionNotes = std::move(notes);
    co_return transcript;
}

void copyExcerpt(const QString& from, const QString& to, double start, double end, const std::atomic<bool>* cancel) {
    LessonOfflineRecognizer::copyAudio(from, to, start, end, cancel);
}

void slowedCopy(const QString& from, const QString& to, const std::atomic<bool>* cancel) {
    constexpr int rate = platform::kSpeechSampleRate;
    const double duration = platform::speechAudioDuration(from);
    // An 8 s source gives 10.5 s, or 168000 samples at 16 kHz. The loops below write exactly this
    // many.
    const auto length = std::int64_t((duration / kSlowedSpeed + 0.5) * rate);
    audio::TimeStretcher stretcher(1, rate, kSlowedSpeed);
    platform::SpeechSampleWriter writer(to);
    // Must start as zeros, because the priming loop sends this buffer before any audio has been
    // read into it.
    std::vector<float> input(std::size_t(kBlockFrames), 0.0f);
    std::vector<float> output(static_cast<std::size_t>(kBlockFrames));
    std::vector<std::int16_t> samples(static_cast<std::size_t>(kBlockFrames));
    std::int64_t written = 0;
    // Runs after every feed and stops at the planned length, so surplus output from the stretcher
    // never reaches the file.
    auto drain = [&] {
        while (stretcher.available() > 0 && written < length) {
            const std::int64_t n = std::min({stretcher.available(), kBlockFrames, length - written});
            float* out[1] = {output.data()};
            stretcher.retrieve(out, n);
            // Clamping comes before scaling because stretched audio can overshoot full scale,
            // which would not fit 16 bits.
            for (std::int64_t i = 0; i < n; ++i)
                samples[std::size_t(i)] = std::int16_t(std::lrint(std::clamp(output[std::size_t(i)], -1.0f, 1.0f) * 32767.0f));
            writer.write(std::span<const std::int16_t>(samples.data(), std::size_t(n)));
            written += n;
        }
    };
    auto feed = [&](const float* data, std::int64_t n) {
        const float* in[1] = {data};
        stretcher.process(in, n);
        drain();
    };
    // Silence first: the first grain reaches back this far.
    for (std::int64_t primed = 0; primed < stretcher.primingFrames();) {
        const std::int64_t n = std::min(kBlockFrames, stretcher.primingFrames() - primed);
        feed(input.data(), n);
        primed += n;
    }
    platform::readSpeechBlocks(
        from, 0, std::numeric_limits<double>::infinity(),
        [&](std::span<const std::int16_t> block) {
            // The reader's blocks may be longer than the buffer: 10000 samples go in as 4096, 4096
            // and 1808.
            for (std::size_t at = 0; at < block.size(); at += std::size_t(kBlockFrames)) {
                const std::size_t n = std::min(block.size() - at, std::size_t(kBlockFrames));
                for (std::size_t i = 0; i < n; ++i)
                    input[i] = float(block[at + i]) / 32767.0f;
                feed(input.data(), std::int64_t(n));
            }
        },
        [cancel] {
            if (stopRequested(cancel))
                throw common::CancellationError();
        });
    // Silence after, until the copy has its full length.
    std::fill(input.begin(), input.end(), 0.0f);
    // Counts feeds in a row that wrote nothing; any output resets it. The 101st such feed gives
    // up, so a stretcher that stops producing cannot hold the worker forever.
    int stalls = 0;
    while (written < length) {
        if (stopRequested(cancel))
            throw common::CancellationError();
        const std::int64_t before = written;
        // At least one frame is fed even if the stretcher asks for none, so each turn can move it
        // on, and at most one buffer.
        const std::int64_t wanted = std::clamp<std::int64_t>(stretcher.inputWanted(length - written), 1, kBlockFrames);
        feed(input.data(), wanted);
        stalls = written == before ? stalls + 1 : 0;
        if (stalls > kStallsTolerated)
            throw LessonTranscriptionError::failed(kSlowedCopyFailed);
    }
    writer.close();
}

} // namespace LessonFileSpeech
