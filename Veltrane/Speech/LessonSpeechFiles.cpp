/*
 * Fingerprints files and prepares marked folders for the speech data. matches() settles what it
 * can from a file's type and size and leaves the costly read to digest(). Both take the same
 * cancel flag, but digest() throws when it is set and matches() answers false.
 */
#include "Veltrane/Speech/LessonSpeechFiles.h"

#include "Common/Error.h"
#include "Common/Files.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace LessonSpeechFiles {

namespace {

constexpr qint64 kBlock = 1 << 20;
// The tag every backup tool that honours the Cache Directory Tagging convention looks for.
constexpr char kCacheTag[] = "Signature: 8a477f597d28d172789f06886806bc55\n"
                             "# This folder holds Veltrane's on-device speech data; backups may skip it.\n";

} // namespace

QString digest(const QString& path, const std::atomic<bool>* cancel) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw common::files::FileError(file.errorString());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray block(kBlock, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(block.data(), kBlock);
        if (got < 0)
            throw common::files::FileError(file.errorString());
        if (got == 0)
            break;
        // Tested only after a block has been read, so an empty file gets its digest even with the
        // flag set.
        if (cancel && cancel->load())
            throw common::CancellationError();
        hash.addData(QByteArrayView(block.constData(), got));
    }
    return QString::fromLatin1(hash.result().toHex());
}

bool matches(const QString& path, std::int64_t bytes, const QString& sha256, const std::atomic<bool>* cancel) {
    try {
        const std::optional<common::files::EntryInfo> info = common::files::entryStatus(path);
        if (!info || !info->isPlainFile() || std::int64_t(info->size) != bytes)
            return false;
        return digest(path, cancel) == sha256;
    } catch (...) {
        // Cancellation and read errors end here too, so false does not prove that the contents
        // differ; a caller that must know has to look at its own flag.
        return false;
    }
}

void protectedDirectory(const QString& path) {
    // The folder has to exist before the tag can be written into it.
    common::files::ensurePrivateDirectory(path);
    common::files::writeAtomically(path + QStringLiteral("/CACHEDIR.TAG"), QByteArray(kCacheTag));
}

} // namespace LessonSpeechFiles
