#pragma once

// The take recorder: one take at a time, from the microphone (through the platform's file
// recorder) or from the app's own output mix (through the app-mix writer), each made
// crash-safe. Before any audio exists the store writes the take's manifest into its Captures
// folder, and the audio is written straight into Captures/<id>.caf beside it. When the take
// ends the recorder reads the file back and hands the manifest and the measured length to the
// session (the preserveTake hook), which keeps it as a recording; a take that cannot be kept
// stays in Captures, where the session offers it for recovery.
//
// Lives on the main thread. Every outcome is told through the published state; nothing is
// thrown to callers. Platform callbacks (the file recorder's, the audio session's events) hop
// to the main thread and are filtered by which recorder sent them.

#include "Common/Clock.h"
#include "Veltrane/Audio/ZaveRecordingSource.h"
#include "Veltrane/Platform/FileRecorder.h"
#include "Veltrane/Speech/ZaveRecording.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class ZaveAppAudioCapture;
class ZaveStore;

namespace platform {
class AudioSession;
}

// What the recorder uses of the platform; anything left empty gets the real one.
struct ZaveRecorderPlatform {
    // Its interruptions, route changes and resets stop a take; its input is the microphone.
    platform::AudioSession* audioSession = nullptr;
    // The 0.2 s meter and limit tick.
    common::Clock* clock = nullptr;
    std::function<QCoro::Task<bool>()> requestAccess;
    // The application is hidden or suspended.
    std::function<bool()> isInBackground;
    // A teacher lesson is being recorded (it holds the microphone).
    std::function<bool()> teacherRecording;
    std::function<std::unique_ptr<platform::FileRecorder>(const QString& path,
                                                           const platform::FileRecorder::Settings& settings)>
        makeFileRecorder;
};

class ZaveRecorder : public QObject {
    Q_OBJECT
    Q_PROPERTY(Kind state READ stateKind NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY changed)
    Q_PROPERTY(bool recoverable READ recoverable NOTIFY changed)
    Q_PROPERTY(double elapsed READ elapsed NOTIFY changed)
    Q_PROPERTY(double inputLevel READ inputLevel NOTIFY changed)
    Q_PROPERTY(QString inputName READ inputName NOTIFY changed)
    Q_PROPERTY(QVariant stopReason READ stopReasonValue NOTIFY changed)
    // The raw values "Microphone" and "App audio".
    Q_PROPERTY(QString selectedSource READ selectedSourceText WRITE setSelectedSourceText NOTIFY changed)
    Q_PROPERTY(QString source READ sourceText NOTIFY changed)

public:
    enum class Kind { idle, requestingPermission, preparing, recording, stopping, saving, saved, failed };
    Q_ENUM(Kind)

    // Where the recorder is in a take's life. `saved` carries the stored take's id, `failed` a
    // message and whether captured audio remains for a retry.
    struct State {
        Kind kind = Kind::idle;
        QUuid savedID;
        QString message;
        bool recoverable = false;

        static State of(Kind kind) { return {kind, {}, {}, false}; }
        static State saved(const QUuid& id) { return {Kind::saved, id, {}, false}; }
        static State failed(const QString& message, bool recoverable) { return {Kind::failed, {}, message, recoverable}; }
        bool operator==(const State& other) const;
    };

    // Set by the session; a hook left unset is skipped (see start for startAppCapture).
    struct Hooks {
        // Once per start, after the manifest is written: silences what would disturb the take.
        std::function<void()> beforeCapture;
        // App-mix takes: taps the output mix into a writer of the take's file (a path).
        std::function<std::shared_ptr<ZaveAppAudioCapture>(const QString& path)> startAppCapture;
        // When the app-mix writer is closed, before its file is released.
        std::function<void()> stopAppCapture;
        // Once per start, after beforeCapture: the audio session for the source. May throw.
        std::function<void(ZaveRecordingSource source)> prepareAudioSession;
        // Once per start that called beforeCapture, when the capture ends or the start fails.
        std::function<void()> afterCapture;
        // Once per finished take whose length could be read: true when it was stored.
        std::function<QCoro::Task<bool>(ZaveCaptureManifest manifest, double seconds)> preserveTake;
        // At the very end of every finishing.
        std::function<QCoro::Task<>()> captureFinished;
    };

    using Platform = ZaveRecorderPlatform;

    // Microphone takes: 16-bit signed little-endian mono linear PCM at 44.1 kHz.
    static const platform::FileRecorder::Settings microphoneSettings;
    // How long a take of each purpose may run.
    static double limitSeconds(ZaveRecordingPurpose purpose);

    explicit ZaveRecorder(Platform platform = {}, QObject* parent = nullptr);
    ~ZaveRecorder() override;

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // ---- Published state ----
    const State& state() const { return m_state; }
    Kind stateKind() const { return m_state.kind; }
    bool recoverable() const { return m_state.recoverable; }
    // Requesting permission, preparing, recording, stopping or saving.
    bool isBusy() const;
    // What the capture controls show ("Recording · 1:05").
    QString status() const;
    double elapsed() const { return m_elapsed; }
    double inputLevel() const { return m_inputLevel; }
    const QString& inputName() const { return m_inputName; }
    const std::optional<QString>& stopReason() const { return m_stopReason; }
    // The last take did not start, or was ended by the system (the input lost, a device change,
    // an interruption, a write the disk refused) rather than by the person or its time limit.
    bool endedBySystem() const { return m_endedBySystem; }
    ZaveRecordingSource selectedSource() const { return m_selectedSource; }
    void setSelectedSource(ZaveRecordingSource source);
    ZaveRecordingSource source() const { return m_source; }
    // The manifest and audio file of the current or last take.
    const std::optional<ZaveCaptureTicket>& ticket() const { return m_ticket; }

    // ---- Operations ----
    // Starts a take; returns once it records or its start has failed.
    QCoro::Task<> start(ZaveStore& store, ZaveRecordingPurpose purpose, std::optional<QUuid> lessonID, QString title,
                        QString note, ZaveRecordingSource source);
    // Ends a running take or cancels a pending start; nothing in any other state.
    void stop(const std::optional<QString>& reason);
    // The session has stored the take with this manifest id.
    void didRecover(const QUuid& id);
    // Waits until a take that is being finished is finished, its last hook run (quitting waits
    // for it).
    QCoro::Task<> untilFinished();
    // Waits until the audio captured so far is in the take's file.
    void syncCapture();

    // The playable length of a take's file in seconds, read on a worker thread (a take may run
    // an hour). Throws the reader's error, or ZaveStoreError invalidDocument "No playable audio
    // was captured" when the length is not above 0.
    static QCoro::Task<double> readDuration(QString path);
    static double readDurationNow(const QString& path);
    // Whether the file exists as a regular file holding at least one byte.
    static bool hasCapturedBytes(const QString& path);

signals:
    void changed();
    void finishingEnded();

private:
    QVariant stopReasonValue() const;
    QString selectedSourceText() const;
    void setSelectedSourceText(const QString& raw);
    QString sourceText() const;

    void setState(State state);
    void startFailed(const QUuid& token, std::exception_ptr error);
    void beginCapture(ZaveRecordingSource source);
    // Stops the capture, closes its file and gives the audio session back.
    void releaseCapture();
    void closeAppCapture();
    void finishCapture(const std::optional<QString>& encodingError);
    QCoro::Task<> finishTake(ZaveCaptureTicket ticket, std::optional<QString> encodingError);
    void startTimer(ZaveRecordingPurpose purpose);
    void stopTimer() { ++m_timerToken; }
    void tick(ZaveRecordingPurpose purpose);
    void watchAudioSession();
    platform::AudioSession& audioSession() const;

    Platform m_platform;
    Hooks m_hooks;

    State m_state;
    double m_elapsed = 0;
    bool m_endedBySystem = false;
    double m_inputLevel = 0;
    QString m_inputName = QStringLiteral("Microphone");
    std::optional<QString> m_stopReason;
    ZaveRecordingSource m_selectedSource = ZaveRecordingSource::microphone;
    ZaveRecordingSource m_source = ZaveRecordingSource::microphone;

    std::shared_ptr<ZaveAppAudioCapture> m_appCapture;
    std::unique_ptr<platform::FileRecorder> m_audioRecorder;
    quint64 m_activeRecorderID = 0; // 0: none
    quint64 m_recorderSerial = 0;
    std::optional<ZaveCaptureTicket> m_ticket;
    quint64 m_timerToken = 0;
    QUuid m_generation;
    bool m_completionStarted = false;
    bool m_ownsMicrophone = false;
    bool m_finishing = false; // from the end of a take until its last hook has run
};

// Microphone permission: asked before a microphone take.
struct ZaveMicrophonePermission {
    static QCoro::Task<bool> requestAccess(platform::AudioSession& session);
};
