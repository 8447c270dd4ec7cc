#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <optional>

namespace testsupport {

// Path of a file inside the source tree (fixtures under tests/).
QString sourcePath(const QString& relative);

// Runs a coroutine on the event loop until it completes and returns its value.
template <class T>
T await(QCoro::Task<T>&& task) {
    return QCoro::waitFor(std::move(task));
}

inline void await(QCoro::Task<>&& task) { QCoro::waitFor(std::move(task)); }

// Reads a whole file, or an empty optional when it cannot be read.
std::optional<QByteArray> readFile(const QString& path);

} // namespace testsupport
