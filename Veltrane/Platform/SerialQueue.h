#pragma once

// A serial queue: one dedicated thread that runs the work handed to it one piece at a time, in
// order, with repeating timers on the injectable clock. It stands in for the platform's serial
// dispatch queues (the stem renderer's, the audio scheduler's).
//
// On the system clock the queue's thread waits for its timers itself. On any other clock (a
// test's virtual clock) a timer sleeps on that clock and, when it falls due, hands its work to
// the queue synchronously from the thread that moves the clock, so advancing the clock runs
// every tick that falls due, in order, on the queue's thread. With such a clock, start timers
// only while the clock's thread waits for the queue (from sync work) or from that thread.

#include "Common/Clock.h"

#include <QString>

#include <functional>
#include <memory>

namespace platform {

class SerialQueue {
public:
    using Duration = common::Clock::Duration;

    explicit SerialQueue(QString label, common::Clock& clock = common::Clock::shared());
    // Runs what is already queued, cancels the timers and ends the thread.
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const QString& label() const;
    common::Clock& clock() const;

    // Runs `work` on the queue and returns once it has run; an exception it throws is thrown
    // here. Called on the queue itself, it runs the work at once.
    void sync(const std::function<void()>& work);
    // Queues `work` and returns at once. On a clock other than the system's, the work waits
    // for the clock's next move (or the next sync, which runs it first) and then runs on the
    // queue with the mover waiting; call it from the thread that moves the clock.
    void async(std::function<void()> work);

    // True on the queue's own thread.
    bool isCurrent() const;
    // Raises the queue's thread to the highest time-sharing priority this process may give
    // it (the least niceness, down to -20, that its rights or RLIMIT_NICE permit), the nearest
    // to a time-critical thread without real-time rights. False when it stays where it was,
    // which is no error.
    bool raisePriority();
    // True while the work now running was handed over by sync(): its caller is waiting.
    bool callerWaits() const;

    class Timer {
    public:
        virtual ~Timer() = default;
        // No tick starts after this returns (one already running on the queue finishes).
        virtual void cancel() = 0;
    };
    // A repeating timer whose handler runs on the queue: first `first` from now, then every
    // `interval` (a tick that falls behind is skipped, not bunched).
    std::shared_ptr<Timer> startTimer(Duration first, Duration interval, std::function<void()> handler);

    struct Core; // the thread and its queue; internal

private:
    std::shared_ptr<Core> m_core;
};

} // namespace platform
