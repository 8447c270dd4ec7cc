#include "Common/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <utility>
#include <vector>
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

OpenedFile::OpenedFile(OpenedFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_size(other.m_size), m_failure(other.m_failure) {}

OpenedFile& OpenedFile::operator=(OpenedFile&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_size = other.m_size;
        m_failure = other.m_failure;
    }
    return *this;
}

OpenedFile::~OpenedFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

QString OpenedFile::failureText() const {
    switch (m_failure) {
    case ReadFailure::missing: return QStringLiteral("The file does not exist");
    case ReadFailure::notRegular: return QStringLiteral("Not a regular file");
    case ReadFailure::tooLarge: return QStringLiteral("The file is too large");
    case ReadFailure::unreadable: return QStringLiteral("The file could not be read");
    }
    return {};
}

OpenedFile openRegularFile(const QString& path) {
    OpenedFile file;
    // O_NONBLOCK keeps a pipe from blocking the open; it is refused by the fstat check anyway.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        file.m_failure = (errno == ENOENT) ? ReadFailure::missing
                         : (errno == ELOOP) ? ReadFailure::notRegular
                                            : ReadFailure::unreadable;
        return file;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return file;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        file.m_failure = ReadFailure::notRegular;
        return file;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file.m_fd = fd;
    file.m_size = st.st_size;
    return file;
}

qint64 OpenedFile::copyTo(const QString& dest) {
    const int out = ::open(native(dest).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0)
        throw FileError(QStringLiteral("Could not create file"));
    ::fchmod(out, 0600);
    std::vector<char> buffer(1 << 20);
    qint64 total = 0;
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (!writeAll(out, buffer.data(), n)) {
            ok = false;
            break;
        }
        total += n;
    }
    ok = ok && ::fsync(out) == 0;
    ok = (::close(out) == 0) && ok;
    if (!ok)
        throw FileError(QStringLiteral("Could not copy file"));
    return total;
}

ReadResult readRegularFile(const QString& path, qint64 maxBytes) {
    ReadResult result;
    OpenedFile file = openRegularFile(path);
    if (!file.isOpen()) {
        result.failure = file.failure();
        return result;
    }
    if (file.size() > maxBytes) {
        result.failure = ReadFailure::tooLarge;
        return result;
    }
    QByteArray data;
    data.reserve(qsizetype(file.size()));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.descriptor(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return result;
        }
        if (n == 0)
            break;
        data.append(buffer, qsizetype(n));
        // The file may grow after fstat; the limit holds for what we actually read.
        if (data.size() > maxBytes) {
            result.failure = ReadFailure::tooLarge;
            return result;
        }
    }
    result.bytes = std::move(data);
    return result;
}

} // namespace common::files
