#pragma once

// One injectable clock for every timer, sleep, poll and time stamp, so that tests run
// on virtual time.

#include <QDateTime>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <coroutine>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace common {

// Calls off a sleep begun with Clock::sleepUnless, from the sleeper's own thread.
class SleepCancel {
public:
    void cancel() {
        if (m_cancelled)
            return;
        m_cancelled = true;
        if (auto wake = std::exchange(m_wake, {}))
            wake();
    }
    bool cancelled() const { return m_cancelled; }

    // For clocks: how to wake the sleeper when called off, cleared once it woke.
    void onCancel(std::function<void()> wake) { m_wake = std::move(wake); }

private:
    bool m_cancelled = false;
    std::function<void()> m_wake;
};

class Clock {
public:
    using Duration = std::chrono::nanoseconds;

    virtual ~Clock() = default;

    // Monotonic time that keeps counting while the machine sleeps.
    virtual Duration continuous() const = 0;
    // Monotonic time that stops while the machine sleeps (practice timing uses this one).
    virtual Duration uptime() const = 0;
    // Wall-clock time in UTC.
    virtual QDateTime now() const = 0;
    // Suspends the awaiting coroutine for at least d. Cancellation is by request
    // counters: a woken caller checks whether its request is still current.
    virtual QCoro::Task<> sleep(Duration d) = 0;
    // Sleeps for d unless `cancel` is called off first; true when the time passed. A virtual
    // clock lets go of a sleeper called off, so a long wait given up leaves nothing pending.
    virtual QCoro::Task<bool> sleepUnless(Duration d, std::shared_ptr<SleepCancel> cancel);

    // The process-wide clock: the system clock unless a test installed another.
    static Clock& shared();
    static void install(Clock* clock); // nullptr restores the system clock
};

class SystemClock final : public Clock {
public:
    Duration continuous() const override;
    Duration uptime() const override;
    QDateTime now() const override;
    QCoro::Task<> sleep(Duration d) override;
};

// Time moves only when a test says so. Sleepers wake in deadline order, on the
// calling thread, while advance() runs.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(QDateTime start = QDateTime::fromSecsSinceEpoch(1'767'225'600, Qt::UTC));

    Duration continuous() const override { return m_continuous; }
    Duration uptime() const override { return m_uptime; }
    QDateTime now() const override;
    QCoro::Task<> sleep(Duration d) override;
    QCoro::Task<bool> sleepUnless(Duration d, std::shared_ptr<SleepCancel> cancel) override;
    // Suspends the awaiting coroutine until the clock next moves (by any amount, zero too): it
    // wakes before time moves on, at the time it was asked at.
    QCoro::Task<> nextMove();

    // Moves every clock forward by d, waking sleepers whose deadlines pass, in order.
    void advance(Duration d);
    // The machine slept for d: wall and continuous time move, uptime does not,
    // and sleepers wake as continuous time passes their deadlines.
    void suspendFor(Duration d);
    // Every clock moves forward by d at once, as for a process that was held up: sleepers whose
    // deadlines it passes wake afterwards, late, in deadline order.
    void leap(Duration d);
    void setNow(const QDateTime& wall);
    std::size_t pendingSleepers() const { return m_sleepers.size(); }

private:
    struct Awaiter;
    struct CancellableAwaiter;
    struct MoveAwaiter;
    void runUntil(Duration target, bool countsUptime);

    Duration m_continuous{0};
    Duration m_uptime{0};
    qint64 m_wallStartMs;
    Duration m_wallOffset{0};
    std::multimap<Duration, std::coroutine_handle<>> m_sleepers;
};

} // namespace common
