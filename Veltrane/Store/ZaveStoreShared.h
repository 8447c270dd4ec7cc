#pragma once

// What the store's parts (ZaveStore*.cpp: the document, imports and assets, captures and media)
// share. Internal to the store.

#include "Common/Clock.h"
#include "Common/Dates.h"
#include "Common/Error.h"
#include "Common/Files.h"
#include "Veltrane/Model/ZaveStoreError.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <optional>

namespace zavestore {

inline const QString kDocument = QStringLiteral("zave.json");
inline const QString kNotRegular = QStringLiteral("Choose a regular file, not a folder or file link");
inline const QString kChangedWhileCopied = QStringLiteral("The file changed while it was being copied");

inline QByteArray native(const QString& path) { return QFile::encodeName(path); }

// Absent only when the platform says so; an entry we cannot look at is an error.
inline std::optional<common::files::EntryInfo> storeEntry(const QString& path) { return common::files::entryStatus(path); }

inline QByteArray readWhole(const QString& path, qint64 limit) {
    const auto read = common::files::readRegularFile(path, limit);
    if (read.bytes)
        return *read.bytes;
    if (read.failure == common::files::ReadFailure::tooLarge)
        throw ZaveStoreError::importTooLarge();
    if (read.failure == common::files::ReadFailure::missing)
        throw common::files::FileError(QStringLiteral("The file “%1” couldn’t be opened because there is no such file.").arg(QFileInfo(path).fileName()));
    if (read.code != 0)
        throw common::files::FileError(QStringLiteral("The file “%1” couldn’t be opened: %2").arg(QFileInfo(path).fileName(), qt_error_string(read.code)), read.code);
    throw common::files::FileError(QStringLiteral("The file “%1” couldn’t be opened.").arg(QFileInfo(path).fileName()));
}

inline QDateTime nowWholeSeconds() { return common::dates::wholeSeconds(common::Clock::shared().now()); }

// Runs body, passing store errors through and turning anything else into `unavailable`.
template <class F>
auto storeErrorsOrUnavailable(F&& body) {
    try {
        return body();
    } catch (const ZaveStoreError&) {
        throw;
    } catch (const std::exception& e) {
        throw ZaveStoreError::unavailable(common::errorSentence(e));
    }
}

} // namespace zavestore
