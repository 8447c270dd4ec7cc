/*
 * Drives the audio session and its devices without needing sound hardware, by passing in small
 * backends that count reads, refuse to start or lose their output. A session asks its backend for
 * the default route and then for an output, and the output calls a Recorder for its blocks. Most
 * tests run on a virtual clock, where advancing the time makes the due blocks happen, so counts
 * and times can be compared exactly. One null device test uses the system clock and a real thread,
 * and the last two tests call the PortAudio backend directly. A recorder must outlive the device
 * that calls it.
 */
#include "support/TestSupport.h"

#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Platform/NullAudioDevice.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryFile>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include <unistd.h>

using namespace std::chrono_literals;
using platform::AudioBlockTime;
using platform::AudioSession;
using platform::NullAudioDevice;

namespace {

// Records the time of every block and writes a ramp, so a test can see what the device asked.
class Recorder final : public platform::AudioIOCallback {
public:
    // Called by the device for each block, on the device's own thread when it runs on the system
    // clock. It ignores the input and fills each output channel with the constant 0.5.
    void process(const AudioBlockTime& time, const float* const*, int, float* const* output, int channels,
                 int frames) noexcept override {
        // Stores a time only while reserved room is left, so the vector never allocates inside the
        // audio callback. Later blocks are still counted.
        if (times.size() < times.capacity())
            times.push_back(time);
        for (int c = 0; c < channels; ++c)
            std::fill(output[c], output[c] + frames, 0.5f);
        // Atomic because a test may read the count while the device is running. times and
        // lastFrames are plain, so with a real thread they may be read only after stop().
        blocks.fetch_add(1);
        lastFrames = frames;
    }
    // The room is reserved when the recorder is made, before a stream can call it. 100000 blocks
    // of 5 ms would be 500 seconds.
    std::vector<AudioBlockTime> times = [] {
        std::vector<AudioBlockTime> v;
        v.reserve(100000);
        return v;
    }();
    std::atomic<int> blocks{0};
    int lastFrames = 0;
};

// Turns a clock duration into seconds as a double, the form in which hostSeconds is given.
double seconds(common::Clock::Duration d) { return std::chrono::duration<double>(d).count(); }

// A backend whose one output is hardware that will not start.
class RefusingBackend final : public platform::AudioBackend {
public:
    explicit RefusingBackend(common::Clock& clock) : m_clock(clock) {}
    // Describes a hardware route with a device number far beyond what a machine has. The session
    // therefore tries to open it and meets the refusal only when the stream starts.
    platform::AudioOutputRoute defaultOutput(bool) override {
        platform::AudioOutputRoute route;
        route.name = QStringLiteral("Test card");
        route.sampleRate = 44100;
        route.isNull = false;
        route.device = 9999;
        return route;
    }
    std::unique_ptr<platform::AudioDevice> makeOutput(const platform::AudioOutputRoute& route,
                                                      const platform::AudioStreamFormat& format) override {
        return m_portAudio->makeOutput(route, format);
    }
    bool isAvailable() const override { return true; }

private:
    // Declared before m_portAudio, whose initializer uses it; members are initialized in the order
    // of their declaration.
    common::Clock& m_clock;
    // PortAudio's own refusal of a device number it does not have.
    std::unique_ptr<platform::AudioBackend> m_portAudio = platform::makePortAudioBackend(m_clock);
};

// A machine without an output, counting how often the session reads its devices.
class CountingBackend final : public platform::AudioBackend {
public:
    // The counter belongs to the test, not to the backend, because the session takes ownership of
    // the backend. It must outlive the session.
    explicit CountingBackend(common::Clock& clock, std::atomic<int>& reads) : m_clock(clock), m_reads(reads) {}
    // Each call counts as one reading of the devices. The problem text set here is what the
    // session is expected to publish.
    platform::AudioOutputRoute defaultOutput(bool) override {
        m_reads.fetch_add(1);
        platform::AudioOutputRoute route;
        route.name = QStringLiteral("No output");
        route.sampleRate = 48000;
        route.problem = QStringLiteral("No audio output device was found.");
        return route;
    }
    std::unique_ptr<platform::AudioDevice> makeOutput(const platform::AudioOutputRoute&,
                                                      const platform::AudioStreamFormat& format) override {
        return std::make_unique<NullAudioDevice>(format, m_clock);
    }
    bool isAvailable() const override { return true; }

private:
    common::Clock& m_clock;
    std::atomic<int>& m_reads;
};

} // namespace

// A session that starts on first use reads no device until a call needs the route (or it is
// started); asking why nothing is heard does not start it. Starting reads the devices once and
// publishes the problem.
TEST(AudioSession, ASessionStartedOnFirstUseReadsTheDevicesOnlyWhenNeeded) {
    // Each entry is a call that has to start the session by itself. Every one gets a new session,
    // so an earlier use cannot hide one that fails to start it.
    const std::vector<std::pair<const char*, std::function<void(AudioSession&)>>> firstUses = {
        {"start", [](AudioSession& s) { s.start(); }},
        {"sampleRate", [](AudioSession& s) { EXPECT_EQ(s.sampleRate(), 48000); }},
        {"currentRoute", [](AudioSession& s) { EXPECT_TRUE(s.currentRoute().isNull); }},
        {"setActive", [](AudioSession& s) { s.setActive(true); }},
        {"startOutput",
         [](AudioSession& s) {
             Recorder recorder;
             // The returned device is a temporary that goes at the end of this statement, while
             // the recorder it calls still exists.
             EXPECT_TRUE(s.startOutput(48000, 2, &recorder)->isNull());
         }},
        {"currentInput", [](AudioSession& s) { s.currentInput(); }},
    };
    for (const auto& [name, use] : firstUses) {
        SCOPED_TRACE(name);
        common::VirtualClock clock;
        std::atomic<int> reads{0};
        AudioSession session(std::make_unique<CountingBackend>(clock, reads), clock, nullptr,
                             AudioSession::Start::onFirstUse);
        QSignalSpy problem(&session, &AudioSession::outputProblemChanged);
        // Switching off a session that never started, and asking for its problem, must not count
        // as a first use: the number of reads stays at zero.
        session.setActive(false);
        EXPECT_EQ(session.outputProblem(), QString());
        EXPECT_EQ(reads.load(), 0);
        use(session);
        // At least one, because a use may read the devices again for its own work after starting
        // the session. What must not grow is the count after the first use, checked below.
        EXPECT_GE(reads.load(), 1);
        EXPECT_EQ(session.outputProblem(), QStringLiteral("No audio output device was found."));
        EXPECT_EQ(problem.count(), 1);
        const int afterFirstUse = reads.load();
        session.start();
        EXPECT_EQ(session.sampleRate(), 48000);
        EXPECT_EQ(reads.load(), afterFirstUse) << "started once";
    }
    // Made to start now, it has read the devices before anything asks.
    common::VirtualClock clock;
    std::atomic<int> reads{0};
    AudioSession session(std::make_unique<CountingBackend>(clock, reads), clock);
    // Without the onFirstUse argument the constructor itself starts the session, with exactly one
    // read.
    EXPECT_EQ(reads.load(), 1);
    EXPECT_EQ(session.outputProblem(), QStringLiteral("No audio output device was found."));
}

TEST(NullAudioDevice, KeepsTheOutputsCadenceOnVirtualTime) {
    common::VirtualClock clock;
    // Moves the clock on first, so a device that counted its host times from zero instead of from
    // the clock would fail.
    clock.advance(123ms);
    // 240 frames at 48000 a second make blocks of 5 ms.
    NullAudioDevice device({48000, 2, 0, 240}, clock);
    Recorder recorder;
    const double begin = seconds(clock.uptime());
    device.start(&recorder);
    clock.advance(10s);
    device.stop();

    ASSERT_EQ(recorder.times.size(), 2001u); // blocks due at 0, 5 ms, … 10 s
    for (std::size_t i = 0; i < recorder.times.size(); ++i) {
        // Sample times count frames from the start of the stream. Block 3 has sample time 720 and
        // is heard at begin + 0.015 + 0.010, which is 25 ms after the start.
        ASSERT_EQ(recorder.times[i].sampleTime, std::int64_t(i) * 240);
        // Each block leaves the output two blocks after it is rendered.
        ASSERT_NEAR(recorder.times[i].hostSeconds, begin + 0.005 * double(i) + 0.010, 1e-9) << i;
    }
    EXPECT_EQ(recorder.lastFrames, 240);
    EXPECT_EQ(device.lateBlocks(), 0u);
    EXPECT_EQ(device.renderedBlocks(), 2001u);
    // Stopped: time passes without callbacks.
    clock.advance(1s);
    EXPECT_EQ(recorder.blocks.load(), 2001);
}

TEST(NullAudioDevice, RunsOnItsOwnThreadOnTheSystemClock) {
    // 480 frames at 48000 a second give a block every 10 ms, now in real time.
    NullAudioDevice device({48000, 1, 0, 480}, common::Clock::shared());
    Recorder recorder;
    device.start(&recorder);
    // Waits for five blocks but gives up after 500 sleeps of 10 ms, about 5 seconds, so a device
    // that never calls back fails the test instead of hanging it.
    for (int i = 0; i < 500 && recorder.blocks.load() < 5; ++i)
        std::this_thread::sleep_for(10ms);
    device.stop();
    const int blocks = recorder.blocks.load();
    EXPECT_GE(blocks, 5);
    // Three block lengths pass after stop(), so a thread that was still running would show in the
    // count.
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(recorder.blocks.load(), blocks);
    // The block times must be on the scale of the clock's uptime. Another scale, such as one
    // starting at zero with the stream, would normally be far off.
    EXPECT_GT(recorder.times.back().hostSeconds, seconds(common::Clock::shared().uptime()) - 5.0);
}

TEST(NullAudioDevice, AFailureStopsTheStreamAndIsReportedOnce) {
    common::VirtualClock clock;
    NullAudioDevice device({48000, 2, 0, 240}, clock);
    Recorder recorder;
    QStringList reasons;
    // Set before the stream starts, so no failure can come before the handler is there.
    device.setFailureHandler([&](const QString& reason) { reasons << reason; });
    device.start(&recorder);
    clock.advance(50ms);
    device.fail(QStringLiteral("gone"));
    const int blocks = recorder.blocks.load();
    // Ten more blocks would be due in this time, and none may arrive once the device has failed.
    clock.advance(50ms);
    EXPECT_EQ(recorder.blocks.load(), blocks);
    EXPECT_FALSE(device.isRunning());
    EXPECT_EQ(reasons, QStringList{QStringLiteral("gone")});
}

TEST(AudioSession, FallsBackToTheNullDeviceWhenTheHardwareWillNotStart) {
    common::VirtualClock clock;
    AudioSession session(std::make_unique<RefusingBackend>(clock), clock);
    QSignalSpy problem(&session, &AudioSession::outputProblemChanged);
    // The session reports the rate of the route even though that hardware will not start. The
    // replacement below keeps 44100 too, so a caller that prepared for this rate need not change.
    EXPECT_EQ(session.sampleRate(), 44100);
    Recorder recorder;
    // The refusal does not reach the caller: the session returns a running null device and puts
    // the reason in outputProblem.
    auto device = session.startOutput(44100, 2, &recorder);
    ASSERT_TRUE(device);
    EXPECT_TRUE(device->isNull());
    EXPECT_TRUE(device->isRunning());
    EXPECT_EQ(device->format().sampleRate, 44100);
    EXPECT_TRUE(session.outputProblem().startsWith(QStringLiteral("The audio output \"Test card\"")))
        << session.outputProblem().toStdString();
    EXPECT_EQ(problem.count(), 1);
    // The fallback has to call the recorder as time passes; reporting that it runs is not enough.
    clock.advance(100ms);
    EXPECT_GT(recorder.blocks.load(), 0);
}

TEST(AudioSession, NoHardwareMeansTheNullRouteWithoutFailing) {
    common::VirtualClock clock;
    AudioSession session(std::make_unique<platform::NullAudioBackend>(48000, clock), clock);
    session.setCategory(AudioSession::Category::playback);
    session.setPreferredIOBufferDuration(0.005);
    // A length below zero leaves the earlier 0.005 in place, as the check below shows.
    session.setPreferredIOBufferDuration(-1); // ignored
    session.setActive(true);
    EXPECT_TRUE(session.isActive());
    EXPECT_EQ(session.category(), AudioSession::Category::playback);
    EXPECT_EQ(session.preferredIOBufferDuration(), 0.005);
    EXPECT_EQ(session.sampleRate(), 48000);
    Recorder recorder;
    auto device = session.startOutput(48000, 2, &recorder);
    EXPECT_TRUE(device->isNull());
    // The preferred buffer length sets the block size: 0.005 s at 48000 a second is 240 frames.
    EXPECT_EQ(device->format().blockFrames, 240);
    session.setActive(false, true);
    EXPECT_FALSE(session.isActive());
}

TEST(AudioSession, AFailedOutputIsReplacedAndPostedAsARouteChange) {
    common::VirtualClock clock;
    AudioSession session(std::make_unique<platform::NullAudioBackend>(48000, clock), clock);
    QSignalSpy routes(&session, &AudioSession::routeChanged);
    Recorder recorder;
    // The text given here is published as the output problem, and the route change is posted once,
    // with the old device as its reason.
    auto device = session.replaceFailedOutput(48000, 2, &recorder, QStringLiteral("The audio output stopped working."));
    EXPECT_TRUE(device->isRunning());
    EXPECT_EQ(session.outputProblem(), QStringLiteral("The audio output stopped working."));
    // An ASSERT, because the next line reads the first signal and there may be none.
    ASSERT_EQ(routes.count(), 1);
    EXPECT_EQ(routes[0][0].value<AudioSession::RouteChangeReason>(), AudioSession::RouteChangeReason::oldDeviceUnavailable);
    EXPECT_TRUE(session.currentRoute().isNull);
}

namespace {

// Hardware that starts unless told to refuse, counting the streams made and the rescans.
class ReopeningBackend final : public platform::AudioBackend {
public:
    explicit ReopeningBackend(common::Clock& clock) : m_clock(clock) {}
    // Counts only the calls that ask for a new reading of the device list. A session also asks for
    // the route without one, and those calls must not be mixed in.
    platform::AudioOutputRoute defaultOutput(bool rescan) override {
        rescans += rescan ? 1 : 0;
        platform::AudioOutputRoute route;
        route.name = QStringLiteral("Desk speakers");
        route.isNull = !present;
        route.device = present ? 1 : -1;
        route.problem = present ? QString() : QStringLiteral("No audio output device was found.");
        return route;
    }
    std::unique_ptr<platform::AudioDevice> makeOutput(const platform::AudioOutputRoute& route,
                                                      const platform::AudioStreamFormat& format) override {
        ++made;
        if (route.isNull)
            return std::make_unique<NullAudioDevice>(format, m_clock);
        // Thrown while the output is being made, unlike RefusingBackend, whose output is made and
        // then fails to start.
        if (refuse)
            throw platform::AudioDeviceError(QStringLiteral("The audio output could not start: busy"));
        return std::make_unique<NullAudioDevice>(format, m_clock);
    }
    bool isAvailable() const override { return true; }
    bool present = true;
    bool refuse = false;
    int made = 0;
    int rescans = 0;

private:
    common::Clock& m_clock;
};

} // namespace

TEST(AudioSession, ALostOutputIsReopenedOnTheDefaultDeviceAfterReadingTheDevicesAgain) {
    common::VirtualClock clock;
    // The session owns the backend from the next line on. The plain pointer is kept to set the
    // flags and read the counts, and is valid only while the session lives.
    auto* backend = new ReopeningBackend(clock);
    AudioSession session(std::unique_ptr<platform::AudioBackend>(backend), clock);
    QSignalSpy routes(&session, &AudioSession::routeChanged);
    Recorder recorder;
    // The count is taken after the session was made, so a rescan at start-up would not be mistaken
    // for one by reopenOutput.
    const int rescansBefore = backend->rescans;
    auto device = session.reopenOutput(48000, 2, &recorder);
    ASSERT_TRUE(device);
    EXPECT_TRUE(device->isRunning());
    EXPECT_EQ(backend->rescans, rescansBefore + 1) << "the device list is read again first";
    EXPECT_EQ(routes.count(), 0) << "nobody is told about a reopen that worked";
    EXPECT_TRUE(session.outputProblem().isEmpty());
    // The first output is released before the next attempts, so only one at a time can call the
    // recorder.
    device.reset();

    backend->refuse = true;
    // Unlike startOutput, reopenOutput does not fall back to the null device. It returns nothing
    // and posts no route change, so the caller can tell that the output is still lost.
    EXPECT_FALSE(session.reopenOutput(48000, 2, &recorder)) << "a device that will not start";
    backend->refuse = false;
    backend->present = false;
    EXPECT_FALSE(session.reopenOutput(48000, 2, &recorder)) << "no device at all";
    EXPECT_EQ(routes.count(), 0);
}

TEST(AudioSession, DeviceNodesComingAndGoingAreRouteChanges) {
    common::VirtualClock clock;
    AudioSession session(std::make_unique<platform::NullAudioBackend>(48000, clock), clock);
    QTemporaryDir dir;
    // A temporary folder takes the place of the system's device folder, so the test can add and
    // remove a node as if a card were plugged in and pulled out.
    session.watchDevices(dir.path());
    QSignalSpy routes(&session, &AudioSession::routeChanged);
    // The name has the form of an ALSA playback node. An empty file is enough, since the test is
    // about names coming and going.
    QFile card(dir.filePath(QStringLiteral("pcmC1D0p")));
    ASSERT_TRUE(card.open(QIODevice::WriteOnly));
    card.close();
    // File notices arrive in real time through the event loop, so the virtual clock cannot bring
    // them on. The wait gives up after 5 seconds.
    ASSERT_TRUE(routes.wait(5000));
    // Takes the last signal, because one change in the folder may be announced more than once.
    EXPECT_EQ(routes.last()[0].value<AudioSession::RouteChangeReason>(), AudioSession::RouteChangeReason::newDeviceAvailable);
    ASSERT_TRUE(QFile::remove(card.fileName()));
    ASSERT_TRUE(routes.wait(5000));
    EXPECT_EQ(routes.last()[0].value<AudioSession::RouteChangeReason>(), AudioSession::RouteChangeReason::oldDeviceUnavailable);
}

TEST(AudioSession, SleepingInterruptsAudio) {
    common::VirtualClock clock;
    AudioSession session(std::make_unique<platform::NullAudioBackend>(48000, clock), clock);
    session.watchForSleep();
    QSignalSpy interruptions(&session, &AudioSession::interruption);
    // Time that passes normally must not look like sleep, so nothing may be posted before the
    // suspension.
    clock.advance(5s);
    EXPECT_EQ(interruptions.count(), 0);
    clock.suspendFor(30s);
    // The clock has to run on after waking for the watch to notice the gap. Both signals are then
    // there, began before ended.
    clock.advance(2s);
    ASSERT_EQ(interruptions.count(), 2);
    EXPECT_EQ(interruptions[0][0].value<AudioSession::InterruptionType>(), AudioSession::InterruptionType::began);
    EXPECT_EQ(interruptions[1][0].value<AudioSession::InterruptionType>(), AudioSession::InterruptionType::ended);
}

// Reading the device list prints nothing: PortAudio's probe of a JACK server that does not run
// left six lines of JACK's on the console at every start and rescan.
TEST(PortAudioBackend, ReadingTheDevicesKeepsTheConsoleQuiet) {
    QTemporaryFile captured;
    ASSERT_TRUE(captured.open());
    // Empties the buffer first, so text printed earlier does not end up in the captured file.
    std::fflush(stderr);
    // Keeps the real error stream to put back afterwards. The switch is made on the descriptor
    // itself, because libraries write to it directly and a Qt message handler would not see that.
    const int saved = ::dup(STDERR_FILENO);
    ASSERT_GE(saved, 0);
    ::dup2(captured.handle(), STDERR_FILENO);
    {
        // The inner block destroys the backend while the capture is still on, so anything printed
        // as it closes is caught too.
        auto backend = platform::makePortAudioBackend();
        backend->defaultOutput(true);
        backend->defaultOutput(true);
        backend->isAvailable();
    }
    // Pushes buffered text into the file before the descriptor goes back to the console.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // The duplicated descriptor shares its position with the file, so what was printed has moved
    // it to the end. Without going back, readAll would find nothing.
    captured.seek(0);
    const QString printed = QString::fromUtf8(captured.readAll());
    // Looks only for JACK's name, in any case, so lines from other audio libraries on the machine
    // do not fail the test.
    EXPECT_FALSE(printed.contains(QStringLiteral("jack"), Qt::CaseInsensitive)) << printed.toStdString();
}

TEST(PortAudioBackend, ADeviceItDoesNotHaveRefusesToStart) {
    auto backend = platform::makePortAudioBackend();
    platform::AudioOutputRoute route;
    route.name = QStringLiteral("Missing");
    route.isNull = false;
    route.device = 9999;
    // Making the output works even for a missing device. The refusal comes from start(), which is
    // why the session has to handle a failure there as well.
    auto device = backend->makeOutput(route, {48000, 2, 0, 240});
    Recorder recorder;
    EXPECT_EQ(testsupport::outcome([&] { device->start(&recorder); }),
              QStringLiteral("The audio output \"Missing\" is no longer available."));
    EXPECT_FALSE(device->isRunning());
    // Whatever this machine has, the default route is usable: hardware, or the null route with a reason.
    const auto output = backend->defaultOutput(false);
    EXPECT_GT(output.sampleRate, 0);
    // The two must agree in both directions: a null route gives its reason, and a hardware route
    // has no problem text.
    EXPECT_EQ(output.isNull, !output.problem.isEmpty());
}
