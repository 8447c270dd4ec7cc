// Strumming, on the session over the app's own engines and a null output device:
// BM_StrumEditWhilePlaying: one strum contact painted while the strum plays, from the
// composition edit to the scheduler holding the new configuration (< 5 ms).
// BM_NotationRedraw: one render payload built, applied and drawn at the editor's size
// (two bars of 340 × 82 points at 2× scale) and at the share image's width (< 16 ms).
// BM_NylonBankFirstUse: the bundled nylon-guitar notes decoded on first use (< 300 ms).
// BM_GuitarBankFirstUse: four recorded chords of two seconds prepared from nothing, from
// the call to the engine holding the bank (< 300 ms).

#include "BenchSupport.h"
#include "Veltrane/Audio/ZaveAudioEngine.h"
#include "Veltrane/Audio/ZaveAudioScheduler.h"
#include "Veltrane/Audio/ZaveKitDecoder.h"
#include "Veltrane/Audio/ZaveSampleBank.h"
#include "Veltrane/Guitar/screens/ZaveStrumNotation.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>

namespace {

struct StrumBench : benchsupport::LoadedSession {
    StrumBench() { settle(); }

    static void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

void BM_StrumEditWhilePlaying(benchmark::State& state) {
    StrumBench bench;
    bench.session.enableLayer(QStringLiteral("Strum"));
    bench.session.play(true);
    StrumBench::settle();
    ZaveAudioEngine* engine = bench.session.audioEngine();
    if (!engine || !engine->plan() || !bench.session.audio()->isTransportRunning()) {
        state.SkipWithError("the strum does not play");
        return;
    }
    int slot = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        bench.keepTime();
        slot = (slot + 2) % 16;
        bench.session.editComposition(
            [slot](ZaveComposition& c) { c.strum.paintContact(slot, QStringLiteral("A"), QStringLiteral("normal")); });
        // The coalesced reconfiguration runs on the next turn of the loop; the scheduler
        // then holds the new configuration once its queue has taken it.
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(engine->scheduler()->snapshot());
    }
}

strumnotation::Input benchInput(double phase) {
    strumnotation::Input in;
    in.A = {1, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 0, 0, 1, 0};
    in.B = in.A;
    in.current = QStringLiteral("A");
    in.subdivision = QStringLiteral("sixteenth");
    in.articulationA = QStringList(16, QStringLiteral("normal"));
    in.articulationA[2] = QStringLiteral("palm");
    in.articulationA[8] = QStringLiteral("muted");
    in.display = QStringLiteral("notation");
    in.transportRunning = true;
    in.visual.masterPhase = phase;
    return in;
}

void BM_NotationRedraw(benchmark::State& state) {
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    QImage target(width, height, QImage::Format_ARGB32_Premultiplied);
    double phase = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        phase += 1;
        const auto drawing = strumnotation::Drawing::apply(strumnotation::payload(benchInput(phase)));
        target.fill(Qt::transparent);
        QPainter painter(&target);
        painter.setRenderHint(QPainter::Antialiasing);
        drawing.paint(painter, width, height, {});
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

void BM_NylonBankFirstUse(benchmark::State& state) {
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        ZaveSampleBank bank(zavebundle::main());
        benchmark::DoNotOptimize(bank.nylonNotes().size());
    }
}

QByteArray strumWav(double seconds) {
    const qint32 frames = qint32(seconds * 44100);
    QByteArray data;
    for (qint32 i = 0; i < frames; ++i) {
        const auto v = qint16(8000 * std::sin(i * 0.05) * std::exp(-i / 30000.0));
        data.append(reinterpret_cast<const char*>(&v), 2);
    }
    QByteArray out("RIFF");
    auto put32 = [&](qint32 v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](qint16 v) { out.append(reinterpret_cast<const char*>(&v), 2); };
    put32(36 + qint32(data.size()));
    out.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(44100);
    put32(44100 * 2);
    put16(2);
    put16(16);
    out.append("data");
    put32(qint32(data.size()));
    return out + data;
}

void BM_GuitarBankFirstUse(benchmark::State& state) {
    StrumBench bench;
    const QString file = bench.dir.path() + QStringLiteral("/chord.wav");
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(strumWav(2.0)) < 0) {
        state.SkipWithError("no recording");
        return;
    }
    f.close();
    ZaveAsset asset;
    auto import = [&]() -> QCoro::Task<> { asset = co_await bench.store.importFile(file, ZaveAssetKind::audio); };
    benchsupport::awaitTask(import());
    bench.session.setAssets({asset});
    ZaveAudioItem item;
    item.id = QUuid::createUuid();
    item.assetID = asset.id;
    item.title = QStringLiteral("Chords");
    item.info = ZaveAudioInfo{44100, qint64(2 * 44100), 1};
    ZaveAudioLibrary library;
    library.items = {item};
    bench.session.setAudioLibrary(library);
    std::vector<ZaveGuitarSample> mappings;
    for (int i = 0; i < 4; ++i) {
        ZaveGuitarSample s;
        s.audioID = item.id;
        s.start = 0;
        s.end = 2;
        s.notes = {48, 52, 55, 60};
        mappings.push_back(s);
    }
    ZaveAudioEngine* engine = bench.session.audioEngine();
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        // New ids each time, so nothing is reused from the previous bank.
        for (auto& m : mappings) {
            m.id = QUuid::createUuid();
            m.name = m.id.toString();
        }
        bench.session.setGuitarSamples(mappings);
        while (bench.session.isPreparingGuitar())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    if (!engine || engine->guitarSamples().size() != mappings.size())
        state.SkipWithError("the bank was not prepared");
}

} // namespace

BENCHMARK(BM_StrumEditWhilePlaying)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NotationRedraw)->ArgNames({"w", "h"})->Args({680, 164})->Args({1360, 328})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NylonBankFirstUse)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GuitarBankFirstUse)->Unit(benchmark::kMillisecond)->UseRealTime();

// Offscreen where no display exists, as the other benchmarks run.
int main(int argc, char** argv) { return benchsupport::runBenchmarks(argc, argv); }
