#pragma once

// Audio buffers as the engine passes them around: non-interleaved 32-bit float channels at
// one sample rate (the drum library's SourceAudio), made for a format.

#include "BatterloCore/Audio/AudioFile.h"

#include <QtGlobal>

#include <optional>

using ZavePCMBuffer = batterlo::SourceAudio;

// The standard format: non-interleaved 32-bit float.
struct ZaveAudioFormat {
    double sampleRate = 48000;
    int channelCount = 1;

    bool operator==(const ZaveAudioFormat&) const = default;

    // None when the rate is not a positive finite number or the channel count is not 1 or 2.
    static std::optional<ZaveAudioFormat> standard(double sampleRate, int channelCount = 1);
};

namespace zavepcm {

// `frames` zeroed frames on every channel of the format; throws ZaveAudioError::buffer when
// the format is unusable, the count is negative or beyond 32 bits, or memory runs out.
ZavePCMBuffer make(const ZaveAudioFormat& format, qint64 frames);

} // namespace zavepcm
