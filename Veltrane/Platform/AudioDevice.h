#pragma once

// The device layer under the audio graph: one small interface for an audio stream that calls
// back on its own real-time thread, block by block, telling each block when its first frame
// reaches the output. Implementations: the hardware stream (PortAudio) and the null device,
// which keeps the same cadence on the injectable clock where no sound card exists.

#include "Common/Error.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace platform {

// What a stream runs at. Non-interleaved 32-bit float channels throughout.
struct AudioStreamFormat {
    double sampleRate = 48000;
    int outputChannels = 2;
    // Room for capture: a stream opened with input channels hands them to the same callback.
    int inputChannels = 0;
    // Frames per callback (about 5 ms at 48 kHz by default).
    int blockFrames = 240;

    bool operator==(const AudioStreamFormat&) const = default;
};

// When a block sounds: its first frame's position in the stream and the host time (seconds
// of the injectable clock's uptime) at which that frame leaves the output.
struct AudioBlockTime {
    std::int64_t sampleTime = 0;
    double hostSeconds = 0;
};

// Implemented by whatever renders into a stream (the audio graph). Called on the device's
// real-time thread: it must not allocate, lock, log or wait.
class AudioIOCallback {
public:
    virtual ~AudioIOCallback() = default;
    virtual void process(const AudioBlockTime& time, const float* const* input, int inputChannels,
                         float* const* output, int outputChannels, int frames) noexcept = 0;
};

// A device or stream refused to open or start; the message says why, for the person.
class AudioDeviceError : public common::UserFacingError {
public:
    using UserFacingError::UserFacingError;
};

class AudioDevice {
public:
    // Called at most once per start, never on the real-time thread, when the running stream
    // fails (the device went away or the backend gave up); the text says why. It runs on the
    // thread that set it when that thread runs an event loop (the device is restarted or
    // replaced where it is owned), else on the thread that found the failure.
    using FailureHandler = std::function<void(const QString& reason)>;

    AudioDevice();
    virtual ~AudioDevice();

    virtual QString name() const = 0;
    // The stand-in that plays to nowhere.
    virtual bool isNull() const = 0;
    virtual AudioStreamFormat format() const = 0;

    // Starts calling `callback`; throws AudioDeviceError when the stream cannot start.
    virtual void start(AudioIOCallback* callback) = 0;
    // Returns once the callback has returned for the last time.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // True for a stream that watches its own delivery (a hardware stream, judged fairly and
    // reported through the failure handler); whoever plays through it leaves the judging to it.
    virtual bool watchesItself() const { return false; }

    void setFailureHandler(FailureHandler handler);

    // Blocks that reached the output late (or not at all) since the device was made.
    std::uint64_t lateBlocks() const { return m_lateBlocks.load(std::memory_order_relaxed); }
    // Blocks rendered since the device was made.
    std::uint64_t renderedBlocks() const { return m_renderedBlocks.load(std::memory_order_relaxed); }

protected:
    // For implementations: report a failed stream once (not from the real-time thread).
    void reportFailure(const QString& reason);
    void countBlock(bool late) noexcept {
        m_renderedBlocks.fetch_add(1, std::memory_order_relaxed);
        if (late)
            m_lateBlocks.fetch_add(1, std::memory_order_relaxed);
    }
    void countLate() noexcept { m_lateBlocks.fetch_add(1, std::memory_order_relaxed); }

private:
    struct Delivery; // where and whether a report may still run; internal

    std::mutex m_handlerLock;
    FailureHandler m_failure;
    std::shared_ptr<Delivery> m_delivery;
    std::atomic<std::uint64_t> m_lateBlocks{0};
    std::atomic<std::uint64_t> m_renderedBlocks{0};
};

// Frames per block for a requested I/O duration at a rate, kept within what streams accept.
int blockFramesFor(double ioBufferSeconds, double sampleRate);

} // namespace platform
