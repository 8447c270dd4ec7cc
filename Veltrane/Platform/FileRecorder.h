#pragma once

// The platform's file recorder: records the default input (the microphone) into a new
// capture file. prepareToRecord() and record() answer false when they cannot; stop() completes
// the file and is followed by finished(true). A running input that fails is reopened once (the
// take goes on in the same file); a second failure, or a reopen that fails, is reported by
// finished(false), a write the disk refused by encodeErrorOccurred(); both signals may be
// emitted on any thread, so receivers hop to their own thread (and check which recorder sent
// them). The meter is the average power of channel 0 in decibels.

#include "Common/Clock.h"
#include "Veltrane/Platform/AudioDevice.h"
#include "Veltrane/Platform/CaptureFile.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <limits>
#include <optional>
#include <memory>

namespace platform {

class AudioSession;

class FileRecorder : public QObject {
    Q_OBJECT
public:
    // What the file holds: linear PCM at a rate, little-endian.
    struct Settings {
        double sampleRate = 44100;
        int channels = 1;
        int bitDepth = 16;
        bool isFloat = false;
        bool isBigEndian = false;
    };

    // The recorder of the session's default input, writing `path` (which must not exist yet).
    static std::unique_ptr<FileRecorder> make(AudioSession& session, const QString& path, const Settings& settings);

    using QObject::QObject;

    virtual bool prepareToRecord() = 0;
    virtual bool record() = 0;
    virtual void stop() = 0;
    // Stops taking the input but keeps the file open: a later record() carries on in the same
    // file. Nothing is reported.
    virtual void pause() {}
    virtual bool isRecording() const { return false; }
    // Seconds recorded so far.
    virtual double currentTime() const = 0;
    virtual void setMeteringEnabled(bool enabled) = 0;
    virtual void updateMeters() = 0;
    // Decibels relative to full scale at the last updateMeters(); −160 for silence.
    virtual float averagePower(int channel) const = 0;
    // Why prepareToRecord() or record() answered false.
    virtual QString lastError() const = 0;
    // Waits until what was captured so far is in the file, for a reader of the growing file.
    virtual void drain() {}

signals:
    void finished(bool successfully);
    void encodeErrorOccurred(const QString& description);
};

// The input stream's callback: hands channel 0 to the capture file and keeps the meter. Runs
// on the device's real-time thread and allocates, locks and waits for nothing.
class CaptureInputCallback final : public AudioIOCallback {
public:
    // `file` must have begun its input at `rate` and outlive the stream.
    CaptureInputCallback(CaptureFile& file, double rate);

    void process(const AudioBlockTime& time, const float* const* input, int inputChannels, float* const* output,
                 int outputChannels, int frames) noexcept override;

    // The take holds what was captured from `hostSeconds` on (a stream may first hand over
    // audio it took before it was asked), and up to `endAt`'s time. Times are the blocks'
    // host times; a block without one is taken whole.
    void beginAt(double hostSeconds) { m_from.store(hostSeconds, std::memory_order_relaxed); }
    void endAt(double hostSeconds) { m_until.store(hostSeconds, std::memory_order_relaxed); }
    // The host time up to which the stream has handed over what it captured; none before its
    // first block.
    std::optional<double> capturedUntil() const {
        const double at = m_capturedUntil.load(std::memory_order_relaxed);
        return at > 0 ? std::optional<double>(at) : std::nullopt;
    }

    // Frames the file took.
    std::int64_t frames() const { return m_frames.load(std::memory_order_relaxed); }
    double rate() const { return m_rate; }
    // Mean square of channel 0, smoothed over about a tenth of a second.
    float meanSquare() const { return m_meanSquare.load(std::memory_order_relaxed); }

private:
    CaptureFile& m_file;
    const double m_rate;
    std::atomic<std::int64_t> m_frames{0};
    std::atomic<float> m_meanSquare{0};
    std::atomic<double> m_from{0};
    std::atomic<double> m_until{std::numeric_limits<double>::infinity()};
    std::atomic<double> m_capturedUntil{0};
    bool m_metered = false;
};

} // namespace platform
