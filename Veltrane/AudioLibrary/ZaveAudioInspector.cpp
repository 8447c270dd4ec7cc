#include "Veltrane/AudioLibrary/ZaveAudioInspector.h"

#include "BatterloCore/Audio/AudioFile.h"
#include "Common/Worker.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <new>

const QString ZaveAudioInspector::bufferMessage = QStringLiteral("Audio decode buffer could not be allocated");
const QString ZaveAudioInspector::endedMessage = QStringLiteral("The audio ended before its declared duration");
const QString ZaveAudioInspector::invalidPCMMessage = QStringLiteral("Audio contains invalid PCM samples");

namespace {

// How far the decoded length may fall short of what the container announces before the file
// counts as cut short: encoder delay and padding trimmed by the decoder (MP3, AAC) stay well
// inside it.
constexpr qint64 announcedSlack = 4096;

// The facts' check, its reason as the inspector's own sentence: the user reads
// "Inspection unavailable · Audio must decode as mono or stereo PCM", not a saved-music error.
void checkFacts(const ZaveAudioInfo& info) {
    try {
        info.validate();
    } catch (const common::UserFacingError& error) {
        throw ZaveAudioInspectionError(error.reasonSentence());
    }
}

void checkCancelled(const std::function<bool()>& isCancelled) {
    if (isCancelled && isCancelled())
        throw common::CancellationError();
}

// Whether a RIFF/WAVE or AIFF file announces more sample data than it holds. The decoder
// reads such a file up to where it breaks off and announces only that much, so the cut is
// seen in the container's own chunk sizes.
bool sampleChunkCutShort(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    const QByteArray head = file.read(12);
    if (head.size() < 12)
        return false;
    const bool riff = head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
    const bool aiff = head.startsWith("FORM") && (head.mid(8, 4) == "AIFF" || head.mid(8, 4) == "AIFC");
    if (!riff && !aiff)
        return false;
    const QByteArray data = riff ? QByteArrayLiteral("data") : QByteArrayLiteral("SSND");
    qint64 at = 12;
    for (int chunks = 0; chunks < 64 && at + 8 <= size; ++chunks) {
        file.seek(at);
        const QByteArray header = file.read(8);
        if (header.size() < 8)
            return false;
        const auto* b = reinterpret_cast<const unsigned char*>(header.constData()) + 4;
        const quint32 length = riff ? quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24
                                    : quint32(b[3]) | quint32(b[2]) << 8 | quint32(b[1]) << 16 | quint32(b[0]) << 24;
        if (header.startsWith(data))
            // 0 and 0xFFFFFFFF stand for "unknown" in files written as a stream.
            return length != 0 && length != 0xFFFFFFFFu && at + 8 + qint64(length) > size;
        at += 8 + qint64(length) + (length & 1);
    }
    return false;
}

struct Pass {
    qint64 frames = 0;
    std::vector<float> peaks;
    bool brokeOff = false; // the data broke off; `frames` are those before the break
};

// One decode from the start, peaks laid out for `layoutLength` frames (a frame past it goes
// to the last bucket). More than `maximumFrames` frames fail the facts' check at once.
Pass decodePass(batterlo::AudioFileReader reader, const ZaveAudioInfo& facts, qint64 layoutLength,
                qint64 maximumFrames, const std::function<void(double)>& progress,
                const std::function<bool()>& isCancelled) {
    const int channels = int(facts.channels);
    if (reader.info().channelCount != channels)
        throw ZaveAudioInspectionError(ZaveAudioInspector::endedMessage);
    std::vector<std::vector<float>> buffer;
    try {
        buffer.assign(size_t(channels), std::vector<float>(size_t(ZaveAudioInspector::chunkFrames)));
    } catch (const std::bad_alloc&) {
        throw ZaveAudioInspectionError(ZaveAudioInspector::bufferMessage);
    }
    float* pointers[2] = {buffer[0].data(), channels > 1 ? buffer[1].data() : nullptr};
    ZaveAudioInspector::PeakBuilder peaks(layoutLength);
    Pass pass;
    for (;;) {
        checkCancelled(isCancelled);
        qint64 got = 0;
        try {
            got = reader.readFrames(pointers, ZaveAudioInspector::chunkFrames);
        } catch (const batterlo::AudioFileError&) {
            // Data that breaks off after some audio is a file cut short: what came before the
            // break plays. Nothing at all is no audio.
            if (pass.frames == 0)
                throw;
            pass.brokeOff = true;
            break;
        }
        if (got <= 0)
            break;
        if (!peaks.add(pointers, channels, got, pass.frames))
            throw ZaveAudioInspectionError(ZaveAudioInspector::invalidPCMMessage);
        pass.frames += got;
        if (pass.frames > maximumFrames)
            checkFacts(ZaveAudioInfo{facts.sampleRate, pass.frames, facts.channels});
        if (progress && layoutLength > 0)
            progress(std::min(1.0, double(pass.frames) / double(layoutLength)));
    }
    checkCancelled(isCancelled);
    pass.peaks = peaks.take();
    return pass;
}

} // namespace

ZaveAudioInspector::PeakBuilder::PeakBuilder(qint64 length)
    : m_length(std::max<qint64>(1, length)),
      m_peaks(size_t(std::clamp<qint64>(length, 1, qint64(ZaveWaveform::maximumPeaks))), 0.0f) {}

bool ZaveAudioInspector::PeakBuilder::add(const float* const* channels, int channelCount, qint64 frames, qint64 at) {
    const qint64 n = qint64(m_peaks.size());
    const double length = double(m_length);
    for (qint64 i = 0; i < frames; ++i) {
        const qint64 f = at + i;
        const qint64 bucket = std::min<qint64>(n - 1, qint64((double(f) / length) * double(n)));
        float& peak = m_peaks[size_t(bucket)];
        for (int c = 0; c < channelCount; ++c) {
            const float v = std::fabs(channels[c][i]);
            if (!std::isfinite(v))
                return false;
            peak = std::max(peak, std::min(v, 1.0f));
        }
    }
    return true;
}

ZaveAudioInspector::ZaveAudioInspector() { m_thread.setMaxThreadCount(1); }

QCoro::Task<ZaveWaveform> ZaveAudioInspector::inspect(QString path, ZaveAsset asset, std::function<void(double)> progress,
                                                      std::function<bool()> isCancelled) {
    auto work = [path, asset, progress, isCancelled] { return decode(path, asset, progress, isCancelled); };
    auto running = common::runOn(&m_thread, std::move(work));
    co_return co_await std::move(running);
}

ZaveWaveform ZaveAudioInspector::decode(const QString& path, const ZaveAsset& asset,
                                        const std::function<void(double)>& progress,
                                        const std::function<bool()>& isCancelled) {
    checkCancelled(isCancelled);
    // The header's facts are checked before any sample is read.
    batterlo::AudioFileReader reader = batterlo::AudioFileReader::open(path);
    const auto announced = reader.info();
    ZaveAudioInfo info{announced.sampleRate, std::max<qint64>(1, announced.frames), announced.channelCount};
    checkFacts(info);
    // The bytes this decoder reads are what playback later checks it still has.
    const batterlo::AudioFileReader::Identity identity = reader.identity();
    info.byteCount = identity.byteCount;
    info.sha256 = identity.sha256;
    const bool chunkCutShort = sampleChunkCutShort(path);
    const auto maximumFrames = qint64(std::floor(86400.0 * info.sampleRate));

    // The announced length lays the peaks out; when the decoder gives another count (the
    // container's figure was an estimate), a second pass lays them out for the frames it gave.
    // A file cut short keeps what decodes, and says so.
    Pass pass = decodePass(std::move(reader), info, announced.frames, maximumFrames, progress, isCancelled);
    const bool endsEarly = chunkCutShort || pass.brokeOff
                           || (announced.frames > 0 && pass.frames < announced.frames - announcedSlack);
    info.frameCount = pass.frames;
    checkFacts(info);
    if (pass.frames != announced.frames) {
        Pass exact = decodePass(batterlo::AudioFileReader::open(path), info, pass.frames, maximumFrames, progress,
                                isCancelled);
        if (exact.frames != pass.frames)
            throw ZaveAudioInspectionError(endedMessage);
        pass = std::move(exact);
    }

    ZaveWaveform waveform;
    waveform.assetID = asset.id;
    waveform.byteCount = asset.byteCount;
    waveform.info = info;
    waveform.peaks = std::move(pass.peaks);
    waveform.endsEarly = endsEarly;
    return waveform;
}
