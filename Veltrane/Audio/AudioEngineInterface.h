#pragma once

// What the session asks of its audio engine: the whole playback configuration, stops,
// auditions, the keyboard's notes, the audio session for takes and the tap on the output mix,
// and the playback position reported back through callbacks installed once. ZaveAudioEngine
// is the app's; session tests put in its place one that records what it is asked.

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
#include <optional>
#include <set>
#include <vector>

namespace platform {
class AudioSession;
}

struct PlaybackConfiguration {
    VTMusicalTimeline timeline;
    double tempo = 92;
    std::optional<VTMeasureLoop> loop;
    VTMixer mixer;
    bool microphoneActive = false;
    std::optional<ZaveGroove> groove;
    ZaveComposition composition;

    bool operator==(const PlaybackConfiguration&) const = default;
};

class AudioEngineInterface : public QObject {
    Q_OBJECT
public:
    struct Callbacks {
        // Whether the transport runs and the musical position now sounding, on the main thread.
        std::function<void(bool isRunning, std::optional<VTMusicalPosition> position)> onPosition;
        // The on-screen keys must be released.
        std::function<void()> onReleaseKeys;
        // A take was cut by a stop; the sentence says why.
        std::function<void(const QString& reason)> onCaptureInterrupted;
    };

    using QObject::QObject;

    virtual void setCallbacks(Callbacks callbacks) = 0;
    virtual void configure(const PlaybackConfiguration& configuration) = 0;
    // The configuration last handed over with another mixer, which differs from it in levels,
    // tones, mutes and solos only (a mixer-only edit).
    virtual void configureMixer(const VTMixer& mixer) = 0;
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

    // The audio session whose events stop everything; none for an engine without one.
    virtual platform::AudioSession* audioSession() { return nullptr; }
    // Opens the audio system and readies the sounds every Play needs, so that the first Play
    // finds them; the app asks once its first frame is up. Without it they are made at the
    // first Play. An engine with nothing to ready does nothing.
    virtual void warmUp() {}

signals:
    // Anything the screens show of the engine changed.
    void changed();
};
