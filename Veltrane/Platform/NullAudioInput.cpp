// The stand-in microphone of the null backend, and the default of backends without inputs.

#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/NullAudioDevice.h"

#include "BatterloCore/Audio/AudioFile.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>
#include <vector>

namespace platform {

std::unique_ptr<AudioDevice> AudioBackend::makeInput(const AudioInputRoute&, const AudioStreamFormat&) {
    throw AudioDeviceError(QStringLiteral("No microphone was found."));
}

// Started input devices, shared by the backend and each device so that the lock outlives whichever
// goes first. The pointers own nothing: a device takes itself out in its destructor.
struct NullAudioBackend::InputStreams {
    std::mutex lock;
    std::vector<NullAudioDevice*> running;
};

namespace nullinput {

// A null device that carries the stand-in microphone's signal on its input channels and can
// be made to fail from outside.
class NullInputDevice final : public NullAudioDevice {
public:
    NullInputDevice(const NullAudioBackend::NullInput& input, const AudioStreamFormat& format, common::Clock& clock,
                    std::shared_ptr<NullAudioBackend::InputStreams> streams)
        : NullAudioDevice(format, clock), m_input(input), m_streams(std::move(streams)) {
        // Captures its own copy of the input, so a later setInput does not change this stream; a
        // recording's samples are shared, not copied.
        setInputSignal([input](std::int64_t first, float* const* channels, int count, int frames) {
            for (int c = 0; c < count; ++c)
                for (int i = 0; i < frames; ++i)
                    channels[c][i] = NullAudioBackend::inputSample(input, first + i);
        });
    }

    ~NullInputDevice() override {
        {
            // Waits for a failInputs in progress to finish with this device; once unlisted, no
            // other can reach it while it is destroyed.
            std::lock_guard lock(m_streams->lock);
            std::erase(m_streams->running, this);
        }
        stop();
    }

    QString name() const override { return m_input.name; }

    void start(AudioIOCallback* callback) override {
        if (!m_input.opens)
            throw AudioDeviceError(QStringLiteral("The microphone could not be opened."));
        // Nothing here resamples, so the rates must be equal. Both checks come before the listing,
        // so a refused start adds no entry.
        if (format().sampleRate != m_input.sampleRate)
            throw AudioDeviceError(QStringLiteral("The microphone does not run at %1 Hz.").arg(format().sampleRate));
        {
            std::lock_guard lock(m_streams->lock);
            // Starting again without a failure between must not list the device twice, or
            // failInputs would report it twice.
            if (std::find(m_streams->running.begin(), m_streams->running.end(), this) == m_streams->running.end())
                m_streams->running.push_back(this);
        }
        NullAudioDevice::start(callback);
    }

private:
    NullAudioBackend::NullInput m_input;
    std::shared_ptr<NullAudioBackend::InputStreams> m_streams;
};

} // namespace nullinput

NullAudioBackend::~NullAudioBackend() = default;

NullAudioBackend::NullInput NullAudioBackend::fileInput(const QString& path) {
    const auto audio = batterlo::SourceAudio::read(path);
    NullInput input;
    input.name = QFileInfo(path).completeBaseName();
    input.sampleRate = audio.sampleRate;
    // Only the first channel is kept. A file without channels gives an empty recording, which
    // plays as silence rather than as the tone, because the pointer is still set.
    input.recording = std::make_shared<const std::vector<float>>(audio.channels.empty() ? std::vector<float>{}
                                                                                        : audio.channels.front());
    return input;
}

// A recording plays once, with silence before and after it. Otherwise a sine: at 1000 Hz and 48000
// frames a second, frame 12 has phase 0.25, the peak, and gives the full amplitude. Runs on the
// rendering thread, so it must not allocate or lock.
float NullAudioBackend::inputSample(const NullInput& input, std::int64_t frame) {
    if (input.recording)
        return frame >= 0 && std::size_t(frame) < input.recording->size() ? (*input.recording)[std::size_t(frame)] : 0.0f;
    if (input.frequency <= 0 || input.sampleRate <= 0)
        return 0.0f;
    // From the frame number alone, so that a test can tell every sample the stream gave.
    const double phase = std::fmod(double(frame) * input.frequency / input.sampleRate, 1.0);
    return float(input.amplitude * std::sin(2.0 * std::numbers::pi * phase));
}

void NullAudioBackend::setInput(std::optional<NullInput> input) { m_input = std::move(input); }

void NullAudioBackend::failInputs(const QString& reason) {
    // The list is made with the first input device, so there is nothing to fail before that.
    if (!m_inputs)
        return;
    // Under the lock, so that no stream is destroyed meanwhile; failing runs no code of ours
    // that takes it.
    std::lock_guard lock(m_inputs->lock);
    for (NullAudioDevice* device : m_inputs->running)
        device->fail(reason);
    // A failed device lists itself again if it is restarted.
    m_inputs->running.clear();
}

std::optional<AudioInputRoute> NullAudioBackend::defaultInput() {
    if (!m_input)
        return std::nullopt;
    AudioInputRoute route;
    route.name = m_input->name;
    route.sampleRate = m_input->sampleRate;
    route.channels = 1;
    return route;
}

// The route is ignored in favour of the input set now. A format at another rate is accepted here
// and refused only when the device starts.
std::unique_ptr<AudioDevice> NullAudioBackend::makeInput(const AudioInputRoute&, const AudioStreamFormat& format) {
    if (!m_input)
        throw AudioDeviceError(QStringLiteral("No microphone was found."));
    if (!m_inputs)
        m_inputs = std::make_shared<InputStreams>();
    return std::make_unique<nullinput::NullInputDevice>(*m_input, format, m_clock, m_inputs);
}

} // namespace platform
