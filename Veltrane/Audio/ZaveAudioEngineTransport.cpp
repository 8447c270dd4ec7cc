// The engine's transport: taking the session's playback configuration, starting and stopping
// the render-ahead scheduler, and the reports that come back from it.

#include "Veltrane/Audio/ZaveAudioEngine.h"

#include "Veltrane/Audio/ZaveKitDecoder.h"
#include "Veltrane/Platform/AudioSession.h"

QString ZaveAudioEngine::statusLabel() const {
    if (m_message)
        return *m_message;
    if (m_isTransportRunning)
        return QStringLiteral("Playing");
    if (m_isAuditioning)
        return QStringLiteral("Preview");
    if (!m_soundingKeyboardNotes.empty())
        return QStringLiteral("Keyboard");
    return QStringLiteral("Stopped");
}

void ZaveAudioEngine::setGuitarSamples(std::vector<ZaveDecodedGuitarSample> samples) {
    m_guitarSamples = std::move(samples);
}

void ZaveAudioEngine::stopTransport(const std::optional<QString>& message) {
    setTransportRunning(false);
    setSoundingProgressionStep(std::nullopt);
    setRhythmVisual(ZaveRhythmVisualState::idle());
    setMessage(message);
    if (onPosition)
        onPosition(false, std::nullopt);
    pauseWhenIdle();
}

void ZaveAudioEngine::stopAll(const std::optional<QString>& message) {
    if (m_captureSessionActive && onCaptureInterrupted)
        onCaptureInterrupted(message.value_or(QStringLiteral("Audio stopped.")));
    clearScalePreview();
    cancelIdlePause();
    stopTransport(message);
    m_heldNotes.clear();
    m_auditionToken = QUuid::createUuid();
    setAuditioning(false);
    stopAuditionPlayers();
    setSoundingKeyboardNotes({});
    if (onReleaseKeys)
        onReleaseKeys();
    if (m_graph)
        m_graph->engine->stop();
    if (m_ownsSession || m_borrowedTeacherSession) {
        m_ownsSession = false;
        m_borrowedTeacherSession = false;
        if (!teacherOwnsMicrophone() && !m_captureSessionActive)
            deactivateSession();
    }
}
