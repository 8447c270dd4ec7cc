#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

#include <cstdlib>

namespace testsupport {

QString sourcePath(const QString& relative) {
    return QStringLiteral(VELTRANE_SOURCE_DIR) + QLatin1Char('/') + relative;
}

ScopedTempPath::ScopedTempPath() {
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

bool waitUntil(const std::function<bool()>& done, int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

} // namespace testsupport
