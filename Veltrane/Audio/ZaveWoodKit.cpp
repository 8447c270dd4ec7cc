/*
 * Decodes a portable kit into mono samples through temporary files, keeps the factory kit for the
 * life of the process, and cuts single hits from it. decode() does the heavy work, prepared() runs
 * it once and stores either the kit or the error, and buffer() resamples a role's first sample to
 * the caller's format. The kit is shared as const, so hits are cut from it without a lock.
 */
#include "Veltrane/Audio/ZaveWoodKit.h"

#include "BatterloCore/Audio/BuiltinKits.h"
#include "BatterloCore/Audio/NativeShape.h"
#include "Common/Files.h"
#include "Veltrane/Drums/DrumBoundary.h"
#include "Veltrane/AudioGraph/ZaveAudioError.h"
#include "Veltrane/Audio/internal/VoiceShaping.h"

#include <QDir>

#include <cmath>
#include <exception>
#include <mutex>
#include <set>
#include <variant>

namespace ZaveWoodKit {

namespace {

constexpr double kKitRate = 48000;

// Removes the working folder however the preparation ends.
struct WorkingFolder {
    QString path = QDir::tempPath() + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces);
    WorkingFolder() { common::files::ensurePrivateDirectory(path); }
    ~WorkingFolder() { QDir(path).removeRecursively(); }
};

} // namespace

QUuid id() { return QUuid(QStringLiteral("a2200000-0000-4000-8000-000000000001")); }

ZaveDecodedKit decode(const batterlo::PortableKit& kit) {
    const WorkingFolder folder;
    // A set, so that a sample mapped to several roles is written and decoded once; the roles then
    // shape it separately.
    std::set<qint64> indices;
    for (const auto& [role, list] : kit.mapping)
        indices.insert(list.begin(), list.end());
    std::map<qint64, batterlo::SourceAudio> decoded;
    for (qint64 index : indices) {
        // The mapping is checked before the index is used, since a negative or too large one would
        // read outside the assets.
        if (index < 0 || index >= qint64(kit.assets.size()))
            throw ZaveAudioError::buffer();
        const QString path = folder.path + QStringLiteral("/sample-%1.wav").arg(index);
        common::files::writeAtomically(path, kit.assets[size_t(index)].data);
        decoded.emplace(index, batterlo::SourceAudio::read(path));
    }

    ZaveDecodedKit out{id(), QStringLiteral("Wood Kit"), kit.variationMode, {}};
    for (const auto& [role, list] : kit.mapping) {
        const auto shape = kit.shapes.find(role);
        const batterlo::KitShape neutral{1, 0, 1, 0, 0, 0, 0};
        // The entry is made even when the list is empty, which is why buffer() tests for an empty
        // role as well as a missing one.
        auto& variants = out.roles[role];
        for (qint64 index : list) {
            const batterlo::SourceAudio shaped = batterlo::NativeShape::render(
                decoded.at(index), shape != kit.shapes.end() ? shape->second : neutral, kKitRate);
            if (shaped.channels.empty() || shaped.channels[0].empty())
                throw ZaveAudioError::buffer();
            std::vector<float> mono(shaped.channels[0].size(), 0.0f);
            const auto channelCount = float(shaped.channels.size());
            // Averages the channels, so 0.6 and 0.2 give 0.4. A channel shorter than the first
            // counts as silence past its end, but the divisor stays the full channel count.
            for (size_t k = 0; k < mono.size(); ++k) {
                float sum = 0;
                for (const auto& channel : shaped.channels)
                    sum += k < channel.size() ? channel[k] : 0.0f;
                mono[k] = sum / channelCount;
            }
            variants.push_back(ZaveKitPCM{std::move(mono), kKitRate});
        }
    }
    return out;
}

std::shared_ptr<const ZaveDecodedKit> prepared() {
    static std::once_flag once;
    static std::variant<std::shared_ptr<const ZaveDecodedKit>, std::exception_ptr> result;
    std::call_once(once, [] {
        // The exception is caught inside because one that left call_once would leave the flag
        // unset, and the next call would run the whole preparation again.
        try {
            const QString libraryID = *libraryKitID(ZaveBuiltInDrumKit::wood);
            result = std::make_shared<const ZaveDecodedKit>(decode(batterlo::BuiltinKits::make(libraryID)));
        } catch (...) {
            result = std::current_exception();
        }
    });
    if (const auto* failure = std::get_if<std::exception_ptr>(&result))
        std::rethrow_exception(*failure);
    return std::get<0>(result);
}

audio::SharedAudioBuffer buffer(ZavePercussionVoice voice, double gain, const ZaveAudioFormat& format) {
    return buffer(*prepared(), voice, gain, format);
}

audio::SharedAudioBuffer buffer(const ZaveDecodedKit& kit, ZavePercussionVoice voice, double gain,
                                const ZaveAudioFormat& format) {
    const auto role = kit.roles.find(percussionvoice::roleName(voice));
    if (role == kit.roles.end() || role->second.empty())
        throw ZaveAudioError::unavailable(QStringLiteral("The Wood Kit sample is missing"));
    const ZaveKitPCM& pcm = role->second.front();
    const double rate = format.sampleRate;
    const double r = pcm.sampleRate;
    const auto count = qint64(pcm.samples.size());
    if (count == 0)
        throw ZaveAudioError::buffer();
    // Keeps the duration: 4800 samples at 48000 Hz become 4410 frames at 44100 Hz. The result is
    // tested for being finite before the cast, as converting such a value to an integer is
    // undefined, and a very short sample still gets one frame.
    const double frames = std::round(rate * double(count) / r);
    const auto out = zavepcm::make(format, std::isfinite(frames) ? std::max<qint64>(1, qint64(frames)) : -1);
    float* channel = out->channel(0);
    for (qint64 i = 0; i < qint64(out->frameLength()); ++i) {
        // Held at the last sample, because going up in rate the final frames fall beyond it: at
        // 96000 Hz, frame 9599 of a 4800-sample hit maps to 4799.5 and is read at 4799.
        const double p = std::min(double(i) * r / rate, double(count - 1));
        channel[i] = float(double(voiceshaping::sampleAt(pcm.samples, p)) * gain);
    }
    return out;
}

} // namespace ZaveWoodKit
