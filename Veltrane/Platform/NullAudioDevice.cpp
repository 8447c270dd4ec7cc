#include "Veltrane/Platform/NullAudioDevice.h"

#include "Veltrane/Platform/InstalledClock.h"

#include <qcoro/qcorotask.h>

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

struct NullAudioDevice::Run {
    Run(NullAudioDevice* owner, AudioIOCallback* callback, const AudioStreamFormat& format, common::Clock& clock,
        NullAudioDevice::InputSignal signal)
        : owner(owner), callback(callback), format(format), clock(clock), signal(std::move(signal)),
          output(size_t(std::max(format.outputChannels, 0)) * size_t(format.blockFrames), 0.0f),
          input(size_t(std::max(format.inputChannels, 0)) * size_t(format.blockFrames), 0.0f) {
        for (int c = 0; c < format.outputChannels; ++c)
            outputs.push_back(output.data() + size_t(c) * size_t(format.blockFrames));
        for (int c = 0; c < format.inputChannels; ++c) {
            inputs.push_back(input.data() + size_t(c) * size_t(format.blockFrames));
            writableInputs.push_back(input.data() + size_t(c) * size_t(format.blockFrames));
        }
        startSeconds = seconds(clock.uptime());
        blockSeconds = double(format.blockFrames) / format.sampleRate;
    }

    static double seconds(common::Clock::Duration d) { return std::chrono::duration<double>(d).count(); }

    double wakeSeconds(std::int64_t block) const { return startSeconds + double(block) * blockSeconds; }
    double outputSeconds(std::int64_t block) const { return wakeSeconds(block) + 2 * blockSeconds; }

    void renderOne() {
        const std::int64_t block = next++;
        const AudioBlockTime time{block * format.blockFrames, outputSeconds(block)};
        if (signal)
            signal(time.sampleTime, writableInputs.data(), format.inputChannels, format.blockFrames);
        else
            std::fill(input.begin(), input.end(), 0.0f);
        callback->process(time, inputs.data(), format.inputChannels, outputs.data(), format.outputChannels,
                          format.blockFrames);
        const bool late = seconds(clock.uptime()) > time.hostSeconds;
        owner->countBlock(late);
    }

    NullAudioDevice* owner;
    AudioIOCallback* callback;
    const AudioStreamFormat format;
    common::Clock& clock;
    const NullAudioDevice::InputSignal signal;
    std::vector<float> output;
    std::vector<float> input;
    std::vector<float*> outputs;
    std::vector<const float*> inputs;
    std::vector<float*> writableInputs;
    double startSeconds = 0;
    double blockSeconds = 0;
    std::int64_t next = 0;

    std::atomic<bool> stopping{false};
    std::mutex lock;
    std::condition_variable wake;
    std::thread thread;
};

namespace nulldevice {

// Renders every block that has fallen due, then sleeps on the clock until the next one. The
// run is shared so that a sleep still pending when the device stops finds it stopped.
QCoro::Task<> driveFromClock(std::shared_ptr<NullAudioDevice::Run> run) {
    while (!run->stopping.load()) {
        while (!run->stopping.load() &&
               NullAudioDevice::Run::seconds(run->clock.uptime()) >= run->wakeSeconds(run->next))
            run->renderOne();
        if (run->stopping.load())
            break;
        const double wait = run->wakeSeconds(run->next) - NullAudioDevice::Run::seconds(run->clock.uptime());
        co_await run->clock.sleep(common::Clock::Duration(std::int64_t(std::ceil(std::max(wait, 0.0) * 1e9))));
    }
}

void raiseToRealTime() {
    sched_param param{};
    param.sched_priority = 70;
    // Without the privilege the thread keeps its normal priority.
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

// Touches the stack a render may use, so no block meets a page fault on its way down.
[[gnu::noinline]] void prefaultStack() {
    volatile char stack[256 * 1024];
    for (std::size_t i = 0; i < sizeof stack; i += 4096)
        stack[i] = 0;
}

// Sleeps until `seconds` of the monotonic clock, by its absolute time: a late start of the
// sleep takes nothing from the next block.
void sleepUntil(double seconds) {
    timespec until{};
    until.tv_sec = time_t(seconds);
    until.tv_nsec = long((seconds - double(until.tv_sec)) * 1e9);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

} // namespace nulldevice

NullAudioDevice::NullAudioDevice(AudioStreamFormat format, common::Clock& clock, Drive drive)
    : m_format(format), m_clock(clock),
      m_ownThread(drive == Drive::thread || (drive == Drive::automatic && InstalledClock::isSystemTime(clock))) {
    if (!(m_format.sampleRate > 0) || !std::isfinite(m_format.sampleRate))
        m_format.sampleRate = 48000;
    m_format.blockFrames = std::clamp(m_format.blockFrames, 16, 4096);
    m_format.outputChannels = std::clamp(m_format.outputChannels, 1, 8);
    m_format.inputChannels = std::clamp(m_format.inputChannels, 0, 8);
}

NullAudioDevice::~NullAudioDevice() { stop(); }

QString NullAudioDevice::name() const { return QStringLiteral("No output"); }

double NullAudioDevice::outputLatencySeconds() const { return 2.0 * m_format.blockFrames / m_format.sampleRate; }

void NullAudioDevice::start(AudioIOCallback* callback) {
    stop();
    auto run = std::make_shared<Run>(this, callback, m_format, m_clock, m_inputSignal);
    m_run = run;
    if (m_ownThread)
        run->thread = std::thread([this, run] { runThread(run); });
    else
        nulldevice::driveFromClock(run);
}

void NullAudioDevice::runThread(std::shared_ptr<Run> run) {
    nulldevice::raiseToRealTime();
    nulldevice::prefaultStack();
    // The first block falls due once this thread runs at its priority, not when the stream
    // was asked for: a new thread waits for a turn at normal priority first.
    run->startSeconds = Run::seconds(m_clock.uptime());
    // On the system clock the thread sleeps to each block's time by the clock itself, as a
    // sound card's interrupt would wake it; a stop is seen within one block.
    const bool systemClock = InstalledClock::isSystemTime(m_clock);
    while (!run->stopping.load()) {
        const double now = Run::seconds(m_clock.uptime());
        const double due = run->wakeSeconds(run->next);
        if (now < due) {
            if (systemClock) {
                nulldevice::sleepUntil(due);
                continue;
            }
            std::unique_lock lock(run->lock);
            run->wake.wait_for(lock, std::chrono::duration<double>(due - now),
                               [&] { return run->stopping.load(); });
            continue;
        }
        // Far behind (the process was held up): the missed blocks never sounded; go on from now.
        if (now - due > 0.25) {
            const auto missed = std::int64_t((now - due) / run->blockSeconds);
            for (std::int64_t i = 0; i < missed; ++i)
                countLate();
            run->next += missed;
        }
        run->renderOne();
    }
}

void NullAudioDevice::stop() {
    auto run = std::move(m_run);
    m_run.reset();
    if (!run)
        return;
    {
        std::lock_guard lock(run->lock);
        run->stopping.store(true);
    }
    run->wake.notify_all();
    if (run->thread.joinable())
        run->thread.join();
}

bool NullAudioDevice::isRunning() const { return m_run && !m_run->stopping.load(); }

void NullAudioDevice::fail(const QString& reason) {
    stop();
    reportFailure(reason);
}

} // namespace platform
