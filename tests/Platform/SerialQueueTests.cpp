#include "support/TestSupport.h"

#include "Veltrane/Platform/SerialQueue.h"

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using platform::SerialQueue;

// Work runs on the queue's one thread, in the order it was given; sync waits for it, passes its
// exception back and runs at once when called from the queue itself.
TEST(SerialQueue, RunsWorkInOrderOnItsOwnThread) {
    SerialQueue queue(QStringLiteral("test.queue"));
    std::vector<int> order;
    std::set<std::thread::id> threads;
    for (int i = 0; i < 20; ++i)
        queue.async([&, i] {
            order.push_back(i);
            threads.insert(std::this_thread::get_id());
        });
    bool nestedRan = false;
    bool waited = false;
    queue.sync([&] {
        order.push_back(20);
        waited = queue.callerWaits();
        queue.sync([&] { nestedRan = queue.isCurrent(); });
    });
    EXPECT_EQ(order.size(), 21u);
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(order[std::size_t(i)], i);
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());
    EXPECT_TRUE(waited);
    EXPECT_TRUE(nestedRan);
    EXPECT_FALSE(queue.isCurrent());
    EXPECT_THROW(queue.sync([] { throw std::runtime_error("no"); }), std::runtime_error);
}

// On a virtual clock a timer ticks at its deadlines as the clock moves, on the queue's thread
// with the mover waiting; it ticks no sooner than the first move, and never after a cancel.
// A raised queue runs at a lower niceness than it started with, on its own thread only; a
// queue the system refuses it stays where it was and goes on working.
TEST(SerialQueue, ARaisedQueueRunsBeforeTheOthersOrStaysAsItWas) {
    SerialQueue queue(QStringLiteral("test.raised"));
    const auto niceness = [] { return getpriority(PRIO_PROCESS, id_t(gettid())); };
    int before = 0, after = 0;
    queue.sync([&] { before = niceness(); });
    const int caller = niceness();
    const bool raised = queue.raisePriority();
    queue.sync([&] { after = niceness(); });
    if (raised)
        EXPECT_LT(after, before);
    else
        EXPECT_EQ(after, before);
    EXPECT_EQ(niceness(), caller) << "the calling thread keeps its own priority";
    int ran = 0;
    queue.sync([&] { ++ran; });
    EXPECT_EQ(ran, 1);
}

TEST(SerialQueue, TimersTickOnVirtualTimeAsTheClockMoves) {
    common::VirtualClock clock;
    SerialQueue queue(QStringLiteral("test.timers"), clock);
    std::vector<std::chrono::nanoseconds> ticks;
    bool onQueue = true;
    bool moverWaits = true;
    std::shared_ptr<SerialQueue::Timer> timer;
    queue.sync([&] {
        timer = queue.startTimer(0ms, 50ms, [&] {
            ticks.push_back(clock.uptime());
            onQueue = onQueue && queue.isCurrent();
            moverWaits = moverWaits && queue.callerWaits();
        });
    });
    EXPECT_TRUE(ticks.empty());
    clock.advance(1ms);
    ASSERT_EQ(ticks.size(), 1u);
    clock.advance(200ms);
    ASSERT_EQ(ticks.size(), 5u);
    // The first tick came with the first move; then one every 50 ms from the start.
    for (std::size_t i = 1; i < ticks.size(); ++i)
        EXPECT_EQ(ticks[i], std::chrono::nanoseconds(50ms) * int(i));
    EXPECT_TRUE(onQueue);
    EXPECT_TRUE(moverWaits);
    queue.sync([&] { timer->cancel(); });
    clock.advance(1s);
    EXPECT_EQ(ticks.size(), 5u);
}

// On a virtual clock async work waits for the clock's next move, which runs it (in order, on
// the queue, with the mover waiting) before time moves on; a sync call runs it first.
TEST(SerialQueue, AsyncWorkOnVirtualTimeRunsWhenTheClockMoves) {
    common::VirtualClock clock;
    SerialQueue queue(QStringLiteral("test.async"), clock);
    std::vector<int> order;
    std::vector<std::chrono::nanoseconds> at;
    bool onQueue = true;
    for (int i = 0; i < 3; ++i)
        queue.async([&, i] {
            order.push_back(i);
            at.push_back(clock.uptime());
            onQueue = onQueue && queue.isCurrent();
        });
    EXPECT_TRUE(order.empty());
    clock.advance(10ms);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(at, std::vector<std::chrono::nanoseconds>(3, std::chrono::nanoseconds(0)));
    EXPECT_TRUE(onQueue);

    queue.async([&] { order.push_back(3); });
    queue.sync([&] { order.push_back(4); });
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    clock.advance(10ms);
    EXPECT_EQ(order.size(), 5u);
}

// On the system clock the queue's thread waits for its timers itself.
TEST(SerialQueue, TimersTickOnTheSystemClock) {
    SerialQueue queue(QStringLiteral("test.system"));
    std::atomic<int> ticks{0};
    std::atomic<bool> onQueue{true};
    auto timer = queue.startTimer(0ms, 5ms, [&] {
        ++ticks;
        onQueue = onQueue && queue.isCurrent();
    });
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (ticks < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    timer->cancel();
    queue.sync([] {});
    EXPECT_GE(ticks.load(), 3);
    EXPECT_TRUE(onQueue.load());
    const int after = ticks;
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ticks.load(), after);
}
