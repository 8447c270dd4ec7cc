#pragma once

// A take's audio file, written while it grows. An audio thread hands frames over with push(),
// which only copies them into a ring made beforehand; a writer thread of the file's own
// converts them to the file's rate and encoding and writes them (Core Audio Format,
// little-endian), bringing the header up to date after every second of audio, so a process
// killed mid-take leaves a file that reads up to its last second. close() writes the final
// header and flushes the file to the disk.
//
// The first failure (a write the disk refused, or frames that found the ring full) ends the
// writing: nothing is written after it, so the file never holds a gap.

#include "Common/Error.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

// The file could not be created; the message says why, for the person.
class CaptureFileError : public common::UserFacingError {
public:
    using UserFacingError::UserFacingError;
};

struct CaptureFileFormat {
    enum class Encoding { pcm16, float32 };
    double sampleRate = 44100;
    int channels = 1;
    Encoding encoding = Encoding::pcm16;
};

class CaptureFile {
public:
    struct Options {
        // Seconds of audio the ring holds.
        double ringSeconds = 4;
        // Tests: the file may not grow past this many bytes, as on a full disk.
        std::optional<std::int64_t> sizeLimit;
    };

    // Creates `path` for this take alone: it must not exist yet (not even as a link) and is
    // made owner-only. Writes the header. Throws CaptureFileError.
    CaptureFile(const QString& path, const CaptureFileFormat& format, Options options);
    CaptureFile(const QString& path, const CaptureFileFormat& format);
    ~CaptureFile();
    CaptureFile(const CaptureFile&) = delete;
    CaptureFile& operator=(const CaptureFile&) = delete;

    const CaptureFileFormat& format() const;

    // What push() will hand over: `rate` frames a second of the file's channels (converted to
    // the file's rate when it differs). Starts the writer. Call before the first push, while no
    // push runs; calling it again replaces the earlier choice.
    void beginInput(double rate);

    // Real-time safe: copies the frames into the ring and wakes the writer. False, storing
    // nothing, before beginInput, after close, once the file has failed, and when the frames
    // do not fit (which fails the file). Channels beyond the input's are ignored; missing ones
    // are written silent.
    bool push(const float* const* channels, int channelCount, std::uint32_t frames) noexcept;

    // Waits until everything pushed so far is in the file (or the file has failed).
    void drain();
    // Drains, writes the final header, flushes the file to the disk and closes it. Idempotent.
    void close();
    bool isClosed() const;

    // The first failure, for the person ("No space left on device"); none while all is well.
    std::optional<QString> failure() const;
    // Called once, on the writer thread, when the file fails.
    void setFailureHandler(std::function<void(const QString& reason)> handler);

    // Frames in the file so far, at the file's rate.
    std::int64_t framesWritten() const;

    struct State; // internal

private:
    std::unique_ptr<State> m_state;
};

} // namespace platform
