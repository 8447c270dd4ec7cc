// The audio library's speed goals. "inspect_mp3": a five-minute 44.1 kHz stereo MP3 (made here
// with FFmpeg's own encoder) decoded into its facts and peak waveform on the calling thread;
// "x_realtime" is seconds of audio per second of CPU time of the process (one core's worth),
// goal ≥ 50. "waveform_redraw": the cached peaks of a ten-minute file drawn across a
// 1200 × 64 strip at zooms from the whole file down to half a second, straight from the cache;
// goal < 16 ms per redraw. "take_finished": a ten-second microphone take on the null device,
// from Stop until the saved document lists it as a recording; goal < 200 ms.

#include "tests/AudioLibrary/EncodedAudio.h"

#include "AwaitTask.h"
#include "BenchMain.h"

#include "Veltrane/AudioLibrary/ZaveAudioInspector.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Recording/ZaveRecorder.h"
#include "Veltrane/Audio/ZaveAudioEngine.h"
#include "Veltrane/Session/SessionRecording.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Store/ZaveStore.h"
#include "Veltrane/AudioLibrary/screens/ZaveWaveformCanvas.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <random>

namespace {

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Five minutes of a changing tone with some noise, as a stereo MP3.
struct Mp3Song {
    QTemporaryDir dir;
    QString path = dir.path() + QStringLiteral("/song.mp3");
    ZaveAsset asset;

    Mp3Song() {
        constexpr int rate = 44100;
        const long frames = 300L * rate;
        encodedaudio::Channels audio(2, std::vector<float>(size_t(frames)));
        std::mt19937 random(3);
        std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
        for (long i = 0; i < frames; ++i) {
            const double t = double(i) / rate;
            const double pitch = 220 * std::pow(2.0, double(int(t * 2) % 7) / 12.0);
            const auto v = float(0.4 * std::sin(2 * M_PI * pitch * t)) + noise(random);
            audio[0][size_t(i)] = v;
            audio[1][size_t(i)] = v * 0.7f;
        }
        encodedaudio::write(encodedaudio::kind("mp3"), path, audio, rate);
        asset.id = QUuid::createUuid();
        asset.byteCount = QFileInfo(path).size();
    }
};

void BM_InspectMp3(benchmark::State& state) {
    static Mp3Song song;
    double audioSeconds = 0;
    double cpu = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        const double before = cpuSeconds();
        const ZaveWaveform w = ZaveAudioInspector::decode(song.path, song.asset);
        cpu += cpuSeconds() - before;
        audioSeconds += w.info.length();
        benchmark::DoNotOptimize(w.peaks.data());
    }
    state.counters["x_realtime"] = audioSeconds / cpu;
}
BENCHMARK(BM_InspectMp3)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Ten minutes at 44.1 kHz: 2048 peaks. Arg: the shown span in tenths of a second.
void BM_WaveformRedraw(benchmark::State& state) {
    ZaveWaveform w;
    w.assetID = QUuid::createUuid();
    w.info = {44100, 600L * 44100, 2};
    std::mt19937 random(5);
    std::uniform_real_distribution<float> peak(0, 1);
    for (std::size_t i = 0; i < ZaveWaveform::maximumPeaks; ++i)
        w.peaks.push_back(peak(random));
    const std::optional<ZaveWaveform> cached = w;
    ZaveWaveformCanvas::Layout layout;
    layout.duration = double(state.range(0)) / 10;
    layout.displayStart = 300 - layout.duration / 2;
    layout.selection = std::pair(280.0, 320.0);
    layout.position = 301.0;
    QImage image(1200, 64, QImage::Format_ARGB32_Premultiplied);
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        ZaveWaveformCanvas::draw(painter, QSizeF(image.size()), cached, layout, QColor(99, 143, 130),
                                 QColor(220, 156, 47));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_WaveformRedraw)->Arg(6000)->Arg(600)->Arg(50)->Arg(5)->Unit(benchmark::kMillisecond);

struct TakeBench {
    TakeBench()
        : backend(new platform::NullAudioBackend(48000, clock)),
          audioSession(std::unique_ptr<platform::AudioBackend>(backend), clock),
          store(dir.path() + QStringLiteral("/Veltrane")) {
        common::Clock::install(&clock);
        platform::NullAudioBackend::NullInput microphone;
        microphone.name = QStringLiteral("Desk microphone");
        microphone.frequency = 440;
        microphone.amplitude = 0.5;
        backend->setInput(microphone);
        SessionEngines engines;
        engines.audio = std::make_unique<ZaveAudioEngine>(&audioSession, clock);
        engines.audioSession = &audioSession;
        engines.recorder = std::make_unique<SessionEngineRecorder>(&audioSession, clock, [] { return false; });
        session = std::make_unique<ZaveSession>(store, std::move(engines), clock);
        benchsupport::awaitTask(session->loadSavedMusic());
    }
    ~TakeBench() {
        session.reset();
        common::Clock::install(nullptr);
    }
    ZaveRecorder& recorder() { return *static_cast<SessionEngineRecorder*>(session->recorder())->recorder(); }
    void runUntil(const std::function<bool()>& done) {
        while (!done())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }

    QTemporaryDir dir;
    common::VirtualClock clock;
    platform::NullAudioBackend* backend;
    platform::AudioSession audioSession;
    ZaveStore store;
    std::unique_ptr<ZaveSession> session;
};

void BM_TakeFinished(benchmark::State& state) {
    TakeBench bench;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        counted.pause();
        const std::size_t before = bench.session->recordings().size();
        bench.session->beginRecording(std::nullopt, QStringLiteral("Idea"), QString(), ZaveRecordingSource::microphone);
        bench.runUntil([&] { return bench.recorder().stateKind() == ZaveRecorder::Kind::recording; });
        for (int step = 0; step < 50; ++step) {
            bench.clock.advance(std::chrono::milliseconds(200));
            bench.recorder().syncCapture();
            QCoreApplication::processEvents();
        }
        counted.resume();
        bench.session->recorder()->stop(std::nullopt);
        bench.runUntil([&] { return bench.session->recordings().size() > before; });
        benchsupport::awaitTask(bench.session->recorder()->untilFinished());
    }
}
BENCHMARK(BM_TakeFinished)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return benchsupport::runBenchmarks(argc, argv); }
