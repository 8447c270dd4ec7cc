#pragma once

// One render step of the five timed layers (drum kit, click, drone, chord progression,
// strum), apart from any timing: given the tempo map, the transport origin and the frames to
// make, it returns one buffer per layer, all of the same length; a layer that must not sound
// gets silence and its renderer forgets what was sounding. The scheduler calls it from its
// timer; benchmarks and tests call it directly. Once warm (and prepared), a step allocates
// nothing.

#include "Veltrane/AudioGraph/AudioBuffer.h"
#include "Veltrane/AudioGraph/ZaveBufferPool.h"
#include "Veltrane/Audio/ZaveCompositionAudio.h"
#include "Veltrane/Audio/ZaveKitRenderer.h"
#include "Veltrane/Audio/ZavePlaybackPlan.h"
#include "Veltrane/Audio/ZaveTransport.h"
#include "Veltrane/Harmony/ZaveComposition.h"
#include "Veltrane/Model/VTMixer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class ZaveAudioGraph;

class ZaveStepRenderer {
public:
    static constexpr std::size_t layerCount = 5;
    using Buffers = std::array<audio::SharedAudioBuffer, layerCount>;

    // What plays; replaced as a whole by each configuration.
    struct Content {
        ZavePlaybackPlan plan;
        ZaveComposition composition;
        VTMixer mixer;
        // The imported kit that replaces the drum sounds; none: the built-in sound.
        std::shared_ptr<const ZaveDecodedKit> kit;
        ZaveGuitarRecordings guitarSamples;
    };

    // Renders into `graph`'s format with its percussion, wood kit and guitar notes (read at
    // each step, so a newly installed bank is heard from the next one).
    explicit ZaveStepRenderer(ZaveAudioGraph& graph);
    ~ZaveStepRenderer();
    ZaveStepRenderer(const ZaveStepRenderer&) = delete;
    ZaveStepRenderer& operator=(const ZaveStepRenderer&) = delete;

    // The `frames` frames from `firstFrame` (counted from the origin, host time `origin`),
    // which cover the ticks fromTick ≤ tick < toTick. Throws the renderers' errors (a voice
    // limit, a missing guitar note) and ZaveAudioError::buffer.
    Buffers render(const Content& content, const ZaveTransport& clock, double origin, std::int64_t firstFrame,
                   std::uint32_t frames, double fromTick, double toTick);

    // Fetches the keyboard sounds the content's progression can ask for, so that the steps
    // that follow need not. Throws the keyboard sounds' errors (a step would throw them too).
    void prepare(const Content& content);

    // Forgets every sounding voice and queued hit of all five layers.
    void clear();

    ZaveKitRenderer& kitRenderer() { return m_kit; }
    ZaveKitRenderer& clickRenderer() { return m_click; }

private:
    ZaveAudioGraph& m_graph;
    ZaveKitRenderer m_kit;
    ZaveKitRenderer m_click;
    std::array<ZaveBufferPool, layerCount> m_pools;
    std::vector<ZaveScheduledHit> m_events;
};
