// The keyboard and the chord lens on the interface thread.
//
// BM_OpenKeyboard: how long opening the keyboard holds the calling (GUI) thread: the engine's
// prepareKeyboard for an octave whose keys are not made yet, on the null device at the system
// clock. tone:0 warm piano, tone:1 electric piano (from the shared note store). The counter
// worstMs is the longest single call; the target is under 16 ms.
//
// BM_LensRedraw: one redraw of the lens's keyboard voicing at its size on the page, painted
// into an image as the scene graph's painted items are. The target is under 8 ms per redraw.
// (The fretboards and grip boxes are measured by bench_fret_diagrams.)
//
//   build/bench/bench_keyboard_lens --benchmark_counters_tabular=true

#include "BenchMain.h"
#include "Veltrane/Audio/ZaveAudioEngine.h"
#include "Veltrane/Audio/ZaveElectricPianoNotes.h"
#include "Veltrane/Lenses/screens/ZaveLensDiagrams.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

void BM_OpenKeyboard(benchmark::State& state) {
    const bool electric = state.range(0) == 1;
    common::Clock& clock = common::Clock::shared();
    platform::AudioSession session{std::make_unique<platform::NullAudioBackend>(48000, clock), clock};
    double worst = 0;
    int octave = 1;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        counted.pause();
        electricpianonotes::forget();
        auto engine = std::make_unique<ZaveAudioEngine>(&session, clock);
        ZaveComposition composition;
        composition.keyboardTone = electric ? ZaveKeyboardTone::electricPiano : ZaveKeyboardTone::warmPiano;
        engine->setComposition(composition);
        engine->ensureGraph();
        octave = octave % 6 + 1; // a register whose keys the graph has not made
        counted.resume();

        const auto start = std::chrono::steady_clock::now();
        engine->prepareKeyboard(octave, QUuid::createUuid());
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        worst = std::max(worst, ms);

        counted.pause();
        // Let the keys finish on their worker before the engine goes.
        while (!engine->graph()->keys.contains(octave * 12 + 24))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        engine.reset();
        counted.resume();
    }
    state.counters["worstMs"] = worst;
}
BENCHMARK(BM_OpenKeyboard)->ArgName("tone")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(12);

template <class Item>
void redraw(benchmark::State& state, Item& item, QSizeF size) {
    item.setSize(size);
    QImage image(size.toSize() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    double worst = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        const auto start = std::chrono::steady_clock::now();
        QPainter painter(&image);
        item.paint(&painter);
        painter.end();
        worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["worstMs"] = worst;
}

void BM_LensRedraw(benchmark::State& state) {
    ZaveLensKeyboardDiagram keys;
    keys.setProperty("notes", QVariant::fromValue(QList<int>{45, 52, 57, 60, 64}));
    keys.setProperty("root", 9);
    redraw(state, keys, QSizeF(406, 145));
}
BENCHMARK(BM_LensRedraw)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchsupport::runSpecified();
    return 0;
}
