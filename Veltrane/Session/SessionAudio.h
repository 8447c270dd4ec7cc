#pragma once

// The audio engine as the session drives it: it takes the whole playback configuration,
// stops everything, returns to the built-in drum sound, drops the decoded guitar recordings,
// prepares the audio session for takes and taps the output mix, and reports the playback
// position back through callbacks the session installs once. SessionEngineAudio is the app's
// one: it owns the ZaveAudioEngine that screens read.

#include "Common/Clock.h"
#include "Veltrane/Audio/ZaveAppAudioSink.h"
#include "Veltrane/Audio/ZaveRecordingSource.h"
#include "Veltrane/Drums/ZaveGroove.h"
#include "Veltrane/Harmony/ZaveComposition.h"
#include "Veltrane/Model/VTMixer.h"
#include "Veltrane/Model/VTMusicalTimeline.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <set>
#include <optional>
#include <vector>

class ZaveAudioEngine;

namespace platform {
class AudioSession;
}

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
    Q_MOC_INCLUDE("Veltrane/Audio/ZaveAudioEngine.h")
    Q_PROPERTY(ZaveAudioEngine* engine READ engine CONSTANT)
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
    // Starts the transport on the configuration last handed over; nothing while it runs.
    virtual void play() = 0;
    // Ends any audition or scale preview.
    virtual void stopPreview() = 0;
    // Auditions heard once over whatever plays: a chord (together or note by note, keys or
    // nylon guitar), up to three chords in a row, a scale in time.
    virtual void audition(const std::vector<int>& notes, bool sequential, bool nylon) = 0;
    virtual void auditionChords(const std::vector<std::vector<int>>& chords) = 0;
    virtual void auditionScale(const std::vector<int>& notes, const QStringList& spots, double bpm,
                               double beatsPerNote, bool nylon) = 0;
    virtual bool isScalePreview() const = 0;
    // The imported kit the drums play; none for the built-in sound.
    virtual std::optional<QUuid> importedKitID() const = 0;
    // Exactly these keyboard notes sound; the empty set silences every keyboard voice. An
    // engine without keyboard voices has nothing to do.
    virtual void setHeldNotes(const std::set<int>& notes) { Q_UNUSED(notes); }
    // Readies the keyboard voices for a register, for an open keyboard view (`owner`) or for
    // none; an engine without keyboard voices has nothing to do.
    virtual void prepareKeyboard(int octave, std::optional<QUuid> owner) {
        Q_UNUSED(octave);
        Q_UNUSED(owner);
    }

    // Takes. Both throw the engine's error, which the recorder shows.
    virtual void prepareCaptureSession(ZaveRecordingSource source) = 0;
    virtual std::shared_ptr<ZaveAppAudioSink> beginAppCapture(const QString& url) = 0;
    virtual void endAppCapture() = 0;
    virtual void releaseCaptureSession() = 0;
    // Whether a teacher lesson recording holds the microphone.
    virtual void setTeacherRecordingQuery(std::function<bool()> query) = 0;

    // The engine screens read, and the audio session whose events stop everything; none for
    // an engine without them.
    virtual ZaveAudioEngine* engine() { return nullptr; }
    virtual platform::AudioSession* audioSession() { return nullptr; }

signals:
    void changed();
};

class SessionEngineAudio final : public SessionAudio {
public:
    // `session`: the audio session (the process's shared one when null).
    explicit SessionEngineAudio(platform::AudioSession* session = nullptr,
                                common::Clock& clock = common::Clock::shared(), QObject* parent = nullptr);
    ~SessionEngineAudio() override;

    void setCallbacks(Callbacks callbacks) override;
    void configure(const SessionPlaybackConfiguration& configuration) override;
    void stopAll(const std::optional<QString>& message) override;
    void installBuiltInKit() override;
    void clearGuitarSamples() override;
    bool isTransportRunning() const override;
    void play() override;
    void stopPreview() override;
    void audition(const std::vector<int>& notes, bool sequential, bool nylon) override;
    void auditionChords(const std::vector<std::vector<int>>& chords) override;
    void auditionScale(const std::vector<int>& notes, const QStringList& spots, double bpm, double beatsPerNote,
                       bool nylon) override;
    bool isScalePreview() const override;
    std::optional<QUuid> importedKitID() const override;
    void setHeldNotes(const std::set<int>& notes) override;
    void prepareKeyboard(int octave, std::optional<QUuid> owner) override;
    void prepareCaptureSession(ZaveRecordingSource source) override;
    std::shared_ptr<ZaveAppAudioSink> beginAppCapture(const QString& url) override;
    void endAppCapture() override;
    void releaseCaptureSession() override;
    void setTeacherRecordingQuery(std::function<bool()> query) override;
    ZaveAudioEngine* engine() override { return m_engine.get(); }
    platform::AudioSession* audioSession() override;

    const Callbacks& callbacks() const { return m_callbacks; }
    // The configuration last handed over; the transport plays from it.
    const std::optional<SessionPlaybackConfiguration>& configuration() const { return m_configuration; }

private:
    std::unique_ptr<ZaveAudioEngine> m_engine;
    Callbacks m_callbacks;
    std::optional<SessionPlaybackConfiguration> m_configuration;
};
