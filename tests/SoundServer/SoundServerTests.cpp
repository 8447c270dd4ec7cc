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
#include "Veltrane/Platform/StreamLiveness.h"
#include "Veltrane/Recording/ZaveRecorder.h"
#include "Veltrane/Session/SessionRecording.h"
#include "Veltrane/Session/SessionTuner.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Store/ZaveStore.h"
#include "Veltrane/Tuner/ZaveTuner.h"

#include <QCoreApplication>
#include <QProcess>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <pulse/error.h>
#include <pulse/simple.h>

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <mutex>
#include <numbers>
#include <string>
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

// What the speakers play: the null sink's monitor, recorded from the moment it is made. Each
// sample's time is its position in the recording: sample i sounded at origin + i / rate, the
// origin being the earliest any read allows (a read that returns late, on a busy machine, only
// says its samples were there by then). The reading thread never waits on the tests: it writes
// into room made beforehand and publishes how far it got; it asks for real-time priority where
// the process may have it, and the server holds up to 20 s for it besides.
class SpeakerMonitor {
public:
    SpeakerMonitor() : m_samples(std::size_t(kSeconds * kRate)) {
        std::promise<QString> opened;
        auto result = opened.get_future();
        m_thread = std::thread([this, opened = std::move(opened)]() mutable { run(opened); });
        m_error = result.get();
    }
    ~SpeakerMonitor() {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
        if (m_stream)
            pa_simple_free(m_stream);
    }

    bool ok() const { return m_stream != nullptr; }
    const QString& error() const { return m_error; }

    // A null sink left idle sleeps up to two seconds before it serves a new stream (a sound
    // card's sink wakes at once): the tests start once the monitor has kept pace with the clock
    // for a tenth of a second, so that what they time is the app's start, not the sink's.
    bool waitUntilSteady(std::chrono::milliseconds limit) const {
        const auto end = Steady::now() + limit;
        std::size_t mark = 0;
        Steady::time_point markedAt{};
        while (Steady::now() < end) {
            const std::size_t count = recorded();
            const auto now = Steady::now();
            if (mark == 0 || count < mark) {
                mark = count;
                markedAt = now;
            } else if (now - markedAt >= 100ms) {
                // Pace within a block of the clock: the sink serves as it would with a card.
                if (double(count - mark) >= (secondsBetween(markedAt, now) - 0.01) * kRate && count > 0)
                    return true;
                mark = count;
                markedAt = now;
            }
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    // Samples recorded so far.
    std::size_t recorded() const { return m_count.load(std::memory_order_acquire); }
    // The position of a steady-clock time in the recording (may lie beyond what is recorded).
    std::size_t indexAt(Steady::time_point t) const {
        const double at = std::chrono::duration<double>(t.time_since_epoch()).count() - origin();
        return at <= 0 ? 0 : std::size_t(at * kRate);
    }
    Steady::time_point timeOf(std::size_t index) const {
        return Steady::time_point(std::chrono::duration_cast<Steady::duration>(
            std::chrono::duration<double>(origin() + double(index) / kRate)));
    }
    // Samples the server dropped for the monitor (its reader starved past the server's
    // buffer): how far the recording fell behind the clock for good, as of the latest reads.
    double lostSeconds() const {
        std::lock_guard lock(m_readsLock);
        return m_lost;
    }

    // The position of the first sound at or after `from`, if any came.
    std::optional<std::size_t> firstSoundFrom(std::size_t from) const {
        const std::size_t n = recorded();
        for (std::size_t i = from; i < n; ++i)
            if (std::abs(m_samples[i]) > kAudible)
                return i;
        return std::nullopt;
    }
    std::optional<Steady::time_point> firstSoundAfter(Steady::time_point from) const {
        if (const auto at = firstSoundFrom(indexAt(from)))
            return timeOf(*at);
        return std::nullopt;
    }
    // The first position from `from` after which the speakers stay silent for `quiet`.
    std::optional<std::size_t> silentFrom(std::size_t from, double quiet) const {
        const std::size_t n = recorded();
        const auto need = std::size_t(quiet * kRate);
        std::size_t run = 0;
        for (std::size_t i = from; i < n; ++i) {
            run = std::abs(m_samples[i]) > kAudible ? 0 : run + 1;
            if (run >= need)
                return i + 1 - need;
        }
        return std::nullopt;
    }
    std::optional<Steady::time_point> silentAfter(Steady::time_point from, double quiet) const {
        if (const auto at = silentFrom(indexAt(from), quiet))
            return timeOf(*at);
        return std::nullopt;
    }
    // The samples recorded between two positions (as far as recorded).
    std::vector<float> slice(std::size_t from, std::size_t to) const {
        const std::size_t n = recorded();
        from = std::min(from, n);
        to = std::clamp(to, from, n);
        return {m_samples.begin() + std::ptrdiff_t(from), m_samples.begin() + std::ptrdiff_t(to)};
    }
    std::vector<float> between(Steady::time_point from, Steady::time_point to) const {
        return slice(indexAt(from), indexAt(to));
    }

private:
    static constexpr std::size_t kChunk = 240; // 5 ms
    static constexpr double kSeconds = 150;     // room for the longest test

    double origin() const { return m_origin.load(std::memory_order_acquire); }

    void run(std::promise<QString>& opened) {
        // Real-time priority where allowed, before the stream is made, so that the client
        // library's own thread has it too; where not, the server's buffer covers a late read.
        sched_param priority{};
        priority.sched_priority = std::max(1, sched_get_priority_min(SCHED_FIFO));
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority);
        pa_sample_spec format{PA_SAMPLE_FLOAT32LE, std::uint32_t(kRate), 1};
        pa_buffer_attr attr{};
        attr.maxlength = std::uint32_t(-1);
        attr.fragsize = std::uint32_t(kChunk * sizeof(float));
        int error = 0;
        m_stream = pa_simple_new(nullptr, "veltrane-tests", PA_STREAM_RECORD, "speakers.monitor", "speakers",
                                 &format, nullptr, &attr, &error);
        opened.set_value(m_stream ? QString() : QString::fromUtf8(pa_strerror(error)));
        if (!m_stream)
            return;
        std::vector<double> recent; // behind-the-clock of the latest reads
        recent.reserve(64);
        while (!m_stop.load()) {
            const std::size_t count = m_count.load(std::memory_order_relaxed);
            if (count + kChunk > m_samples.size())
                return;
            int error = 0;
            if (pa_simple_read(m_stream, m_samples.data() + count, kChunk * sizeof(float), &error) < 0)
                return;
            const double now = std::chrono::duration<double>(Steady::now().time_since_epoch()).count();
            const std::size_t total = count + kChunk;
            const double start = now - double(total) / kRate;
            if (count == 0 || start < m_origin.load(std::memory_order_relaxed))
                m_origin.store(start, std::memory_order_release);
            m_count.store(total, std::memory_order_release);
            // A read that returns at once after others is caught up; what it still lags by
            // was lost, not waiting.
            recent.push_back(start - m_origin.load(std::memory_order_relaxed));
            if (recent.size() == 64) {
                const double lag = *std::min_element(recent.begin(), recent.end());
                recent.clear();
                std::lock_guard lock(m_readsLock);
                m_lost = std::max(m_lost, lag - 0.05);
            }
        }
    }

    pa_simple* m_stream = nullptr;
    QString m_error;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::vector<float> m_samples;
    std::atomic<std::size_t> m_count{0};
    std::atomic<double> m_origin{0};
    mutable std::mutex m_readsLock;
    double m_lost = 0;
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

// Where sounds begin in a stretch of speaker audio, sustained ones too (a piano's chord rings
// into the next): where the 5 ms envelope, above an eighth of the stretch's peak, more than
// doubles the quietest of the 40 ms before it. Seconds from the stretch's start.
std::vector<double> onsets(const std::vector<float>& samples) {
    const std::size_t window = std::size_t(0.005 * kRate);
    std::vector<float> envelope;
    for (std::size_t at = 0; at + window <= samples.size(); at += window) {
        float peak = 0;
        for (std::size_t i = at; i < at + window; ++i)
            peak = std::max(peak, std::abs(samples[i]));
        envelope.push_back(peak);
    }
    const float loudest = envelope.empty() ? 0 : *std::max_element(envelope.begin(), envelope.end());
    std::vector<double> out;
    double last = -1;
    for (std::size_t i = 0; i < envelope.size(); ++i) {
        float before = envelope[i];
        for (std::size_t j = i >= 8 ? i - 8 : 0; j < i; ++j)
            before = std::min(before, envelope[j]);
        const double t = double(i * window) / kRate;
        if (envelope[i] > loudest / 8 && envelope[i] > 2 * before && t - last >= 0.06) {
            out.push_back(t);
            last = t;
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
            EXPECT_LE(secondsBetween(pressed, *heard), 0.5) << "the first sound came late";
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

namespace {

// The players a press can start, as the person starts them, and what each sounds on every beat:
// the groove a hit exactly on it; the progression's keys and the strum section (drums muted)
// something that begins within each beat.
struct Player {
    const char* name;
    std::function<void(ZaveSession&)> prepare; // once, before the presses
    std::function<void(ZaveSession&)> press;
    bool onTheBeat;
};
const Player kPlayers[] = {
    {"groove", [](ZaveSession&) {}, [](ZaveSession& s) { s.play(true); }, true},
    {"progression", [](ZaveSession&) {}, [](ZaveSession& s) { s.playStandalone(ZaveSession::StandaloneSound::keys); },
     false},
    {"strum section",
     [](ZaveSession& s) {
         s.chooseFullMix();
         s.enableLayer(QStringLiteral("Strum"));
         s.toggleLayer(QStringLiteral("Drums"), &VTAudioLayer::muted);
     },
     [](ZaveSession& s) { s.play(true); }, false},
};

// What is wrong with a stretch of `beats` beats at 120 BPM from its first sound: a beat that
// brings no sound, or (for the groove) a hit off the beat. A hit off by a block or more is a
// block lost on the way, told apart by who could have lost it: the app, which counts every
// block its device reported dropped, or the monitor, which knows what the server dropped for
// it. Empty when every beat is there.
std::vector<std::string> beatProblems(const std::vector<float>& played, int beats, bool onTheBeat,
                                      std::uint64_t appDropped, double monitorLost) {
    std::vector<std::string> problems;
    const auto say = [&](const std::string& what) {
        std::string who = monitorLost > 0 ? " (the monitor lost " + std::to_string(monitorLost) + " s)"
                          : appDropped > 0 ? " (the app reported " + std::to_string(appDropped) + " dropped blocks)"
                                           : " (a block lost that the app did not report)";
        problems.push_back(what + who);
    };
    const auto starts = onsets(played);
    for (int beat = 0; beat < beats; ++beat) {
        const double from = 0.5 * beat - 0.01, to = 0.5 * (beat + 1) - 0.01;
        if (std::none_of(starts.begin(), starts.end(), [&](double t) { return t >= from && t < to; }))
            say("beat " + std::to_string(beat + 1) + " brought no sound");
    }
    if (!onTheBeat)
        return problems;
    const auto hits = mainHits(played);
    if (hits.size() != std::size_t(beats))
        say(std::to_string(hits.size()) + " hits for " + std::to_string(beats) + " beats");
    for (std::size_t i = 1; i < hits.size(); ++i)
        if (std::abs(hits[i] - hits[i - 1] - 0.5) > 0.003)
            say("hit " + std::to_string(i + 1) + " at " + std::to_string(hits[i]) + " s, off the beat");
    return problems;
}

// Busy loops on twice as many processes as the machine has cores, for as long as it lives: a
// machine as loaded as a shared CI runner at its worst.
class BusyMachine {
public:
    BusyMachine() {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < 2 * cores; ++i) {
            const pid_t child = fork();
            if (child == 0) {
                for (volatile std::uint64_t n = 0;;)
                    n = n + 1;
            }
            if (child > 0)
                m_children.push_back(child);
        }
    }
    ~BusyMachine() {
        for (pid_t child : m_children)
            kill(child, SIGKILL);
        for (pid_t child : m_children)
            waitpid(child, nullptr, 0);
    }
    std::size_t size() const { return m_children.size(); }

private:
    std::vector<pid_t> m_children;
};

std::uint64_t appDroppedBlocks(ZaveSession& session) {
    auto* graph = session.audioEngine() ? session.audioEngine()->graph() : nullptr;
    return graph ? graph->engine->lateBlocks() : 0;
}

} // namespace

// Thirty presses in a row, each held for three seconds, ten each of the groove, the
// progression and the strum section: every beat of every press reaches the speakers, not only
// the first (a stream the server keeps making anew sounds its first block and no more). One
// groove press loses a block on purpose, unreported: the check must find it.
TEST_F(SoundServer, ThirtyPressesHeldThreeSecondsEachSoundEveryBeat) {
    warmUpAsTheAppDoes();
    constexpr int presses = 30, beats = 6;
    constexpr int planted = 6; // a groove press
    double slowest = 0;
    for (int press = 1; press <= presses; ++press) {
        // Ten presses of each player in turn.
        const Player& player = kPlayers[(press - 1) / (presses / 3)];
        if ((press - 1) % (presses / 3) == 0)
            player.prepare(*session);
        SCOPED_TRACE(std::string(player.name) + ", press " + std::to_string(press));
        const auto pressed = Steady::now();
        player.press(*session);
        std::optional<Steady::time_point> heard;
        pumpUntil([&] { return (heard = monitor->firstSoundAfter(pressed)).has_value(); }, 1000ms);
        if (!heard) {
            ADD_FAILURE() << "no sound within 1 s";
            session->stop();
            pump(300ms);
            continue;
        }
        EXPECT_LE(secondsBetween(pressed, *heard), 0.5) << "the first sound came late";
        slowest = std::max(slowest, secondsBetween(pressed, *heard));
        const std::size_t from = monitor->indexAt(*heard) - std::size_t(0.005 * kRate);
        const std::size_t to = from + std::size_t(beats * 0.5 * kRate);
        if (press == planted) {
            pump(1200ms);
            platform::dropOutputBlockForTesting();
        }
        pumpUntil([&] { return monitor->recorded() >= to; }, 6000ms);
        const bool running = session->core().transport.isRunning;
        const auto message = session->audioEngine()->message();
        const std::uint64_t dropped = appDroppedBlocks(*session);
        session->stop();
        const auto problems =
            beatProblems(monitor->slice(from, to), beats, player.onTheBeat, dropped, monitor->lostSeconds());
        if (press == planted) {
            ASSERT_FALSE(problems.empty()) << "a block was lost and nothing was found";
            EXPECT_NE(problems.front().find("the app did not report"), std::string::npos) << problems.front();
        } else {
            for (const auto& problem : problems)
                ADD_FAILURE() << problem;
        }
        EXPECT_TRUE(running) << "it stopped by itself";
        EXPECT_FALSE(message) << message.value_or(QString()).toStdString();
        EXPECT_TRUE(pumpUntil([&] { return monitor->silentFrom(to, 0.05).has_value(); }, 1000ms))
            << "it kept sounding after Stop";
    }
    RecordProperty("slowestPressToSoundMs", int(std::lround(1000 * slowest)));
}

// Twenty seconds beside a machine loaded with twice as many busy processes as it has cores:
// every beat arrives on time (a stream that drops even one block shifts every later hit by it).
// The speakers are timed by their samples' places, so a busy monitor cannot fail it.
TEST_F(SoundServer, ATwentySecondPlayOnABusyMachineHasEveryBeat) {
    warmUpAsTheAppDoes();
    constexpr int beats = 40;
    BusyMachine load;
    ASSERT_GE(load.size(), 2u);
    const auto [pressed, heard] = pressPlay(3000ms);
    ASSERT_TRUE(heard) << "nothing reached the speakers within 3 s";
    const std::size_t from = monitor->indexAt(*heard) - std::size_t(0.005 * kRate);
    const std::size_t to = from + std::size_t(beats * 0.5 * kRate);
    EXPECT_TRUE(pumpUntil([&] { return monitor->recorded() >= to + std::size_t(0.3 * kRate); }, 30000ms));
    EXPECT_TRUE(session->core().transport.isRunning) << "it stopped by itself";
    EXPECT_FALSE(session->audioEngine()->message());
    const std::uint64_t dropped = appDroppedBlocks(*session);
    RecordProperty("appDroppedBlocks", int(dropped));
    for (const auto& problem : beatProblems(monitor->slice(from, to), beats, true, dropped, monitor->lostSeconds()))
        ADD_FAILURE() << problem;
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

// The sink suspended a second into a play: the stream stops playing, and the rail says so within
// the judged interval (the stream's allowed silence, then the one reopen's start and its own).
// Last of the suite: the tuner test read the sine source a few cents flat right after it.
TEST_F(SoundServer, ASuspendedSinkIsSaidOnTheRailWithinTheJudgedInterval) {
    warmUpAsTheAppDoes();
    const auto [pressed, heard] = pressPlay(3000ms);
    ASSERT_TRUE(heard);
    pump(1000ms);
    ASSERT_TRUE(session->audioMessage().isEmpty()) << session->audioMessage().toStdString();
    ASSERT_EQ(QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("suspend-sink"), QStringLiteral("speakers"),
                                                          QStringLiteral("1")}),
              0);
    const auto suspended = Steady::now();
    using platform::StreamLiveness;
    const auto judged = StreamLiveness::deviceSilence + StreamLiveness::startGrace + StreamLiveness::deviceSilence;
    const bool stopped = pumpUntil([&] { return !session->core().transport.isRunning; },
                                std::chrono::duration_cast<std::chrono::milliseconds>(judged) + 500ms);
    const double after = secondsBetween(suspended, Steady::now());
    const QString message = session->audioMessage();
    QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("suspend-sink"), QStringLiteral("speakers"),
                                                QStringLiteral("0")});
    ASSERT_TRUE(stopped) << "still \"playing\" " << after << " s after the sink was suspended";
    RecordProperty("suspendToRailMs", int(std::lround(1000 * after)));
    EXPECT_EQ(message, QStringLiteral("Audio device changed. Press Play when ready."));
    EXPECT_FALSE(audio.outputProblem().isEmpty()) << "the reason stays for the next Play";
}

// A stream that keeps calling back while its device runs dry block after block (as the sound
// server's stream made anew again and again): it is reopened once, and then the rail says so
// and the transport stops, within the judged interval (a second without playing, then the
// reopen's start); never "playing" over silence.
TEST_F(SoundServer, AStreamThatKeepsRunningDryIsSaidOnTheRailWithinTheJudgedInterval) {
    warmUpAsTheAppDoes();
    const auto [pressed, heard] = pressPlay(3000ms);
    ASSERT_TRUE(heard);
    pump(1000ms);
    platform::runOutputsDryForTesting(true);
    const auto dry = Steady::now();
    using platform::StreamLiveness;
    const auto judged = StreamLiveness::playedSilence + StreamLiveness::startGrace + 500ms;
    const bool stopped = pumpUntil([&] { return !session->core().transport.isRunning; },
                                   std::chrono::duration_cast<std::chrono::milliseconds>(judged) + 500ms);
    const double after = secondsBetween(dry, Steady::now());
    platform::runOutputsDryForTesting(false);
    ASSERT_TRUE(stopped) << "still \"playing\" " << after << " s after the device began running dry";
    RecordProperty("dryToRailMs", int(std::lround(1000 * after)));
    EXPECT_EQ(session->audioMessage(), QStringLiteral("Audio device changed. Press Play when ready."));
    EXPECT_TRUE(audio.outputProblem().contains(QStringLiteral("not playing"))) << audio.outputProblem().toStdString();
}
