#include "Veltrane/Platform/FileRecorder.h"

#include "Veltrane/Platform/AudioSession.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <utility>
#include <cmath>
#include <vector>

namespace platform {

CaptureInputCallback::CaptureInputCallback(CaptureFile& file, double rate) : m_file(file), m_rate(rate) {}

void CaptureInputCallback::process(const AudioBlockTime& time, const float* const* input, int inputChannels,
                                   float* const*, int, int frames) noexcept {
    if (!input || inputChannels < 1 || frames <= 0)
        return;
    // Only what was captured between the take's two clicks: the frames of the block before the
    // start and after the end are left out. The capture times only grow, so nothing is cut from
    // the middle of the take.
    int first = 0;
    int last = frames;
    if (time.hostSeconds > 0) {
        const double blockSeconds = double(frames) / m_rate;
        m_capturedUntil.store(time.hostSeconds + blockSeconds, std::memory_order_relaxed);
        const double from = m_from.load(std::memory_order_relaxed);
        const double until = m_until.load(std::memory_order_relaxed);
        if (time.hostSeconds < from)
            first = int(std::clamp(std::ceil((from - time.hostSeconds) * m_rate), 0.0, double(frames)));
        if (time.hostSeconds + blockSeconds > until)
            last = int(std::clamp(std::floor((until - time.hostSeconds) * m_rate), double(first), double(frames)));
    }
    if (last > first) {
        constexpr int most = 8;
        const float* from[most] = {};
        const int channels = std::min(inputChannels, most);
        for (int c = 0; c < channels; ++c)
            from[c] = input[c] ? input[c] + first : nullptr;
        if (m_file.push(from, channels, std::uint32_t(last - first)))
            m_frames.fetch_add(last - first, std::memory_order_relaxed);
    }

    double sum = 0;
    const float* channel = input[0];
    for (int i = 0; i < frames; ++i)
        sum += double(channel[i]) * double(channel[i]);
    const double block = sum / double(frames);
    // About a tenth of a second of memory, whatever the block size.
    const double keep = std::exp(-double(frames) / (0.1 * m_rate));
    const double previous = m_metered ? double(m_meanSquare.load(std::memory_order_relaxed)) : block;
    m_meanSquare.store(float(block + (previous - block) * keep), std::memory_order_relaxed);
    m_metered = true;
}

namespace filerecorder {

constexpr float kSilence = -160.0f;

class InputFileRecorder final : public FileRecorder {
public:
    InputFileRecorder(AudioSession& session, const QString& path, const FileRecorder::Settings& settings)
        : m_session(session), m_path(path), m_settings(settings) {}

    ~InputFileRecorder() override {
        // Nothing is reported any more; the input stops before the file it writes.
        blockSignals(true);
        if (m_input)
            m_input->stop();
        if (m_file)
            m_file->close();
    }

    bool prepareToRecord() override {
        if (m_file)
            return true;
        CaptureFileFormat format;
        format.sampleRate = m_settings.sampleRate;
        format.channels = m_settings.channels;
        if (m_settings.isBigEndian || m_settings.channels < 1 || m_settings.channels > 8 ||
            !(m_settings.sampleRate > 0) || !(m_settings.isFloat ? m_settings.bitDepth == 32 : m_settings.bitDepth == 16)) {
            m_error = QStringLiteral("These recording settings are not supported.");
            return false;
        }
        format.encoding = m_settings.isFloat ? CaptureFileFormat::Encoding::float32 : CaptureFileFormat::Encoding::pcm16;
        try {
            m_file = std::make_unique<CaptureFile>(m_path, format);
        } catch (const CaptureFileError& e) {
            m_error = e.message();
            return false;
        }
        m_file->setFailureHandler([this](const QString& reason) {
            emit encodeErrorOccurred(QStringLiteral("Audio write failed: ") + reason);
        });
        return true;
    }

    bool record() override {
        if (m_recording)
            return true;
        if (!prepareToRecord())
            return false;
        // The file's own rate when the device takes it, else the device's rate, converted.
        std::vector<double> rates{m_settings.sampleRate};
        if (const auto route = m_session.currentInput(); route && route->sampleRate != m_settings.sampleRate)
            rates.push_back(route->sampleRate);
        for (const double rate : rates) {
            std::unique_ptr<AudioDevice> device;
            try {
                device = m_session.makeInput(rate, m_settings.channels);
            } catch (const AudioDeviceError& e) {
                m_error = e.message();
                return false;
            }
            m_file->beginInput(rate);
            m_callback = std::make_unique<CaptureInputCallback>(*m_file, rate);
            // The take starts now: what the stream took before is not part of it.
            m_callback->beginAt(now());
            // The reopen runs later, off the failed stream's own report.
            device->setFailureHandler([this](const QString&) {
                QMetaObject::invokeMethod(this, [this] { inputLost(); }, Qt::QueuedConnection);
            });
            try {
                device->start(m_callback.get());
            } catch (const AudioDeviceError& e) {
                m_error = e.message();
                continue;
            }
            m_input = std::move(device);
            m_recording = true;
            m_paused = false;
            return true;
        }
        return false;
    }

    void stop() override {
        if (!m_recording && !m_paused)
            return;
        if (m_recording && m_callback) {
            // The take ends now. The stream hands over what it captured until now a little
            // later: that is waited for, a short while at most (a stream that has handed over
            // nothing yet has nothing to wait for).
            const double until = now();
            m_callback->endAt(until);
            QDeadlineTimer deadline(kEndWait);
            while (m_callback->capturedUntil() && *m_callback->capturedUntil() < until && !deadline.hasExpired())
                QThread::msleep(2);
        }
        m_recording = false;
        m_paused = false;
        if (m_input)
            m_input->stop();
        m_input.reset();
        m_file->close();
        reportFinished(true);
    }

    void pause() override {
        if (!m_recording)
            return;
        m_recording = false;
        m_paused = true;
        if (m_input)
            m_input->stop();
        m_input.reset();
        // The next stream starts its own count; what this one took stays in the time.
        if (m_callback)
            m_before += double(m_callback->frames()) / m_callback->rate();
        m_callback.reset();
    }

    bool isRecording() const override { return m_recording; }

    double currentTime() const override {
        return m_before + (m_callback ? double(m_callback->frames()) / m_callback->rate() : 0.0);
    }

    void setMeteringEnabled(bool enabled) override {
        m_metering = enabled;
        if (!enabled)
            m_power = kSilence;
    }

    void updateMeters() override {
        if (!m_metering || !m_callback)
            return;
        const double meanSquare = m_callback->meanSquare();
        m_power = meanSquare > 0 ? float(std::clamp(10.0 * std::log10(meanSquare), double(kSilence), 0.0)) : kSilence;
    }

    float averagePower(int channel) const override { return channel == 0 ? m_power : kSilence; }

    QString lastError() const override { return m_error; }

    void drain() override {
        if (m_file)
            m_file->drain();
    }

private:
    // How long stop() waits for the last of the take to come in.
    static constexpr std::chrono::milliseconds kEndWait{400};

    double now() const { return std::chrono::duration<double>(m_session.clock().uptime()).count(); }

    // A take whose input is lost reopens the default input once and carries on in the same
    // file; only a second loss (or a reopen that fails) ends it.
    void inputLost() {
        if (!m_recording || m_reported.load())
            return;
        pause();
        if (!std::exchange(m_reopened, true) && record())
            return;
        // Paused, not stopped: stop() still completes the file.
        reportFinished(false);
    }

    void reportFinished(bool successfully) {
        if (!m_reported.exchange(true))
            emit finished(successfully);
    }

    AudioSession& m_session;
    QString m_path;
    FileRecorder::Settings m_settings;
    std::unique_ptr<CaptureFile> m_file;
    std::unique_ptr<CaptureInputCallback> m_callback;
    std::unique_ptr<AudioDevice> m_input;
    bool m_recording = false;
    bool m_paused = false;
    double m_before = 0; // seconds taken by the streams before a pause
    bool m_metering = false;
    float m_power = kSilence;
    QString m_error;
    std::atomic<bool> m_reported{false};
    bool m_reopened = false;
};

} // namespace filerecorder

std::unique_ptr<FileRecorder> FileRecorder::make(AudioSession& session, const QString& path, const Settings& settings) {
    return std::make_unique<filerecorder::InputFileRecorder>(session, path, settings);
}

} // namespace platform
