#include "Common/DataFolder.h"

#include <QDir>
#include <QStandardPaths>

namespace common::datafolder {

bool isOverridden() { return !qEnvironmentVariableIsEmpty("VELTRANE_DATA_DIR"); }

QString location() {
    if (isOverridden())
        return QDir::cleanPath(QDir(qEnvironmentVariable("VELTRANE_DATA_DIR")).absolutePath());
    const QString generic = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return generic.isEmpty() ? QString() : QDir::cleanPath(generic + QStringLiteral("/Veltrane"));
}

QString legacyLocation() {
    const QString old = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return old.isEmpty() ? QString() : QDir::cleanPath(old);
}

} // namespace common::datafolder
