#pragma once

// The microphone tuner: listens on an input stream of its own (outside the output graph),
// hands the input to a ZavePitchWorker and publishes each reading on the main thread. Whether
// it may use the microphone it asks through three hooks the session sets; it configures and
// releases the audio session only when it claimed the input itself, stops itself when the
// input stalls, and on the audio session's interruptions, route changes and resets.
//
// Main thread only, except the input callback (the stream's real-time thread, which only hands
// samples to the worker) and the worker's thread (which only posts readings back here).

#include "Common/Clock.h"
#include "Veltrane/Platform/StreamLiveness.h"
#include "Veltrane/Tuner/ZavePitchDetector.h"
#include "Veltrane/Tuner/ZavePitchWorker.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class AudioDevice;
class AudioSession;
} // namespace platform


class ZaveTuner : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive NOTIFY isActiveChanged)
    Q_PROPERTY(bool isListening READ isListening NOTIFY isListeningChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)

public:
    // The texts the tuner shows.
    static inline const QString offText = QStringLiteral("Microphone off");
    static inline const QString permissionText = QStringLiteral("Microphone permission…");
    static inline const QString deniedText = QStringLiteral("Microphone access denied");
    static inline const QString inUseText = QStringLiteral("Microphone is in use");
    static inline const QString listeningText = QStringLiteral("Listening");
    static inline const QString stalledText = QStringLiteral("Microphone input stopped. Try again.");
    static inline const QString interruptedText = QStringLiteral("Microphone interrupted");
    static inline const QString deviceChangedText = QStringLiteral("Microphone device changed");
    static inline const QString restartedText = QStringLiteral("Audio service restarted");
    static inline const QString noInputText = QStringLiteral("No microphone input is available");

    // A listening input is stalled after more than this without a reading (once it has had its
    // start: platform::StreamLiveness::startGrace).
    static constexpr common::Clock::Duration readingSilence = std::chrono::seconds(2);

    // Frames the input is handed to the detector in.
    static constexpr int tapFrames = 1024;

    // The pitch-class name of the equal-tempered note nearest to `frequency` (A4 = 440 Hz), with
    // no octave: C, D♭, D, E♭, E, F, F♯, G, A♭, A, B♭, B. Halves go to the upper note.
    static QString noteName(double frequency);

    // `session` must outlive the tuner; its interruptions, route changes and resets stop it.
    explicit ZaveTuner(platform::AudioSession& session, common::Clock& clock = common::Clock::shared(),
                       QObject* parent = nullptr);
    ~ZaveTuner() override;

    // ---- Published state ----
    bool isActive() const { return m_isActive; }
    bool isListening() const { return m_isListening; }
    const QString& status() const { return m_status; }
    // The latest reading, also one without a frequency; none while not listening.
    const std::optional<ZavePitchDetector::Estimate>& estimate() const { return m_estimate; }
    // The latest frequency heard while the sound went on past its whole window: a later
    // pitched reading's window began after that window ended. A window the sound stopped in
    // (or the input changed in) reads off pitch and never becomes this. None while not listening.
    std::optional<double> steadyFrequency() const { return m_steady; }

    // ---- Hooks, set once by the session ----
    // True while a teacher lesson recording holds the microphone: the tuner listens alongside
    // it without touching the audio session.
    std::function<bool()> borrowLessonInput;
    // Claims the microphone for the tuner; true when the session agreed.
    std::function<bool()> beforeInput;
    // The tuner gave back the microphone it had claimed.
    std::function<void()> afterInput;

    // Begins listening; returns once listening runs or the start has ended. Nothing while a
    // start is under way or listening runs.
    QCoro::Task<> start();
    // Ends listening at once; the status becomes the message, or "Microphone off".
    void stop(const std::optional<QString>& message = std::nullopt);

    // Returns once every input sample taken so far has been analysed and its reading posted
    // (not yet published: that happens in the next turn of the event loop). For tests and
    // benchmarks.
    void drainInput();
    // The worker of the current listening attempt, for benchmarks; none while not listening.
    const ZavePitchWorker* worker() const { return m_worker.get(); }

signals:
    void isActiveChanged();
    void isListeningChanged();
    void statusChanged();
    void estimateChanged();

private:
    class Tap;

    void setActive(bool active);
    void setListening(bool listening);
    void setStatus(const QString& status);
    void setEstimate(std::optional<ZavePitchDetector::Estimate> estimate);
    void receive(const QUuid& token, const ZavePitchDetector::Estimate& estimate, const ZavePitchWorker::Window& window);
    void startWatchdog(const QUuid& token);
    void watchDevice(const QUuid& token);
    void inputLost();
    // The input could not be opened or started: what was acquired goes, with the reason.
    void fail(const QString& message);

    platform::AudioSession& m_session;
    common::Clock& m_clock;

    bool m_isActive = false;
    bool m_isListening = false;
    QString m_status = offText;
    std::optional<ZavePitchDetector::Estimate> m_estimate;
    // Pitched readings not yet followed by one from a later window, oldest first.
    struct Unconfirmed {
        double frequency;
        std::uint64_t windowEnd;
    };
    std::vector<Unconfirmed> m_unconfirmed;
    std::optional<double> m_steady;

    QUuid m_token = QUuid::createUuid();
    bool m_ownsInput = false;
    bool m_hasTap = false;
    // Readings of the current attempt, judged for stalls; the one reopen of a lost input.
    std::uint64_t m_readings = 0;
    std::optional<platform::StreamLiveness> m_liveness;
    bool m_reopened = false;

    // Destroyed in reverse order: the stream stops before its tap and the worker go.
    std::unique_ptr<ZavePitchWorker> m_worker;
    std::unique_ptr<Tap> m_tap;
    std::unique_ptr<platform::AudioDevice> m_device;
};
