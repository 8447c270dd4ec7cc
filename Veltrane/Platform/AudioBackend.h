#pragma once

// Where sound can go: the system's output device list behind one small interface, so the audio
// session can ask for the current output and open a stream on it, and tests can stand in a
// backend of their own.

#include "Common/Clock.h"
#include "Veltrane/Platform/AudioDevice.h"

#include <QString>

#include <memory>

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
};

// The system's devices, through PortAudio.
std::unique_ptr<AudioBackend> makePortAudioBackend(common::Clock& clock = common::Clock::shared());

// No hardware at all: the default output is the null route at `sampleRate`.
class NullAudioBackend final : public AudioBackend {
public:
    explicit NullAudioBackend(double sampleRate = 48000, common::Clock& clock = common::Clock::shared());

    AudioOutputRoute defaultOutput(bool rescan) override;
    std::unique_ptr<AudioDevice> makeOutput(const AudioOutputRoute& route, const AudioStreamFormat& format) override;
    bool isAvailable() const override { return true; }

    // Later routes report this rate (a stand-in for plugging in other hardware).
    void setSampleRate(double rate) { m_sampleRate = rate; }

private:
    double m_sampleRate;
    common::Clock& m_clock;
};

} // namespace platform
