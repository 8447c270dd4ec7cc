// Work a coroutine hands to a thread pool: what the work captured from the coroutine's
// parameters lives exactly as long as the work, after the caller's argument is gone.
// GCC 12 destroys a capturing lambda written inside a co_await statement twice, so each
// coroutine here names its work (or its task) before awaiting it; ASan builds check the rest.

#include "Common/Worker.h"
#include "support/TestSupport.h"

#include <QSemaphore>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <atomic>

namespace {

// Counts live copies: one destroyed twice takes the count below zero.
struct WorkerTracked {
    static inline std::atomic<int> live{0};
    QString text;
    explicit WorkerTracked(QString t) : text(std::move(t)) { ++live; }
    WorkerTracked(const WorkerTracked& o) : text(o.text) { ++live; }
    WorkerTracked(WorkerTracked&& o) noexcept : text(std::move(o.text)) { ++live; }
    WorkerTracked& operator=(const WorkerTracked&) = default;
    ~WorkerTracked() { --live; }
};

// The worker waits at the gate until the caller's argument has been destroyed.
using WorkerForm = QCoro::Task<QString> (*)(QThreadPool*, QSemaphore*, WorkerTracked);

QCoro::Task<QString> workerCapturesByName(QThreadPool* pool, QSemaphore* gate, WorkerTracked item) {
    auto work = [item, gate] {
        gate->acquire();
        return item.text;
    };
    co_return co_await common::runOn(pool, std::move(work));
}

QCoro::Task<QString> workerCapturesAll(QThreadPool* pool, QSemaphore* gate, WorkerTracked item) {
    auto work = [=] {
        gate->acquire();
        return item.text;
    };
    QString text = co_await common::runOn(pool, std::move(work));
    co_return text;
}

QCoro::Task<QString> workerMovesIn(QThreadPool* pool, QSemaphore* gate, WorkerTracked item) {
    auto work = [item = std::move(item), gate] {
        gate->acquire();
        return item.text;
    };
    co_return co_await common::runOn(pool, std::move(work));
}

QCoro::Task<QString> workerTaskFirst(QThreadPool* pool, QSemaphore* gate, WorkerTracked item) {
    auto task = common::runOn(pool, [item, gate] {
        gate->acquire();
        return item.text;
    });
    co_return co_await std::move(task);
}

// The frame's copy outlives every suspension, so a reference to it is good after one.
QCoro::Task<QString> workerRefersAfterSuspending(QThreadPool* pool, QSemaphore* gate, WorkerTracked item) {
    co_await common::runOn(pool, [] {});
    auto work = [&item, gate] {
        gate->acquire();
        return item.text;
    };
    co_return co_await common::runOn(pool, std::move(work));
}

TEST(Worker, WorkCapturingACoroutineParameterOutlivesTheCallersArgument) {
    const struct {
        const char* name;
        WorkerForm form;
    } cases[] = {
        {"captured by name", workerCapturesByName},
        {"captured with [=]", workerCapturesAll},
        {"moved into the work", workerMovesIn},
        {"task made before the await", workerTaskFirst},
        {"referred to after a suspension", workerRefersAfterSuspending},
    };
    QThreadPool pool;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSemaphore gate;
        // Built at run time, so the text lives on the heap where a stale read shows.
        const QString expected = QStringLiteral("takes/") + QString::number(42) + QStringLiteral(".wav");
        {
            QCoro::Task<QString> task = c.form(&pool, &gate, WorkerTracked(expected));
            gate.release();
            EXPECT_EQ(testsupport::await(std::move(task)), expected);
        }
        pool.waitForDone(); // the pool drops its copy of the work after the result is in
        EXPECT_EQ(WorkerTracked::live.load(), 0);
    }
}

} // namespace
