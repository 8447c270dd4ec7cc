#pragma once

// Receives the app's own output mix while an app-audio take records. append() is called on
// the audio thread with each 1024-frame buffer of the output mixer: it must not allocate,
// lock or wait (copy and hand the work to another thread).

#include "Veltrane/AudioGraph/AudioBuffer.h"

class ZaveAppAudioSink {
public:
    virtual ~ZaveAppAudioSink() = default;
    virtual void append(const audio::AudioBuffer& buffer) noexcept = 0;
};
