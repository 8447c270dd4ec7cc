/*
 * Works out the folders for user data and settings from one environment variable and Qt's standard
 * paths, and turns a folder into a short stable name. Whether the variable is set decides both the
 * data folder and whether the settings move beside it. Nothing here creates a folder.
 */
#include "Common/DataFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace common::datafolder {

// A variable set to an empty string counts as not set.
bool isOverridden() { return !qEnvironmentVariableIsEmpty("VELTRANE_DATA_DIR"); }

QString location() {
    if (isOverridden())
        return QDir::cleanPath(QDir(qEnvironmentVariable("VELTRANE_DATA_DIR")).absolutePath());
    const QString generic = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return generic.isEmpty() ? QString() : QDir::cleanPath(generic + QStringLiteral("/Veltrane"));
}

QString identity(const QString& given) {
    // A folder reached through a link is the folder it points to; one not made yet is named by
    // its nearest folder that is there, so the first start names it as the later ones will.
    const QString written = QDir::cleanPath(QDir(given).absolutePath());
    QString folder = written;
    // Cuts one trailing component per turn until the rest exists, then puts the cut tail back: if
    // /a/link points to /b, the missing /a/link/new becomes /b/new.
    for (;;) {
        if (const QString canonical = QFileInfo(folder).canonicalFilePath(); !canonical.isEmpty()) {
            folder = QDir::cleanPath(canonical + written.mid(folder.size()));
            break;
        }
        const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
        if (slash < 0) {
            folder = written;
            break;
        }
        // At least one character stays, so "/new" is cut to "/" and the root gets its turn too.
        folder.truncate(qMax<qsizetype>(slash, 1));
    }
    const QByteArray digest = QCryptographicHash::hash(QFile::encodeName(folder), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().left(16));
}

QString settingsLocation() {
    return isOverridden() ? location() + QStringLiteral("/Settings") : QString();
}

void keepSettingsBesideData() {
    const QString folder = settingsLocation();
    if (folder.isEmpty())
        return;
    // setPath works on one format at a time, so both are redirected.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

QString legacyLocation() {
    const QString old = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return old.isEmpty() ? QString() : QDir::cleanPath(old);
}

} // namespace common::datafolder
