#pragma once

// The voices build their sounds straight into the graph's buffers, so whatever they make can
// be scheduled on a player as it is.

#include "Veltrane/AudioGraph/AudioBuffer.h"

#include <QtGlobal>

#include <memory>

using ZaveAudioFormat = audio::AudioFormat;

namespace zavepcm {

// `frames` zeroed frames on every channel of the format; throws ZaveAudioError::buffer when
// the format is unusable, the count is not 1 … 2³² − 1, or memory runs out.
std::shared_ptr<audio::AudioBuffer> make(const ZaveAudioFormat& format, qint64 frames);

// The mono standard format at the rate; throws ZaveAudioError::buffer for an unusable rate.
ZaveAudioFormat mono(double sampleRate);

} // namespace zavepcm
