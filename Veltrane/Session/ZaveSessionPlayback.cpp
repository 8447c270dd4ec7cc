// The engines' callbacks, playback position reports, the coalesced audio reconfiguration and
// the reaction to audio-session events.

#include "Veltrane/Session/ZaveSession.h"

#include "Veltrane/Audio/ZaveAudioEngine.h"
#include "Veltrane/AudioGraph/ZaveAudioError.h"
#include "Veltrane/Platform/AudioSession.h"

#include <QMetaObject>

namespace {

QCoro::Task<bool> sessionNothingKept() { co_return false; }

} // namespace

void ZaveSession::installCallbacks() {
    // Every callback but the lesson-input query holds the session weakly and does nothing
    // once it is gone.
    QPointer<ZaveSession> weak(this);

    AudioEngineInterface::Callbacks audio;
    audio.onPosition = [weak](bool isRunning, std::optional<VTMusicalPosition> position) {
        if (weak)
            weak->receivePosition(isRunning, position);
    };
    audio.onReleaseKeys = [weak] {
        if (weak)
            weak->releaseKeys();
    };
    audio.onCaptureInterrupted = [weak](QString reason) {
        // A stop that leaves the take recording does not cut it either.
        if (weak && !weak->m_keepsTake)
            weak->m_recorder->stop(reason);
    };
    m_audio->setCallbacks(std::move(audio));

    SessionRecorder::Hooks recorder;
    recorder.beforeCapture = [weak] {
        if (!weak)
            return;
        // A take of the app's own output records what plays, so the engine keeps running.
        weak->silenceOtherPlayers();
    };
    recorder.prepareAudioSession = [weak](ZaveRecordingSource source) {
        if (!weak)
            throw ZaveAudioError::unavailable(QStringLiteral("Audio is unavailable"));
        weak->m_audio->prepareCaptureSession(source);
    };
    recorder.startAppCapture = [weak](const QString& url) {
        if (!weak)
            throw ZaveAudioError::unavailable(QStringLiteral("Audio is unavailable"));
        return weak->m_audio->beginAppCapture(url);
    };
    recorder.stopAppCapture = [weak] {
        if (weak)
            weak->m_audio->endAppCapture();
    };
    recorder.afterCapture = [weak] {
        if (weak)
            weak->m_audio->releaseCaptureSession();
    };
    recorder.preserveTake = [weak](ZaveCaptureManifest manifest, double seconds) -> QCoro::Task<bool> {
        if (!weak)
            return sessionNothingKept();
        return weak->preserveRecording(manifest, seconds);
    };
    recorder.captureFinished = [weak]() -> QCoro::Task<> {
        if (weak)
            co_await weak->refreshRecoverableCaptures();
    };
    m_recorder->installHooks(std::move(recorder));

    SessionTuner::Hooks tuner;
    tuner.borrowLessonInput = [teacher = m_teacher] { return teacher.lessonMicrophoneIsRecording(); };
    tuner.beforeInput = [weak, teacher = m_teacher] {
        if (teacher.lessonRecording())
            return false;
        return weak ? weak->lendMicrophoneToTuner() : false;
    };
    tuner.afterInput = [weak] {
        if (!weak)
            return;
        VTSessionCore core = weak->m_core;
        core.microphoneActive = false;
        weak->setCore(std::move(core));
    };
    m_tuner->installHooks(std::move(tuner));

    m_audio->setTeacherRecordingQuery(m_teacher.lessonRecording);
}

void ZaveSession::releaseKeys() {
    VTSessionCore core = m_core;
    core.keyboard.heldNotes.clear();
    setCore(std::move(core));
    setKeyboardResetToken(m_keyboardResetToken + 1);
}

bool ZaveSession::lendMicrophoneToTuner() {
    if (m_recorder->isBusy() || m_core.microphoneActive)
        return false;
    m_audio->stopAll(std::nullopt);
    raiseAudioPlayRequest();
    setPendingAudioPlayback(std::nullopt);
    m_stemPlayer->stop();
    m_recordingPlayer->stop();
    VTSessionCore core = m_core;
    core.transport.isRunning = false;
    core.keyboard.heldNotes.clear();
    core.microphoneActive = true;
    setCore(std::move(core));
    syncAudioConfiguration();
    return true;
}

void ZaveSession::receivePosition(bool isRunning, const std::optional<VTMusicalPosition>& position) {
    if (!isRunning)
        setProgressionPreview(std::nullopt);
    VTSessionCore copy = m_core;
    const bool runningChanged = copy.transport.isRunning != isRunning;
    copy.transport.isRunning = isRunning;

    // The Steady Beat plays its own bar: its positions never move the session's transport.
    const bool steadyBeat = m_standaloneSound == StandaloneSound::basicRock;
    std::optional<VTMusicalPosition> reported;
    if (position && !steadyBeat) {
        copy.transport.position = *position;
        reported = position;
    }
    if (reported) {
        try {
            m_timeline.validate(*reported);
        } catch (const common::UserFacingError& e) {
            setErrorMessage(e.message());
            return;
        }
    }
    copy.selection.soundingPosition = reported;
    if (copy.selection.followsPlayback && reported)
        copy.selection.selectedMeasureID = reported->measureID;
    if (copy.selection.selectedMeasureID != m_core.selection.selectedMeasureID)
        setSelectedCellTick(0);
    if (!(copy == m_core)) {
        m_isObservingPlayback = true;
        setCore(std::move(copy));
        m_isObservingPlayback = false;
    }
    if (runningChanged)
        syncAudioConfiguration(isRunning);
}

void ZaveSession::subscribeToAudioSession(platform::AudioSession* session) {
    if (!session)
        return;
    using AS = platform::AudioSession;
    // Each event that passes its filter stops everything, in a turn of its own. The engine
    // hears the same event and publishes why sound stopped and what to do next; this stop
    // keeps that sentence instead of clearing it. A route change leaves a take recording:
    // the recorder ends it itself when the take's device is gone or replaced.
    auto stopLater = [this](bool keepTake) {
        QMetaObject::invokeMethod(
            this,
            [this, keepTake] {
                const ZaveAudioEngine* engine = m_audioEngine;
                const std::optional<QString> reason = engine ? engine->message() : std::nullopt;
                stopEverything(reason, keepTake);
            },
            Qt::QueuedConnection);
    };
    connect(session, &AS::interruption, this, [stopLater](AS::InterruptionType type) {
        if (type == AS::InterruptionType::began)
            stopLater(false);
    });
    connect(session, &AS::routeChanged, this, [stopLater](AS::RouteChangeReason reason) {
        if (reason != AS::RouteChangeReason::categoryChange)
            stopLater(true);
    });
    connect(session, &AS::mediaServicesReset, this, [stopLater] { stopLater(false); });
}

void ZaveSession::scheduleAudioConfiguration() {
    if (!m_didLoad || m_isRestoring || m_audioUpdateScheduled)
        return;
    m_audioUpdateScheduled = true;
    // Every request of this turn collapses into one reconfiguration that sees the state after
    // all of them.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_audioUpdateScheduled = false;
            syncAudioConfiguration();
        },
        Qt::QueuedConnection);
}

void ZaveSession::warmUpAudio() { m_audio->warmUp(); }

void ZaveSession::stop() { stopEverything(std::nullopt); }

void ZaveSession::stopBacking() { stopEverything(std::nullopt, true); }

void ZaveSession::stopEverything(const std::optional<QString>& audioMessage, bool keepTake) {
    setStandaloneSound(std::nullopt);
    setProgressionPreview(std::nullopt);
    raiseAudioPlayRequest();
    setPendingAudioPlayback(std::nullopt);
    m_stemPlayer->stop();
    m_tuner->stop(std::nullopt);
    if (!keepTake)
        m_recorder->stop(std::nullopt);
    m_keepsTake = keepTake;
    m_audio->stopAll(audioMessage);
    m_keepsTake = false;
    VTSessionCore core = m_core;
    core.transport.isRunning = false;
    core.keyboard.heldNotes.clear();
    setCore(core);
    m_recordingPlayer->stop();
    core = m_core;
    core.selection.soundingPosition.reset();
    setCore(std::move(core));
}
