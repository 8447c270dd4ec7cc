// Cost of the stem renderer: a four-stem project (stereo stems at 44.1 kHz, as separation
// writes them, each a few tones and noise bursts) played on virtual time into a 48 kHz output
// that nobody hears, so the renderer makes its audio as fast as it can: files decoded, the
// time stretcher run, players scheduled and mixed. "x_realtime" is seconds of output made per
// second of CPU time of the whole process (one core's worth), so other load on the machine does
// not change it.
//
// BM_ChordsInTune: how far from true the stretcher puts the notes of held chords (D minor
// seventh with five and with two partials per note, an open G chord of six notes) at speeds
// 0.5, 0.75, 1.25 and 1.5; "worst_cents" is the worst note of all, "<chord>_cents" the worst of
// each chord, each read over two seconds of the middle of the stretched chord. Goal < 1 cent.
//
// BM_MixChangeHeard: how soon a track's mute button is heard. A loaded session plays a
// four-track project (imported through the session, as a user would) over an output that keeps
// what it plays; a track carrying a steady level is muted and unmuted through the session's
// mix edit, as the track card does, with the other tracks muted. "heard_ms" is the output time
// from the edit to the last frame that still carries the muted track, or to the first frame
// that carries it again (the worse of the two), double buffering included; "edit_ms" the wall
// time the edit itself takes on the main thread; "latency_ms" their sum. Goal < 50 ms.

#include "BenchMain.h"
#include "tests/Audio/ChordTuning.h"
#include "tests/Audio/StemTestSupport.h"

#include "AwaitTask.h"

#include "BatterloCore/Audio/AudioFile.h"
#include "Veltrane/Audio/ZaveStemRenderer.h"
#include "Veltrane/Audio/internal/TimeStretcher.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Store/ZaveStore.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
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
    benchsupport::CountedBody counted(state);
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

void BM_ChordsInTune(benchmark::State& state) {
    constexpr double rate = 48000, seconds = 5;
    double worst = 0;
    std::vector<double> worstOfChord(chordtuning::chords().size(), 0.0);
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        const auto chords = chordtuning::chords();
        for (std::size_t c = 0; c < chords.size(); ++c) {
            std::vector<float> input = chordtuning::render(chords[c], seconds, rate);
            for (double step : {0.5, 0.75, 1.25, 1.5}) {
                audio::TimeStretcher stretcher(1, rate, step);
                std::vector<float> fed(std::size_t(stretcher.primingFrames()), 0.0f);
                fed.insert(fed.end(), input.begin(), input.end());
                fed.resize(fed.size() + std::size_t(rate), 0.0f);
                const float* in = fed.data();
                stretcher.process(&in, std::int64_t(fed.size()));
                std::vector<float> out(std::size_t(stretcher.available()));
                float* o = out.data();
                stretcher.retrieve(&o, stretcher.available());
                const double middle = seconds / step / 2;
                const std::vector<float> heard(out.begin() + std::llround((middle - 1) * rate),
                                               out.begin() + std::llround((middle + 1) * rate));
                const double cents = chordtuning::worstCents(chordtuning::readNotes(chords[c], heard, rate));
                worstOfChord[c] = std::max(worstOfChord[c], cents);
                worst = std::max(worst, cents);
            }
        }
    }
    state.counters["worst_cents"] = worst;
    state.counters["dm7_five_cents"] = worstOfChord[0];
    state.counters["dm7_two_cents"] = worstOfChord[1];
    state.counters["open_g_cents"] = worstOfChord[2];
}

// A loaded session whose stem player plays into a recording output on virtual time.
struct MixRig {
    QTemporaryDir dir;
    common::VirtualClock clock;
    stemtest::Heard heard;
    platform::AudioSession audioSession;
    ZaveStore store;
    std::unique_ptr<ZaveSession> session;

    MixRig()
        : audioSession(std::make_unique<stemtest::RecordingBackend>(48000, clock, heard), clock),
          store(dir.path() + QStringLiteral("/Veltrane")) {
        clock.advance(std::chrono::seconds(1));
        common::Clock::install(&clock);
        SessionEngines engines;
        engines.audioSession = &audioSession;
        session = std::make_unique<ZaveSession>(store, std::move(engines), clock);
        benchsupport::awaitTask(session->loadSavedMusic());
    }
    ~MixRig() {
        session.reset();
        common::Clock::install(nullptr);
    }

    double now() const { return std::chrono::duration<double>(clock.uptime()).count(); }
    void run(double seconds) {
        const auto end = clock.uptime() + std::chrono::duration_cast<common::Clock::Duration>(
                                              std::chrono::duration<double>(seconds));
        while (clock.uptime() < end) {
            clock.advance(std::min<common::Clock::Duration>(std::chrono::milliseconds(5), end - clock.uptime()));
            QCoreApplication::processEvents();
        }
    }
    const ZaveStemProject& project() const { return session->audioLibrary().projects.front(); }
};

void BM_MixChangeHeard(benchmark::State& state) {
    MixRig rig;
    // Ten seconds per file: a steady level on the first (every frame it is heard is not zero),
    // tones on the others.
    QStringList paths;
    for (int stem = 0; stem < 4; ++stem) {
        batterlo::SourceAudio audio;
        audio.sampleRate = 48000;
        audio.channels.assign(2, std::vector<float>(480000));
        for (std::size_t n = 0; n < 480000; ++n) {
            const float v = stem == 0 ? 0.25f : float(0.2 * std::sin(2 * std::numbers::pi * 110 * stem * double(n) / 48000));
            audio.channels[0][n] = audio.channels[1][n] = v;
        }
        const QString path = rig.dir.path() + QStringLiteral("/stem%1.wav").arg(stem);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(audio.wav());
        paths << path;
    }
    rig.session->importAudio(paths);
    auto inspected = [&] {
        const auto& items = rig.session->audioLibrary().items;
        return !rig.session->isImportingAudio() && items.size() == 4 &&
               std::all_of(items.begin(), items.end(), [](const ZaveAudioItem& i) { return i.info.has_value(); });
    };
    QDeadlineTimer deadline(60000);
    while (!inspected() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!inspected()) {
        state.SkipWithError("the stems were not imported");
        return;
    }
    rig.session->newAudioProject(std::nullopt);
    const QUuid projectID = rig.project().id;
    for (const ZaveAudioItem& item : rig.session->audioLibrary().items)
        rig.session->addAudioTrack(projectID, item.id, ZaveStemRole::custom);
    const QUuid steady = rig.project().tracks.at(0).id;
    rig.session->editAudioProject(projectID, false, [&](ZaveStemProject& p) {
        p.loop = true;
        for (ZaveStemTrack& t : p.tracks)
            t.muted = t.id != steady;
    });
    benchsupport::awaitTask(rig.session->playAudioProject(projectID, std::nullopt));
    rig.run(0.5);
    if (!rig.session->stemPlayer()->isPlaying()) {
        state.SkipWithError("the project does not play");
        return;
    }

    auto setMuted = [&](bool muted) {
        rig.session->editAudioProject(projectID, true, [&](ZaveStemProject& p) {
            for (ZaveStemTrack& t : p.tracks)
                if (t.id == steady)
                    t.muted = muted;
        });
    };
    // The output time of a frame of what was heard.
    auto hostOf = [&](std::size_t frame) { return rig.heard.firstHost + double(frame) / rig.heard.rate; };
    double worstHeard = 0, editSeconds = 0;
    std::int64_t edits = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        for (bool muted : {true, false}) {
            const double at = rig.now();
            const auto wallStart = std::chrono::steady_clock::now();
            setMuted(muted);
            editSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
            ++edits;
            rig.run(0.4);
            const auto& left = rig.heard.left;
            const auto from = std::size_t(std::max<std::int64_t>(rig.heard.frameAt(at), 0));
            double heardAt = -1;
            if (muted) {
                // The last frame that still carries the track.
                for (std::size_t n = left.size(); n-- > from;)
                    if (std::fabs(left[n]) > 1e-6f) {
                        heardAt = hostOf(n + 1);
                        break;
                    }
                if (heardAt < 0)
                    heardAt = at;
            } else {
                for (std::size_t n = from; n < left.size(); ++n)
                    if (std::fabs(left[n]) > 1e-6f) {
                        heardAt = hostOf(n);
                        break;
                    }
            }
            if (heardAt < 0 || (muted && std::fabs(left.back()) > 1e-6f)) {
                state.SkipWithError("the change was not heard");
                return;
            }
            worstHeard = std::max(worstHeard, heardAt - at);
        }
    }
    const double editMs = 1000 * editSeconds / double(std::max<std::int64_t>(edits, 1));
    state.counters["heard_ms"] = 1000 * worstHeard;
    state.counters["edit_ms"] = editMs;
    state.counters["latency_ms"] = 1000 * worstHeard + editMs;
}

} // namespace

BENCHMARK(BM_MixChangeHeard)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ChordsInTune)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FourStems)->Arg(75)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchsupport::runSpecified();
    benchmark::Shutdown();
    return 0;
}
