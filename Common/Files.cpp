/*
 * Runs file operations straight on POSIX calls and turns their errno into FileError. The sys
 * wrappers near the top ask the installed fault hook first, then make the call, and report either
 * failure as -1 with errno set. Replacing a file's content follows a fixed order: fill a hidden
 * temporary in the same folder, fsync it, rename it over the destination, fsync the folder, so a
 * reader finds the old content or the new. Reading opens a path once and works from that
 * descriptor. Threads share the fault hooks and the table of folder locks, each behind its own
 * mutex.
 */
#include "Common/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace common::files {

// Owns a descriptor that already holds the flock; closing it releases the lock. Copying is deleted
// because a second destructor would close the same number again, which might by then belong to
// another file.
class FolderLock {
public:
    FolderLock(int fd, quint64 device, quint64 inode) : fd(fd), device(device), inode(inode) {}
    ~FolderLock() { ::close(fd); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    const int fd;
    // Device and inode identify the folder whatever path it was opened by; lockFolder() compares
    // them to find a lock this process already holds.
    const quint64 device;
    const quint64 inode;
};

namespace {

// The returned array is a temporary, so constData() on it stays valid just until the end of the
// full expression that makes the system call.
QByteArray native(const QString& path) { return QFile::encodeName(path); }

// ---- the seam ----

std::atomic<bool> g_faultsArmed{false};
std::mutex g_faultsMutex;
std::shared_ptr<InjectedFaults::Decide> g_decide;
std::shared_ptr<InjectedFaults::Corrupt> g_corrupt;

// Returns the errno to inject, or 0 to let the real call run. The atomic flag spares normal runs
// the mutex.
int injectedError(FileCall call, const QString& path) {
    if (!g_faultsArmed.load(std::memory_order_acquire))
        return 0;
    std::shared_ptr<InjectedFaults::Decide> decide;
    {
        std::lock_guard lock(g_faultsMutex);
        // The hook is copied under the lock and called outside it: a hook that blocks holds up no
        // other thread here, and one being uninstalled meanwhile stays alive until it returns.
        decide = g_decide;
    }
    return (decide && *decide) ? (*decide)(call, path) : 0;
}

std::shared_ptr<InjectedFaults::Corrupt> injectedCorruption() {
    if (!g_faultsArmed.load(std::memory_order_acquire))
        return nullptr;
    std::lock_guard lock(g_faultsMutex);
    return (g_corrupt && *g_corrupt) ? g_corrupt : nullptr;
}

// Each wrapper behaves as its system call: -1 with errno set on failure.
#define FILES_INJECT(call, path)                                                                                       \
    if (const int injected = injectedError(call, path)) {                                                            \
        errno = injected;                                                                                              \
        return -1;                                                                                                     \
    }

// sysLstat and sysStat both announce themselves as FileCall::status, so a hook cannot tell which
// of the two is about to run.
int sysLstat(const QString& path, struct stat& st) {
    FILES_INJECT(FileCall::status, path)
    return ::lstat(native(path).constData(), &st);
}

int sysStat(const QString& path, struct stat& st) {
    FILES_INJECT(FileCall::status, path)
    return ::stat(native(path).constData(), &st);
}

int sysOpen(const QString& path, int flags, mode_t mode = 0) {
    FILES_INJECT(FileCall::open, path)
    return ::open(native(path).constData(), flags, mode);
}

// The path serves the hook alone; the call itself works on the descriptor.
int sysFsync(int fd, const QString& path) {
    FILES_INJECT(FileCall::fsync, path)
    return ::fsync(fd);
}

int sysRename(const QString& from, const QString& to) {
    FILES_INJECT(FileCall::rename, to)
    return ::rename(native(from).constData(), native(to).constData());
}

int sysLink(const QString& from, const QString& to) {
    FILES_INJECT(FileCall::link, to)
    return ::link(native(from).constData(), native(to).constData());
}

// The mode is given at creation, so the folder is at no moment open to group or others. The umask
// can only take bits away.
int sysMkdir(const QString& path) {
    FILES_INJECT(FileCall::mkdir, path)
    return ::mkdir(native(path).constData(), 0700);
}

int sysUnlink(const QString& path) {
    FILES_INJECT(FileCall::unlink, path)
    return ::unlink(native(path).constData());
}

// Narrowing to int holds because readBackDiffers() asks for at most 256 KiB at a time.
int sysPread(int fd, char* data, size_t size, off_t offset, const QString& path) {
    FILES_INJECT(FileCall::read, path)
    return int(::pread(fd, data, size, offset));
}

int sysTag(int fd, const QString& path, const QByteArray& name, const QByteArray& value) {
    FILES_INJECT(FileCall::tag, path)
    return ::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0);
}

// Writes everything or fails with errno set.
int sysWriteAll(int fd, const char* data, qint64 size, const QString& path) {
    QByteArray altered;
    // The hook works on a deep copy, so the caller's bytes stay intact and a later read-back can
    // notice the change. The offset is the descriptor's position before this write.
    if (const auto corrupt = injectedCorruption()) {
        altered = QByteArray(data, qsizetype(size));
        (*corrupt)(path, qint64(::lseek(fd, 0, SEEK_CUR)), altered);
        // Forces the length back to the original, since the loop below still counts down from
        // size.
        altered.resize(qsizetype(size));
        data = altered.constData();
    }
    // write() may take fewer bytes than offered, so the loop goes on from where it stopped. The
    // hook is asked before each round, and an injected error ends the write at once, even EINTR.
    while (size > 0) {
        FILES_INJECT(FileCall::write, path)
        const ssize_t n = ::write(fd, data, size_t(std::min<qint64>(size, qint64(1) << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        data += n;
        size -= n;
    }
    return 0;
}

#undef FILES_INJECT

EntryInfo infoOf(const struct stat& st) {
    EntryInfo info;
    info.kind = S_ISREG(st.st_mode)   ? EntryInfo::Kind::file
                : S_ISDIR(st.st_mode) ? EntryInfo::Kind::folder
                : S_ISLNK(st.st_mode) ? EntryInfo::Kind::link
                                      : EntryInfo::Kind::other;
    info.size = qint64(st.st_size);
    // Drops the file type bits and keeps permissions, set-id and sticky bits: 0100600 becomes
    // 0600.
    info.mode = unsigned(st.st_mode & 07777);
    info.owner = unsigned(st.st_uid);
    info.device = quint64(st.st_dev);
    info.inode = quint64(st.st_ino);
    // Seconds and nanoseconds are joined in one number: 2 s and 5 ns give 2000000005. The cast
    // comes first so the product is computed in 64 bits.
    info.modifiedNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    info.changedNs = qint64(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    return info;
}

QString temporaryBeside(const QString& path) {
    const QFileInfo info(path);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.')
           + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp");
}

// An existing entry on the way to a folder we create: a parent may be a link to a folder,
// the folder itself may not.
void requireFolder(const QString& path, bool mayBeLink) {
    const auto st = mayBeLink ? targetStatus(path) : entryStatus(path);
    if (!st)
        throwPlatformError(ENOENT);
    if (st->kind != EntryInfo::Kind::folder)
        throwPlatformError(ENOTDIR);
}

// Tries the folder itself first and climbs only on ENOENT. With just /a present, /a/b/c fails, the
// recursion creates /a/b, and the second mkdir creates c. isTarget is true for the outermost call
// alone and decides whether a link is accepted.
void makeFolder(const QString& path, bool isTarget) {
    if (sysMkdir(path) == 0)
        return;
    int error = errno;
    if (error == ENOENT) {
        const QString parent = QFileInfo(path).path();
        // The top of a path is its own parent; without this stop the recursion would not end.
        if (parent == path)
            throwPlatformError(error);
        makeFolder(parent, false);
        if (sysMkdir(path) == 0)
            return;
        error = errno;
    }
    // Also covers another process creating the folder between our attempts: what counts is that a
    // folder is there now.
    if (error == EEXIST)
        return requireFolder(path, !isTarget);
    throwPlatformError(error);
}

// Renames, then makes the rename durable; a failure of the folder fsync is reported as
// replaced-but-not-durable.
void renameDurably(const QString& from, const QString& to) {
    if (sysRename(from, to) != 0)
        throwPlatformError(errno);
    try {
        syncDirectory(QFileInfo(to).absolutePath());
    } catch (const FileError& e) {
        // Rethrown with the same text and errno, but marked as replaced, so a caller does not take
        // the destination for unchanged.
        throw FileError(e.message(), e.code(), true);
    }
}

} // namespace

// Where cleanup comes between the failure and the throw, callers pass a saved errno, because
// close() or unlink() may overwrite it.
void throwPlatformError(int code) { throw FileError(qt_error_string(code), code); }

// The hooks are in place before the flag is stored with release order, which pairs with the
// acquire loads above. There is one slot: a second object replaces the first one's hooks, and
// destroying either clears them.
InjectedFaults::InjectedFaults(Decide decide, Corrupt corrupt) {
    std::lock_guard lock(g_faultsMutex);
    g_decide = std::make_shared<Decide>(std::move(decide));
    g_corrupt = corrupt ? std::make_shared<Corrupt>(std::move(corrupt)) : nullptr;
    g_faultsArmed.store(true, std::memory_order_release);
}

// A call already past the flag check either holds its own reference to the hook or finds the slot
// empty, which counts as no fault.
InjectedFaults::~InjectedFaults() {
    std::lock_guard lock(g_faultsMutex);
    g_faultsArmed.store(false, std::memory_order_release);
    g_decide.reset();
    g_corrupt.reset();
}

std::optional<EntryInfo> entryStatus(const QString& path) {
    struct stat st {};
    if (sysLstat(path, st) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throwPlatformError(errno);
    }
    return infoOf(st);
}

// A dangling link shows the difference from entryStatus(): stat() fails with ENOENT and gives
// nullopt here, while lstat() reports the link itself.
std::optional<EntryInfo> targetStatus(const QString& path) {
    struct stat st {};
    if (sysStat(path, st) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throwPlatformError(errno);
    }
    return infoOf(st);
}

// Cleaning removes a trailing slash, which would otherwise make lstat() follow a link and make the
// parent of a/b/ come out as a/b.
void ensurePrivateDirectory(const QString& path) { makeFolder(QDir::cleanPath(path), true); }

QList<FolderEntry> listFolder(const QString& path) {
    if (const int injected = injectedError(FileCall::list, path))
        throwPlatformError(injected);
    DIR* dir = ::opendir(native(path).constData());
    if (!dir)
        throwPlatformError(errno);
    QList<FolderEntry> entries;
    for (;;) {
        // readdir() returns null both at the end and on an error, and only errno tells them apart.
        // It is cleared in every round because the work in the loop body may set it.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        const QString name = QFile::decodeName(entry->d_name);
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        // Some file systems do not fill in d_type, so the entry is looked up relative to the open
        // folder. Links are not followed: a link to a folder counts as no folder, and so does an
        // entry whose lookup fails.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            isFolder = ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        entries.append({name, isFolder});
    }
    // Saved before closedir(), which may change errno.
    const int error = errno;
    ::closedir(dir);
    if (error != 0)
        throwPlatformError(error);
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
}

void removeFile(const QString& path) {
    if (sysUnlink(path) != 0 && errno != ENOENT)
        throwPlatformError(errno);
}

void moveEntry(const QString& from, const QString& to) {
    renameDurably(from, to);
    const QString fromFolder = QFileInfo(from).absolutePath();
    // A rename across folders changes both. Moving /a/x to /b/x syncs /b inside renameDurably()
    // and then /a here; within one folder the first fsync covers it.
    if (fromFolder != QFileInfo(to).absolutePath())
        syncDirectory(fromFolder);
}

void syncDirectory(const QString& path) {
    const int fd = sysOpen(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throwPlatformError(errno);
    // A failed folder fsync is retried once: some file systems report a passing error.
    int rc = sysFsync(fd, path);
    if (rc != 0)
        rc = sysFsync(fd, path);
    // Saved before close() can overwrite it; the value has a meaning only when rc is not 0.
    const int error = errno;
    ::close(fd);
    if (rc != 0)
        throwPlatformError(error);
}

namespace {

// The folder fsync that makes a rename durable; its failure means the new file is in place.
void finishRename(const QString& path, FolderSync sync) {
    // With byCaller the rename is visible but not yet durable until the caller runs
    // syncDirectory() on the folder.
    if (sync == FolderSync::byCaller)
        return;
    try {
        syncDirectory(QFileInfo(path).absolutePath());
    } catch (const FileError& e) {
        throw FileError(e.message(), e.code(), true);
    }
}

} // namespace

namespace {

// Moves a complete temporary to a name nothing holds yet: the kernel refuses an existing
// entry (a dangling link included) with EEXIST. File systems without the flag refuse just
// the same through a hard link.
int placeNew(const QString& from, const QString& to) {
    // Announced as a rename, so one hook covers this and sysRename() alike.
    if (const int injected = injectedError(FileCall::rename, to)) {
        errno = injected;
        return -1;
    }
    if (::renameat2(AT_FDCWD, native(from).constData(), AT_FDCWD, native(to).constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL and ENOSYS mean that the flag or the call is not supported here. Other errors, EEXIST
    // among them, are real answers and go back to the caller.
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    if (::link(native(from).constData(), native(to).constData()) != 0)
        return -1;
    ::unlink(native(from).constData());
    // The file now has its final name, so a failed unlink of the temporary is not counted as a
    // failure.
    return 0;
}

// Writes bytes to a temporary beside path (0600), fsyncs it and moves it into place with
// `place`; on any failure the temporary is removed and what was at path stays.
void stageAndPlace(const QString& path, const QByteArray& bytes, FolderSync sync,
                   int (*place)(const QString&, const QString&)) {
    const QString temp = temporaryBeside(path);
    // O_EXCL guarantees that the file is ours, so the unlink on a later failure cannot remove
    // someone else's.
    const int fd = sysOpen(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throwPlatformError(errno);
    int error = 0;
    // The fsync has to come before the rename: otherwise a crash could leave the new name on a
    // file whose bytes never reached the disk.
    if (sysWriteAll(fd, bytes.constData(), bytes.size(), temp) != 0 || sysFsync(fd, temp) != 0)
        error = errno;
    // The descriptor is closed on every path, but an earlier error is kept, as it is the cause
    // worth reporting.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && place(temp, path) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(native(temp).constData());
        // Only placeNew gives EEXIST the meaning that the destination is taken; under a plain
        // rename it stays an ordinary platform error.
        if (error == EEXIST && place == placeNew)
            throw FileExists(QStringLiteral("A file already exists"), EEXIST);
        throwPlatformError(error);
    }
    // Runs outside the cleanup above, because by now the temporary has become the file at path.
    finishRename(path, sync);
}

} // namespace

namespace {

// Compares the file behind fd with bytes, a piece at a time into one small buffer, so a large
// document costs no second copy. 0, an errno, or -1 for a difference.
int readBackDiffers(int fd, std::string_view bytes, const QString& path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return errno;
    // Catches a file that is too long as well, which the loop would miss since it stops at the
    // expected size.
    if (qint64(st.st_size) != qint64(bytes.size()))
        return -1;
    // Small enough to stay in the processor's cache between the read and the compare; not
    // cleared first, as the read fills it.
    constexpr size_t piece = size_t(256) << 10;
    // 600000 bytes are compared as 262144, 262144 and 75712. Short content gets a buffer of its
    // own size, at least one byte.
    const std::unique_ptr<char[]> buffer(new char[std::min(piece, std::max<size_t>(bytes.size(), 1))]);
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t want = std::min(piece, bytes.size() - at);
        // Reads at an explicit offset, so it does not matter that appending left the descriptor at
        // the end of the file.
        const int n = sysPread(fd, buffer.get(), want, off_t(at), path);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // An end before the size fstat reported counts as a difference, not as a read error.
        if (n == 0)
            return -1;
        if (std::memcmp(buffer.get(), bytes.data() + at, size_t(n)) != 0)
            return -1;
        // Advances by what was read, so a short read just leads to another round.
        at += size_t(n);
    }
    return 0;
}

} // namespace

VerifiedWrite::VerifiedWrite(const QString& path) : m_path(path), m_temp(temporaryBeside(path)) {
    // Opened for reading too, because finish() reads back through this same descriptor. If the
    // open fails, the constructor throws with nothing to clean up.
    m_fd = sysOpen(m_temp, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0)
        throwPlatformError(errno);
}

VerifiedWrite::~VerifiedWrite() { abandon(); }

// Does nothing once m_fd is -1, so the destructor may call it after a failed append() or after
// finish().
void VerifiedWrite::abandon() noexcept {
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    ::unlink(native(m_temp).constData());
}

void VerifiedWrite::append(std::string_view bytes) {
    if (m_fd < 0)
        throwPlatformError(EBADF);
    if (sysWriteAll(m_fd, bytes.data(), qint64(bytes.size()), m_temp) != 0) {
        // abandon() closes and unlinks, which may change errno, so it is saved first. Later calls
        // on this object then fail with EBADF.
        const int error = errno;
        abandon();
        throwPlatformError(error);
    }
    // The disk may start on these bytes now; the fsync in finish() still waits for all of
    // them, so a failure here would only show up there again.
    if (bytes.size() > 0)
        (void)::sync_file_range(m_fd, off_t(m_written), off_t(bytes.size()), SYNC_FILE_RANGE_WRITE);
    // Advanced last because the range above starts at the old value: after pieces of 100 and 50
    // bytes the second range starts at 100 and the total is 150. An empty piece skips the range
    // call, where a length of 0 would mean up to the end of the file.
    m_written += qint64(bytes.size());
}

void VerifiedWrite::finish(std::string_view bytes, const VerifiedWriteSteps& steps, FolderSync sync) {
    if (m_fd < 0)
        throwPlatformError(EBADF);
    // Takes the descriptor out of the object, so the destructor no longer cleans up: from here
    // each failing path has to close and unlink by itself. It also makes finish() a one-time call.
    const int fd = std::exchange(m_fd, -1);
    const QString& temp = m_temp;
    int error = 0;
    // The tag only spares a later reader work: a file system without tags loses nothing.
    if (!steps.tagName.isEmpty())
        (void)sysTag(fd, temp, steps.tagName, steps.tagValue);
    if (sysFsync(fd, temp) != 0)
        error = errno;
    // Three outcomes: 0 for equal, a positive errno when reading failed, -1 for different bytes.
    // After a failed fsync the comparison is skipped.
    const int differs = error == 0 ? readBackDiffers(fd, bytes, temp) : 0;
    if (differs > 0)
        error = differs;
    if (::close(fd) != 0 && error == 0 && differs == 0)
        error = errno;
    if (error != 0 || differs != 0) {
        ::unlink(native(temp).constData());
        if (differs < 0)
            throw ReadBackMismatch(QStringLiteral("The file did not read back as it was written"), EIO);
        throwPlatformError(error);
    }
    try {
        // The new file is complete and compared, and path still holds the old one, so this is the
        // moment to back it up. An exception cancels the replacement and reaches the caller
        // unchanged.
        if (steps.beforeRename)
            steps.beforeRename();
    } catch (...) {
        ::unlink(native(temp).constData());
        throw;
    }
    if (sysRename(temp, m_path) != 0) {
        error = errno;
        ::unlink(native(temp).constData());
        throwPlatformError(error);
    }
    finishRename(m_path, sync);
}

void writeVerified(const QString& path, std::string_view bytes, const VerifiedWriteSteps& steps, FolderSync sync) {
    VerifiedWrite write(path);
    write.append(bytes);
    // bytes must be the same view given to append(), as finish() compares the file with it. If
    // append() throws, the temporary is already gone.
    write.finish(bytes, steps, sync);
}

void writeAtomically(const QString& path, const QByteArray& bytes, FolderSync sync) {
    stageAndPlace(path, bytes, sync, sysRename);
}

void writeNew(const QString& path, const QByteArray& bytes) {
    stageAndPlace(path, bytes, FolderSync::now, placeNew);
}

void copyAtomically(const QString& source, const QString& dest, FolderSync sync) {
    OpenedFile in = openRegularFile(source);
    if (!in.isOpen())
        throw FileError(in.failureText(), in.errorCode());
    copyAtomically(in, dest, sync);
}

qint64 copyAtomically(OpenedFile& source, const QString& dest, FolderSync sync) {
    if (!source.isOpen())
        throw FileError(source.failureText(), source.errorCode());
    const QString temp = temporaryBeside(dest);
    // copyTo() starts at the descriptor's current position, so a source that was partly read
    // yields only the rest. It fsyncs the temporary and removes it on failure, which leaves only a
    // failed rename to clean up here.
    const qint64 copied = source.copyTo(temp);
    if (sysRename(temp, dest) != 0) {
        const int error = errno;
        ::unlink(native(temp).constData());
        throwPlatformError(error);
    }
    finishRename(dest, sync);
    return copied;
}

void writeScratch(const QString& path, const QByteArray& bytes) {
    // Written directly under its final name. With O_EXCL a failed open has created nothing, and a
    // later failure removes only the file made here.
    const int fd = sysOpen(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throwPlatformError(errno);
    int error = 0;
    if (sysWriteAll(fd, bytes.constData(), bytes.size(), path) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(native(path).constData());
        throwPlatformError(error);
    }
}

void linkAtomically(const QString& source, const QString& dest, FolderSync sync) {
    OpenedFile in = openRegularFile(source);
    if (!in.isOpen())
        throw FileError(in.failureText(), in.errorCode());
    // Costs nothing for a file we wrote ourselves; one put there by hand may not be on disk yet.
    if (sysFsync(in.descriptor(), source) != 0)
        throwPlatformError(errno);
    const QString temp = temporaryBeside(dest);
    // link() refuses an existing name, so the link is made under a temporary name and renamed over
    // dest; dest is never absent in between.
    if (sysLink(source, temp) != 0) {
        const int error = errno;
        // The link may be refused by the file system, cross a mount or exceed the link limit. A
        // copy still works in these cases, because its temporary lies beside dest.
        if (error == EPERM || error == EOPNOTSUPP || error == EXDEV || error == EMLINK)
            return copyAtomically(source, dest, sync);
        throwPlatformError(error);
    }
    if (sysRename(temp, dest) != 0) {
        const int error = errno;
        ::unlink(native(temp).constData());
        throwPlatformError(error);
    }
    // A rename between two names of one file does nothing and leaves the temporary.
    ::unlink(native(temp).constData());
    finishRename(dest, sync);
}

bool isLeftoverTemporary(const QString& name) {
    static const QLatin1String suffix(".tmp");
    // The sum counts two dots, 32 digits and the suffix, 38 characters, so the index arithmetic
    // below stays inside the name.
    if (!name.startsWith(QLatin1Char('.')) || !name.endsWith(suffix) || name.size() < 1 + 1 + 32 + 4)
        return false;
    // For .a.txt.<32 digits>.tmp, 43 characters long, the digits start at 43 - 4 - 32 = 7 and the
    // dot before them is at 6.
    const qsizetype idAt = name.size() - suffix.size() - 32;
    if (name.at(idAt - 1) != QLatin1Char('.'))
        return false;
    for (qsizetype i = idAt; i < idAt + 32; ++i) {
        const QChar c = name.at(i);
        // Lower case only, as QUuid writes its digits.
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return true;
}

// The source is left with -1, so its destructor closes nothing and the descriptor keeps a single
// owner.
OpenedFile::OpenedFile(OpenedFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_size(other.m_size), m_failure(other.m_failure), m_code(other.m_code) {}

OpenedFile& OpenedFile::operator=(OpenedFile&& other) noexcept {
    // Without this check a self-move would close the descriptor and go on using its number.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_size = other.m_size;
        m_failure = other.m_failure;
        m_code = other.m_code;
    }
    return *this;
}

OpenedFile::~OpenedFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

QString describe(ReadFailure failure, int code) {
    // An errno says more than the category, so it wins; openRegularFile() leaves it 0 for missing
    // and notRegular to get the sentences below.
    if (code != 0)
        return qt_error_string(code);
    switch (failure) {
    case ReadFailure::missing: return QStringLiteral("The file does not exist");
    case ReadFailure::notRegular: return QStringLiteral("Not a regular file");
    case ReadFailure::tooLarge: return QStringLiteral("The file is too large");
    case ReadFailure::unreadable: return QStringLiteral("The file could not be read");
    }
    return {};
}

QString OpenedFile::failureText() const { return describe(m_failure, m_code); }

OpenedFile openRegularFile(const QString& path) {
    OpenedFile file;
    // O_NONBLOCK keeps a pipe from blocking the open; it is refused by the fstat check anyway.
    const int fd = sysOpen(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        // With O_NOFOLLOW, a link as the last part of the path fails with ELOOP, which is why that
        // counts as not regular.
        file.m_failure = (error == ENOENT) ? ReadFailure::missing
                         : (error == ELOOP) ? ReadFailure::notRegular
                                            : ReadFailure::unreadable;
        file.m_code = (file.m_failure == ReadFailure::unreadable) ? error : 0;
        return file;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // m_failure keeps its default, unreadable, which matches this case.
        file.m_code = errno;
        ::close(fd);
        return file;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        file.m_failure = ReadFailure::notRegular;
        return file;
    }
    // Regular files are read in the ordinary blocking mode from here on.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // Set only after the checks have passed, so isOpen() implies a regular file.
    file.m_fd = fd;
    file.m_size = st.st_size;
    return file;
}

qint64 OpenedFile::copyTo(const QString& dest) {
    // An existing dest is truncated but keeps its old mode, so fchmod() sets 0600 right after the
    // open.
    const int out = sysOpen(dest, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0)
        throwPlatformError(errno);
    ::fchmod(out, 0600);
    qint64 total = 0;
    int error = 0;
    // The kernel copies without a trip through our memory where it can; a megabyte at a
    // time, each step a write as far as injected faults are concerned.
    constexpr size_t chunk = size_t(1) << 20;
    bool kernelCopy = true;
    while (kernelCopy) {
        if (const int injected = injectedError(FileCall::write, dest)) {
            error = injected;
            break;
        }
        // Null offsets make the kernel use and advance both descriptors' positions. A file of 2.5
        // MiB can take 1 MiB, 1 MiB and 0.5 MiB, and the next call returns 0 at the end.
        const ssize_t n = ::copy_file_range(m_fd, nullptr, out, nullptr, chunk, 0);
        if (n > 0) {
            total += n;
            continue;
        }
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        // These errors mean the kernel cannot copy between this pair, but only while nothing has
        // been copied; after that the same codes count as real failures.
        if (total == 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF))
            kernelCopy = false;
        else
            error = errno;
        if (error)
            break;
    }
    if (!kernelCopy) {
        // The fallback starts with both positions untouched, as it is entered only with total at
        // 0.
        std::vector<char> buffer(chunk);
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer.data(), buffer.size());
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                error = errno;
                break;
            }
            if (n == 0)
                break;
            if (sysWriteAll(out, buffer.data(), n, dest) != 0) {
                error = errno;
                break;
            }
            total += n;
        }
    }
    if (error == 0 && sysFsync(out, dest) != 0)
        error = errno;
    if (::close(out) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        // A partial copy is worth nothing and may hold most of a full disk.
        ::unlink(native(dest).constData());
        throwPlatformError(error);
    }
    return total;
}

ReadResult readRegularFile(const QString& path, qint64 maxBytes, const char* tagName) {
    ReadResult result;
    OpenedFile file = openRegularFile(path);
    if (!file.isOpen()) {
        result.failure = file.failure();
        result.code = file.errorCode();
        return result;
    }
    // Rejects an oversized file before any buffer is allocated for it.
    if (file.size() > maxBytes) {
        result.failure = ReadFailure::tooLarge;
        return result;
    }
    // One byte beyond the size seen, so the end shows without growing the buffer.
    QByteArray data;
    // A file of 10 bytes gets a buffer of 11: the first read fills 10, the second returns 0 and
    // ends the loop.
    data.resize(qsizetype(std::min<qint64>(file.size(), maxBytes) + 1));
    qint64 filled = 0;
    for (;;) {
        if (filled == data.size()) {
            // The file may grow after fstat; the limit holds for what we actually read.
            if (filled >= maxBytes + 1)
                break;
            // Reached when the file grew meanwhile. With a limit of 100 and 11 bytes filled, the
            // new size is min(max(22, 65536), 101) = 101, so no more than one byte over the limit
            // is ever read.
            data.resize(qsizetype(std::min<qint64>(std::max<qint64>(filled * 2, 65536), maxBytes + 1)));
        }
        const ssize_t n = ::read(file.descriptor(), data.data() + filled, size_t(data.size() - filled));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // failure is still at its default, unreadable, and bytes stays empty.
            result.code = errno;
            return result;
        }
        if (n == 0)
            break;
        filled += n;
    }
    // That one extra byte proves the file exceeds the limit; exactly maxBytes is still accepted.
    if (filled > maxBytes) {
        result.failure = ReadFailure::tooLarge;
        return result;
    }
    data.truncate(qsizetype(filled));
    result.bytes = std::move(data);
    if (tagName) {
        char tag[256];
        // A missing attribute or one longer than 256 bytes gives -1, so the tag stays absent and
        // the read still succeeds.
        const ssize_t n = ::fgetxattr(file.descriptor(), tagName, tag, sizeof tag);
        if (n >= 0)
            result.tag = QByteArray(tag, qsizetype(n));
    }
    return result;
}

namespace {
std::mutex g_locksMutex;
// Weak references, so the table itself keeps no folder locked.
std::vector<std::weak_ptr<FolderLock>> g_locks;
} // namespace

// flock belongs to an open descriptor, so a second open in this process would collide with our own
// lock. The table is therefore searched first and an existing lock is shared, even when the folder
// was reached by another path.
std::shared_ptr<FolderLock> lockFolder(const QString& path) {
    const int fd = sysOpen(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throwPlatformError(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        throwPlatformError(error);
    }
    // Held from the search to the insertion, so two threads cannot both miss the entry and then
    // compete for the flock.
    std::lock_guard guard(g_locksMutex);
    for (const auto& weak : g_locks)
        if (auto held = weak.lock(); held && held->device == quint64(st.st_dev) && held->inode == quint64(st.st_ino)) {
            ::close(fd);
            return held;
        }
    // LOCK_NB gives an immediate answer instead of waiting while g_locksMutex is held.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            throw FolderInUse(QStringLiteral("The folder is in use by another program"), error);
        throwPlatformError(error);
    }
    // Entries of released locks are dropped here, so the table does not grow with each lock taken.
    std::erase_if(g_locks, [](const std::weak_ptr<FolderLock>& w) { return w.expired(); });
    auto lock = std::make_shared<FolderLock>(fd, quint64(st.st_dev), quint64(st.st_ino));
    g_locks.push_back(lock);
    return lock;
}

} // namespace common::files
