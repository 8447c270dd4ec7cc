#pragma once

// The drum library's in-memory sample: a few channels of 32-bit float samples at one rate.

#include "Common/Error.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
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

} // namespace batterlo
