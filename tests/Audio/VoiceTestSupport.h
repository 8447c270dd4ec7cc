#pragma once

// Small fixtures of the voice, bank, decoder and kit-renderer tests: formats and the errors
// voices throw.

#include "AudioTestSupport.h"
#include "support/TestSupport.h"
#include "Veltrane/AudioGraph/ZaveAudioError.h"
#include "Veltrane/Audio/ZavePCMBuffer.h"

#include <functional>
#include <vector>

namespace audiotest {

inline ZaveAudioFormat mono(double rate) { return *ZaveAudioFormat::standard(rate, 1); }

// Channel 0 of a buffer, its frame length long.
inline std::vector<float> samples(const audio::SharedAudioBuffer& buffer) {
    if (!buffer)
        return {};
    return std::vector<float>(buffer->channel(0), buffer->channel(0) + buffer->frameLength());
}

// "buffer" for the allocation error, the sentence for any other user-facing error, "ok".
inline QString audioOutcome(const std::function<void()>& f) {
    try {
        f();
        return QStringLiteral("ok");
    } catch (const ZaveAudioError& e) {
        return e.kind() == ZaveAudioError::Kind::buffer ? QStringLiteral("buffer") : e.message();
    } catch (const common::UserFacingError& e) {
        return e.message();
    }
}

} // namespace audiotest
