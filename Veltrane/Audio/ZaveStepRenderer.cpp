#include "Veltrane/Audio/ZaveStepRenderer.h"

#include "Veltrane/Audio/ZaveAudioGraph.h"
#include "Veltrane/Audio/ZaveKitDecoder.h"
#include "Veltrane/Audio/ZaveSchedulerMath.h"

#include <cmath>
#include <span>

namespace steprenderer {

// A 40 ms step at the rate, with room for a late timer: the size most buffers have.
std::uint32_t typicalFrames(double rate) { return std::uint32_t(std::ceil(rate * 0.05)); }

// Room for the hits of one step, however dense the groove: the list never grows while playing.
constexpr std::size_t eventRoom = 4096;

} // namespace steprenderer

ZaveStepRenderer::ZaveStepRenderer(ZaveAudioGraph& graph)
    : m_graph(graph),
      m_pools{ZaveBufferPool(graph.format, steprenderer::typicalFrames(graph.sampleRate())),
              ZaveBufferPool(graph.format, steprenderer::typicalFrames(graph.sampleRate())),
              ZaveBufferPool(graph.format, steprenderer::typicalFrames(graph.sampleRate())),
              ZaveBufferPool(graph.format, steprenderer::typicalFrames(graph.sampleRate())),
              ZaveBufferPool(graph.format, steprenderer::typicalFrames(graph.sampleRate()))} {
    m_events.reserve(steprenderer::eventRoom);
}

ZaveStepRenderer::~ZaveStepRenderer() = default;

ZaveStepRenderer::Buffers ZaveStepRenderer::render(const Content& content, const ZaveTransport& clock, double origin,
                                                   std::int64_t firstFrame, std::uint32_t frames, double fromTick,
                                                   double toTick) {
    const double rate = m_graph.sampleRate();
    m_events.clear();
    content.plan.appendEvents(fromTick, toTick, m_events);
    Buffers out;

    // Drums, then click: the hits of the span are timed on the tempo map and mixed in.
    for (std::size_t layer = 0; layer < 2; ++layer) {
        ZaveKitRenderer& renderer = layer == 0 ? m_kit : m_click;
        const bool clicks = layer == 1;
        if (!schedulermath::audible(content.mixer, schedulermath::layers[layer])) {
            renderer.clear();
            out[layer] = m_pools[layer].take(frames, true);
            continue;
        }
        renderer.enqueue(m_events, clock, origin, rate, clicks);
        std::shared_ptr<const ZaveDecodedKit> kit;
        if (!clicks) {
            if (content.kit)
                kit = content.kit;
            else if (content.composition.builtInDrumKit == ZaveBuiltInDrumKit::wood)
                kit = m_graph.builtInSampleKit;
        }
        auto buffer = m_pools[layer].take(frames, false);
        renderer.render(kit, firstFrame, std::span<float>(buffer->channel(0), frames), rate, m_graph.percussion);
        out[layer] = std::move(buffer);
    }

    // Drone, progression and strum.
    for (std::size_t layer = 2; layer < layerCount; ++layer) {
        const VTLayerKind kind = schedulermath::layers[layer];
        ZaveCompositionAudio& renderer = m_graph.compositionRenderers[layer - 2];
        if (!schedulermath::audible(content.mixer, kind)) {
            // A layer that comes back starts clean.
            renderer.reset();
            out[layer] = m_pools[layer].take(frames, true);
            continue;
        }
        auto buffer = m_pools[layer].take(frames, false);
        renderer.render(kind, content.composition, content.guitarSamples, m_graph.sampledGuitar, content.plan, clock,
                        origin, firstFrame, std::span<float>(buffer->channel(0), frames), rate);
        out[layer] = std::move(buffer);
    }
    return out;
}

void ZaveStepRenderer::prepare(const Content& content) {
    // Notes the engine has not asked for yet are made side by side, not one after another.
    ZaveCompositionAudio::prefetchElectricPiano(content.composition, m_graph.sampleRate());
    for (std::size_t layer = 2; layer < layerCount; ++layer)
        m_graph.compositionRenderers[layer - 2].prepare(schedulermath::layers[layer], content.composition,
                                                        m_graph.sampleRate());
}

void ZaveStepRenderer::clear() {
    m_kit.clear();
    m_click.clear();
    for (auto& renderer : m_graph.compositionRenderers)
        renderer.reset();
}
