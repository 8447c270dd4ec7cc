/*
 * Reads audio files through the BatterloCore reader, mixes them to mono and reworks the samples in
 * plain loops. The kit path decodes each mapped sample once, then runs it through the shape of
 * every role that uses it. The guitar path builds on the slice path, so it inherits those range
 * checks before it resamples, fades and levels the take. The free functions hold no shared mutable
 * state and work on the calling thread; the class at the end only queues them on its one-thread
 * pool. Cancellation and refusals leave as exceptions, so a caller gets a complete result or none.
 */
#include "Veltrane/Audio/ZaveKitDecoder.h"

#include "BatterloCore/Audio/AudioFile.h"
#include "Common/Resampler.h"
#include "Common/Worker.h"
#include "Veltrane/AudioGraph/ZaveAudioError.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

namespace kitdecoding {

namespace {

// maximumGuitarSamples is counted at this rate, so the two must change together.
constexpr double kGuitarRate = 44100;

[[noreturn]] void refuse(const char* message) {
    throw ZaveAudioError::unavailable(QString::fromUtf8(message));
}

// The plain average of the channels, accumulated in 32-bit float in channel order; the
// length is the first channel's.
std::vector<float> mixDown(const batterlo::SourceAudio& audio) {
    // Past this point channels[0] exists. A shorter later channel adds nothing beyond its end, and
    // a longer one is cut. Stereo samples 0.5 and 0.25 give 0.25 + 0.125 = 0.375.
    if (audio.channels.empty())
        return {};
    std::vector<float> mono(audio.channels[0].size(), 0.0f);
    const auto channelCount = float(audio.channels.size());
    for (const auto& channel : audio.channels)
        for (size_t k = 0; k < mono.size() && k < channel.size(); ++k)
            mono[k] += channel[k] / channelCount;
    return mono;
}

// A single NaN would stick in the running filter states of shape() and spoil every later sample,
// so callers check before mixing.
bool allFinite(const batterlo::SourceAudio& audio) {
    for (const auto& channel : audio.channels)
        for (float s : channel)
            if (!std::isfinite(s))
                return false;
    return true;
}

// Cancellation is checked every 32,768 frames while decoding.
std::function<void()> checkpoint(const ZaveCancelToken& cancel) {
    return [cancel] { cancel.check(); };
}

} // namespace

// Rack and floor name each other, so following the table repeatedly would never end; decode()
// takes a single step.
QString fallbackRole(const QString& role) {
    static const std::map<QString, QString> table = {
        {QStringLiteral("cross"), QStringLiteral("snare")},    {QStringLiteral("hatOpen"), QStringLiteral("hatClosed")},
        {QStringLiteral("ride"), QStringLiteral("hatClosed")}, {QStringLiteral("crash"), QStringLiteral("hatClosed")},
        {QStringLiteral("rack"), QStringLiteral("floor")},     {QStringLiteral("floor"), QStringLiteral("rack")},
    };
    const auto found = table.find(role);
    return found == table.end() ? QString() : found->second;
}

ZaveKitPCM shape(const ZaveKitPCM& pcm, const ZaveKitShape& s, const ZaveCancelToken& cancel) {
    const double r = pcm.sampleRate;
    const auto n0 = qint64(pcm.samples.size());
    const double ratio = std::pow(2.0, s.tune / 12);
    // Tuning is a change of reading speed, so it also changes the duration: tune 12 gives ratio 2,
    // and 44,100 frames at length 1 become 22,050.
    const double body = std::trunc(double(n0) * s.length / ratio);
    // The cap at 1e15 keeps the conversion to qint64 defined, and a body that is not finite or
    // falls below one frame becomes one frame.
    const qint64 n = std::isfinite(body) ? std::max<qint64>(1, qint64(std::min(body, 1e15))) : 1;
    // The tail must outlast the longest echo tap, 1.19 s, or the end of that tap would be cut off.
    const qint64 tail = s.reverb > 0 ? qint64(1.25 * r) : 0;
    if (n + tail > maximumShapeSamples)
        refuse("Kit shape exceeds the local memory limit");
    std::vector<float> out(size_t(n + tail), 0.0f);
    // The loop below reads index n0 - 1, so an empty sample leaves here as silence.
    if (n0 == 0)
        return ZaveKitPCM{std::move(out), r};

    constexpr double kTwoPi = 2 * std::numbers::pi;
    // One-pole smoothing factor for 320 Hz; it splits the signal into the low and high bands that
    // tone weighs against each other.
    const double e = std::exp(-kTwoPi * 320 / r);
    const double magnitude = std::fabs(s.filter);
    // The sign picks the filter and the size moves its cutoff along a logarithmic scale. Negative
    // values are a low-pass falling from 18,000 to 320 Hz (-0.5 gives 2,400 Hz); positive ones are
    // a high-pass rising from 22 to 6,200 Hz.
    double cutoff = s.filter >= 0 ? 22 * std::pow(6200.0 / 22, magnitude) : 18000 * std::pow(320.0 / 18000, magnitude);
    // Holds the cutoff below half the sample rate: at 8,000 Hz it stops at 3,600 Hz.
    cutoff = std::min(cutoff, 0.45 * r);
    const double l = std::exp(-kTwoPi * cutoff / r);
    const double g = 1 + 4 * s.drive;
    // Drive 0 gives k = 0 and g = 1, which makes the saturation below an identity. Drive 0.5 gives
    // g = 3 and k = 42.5, so an input of 0.1 comes out near 0.95.
    const double k = std::round(100 * s.drive) * 0.85;
    // Tone tilts the bands by up to 7 dB in opposite directions for values within ±1; at 0 both
    // gains are 1 and the bands add up to the input again.
    const double high = std::pow(10.0, 7 * s.tone / 20);
    const double low = std::pow(10.0, -7 * s.tone / 20);

    double lowState = 0;
    double filterState = 0;
    for (qint64 i = 0; i < n; ++i) {
        if (i % 32768 == 0)
            cancel.check();
        // Reads between two source frames: t = 2.25 takes 0.75 of frame 2 and 0.25 of frame 3. The
        // clamp holds the last frame when length is above 1 and the body runs past the source.
        const double t = std::min(double(i) * ratio, double(n0 - 1));
        const auto j = qint64(t);
        const qint64 j2 = std::min(j + 1, n0 - 1);
        double x = pcm.samples[size_t(j)] * (1 - (t - double(j))) + pcm.samples[size_t(j2)] * (t - double(j));
        x *= g;
        const double saturated = (k + 1) * x / (std::fabs(x) * k + 1);
        lowState += (saturated - lowState) * (1 - e);
        const double toned = (saturated - lowState) * high + lowState * low;
        filterState += (toned - filterState) * (1 - l);
        // Within ±0.015 the filter is bypassed, though its state keeps running.
        const double value = s.filter < -0.015 ? filterState : s.filter > 0.015 ? toned - filterState : toned;
        out[size_t(i)] = float(value * s.level);
    }

    if (s.reverb > 0) {
        // The taps read the body as it was before any tap was added.
        const std::vector<float> dry(out.begin(), out.begin() + std::ptrdiff_t(n));
        constexpr double delays[] = {0.043, 0.071, 0.113, 0.179, 0.293, 0.467, 0.743, 1.19};
        const auto total = qint64(out.size());
        for (int m = 0; m < 8; ++m) {
            const auto delay = qint64(delays[m] * r);
            // Each tap is 0.72 times the one before; with reverb 1 the first has gain 0.252. The
            // dry signal already carries the level, so the echoes follow it.
            const float gain = float(s.reverb * 0.7 * 0.36 * std::pow(0.72, m));
            for (qint64 j = 0; j < n && j + delay < total; ++j) {
                if (j % 32768 == 0)
                    cancel.check();
                out[size_t(j + delay)] += dry[size_t(j)] * gain;
            }
        }
    }
    return ZaveKitPCM{std::move(out), r};
}

ZaveDecodedKit decode(const ZaveKitPayload& payload, const QStringList& urls, const QUuid& id,
                      const ZaveCancelToken& cancel) {
    if (qsizetype(payload.samples.size()) != urls.size())
        refuse("Kit sample references changed");

    // Samples that no role maps are never opened, and one shared by several roles is decoded once.
    std::set<qint64> used;
    for (const auto& [role, list] : payload.kit.mapping)
        used.insert(list.begin(), list.end());

    std::map<qint64, ZaveKitPCM> decoded;
    qint64 totalFrames = 0;
    for (qint64 index : used) {
        cancel.check();
        if (index < 0 || index >= urls.size())
            refuse("Kit sample references changed");
        batterlo::AudioFileReader reader = batterlo::AudioFileReader::open(urls[index]);
        const auto& info = reader.info();
        if (info.channelCount < 1 || info.channelCount > 2 || info.sampleRate < 8000 || info.sampleRate > 192000 ||
            info.frames < 1 || double(info.frames) / info.sampleRate > 30)
            refuse("Kit samples must decode as mono/stereo audio of at most 30 seconds");
        // Added up from the file's header before its frames are read, so the file that would cross
        // the limit is not decoded.
        totalFrames += info.frames;
        if (totalFrames > maximumDecodedFrames)
            refuse("Decoded kit exceeds the local memory limit");
        const batterlo::SourceAudio audio = reader.read(0, info.frames, checkpoint(cancel));
        if (audio.channels.empty() || qint64(audio.channels[0].size()) < info.frames)
            refuse("A kit sample could not be decoded completely");
        if (!allFinite(audio))
            refuse("Kit contains invalid audio samples");
        decoded.emplace(index, ZaveKitPCM{mixDown(audio), audio.sampleRate});
    }

    ZaveDecodedKit kit{id, payload.kit.name, payload.variation, {}};
    qint64 totalShaped = 0;
    for (const QString& role : ZaveDrumKit::roles()) {
        auto list = payload.kit.mapping.find(role);
        if (list == payload.kit.mapping.end())
            list = payload.kit.mapping.find(fallbackRole(role));
        // Creates the role's entry before the test below, so a role without samples still appears,
        // with an empty list. A role mapped to an empty list counts as mapped and borrows nothing.
        auto& variants = kit.roles[role];
        if (list == payload.kit.mapping.end())
            continue;
        // The shape is looked up under the role itself, even when the samples are borrowed: a ride
        // playing hatClosed samples keeps the ride's shape.
        const auto shapeEntry = payload.shapes.find(role);
        const ZaveKitShape roleShape = shapeEntry != payload.shapes.end() ? shapeEntry->second : ZaveKitShape{};
        // Shaped once per distinct index within the role: a list of 3, 3, 5 runs shape() twice and
        // still yields three variants in that order.
        std::map<qint64, ZaveKitPCM> shaped;
        for (qint64 index : list->second) {
            if (shaped.count(index))
                continue;
            ZaveKitPCM result = shape(decoded.at(index), roleShape, cancel);
            totalShaped += qint64(result.samples.size());
            if (totalShaped > maximumShapedSamples)
                refuse("Shaped kit exceeds the local memory limit");
            shaped.emplace(index, std::move(result));
        }
        for (qint64 index : list->second)
            variants.push_back(shaped.at(index));
    }
    return kit;
}

ZaveDecodedKit decodeSlice(const ZaveKitSlice& slice, const QString& url, const QUuid& id, const QString& name,
                           const ZaveCancelToken& cancel) {
    cancel.check();
    batterlo::AudioFileReader reader = batterlo::AudioFileReader::open(url);
    const auto& info = reader.info();
    const double rate = info.sampleRate;
    // NaN passes ordinary comparisons unnoticed, hence the explicit finite tests on both ends.
    if (info.channelCount < 1 || info.channelCount > 2 || rate < 8000 || rate > 384000 ||
        !std::isfinite(slice.start) || !std::isfinite(slice.end) || slice.end - slice.start > 30 ||
        !(slice.start < slice.end) || slice.start < 0 || slice.end > double(info.frames) / rate)
        refuse("Rhythm slices must be at most thirty seconds of supported audio");
    const qint64 first = std::llround(rate * slice.start);
    const qint64 last = std::min<qint64>(info.frames, std::llround(rate * slice.end));
    // A slice can be valid in seconds yet round to no frames: 0 to 0.00001 s at 44,100 Hz gives 0
    // and 0.
    if (first >= last)
        throw ZaveAudioError::buffer();
    const batterlo::SourceAudio audio = reader.read(first, last - first, checkpoint(cancel));
    if (audio.channels.empty() || qint64(audio.channels[0].size()) != last - first || !allFinite(audio))
        throw ZaveAudioError::buffer();
    ZaveDecodedKit kit{id, name, QStringLiteral("first"), {}};
    kit.roles[slice.role] = {ZaveKitPCM{mixDown(audio), audio.sampleRate}};
    return kit;
}

ZaveDecodedGuitarSample decodeGuitar(const ZaveGuitarSample& sample, const QString& url,
                                     const ZaveCancelToken& cancel) {
    const ZaveKitSlice slice{sample.audioID, sample.id, sample.start, sample.end, QStringLiteral("guitar")};
    const ZaveDecodedKit decoded = decodeSlice(slice, url, sample.id, sample.name, cancel);
    // decodeSlice() stores exactly one variant under the slice's role, so the name here must match
    // the one passed above.
    const ZaveKitPCM& source = decoded.roles.at(QStringLiteral("guitar")).front();
    const auto m = qint64(source.samples.size());
    const double R = source.sampleRate;
    // The length is fixed from the source, not from the resampler's output: 48,000 frames at
    // 48,000 Hz must give 44,100.
    const double length = std::round(double(m) * kGuitarRate / R);
    if (!(length >= 1) || length > double(maximumGuitarSamples))
        refuse("Guitar recordings must be at most twelve seconds");
    const auto N = qint64(length);

    double sum = 0;
    for (float s : source.samples)
        sum += s;
    // The mean is the take's constant offset; it is subtracted before the fades so that they run
    // to true zero.
    const float mean = float(sum / double(m));

    // The take at the bank's rate by the code base's one resampler (no images, no fold-back).
    cancel.check();
    std::vector<float> out;
    try {
        out = R == kGuitarRate ? source.samples : common::Resampler::convertWhole(source.samples, R, kGuitarRate);
    } catch (const common::UserFacingError&) {
        throw ZaveAudioError::buffer();
    }
    // Cuts or pads whatever the resampler returned to exactly N, which the fade-out counts back
    // from.
    out.resize(size_t(N), 0.0f);
    cancel.check();
    float peak = 0;
    for (qint64 i = 0; i < N; ++i) {
        const double v = double(out[size_t(i)]) - mean;
        // Fades in over 132 samples (about 3 ms) and out over 882 (20 ms), so first and last
        // samples are zero and the trim does not click. At i = 66 of a long take the gain is 0.5.
        const double envelope = std::min(double(i) / 132, 1.0) * std::min(double(N - 1 - i) / 882, 1.0);
        out[size_t(i)] = float(envelope * v);
        peak = std::max(peak, std::fabs(out[size_t(i)]));
    }
    if (peak <= 0.0001f)
        refuse("This guitar trim is silent. Choose the chord's attack and tail.");
    // Brings the peak to 0.55, loud takes down as well as quiet ones up, but by no more than 8
    // times: a peak of 0.11 is raised 5 times, while 0.05 ends at 0.4.
    const float boost = std::min(0.55f / peak, 8.0f);
    for (float& s : out)
        s *= boost;
    return ZaveDecodedGuitarSample{sample, ZaveKitPCM{std::move(out), kGuitarRate}};
}

} // namespace kitdecoding

ZaveKitDecoder::ZaveKitDecoder(QObject* parent) : QObject(parent) {
    m_thread.setMaxThreadCount(1);
}

ZaveKitDecoder::~ZaveKitDecoder() {
    // Blocks until the running and queued jobs have ended; cancelling their tokens first shortens
    // the wait.
    m_thread.waitForDone();
}

QCoro::Task<ZaveDecodedKit> ZaveKitDecoder::decode(ZaveKitPayload payload, QStringList urls, QUuid id,
                                                   ZaveCancelToken cancel) {
    // This method is not itself a coroutine: it returns the task from runOn, and its parameters
    // end with the call. The job therefore owns its inputs by move or copy, never by reference;
    // the two methods below do the same.
    return common::runOn(&m_thread, [payload = std::move(payload), urls = std::move(urls), id, cancel] {
        return kitdecoding::decode(payload, urls, id, cancel);
    });
}

QCoro::Task<ZaveDecodedKit> ZaveKitDecoder::decodeSlice(ZaveKitSlice slice, QString url, QUuid id, QString name,
                                                        ZaveCancelToken cancel) {
    return common::runOn(&m_thread, [slice = std::move(slice), url = std::move(url), id, name = std::move(name), cancel] {
        return kitdecoding::decodeSlice(slice, url, id, name, cancel);
    });
}

QCoro::Task<ZaveDecodedGuitarSample> ZaveKitDecoder::decodeGuitar(ZaveGuitarSample sample, QString url,
                                                                  ZaveCancelToken cancel) {
    return common::runOn(&m_thread, [sample = std::move(sample), url = std::move(url), cancel] {
        return kitdecoding::decodeGuitar(sample, url, cancel);
    });
}
