/*
 * Provides the process-wide clock, either the system's or an installed substitute, and a virtual
 * clock whose time moves only when told to. Coroutines sleeping on the virtual clock wait in a
 * list ordered by deadline, and moving the time resumes them from inside the call that moves it.
 */
#include "Common/Clock.h"

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <ctime>

namespace common {

namespace {
// Not owned: an installed clock must outlive its use here. Null falls back to the system clock.
Clock* g_installed = nullptr;

Clock::Duration readClock(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}
} // namespace

Clock& Clock::shared() {
    static SystemClock system;
    return g_installed ? *g_installed : system;
}

void Clock::install(Clock* clock) { g_installed = clock; }

// The system's timer may run out after a call-off; the sleeper then only learns it was called off.
QCoro::Task<bool> Clock::sleepUnless(Duration d, std::shared_ptr<SleepCancel> cancel) {
    if (!cancel->cancelled())
        co_await sleep(d);
    co_return !cancel->cancelled();
}

// On Linux this clock goes on counting while the machine is suspended; the monotonic one below
// stands still.
Clock::Duration SystemClock::continuous() const { return readClock(CLOCK_BOOTTIME); }

Clock::Duration SystemClock::uptime() const { return readClock(CLOCK_MONOTONIC); }

QDateTime SystemClock::now() const { return QDateTime::currentDateTimeUtc(); }

QCoro::Task<> SystemClock::sleep(Duration d) {
    // The cast rounds toward zero, so a wait under one millisecond becomes 0 ms.
    co_await QCoro::sleepFor(std::chrono::duration_cast<std::chrono::milliseconds>(d));
}

struct VirtualClock::Awaiter {
    VirtualClock* clock;
    Duration deadline;
    bool await_ready() const noexcept { return deadline <= clock->m_continuous; }
    void await_suspend(std::coroutine_handle<> h) { clock->m_sleepers.emplace(deadline, h); }
    void await_resume() const noexcept {}
};

// Unlike Awaiter it always suspends, even though its deadline is the present time, so it waits for
// the next run of the clock.
struct VirtualClock::MoveAwaiter {
    VirtualClock* clock;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { clock->m_sleepers.emplace(clock->m_continuous, h); }
    void await_resume() const noexcept {}
};

VirtualClock::VirtualClock(QDateTime start) : m_wallStartMs(start.toMSecsSinceEpoch()) {}

QDateTime VirtualClock::now() const {
    // The offset is kept at full resolution and cut to milliseconds only here, so tiny steps still
    // add up.
    return QDateTime::fromMSecsSinceEpoch(
        m_wallStartMs + std::chrono::duration_cast<std::chrono::milliseconds>(m_wallOffset).count(),
        Qt::UTC);
}

QCoro::Task<> VirtualClock::sleep(Duration d) {
    co_await Awaiter{this, m_continuous + (d > Duration::zero() ? d : Duration::zero())};
}

// Waits for whichever comes first, the deadline or the call-off.
struct VirtualClock::CancellableAwaiter {
    VirtualClock* clock;
    Duration deadline;
    SleepCancel* cancel;
    bool await_ready() const noexcept { return cancel->cancelled() || deadline <= clock->m_continuous; }
    void await_suspend(std::coroutine_handle<> h) {
        const auto at = clock->m_sleepers.emplace(deadline, h);
        VirtualClock* c = clock;
        cancel->onCancel([c, at, h] {
            // The entry has to leave the list before the coroutine resumes, or the clock would
            // later resume the same handle again.
            c->m_sleepers.erase(at);
            h.resume();
        });
    }
    void await_resume() const noexcept {}
};

QCoro::Task<bool> VirtualClock::sleepUnless(Duration d, std::shared_ptr<SleepCancel> cancel) {
    // The raw pointer stays valid during the wait because this coroutine holds the shared one.
    co_await CancellableAwaiter{this, m_continuous + (d > Duration::zero() ? d : Duration::zero()), cancel.get()};
    // Woken by time: the call-off has nothing left to take off the clock.
    cancel->onCancel({});
    co_return !cancel->cancelled();
}

QCoro::Task<> VirtualClock::nextMove() { co_await MoveAwaiter{this}; }

// Moves from deadline to deadline, so each sleeper sees its own time. From 0 s to 4 s with
// sleepers at 2 s and 5 s, it stops at 2 s, wakes the first and goes on to 4 s. The list is read
// anew each round, since a woken coroutine may add or remove sleepers.
void VirtualClock::runUntil(Duration target, bool countsUptime) {
    while (!m_sleepers.empty() && m_sleepers.begin()->first <= target) {
        auto it = m_sleepers.begin();
        // After a leap the overdue sleepers wake late, at the time reached.
        const Duration step = std::max(it->first - m_continuous, Duration::zero());
        m_continuous += step;
        m_wallOffset += step;
        if (countsUptime)
            m_uptime += step;
        auto handle = it->second;
        // Erased first, as the resumed coroutine may change the list.
        m_sleepers.erase(it);
        handle.resume();
    }
    const Duration step = target - m_continuous;
    m_continuous = target;
    m_wallOffset += step;
    if (countsUptime)
        m_uptime += step;
}

void VirtualClock::advance(Duration d) { runUntil(m_continuous + d, true); }

// Acts like a machine's suspend: continuous and wall time go on, uptime does not.
void VirtualClock::suspendFor(Duration d) { runUntil(m_continuous + d, false); }

// Time jumps before anyone wakes: after a leap of 10 s, sleepers due at 2 s and 5 s both see 10 s.
void VirtualClock::leap(Duration d) {
    const Duration step = std::max(d, Duration::zero());
    m_continuous += step;
    m_uptime += step;
    m_wallOffset += step;
    runUntil(m_continuous, true);
}

// Only wall time changes; deadlines count on continuous time and stay put.
void VirtualClock::setNow(const QDateTime& wall) {
    m_wallStartMs = wall.toMSecsSinceEpoch();
    m_wallOffset = Duration::zero();
}

} // namespace common
