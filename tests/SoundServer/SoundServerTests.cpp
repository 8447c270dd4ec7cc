// The app's own audio path on a real sound server: the session's Play, its tuner and its take
// recorder, through PortAudio on ALSA's default device to a PulseAudio server with a null sink
// as the speakers and a 440 Hz sine source as the microphone (scripts/with-sound-server starts
// one; ctest runs these tests through it). What the speakers play is recorded from the sink's
// monitor and checked against the press that started it. Without such a server the tests say
// so and are skipped, unless VELTRANE_REQUIRE_SOUND_SERVER=1 (CI) makes that a failure.

#include "support/TestSupport.h"

#include "AudioLibrary/EncodedAudio.h"

#include "BatterloCore/Audio/AudioFile.h"
#include "Common/Clock.h"
#include "Veltrane/Audio/ZaveAudioEngine.h"
#include "Veltrane/Audio/ZaveStemPlayer.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Recording/ZaveRecorder.h"
#include "Veltrane/Session/SessionRecording.h"
#include "Veltrane/Session/SessionTuner.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Store/ZaveStore.h"
#include "Veltrane/Tuner/ZaveTuner.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

namespace {

constexpr double kRate = 48000;
// A sample this far from zero is sound (the groove's quietest hits peak above it; the null
// sink's silence is exactly zero).
constexpr float kAudible = 0.01f;

double secondsBetween(Steady::time_point from, Steady::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// What the speakers play: the null sink's monitor, recorded from the moment it is made, each
// sample placed on the steady clock by when the read that brought it returned.
class SpeakerMonitor {
public:
    SpeakerMonitor() {
        pa_sample_spec format{PA_SAMPLE_FLOAT32LE, std::uint32_t(kRate), 1};
        pa_buffer_attr attr{};
        attr.maxlength = std::uint32_t(-1);
        attr.fragsize = std::uint32_t(kChunk * sizeof(float));
        int error = 0;
        m_stream = pa_simple_new(nullptr, "veltrane-tests", PA_STREAM_RECORD, "speakers.monitor", "speakers",
                                 &format, nullptr, &attr, &error);
        if (!m_stream) {
            m_error = QString::fromUtf8(pa_strerror(error));
            return;
        }
        m_thread = std::thread([this] { run(); });
    }
    ~SpeakerMonitor() {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
        if (m_stream)
            pa_simple_free(m_stream);
    }

    bool ok() const { return m_stream != nullptr; }

    // A null sink left idle sleeps up to two seconds before it serves a new stream (a sound
    // card's sink wakes at once): the tests start once the monitor has run steadily for a
    // tenth of a second, so that what they time is the app's start, not the sink's.
    bool waitUntilSteady(std::chrono::milliseconds limit) const {
        const auto end = Steady::now() + limit;
        while (Steady::now() < end) {
            {
                std::lock_guard lock(m_lock);
                std::size_t steady = 0;
                for (std::size_t i = m_reads.size(); i-- > 1 && m_reads[i].at - m_reads[i - 1].at < 30ms;)
                    steady += m_reads[i].end - m_reads[i - 1].end;
                if (!m_reads.empty() && Steady::now() - m_reads.back().at < 30ms && double(steady) >= 0.1 * kRate)
                    return true;
            }
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }
    const QString& error() const { return m_error; }

    // The steady time of the first sound after `from`, if any came.
    std::optional<Steady::time_point> firstSoundAfter(Steady::time_point from) const {
        std::lock_guard lock(m_lock);
        for (std::size_t i = indexAt(from); i < m_samples.size(); ++i)
            if (std::abs(m_samples[i]) > kAudible)
                return timeOf(i);
        return std::nullopt;
    }
    // The first time after `from` from which the speakers stay silent for `quiet`.
    std::optional<Steady::time_point> silentAfter(Steady::time_point from, double quiet) const {
        std::lock_guard lock(m_lock);
        const auto need = std::size_t(quiet * kRate);
        std::size_t run = 0;
        for (std::size_t i = indexAt(from); i < m_samples.size(); ++i) {
            run = std::abs(m_samples[i]) > kAudible ? 0 : run + 1;
            if (run >= need)
                return timeOf(i + 1 - need);
        }
        return std::nullopt;
    }
    // The samples played between two times.
    std::vector<float> between(Steady::time_point from, Steady::time_point to) const {
        std::lock_guard lock(m_lock);
        const auto a = indexAt(from), b = std::max(a, indexAt(to));
        return {m_samples.begin() + std::ptrdiff_t(a), m_samples.begin() + std::ptrdiff_t(b)};
    }

private:
    static constexpr std::size_t kChunk = 240; // 5 ms

    void run() {
        std::vector<float> chunk(kChunk);
        while (!m_stop.load()) {
            int error = 0;
            if (pa_simple_read(m_stream, chunk.data(), chunk.size() * sizeof(float), &error) < 0)
                return;
            const auto now = Steady::now();
            std::lock_guard lock(m_lock);
            m_samples.insert(m_samples.end(), chunk.begin(), chunk.end());
            m_reads.push_back({now, m_samples.size()});
        }
    }
    // With the lock held. A sample sounded when the read that brought it returned, less the
    // samples after it in that read.
    Steady::time_point timeOf(std::size_t index) const {
        auto read = std::lower_bound(m_reads.begin(), m_reads.end(), index + 1,
                                     [](const Read& r, std::size_t i) { return r.end < i; });
        if (read == m_reads.end())
            return m_reads.empty() ? Steady::now() : m_reads.back().at;
        return read->at - std::chrono::duration_cast<Steady::duration>(
                              std::chrono::duration<double>(double(read->end - index) / kRate));
    }
    std::size_t indexAt(Steady::time_point t) const {
        std::size_t lo = 0, hi = m_samples.size();
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            if (timeOf(mid) < t)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

    struct Read {
        Steady::time_point at;
        std::size_t end; // samples recorded once this read returned
    };
    pa_simple* m_stream = nullptr;
    QString m_error;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_lock;
    std::vector<float> m_samples;
    std::vector<Read> m_reads;
};

// The groove's main hits in a stretch of speaker audio: where the 1 ms envelope rises past a
// quarter of the stretch's peak after 30 ms below it. Seconds from the stretch's start.
std::vector<double> mainHits(const std::vector<float>& samples) {
    float loudest = 0;
    for (float v : samples)
        loudest = std::max(loudest, std::abs(v));
    std::vector<double> out;
    const std::size_t window = std::size_t(0.001 * kRate);
    double quietSince = -1;
    bool quiet = true;
    for (std::size_t at = 0; at + window <= samples.size(); at += window) {
        float peak = 0;
        for (std::size_t i = at; i < at + window; ++i)
            peak = std::max(peak, std::abs(samples[i]));
        const double t = double(at) / kRate;
        if (peak > loudest / 4) {
            if (quiet && t - quietSince >= 0.03)
                out.push_back(t);
            quiet = false;
        } else if (!quiet) {
            quiet = true;
            quietSince = t;
        }
    }
    return out;
}

// At 120 BPM the groove's main hits fall on every beat: each is half a second after the one
// before, to within the 1 ms envelope and the 5 ms block a drop-out would cost.
void expectOnTheBeat(const std::vector<double>& hits) {
    for (std::size_t i = 1; i < hits.size(); ++i)
        EXPECT_NEAR(hits[i] - hits[i - 1], 0.5, 0.003) << "hit " << i << " at " << hits[i] << " s";
}

bool required() { return qEnvironmentVariable("VELTRANE_REQUIRE_SOUND_SERVER") == QLatin1String("1"); }

class SoundServer : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariable("VELTRANE_TEST_SOUND_SERVER") != QLatin1String("1")) {
            if (required())
                FAIL() << "no sound server of the tests' own: run the tests through scripts/with-sound-server";
            GTEST_SKIP() << "no sound server of the tests' own (scripts/with-sound-server starts one; ctest "
                            "runs these tests through it when pulseaudio is installed)";
        }
        monitor = std::make_unique<SpeakerMonitor>();
        ASSERT_TRUE(monitor->ok()) << "the sink's monitor: " << monitor->error().toStdString();
        ASSERT_TRUE(monitor->waitUntilSteady(5000ms)) << "the sink's monitor delivers nothing";

        store = std::make_unique<ZaveStore>(tmp.path() + QStringLiteral("/Veltrane"));
        SessionEngines engines;
        engines.audioSession = &audio;
        session = std::make_unique<ZaveSession>(*store, std::move(engines), common::Clock::shared());
        testsupport::await(session->loadSavedMusic());
        session->setTempo(120);
        pump(50ms);
    }
    void TearDown() override {
        if (session)
            session->stop();
        session.reset();
        store.reset();
        monitor.reset();
    }

    // Runs the event loop for `d` of real time.
    static void pump(std::chrono::milliseconds d) {
        QDeadlineTimer deadline(d);
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Runs the event loop until `done`, at most `limit`; true when it came. A pause between
    // checks: `done` mostly asks the monitor, whose reading thread takes the same lock after
    // every read, and asking without a pause starves that thread, so the speakers' samples
    // arrive late and are placed late (on a busy machine, by a few hundred milliseconds).
    static bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        QDeadlineTimer deadline(limit);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            std::this_thread::sleep_for(1ms);
        }
        return done();
    }

    // As the app does once its window shows: the audio system opens and the first Play's
    // sounds are made on a worker. A person reads the window for longer than this second
    // before pressing Play.
    void warmUpAsTheAppDoes() {
        session->warmUpAudio();
        pump(1000ms);
    }

    // Presses Play; returns the press time and when the speakers first sounded after it.
    std::pair<Steady::time_point, std::optional<Steady::time_point>> pressPlay(std::chrono::milliseconds wait) {
        const auto pressed = Steady::now();
        session->play(true);
        std::optional<Steady::time_point> heard;
        pumpUntil([&] { return (heard = monitor->firstSoundAfter(pressed)).has_value(); }, wait);
        return {pressed, heard};
    }

    ZaveRecorder& recorder() { return *static_cast<SessionEngineRecorder*>(session->recorder())->recorder(); }

    QTemporaryDir tmp;
    std::unique_ptr<SpeakerMonitor> monitor;
    platform::AudioSession audio{platform::makePortAudioBackend(common::Clock::shared()), common::Clock::shared()};
    std::unique_ptr<ZaveStore> store;
    std::unique_ptr<ZaveSession> session;
};

} // namespace

TEST_F(SoundServer, PlaySoundsWithinHalfASecondOfThePressWithTheGroovesOnsets) {
    warmUpAsTheAppDoes();
    const auto [pressed, heard] = pressPlay(3000ms);
    ASSERT_TRUE(heard) << "nothing reached the speakers within 3 s; "
                       << (audio.outputProblem().isEmpty() ? std::string("no output problem")
                                                           : audio.outputProblem().toStdString());
    RecordProperty("pressToSoundMs", int(std::lround(1000 * secondsBetween(pressed, *heard))));
    EXPECT_LE(secondsBetween(pressed, *heard), 0.5) << "the first sound came late";
    EXPECT_EQ(audio.currentRoute().isNull, false) << "it played on the server, not the null device";

    // Four beats at 120 BPM.
    pump(2200ms);
    const auto hits = mainHits(monitor->between(*heard - 5ms, *heard + 2100ms));
    ASSERT_GE(hits.size(), 4u) << "a groove's beats, not one sound";
    expectOnTheBeat(hits);
    EXPECT_TRUE(session->core().transport.isRunning);
    EXPECT_FALSE(session->audioEngine()->message()) << "no warning while it plays";
}

TEST_F(SoundServer, FiftyPlayStopCyclesInARowAllSound) {
    warmUpAsTheAppDoes();
    int sounded = 0;
    double slowest = 0;
    for (int cycle = 0; cycle < 50; ++cycle) {
        const auto [pressed, heard] = pressPlay(1000ms);
        if (heard) {
            ++sounded;
            slowest = std::max(slowest, secondsBetween(pressed, *heard));
        } else {
            ADD_FAILURE() << "press " << cycle + 1 << " gave no sound within 1 s";
        }
        pump(60ms);
        const auto stopped = Steady::now();
        session->stop();
        // The speakers fall silent before the next press.
        std::optional<Steady::time_point> silent;
        EXPECT_TRUE(pumpUntil([&] { return (silent = monitor->silentAfter(stopped, 0.05)).has_value(); }, 1000ms))
            << "press " << cycle + 1 << " kept sounding after Stop";
    }
    RecordProperty("slowestPressToSoundMs", int(std::lround(1000 * slowest)));
    EXPECT_EQ(sounded, 50);
    EXPECT_LE(slowest, 0.5) << "the slowest of the 50 presses";
    EXPECT_FALSE(session->audioEngine()->message());
}

TEST_F(SoundServer, ALongPlayHasNoGap) {
    warmUpAsTheAppDoes();
    // Twenty seconds: a stream that drops out even one block shifts every later hit by it.
    constexpr double seconds = 20;
    const auto [pressed, heard] = pressPlay(3000ms);
    ASSERT_TRUE(heard);
    pump(std::chrono::milliseconds(int(seconds * 1000) + 300));
    EXPECT_TRUE(session->core().transport.isRunning) << "it stopped by itself";
    EXPECT_FALSE(session->audioEngine()->message());
    const auto played = monitor->between(*heard - 5ms, *heard + std::chrono::milliseconds(int(seconds * 1000)));
    ASSERT_GE(double(played.size()), (seconds - 0.1) * kRate) << "the monitor heard the whole play";
    const auto hits = mainHits(played);
    ASSERT_GE(hits.size(), std::size_t(seconds * 2) - 1) << "a hit on every beat";
    expectOnTheBeat(hits);
}

TEST_F(SoundServer, TheTunerReadsTheSineSourceAsA4WithinACent) {
    ZaveTuner* tuner = session->tuner()->tuner();
    ASSERT_NE(tuner, nullptr);
    testsupport::await(tuner->start());
    ASSERT_TRUE(tuner->isListening()) << tuner->status().toStdString();
    std::vector<double> readings;
    QObject::connect(tuner, &ZaveTuner::estimateChanged, [&] {
        if (tuner->estimate() && tuner->estimate()->frequency)
            readings.push_back(*tuner->estimate()->frequency);
    });
    // The sine source delivers its audio in two-second bursts, and the detector takes a burst
    // in a few windows only (it moves on while an estimate runs): a busy machine may need a
    // few bursts for five readings.
    EXPECT_TRUE(pumpUntil([&] { return readings.size() >= 5; }, 14000ms))
        << "readings: " << readings.size() << ", status " << tuner->status().toStdString();
    EXPECT_TRUE(tuner->isListening()) << tuner->status().toStdString();
    tuner->stop();
    ASSERT_FALSE(readings.empty());
    std::sort(readings.begin(), readings.end());
    const double median = readings[readings.size() / 2];
    EXPECT_EQ(ZaveTuner::noteName(median), QStringLiteral("A"));
    EXPECT_EQ(std::lround(12 * std::log2(median / 440.0)) + 69, 69) << "A4, not another octave";
    EXPECT_NEAR(1200 * std::log2(median / 440.0), 0.0, 1.0)
        << median << " Hz, the median of " << readings.size() << " readings from " << readings.front() << " to "
        << readings.back() << " Hz";
}

TEST_F(SoundServer, ATenSecondTakeHoldsTenSecondsOfTheSource) {
    testsupport::await(session->beginRecording(std::nullopt, QStringLiteral("Sine"), QString(),
                                               ZaveRecordingSource::microphone));
    ASSERT_EQ(recorder().stateKind(), ZaveRecorder::Kind::recording) << recorder().status().toStdString();
    // Stopped once the recorder's own clock reads ten seconds, as a person watching it would.
    EXPECT_TRUE(pumpUntil([&] { return recorder().elapsed() >= 10.0 ||
                                       recorder().stateKind() != ZaveRecorder::Kind::recording; },
                          16000ms));
    ASSERT_EQ(recorder().stateKind(), ZaveRecorder::Kind::recording)
        << "the take ended by itself: " << recorder().status().toStdString();
    // The test server's sine source hands its audio over in bursts of about two seconds, so
    // the recorder's count can pass ten seconds by most of a burst at once.
    const double shown = recorder().elapsed();
    session->recorder()->stop(std::nullopt);
    testsupport::await(session->recorder()->untilFinished());
    pump(50ms);
    ASSERT_FALSE(session->recordings().empty()) << recorder().status().toStdString();
    const QString url = testsupport::await(session->recordingURL(session->recordings().front().id));
    auto reader = batterlo::AudioFileReader::open(url);
    const double rate = reader.info().sampleRate;
    std::vector<float> take;
    std::vector<std::vector<float>> planes(std::size_t(reader.info().channelCount), std::vector<float>(4096));
    std::vector<float*> pointers;
    for (auto& p : planes)
        pointers.push_back(p.data());
    for (;;) {
        const auto got = reader.readFrames(pointers.data(), 4096);
        take.insert(take.end(), planes[0].begin(), planes[0].begin() + std::ptrdiff_t(got));
        if (got < 4096)
            break;
    }
    const double seconds = double(take.size()) / rate;
    EXPECT_GE(seconds, 10.0);
    EXPECT_NEAR(seconds, shown, 0.5) << "the take holds what the recorder counted";
    EXPECT_LE(shown, 12.5) << "no more than one of the source's bursts past ten seconds";
    // Every tenth of a second carries the sine: no stretch of the take is silent.
    const auto tenth = std::size_t(rate / 10);
    for (std::size_t at = 0; at + tenth <= take.size(); at += tenth) {
        double sum = 0;
        for (std::size_t i = at; i < at + tenth; ++i)
            sum += double(take[i]) * double(take[i]);
        EXPECT_GT(std::sqrt(sum / double(tenth)), 0.01) << "silence at " << double(at) / rate << " s";
    }
}

// Compressed files made by the test, imported (which inspects them) and played in Audio & stems
// through the server: each sounds at the speakers and plays to its end.
TEST_F(SoundServer, CompressedFilesPlayToTheirEnd) {
    const int rate = 44100;
    const encodedaudio::Channels tone = encodedaudio::stereoTone(rate, 1.5, 330, 0.3f, 1.0f);
    int played = 0;
    for (const encodedaudio::Kind& kind : encodedaudio::kinds()) {
        const QString extension = QString::fromLatin1(kind.extension);
        if (extension != QLatin1String("mp3") && extension != QLatin1String("m4a") && extension != QLatin1String("ogg"))
            continue;
        SCOPED_TRACE(kind.name);
        ++played;
        const QString picked = tmp.path() + QStringLiteral("/song.") + extension;
        encodedaudio::write(kind, picked, tone, rate);
        session->importAudio({picked});
        ASSERT_TRUE(pumpUntil([&] { return !session->isImportingAudio(); }, 10000ms));
        const ZaveAudioItem item = session->audioLibrary().items.back();
        ASSERT_TRUE(item.info) << item.inspectionError.value_or(QString()).toStdString();
        session->newAudioProject(item.id);
        const QUuid project = *session->audioLibrary().selectedProjectID;
        ZaveStemPlayer* player = session->stemPlayer()->player();
        ASSERT_NE(player, nullptr);
        QStringList statuses;
        auto watching = QObject::connect(player, &ZaveStemPlayer::statusChanged, [&] { statuses << player->status(); });

        const auto pressed = Steady::now();
        testsupport::await(session->playAudioProject(project, std::nullopt));
        std::optional<Steady::time_point> heard;
        EXPECT_TRUE(pumpUntil([&] { return (heard = monitor->firstSoundAfter(pressed)).has_value(); }, 3000ms))
            << "nothing reached the speakers";
        EXPECT_TRUE(pumpUntil([&] { return !session->stemPlayer()->isPlaying(); }, 8000ms)) << "it never ended";
        QObject::disconnect(watching);
        EXPECT_NEAR(player->position(), item.info->length(), 1e-6) << "it played to its end";
        EXPECT_EQ(session->stemPlayer()->status(), QStringLiteral("Audio stopped"));
        for (const QString& status : statuses)
            EXPECT_FALSE(status.startsWith(QStringLiteral("Audio unavailable"))) << status.toStdString();
    }
    EXPECT_EQ(played, 3) << "an MP3, an M4A and an Ogg file";
}
