#pragma once

// Where sound can go: the system's output device list behind one small interface, so the audio
// session can ask for the current output and open a stream on it, and tests can stand in a
// backend of their own.

#include "Common/Clock.h"
#include "Veltrane/Platform/AudioDevice.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace platform {

// The output sound would go to now.
struct AudioOutputRoute {
    QString name;
    double sampleRate = 48000;
    int channels = 2;
    // No hardware: streams on this route are null devices.
    bool isNull = true;
    // The backend's own device number; -1 for the null route.
    int device = -1;
    // Why the route is the null one, for the person (empty when nothing is wrong).
    QString problem;

    bool operator==(const AudioOutputRoute&) const = default;
};

// The input sound would come from now: the microphone.
struct AudioInputRoute {
    // The input port, as the person knows it.
    QString name;
    // The rate the device runs at by itself.
    double sampleRate = 48000;
    int channels = 1;
    // The backend's own device number; -1 for the stand-in.
    int device = -1;

    bool operator==(const AudioInputRoute&) const = default;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // The default output. With `rescan`, the device list is read again first where the backend
    // allows it (not while one of its streams is open).
    virtual AudioOutputRoute defaultOutput(bool rescan) = 0;
    // A stream on the route, not yet started. Throws AudioDeviceError.
    virtual std::unique_ptr<AudioDevice> makeOutput(const AudioOutputRoute& route, const AudioStreamFormat& format) = 0;
    // True when the backend itself works (the system's audio service answered).
    virtual bool isAvailable() const = 0;

    // The default input; none when the system has no microphone.
    virtual std::optional<AudioInputRoute> defaultInput() { return std::nullopt; }
    // An input stream on the route, not yet started: the callback is handed
    // `format.inputChannels` channels and no output. Throws AudioDeviceError, also from start()
    // when the device refuses the rate.
    virtual std::unique_ptr<AudioDevice> makeInput(const AudioInputRoute& route, const AudioStreamFormat& format);
};

// The system's devices, through PortAudio.
std::unique_ptr<AudioBackend> makePortAudioBackend(common::Clock& clock = common::Clock::shared());
// For tests of what reaches the speakers: the next block of a running hardware output is
// rendered and lost without a word, as a stream that drops a block unawares would.
void dropOutputBlockForTesting();
// For tests of a stream that calls back but plays nothing: while on, every block of a hardware
// output counts as one its device ran dry before, as in a sound server's underrun loop.
void runOutputsDryForTesting(bool dry);

// No hardware at all: the default output is the null route at `sampleRate`.
class NullAudioBackend final : public AudioBackend {
public:
    explicit NullAudioBackend(double sampleRate = 48000, common::Clock& clock = common::Clock::shared());

    ~NullAudioBackend() override;

    AudioOutputRoute defaultOutput(bool rescan) override;
    std::unique_ptr<AudioDevice> makeOutput(const AudioOutputRoute& route, const AudioStreamFormat& format) override;
    bool isAvailable() const override { return true; }

    // Later routes report this rate (a stand-in for plugging in other hardware).
    void setSampleRate(double rate) { m_sampleRate = rate; }

    // The stand-in microphone. It plays a sine on the clock (silence at frequency 0) and runs
    // at its own rate only: a stream asked for another rate is refused, as by hardware that
    // cannot convert.
    struct NullInput {
        QString name = QStringLiteral("Null microphone");
        double sampleRate = 48000;
        double frequency = 0;  // Hz
        double amplitude = 0;  // peak, 1 = full scale
        bool opens = true;     // false: every stream on it refuses to start
        // A recording played from the stream's first frame in place of the sine, then silence.
        std::shared_ptr<const std::vector<float>> recording;
    };
    // The stand-in microphone fed from an audio file: its first channel at the file's own rate.
    // Throws common::UserFacingError when the file cannot be read.
    static NullInput fileInput(const QString& path);
    // None: the machine has no microphone (the default).
    void setInput(std::optional<NullInput> input);
    // Every running input stream stops and reports `reason`, as when the device goes away.
    void failInputs(const QString& reason);
    // The value the stand-in microphone gives for a frame of its stream.
    static float inputSample(const NullInput& input, std::int64_t frame);

    std::optional<AudioInputRoute> defaultInput() override;
    std::unique_ptr<AudioDevice> makeInput(const AudioInputRoute& route, const AudioStreamFormat& format) override;

    struct InputStreams; // the running stand-in inputs; internal

private:
    double m_sampleRate;
    common::Clock& m_clock;
    std::optional<NullInput> m_input;
    std::shared_ptr<InputStreams> m_inputs;
};

} // namespace platform
