// How long the keys sound holds up Play: from the scheduler's configure and start to the
// first rendered block (0.3 s of every layer), on the null device at the system clock, the
// way the engine plays. The electric piano's notes are synthesised, the warm piano's cut from
// samples.
//
// BM_PlayToFirstBlock/chords:4 is the new session's progression (I–vi–IV–V, nine notes);
// chords:8 eight chords over several keys (open voicings and another bass, 16 notes).
//   made:0 a new graph, no note made before;
//   made:1 the second Play on the same graph;
//   made:2 a new graph whose notes were made before (the engine made them when the keys
//          sound or the progression changed, or for the graph before a device change).
// BM_ChangeWhilePlaying: a tempo or mixer change while playing, configure until the queue
// has taken it (no note should be made again); and the progression moved to the next key,
// twelve times round the circle (the notes of a new key are made while playing; the queue
// has 0.3 s of audio in hand).
//
//   build/bench/bench_keys_start --benchmark_counters_tabular=true
// Instructions of a change beside its time (those of the null device's own rendering during
// it too): bench/count-instructions build/bench/bench_keys_start --benchmark_filter=Change

#include "BenchMain.h"
#include "EveryLayer.h"

#include "Veltrane/AudioGraph/AudioGraphEngine.h"
#include "Veltrane/Audio/ZaveAudioGraph.h"
#include "Veltrane/Audio/ZaveAudioScheduler.h"
#include "Veltrane/Audio/ZaveElectricPianoNotes.h"
#include "Veltrane/Audio/ZaveKitDecoder.h"
#include "Veltrane/Audio/ZavePercussionBank.h"
#include "Veltrane/Audio/ZaveStepRenderer.h"
#include "Veltrane/Model/ZaveFixture.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <set>

namespace {

constexpr double kStartRate = 48000;

ZaveComposition keysComposition(bool electric, int chords) {
    ZaveComposition composition;
    composition.keyboardTone = electric ? ZaveKeyboardTone::electricPiano : ZaveKeyboardTone::warmPiano;
    if (chords == 8) {
        // Every degree, then the tonic over another bass, several of them spread open: the
        // notes of several keys.
        auto& steps = composition.harmony.progressionSteps;
        steps.clear();
        for (int degree : {0, 3, 6, 2, 5, 1, 4, 0}) {
            auto step = ZaveProgressionStep::make(degree);
            if (steps.size() % 2 == 1)
                step.voicingSpacing = ZaveChordSpacing::open;
            if (steps.size() == 7)
                step.bassPitchClass = 8;
            steps.push_back(step);
        }
        composition.harmony.keyPc = 3;
    }
    return composition;
}

int distinctNotes(const ZaveComposition& composition) {
    std::set<int> notes;
    for (size_t i = 0; i < composition.harmony.progressionSteps.size(); ++i) {
        const ZaveChordNotes chord = composition.harmony.stepChordNotes(int(i));
        for (int note : chord.notes())
            notes.insert(note);
    }
    return int(notes.size());
}

struct Device {
    common::Clock& clock = common::Clock::shared();
    platform::AudioSession session{std::make_unique<platform::NullAudioBackend>(kStartRate, clock), clock};
    Device() {
        session.setPreferredIOBufferDuration(0.005);
        session.setActive(true);
    }
};

struct Player {
    ZaveAudioGraph graph;
    ZaveAudioScheduler scheduler;
    explicit Player(Device& device)
        : graph(kStartRate, &device.session),
          scheduler(graph, [](const QUuid&, bool, const std::optional<VTMusicalPosition>&, std::optional<int>,
                              const ZaveRhythmVisualState&, const std::optional<QString>&) {},
                    device.clock) {
        graph.installPercussion(ZavePercussionBank::make(ZaveBuiltInDrumKit::warm, kStartRate));
        graph.engine->start();
    }
    ~Player() {
        scheduler.stop();
        graph.engine->stop();
    }
    // Seconds from configure and start until the queue has rendered the first block.
    double play(const ZaveStepRenderer::Content& content, double tempo = 120) {
        const auto begun = std::chrono::steady_clock::now();
        scheduler.configure(content, tempo);
        scheduler.start(QUuid::createUuid());
        (void)scheduler.snapshot(); // waits for the queue
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    }
};

void BM_PlayToFirstBlock(benchmark::State& state) {
    const bool electric = state.range(0) == 1;
    const int chords = int(state.range(1));
    const int made = int(state.range(2));
    const auto content = everyLayerContent(keysComposition(electric, chords));
    Device device;
    for (auto _ : state) {
        state.PauseTiming();
        electricpianonotes::forget();
        if (made == 2) {
            // Made for another graph at the same rate; the engine's prefetch leaves the same.
            Player(device).play(content);
        }
        auto player = std::make_unique<Player>(device);
        if (made == 1) {
            player->play(content);
            player->scheduler.stop();
        }
        state.ResumeTiming();
        state.SetIterationTime(player->play(content));
        state.PauseTiming();
        player.reset();
        state.ResumeTiming();
    }
    state.counters["notes"] = distinctNotes(content.composition);
}

void BM_ChangeWhilePlaying(benchmark::State& state) {
    const int change = int(state.range(0));
    auto content = everyLayerContent(keysComposition(true, 8));
    Device device;
    Player player(device);
    player.play(content);
    double tempo = 120;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        if (change == 0)
            tempo = tempo == 120 ? 121 : 120;
        else if (change == 1)
            content.mixer.layers[3].level = content.mixer.layers[3].level == 0.7 ? 0.6 : 0.7;
        else
            content.composition.harmony.keyPc = (content.composition.harmony.keyPc + 1) % 12;
        const auto begun = std::chrono::steady_clock::now();
        player.scheduler.configure(content, tempo);
        (void)player.scheduler.snapshot();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count());
    }
}

} // namespace

// tone (0 warm, 1 electric piano), chords in the progression, notes made before (0 none,
// 1 by the Play before, 2 for another graph)
BENCHMARK(BM_PlayToFirstBlock)
    ->ArgNames({"electric", "chords", "made"})
    ->Args({0, 4, 0})
    ->Args({1, 4, 0})
    ->Args({1, 4, 1})
    ->Args({1, 4, 2})
    ->Args({1, 8, 0})
    ->Args({1, 8, 1})
    ->Args({1, 8, 2})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// change (0 tempo, 1 mixer level of the progression, 2 key of the progression)
BENCHMARK(BM_ChangeWhilePlaying)
    ->ArgName("change")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(12)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return benchsupport::runPlainBenchmarks(argc, argv); }
