#pragma once

// The transport side of the audio engine as the session drives it: it takes the whole
// playback configuration, stops everything, returns to the built-in drum sound, drops the
// decoded guitar recordings, and reports the playback position back through callbacks the
// session installs once. Until the engine's scheduler exists the stand-in keeps what it is
// handed and never plays.

#include "Veltrane/Drums/ZaveGroove.h"
#include "Veltrane/Harmony/ZaveComposition.h"
#include "Veltrane/Model/VTMixer.h"
#include "Veltrane/Model/VTMusicalTimeline.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

struct SessionPlaybackConfiguration {
    VTMusicalTimeline timeline;
    double tempo = 92;
    std::optional<VTMeasureLoop> loop;
    VTMixer mixer;
    bool microphoneActive = false;
    std::optional<ZaveGroove> groove;
    ZaveComposition composition;

    bool operator==(const SessionPlaybackConfiguration&) const = default;
};

class SessionAudio : public QObject {
    Q_OBJECT
public:
    struct Callbacks {
        // Whether the transport runs and the musical position now sounding, on the main thread.
        std::function<void(bool isRunning, std::optional<VTMusicalPosition> position)> onPosition;
        // The on-screen keys must be released.
        std::function<void()> onReleaseKeys;
        // A take was cut by a stop; the sentence says why.
        std::function<void(QString reason)> onCaptureInterrupted;
    };

    using QObject::QObject;

    virtual void setCallbacks(Callbacks callbacks) = 0;
    virtual void configure(const SessionPlaybackConfiguration& configuration) = 0;
    // Stops transport, auditions, previews and keyboard voices.
    virtual void stopAll(const std::optional<QString>& message) = 0;
    // Returns to the built-in drum sound.
    virtual void installBuiltInKit() = 0;
    // Drops the decoded guitar recordings and hands the configuration to the scheduler again.
    virtual void clearGuitarSamples() = 0;
    virtual bool isTransportRunning() const = 0;

signals:
    void changed();
};

class UnbuiltSessionAudio final : public SessionAudio {
public:
    using SessionAudio::SessionAudio;
    void setCallbacks(Callbacks callbacks) override { m_callbacks = std::move(callbacks); }
    void configure(const SessionPlaybackConfiguration& configuration) override { m_configuration = configuration; }
    void stopAll(const std::optional<QString>&) override {}
    void installBuiltInKit() override {}
    void clearGuitarSamples() override {}
    bool isTransportRunning() const override { return false; }

    const Callbacks& callbacks() const { return m_callbacks; }
    const std::optional<SessionPlaybackConfiguration>& configuration() const { return m_configuration; }

private:
    Callbacks m_callbacks;
    std::optional<SessionPlaybackConfiguration> m_configuration;
};
