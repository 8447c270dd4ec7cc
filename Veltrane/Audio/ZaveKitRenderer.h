#pragma once

// Turns scheduled percussion hits into blocks of mono samples: each hit starts a voice that
// plays a variant of the decoded kit's role, or the percussion bank's buffer for the hit's
// voice and level when the kit has nothing. Runs on the audio scheduler's thread: rendering
// allocates, locks and waits for nothing.

#include "Veltrane/Audio/ZaveKitPCM.h"
#include "Veltrane/Audio/ZavePCMBuffer.h"
#include "Veltrane/Audio/ZavePercussionBank.h"
#include "Veltrane/Audio/ZavePercussionVoice.h"
#include "Veltrane/Audio/ZaveTransport.h"
#include "Veltrane/Drums/ZaveBuiltInDrumKit.h"

#include <QRandomGenerator>

#include <memory>
#include <span>
#include <vector>

class ZaveKitRenderer {
public:
    static constexpr size_t voiceLimit = 128;

    struct Pending {
        qint64 frame = 0; // absolute output frame
        ZaveScheduledHit hit;
        bool operator==(const Pending&) const = default;
    };

    // Variants drawn from a generator seeded by the system.
    ZaveKitRenderer();
    // Variants drawn from the given source (tests).
    explicit ZaveKitRenderer(ZaveKitVariants::RandomSource random);
    ZaveKitRenderer(const ZaveKitRenderer&) = delete;
    ZaveKitRenderer& operator=(const ZaveKitRenderer&) = delete;

    // Times the hits on the tempo map from the transport origin (seconds) and queues them:
    // only click hits when clicksOnly is set, only the others when it is not. Hits must
    // come in time order across calls.
    void enqueue(const std::vector<ZaveScheduledHit>& hits, const ZaveTransport& clock, double origin, double sampleRate,
                 bool clicksOnly);

    // Writes out.size() frames starting at the absolute frame firstFrame: the hits due by
    // then start (late ones at once) and every sounding voice is mixed in. A closed hat
    // silences the open hats. Throws ZaveAudioError "Kit playback exceeded the local voice
    // limit" when a hit would make more than 128 voices sound.
    // The fallback buffers are at the output rate.
    void render(const std::shared_ptr<const ZaveDecodedKit>& kit, qint64 firstFrame, std::span<float> out,
                double sampleRate, const ZavePercussionTable& fallback);

    // The same block in a new buffer of the format (channel 0 written).
    audio::SharedAudioBuffer render(const std::shared_ptr<const ZaveDecodedKit>& kit, qint64 firstFrame, quint32 frames,
                                    const ZaveAudioFormat& format, const ZavePercussionTable& fallback);

    // Forgets the sounding voices, the variant memory and the queued hits.
    void clear();

    size_t voiceCount() const { return m_voices.size(); }
    const std::vector<Pending>& pending() const { return m_pending; }
    ZaveKitVariants variants;

private:
    struct Voice {
        const float* samples = nullptr;
        qint64 length = 0;
        double step = 1; // source samples per output frame
        ZavePercussionVoice voice = ZavePercussionVoice::kick;
        float gain = 1;
        double position = 0;
        std::shared_ptr<const void> owner; // keeps the kit or buffer the samples belong to
    };

    void start(const ZaveScheduledHit& hit, const std::shared_ptr<const ZaveDecodedKit>& kit, double sampleRate,
               const ZavePercussionTable& fallback);
    quint32 draw(quint32 bound);

    std::vector<Voice> m_voices;
    std::vector<Pending> m_pending;
    QRandomGenerator m_random;
};
