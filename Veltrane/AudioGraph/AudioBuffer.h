#pragma once

// Sample buffers and formats of the audio graph: 32-bit float, non-interleaved channels at one
// rate. A buffer is filled on the thread that renders it and then handed to a player as a
// shared, read-only buffer; the graph keeps it alive until the audio thread is done with it.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace audio {

struct AudioFormat {
    double sampleRate = 48000;
    int channels = 1;

    bool operator==(const AudioFormat&) const = default;

    // Channels 1…8 at a positive, finite rate.
    bool isValid() const;
    // The standard (non-interleaved float) format, or none when the rate or count is unusable.
    static std::optional<AudioFormat> standard(double sampleRate, int channels);
};

class AudioBuffer;
using SharedAudioBuffer = std::shared_ptr<const AudioBuffer>;

class AudioBuffer {
public:
    // A zeroed buffer whose frame length equals its capacity. Throws ZaveAudioError::buffer when
    // the format is invalid, the capacity is 0 or the memory cannot be had.
    static std::shared_ptr<AudioBuffer> make(const AudioFormat& format, std::uint32_t frameCapacity);

    const AudioFormat& format() const { return m_format; }
    std::uint32_t frameCapacity() const { return m_capacity; }
    std::uint32_t frameLength() const { return m_length; }
    // Clamped to the capacity.
    void setFrameLength(std::uint32_t frames);
    double duration() const { return double(m_length) / m_format.sampleRate; }

    float* channel(int c) { return m_samples.data() + std::size_t(c) * m_capacity; }
    const float* channel(int c) const { return m_samples.data() + std::size_t(c) * m_capacity; }

    AudioBuffer(const AudioFormat& format, std::uint32_t frameCapacity);

private:
    AudioFormat m_format;
    std::uint32_t m_capacity;
    std::uint32_t m_length;
    std::vector<float> m_samples;
};

// A moment on the audio timeline: a sample time (frames at `sampleRate`), a host time (seconds
// of the injectable clock's uptime), or both.
struct AudioTime {
    std::optional<std::int64_t> sampleTime;
    double sampleRate = 0;
    std::optional<double> hostSeconds;

    static AudioTime atSample(std::int64_t sample, double rate) { return {sample, rate, std::nullopt}; }
    static AudioTime atHost(double seconds) { return {std::nullopt, 0, seconds}; }
};

} // namespace audio
