#include "Veltrane/Audio/ZaveKitRenderer.h"

#include "Veltrane/AudioGraph/ZaveAudioError.h"

#include <algorithm>
#include <cmath>

namespace {

// Room for every voice the limit allows plus the one that breaks it, and for the hits of
// many look-ahead windows, so playing never grows them.
constexpr size_t kRendererPendingRoom = 4096;

} // namespace

ZaveKitRenderer::ZaveKitRenderer()
    : variants([this](quint32 bound) { return draw(bound); }), m_random(QRandomGenerator::system()->generate()) {
    m_voices.reserve(voiceLimit + 1);
    m_pending.reserve(kRendererPendingRoom);
}

ZaveKitRenderer::ZaveKitRenderer(ZaveKitVariants::RandomSource random) : variants(std::move(random)) {
    m_voices.reserve(voiceLimit + 1);
    m_pending.reserve(kRendererPendingRoom);
}

// Uniform in 0 … bound − 1 without bias: draws below 2³² mod bound are rejected.
quint32 ZaveKitRenderer::draw(quint32 bound) {
    if (bound <= 1)
        return 0;
    const quint32 threshold = (0u - bound) % bound;
    for (;;) {
        const quint32 x = m_random.generate();
        if (x >= threshold)
            return x % bound;
    }
}

void ZaveKitRenderer::enqueue(const std::vector<ZaveScheduledHit>& hits, const ZaveTransport& clock, double origin,
                              double sampleRate, bool clicksOnly) {
    if (clock.segments.empty())
        return; // nothing to time the hits by
    for (const ZaveScheduledHit& hit : hits) {
        if (percussionvoice::isClick(hit.voice) != clicksOnly)
            continue;
        const double seconds = clock.seconds(hit.tick);
        m_pending.push_back(Pending{qint64(std::llround((seconds - origin) * sampleRate)), hit});
    }
}

void ZaveKitRenderer::start(const ZaveScheduledHit& hit, const std::shared_ptr<const ZaveDecodedKit>& kit,
                            double sampleRate, const ZavePercussionTable& fallback) {
    const QString& role = percussionvoice::roleName(hit.voice);
    if (hit.voice == ZavePercussionVoice::hat)
        std::erase_if(m_voices, [](const Voice& v) { return v.voice == ZavePercussionVoice::openHat; });

    if (kit) {
        const auto found = kit->roles.find(role);
        if (found != kit->roles.end() && !found->second.empty()) {
            const auto& list = found->second;
            const int g = variants.pick(role, int(list.size()), kit->variation);
            const ZaveKitPCM& pcm = list[size_t(g)];
            m_voices.push_back(Voice{pcm.samples.data(), qint64(pcm.samples.size()), pcm.sampleRate / sampleRate,
                                     hit.voice, float(hit.gain), 0, std::shared_ptr<const void>(kit, &pcm)});
            return;
        }
    }
    const auto levels = fallback.find(hit.voice);
    if (levels == fallback.end())
        return;
    const auto found = levels->second.find(hit.gain);
    if (found == levels->second.end() || !found->second)
        return;
    const audio::SharedAudioBuffer& buffer = found->second;
    // The bank is built at the output rate: one sample per frame.
    m_voices.push_back(Voice{buffer->channel(0), qint64(buffer->frameLength()), 1.0, hit.voice, 1.0f, 0, buffer});
}

void ZaveKitRenderer::render(const std::shared_ptr<const ZaveDecodedKit>& kit, qint64 firstFrame, std::span<float> out,
                             double sampleRate, const ZavePercussionTable& fallback) {
    std::fill(out.begin(), out.end(), 0.0f);
    const auto frames = qint64(out.size());
    size_t next = 0;
    // Between two hit starts the voices stay the same: each is summed across the whole run,
    // in the order of the list, so every frame adds the same values in the same order as one
    // frame at a time would.
    for (qint64 l = 0; l < frames;) {
        while (next < m_pending.size() && m_pending[next].frame <= firstFrame + l) {
            start(m_pending[next].hit, kit, sampleRate, fallback);
            ++next;
            if (m_voices.size() > voiceLimit)
                throw ZaveAudioError::unavailable(QStringLiteral("Kit playback exceeded the local voice limit"));
        }
        const qint64 end =
            next < m_pending.size() ? std::clamp(m_pending[next].frame - firstFrame, l + 1, frames) : frames;
        float* sum = out.data() + l;
        for (Voice& v : m_voices) {
            qint64 k = 0;
            const qint64 n = end - l;
            if (v.step == 1 && v.position == std::floor(v.position) && v.position < double(v.length)) {
                // One sample a frame at the output's rate: the interpolation's other share is zero.
                const float* samples = v.samples + qint64(v.position);
                const qint64 sounding = std::min(n, v.length - qint64(v.position));
                const float gain = v.gain;
                for (; k < sounding; ++k)
                    sum[k] += gain * samples[k];
                v.position += double(sounding);
            }
            for (; k < n; ++k) {
                const auto i = qint64(v.position);
                if (i < v.length) {
                    const float f = float(v.position - double(i));
                    const float s = (1 - f) * v.samples[i] + f * v.samples[std::min(i + 1, v.length - 1)];
                    sum[k] += v.gain * s;
                } else if (v.step > 0) {
                    break; // past its end: silent, and gone after this run
                }
                v.position += v.step;
            }
        }
        std::erase_if(m_voices, [](const Voice& v) { return v.position >= double(v.length); });
        l = end;
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(next));
}

audio::SharedAudioBuffer ZaveKitRenderer::render(const std::shared_ptr<const ZaveDecodedKit>& kit, qint64 firstFrame,
                                                 quint32 frames, const ZaveAudioFormat& format,
                                                 const ZavePercussionTable& fallback) {
    const auto buffer = zavepcm::make(format, frames);
    render(kit, firstFrame, std::span<float>(buffer->channel(0), buffer->frameLength()), format.sampleRate, fallback);
    return buffer;
}

void ZaveKitRenderer::clear() {
    m_voices.clear();
    variants.clear();
    m_pending.clear();
}
