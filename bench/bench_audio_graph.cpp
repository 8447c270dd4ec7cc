// Cost of the output graph per second of audio with every channel busy: all 29 players
// sounding, every tone filter on, the hall reverb and the limiter working. Rendered offline in
// 5 ms device blocks; "x_realtime" is seconds of audio rendered per second of one core. Its
// instructions per second of audio: bench/count-instructions.

#include "BenchMain.h"
#include "Veltrane/Audio/ZaveAudioGraph.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

audio::SharedAudioBuffer tone(double rate, std::uint32_t frames, double hz, double amplitude) {
    auto b = audio::AudioBuffer::make({rate, 1}, frames);
    for (std::uint32_t i = 0; i < frames; ++i)
        b->channel(0)[i] = float(amplitude * std::sin(2.0 * std::numbers::pi * hz * double(i) / rate));
    return b;
}

VTMixer busyMixer() {
    VTMixer mixer;
    const double tones[] = {0.2, 0.8, 0.3, 0.9, 0.1};
    int i = 0;
    for (auto kind : {VTLayerKind::drums, VTLayerKind::click, VTLayerKind::drone, VTLayerKind::progression,
                      VTLayerKind::strum}) {
        VTAudioLayer layer;
        layer.id = QString::number(i);
        layer.kind = kind;
        layer.level = 0.8;
        layer.tone = tones[i++];
        mixer.layers.push_back(layer);
    }
    return mixer;
}

// args: sample rate, players sounding (8: the five timed layers, two keyboard voices and an
// audition; 29: every player of the graph)
void graphPerSecondOfAudio(benchmark::State& state) {
    const double rate = double(state.range(0));
    const auto sounding = std::size_t(state.range(1));
    ZaveAudioGraph graph(rate);
    graph.engine->enableOfflineRendering(2, 0.0);
    graph.engine->start();
    graph.applyMixer(busyMixer(), false);
    std::vector<audio::PlayerNode*> players{graph.kitNode, graph.clickNode};
    players.insert(players.end(), graph.compositionNodes.begin(), graph.compositionNodes.end());
    players.insert(players.end(), graph.auditionNodes.begin(), graph.auditionNodes.end());
    for (auto& slot : graph.keyboardSlots)
        players.push_back(slot.node);
    if (sounding < players.size()) {
        // The five timed layers, an audition and two keyboard voices.
        players = {graph.kitNode, graph.clickNode, graph.compositionNodes[0], graph.compositionNodes[1],
                   graph.compositionNodes[2], graph.auditionNodes[0], graph.keyboardSlots[0].node,
                   graph.keyboardSlots[1].node};
    }
    for (std::size_t i = 0; i < players.size(); ++i) {
        // Loud enough together that the limiter works.
        players[i]->scheduleBuffer(tone(rate, std::uint32_t(rate), 80.0 + 47.0 * double(i), 0.2), std::nullopt, true);
        players[i]->play(0.0);
    }
    const auto block = std::uint32_t(std::lround(rate * 0.005));
    const auto blocksPerSecond = std::uint32_t(std::lround(rate / block));
    auto out = audio::AudioBuffer::make({rate, 2}, block);
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        for (std::uint32_t b = 0; b < blocksPerSecond; ++b)
            graph.engine->renderOffline(block, *out);
        benchmark::DoNotOptimize(out->channel(0)[0]);
    }
    state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * std::int64_t(blocksPerSecond) * block);
    state.SetLabel("one second of audio");
}
BENCHMARK(graphPerSecondOfAudio)
    ->Args({48000, 8})
    ->Args({48000, 29})
    ->Args({44100, 8})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return benchsupport::runPlainBenchmarks(argc, argv); }
