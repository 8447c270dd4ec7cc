#pragma once

// The writer of the app's own output mix into a take's capture file. The audio engine's tap
// calls append() on the audio thread with every 1024-frame buffer of the output mixer: the
// buffer is only copied into the capture file's ring (the file is written on its own thread),
// so neither the lock nor the disk ever holds the audio thread up. The recorder reads the
// counters for its meter and closes the file, both under the lock.
//
// The first failure (a refused write, a ring the disk could not drain) stops the writing: the
// file then holds exactly the audio written before it.

#include "Veltrane/AudioGraph/AudioBuffer.h"
#include "Veltrane/Audio/ZaveAppAudioSink.h"
#include "Veltrane/Platform/CaptureFile.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

class ZaveAppAudioCapture final : public ZaveAppAudioSink {
public:
    // Creates the take's file at `url` (a path or a file URL) in `format`, as 32-bit float.
    // Throws platform::CaptureFileError; no writer exists then.
    ZaveAppAudioCapture(const QString& url, const audio::AudioFormat& format,
                        platform::CaptureFile::Options options = {});
    ~ZaveAppAudioCapture() override;

    void append(const audio::AudioBuffer& buffer) noexcept override;

    // The four values the meter reads, read together under the lock.
    struct Reading {
        std::int64_t frames = 0;
        double rate = 0;
        float peak = 0;
        std::optional<QString> failure;
    };
    Reading read() const;

    // Releases the file (flushed, its header final, on the disk). Buffers that still arrive are
    // dropped. Call once the tap is removed.
    void close();
    // Waits until the buffers appended so far are in the file.
    void drain();

    // The writer the engine makes for each app-audio take.
    static std::shared_ptr<ZaveAppAudioSink> make(const QString& url, const audio::AudioFormat& format);

private:
    mutable std::mutex m_lock;
    std::unique_ptr<platform::CaptureFile> m_file;
    const double m_rate;
    std::atomic<bool> m_open{true};
    std::atomic<std::int64_t> m_frames{0};
    std::atomic<float> m_peak{0};
};
