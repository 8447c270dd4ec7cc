/*
 * Keeps two pieces of process-wide state for tests, a list of closing callbacks and the TMPDIR
 * variable, beside stateless helpers for files, colours and waiting. Callbacks gather until
 * runTestsEnd drains them. Nested ScopedTempPath objects must end in reverse order, since each
 * restores the value it found.
 */
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace testsupport {

namespace {
std::vector<std::function<void()>>& testsEnd() {
    static std::vector<std::function<void()>> done;
    return done;
}
} // namespace

void atTestsEnd(std::function<void()> done) { testsEnd().push_back(std::move(done)); }

void runTestsEnd() {
    // Taken out first, so a callback that calls atTestsEnd cannot invalidate the iterators; what
    // it adds waits for another runTestsEnd.
    auto done = std::move(testsEnd());
    testsEnd().clear();
    for (auto it = done.rbegin(); it != done.rend(); ++it)
        (*it)();
}

QString sourcePath(const QString& relative) {
    return QStringLiteral(VELTRANE_SOURCE_DIR) + QLatin1Char('/') + relative;
}

ScopedTempPath::ScopedTempPath() {
    // Copied because setenv may invalidate the pointer; an unset variable stays nullopt, distinct
    // from an empty one.
    if (const char* previous = std::getenv("TMPDIR"))
        m_previous = QByteArray(previous);
    ::setenv("TMPDIR", QFile::encodeName(m_dir.path()).constData(), 1);
}

ScopedTempPath::~ScopedTempPath() {
    if (m_previous)
        ::setenv("TMPDIR", m_previous->constData(), 1);
    else
        ::unsetenv("TMPDIR");
}

std::optional<QByteArray> readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

double contrastRatio(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // White on black gives (1 + 0.05) / (0 + 0.05) = 21, in either argument order.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool waitUntil(const std::function<bool()>& done, int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Asked again because the last round of events may have fulfilled it, so `done` must tolerate
    // repeated calls.
    return done();
}

} // namespace testsupport
