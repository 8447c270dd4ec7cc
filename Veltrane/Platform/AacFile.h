#pragma once

// Lesson audio kept as the file name says: AAC-LC in an MPEG-4 audio file (".m4a"), encoded by
// FFmpeg's own AAC encoder from a recording the reader takes (the growing capture file is
// Core Audio Format, which stays readable after a crash; this is the form it is kept in).

#include "Common/Error.h"

#include <QString>

namespace platform {

class AacFileError : public common::UserFacingError {
public:
    using UserFacingError::UserFacingError;
};

// Whether the file at path starts as an MPEG-4 file ("ftyp" box), not a capture file.
bool isMpeg4Audio(const QString& path);

// Encodes `source` at its own rate and channels into `destination`, replacing it atomically
// (a temporary beside it, fsync, rename, folder fsync; 0600). `source` and `destination` may
// be the same path: readers that opened the old file keep reading it. Throws AacFileError,
// leaving `destination` as it was.
void encodeAacFile(const QString& source, const QString& destination, int bitRate = 96000);

} // namespace platform
