#include "Veltrane/Platform/SerialQueue.h"

#include <QByteArray>
#include <qcoro/qcorotask.h>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

namespace serialqueue {

struct TimerState final : SerialQueue::Timer {
    std::weak_ptr<SerialQueue::Core> core;
    std::function<void()> handler;
    SerialQueue::Duration next{0};
    SerialQueue::Duration interval{0};
    std::atomic<bool> cancelled{false};

    void cancel() override;
};

// The next deadline after a tick that was due at `due`, skipping ticks already missed.
SerialQueue::Duration following(SerialQueue::Duration due, SerialQueue::Duration interval, SerialQueue::Duration now) {
    SerialQueue::Duration next = due + interval;
    if (next <= now && interval > SerialQueue::Duration::zero())
        next += ((now - next) / interval + 1) * interval;
    return next;
}

} // namespace serialqueue

struct SerialQueue::Core : std::enable_shared_from_this<Core> {
    struct Item {
        std::function<void()> work;
        // Set for sync work: the caller waits on `done`.
        struct Waiter {
            bool done = false;
            std::exception_ptr error;
        }* waiter = nullptr;
    };

    Core(QString label, common::Clock& clock)
        : label(std::move(label)), clock(clock),
          threadWaitsForTimers(dynamic_cast<common::SystemClock*>(&clock) != nullptr) {}

    void run() {
        const QByteArray name = label.section(QLatin1Char('.'), -1).left(15).toUtf8();
        pthread_setname_np(pthread_self(), name.constData());
        std::unique_lock guard(lock);
        for (;;) {
            if (!items.empty()) {
                Item item = std::move(items.front());
                items.pop_front();
                guard.unlock();
                execute(item);
                guard.lock();
                continue;
            }
            if (stopping)
                return;
            std::shared_ptr<serialqueue::TimerState> due;
            Duration earliest = Duration::max();
            const Duration now = clock.uptime();
            for (const auto& timer : timers) {
                if (timer->next <= now) {
                    due = timer;
                    break;
                }
                earliest = std::min(earliest, timer->next);
            }
            if (due) {
                due->next = serialqueue::following(due->next, due->interval, now);
                guard.unlock();
                if (!due->cancelled.load())
                    due->handler();
                guard.lock();
                continue;
            }
            if (earliest == Duration::max())
                wake.wait(guard);
            else
                wake.wait_for(guard, earliest - now);
        }
    }

    void execute(Item& item) {
        if (!item.waiter) {
            item.work();
            return;
        }
        std::exception_ptr error;
        callerWaits.store(true);
        try {
            item.work();
        } catch (...) {
            error = std::current_exception();
        }
        callerWaits.store(false);
        {
            std::lock_guard hold(lock);
            item.waiter->done = true;
            item.waiter->error = error;
        }
        finished.notify_all();
    }

    void sync(const std::function<void()>& work) {
        if (std::this_thread::get_id() == threadID) {
            work();
            return;
        }
        Item::Waiter waiter;
        std::unique_lock guard(lock);
        handOverHeld();
        items.push_back(Item{work, &waiter});
        wake.notify_all();
        finished.wait(guard, [&] { return waiter.done; });
        if (waiter.error)
            std::rethrow_exception(waiter.error);
    }

    // On a virtual clock: async work given since the clock last moved goes to the thread,
    // ahead of whatever comes next. Called with the lock held.
    void handOverHeld() {
        for (auto& work : held)
            items.push_back(Item{std::move(work), nullptr});
        held.clear();
    }

    const QString label;
    common::Clock& clock;
    const bool threadWaitsForTimers;
    std::vector<std::function<void()>> held; // async work waiting for the clock's next move
    bool handOverPending = false;            // a sleeper will hand `held` over
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable finished;
    std::deque<Item> items;
    std::vector<std::shared_ptr<serialqueue::TimerState>> timers; // waited for by the thread
    bool stopping = false;
    std::atomic<bool> callerWaits{false};
    std::thread thread;
    std::thread::id threadID;
};

namespace serialqueue {

void TimerState::cancel() {
    cancelled.store(true);
    if (auto c = core.lock()) {
        std::lock_guard hold(c->lock);
        std::erase_if(c->timers, [this](const auto& t) { return t.get() == this; });
    }
}

// A timer on a clock other than the system's: sleep on that clock, then run the tick on the
// queue and wait for it, from the thread that moves the clock.
QCoro::Task<> driveFromClock(std::shared_ptr<TimerState> timer, common::Clock& clock) {
    for (;;) {
        const auto wait = timer->next - clock.uptime();
        // At least a nanosecond: a due tick waits for the clock's next move rather than running
        // inside whatever work started the timer.
        co_await clock.sleep(std::max(wait, SerialQueue::Duration(1)));
        if (timer->cancelled.load())
            co_return;
        auto core = timer->core.lock();
        if (!core)
            co_return;
        core->sync([&] {
            if (!timer->cancelled.load())
                timer->handler();
        });
        timer->next = following(timer->next, timer->interval, clock.uptime());
    }
}

// Async work on a clock other than the system's: held until the clock next moves (before time
// moves on), then run on the queue with the mover waiting, so it never races the thread that
// moves the clock.
QCoro::Task<> handOverOnClock(std::weak_ptr<SerialQueue::Core> weak, common::Clock& clock) {
    if (auto* virtualClock = dynamic_cast<common::VirtualClock*>(&clock))
        co_await virtualClock->nextMove();
    else
        co_await clock.sleep(SerialQueue::Duration(1));
    if (auto core = weak.lock()) {
        {
            std::lock_guard hold(core->lock);
            core->handOverPending = false;
        }
        core->sync([] {});
    }
}

} // namespace serialqueue

SerialQueue::SerialQueue(QString label, common::Clock& clock)
    : m_core(std::make_shared<Core>(std::move(label), clock)) {
    m_core->thread = std::thread([core = m_core.get()] { core->run(); });
    std::lock_guard hold(m_core->lock);
    m_core->threadID = m_core->thread.get_id();
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard hold(m_core->lock);
        for (const auto& timer : m_core->timers)
            timer->cancelled.store(true);
        m_core->timers.clear();
        m_core->handOverHeld();
        m_core->stopping = true;
    }
    m_core->wake.notify_all();
    if (m_core->thread.joinable())
        m_core->thread.join();
}

const QString& SerialQueue::label() const { return m_core->label; }

common::Clock& SerialQueue::clock() const { return m_core->clock; }

void SerialQueue::sync(const std::function<void()>& work) { m_core->sync(work); }

void SerialQueue::async(std::function<void()> work) {
    if (!m_core->threadWaitsForTimers) {
        bool startHandOver = false;
        {
            std::lock_guard hold(m_core->lock);
            m_core->held.push_back(std::move(work));
            startHandOver = !std::exchange(m_core->handOverPending, true);
        }
        if (startHandOver)
            serialqueue::handOverOnClock(m_core, m_core->clock);
        return;
    }
    {
        std::lock_guard hold(m_core->lock);
        m_core->items.push_back(Core::Item{std::move(work), nullptr});
    }
    m_core->wake.notify_all();
}

bool SerialQueue::isCurrent() const { return std::this_thread::get_id() == m_core->threadID; }

bool SerialQueue::raisePriority() {
    bool raised = false;
    sync([&raised] {
        // On Linux a niceness set for a thread id holds for that thread alone.
        const id_t thread = id_t(gettid());
        const int current = getpriority(PRIO_PROCESS, thread);
        int nice = -20;
        if (current <= nice)
            return;
        if (setpriority(PRIO_PROCESS, thread, nice) != 0) {
            // Without the right to any niceness, RLIMIT_NICE bounds it at 20 - limit.
            rlimit limit{};
            if (getrlimit(RLIMIT_NICE, &limit) != 0 || limit.rlim_cur <= 20)
                return;
            nice = std::max(-20, 20 - int(std::min<rlim_t>(limit.rlim_cur, 40)));
            if (nice >= current || setpriority(PRIO_PROCESS, thread, nice) != 0)
                return;
        }
        raised = true;
    });
    return raised;
}

bool SerialQueue::callerWaits() const { return isCurrent() && m_core->callerWaits.load(); }

std::shared_ptr<SerialQueue::Timer> SerialQueue::startTimer(Duration first, Duration interval,
                                                           std::function<void()> handler) {
    auto timer = std::make_shared<serialqueue::TimerState>();
    timer->core = m_core;
    timer->handler = std::move(handler);
    timer->interval = std::max(interval, Duration(1));
    timer->next = m_core->clock.uptime() + std::max(first, Duration::zero());
    if (m_core->threadWaitsForTimers) {
        {
            std::lock_guard hold(m_core->lock);
            m_core->timers.push_back(timer);
        }
        m_core->wake.notify_all();
    } else {
        serialqueue::driveFromClock(timer, m_core->clock);
    }
    return timer;
}

} // namespace platform
