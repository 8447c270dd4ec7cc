/*
 * Turns an audio file into four stem files in a fresh private folder. render() runs two stages:
 * normalize() decodes the source and writes a 44.1 kHz stereo working file, then separate() feeds
 * that file through the model and writes the stems. The frame count normalize() returns ties the
 * stages together, as separate() refuses a working file of any other length. Cancellation is
 * polled throughout and travels as an exception, like the failures, so render() has one place that
 * clears the folder. renderOnWorker() runs the same work on this object's own thread pool.
 */
#include "Veltrane/Stems/ZaveSeparationFiles.h"

#include "BatterloCore/Audio/AudioFile.h"
#include "Common/Files.h"
#include "Common/Resampler.h"
#include "Common/Sndfile.h"
#include "Common/UuidText.h"
#include "Common/Worker.h"
#include "Veltrane/Stems/ZaveSeparationBundle.h"
#include "Veltrane/Stems/ZaveSeparationModel.h"
#include "Veltrane/Stems/ZaveSeparationStream.h"

#include <QDir>
#include <QStorageInfo>

#include <array>
#include <cmath>
#include <memory>

const QStringList ZaveSeparationFiles::stemNames = {QStringLiteral("vocals"), QStringLiteral("drums"),
                                                    QStringLiteral("bass"), QStringLiteral("other")};

namespace {

using FilesFailure = ZaveSeparationFiles::Failure;

QString failureSentence(FilesFailure kind) {
    switch (kind) {
    case FilesFailure::format:
        return QStringLiteral("Choose audio that decodes as mono or stereo.");
    case FilesFailure::duration:
        return QStringLiteral("Local separation supports audio up to 30 minutes.");
    case FilesFailure::allocation:
        return QStringLiteral("The audio working buffer could not be allocated.");
    case FilesFailure::truncated:
        return QStringLiteral("The decoded audio ended before its declared duration.");
    case FilesFailure::conversion:
        return QStringLiteral("The audio could not be converted to the model's sample rate.");
    case FilesFailure::diskSpace:
        return QStringLiteral("More device storage is needed for the working audio and four stems.");
    }
    return {};
}

[[noreturn]] void filesFailure(FilesFailure kind) { throw ZaveSeparationFiles::Error(kind); }

// An empty function means the work cannot be cancelled.
void checkCancelled(const ZaveSeparationFiles::IsCancelled& isCancelled) {
    if (isCancelled && isCancelled())
        throw common::CancellationError();
}

// A 44.1 kHz stereo 32-bit float CAF file, written or read frame by frame (libsndfile keeps
// the samples interleaved; the channels are split only where the caller needs them).
class FloatFile {
public:
    FloatFile(const QString& path, int mode) : m_path(path) {
        // libsndfile wants a zeroed format when it opens a file for reading and fills in the rest
        // itself; only writing has to state the layout first.
        SF_INFO info{};
        if (mode == SFM_WRITE) {
            info.samplerate = int(ZaveSeparationFiles::modelRate);
            info.channels = 2;
            info.format = SF_FORMAT_CAF | SF_FORMAT_FLOAT | SF_ENDIAN_LITTLE;
        }
        m_file = common::sndfile::sf_open(QFile::encodeName(path).constData(), mode, &info);
        if (!m_file)
            throw common::files::FileError(
                QStringLiteral("The file “%1” couldn’t be opened: %2")
                    .arg(QFileInfo(path).fileName(), QString::fromUtf8(common::sndfile::sf_strerror(nullptr))));
        m_info = info;
    }
    // The destructor ignores the result of closing, so it serves for cleanup after a failure. A
    // writer that needs to know its data arrived calls close().
    ~FloatFile() {
        if (m_file)
            common::sndfile::sf_close(m_file);
    }
    FloatFile(const FloatFile&) = delete;
    FloatFile& operator=(const FloatFile&) = delete;

    const SF_INFO& info() const { return m_info; }

    void append(const float* interleaved, qint64 frames) {
        // Fewer frames written than asked, as on a full disk, count as a failure, so a shortened
        // file is not taken for a complete one.
        if (common::sndfile::sf_writef_float(m_file, interleaved, frames) != frames)
            throw common::files::FileError(
                QStringLiteral("The file “%1” couldn’t be written: %2")
                    .arg(QFileInfo(m_path).fileName(), QString::fromUtf8(common::sndfile::sf_strerror(m_file))));
    }
    qint64 read(float* interleaved, qint64 frames) {
        return common::sndfile::sf_readf_float(m_file, interleaved, frames);
    }
    void close() {
        if (m_file && common::sndfile::sf_close(m_file) != 0) {
            // The handle is gone even when closing fails. It is cleared before the throw so that
            // the destructor does not close it a second time.
            m_file = nullptr;
            throw common::files::FileError(QStringLiteral("The file “%1” couldn’t be written.").arg(QFileInfo(m_path).fileName()));
        }
        m_file = nullptr;
    }

private:
    QString m_path;
    SNDFILE* m_file = nullptr;
    SF_INFO m_info{};
};

// Stereo planar conversion to 44.1 kHz; a mono source feeds both sides.
class Converter {
public:
    // The resampler's own errors are replaced by this renderer's kinds: a failure to set up is
    // reported as allocation, one while running as conversion.
    explicit Converter(double fromRate) {
        try {
            m_resampler = std::make_unique<common::Resampler>(2, fromRate, ZaveSeparationFiles::modelRate);
        } catch (const common::UserFacingError&) {
            filesFailure(FilesFailure::allocation);
        }
    }

    // Converts `frames` frames (none: drains what the converter holds); returns the frames
    // made, which left() and right() hold until the next call.
    qint64 convert(const float* left, const float* right, qint64 frames) {
        const std::array<const float*, 2> in{left, right};
        try {
            return frames > 0 ? m_resampler->convert(in.data(), int(frames)) : m_resampler->flush();
        } catch (const common::UserFacingError&) {
            filesFailure(FilesFailure::conversion);
        }
    }
    const float* left() const { return m_resampler->planes()[0]; }
    const float* right() const { return m_resampler->planes()[1]; }

private:
    std::unique_ptr<common::Resampler> m_resampler;
};

// Reports a fraction when it reaches 1 or has grown by a step since the last report.
class Reporter {
public:
    explicit Reporter(const ZaveSeparationFiles::Progress& progress) : m_progress(progress) {}
    void operator()(double fraction) {
        if (fraction == 1.0 || fraction - m_last >= ZaveSeparationFiles::progressStep) {
            m_last = fraction;
            if (m_progress)
                m_progress(fraction);
        }
    }

private:
    // Held by reference, so the function passed in must outlive the reporter.
    const ZaveSeparationFiles::Progress& m_progress;
    // Starting below zero lets a first report of 0 through for any step up to 1.
    double m_last = -1.0;
};

} // namespace

ZaveSeparationFiles::Error::Error(Failure kind) : common::UserFacingError(failureSentence(kind)), m_kind(kind) {}

ZaveSeparationFiles::ZaveSeparationFiles() : ZaveSeparationFiles(Options{}) {}

ZaveSeparationFiles::ZaveSeparationFiles(Options options) : m_options(std::move(options)) {
    // With a single thread, renders handed to the pool run one after another and do not compete
    // for memory and disk.
    m_thread.setMaxThreadCount(1);
}

std::optional<QString> ZaveSeparationFiles::modelURL() const {
    // With neither option set, the answer comes from the process-wide check and the cache below is
    // not used.
    if (!m_options.modelURL && !m_options.runtime)
        return ZaveSeparationBundle::modelURL();
    const auto verified =
        m_options.modelURL ? m_options.modelURL() : ZaveSeparationBundle::verifiedModel(platform::appResourceFolder());
    if (!verified)
        return std::nullopt;
    // The lock is held during the load, so two callers asking at once do not load the same model
    // twice. The outcome is remembered for each path, failures included, while the verification
    // above is repeated on each call.
    const std::lock_guard lock(m_loadableLock);
    auto known = m_loadable.find(*verified);
    if (known == m_loadable.end()) {
        platform::ModelRuntime& runtime = m_options.runtime ? *m_options.runtime : platform::ModelRuntime::system();
        known = m_loadable.emplace(*verified, ZaveSeparationBundle::loadableModel(verified, runtime).has_value()).first;
    }
    return known->second ? verified : std::nullopt;
}

QString ZaveSeparationFiles::status() const { return ZaveSeparationBundle::status(modelURL()); }

ZaveSeparationFiles::Render ZaveSeparationFiles::render(const QString& source, const QString& reviewedCompiledModel,
                                                        const QString& stagingRoot, const Progress& progress,
                                                        const IsCancelled& isCancelled) {
    checkCancelled(isCancelled);
    const QString folder = stagingRoot + QStringLiteral("/separation-") + common::uuids::upper(common::uuids::make());
    common::files::ensurePrivateDirectory(folder);
    try {
        const QString normalized = folder + QStringLiteral("/normalized.caf");
        // Each stage reports from 0 to 1 and is mapped to its part of the whole: normalizing fills
        // 0 up to normalizingShare, separating the remainder up to 1.
        const Progress normalizing = [&](double f) {
            if (progress)
                progress(f * normalizingShare);
        };
        const qint64 frames = normalize(source, normalized, normalizing, isCancelled);
        QStringList stems;
        for (const QString& name : stemNames)
            stems << folder + QLatin1Char('/') + name + QStringLiteral(".caf");
        const Progress separating = [&](double f) {
            if (progress)
                progress(normalizingShare + (1.0 - normalizingShare) * f);
        };
        separate(normalized, stems, frames, reviewedCompiledModel, separating, isCancelled);
        // A cancellation that arrives during the last writes still discards the result here. After
        // this point the folder keeps just the four stems and belongs to the caller.
        checkCancelled(isCancelled);
        common::files::removeFile(normalized);
        if (progress)
            progress(1.0);
        return Render{folder, stems, frames};
    } catch (...) {
        // Any failure or cancellation takes the whole folder with it, partial stems included,
        // before the same exception goes on to the caller.
        QDir(folder).removeRecursively();
        throw;
    }
}

QCoro::Task<ZaveSeparationFiles::Render> ZaveSeparationFiles::renderOnWorker(QString source, QString model,
                                                                            QString stagingRoot, Progress progress,
                                                                            IsCancelled isCancelled) {
    // The strings and functions are copied into the task, so the caller's own may go away while it
    // runs. The object itself is captured by pointer and must live until the task ends.
    auto work = [this, source, model, stagingRoot, progress, isCancelled] {
        return render(source, model, stagingRoot, progress, isCancelled);
    };
    co_return co_await common::runOn(&m_thread, std::move(work));
}

qint64 ZaveSeparationFiles::normalize(const QString& source, const QString& destination, const Progress& progress,
                                      const IsCancelled& isCancelled) {
    batterlo::AudioFileReader reader = batterlo::AudioFileReader::open(source);
    const auto facts = reader.info();
    const int channels = facts.channelCount;
    const double rate = facts.sampleRate;
    const qint64 length = facts.frames;
    // The rate is tested for being finite before it is used as a divisor, and an empty file is
    // refused here, so the expected length below is at least one frame.
    if (channels < 1 || channels > 2 || !std::isfinite(rate) || rate < 8000 || rate > 384000 || length <= 0)
        filesFailure(FilesFailure::format);
    const double duration = double(length) / rate;
    if (duration > longestSeconds)
        filesFailure(FilesFailure::duration);
    // Rounded up so that a last partial frame still has room: 480,001 frames at 48,000 Hz come to
    // 441,000.92 frames at 44,100 Hz, so 441,001 are expected.
    const qint64 expected = qint64(std::ceil(duration * modelRate));

    const QString folder = QFileInfo(destination).absolutePath();
    // Stays empty when the volume cannot tell its free space. The render then goes ahead, and a
    // full disk shows up as a write error.
    std::optional<qint64> available;
    if (m_options.availableBytes) {
        available = m_options.availableBytes(folder);
    } else {
        const QStorageInfo volume(folder);
        if (volume.isValid() && volume.bytesAvailable() >= 0)
            available = volume.bytesAvailable();
    }
    if (available && *available < expected * bytesPerFrame + spareBytes)
        filesFailure(FilesFailure::diskSpace);

    Converter converter(rate);
    std::vector<std::vector<float>> input(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(conversionFrames)));
    std::vector<float*> inputPointers;
    for (auto& plane : input)
        inputPointers.push_back(plane.data());
    std::vector<float> interleaved;
    FloatFile out(destination, SFM_WRITE);

    checkCancelled(isCancelled);
    qint64 read = 0;
    qint64 written = 0;
    int empty = 0;
    Reporter report(progress);
    for (;;) {
        checkCancelled(isCancelled);
        // The last block is shorter than the others. Once everything is read the count is 0, and
        // each further pass drains the converter.
        const qint64 count = std::min(length - read, conversionFrames);
        qint64 made = 0;
        const bool ending = count == 0;
        if (!ending) {
            const qint64 got = reader.readFrames(inputPointers.data(), count);
            if (got != count)
                filesFailure(FilesFailure::truncated);
            // Samples that are not finite are blamed on the source here, before the converter's
            // filter can spread them to their neighbours.
            for (const auto& plane : input)
                for (qint64 i = 0; i < count; ++i)
                    if (!std::isfinite(plane[size_t(i)]))
                        filesFailure(FilesFailure::format);
            read += count;
            // The channel map: a mono source feeds both outputs.
            made = converter.convert(input[0].data(), input[channels == 2 ? 1 : 0].data(), count);
        } else {
            made = converter.convert(nullptr, nullptr, 0);
        }

        // The converter may yield more than the expected length while draining, and the surplus is
        // dropped. Draining still goes on until it makes nothing.
        const qint64 keep = std::min(expected - written, made);
        if (keep > 0) {
            interleaved.resize(size_t(2 * keep));
            const float* l = converter.left();
            const float* r = converter.right();
            for (qint64 i = 0; i < keep; ++i) {
                if (!std::isfinite(l[i]) || !std::isfinite(r[i]))
                    filesFailure(FilesFailure::conversion);
                interleaved[size_t(2 * i)] = l[i];
                interleaved[size_t(2 * i + 1)] = r[i];
            }
            out.append(interleaved.data(), keep);
            written += keep;
        }

        report(std::min(1.0, double(read) / double(length)));

        // Drained: the converter gives nothing more once its input has ended.
        if (ending && made == 0) {
            // Closed before returning, because separate() opens this file next and a failed final
            // write has to surface here.
            out.close();
            // Rounding in the converter may leave the result one frame short. The test for more
            // than zero matters when a single frame is expected, as an empty file would otherwise
            // pass.
            if (read == length && written > 0 && std::abs(written - expected) <= 1)
                return written;
            filesFailure(FilesFailure::truncated);
        }
        // A converter may take in a block or more before it gives anything back, so some empty
        // passes in a row are tolerated. A pass that makes frames starts the count again.
        if (made == 0 && !ending) {
            if (++empty > emptyPassesTolerated)
                filesFailure(FilesFailure::conversion);
        } else {
            empty = 0;
        }
    }
}

void ZaveSeparationFiles::separate(const QString& normalized, const QStringList& stems, qint64 frames,
                                   const QString& modelURL, const Progress& progress, const IsCancelled& isCancelled) {
    platform::ModelRuntime& runtime = m_options.runtime ? *m_options.runtime : platform::ModelRuntime::system();
    // The model is loaded before any stem file is created, so a load failure costs no output.
    ZaveSeparationModel model(runtime.load(modelURL, platform::ComputeUnits::cpuOnly));

    FloatFile working(normalized, SFM_READ);
    // The working file must be exactly what normalize() reported, since the stream is told this
    // frame count and asks for its blocks accordingly.
    if (working.info().frames != frames || working.info().samplerate != int(modelRate) || working.info().channels != 2
        || stems.size() != ZaveSeparationStream::stemCount)
        filesFailure(FilesFailure::format);
    std::vector<std::unique_ptr<FloatFile>> outputs;
    for (const QString& stem : stems)
        outputs.push_back(std::make_unique<FloatFile>(stem, SFM_WRITE));

    qint64 written = 0;
    Reporter report(progress);
    ZaveSeparationStream::process(
        frames,
        [&](qint64 n) {
            // Two floats for each frame, as the samples are interleaved. A short read is an error
            // and not padded with silence, which would hide a damaged working file.
            std::vector<float> block(size_t(2 * n));
            if (working.read(block.data(), n) != n)
                filesFailure(FilesFailure::truncated);
            return block;
        },
        [&](const std::vector<float>& magnitudes) { return model.predict(magnitudes); },
        [&](const std::array<std::vector<float>, ZaveSeparationStream::stemCount>& blocks) {
            // The first block's length is used for all four writes, so the stems grow in step:
            // 8,192 values are 4,096 frames. Block s goes to file s, which ties the order of
            // stemNames to the order of the stream's stems.
            const qint64 length = qint64(blocks[0].size() / 2);
            for (size_t s = 0; s < outputs.size(); ++s)
                outputs[s]->append(blocks[s].data(), length);
            written += length;
            report(double(written) / double(frames));
        },
        [&] { checkCancelled(isCancelled); });
    // Closed explicitly so that a failed final write reaches render(), which then removes the
    // folder.
    for (auto& output : outputs)
        output->close();
}
