#pragma once

#include <QByteArray>
#include <QEventLoop>
#include <QString>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace testsupport {

// Path of a file inside the source tree (fixtures under tests/).
QString sourcePath(const QString& relative);

// Runs a coroutine on the event loop until it completes and returns its value; an
// exception the coroutine throws is thrown here.
template <class T>
T await(QCoro::Task<T>&& task) {
    QEventLoop loop;
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    auto body = [&]() -> QCoro::Task<> {
        try {
            result.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = body();
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void await(QCoro::Task<>&& task) {
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    auto body = [&]() -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = body();
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
}

// Reads a whole file, or an empty optional when it cannot be read.
std::optional<QByteArray> readFile(const QString& path);

} // namespace testsupport
