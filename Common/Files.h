#pragma once

// Files we keep: folders 0700, files 0600, atomic replace with fsync of the file and of
// its folder. Files that come from outside are opened once without following links,
// checked on that descriptor and read from it. Every failure carries the platform's reason.
//
// All system calls of this layer go through one seam (InjectedFaults), so tests can make
// any of them fail, or stop the process in front of any of them.

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace common::files {

class FileError : public std::exception {
public:
    explicit FileError(QString message, int code = 0, bool replaced = false)
        : m_message(std::move(message)), m_utf8(m_message.toStdString()), m_code(code), m_replaced(replaced) {}
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.c_str(); }
    // errno of the call that failed; 0 when the failure is not the platform's.
    int code() const noexcept { return m_code; }
    // The new file is in place and visible, but the folder fsync after the rename failed, so
    // the rename may not survive a power cut.
    bool replacedButNotDurable() const noexcept { return m_replaced; }

private:
    QString m_message;
    std::string m_utf8;
    int m_code = 0;
    bool m_replaced = false;
};

// A FileError whose message is the platform's text for errno `code` ("No space left on device").
[[noreturn]] void throwPlatformError(int code);

// ---- the test seam ----

// `read` is the read-back of a verified write; `tag` sets a file's extended attribute.
enum class FileCall { status, open, write, fsync, rename, mkdir, unlink, list, link, read, tag };

// While one is alive, every system call of this layer first asks `decide` with the call and
// the path it acts on (the destination of a rename or link, the file a write goes to).
// A non-zero errno makes the call fail with that error without running it. Process-wide.
// Asked in the order the calls are made, so a test can also record that order.
//
// `corrupt`, when given, sees the bytes of every write before they reach the file and may
// change them (same length): a write the disk got wrong without saying so.
class InjectedFaults {
public:
    using Decide = std::function<int(FileCall call, const QString& path)>;
    using Corrupt = std::function<void(const QString& path, qint64 offset, QByteArray& bytes)>;
    explicit InjectedFaults(Decide decide, Corrupt corrupt = {});
    ~InjectedFaults();
    InjectedFaults(const InjectedFaults&) = delete;
    InjectedFaults& operator=(const InjectedFaults&) = delete;
};

// ---- entries and folders ----

struct EntryInfo {
    enum class Kind { file, folder, link, other };
    Kind kind = Kind::other;
    qint64 size = 0;
    unsigned mode = 0; // permission bits
    unsigned owner = 0;
    // Together these say whether the entry is still the very file seen before.
    quint64 device = 0;
    quint64 inode = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    bool isPlainFile() const { return kind == Kind::file; }
    bool sameFileAs(const EntryInfo& other) const {
        return device == other.device && inode == other.inode && size == other.size && modifiedNs == other.modifiedNs
               && changedNs == other.changedNs;
    }
};

// The entry itself (a link is reported as a link). Only ENOENT means absent: any other
// failure (a folder that cannot be searched, a file where a folder should be) throws.
std::optional<EntryInfo> entryStatus(const QString& path);
// The same for what a link leads to.
std::optional<EntryInfo> targetStatus(const QString& path);

// Creates the folder and any missing parents with mode 0700. An existing folder keeps its
// mode; an existing entry that is not a folder (a link included) is refused.
void ensurePrivateDirectory(const QString& path);

struct FolderEntry {
    QString name;
    bool isFolder = false;
};

// The entries of a folder, sorted by name. A folder that cannot be listed throws.
QList<FolderEntry> listFolder(const QString& path);

// Deletes a file or link; a missing one is no error.
void removeFile(const QString& path);

// Renames within one file system and makes the rename durable.
void moveEntry(const QString& from, const QString& to);

// fsync of a folder, so a rename inside it is durable. One failed attempt is retried.
void syncDirectory(const QString& path);

// Whether an atomic write ends with the fsync of its folder, or leaves it to the caller,
// who renames several files and makes them durable with one syncDirectory().
enum class FolderSync { now, byCaller };

// Writes bytes to a temporary file beside path (0600), fsyncs it, renames it over path
// and fsyncs the folder. Before the rename, any failure leaves the old file untouched and
// removes the temporary; a failure after it throws with replacedButNotDurable().
void writeAtomically(const QString& path, const QByteArray& bytes, FolderSync sync = FolderSync::now);

// Replaces dest atomically with a copy of source, a regular file (never a link) in the same
// file system, read through one descriptor.
void copyAtomically(const QString& source, const QString& dest, FolderSync sync = FolderSync::now);

class OpenedFile;
// The same from a file already opened and checked (openRegularFile), so the copy is of the
// very file checked. Returns the bytes copied.
qint64 copyAtomically(OpenedFile& source, const QString& dest, FolderSync sync = FolderSync::now);

// Nothing was written because something already exists at the path.
class FileExists : public FileError {
public:
    using FileError::FileError;
};

// Like writeAtomically, but never replaces anything: when something exists at path by the
// time the complete file would move into place, the temporary is removed and FileExists
// is thrown.
void writeNew(const QString& path, const QByteArray& bytes);

// A scratch file nothing depends on after a crash: created new (0600, never replacing or
// following anything) and not synced. A failed write removes what it wrote.
void writeScratch(const QString& path, const QByteArray& bytes);

// Whether name is a temporary left by writeAtomically (".<name>.<32 hex digits>.tmp").
bool isLeftoverTemporary(const QString& name);

// What a verified write does just before its rename (a backup put in place), and the tag it
// keeps with the new file.
struct VerifiedWriteSteps {
    // An extended attribute set on the new file before its fsync; skipped where the file
    // system keeps none. Empty name: no tag.
    QByteArray tagName;
    QByteArray tagValue;
    std::function<void()> beforeRename;
};

// The durable replace of a file that must hold exactly these bytes: writes them to a
// temporary beside path (0600) in one go, fsyncs it, reads it back in small pieces and
// compares, then renames it over path and fsyncs the folder (unless byCaller). A read-back
// that differs throws and leaves path untouched; so does any failure before the rename.
void writeVerified(const QString& path, std::string_view bytes, const VerifiedWriteSteps& steps,
                   FolderSync sync = FolderSync::now);

// writeVerified in steps, for bytes that are still being made: the temporary is created at
// once, each append() writes a piece and lets the disk start on it, and finish() does the
// rest (tag, fsync, read-back of all the bytes against `bytes`, beforeRename, rename, folder
// fsync) exactly as writeVerified does. A failed append or finish removes the temporary; so
// does destroying an unfinished write.
class VerifiedWrite {
public:
    explicit VerifiedWrite(const QString& path);
    ~VerifiedWrite();
    VerifiedWrite(const VerifiedWrite&) = delete;
    VerifiedWrite& operator=(const VerifiedWrite&) = delete;

    void append(std::string_view bytes);
    // How many bytes append() has written.
    qint64 written() const { return m_written; }
    // bytes: everything appended, in order.
    void finish(std::string_view bytes, const VerifiedWriteSteps& steps, FolderSync sync = FolderSync::now);

private:
    void abandon() noexcept;

    QString m_path;
    QString m_temp;
    int m_fd = -1;
    qint64 m_written = 0;
};

// Thrown when the bytes read back are not the bytes written.
class ReadBackMismatch : public FileError {
public:
    using FileError::FileError;
};

// Replaces dest atomically with a second name (a hard link) for source, a regular file
// (never a link), made durable first: for a file written with writeAtomically that costs
// nothing, so a backup of it needs no copy. Where the file system has no hard links,
// copies as copyAtomically does.
void linkAtomically(const QString& source, const QString& dest, FolderSync sync = FolderSync::now);

// ---- reading ----

enum class ReadFailure { missing, notRegular, tooLarge, unreadable };

struct ReadResult {
    std::optional<QByteArray> bytes;
    ReadFailure failure = ReadFailure::unreadable;
    int code = 0; // errno when the platform refused
    // The extended attribute asked for, read from the same descriptor; absent when the file
    // has none (or the file system keeps none).
    std::optional<QByteArray> tag;
};

// The platform's text for the errno when there is one, else a sentence for the failure.
QString describe(ReadFailure failure, int code = 0);

// An outside file opened once without following links and checked on that descriptor.
class OpenedFile {
public:
    OpenedFile() = default;
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;
    OpenedFile(OpenedFile&& other) noexcept;
    OpenedFile& operator=(OpenedFile&& other) noexcept;
    ~OpenedFile();

    bool isOpen() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }
    qint64 size() const { return m_size; }
    ReadFailure failure() const { return m_failure; }
    int errorCode() const { return m_code; }
    QString failureText() const;

    // Streams the rest of the file into dest (created 0600, never following a link there),
    // fsyncs it and returns the bytes copied. On failure the partial dest is deleted and
    // FileError thrown.
    qint64 copyTo(const QString& dest);

private:
    friend OpenedFile openRegularFile(const QString& path);
    int m_fd = -1;
    qint64 m_size = 0;
    ReadFailure m_failure = ReadFailure::unreadable;
    int m_code = 0;
};

// Opens path with O_NOFOLLOW and checks with fstat that it is a regular file. A link, a
// folder, a device or a pipe gives a closed OpenedFile with failure notRegular.
OpenedFile openRegularFile(const QString& path);

// Opens path once with O_NOFOLLOW, checks on that descriptor that it is a regular file of
// at most maxBytes, and reads it from the same descriptor.
// With tagName, also reads that extended attribute of the very file read.
ReadResult readRegularFile(const QString& path, qint64 maxBytes, const char* tagName = nullptr);

// ---- one process per data folder ----

// An advisory lock (flock) on a folder, shared by everything in this process that uses the
// folder and released when the last holder lets go. Children started with exec never
// inherit it.
class FolderLock;

// Thrown when another process holds the lock.
class FolderInUse : public FileError {
public:
    using FileError::FileError;
};

// Takes (or shares, within this process) the lock of an existing folder.
std::shared_ptr<FolderLock> lockFolder(const QString& path);

} // namespace common::files
