#include "Common/DataFolder.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace common::datafolder {

bool isOverridden() { return !qEnvironmentVariableIsEmpty("VELTRANE_DATA_DIR"); }

QString location() {
    if (isOverridden())
        return QDir::cleanPath(QDir(qEnvironmentVariable("VELTRANE_DATA_DIR")).absolutePath());
    const QString generic = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return generic.isEmpty() ? QString() : QDir::cleanPath(generic + QStringLiteral("/Veltrane"));
}

QString settingsLocation() {
    return isOverridden() ? location() + QStringLiteral("/Settings") : QString();
}

void keepSettingsBesideData() {
    const QString folder = settingsLocation();
    if (folder.isEmpty())
        return;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

QString legacyLocation() {
    const QString old = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return old.isEmpty() ? QString() : QDir::cleanPath(old);
}

} // namespace common::datafolder
