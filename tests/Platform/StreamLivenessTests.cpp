// The fair judgement of a running stream: never lost while it starts, lost after a pause
// longer than it has shown it takes; and a device's failure report reaching the thread that
// owns the device.

#include "support/TestSupport.h"

#include "Veltrane/Platform/AudioDevice.h"
#include "Veltrane/Platform/StreamLiveness.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;
using platform::StreamLiveness;
using State = StreamLiveness::State;

namespace {

// Feeds a stream's callback times to the judgement and reads it at `at`.
State judgeAfter(std::vector<std::chrono::milliseconds> callbacks, std::chrono::milliseconds at,
                 std::chrono::milliseconds silence = std::chrono::duration_cast<std::chrono::milliseconds>(
                     StreamLiveness::deviceSilence)) {
    StreamLiveness liveness(0ms, silence);
    std::uint64_t count = 0;
    for (auto t : callbacks)
        liveness.judge(t, ++count);
    return liveness.judge(at, count);
}

// Callbacks every `every` from `from` up to `to`.
std::vector<std::chrono::milliseconds> steady(std::chrono::milliseconds from, std::chrono::milliseconds to,
                                              std::chrono::milliseconds every) {
    std::vector<std::chrono::milliseconds> out;
    for (auto t = from; t <= to; t += every)
        out.push_back(t);
    return out;
}

// One judgement: the stream's callback (or underrun) times, and what it is at `at`.
struct Case {
    const char* what;
    std::vector<std::chrono::milliseconds> times;
    std::chrono::milliseconds at;
    State expected;
};

// As judgeAfter, with the device running dry at each of `underruns`.
State judgeRunningDry(std::vector<std::chrono::milliseconds> callbacks, std::vector<std::chrono::milliseconds> underruns,
                      std::chrono::milliseconds at) {
    StreamLiveness liveness = StreamLiveness::forOutput(0ms);
    std::uint64_t count = 0, dry = 0;
    auto next = underruns.begin();
    for (auto t : callbacks) {
        while (next != underruns.end() && *next <= t) {
            ++dry;
            ++next;
        }
        liveness.judge(t, ++count, dry);
    }
    return liveness.judge(at, count, dry);
}

} // namespace

TEST(StreamLiveness, JudgesAStreamOnlyOnceItHasHadItsStart) {
    const Case cases[] = {
        {"no block yet, just inside the start", {}, 3999ms, State::starting},
        {"no block at the end of the start", {}, 4000ms, State::lost},
        {"three blocks then a server's start-up pause", {1ms, 2ms, 3ms}, 3900ms, State::starting},
        {"steady blocks, at the silence limit", steady(0ms, 5000ms, 5ms), 5300ms, State::running},
        {"steady blocks, one past the silence limit", steady(0ms, 5000ms, 5ms), 5301ms, State::lost},
        // A source that delivers in 2 s bursts may pause half as long again as its bursts.
        {"2 s bursts, at one and a half bursts", steady(0ms, 6000ms, 2000ms), 9000ms, State::running},
        {"2 s bursts, one past", steady(0ms, 6000ms, 2000ms), 9001ms, State::lost},
    };
    for (const auto& c : cases)
        EXPECT_EQ(judgeAfter(c.times, c.at), c.expected) << c.what;
}

TEST(StreamLiveness, APauseBeforeTheFirstBlockIsNotTakenForTheStreamsRhythm) {
    // Nothing for three seconds, then steady blocks: the stream is held to the device limit.
    auto callbacks = steady(3000ms, 6000ms, 5ms);
    EXPECT_EQ(judgeAfter(callbacks, 6300ms), State::running);
    EXPECT_EQ(judgeAfter(callbacks, 6301ms), State::lost);
}

// A stream that calls back but keeps running dry plays nothing: it is silent once started and
// a second past its last steady stretch; one that runs dry now and then still plays.
TEST(StreamLiveness, AStreamThatKeepsRunningDryIsSilent) {
    const Case cases[] = {
        {"dry every 100 ms from the first block, inside the start", steady(0ms, 6000ms, 100ms), 3999ms,
         State::starting},
        {"dry every 100 ms from the first block, at the end of the start", steady(0ms, 6000ms, 100ms), 4000ms,
         State::silent},
        {"dry every 150 ms from 5 s, at a second past the last steady block", steady(5000ms, 6000ms, 150ms), 5995ms,
         State::running},
        {"dry every 150 ms from 5 s, one past", steady(5000ms, 6000ms, 150ms), 5996ms, State::silent},
        {"dry every 250 ms: it plays between", steady(0ms, 6000ms, 250ms), 6000ms, State::running},
        {"dry once, long ago", {4500ms}, 6000ms, State::running},
    };
    for (const auto& c : cases)
        EXPECT_EQ(judgeRunningDry(steady(0ms, c.at, 5ms), c.times, c.at), c.expected) << c.what;
    // A stream that stopped calling back is lost, whatever it did before.
    EXPECT_EQ(judgeRunningDry(steady(0ms, 5000ms, 5ms), steady(4800ms, 5000ms, 100ms), 5301ms), State::lost);
}

// An output that has played steadily is past its start: silence then is judged at once, not
// after the rest of the start's grace; one that has not yet played keeps its grace.
TEST(StreamLiveness, AnOutputThatHasPlayedIsJudgedBeforeTheEndOfItsStart) {
    const Case cases[] = {
        {"played 1 s then stopped, at the silence limit", steady(0ms, 1000ms, 5ms), 1300ms, State::running},
        {"played 1 s then stopped, one past", steady(0ms, 1000ms, 5ms), 1301ms, State::lost},
        {"blocks for just under the steady stretch, then a pause", steady(0ms, 195ms, 5ms), 3999ms, State::starting},
        {"a server's first blocks at once, then its start-up pause", {1ms, 2ms, 3ms}, 3999ms, State::starting},
    };
    for (const auto& c : cases)
        EXPECT_EQ(judgeRunningDry(c.times, {}, c.at), c.expected) << c.what;
    // Any other stream keeps the whole start.
    EXPECT_EQ(judgeAfter(steady(0ms, 1000ms, 5ms), 1301ms), State::starting);
}

TEST(StreamLiveness, TheSilenceLimitIsTheCallersOwn) {
    // The tuner's readings: two seconds.
    auto readings = steady(0ms, 5000ms, 20ms);
    EXPECT_EQ(judgeAfter(readings, 7000ms, 2000ms), State::running);
    EXPECT_EQ(judgeAfter(readings, 7001ms, 2000ms), State::lost);
}

namespace {

// A device whose failure the test reports from whatever thread it likes.
class ReportingDevice final : public platform::AudioDevice {
public:
    QString name() const override { return QStringLiteral("Reporting"); }
    bool isNull() const override { return false; }
    platform::AudioStreamFormat format() const override { return {}; }
    void start(platform::AudioIOCallback*) override {}
    void stop() override {}
    bool isRunning() const override { return true; }
    void failFromAnotherThread(const QString& reason) {
        std::thread([this, reason] { reportFailure(reason); }).join();
    }
};

} // namespace

TEST(AudioDeviceFailure, AReportFromAMonitorThreadRunsOnTheThreadThatOwnsTheDevice) {
    ReportingDevice device;
    QThread* ranOn = nullptr;
    QStringList reasons;
    device.setFailureHandler([&](const QString& reason) {
        ranOn = QThread::currentThread();
        reasons << reason;
    });
    device.failFromAnotherThread(QStringLiteral("gone"));
    EXPECT_TRUE(reasons.isEmpty()) << "nothing runs on the monitor's thread";
    QCoreApplication::processEvents();
    EXPECT_EQ(reasons, QStringList{QStringLiteral("gone")});
    EXPECT_EQ(ranOn, QThread::currentThread());
}

TEST(AudioDeviceFailure, AReportStillOnItsWayWhenTheDeviceGoesIsDropped) {
    int calls = 0;
    {
        ReportingDevice device;
        device.setFailureHandler([&](const QString&) { ++calls; });
        device.failFromAnotherThread(QStringLiteral("gone"));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

TEST(AudioDeviceFailure, AnOwnerWithoutAnEventLoopHearsOnTheReportingThread) {
    int calls = 0;
    std::thread owner([&] {
        ReportingDevice device;
        device.setFailureHandler([&](const QString&) { ++calls; });
        device.failFromAnotherThread(QStringLiteral("gone"));
    });
    owner.join();
    EXPECT_EQ(calls, 1);
}
