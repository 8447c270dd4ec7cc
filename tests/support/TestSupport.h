#pragma once

#include "Common/Dates.h"
#include "Common/Error.h"
#include "Common/Files.h"
#include "Veltrane/Model/ZaveStoreError.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QEventLoop>
#include <QLocale>
#include <QMargins>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <ostream>

#include <exception>
#include <functional>
#include <optional>
#include <string>

// Failure messages show texts as texts, in every test executable alike.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// Geometry reads as the call that makes it, "QSize(820, 640)", not as the value's bytes.
namespace testsupport::printing {
inline std::string number(qreal v) { return QString::number(v, 'g', QLocale::FloatingPointShortest).toStdString(); }
inline std::string number(int v) { return std::to_string(v); }
template <class... Values>
void call(std::ostream* os, const char* type, Values... values) {
    *os << type << '(';
    const char* separator = "";
    ((*os << separator << number(values), separator = ", "), ...);
    *os << ')';
}
} // namespace testsupport::printing

inline void PrintTo(const QSize& s, std::ostream* os) { testsupport::printing::call(os, "QSize", s.width(), s.height()); }
inline void PrintTo(const QSizeF& s, std::ostream* os) {
    testsupport::printing::call(os, "QSizeF", s.width(), s.height());
}
inline void PrintTo(const QPoint& p, std::ostream* os) { testsupport::printing::call(os, "QPoint", p.x(), p.y()); }
inline void PrintTo(const QPointF& p, std::ostream* os) { testsupport::printing::call(os, "QPointF", p.x(), p.y()); }
inline void PrintTo(const QRect& r, std::ostream* os) {
    testsupport::printing::call(os, "QRect", r.x(), r.y(), r.width(), r.height());
}
inline void PrintTo(const QRectF& r, std::ostream* os) {
    testsupport::printing::call(os, "QRectF", r.x(), r.y(), r.width(), r.height());
}
inline void PrintTo(const QMargins& m, std::ostream* os) {
    testsupport::printing::call(os, "QMargins", m.left(), m.top(), m.right(), m.bottom());
}

namespace testsupport {

// Runs `done` after the last test, while the application still lives (for what a test executable
// keeps across its tests, such as a shared QML engine).
void atTestsEnd(std::function<void()> done);
// Runs and forgets what atTestsEnd collected, last added first (the shared main calls it).
void runTestsEnd();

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

// A variable of the environment as it is: nullopt when it is not set (an empty value is set).
inline std::optional<QByteArray> environmentVariable(const char* name) {
    return qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
}

// Sets the variable, or takes it out for nullopt.
inline void setEnvironmentVariable(const char* name, const std::optional<QByteArray>& value) {
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

// Puts a variable back as it was when this was made, however the scope ends.
class ScopedEnvironmentVariable {
public:
    explicit ScopedEnvironmentVariable(const char* name) : m_name(name), m_before(environmentVariable(name)) {}
    ~ScopedEnvironmentVariable() { setEnvironmentVariable(m_name, m_before); }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    const char* m_name;
    std::optional<QByteArray> m_before;
};

// While it lives, the system temporary folder (TMPDIR, so QDir::tempPath()) is a fresh folder
// of its own; it is removed afterwards with whatever the code under test left in it.
class ScopedTempPath {
public:
    ScopedTempPath();
    ~ScopedTempPath();
    ScopedTempPath(const ScopedTempPath&) = delete;
    ScopedTempPath& operator=(const ScopedTempPath&) = delete;

    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    std::optional<QByteArray> m_previous;
};

// Reads a whole file, or an empty optional when it cannot be read.
std::optional<QByteArray> readFile(const QString& path);

// WCAG contrast ratio of two colours (1 to 21); text must read at 4.5 or more.
double contrastRatio(const QColor& a, const QColor& b);

// Runs the event loop until `done` holds (for work that answers from another thread), at most
// `milliseconds`; true when it holds.
bool waitUntil(const std::function<bool()>& done, int milliseconds = 30000);

// A fixed id per number (00000000-0000-4000-8000-<n, 12 digits>), readable in failures.
inline QUuid uuid(int n) { return QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'))); }

// A moment written in ISO 8601; the text must be valid.
inline QDateTime at(const char* iso) { return *common::dates::parseISO8601(QString::fromUtf8(iso)); }

// The reason of the ZaveStoreError::invalidDocument that `f` throws, or none when it passes.
inline std::optional<QString> failure(const std::function<void()>& f) {
    try {
        f();
    } catch (const ZaveStoreError& e) {
        EXPECT_EQ(e.kind(), ZaveStoreError::Kind::invalidDocument);
        return e.reason();
    }
    return std::nullopt;
}

// The sentence of the user-facing or file error `f` throws, or "ok" when it passes.
inline QString outcome(const std::function<void()>& f) {
    try {
        f();
        return QStringLiteral("ok");
    } catch (const common::UserFacingError& e) {
        return e.message();
    } catch (const common::files::FileError& e) {
        return e.message();
    }
}

// Expected outcomes in tables of record checks: a reason, or `valid`.
inline std::optional<QString> reason(const char* text) { return QString::fromUtf8(text); }
inline const std::optional<QString> valid = std::nullopt;

} // namespace testsupport
