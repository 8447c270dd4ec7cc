#pragma once

// Small audio files written with libsndfile for the decoder tests.

#include <QString>

#include <sndfile.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace audiofixtures {

struct Container {
    const char* name;
    int format; // libsndfile major format | subtype
    const char* extension;
};

inline const Container kWav{"WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "wav"};
inline const Container kAiff{"AIFF", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, "aiff"};
inline const Container kFlac{"FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "flac"};

// Writes frames × channels samples; sample(frame, channel) gives each value (default silence).
// Returns false when libsndfile refuses.
bool write(const QString& path, const Container& container, int sampleRate, int channels, std::int64_t frames,
           const std::function<float(std::int64_t, int)>& sample = {});

} // namespace audiofixtures
