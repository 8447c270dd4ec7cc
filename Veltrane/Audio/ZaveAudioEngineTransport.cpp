// The engine's transport: taking the session's playback configuration, starting and stopping
// the render-ahead scheduler, the reports that come back from it, and the audio-session
// events that stop everything.

#include "Veltrane/Audio/ZaveAudioEngine.h"

#include "Veltrane/AudioGraph/ZaveAudioError.h"
#include "Veltrane/Audio/ZaveAudioScheduler.h"
#include "Veltrane/Audio/ZaveCompositionAudio.h"
#include "Veltrane/Audio/ZaveKitDecoder.h"
#include "Veltrane/Model/VTTempoRange.h"

#include <QMetaObject>
#include <QPointer>

#include <cmath>
#include <utility>

namespace enginetransport {

const QString rangeChanged = QStringLiteral("Loop or measure lengths changed. Press Play to start the new range.");

// Whether a loop ends on its timeline's last measure (and so grows with the timeline).
bool endsOnLast(const VTMeasureLoop& loop, const VTMusicalTimeline& timeline) {
    return !timeline.measures.empty() && loop.lastMeasureID == timeline.measures.back().id;
}

} // namespace enginetransport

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
    m_guitarSamples = std::make_shared<const std::vector<ZaveDecodedGuitarSample>>(std::move(samples));
    configureScheduler();
}

void ZaveAudioEngine::clearGuitarSamples() { setGuitarSamples({}); }

void ZaveAudioEngine::installBuiltInKit() { installKit(nullptr); }

void ZaveAudioEngine::setCallbacks(Callbacks callbacks) {
    onPosition = std::move(callbacks.onPosition);
    onReleaseKeys = std::move(callbacks.onReleaseKeys);
    onCaptureInterrupted = std::move(callbacks.onCaptureInterrupted);
}

void ZaveAudioEngine::configure(const PlaybackConfiguration& c) {
    configure(c.timeline, c.tempo, c.loop, c.mixer, c.microphoneActive, c.groove, c.composition);
}

void ZaveAudioEngine::configure(const VTMusicalTimeline& timeline, double tempo,
                                const std::optional<VTMeasureLoop>& loop, const VTMixer& mixer, bool microphoneActive,
                                const std::optional<ZaveGroove>& groove, const ZaveComposition& composition) {
    m_microphoneActive = microphoneActive;
    if (microphoneActive && m_ownsSession)
        stopAll(std::nullopt);
    try {
        composition.validate();
    } catch (const std::exception& error) {
        stopAll(common::errorSentence(error));
        return;
    }
    const auto kit = composition.builtInDrumKit.value_or(builtinkits::fallback);
    if (kit != m_composition.builtInDrumKit.value_or(builtinkits::fallback))
        prepareLivePercussion(kit);
    if (composition.keyboardTone.value_or(ZaveKeyboardTone::warmPiano) !=
        m_composition.keyboardTone.value_or(ZaveKeyboardTone::warmPiano)) {
        // Held notes are let go at once and the next ones are rendered in the new sound.
        m_heldNotes.clear();
        stopKeyboardImmediately();
        if (onReleaseKeys)
            onReleaseKeys();
        if (m_graph)
            m_graph->keys.clear();
    }
    m_composition = composition;
    // The electric piano's notes are made on workers now, so Play and the scheduler's next
    // configuration find them ready.
    // The session's rate is asked only when there are notes to make: asking starts the session,
    // which the start (a saved composition applied before the first frame) leaves to warmUp.
    double rate = 0;
    if (m_graph)
        rate = m_graph->sampleRate();
    else if (m_audioOpened &&
             m_composition.keyboardTone.value_or(ZaveKeyboardTone::warmPiano) == ZaveKeyboardTone::electricPiano)
        rate = m_session->sampleRate();
    ZaveCompositionAudio::prefetchElectricPiano(m_composition, rate);
    // The mixer and the composition's gate reach the graph once, together.
    const bool mixerChanged = !(mixer == m_mixer);
    m_mixer = mixer;
    applyMixer();

    const bool samePlan = m_timeline && *m_timeline == timeline && m_loop == loop && m_groove == groove &&
                          tempo == m_tempo;
    if (!samePlan) {
        std::optional<ZavePlaybackPlan> plan;
        try {
            plan = ZavePlaybackPlan::make(timeline, loop, groove ? &*groove : nullptr, tempo);
        } catch (const std::exception& error) {
            m_plan.reset();
            m_timeline.reset();
            stopAll(common::errorSentence(error));
            return;
        }
        if (m_isTransportRunning && !keepsPositions(timeline, loop))
            stopTransport(enginetransport::rangeChanged);
        m_plan = std::move(plan);
        m_timeline = timeline;
        m_groove = groove;
        m_loop = loop;
    }
    if (tempo != m_tempo && VTTempoRange::contains(tempo))
        m_tempo = tempo;
    // The keys follow the progression layer's level, mute and solo.
    if (mixerChanged)
        reconcileKeyboard();
    configureScheduler();
}

bool ZaveAudioEngine::keepsPositions(const VTMusicalTimeline& timeline, const std::optional<VTMeasureLoop>& loop) const {
    if (!m_timeline)
        return false;
    const auto& old = m_timeline->measures;
    const auto& now = timeline.measures;
    // Measures appended, and a loop that did not move (one that ends on the last measure
    // grows with the timeline).
    const bool appended = old.size() < now.size() && std::equal(old.begin(), old.end(), now.begin());
    bool loopStays = !m_loop && !loop;
    if (m_loop && loop)
        loopStays = *m_loop == *loop ||
                    (m_loop->firstMeasureID == loop->firstMeasureID && enginetransport::endsOnLast(*m_loop, *m_timeline) &&
                     enginetransport::endsOnLast(*loop, timeline));
    if (appended && loopStays)
        return true;
    // Same measures (ids and meters, in order) under the same loop: events, groove or tempo changed.
    if (m_loop != loop || old.size() != now.size())
        return false;
    for (std::size_t i = 0; i < old.size(); ++i)
        if (old[i].id != now[i].id || !(old[i].meter == now[i].meter))
            return false;
    return true;
}

void ZaveAudioEngine::configureScheduler() {
    if (!m_plan || !m_scheduler)
        return;
    m_scheduler->configure({*m_plan, m_composition, m_mixer, m_importedKit, m_guitarSamples}, m_tempo);
}

void ZaveAudioEngine::installKit(std::shared_ptr<const ZaveDecodedKit> kit) {
    m_importedKit = std::move(kit);
    setImportedKitID(m_importedKit ? std::optional<QUuid>(m_importedKit->id) : std::nullopt);
    configureScheduler();
}

void ZaveAudioEngine::play() {
    if (m_microphoneActive || m_isTransportRunning || !m_plan)
        return;
    Graph* graph = nullptr;
    try {
        graph = &ensureGraph();
    } catch (const std::exception& error) {
        stopAll(common::errorSentence(error));
        return;
    }
    // No device to sound on: say so now rather than play to nowhere. Stopping gives the
    // audio session back, so the next Play looks for the device again.
    const QString problem = m_session->outputProblem();
    if (graph->engine->isOnNullDevice() && !problem.isEmpty()) {
        stopAll(problem);
        return;
    }
    if (!m_scheduler) {
        // Reports come from the scheduler's thread and are handled in a turn of the main
        // thread; one for a run that is no longer current is dropped there.
        const QPointer<ZaveAudioEngine> self(this);
        m_scheduler = std::make_unique<ZaveAudioScheduler>(
            *graph,
            [self](const QUuid& token, bool running, const std::optional<VTMusicalPosition>& position,
                   std::optional<int> step, const ZaveRhythmVisualState& visual, const std::optional<QString>& message) {
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, token, running, position, step, visual, message] {
                        if (self)
                            self->receiveReport(token, running, position, step, visual, message);
                    },
                    Qt::QueuedConnection);
            },
            m_clock);
    }
    m_transportToken = QUuid::createUuid();
    setMessage(std::nullopt);
    setTransportRunning(true);
    if (onPosition)
        onPosition(true, std::nullopt);
    configureScheduler();
    m_scheduler->start(m_transportToken);
}

void ZaveAudioEngine::receiveReport(const QUuid& token, bool running, const std::optional<VTMusicalPosition>& position,
                                    std::optional<int> step, const ZaveRhythmVisualState& visual,
                                    const std::optional<QString>& message) {
    if (token != m_transportToken)
        return; // a report of an earlier run
    if (message) {
        stopAll(*message);
        return;
    }
    setTransportRunning(running);
    setSoundingProgressionStep(step);
    setRhythmVisual(visual);
    if (onPosition)
        onPosition(running, position);
    if (!running)
        pauseWhenIdle();
}

void ZaveAudioEngine::stopTransport(const std::optional<QString>& message) {
    m_transportToken = QUuid::createUuid();
    if (m_scheduler)
        m_scheduler->stop();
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
    stopKeyboardImmediately();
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

void ZaveAudioEngine::dropGraph() {
    dropScheduler();
    if (m_graph && m_appCaptureInstalled) {
        m_graph->engine->removeTap(*m_graph->output);
        m_appCaptureInstalled = false;
    }
    m_graph.reset();
    ++m_graphGeneration;
}

void ZaveAudioEngine::interrupted(platform::AudioSession::InterruptionType type) {
    if (type == platform::AudioSession::InterruptionType::began)
        stopAll(QStringLiteral("Audio interrupted. Press Play when ready."));
}

void ZaveAudioEngine::routeChanged(platform::AudioSession::RouteChangeReason reason) {
    if (reason == platform::AudioSession::RouteChangeReason::categoryChange)
        return;
    // Whether a route change ends a microphone take is the recorder's call: it watches the
    // route itself. An app-audio take loses its input with the graph.
    const QString message = QStringLiteral("Audio device changed. Press Play when ready.");
    const bool tapped = m_appCaptureInstalled;
    auto tellTake = std::exchange(onCaptureInterrupted, nullptr);
    stopAll(message);
    onCaptureInterrupted = std::move(tellTake);
    dropGraph();
    if (tapped && onCaptureInterrupted)
        onCaptureInterrupted(message);
}

void ZaveAudioEngine::mediaReset() {
    stopAll(QStringLiteral("Audio service restarted. Press Play when ready."));
    dropGraph();
}
