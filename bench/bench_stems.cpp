// Cost of the stem renderer: a four-stem project (stereo stems at 44.1 kHz, as separation
// writes them, each a few tones and noise bursts) played on virtual time into a 48 kHz output
// that nobody hears, so the renderer makes its audio as fast as it can: files decoded, the
// time stretcher run, players scheduled and mixed. "x_realtime" is seconds of output made per
// second of CPU time of the whole process (one core's worth), so other load on the machine does
// not change it.

#include "BatterloCore/Audio/AudioFile.h"
#include "Veltrane/Audio/ZaveStemRenderer.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <numbers>
#include <random>

namespace {

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct Song {
    QTemporaryDir dir;
    QString folder = dir.path() + QStringLiteral("/Assets");
    std::vector<ZaveAudioItem> items;
    ZaveStemRenderer::URLs urls;
    ZaveStemProject project;

    explicit Song(double seconds) {
        QDir().mkpath(folder);
        constexpr double rate = 44100;
        const auto frames = std::int64_t(seconds * rate);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
        project.id = QUuid::createUuid();
        project.title = QStringLiteral("Song");
        project.masterLevel = 0.9;
        const double roots[] = {220, 110, 55, 330};
        for (int stem = 0; stem < 4; ++stem) {
            batterlo::SourceAudio audio;
            audio.sampleRate = rate;
            audio.channels.assign(2, std::vector<float>(std::size_t(frames)));
            for (std::int64_t n = 0; n < frames; ++n) {
                const double t = double(n) / rate;
                const double note = roots[stem] * std::pow(2.0, double(int(t * 2) % 5) / 12.0);
                const float burst = std::fmod(t, 0.5) < 0.03 ? noise(random) * 4 : 0.0f;
                const auto v = float(0.2 * std::sin(2 * std::numbers::pi * note * t)) + burst;
                audio.channels[0][std::size_t(n)] = v;
                audio.channels[1][std::size_t(n)] = v * 0.8f + noise(random) * 0.1f;
            }
            ZaveAudioItem item;
            item.id = QUuid::createUuid();
            item.assetID = QUuid::createUuid();
            item.title = QStringLiteral("Stem");
            item.info = ZaveAudioInfo{rate, frames, 2};
            const QString path = folder + QLatin1Char('/') + item.assetID.toString(QUuid::WithoutBraces) + ".wav";
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(audio.wav());
            items.push_back(item);
            urls.insert(item.id, path);
            ZaveStemTrack track;
            track.id = QUuid::createUuid();
            track.audioID = item.id;
            track.name = QStringLiteral("Stem %1").arg(stem);
            track.sourceEnd = seconds;
            track.level = 0.8;
            project.tracks.push_back(track);
        }
    }
};

// arg: speed × 100
void BM_FourStems(benchmark::State& state) {
    const double speed = double(state.range(0)) / 100.0;
    constexpr double songSeconds = 20;
    Song song(songSeconds);
    const double outputSeconds = songSeconds / speed;
    double made = 0, cpu = 0;
    for (auto _ : state) {
        common::VirtualClock clock;
        clock.advance(std::chrono::seconds(1));
        platform::AudioSession session(std::make_unique<platform::NullAudioBackend>(48000, clock), clock);
        ZaveStemRenderer renderer({song.folder, &session, &clock});
        renderer.setSpeedAndPitch(speed, 0);
        const double start = cpuSeconds();
        auto s = renderer.play(song.project, song.items, song.urls, std::nullopt);
        if (!s.isPlaying) {
            state.SkipWithError(s.status.toStdString().c_str());
            return;
        }
        // Virtual time in 50 ms steps, one feeder tick each, until the project ends by itself.
        for (int step = 0; step < int(outputSeconds * 20) + 40; ++step)
            clock.advance(std::chrono::milliseconds(50));
        cpu += cpuSeconds() - start;
        made += outputSeconds;
        s = renderer.stop();
    }
    state.counters["x_realtime"] = made / cpu;
}

} // namespace

BENCHMARK(BM_FourStems)->Arg(75)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
