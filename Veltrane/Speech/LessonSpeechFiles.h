#pragma once

// File checks of on-device speech data: the SHA-256 fingerprint of a file, the test of a file
// against a size and digest, and the private folders that backups skip (CACHEDIR.TAG).

#include <QString>

#include <atomic>
#include <cstdint>

namespace LessonSpeechFiles {

// 64 lower-case hexadecimal digits, read in 1 MiB blocks. Throws common::FileError when the
// file cannot be read, common::CancellationError when `cancel` is set between blocks.
QString digest(const QString& path, const std::atomic<bool>* cancel = nullptr);

// The file exists, has exactly `bytes` bytes and the lower-case `sha256`. Never throws.
bool matches(const QString& path, std::int64_t bytes, const QString& sha256,
             const std::atomic<bool>* cancel = nullptr);

// Makes the folder and its parents owner-only and marks it with a CACHEDIR.TAG so backups skip
// it; an existing folder is accepted and marked again. Throws common::FileError.
void protectedDirectory(const QString& path);

} // namespace LessonSpeechFiles
