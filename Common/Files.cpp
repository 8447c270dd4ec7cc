#include "Common/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common::files {

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

bool writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

void ensurePrivateDirectory(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    QStringList missing;
    QString cursor = clean;
    while (!cursor.isEmpty() && !QFileInfo(cursor).exists()) {
        missing.prepend(cursor);
        const QString parent = QFileInfo(cursor).path();
        if (parent == cursor)
            break;
        cursor = parent;
    }
    for (const QString& dir : missing) {
        if (::mkdir(native(dir).constData(), 0700) != 0 && errno != EEXIST)
            throw FileError(QStringLiteral("Could not create folder"));
    }
    struct stat st {};
    if (::lstat(native(clean).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw FileError(QStringLiteral("Not a folder"));
    if ((st.st_mode & 0777) != 0700)
        ::chmod(native(clean).constData(), 0700);
}

void syncDirectory(const QString& path) {
    const int fd = ::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw FileError(QStringLiteral("Could not open folder"));
    const int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0)
        throw FileError(QStringLiteral("Could not sync folder"));
}

void writeAtomically(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    const QString dir = info.absolutePath();
    const QString temp = dir + QStringLiteral("/.") + info.fileName() + QStringLiteral(".")
                         + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp");
    const int fd = ::open(native(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throw FileError(QStringLiteral("Could not create file"));
    bool ok = writeAll(fd, bytes.constData(), bytes.size()) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(native(temp).constData(), native(path).constData()) != 0) {
        ::unlink(native(temp).constData());
        throw FileError(QStringLiteral("Could not write file"));
    }
    syncDirectory(dir);
}

ReadResult readRegularFile(const QString& path, qint64 maxBytes) {
    ReadResult result;
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        result.failure = (errno == ENOENT) ? ReadFailure::missing
                         : (errno == ELOOP) ? ReadFailure::notRegular
                                            : ReadFailure::unreadable;
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        result.failure = ReadFailure::notRegular;
        return result;
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        result.failure = ReadFailure::tooLarge;
        return result;
    }
    QByteArray data;
    data.reserve(qsizetype(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return result;
        }
        if (n == 0)
            break;
        data.append(buffer, qsizetype(n));
        // The file may grow after fstat; the limit holds for what we actually read.
        if (data.size() > maxBytes) {
            ::close(fd);
            result.failure = ReadFailure::tooLarge;
            return result;
        }
    }
    ::close(fd);
    result.bytes = std::move(data);
    return result;
}

qint64 copyRegularFile(const QString& source, const QString& dest, qint64 maxBytes) {
    const ReadResult read = readRegularFile(source, maxBytes);
    if (!read.bytes) {
        switch (read.failure) {
        case ReadFailure::missing:
            throw FileError(QStringLiteral("The file does not exist"));
        case ReadFailure::notRegular:
            throw FileError(QStringLiteral("Not a regular file"));
        case ReadFailure::tooLarge:
            throw FileError(QStringLiteral("The file is too large"));
        case ReadFailure::unreadable:
            throw FileError(QStringLiteral("The file could not be read"));
        }
    }
    writeAtomically(dest, *read.bytes);
    return read.bytes->size();
}

} // namespace common::files
