#pragma once

// Files we keep: folders 0700, files 0600, atomic replace with fsync of the file and of
// its folder. Files that come from outside are opened once without following links,
// checked on that descriptor and read from it.

#include <QByteArray>
#include <QString>

#include <optional>

namespace common::files {

class FileError : public std::exception {
public:
    explicit FileError(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// Creates the folder and any missing parents with mode 0700 (and tightens an existing one).
void ensurePrivateDirectory(const QString& path);

// Writes bytes to a temporary file beside path (0600), fsyncs it, renames it over path
// and fsyncs the folder. On any failure the old file is untouched and the temporary removed.
void writeAtomically(const QString& path, const QByteArray& bytes);

// fsync of a folder, so a rename inside it is durable.
void syncDirectory(const QString& path);

enum class ReadFailure { missing, notRegular, tooLarge, unreadable };

struct ReadResult {
    std::optional<QByteArray> bytes;
    ReadFailure failure = ReadFailure::unreadable;
};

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
    QString failureText() const;

    // Streams the rest of the file into dest (created 0600, never following a link there),
    // fsyncs it and returns the bytes copied. Throws FileError.
    qint64 copyTo(const QString& dest);

private:
    friend OpenedFile openRegularFile(const QString& path);
    int m_fd = -1;
    qint64 m_size = 0;
    ReadFailure m_failure = ReadFailure::unreadable;
};

// Opens path with O_NOFOLLOW and checks with fstat that it is a regular file. A link, a
// folder, a device or a pipe gives a closed OpenedFile with failure notRegular.
OpenedFile openRegularFile(const QString& path);

// Opens path once with O_NOFOLLOW, checks on that descriptor that it is a regular file of
// at most maxBytes, and reads it from the same descriptor.
ReadResult readRegularFile(const QString& path, qint64 maxBytes);

} // namespace common::files
