#pragma once

// Work that runs on a thread pool and is awaited from a coroutine. An exception thrown by
// the work crosses back as a value and is rethrown to the awaiting caller (QFuture alone
// would drop it).
//
// From a coroutine, name the work before awaiting it (`auto work = [path] {...};
// co_await runOn(pool, std::move(work));`): GCC 12 destroys a lambda with captures, or any
// brace-built temporary, written inside a co_await statement twice.

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace common {

template <class F>
auto runOn(QThreadPool* pool, F operation) -> QCoro::Task<std::invoke_result_t<F&>> {
    using R = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<R>) {
        auto future = QtConcurrent::run(pool, [op = std::move(operation)]() mutable {
            std::exception_ptr error;
            try {
                op();
            } catch (...) {
                error = std::current_exception();
            }
            return error;
        });
        const std::exception_ptr error = co_await future;
        if (error)
            std::rethrow_exception(error);
    } else {
        struct Outcome {
            std::optional<R> value;
            std::exception_ptr error;
        };
        auto future = QtConcurrent::run(pool, [op = std::move(operation)]() mutable {
            Outcome outcome;
            try {
                outcome.value.emplace(op());
            } catch (...) {
                outcome.error = std::current_exception();
            }
            return outcome;
        });
        Outcome outcome = co_await future;
        if (outcome.error)
            std::rethrow_exception(outcome.error);
        co_return std::move(*outcome.value);
    }
}

} // namespace common
