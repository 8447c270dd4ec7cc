#pragma once

// What the session needs of the engines it owns: the recorder, the player of saved takes,
// the lesson transcriber, the audio inspector, the stem player and the
// microphone tuner. Each is a small interface with the callbacks the session installs; the
// stand-ins below do nothing and say that the feature is unavailable, so nothing pretends to
// work until a real engine is plugged in (the stem player's is SessionEngineStemPlayer).

#include "Veltrane/Audio/ZaveAppAudioSink.h"
#include "Veltrane/Audio/ZaveCancelToken.h"
#include "Veltrane/Audio/ZaveRecordingSource.h"
#include "Veltrane/AudioLibrary/ZaveWaveform.h"
#include "Veltrane/Model/ZaveAsset.h"
#include "Veltrane/Speech/ZaveRecording.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class LessonTranscriber;
class ZaveStore;

// The take recorder.
class SessionRecorder : public QObject {
    Q_OBJECT
public:
    enum class State { idle, requestingPermission, preparing, recording, stopping, saving, saved, failed };
    Q_ENUM(State)

    // The recorder's hooks, called in the order of a take. Each is set once by the session.
    struct Hooks {
        std::function<void()> beforeCapture;
        // Sets the audio session up for the take's source; throws the audio engine's error.
        std::function<void(ZaveRecordingSource source)> prepareAudioSession;
        // Taps the app's output mix into a sink writing `url`; throws the audio engine's error.
        std::function<std::shared_ptr<ZaveAppAudioSink>(const QString& url)> startAppCapture;
        std::function<void()> stopAppCapture;
        std::function<void()> afterCapture;
        // True when the finished capture became a stored recording.
        std::function<QCoro::Task<bool>(ZaveCaptureManifest manifest, double seconds)> preserveTake;
        std::function<QCoro::Task<>()> captureFinished;
    };

    using QObject::QObject;
    virtual void installHooks(Hooks hooks) = 0;
    virtual State state() const = 0;
    // The capture being made while the recorder is busy with one.
    virtual std::optional<QUuid> currentCaptureID() const = 0;
    // Ends the current take, if any, keeping the reason as its stop reason.
    virtual void stop(const std::optional<QString>& reason) = 0;
    // Starts a take; every outcome is told through the state. A stand-in starts nothing.
    virtual QCoro::Task<> start(ZaveStore& store, ZaveRecordingPurpose purpose, std::optional<QUuid> lessonID,
                                QString title, QString note, ZaveRecordingSource source);
    // The session has stored the take with this capture id.
    virtual void didRecover(const QUuid& captureID) {}
    // Returns once a take that is being finished is finished.
    virtual QCoro::Task<> untilFinished();

    // Requesting permission, preparing, recording, stopping or saving: the microphone and
    // the take's files are in use.
    bool isBusy() const;

signals:
    void changed();
};

// Plays saved takes.
class SessionRecordingPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void stop() = 0;
    virtual std::optional<QUuid> playingID() const = 0;
    // Plays the take at `path` as the recording `id`. A stand-in plays nothing.
    virtual void play(const QString& path, const QUuid& id) {}
    // Why the last take asked for did not play or stopped early; nothing while it plays.
    virtual std::optional<QString> message() const { return std::nullopt; }

signals:
    void changed();
};

// Turns saved lesson recordings into text.
class SessionTranscriber : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("Veltrane/Speech/LessonTranscriber.h")
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY changed)
    // The transcriber screens follow (language, progress, status); none for a stand-in.
    Q_PROPERTY(LessonTranscriber* lessonTranscriber READ lessonTranscriber CONSTANT)
public:
    using QObject::QObject;
    virtual bool isBusy() const = 0;
    // The recording being transcribed.
    virtual std::optional<QUuid> recordingID() const { return std::nullopt; }
    // Ends the running transcription, keeping the words so far, and shows `message`.
    virtual void stopTranscribing(const QString& message) {}
    // Transcribes a recording's audio. A stand-in fails with LessonTranscriptionError
    // `unsupported`.
    virtual QCoro::Task<ZaveTranscript> transcribe(QString url, QUuid recordingID, QStringList contextHints);
    virtual LessonTranscriber* lessonTranscriber() const { return nullptr; }
    // Whether this transcriber can turn speech into text at all (a stand-in cannot).
    virtual bool canTranscribe() const { return lessonTranscriber() != nullptr; }

signals:
    void changed();
};

// Decodes a stored audio file into its facts and peak waveform.
class SessionAudioInspector {
public:
    virtual ~SessionAudioInspector() = default;
    // progress receives fractions 0 … 1 on the main thread; a cancelled token ends the
    // decoding at its next chunk with common::CancellationError.
    virtual QCoro::Task<ZaveWaveform> inspect(QString url, ZaveAsset asset, std::function<void(double)> progress,
                                              ZaveCancelToken cancel) = 0;
};

class ZaveStemPlayer;

// Plays stem projects.
class SessionStemPlayer : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("Veltrane/Audio/ZaveStemPlayer.h")
    Q_PROPERTY(ZaveStemPlayer* player READ player CONSTANT)
public:
    using QObject::QObject;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    virtual QString status() const = 0;
    // The player screens read; none for a stand-in.
    virtual ZaveStemPlayer* player() { return nullptr; }

signals:
    void changed();
};

class ZaveTuner;

// The microphone tuner.
class SessionTuner : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("Veltrane/Tuner/ZaveTuner.h")
    Q_PROPERTY(ZaveTuner* tuner READ tuner CONSTANT)
public:
    struct Hooks {
        // Before sharing the microphone with a teacher lesson recording.
        std::function<bool()> borrowLessonInput;
        // Before opening the microphone; false means: do not listen.
        std::function<bool()> beforeInput;
        // After giving the microphone back.
        std::function<void()> afterInput;
    };

    using QObject::QObject;
    virtual void installHooks(Hooks hooks) = 0;
    // Stops listening; the status becomes the message, or the default stopped text.
    virtual void stop(const std::optional<QString>& message) = 0;
    // The tuner screens read; none for a stand-in.
    virtual ZaveTuner* tuner() const { return nullptr; }

signals:
    void changed();
};

// ---- Stand-ins until the engines are built ----

class UnavailableRecorder final : public SessionRecorder {
public:
    using SessionRecorder::SessionRecorder;
    void installHooks(Hooks hooks) override { m_hooks = std::move(hooks); }
    State state() const override { return State::idle; }
    std::optional<QUuid> currentCaptureID() const override { return std::nullopt; }
    void stop(const std::optional<QString>&) override {}
    const Hooks& hooks() const { return m_hooks; }

private:
    Hooks m_hooks;
};

class UnavailableRecordingPlayer final : public SessionRecordingPlayer {
public:
    using SessionRecordingPlayer::SessionRecordingPlayer;
    void stop() override {}
    std::optional<QUuid> playingID() const override { return std::nullopt; }
};

// The lesson transcriber as the session holds it.
class SessionEngineTranscriber final : public SessionTranscriber {
public:
    explicit SessionEngineTranscriber(std::unique_ptr<LessonTranscriber> transcriber, QObject* parent = nullptr);
    ~SessionEngineTranscriber() override;
    bool isBusy() const override;
    std::optional<QUuid> recordingID() const override;
    void stopTranscribing(const QString& message) override;
    QCoro::Task<ZaveTranscript> transcribe(QString url, QUuid recordingID, QStringList contextHints) override;
    LessonTranscriber* lessonTranscriber() const override { return m_transcriber.get(); }

private:
    std::unique_ptr<LessonTranscriber> m_transcriber;
};

class UnavailableStemPlayer final : public SessionStemPlayer {
public:
    using SessionStemPlayer::SessionStemPlayer;
    void stop() override {}
    bool isPlaying() const override { return false; }
    QString status() const override;
};

class UnavailableTuner final : public SessionTuner {
public:
    using SessionTuner::SessionTuner;
    void installHooks(Hooks hooks) override { m_hooks = std::move(hooks); }
    void stop(const std::optional<QString>& message) override;
    const Hooks& hooks() const { return m_hooks; }
    const QString& status() const { return m_status; }

private:
    Hooks m_hooks;
    QString m_status;
};
