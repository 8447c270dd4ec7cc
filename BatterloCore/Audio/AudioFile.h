#pragma once

// The drum library's in-memory sample: a few channels of 32-bit float samples at one rate.

#include "Common/Error.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace batterlo {

// Failure of the audio-file reader itself (opening, demuxing, decoding), as opposed to the
// kit rules (KitError). The message is a plain sentence.
class AudioFileError : public common::UserFacingError {
public:
    using common::UserFacingError::UserFacingError;
};

struct SourceAudio {
    // Interleaved frames, channel 0 first: what the audio device layer plays.
    struct PcmBuffer {
        int channelCount = 0;
        double sampleRate = 0;
        std::int64_t frameLength = 0;
        std::vector<float> samples;
    };

    std::vector<std::vector<float>> channels;
    double sampleRate = 48000;

    // Decodes an audio file (WAV, AIFF, CAF, FLAC, MP3, MP4/M4A, Ogg) at its own rate and
    // channel count, without resampling or mixing. Mono or stereo, 1 … 30000000 frames.
    static SourceAudio read(const QString& path);

    // The first channel's frame count over the rate; 0 with no channels.
    double duration() const;
    // Per frame of the first channel, the largest absolute sample over all channels.
    std::vector<float> envelope() const;
    // The span between two times in seconds, optionally with short fades at both ends.
    SourceAudio slice(double start, double end, bool fade) const;
    // The samples interleaved; throws KitError "Invalid audio buffer." when no format fits.
    PcmBuffer buffer() const;
    // A RIFF/WAVE file of 32-bit IEEE float samples (format tag 3), built in memory.
    QByteArray wav() const;

    bool operator==(const SourceAudio&) const = default;
};

// An audio file opened for decoding, under the same allowed containers and codecs as
// SourceAudio::read: the header first, so callers can check its facts before any frame is
// decoded, then the frames of one span.
class AudioFileReader {
public:
    struct Info {
        int channelCount = 0;   // 0 when the container does not say
        double sampleRate = 0;  // 0 when the container does not say
        std::int64_t frames = 0; // the length the container announces; 0 when it does not
    };

    // A regular file, never followed through a link. Throws AudioFileError.
    static AudioFileReader open(const QString& path);
    // Bytes in memory; the extension steers the container probe as a file name's would.
    static AudioFileReader fromBytes(QByteArray bytes, const QString& extension);

    AudioFileReader(AudioFileReader&&) noexcept;
    AudioFileReader& operator=(AudioFileReader&&) noexcept;
    ~AudioFileReader();

    const Info& info() const;

    // What identifies the bytes being decoded: their size and lower-case hexadecimal SHA-256,
    // read from the very descriptor (or memory) the decoder reads, without moving its
    // position. Throws AudioFileError when the bytes cannot be read.
    struct Identity {
        std::int64_t byteCount = 0;
        QString sha256;
        bool operator==(const Identity&) const = default;
    };
    Identity identity() const;

    // Decodes once, from the start: drops the first `skip` frames and keeps at most `count`
    // (fewer when the file ends first), so memory stays bounded whatever the file claims.
    // `checkpoint` runs before the first frame and after every 32,768 kept frames; it may
    // throw to stop. Throws AudioFileError.
    SourceAudio read(std::int64_t skip, std::int64_t count, const std::function<void()>& checkpoint = {});

    // Streaming, for players that read a long file piece by piece (not mixed with read()):
    // readFrames() decodes the next frames in order into `out` (one pointer per channel, the
    // file's own rate and channels) and returns how many it gave, fewer only where the data
    // ends; seek() makes the next frame given `frame`. Throws AudioFileError.
    std::int64_t readFrames(float* const* out, std::int64_t count);
    void seek(std::int64_t frame);

private:
    friend struct SourceAudio;
    struct State;
    explicit AudioFileReader(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

} // namespace batterlo
