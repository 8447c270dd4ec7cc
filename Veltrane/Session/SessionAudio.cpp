#include "Veltrane/Session/SessionAudio.h"

#include "Veltrane/Audio/ZaveAudioEngine.h"

SessionEngineAudio::SessionEngineAudio(platform::AudioSession* session, common::Clock& clock, QObject* parent)
    : SessionAudio(parent), m_engine(std::make_unique<ZaveAudioEngine>(session, clock)) {
    // Screens follow what the engine plays through the session's one notification.
    ZaveAudioEngine* e = m_engine.get();
    for (auto signal : {&ZaveAudioEngine::isTransportRunningChanged, &ZaveAudioEngine::messageChanged,
                        &ZaveAudioEngine::soundingKeyboardNotesChanged, &ZaveAudioEngine::soundingProgressionStepChanged,
                        &ZaveAudioEngine::rhythmVisualChanged, &ZaveAudioEngine::isAuditioningChanged,
                        &ZaveAudioEngine::scalePreviewSpotChanged, &ZaveAudioEngine::scalePreviewNoteChanged,
                        &ZaveAudioEngine::isScalePreviewChanged, &ZaveAudioEngine::previewSourceChanged,
                        &ZaveAudioEngine::importedKitIDChanged, &ZaveAudioEngine::preparedDrumKitChanged,
                        &ZaveAudioEngine::outputProblemChanged})
        connect(e, signal, this, &SessionAudio::changed);
}

SessionEngineAudio::~SessionEngineAudio() = default;

void SessionEngineAudio::configure(const SessionPlaybackConfiguration& configuration) {
    m_configuration = configuration;
    m_engine->setMicrophoneActive(configuration.microphoneActive);
    m_engine->setComposition(configuration.composition);
    m_engine->setMixer(configuration.mixer);
}

void SessionEngineAudio::stopAll(const std::optional<QString>& message) {
    // A take that records the app's sound or the microphone is cut with the reason.
    if (m_engine->captureSessionActive() && m_callbacks.onCaptureInterrupted)
        m_callbacks.onCaptureInterrupted(message.value_or(QStringLiteral("Audio stopped.")));
    m_engine->setScalePreview(false);
    m_engine->setScalePreviewSpot(std::nullopt);
    m_engine->setScalePreviewNote(std::nullopt);
    m_engine->setTransportRunning(false);
    m_engine->setSoundingProgressionStep(std::nullopt);
    m_engine->setMessage(message);
    m_engine->heldNotes().clear();
    m_engine->setAuditioning(false);
    m_engine->setSoundingKeyboardNotes({});
    if (m_callbacks.onReleaseKeys)
        m_callbacks.onReleaseKeys();
    // With nothing left sounding the graph stops and the audio session is given back.
    m_engine->pauseWhenIdle();
}

void SessionEngineAudio::installBuiltInKit() { m_engine->setImportedKitID(std::nullopt); }

void SessionEngineAudio::clearGuitarSamples() {
    // The engine holds no decoded guitar recordings until the strum sound plays them.
}

bool SessionEngineAudio::isTransportRunning() const { return m_engine->isTransportRunning(); }

void SessionEngineAudio::setHeldNotes(const std::set<int>& notes) {
    // Keyboard voices sound only for held notes; with none held nothing of the keyboard sounds.
    m_engine->heldNotes() = notes;
    if (notes.empty()) {
        m_engine->setSoundingKeyboardNotes({});
        m_engine->pauseWhenIdle();
    }
}

void SessionEngineAudio::prepareCaptureSession(ZaveRecordingSource source) { m_engine->prepareCaptureSession(source); }

std::shared_ptr<ZaveAppAudioSink> SessionEngineAudio::beginAppCapture(const QString& url) {
    return m_engine->beginAppCapture(url);
}

void SessionEngineAudio::endAppCapture() { m_engine->endAppCapture(); }

void SessionEngineAudio::releaseCaptureSession() { m_engine->releaseCaptureSession(); }

void SessionEngineAudio::setTeacherRecordingQuery(std::function<bool()> query) {
    m_engine->setTeacherRecordingQuery(std::move(query));
}

platform::AudioSession* SessionEngineAudio::audioSession() { return &m_engine->session(); }
