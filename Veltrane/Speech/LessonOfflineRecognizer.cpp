/*
 * Transcribes a recording in sections and saves a checkpoint after each, so that an interrupted
 * run continues with the next section. transcribe measures and fingerprints the recording, finds
 * its pauses, cuts it near them and compares the stored checkpoint with the result. Each open
 * section is then copied to a temporary file, filtered and recognised, with the heavy work on a
 * worker pool that the coroutine awaits step by step. The section texts are finally joined into
 * one transcript, with coverage and notes for the reader. Section boundaries are not stored but
 * worked out again each time, so part numbers have a meaning only for the same audio.
 */
#include "Veltrane/Speech/LessonOfflineRecognizer.h"

#include "BatterloCore/Audio/AudioFile.h"
#include "Common/DataFolder.h"
#include "Common/Files.h"
#include "Common/Json.h"
#include "Common/Sndfile.h"
#include "Common/UuidText.h"
#include "Common/Worker.h"
#include "Veltrane/Speech/LessonSpeechFiles.h"
#include "Veltrane/Speech/LessonSpeechFilter.h"
#include "Veltrane/Speech/LessonSpeechReview.h"
#include "Veltrane/Speech/LessonTranscriptionError.h"
#include "Veltrane/Speech/ZaveDuration.h"

#include <QDir>
#include <QFile>
#include <QPointer>

#include <algorithm>
#include <cmath>

#include <fcntl.h>
#include <unistd.h>

namespace cj = common::json;

// Decides whether stored parts can be reused. Fewer parts than sections is fine, as that is an
// interrupted run, but they must be numbered 0, 1, 2 and so on, because transcribe takes the
// number of parts as the next section to do.
bool LessonOfflineCheckpoint::matches(const QString& fingerprint_, double duration_, std::size_t count) const {
    // The duration test is written as a negated "less than" so that a NaN is rejected as well.
    if (version != QLatin1String(currentVersion) || fingerprint != fingerprint_ ||
        !(std::abs(duration - duration_) < 0.01) || parts.size() > count)
        return false;
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (parts[i].index != int(i))
            return false;
    return true;
}

// Missing keys or wrong types throw, and readCheckpoint turns that into "no checkpoint". Whether
// the content fits the recording is left to matches().
LessonOfflineCheckpoint LessonOfflineCheckpoint::fromJson(const cj::Value& v) {
    LessonOfflineCheckpoint c;
    c.version = cj::required<QString>(v, "version");
    c.fingerprint = cj::required<QString>(v, "fingerprint");
    c.duration = cj::required<double>(v, "duration");
    const cj::Value& parts = cj::requireKey(v, "parts");
    if (!parts.is_array())
        throw common::DecodingError(QStringLiteral("Invalid checkpoint"));
    for (const cj::Value& p : parts)
        c.parts.push_back({int(cj::required<std::int64_t>(p, "index")), cj::required<QString>(p, "text")});
    return c;
}

cj::Value LessonOfflineCheckpoint::toJson() const {
    cj::Value parts = cj::Value::array();
    for (const Part& p : this->parts)
        parts.push_back({{"index", p.index}, {"text", cj::encode(p.text)}});
    return {{"version", cj::encode(version)}, {"fingerprint", cj::encode(fingerprint)}, {"duration", duration},
            {"parts", parts}};
}

namespace LessonOfflineRecognizer {

namespace {

// An RMS level on the reader's float samples; the times below are in seconds.
constexpr double kSilence = 0.004;
constexpr double kShortestPause = 0.2;
constexpr double kTarget = 30;
constexpr double kReach = 5;
// Equals kTarget + kReach, the longest section a cut can produce. Change the three together, or
// sections may exceed the limit that sectionBoundaries tests for.
constexpr double kLongestSection = 35;
constexpr double kLongestRecording = 7200;
constexpr std::int64_t kCopyBlock = 8192;

const QString kMixedSections = QStringLiteral(
    "Some transcription sections crossed continuous speech or music. Review words around the section boundaries "
    "against the recording before sending.");

void checkCancel(const std::atomic<bool>* cancel) {
    if (cancel && cancel->load())
        throw common::CancellationError();
}

QString progressFolder() { return common::datafolder::location() + QStringLiteral("/LessonSpeechProgress"); }

// An unreadable or damaged file counts as none, so the run begins again at the first section
// instead of failing.
std::optional<LessonOfflineCheckpoint> readCheckpoint(const QString& path) {
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return LessonOfflineCheckpoint::fromJson(cj::parse(file.readAll()));
    } catch (...) {
        return std::nullopt;
    }
}

void writeCheckpoint(const QString& path, const LessonOfflineCheckpoint& checkpoint) {
    // Replaced atomically, so an interruption during the save does not leave half a file in place
    // of the last good one.
    common::files::writeAtomically(path, cj::writeBytes(checkpoint.toJson()));
}

} // namespace

std::vector<double> speechPauses(const QString& path, const std::atomic<bool>* cancel) {
    batterlo::AudioFileReader reader = batterlo::AudioFileReader::open(path);
    const int channels = reader.info().channelCount;
    const double rate = reader.info().sampleRate;
    std::vector<double> pauses;
    if (channels < 1 || !(rate > 0))
        return pauses;
    // Blocks of 20 ms: 960 frames at 48000 Hz. The lower bound of 1 keeps very low rates from
    // asking for empty reads.
    const std::int64_t block = std::max<std::int64_t>(1, std::int64_t(rate * 0.02));
    std::vector<std::vector<float>> planes(static_cast<std::size_t>(channels), std::vector<float>(std::size_t(block)));
    std::vector<float*> pointers;
    for (auto& plane : planes)
        pointers.push_back(plane.data());

    double t = 0;
    bool open = false;
    double runStart = 0;
    for (;;) {
        checkCancel(cancel);
        const std::int64_t got = reader.readFrames(pointers.data(), block);
        if (got <= 0)
            break;
        float level = 0;
        for (const auto& plane : planes) {
            float sum = 0;
            // Divides by `got` further down, not by the block size, so a short last block is
            // measured correctly.
            for (std::int64_t i = 0; i < got; ++i)
                sum += plane[std::size_t(i)] * plane[std::size_t(i)];
            float rms = std::sqrt(sum / float(got));
            // Near the threshold, single precision could fall on either side of it.
            if (std::abs(double(rms) - kSilence) <= 1e-6) {
                double exact = 0;
                for (std::int64_t i = 0; i < got; ++i)
                    exact += double(plane[std::size_t(i)]) * double(plane[std::size_t(i)]);
                rms = float(std::sqrt(exact / double(got)));
            }
            // The loudest channel counts, so a block is silent only when all channels are.
            level = std::max(level, rms);
        }
        const bool silent = double(level) < kSilence;
        const double blockStart = t;
        const double blockEnd = t + double(got) / rate;
        if (silent) {
            if (!open) {
                open = true;
                runStart = blockStart;
            }
        } else if (open) {
            if (blockStart - runStart >= kShortestPause)
                pauses.push_back((runStart + blockStart) / 2);
            open = false;
        }
        t = blockEnd;
    }
    return pauses;
}

// Returns the cuts from 0 to the duration, both included; up to 35 s there is just one section.
// Otherwise each cut takes the pause nearest to 30 s after the last cut, within 5 s either way, or
// exactly 30 s when there is none. For 80 s with pauses at 28, 33 and 62: the first target 30
// picks 28, the next target 58 picks 62, and 18 s remain, giving 0, 28, 62, 80.
std::vector<double> sectionBoundaries(double duration, const std::vector<double>& pauses) {
    std::vector<double> boundaries{0};
    if (duration > kLongestSection) {
        for (;;) {
            const double target = boundaries.back() + kTarget;
            std::optional<double> best;
            for (const double p : pauses)
                if (p >= target - kReach && p <= target + kReach &&
                    (!best || std::abs(p - target) < std::abs(*best - target)))
                    best = p;
            boundaries.push_back(best.value_or(target));
            // Stops once the rest fits in one section. A cut is at most 35 s on and is made only
            // when more than 35 s remain, so the last section is never empty.
            if (!(duration - boundaries.back() > kLongestSection))
                break;
        }
    }
    boundaries.push_back(duration);
    return boundaries;
}

void copyAudio(const QString& source, const QString& dest, double start, double end, const std::atomic<bool>* cancel) {
    batterlo::AudioFileReader reader = batterlo::AudioFileReader::open(source);
    const int channels = reader.info().channelCount;
    const double rate = reader.info().sampleRate;
    if (channels < 1 || !(rate > 0))
        throw LessonTranscriptionError::empty();
    // Rounds outwards so that no frame is lost at a cut. At 48000 Hz a cut at 48000.5 frames ends
    // one section at 48001 and starts the next at 48000, sharing one frame.
    const std::int64_t first = std::int64_t(std::floor(rate * start));
    std::int64_t last = std::int64_t(std::ceil(rate * end));
    // A frame count of zero or less means the length is unknown; then the read loop finds the end.
    if (reader.info().frames > 0)
        last = std::min(last, reader.info().frames);
    if (last <= first)
        throw LessonTranscriptionError::empty();

    SF_INFO info{};
    info.samplerate = int(std::lround(rate));
    info.channels = channels;
    info.format = SF_FORMAT_CAF | SF_FORMAT_FLOAT;
    const QByteArray name = QFile::encodeName(dest);
    // Readable by the owner only, and refuses a symbolic link at the final path. O_TRUNC lets
    // transcribe reuse one file name for each section.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw common::files::FileError(QStringLiteral("An audio section could not be written."), errno);
    // SF_TRUE hands the descriptor to the library, so the Closer's sf_close closes it too.
    SNDFILE* file = common::sndfile::sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (!file) {
        ::close(fd);
        throw common::files::FileError(QStringLiteral("An audio section could not be written."));
    }
    struct Closer {
        SNDFILE* f;
        ~Closer() { common::sndfile::sf_close(f); }
    } closer{file};

    std::vector<std::vector<float>> planes(static_cast<std::size_t>(channels), std::vector<float>(kCopyBlock));
    std::vector<float*> pointers;
    for (auto& plane : planes)
        pointers.push_back(plane.data());
    // The reader fills one buffer per channel, while libsndfile takes frames interleaved. In
    // stereo, frame 3 of channel 1 goes to index 3 * 2 + 1 = 7.
    std::vector<float> interleaved(std::size_t(kCopyBlock * channels));
    if (first > 0)
        reader.seek(first);
    std::int64_t at = first;
    while (at < last) {
        checkCancel(cancel);
        const std::int64_t got = reader.readFrames(pointers.data(), std::min(last - at, kCopyBlock));
        // With a known length, running dry before `last` is an error, so a shortened section is
        // not passed on as complete. With an unknown length, at least one frame must have been
        // read.
        if (got <= 0) {
            // The container announced no length: the end of the data is the end of the copy.
            if (reader.info().frames <= 0 && at > first)
                break;
            throw LessonTranscriptionError::failed(QStringLiteral("An audio section ended early. Recording retained."));
        }
        for (std::int64_t i = 0; i < got; ++i)
            for (int c = 0; c < channels; ++c)
                interleaved[std::size_t(i * channels + c)] = planes[std::size_t(c)][std::size_t(i)];
        if (common::sndfile::sf_writef_float(file, interleaved.data(), got) != got)
            throw common::files::FileError(QStringLiteral("An audio section could not be written."));
        at += got;
    }
}

QString checkpointURL(const QUuid& id) {
    return progressFolder() + QLatin1Char('/') + common::uuids::upper(id) + QStringLiteral(".json");
}

void removeCheckpoint(const QUuid& id) {
    try {
        // Failure is ignored: a leftover file is still tested by matches() before it is used.
        common::files::removeFile(checkpointURL(id));
    } catch (...) {
    }
}

// The arguments are taken by value because the coroutine suspends many times and references could
// dangle. Errors and cancels leave the checkpoint on disk, and success does not remove it either:
// a repeated call then finds all parts present and builds the transcript without loading an
// engine.
QCoro::Task<ZaveTranscript> transcribe(QString url, QUuid id, QString root, std::function<void(double, QString)> update,
                                       Environment environment) {
    QThreadPool* pool = LessonSpeechWork::pool();
    const LessonSpeechCancel cancel = environment.cancel ? environment.cancel : LessonSpeechWork::makeCancel();
    auto checkCancelled = [&cancel] { LessonSpeechWork::check(cancel); };

    auto measure = [url] { return platform::speechAudioDuration(url); };
    const double duration = co_await common::runOn(pool, std::move(measure));
    // Refuses unusable durations and anything over two hours before the costlier hashing and pause
    // search.
    if (!std::isfinite(duration) || duration <= 0 || duration > kLongestRecording)
        throw LessonTranscriptionError::empty();

    // Ties the checkpoint to the file's content, so a changed recording under the same id starts
    // afresh.
    auto fingerprintWork = [url] { return LessonSpeechFiles::digest(url); };
    const QString fingerprint = co_await common::runOn(pool, std::move(fingerprintWork));

    checkCancelled();
    auto pauseWork = [url] { return speechPauses(url); };
    const std::vector<double> pauses = co_await common::runOn(pool, std::move(pauseWork));
    const std::vector<double> boundaries = sectionBoundaries(duration, pauses);
    // Boundaries include both ends, so 0, 28, 62, 80 makes three sections.
    const std::size_t count = boundaries.size() - 1;

    const QString checkpointPath = checkpointURL(id);
    LessonOfflineCheckpoint checkpoint;
    if (auto stored = readCheckpoint(checkpointPath); stored && stored->matches(fingerprint, duration, count)) {
        checkpoint = std::move(*stored);
    } else {
        checkpoint.fingerprint = fingerprint;
        checkpoint.duration = duration;
    }
    LessonSpeechFiles::protectedDirectory(progressFolder());

    // Loading the model is skipped when the checkpoint already covers each section.
    if (checkpoint.parts.size() < count) {
        update(double(checkpoint.parts.size()) / double(count),
               QStringLiteral("Preparing enhanced on-device transcription\u2026"));
        auto make = environment.makeEngine;
        const platform::SpeechModel model = platform::SpeechModel::inBundle(root);
        // Moves the engine from unique to shared ownership, because the closure for each section
        // holds a copy while it runs on the pool.
        auto load = [make, model]() -> std::shared_ptr<platform::SpeechRecognizer> {
            return std::shared_ptr<platform::SpeechRecognizer>(make(model).release());
        };
        std::shared_ptr<platform::SpeechRecognizer> engine = co_await common::runOn(pool, std::move(load));
        // The engine is unloaded on the worker, whatever way the run ends.
        struct Unload {
            // Points at the local above, which must be declared first: locals are destroyed in
            // reverse, so this moves the engine out before the then empty pointer goes.
            std::shared_ptr<platform::SpeechRecognizer>* engine;
            QThreadPool* pool;
            ~Unload() {
                if (*engine)
                    pool->start([e = std::move(*engine)]() mutable { e.reset(); });
            }
        } unload{&engine, pool};
        checkCancelled();

        const QString working = QDir::tempPath() + QStringLiteral("/LessonSpeech-") + common::uuids::upper(common::uuids::make());
        LessonSpeechFiles::protectedDirectory(working);
        struct RemoveFolder {
            QString path;
            // Deletes the copied audio whether the loop finishes or throws.
            ~RemoveFolder() { QDir(path).removeRecursively(); }
        } removeWorking{working};
        const QString section = working + QStringLiteral("/section.caf");

        // Starts after the stored parts, so with two of five done the first new section is number
        // 2.
        for (std::size_t i = checkpoint.parts.size(); i < count; ++i) {
            checkCancelled();
            // Tested between sections only: one that is under way is finished and saved before the
            // run stops as paused.
            if (environment.isBackground && environment.isBackground())
                throw LessonTranscriptionError::paused();
            const double start = boundaries[i];
            const double end = boundaries[i + 1];
            update(start / duration, QStringLiteral("Transcribing ") + ZaveDuration::label(start) + QChar(0x2013) +
                                         ZaveDuration::label(end) +
                                         QStringLiteral(" \u00b7 progress saved on this device"));
            auto copy = [url, section, start, end] { copyAudio(url, section, start, end); };
            co_await common::runOn(pool, std::move(copy));
            checkCancelled();
            // The section file is fully read and recognised before the next pass overwrites it.
            // The cancel flag is passed along so that the recogniser can watch it within a
            // section.
            auto recognise = [engine, section, cancel] {
                const std::vector<std::int16_t> samples =
                    LessonSpeechFilter::withoutPlaying(platform::readSpeechSamples(section));
                return engine->recognize(samples, {.alternatives = 1, .partialEvery = 3600}, {}, cancel.get()).text;
            };
            const QString recognised = co_await common::runOn(pool, std::move(recognise));
            // A cancel that arrived during recognition throws here, before the text of a possibly
            // cut-off section could be saved as done.
            checkCancelled();
            QString text = LessonSpeechReview::cleaned(recognised);
            // A section without words still gets a part with empty text. Leaving it out would
            // break the numbering and have it transcribed again on the next run.
            if (!LessonSpeechReview::hasWords(text))
                text.clear();
            checkpoint.parts.push_back({int(i), text});
            // Saved before the update that tells the user so.
            writeCheckpoint(checkpointPath, checkpoint);
            update(end / duration, QStringLiteral("Transcribed ") + ZaveDuration::label(end) + QStringLiteral(" of ") +
                                       ZaveDuration::label(duration) + QStringLiteral(" \u00b7 progress saved"));
        }
    }

    QStringList texts;
    LessonSpeechCoverage coverage;
    coverage.duration = duration;
    for (const LessonOfflineCheckpoint::Part& part : checkpoint.parts) {
        if (!part.text.isEmpty())
            texts.append(part.text);
        // Boundary n and n + 1 enclose part n. Sections without words are listed too, so the
        // coverage runs from 0 to the full duration.
        coverage.sections.push_back({boundaries[std::size_t(part.index)], boundaries[std::size_t(part.index) + 1],
                                     part.text.isEmpty() ? LessonSpeechSection::State::noWords
                                                         : LessonSpeechSection::State::recognized});
    }
    const QString text = texts.join(QLatin1Char(' '));
    // The parts stay stored even here, so a retry reaches this same result without recognising
    // again.
    if (!LessonSpeechReview::hasWords(text))
        throw LessonTranscriptionError::empty();

    ZaveTranscript transcript;
    transcript.recordingID = id;
    transcript.source = ZaveTranscript::Source::onDeviceSpeech;
    transcript.text = text;
    transcript.localeIdentifier = QStringLiteral("en-US");
    transcript.wholeFileProcessed = true;
    transcript.speechCoverage = coverage;
    std::vector<QString> notes = LessonSpeechReview::warnings(text);
    // Looks at the inner cuts only, not at 0 or the duration. With cuts at 28 and 58 and a single
    // pause at 28, the cut at 58 was the 30 s fallback and may split a word, so the note is added,
    // once however many such cuts there are.
    for (std::size_t b = 1; b + 1 < boundaries.size(); ++b) {
        const bool onPause = std::any_of(pauses.begin(), pauses.end(),
                                         [&](double p) { return std::abs(p - boundaries[b]) < 0.001; });
        if (!onPause) {
            notes.push_back(kMixedSections);
            break;
        }
    }
    if (!notes.empty())
        transcript.recognitionNotes = notes;
    co_return transcript;
}

} // namespace LessonOfflineRecognizer
