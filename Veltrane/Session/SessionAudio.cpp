/*
 * Carries the session's playback, audition, keyboard and take requests to the ZaveAudioEngine it
 * owns, mostly as one-line forwards. News comes back two ways: a list of engine signals merges
 * into the single changed(), while position, key release and interrupted takes arrive through the
 * callbacks. The last callbacks and configuration are also kept here for the header's accessors.
 * play() carries no arguments, so configure() has to come first.
 */
#include "Veltrane/Session/SessionAudio.h"

#include "Veltrane/Audio/ZaveAudioEngine.h"
#include "Veltrane/Recording/ZaveAppAudioCapture.h"
#include "Veltrane/Audio/ZaveKitDecoder.h"

SessionEngineAudio::SessionEngineAudio(platform::AudioSession* session, common::Clock& clock, QObject* parent)
    : SessionAudio(parent), m_engine(std::make_unique<ZaveAudioEngine>(session, clock)) {
    // App-audio takes write the output mix through the recorder's writer.
    m_engine->setAppCaptureFactory(&ZaveAppAudioCapture::make);
    // Screens follow what the engine plays through the session's one notification.
    ZaveAudioEngine* e = m_engine.get();
    // The braced list works because these signals share one pointer type: a signal with another
    // parameter list would stop the loop from compiling and needs its own connect. Each is chained
    // straight to changed(), so a listener learns that something moved but not what.
    for (auto signal : {&ZaveAudioEngine::isTransportRunningChanged, &ZaveAudioEngine::messageChanged,
                        &ZaveAudioEngine::soundingKeyboardNotesChanged, &ZaveAudioEngine::soundingProgressionStepChanged,
                        &ZaveAudioEngine::rhythmVisualChanged, &ZaveAudioEngine::isAuditioningChanged,
                        &ZaveAudioEngine::scalePreviewSpotChanged, &ZaveAudioEngine::scalePreviewNoteChanged,
                        &ZaveAudioEngine::isScalePreviewChanged, &ZaveAudioEngine::previewSourceChanged,
                        &ZaveAudioEngine::importedKitIDChanged, &ZaveAudioEngine::preparedDrumKitChanged,
                        &ZaveAudioEngine::outputProblemChanged})
        connect(e, signal, this, &SessionAudio::changed);
}

// Defined here, where ZaveAudioEngine is complete; the header only forward-declares it, and
// unique_ptr cannot delete an incomplete type.
SessionEngineAudio::~SessionEngineAudio() = default;

void SessionEngineAudio::setCallbacks(Callbacks callbacks) {
    m_callbacks = std::move(callbacks);
    // The argument was moved from above, so the engine is given copies out of m_callbacks. Calling
    // again replaces all three, and a callback left empty clears the engine's too.
    m_engine->onPosition = m_callbacks.onPosition;
    m_engine->onReleaseKeys = m_callbacks.onReleaseKeys;
    m_engine->onCaptureInterrupted = m_callbacks.onCaptureInterrupted;
}

void SessionEngineAudio::configure(const SessionPlaybackConfiguration& configuration) {
    // Kept whole before the engine is called, so configuration() already answers with the new
    // values if a listener asks during the call.
    m_configuration = configuration;
    m_engine->configure(configuration.timeline, configuration.tempo, configuration.loop, configuration.mixer,
                        configuration.microphoneActive, configuration.groove, configuration.composition);
}

void SessionEngineAudio::stopAll(const std::optional<QString>& message) { m_engine->stopAll(message); }

void SessionEngineAudio::installBuiltInKit() { m_engine->installKit(nullptr); }

void SessionEngineAudio::clearGuitarSamples() { m_engine->setGuitarSamples({}); }

bool SessionEngineAudio::isTransportRunning() const { return m_engine->isTransportRunning(); }

void SessionEngineAudio::play() { m_engine->play(); }

void SessionEngineAudio::stopPreview() { m_engine->stopPreview(); }

void SessionEngineAudio::audition(const std::vector<int>& notes, bool sequential, bool nylon) {
    m_engine->audition(notes, sequential, nylon);
}

void SessionEngineAudio::auditionChords(const std::vector<std::vector<int>>& chords) {
    m_engine->auditionChords(chords);
}

void SessionEngineAudio::auditionScale(const std::vector<int>& notes, const QStringList& spots, double bpm,
                                       double beatsPerNote, bool nylon) {
    m_engine->auditionScale(notes, spots, bpm, beatsPerNote, nylon);
}

bool SessionEngineAudio::isScalePreview() const { return m_engine->isScalePreview(); }

std::optional<QUuid> SessionEngineAudio::importedKitID() const { return m_engine->importedKitID(); }

void SessionEngineAudio::setHeldNotes(const std::set<int>& notes) { m_engine->setHeldNotes(notes); }

void SessionEngineAudio::prepareKeyboard(int octave, std::optional<QUuid> owner) {
    m_engine->prepareKeyboard(octave, owner);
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

// The engine returns a reference, so this is non-null even when the constructor was given a null
// session.
platform::AudioSession* SessionEngineAudio::audioSession() { return &m_engine->session(); }
