#include "support/TestSupport.h"

#include <QFile>

namespace testsupport {

QString sourcePath(const QString& relative) {
    return QStringLiteral(VELTRANE_SOURCE_DIR) + QLatin1Char('/') + relative;
}

std::optional<QByteArray> readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

} // namespace testsupport
