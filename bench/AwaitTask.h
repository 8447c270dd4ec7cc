#pragma once

// Runs the event loop until a session or store task has finished (its replies cross threads).

#include <QCoreApplication>
#include <qcoro/qcorotask.h>

namespace benchsupport {

template <class T>
void awaitTask(QCoro::Task<T>&& task) {
    bool done = false;
    auto body = [&]() -> QCoro::Task<> {
        co_await std::move(task);
        done = true;
    };
    auto running = body();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

} // namespace benchsupport
