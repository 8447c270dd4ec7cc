/*
 * Owns the app's audio graph and governs when it is built, when it runs and who holds the audio
 * session. Code that needs sound calls ensureGraph(), which opens the session, takes or makes the
 * instruments, builds a graph for the current sample rate and starts it; pauseWhenIdle() stops it
 * again once nothing needs it. Instruments and kit percussion are also made ahead by coroutines,
 * whose results are used only while their request number is current. Published state passes
 * through setters that signal real changes.
 */
#include "Veltrane/Audio/ZaveAudioEngine.h"

#include "Common/Worker.h"
#include "Veltrane/AudioGraph/ZaveAudioError.h"
#include "Veltrane/Audio/ZaveAudioScheduler.h"
#include "Veltrane/Audio/ZaveKitDecoder.h"
#include "Veltrane/Audio/ZavePercussionPreparation.h"
#include "Veltrane/Audio/ZaveSchedulerMath.h"
#include "Veltrane/Platform/AudioSession.h"

#include <QPointer>
#include <QThreadPool>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace audioengine {

// An empty optional becomes an invalid QVariant, which QML sees as undefined, so a missing value
// stays distinct from 0 or an empty text.
template <class T>
QVariant optionalValue(const std::optional<T>& v) {
    return v ? QVariant::fromValue(*v) : QVariant();
}

// Sleeps on the clock and then pauses, unless a newer request took over meanwhile.
QCoro::Task<> idlePause(QPointer<ZaveAudioEngine> engine, common::Clock& clock, std::function<void()> finish) {
    // The engine may be destroyed during the sleep, and finish can hold a bare pointer to it, so
    // the QPointer is checked before the call. Both are taken by value because the coroutine
    // outlives the statement that started it.
    co_await clock.sleep(std::chrono::milliseconds(80));
    if (engine)
        finish();
}

} // namespace audioengine

ZaveAudioEngine::ZaveAudioEngine(platform::AudioSession* session, common::Clock& clock, QObject* parent)
    : AudioEngineInterface(parent), m_session(session ? session : &platform::AudioSession::shared()), m_clock(clock),
      m_percussionFactory([](ZaveBuiltInDrumKit kit, double rate, const ZaveCancelToken& cancel) {
          return ZavePercussionBank::make(kit, rate, cancel);
      }),
      m_percussionPreparation(new ZavePercussionPreparation(this)) {
    m_guitarSamples = std::make_shared<const std::vector<ZaveDecodedGuitarSample>>();
    // What the screens show of the engine changes with any of these.
    for (auto signal : {&ZaveAudioEngine::isTransportRunningChanged, &ZaveAudioEngine::messageChanged,
                        &ZaveAudioEngine::soundingKeyboardNotesChanged, &ZaveAudioEngine::soundingProgressionStepChanged,
                        &ZaveAudioEngine::rhythmVisualChanged, &ZaveAudioEngine::isAuditioningChanged,
                        &ZaveAudioEngine::scalePreviewSpotChanged, &ZaveAudioEngine::scalePreviewNoteChanged,
                        &ZaveAudioEngine::isScalePreviewChanged, &ZaveAudioEngine::previewSourceChanged,
                        &ZaveAudioEngine::importedKitIDChanged, &ZaveAudioEngine::preparedDrumKitChanged,
                        &ZaveAudioEngine::outputProblemChanged})
        connect(this, signal, this, &AudioEngineInterface::changed);
    connect(m_session, &platform::AudioSession::outputProblemChanged, this, &ZaveAudioEngine::outputProblemChanged);
    // Each event is handled in a turn of its own on the main thread, whichever thread posted it.
    using AS = platform::AudioSession;
    connect(m_session, &AS::interruption, this, &ZaveAudioEngine::interrupted, Qt::QueuedConnection);
    connect(m_session, &AS::routeChanged, this, &ZaveAudioEngine::routeChanged, Qt::QueuedConnection);
    connect(m_session, &AS::mediaServicesReset, this, &ZaveAudioEngine::mediaReset, Qt::QueuedConnection);
}

void ZaveAudioEngine::warmUp() {
    m_session->start();
    // Every graph carries the nylon guitar (decoded once per process, about a quarter of a
    // second) and the kit's percussion: making them now, on a worker, keeps them off the main
    // thread at the first Play or key, which finds them ready.
    readyInstruments();
    // Likewise the notes the progression's keys sound, which a configuration before this left
    // unmade: the first Play would otherwise decode the piano's notes (about a tenth of a
    // second) between the press and the first sound.
    if (m_graph)
        return;
    const double rate = m_session->sampleRate();
    if (m_composition.keyboardTone.value_or(ZaveKeyboardTone::warmPiano) == ZaveKeyboardTone::electricPiano) {
        ZaveCompositionAudio::prefetchElectricPiano(m_composition, rate);
    } else if (std::isfinite(rate) && rate > 0) {
        // The job gets its own copy of the composition, because m_composition may change on the
        // main thread while the worker reads it.
        m_keyWorkers.start([composition = m_composition, rate] {
            try {
                (void)ZaveCompositionAudio::fetchKeyboardSounds(composition, rate);
            } catch (const std::exception&) {
                // Play fetches them again and reports the failure.
            }
        });
    }
}

ZaveBuiltInDrumKit ZaveAudioEngine::compositionKit() const {
    return m_composition.builtInDrumKit.value_or(builtinkits::fallback);
}

// Instruments serve exactly one rate and kit. A change of either calls for new ones, though
// awaitInstruments() carries the decoded nylon notes over.
bool ZaveAudioEngine::instrumentsFit(double sampleRate, ZaveBuiltInDrumKit kit) const {
    return m_instruments && m_instruments->sampleRate == sampleRate && m_instruments->kit == kit;
}

bool ZaveAudioEngine::instrumentsReady() const {
    // Asking the rate opens the audio system: not before something has opened it.
    return m_audioOpened && instrumentsFit(m_session->sampleRate(), compositionKit());
}

// One worker's instruments, shared with the main thread: a Play that comes before the worker's
// result reaches the main thread takes them from here instead of making them again.
struct ZaveAudioEngine::InstrumentsAhead {
    // The worker moves this from queued to making to made; the main thread may instead move it
    // from queued to taken, which tells the worker to do nothing. A failed attempt ends in made as
    // well, with no result, so that a thread waiting on done is still woken.
    enum class Phase { queued, making, made, taken };
    double sampleRate = 0;
    ZaveBuiltInDrumKit kit = builtinkits::fallback;
    std::mutex mutex;
    std::condition_variable done;
    Phase phase = Phase::queued;
    std::shared_ptr<const Graph::Instruments> made; // none when making them failed
};

void ZaveAudioEngine::readyInstruments() {
    m_audioOpened = true;
    const double rate = m_session->sampleRate();
    const ZaveBuiltInDrumKit kit = compositionKit();
    if (!std::isfinite(rate) || rate <= 0) {
        instrumentsFailed(QStringLiteral("The audio output has no usable sample rate."));
        return;
    }
    // Instruments already here, or under way for the same rate and kit, are not asked for again.
    // Without this, a repeated call would cancel useful work and start it from the beginning.
    if (instrumentsFit(rate, kit)
        || (m_instrumentsAhead && m_instrumentsAhead->sampleRate == rate && m_instrumentsAhead->kit == kit))
        return;
    // The job under way is cancelled through its own token, and the next one gets a fresh token;
    // sharing the cancelled one would stop the new job too.
    m_instrumentsCancel.cancel();
    m_instrumentsCancel = ZaveCancelToken();
    // The signal marks the change from idle to preparing, so replacing one job by another stays
    // quiet. awaitInstruments() runs up to its first co_await before it returns, so
    // m_instrumentsAhead is set by the time listeners ask.
    const bool wasPreparing = preparingInstruments();
    awaitInstruments(++m_instrumentsRequest, rate, kit, m_instrumentsCancel);
    if (!wasPreparing)
        emit preparingInstrumentsChanged();
}

QCoro::Task<> ZaveAudioEngine::awaitInstruments(quint64 request, double sampleRate, ZaveBuiltInDrumKit kit,
                                                ZaveCancelToken cancel) {
    const QPointer<ZaveAudioEngine> self(this);
    ZaveAudioGraph::NylonFactory nylon = m_nylonFactory;
    if (m_instruments) // decoded already: only the percussion is made again
        nylon = [notes = m_instruments->nylon] { return notes; };
    auto ahead = std::make_shared<InstrumentsAhead>();
    ahead->sampleRate = sampleRate;
    ahead->kit = kit;
    m_instrumentsAhead = ahead;
    // The job works on copies and on the shared InstrumentsAhead, not on engine members, because
    // it runs on a worker while the main thread goes on.
    auto work = [sampleRate, kit, nylon = std::move(nylon), percussion = m_percussionFactory, cancel,
                 ahead]() -> std::shared_ptr<const Graph::Instruments> {
        using Phase = InstrumentsAhead::Phase;
        {
            // Changing the phase under the lock settles the race with takeInstrumentsAhead():
            // whichever side first moves it on from queued makes the instruments.
            const std::lock_guard lock(ahead->mutex);
            if (ahead->phase == Phase::taken)
                return nullptr; // the main thread made them itself
            ahead->phase = Phase::making;
        }
        const auto finish = [&ahead](std::shared_ptr<const Graph::Instruments> made) {
            {
                const std::lock_guard lock(ahead->mutex);
                ahead->made = std::move(made);
                ahead->phase = Phase::made;
            }
            ahead->done.notify_all();
        };
        std::shared_ptr<const Graph::Instruments> made;
        try {
            made = std::make_shared<const Graph::Instruments>(
                Graph::makeInstruments(kit, sampleRate, nylon, percussion, cancel));
        } catch (...) {
            // A failure has to be announced too: takeInstrumentsAhead() may be blocking the main
            // thread on this result and would otherwise go on waiting. The exception then travels
            // on to the awaiting coroutine.
            finish(nullptr);
            throw;
        }
        finish(made);
        return made;
    };
    std::shared_ptr<const Graph::Instruments> made;
    std::optional<QString> failure;
    try {
        made = co_await common::runOn(&m_keyWorkers, std::move(work));
    } catch (const common::CancellationError&) {
        co_return; // a newer request took over
    } catch (...) {
        failure = common::errorSentence(std::current_exception());
    }
    // The pointer is tested first, since reading m_instrumentsRequest needs a living engine. An
    // outdated result is dropped without touching m_instrumentsAhead, which by then belongs to the
    // newer request.
    if (!self || request != m_instrumentsRequest)
        co_return;
    m_instrumentsAhead.reset();
    if (failure) {
        instrumentsFailed(*failure);
    } else {
        // A graph made meanwhile may have brought its own (or taken these).
        if (made && !instrumentsFit(sampleRate, kit))
            m_instruments = std::move(made);
        instrumentsArrived();
    }
    emit preparingInstrumentsChanged();
}

std::shared_ptr<const ZaveAudioGraph::Instruments> ZaveAudioEngine::takeInstrumentsAhead(double sampleRate,
                                                                                         ZaveBuiltInDrumKit kit) {
    using Phase = InstrumentsAhead::Phase;
    // A null result covers three cases: no matching job, a job not yet begun, and one that failed.
    // ensureGraph() then makes the instruments itself, and an error that persists surfaces from
    // there.
    const std::shared_ptr<InstrumentsAhead> ahead = m_instrumentsAhead;
    if (!ahead || ahead->sampleRate != sampleRate || ahead->kit != kit)
        return nullptr;
    std::unique_lock lock(ahead->mutex);
    if (ahead->phase == Phase::queued) {
        // Not begun: made here now, as they would be without a worker.
        ahead->phase = Phase::taken;
        return nullptr;
    }
    // Begun: what is left of making them is less than making them again.
    ahead->done.wait(lock, [&] { return ahead->phase != Phase::making; });
    return ahead->made;
}

void ZaveAudioEngine::instrumentsArrived() {
    const std::optional<int> octave = std::exchange(m_keyboardWaiting, std::nullopt);
    // A keyboard still shown gets its graph and keys; notes pressed meanwhile sound now.
    if (octave && !m_keyboardOwners.empty())
        prepareKeyboard(*octave, std::nullopt);
    if (!m_heldNotes.empty())
        reconcileKeyboard();
}

void ZaveAudioEngine::instrumentsFailed(const QString& reason) {
    m_keyboardWaiting.reset();
    // Keys pressed meanwhile are let go with the reason; otherwise the reason is shown.
    if (!m_heldNotes.empty())
        stopAll(reason);
    else
        setMessage(reason);
}

ZaveAudioEngine::~ZaveAudioEngine() {
    // A worker still making instruments is told to stop. Its coroutine finds the QPointer empty if
    // it resumes later, and leaves the engine's members alone.
    m_instrumentsCancel.cancel();
    // The scheduler renders into the graph: it stops before the graph goes.
    m_scheduler.reset();
    if (m_graph && m_appCaptureInstalled)
        m_graph->engine->removeTap(*m_graph->output);
}

// ---- Published state ----

#define VT_PUBLISH(member, value, signal)                                                                              \
    do {                                                                                                               \
        if (member == value)                                                                                           \
            return;                                                                                                    \
        member = std::move(value);                                                                                     \
        emit signal();                                                                                                 \
    } while (false)

// VT_PUBLISH returns from the setter when the value is unchanged. Otherwise the member is stored
// before the signal goes out, so a slot that reads the engine sees the new value.
void ZaveAudioEngine::setTransportRunning(bool running) { VT_PUBLISH(m_isTransportRunning, running, isTransportRunningChanged); }
void ZaveAudioEngine::setMessage(std::optional<QString> message) { VT_PUBLISH(m_message, message, messageChanged); }
void ZaveAudioEngine::setSoundingKeyboardNotes(std::set<int> notes) {
    VT_PUBLISH(m_soundingKeyboardNotes, notes, soundingKeyboardNotesChanged);
}
void ZaveAudioEngine::setSoundingProgressionStep(std::optional<int> step) {
    VT_PUBLISH(m_soundingProgressionStep, step, soundingProgressionStepChanged);
}
void ZaveAudioEngine::setRhythmVisual(const ZaveRhythmVisualState& state) {
    if (m_rhythmVisual == state)
        return;
    m_rhythmVisual = state;
    emit rhythmVisualChanged();
}
void ZaveAudioEngine::setAuditioning(bool auditioning) { VT_PUBLISH(m_isAuditioning, auditioning, isAuditioningChanged); }
void ZaveAudioEngine::setScalePreviewSpot(std::optional<QString> spot) {
    VT_PUBLISH(m_scalePreviewSpot, spot, scalePreviewSpotChanged);
}
void ZaveAudioEngine::setScalePreviewNote(std::optional<int> note) {
    VT_PUBLISH(m_scalePreviewNote, note, scalePreviewNoteChanged);
}
void ZaveAudioEngine::setScalePreview(bool preview) { VT_PUBLISH(m_isScalePreview, preview, isScalePreviewChanged); }
void ZaveAudioEngine::setPreviewSource(const QString& source) {
    if (m_previewSource == source)
        return;
    m_previewSource = source;
    emit previewSourceChanged();
}
void ZaveAudioEngine::setImportedKitID(std::optional<QUuid> id) { VT_PUBLISH(m_importedKitID, id, importedKitIDChanged); }
void ZaveAudioEngine::setPreparedDrumKit(ZaveBuiltInDrumKit kit) { VT_PUBLISH(m_preparedDrumKit, kit, preparedDrumKitChanged); }

#undef VT_PUBLISH

QString ZaveAudioEngine::outputProblem() const { return m_session->outputProblem(); }

QVariant ZaveAudioEngine::messageValue() const { return audioengine::optionalValue(m_message); }

QList<int> ZaveAudioEngine::soundingKeyboardNoteList() const {
    return QList<int>(m_soundingKeyboardNotes.begin(), m_soundingKeyboardNotes.end());
}

QVariant ZaveAudioEngine::soundingProgressionStepValue() const { return audioengine::optionalValue(m_soundingProgressionStep); }
QVariant ZaveAudioEngine::scalePreviewSpotValue() const { return audioengine::optionalValue(m_scalePreviewSpot); }
QVariant ZaveAudioEngine::scalePreviewNoteValue() const { return audioengine::optionalValue(m_scalePreviewNote); }

QVariant ZaveAudioEngine::importedKitIDValue() const {
    return m_importedKitID ? QVariant(m_importedKitID->toString(QUuid::WithoutBraces).toUpper()) : QVariant();
}

QString ZaveAudioEngine::preparedDrumKitID() const { return builtinkits::rawValue(m_preparedDrumKit); }

// ---- Graph and audio session ----

double ZaveAudioEngine::hostSeconds() const { return audio::hostSeconds(m_clock); }

bool ZaveAudioEngine::teacherOwnsMicrophone() const { return m_teacherRecording && m_teacherRecording(); }

void ZaveAudioEngine::dropScheduler() {
    // Stopped (and its queue ended) before the graph it renders into goes away; the next
    // play makes a new one.
    m_scheduler.reset();
}

ZaveAudioEngine::Graph& ZaveAudioEngine::ensureGraph() {
    cancelIdlePause();
    if (m_microphoneActive)
        throw ZaveAudioError::unavailable(QStringLiteral("The microphone is active."));
    // A running graph is returned as it is: the session, sample rate and mixer steps below apply
    // when there is no graph or it has been stopped.
    if (m_graph && m_graph->engine->isRunning())
        return *m_graph;

    // During a teacher recording the session belongs to that recording, so its category and buffer
    // duration are left alone. A take that holds the capture session likewise keeps its category.
    const bool teacher = teacherOwnsMicrophone();
    if (!teacher && !m_captureSessionActive)
        m_session->setCategory(platform::AudioSession::Category::playback);
    if (!teacher)
        m_session->setPreferredIOBufferDuration(0.005);
    m_session->setActive(true);
    // One of the two flags is set from here on; without either, holdsGraph() answers true and no
    // idle pause would go ahead.
    m_ownsSession = !teacher;
    m_borrowedTeacherSession = teacher;

    const double rate = m_session->sampleRate();
    if (!std::isfinite(rate) || rate <= 0)
        throw ZaveAudioError::unavailable(QStringLiteral("The audio output has no usable sample rate."));

    m_audioOpened = true;
    if (!m_graph || m_graph->sampleRate() != rate) {
        dropScheduler();
        const ZaveBuiltInDrumKit kit = compositionKit();
        // Wanted now (a Play, an audition, a take) before warmUp's instruments have arrived: the
        // worker's if it has begun them, else made here; kept for the graphs after.
        if (!instrumentsFit(rate, kit)) {
            if (auto ahead = takeInstrumentsAhead(rate, kit))
                m_instruments = std::move(ahead);
            else
                m_instruments = std::make_shared<const Graph::Instruments>(
                    Graph::makeInstruments(kit, rate, m_nylonFactory, m_percussionFactory));
        }
        // Built into a local first: if the construction throws, m_graph still points to the former
        // graph.
        auto graph = std::make_unique<Graph>(*m_instruments, m_session);
        // Marks percussion still being prepared for the former graph as outdated;
        // finishLivePercussion() compares this number.
        ++m_graphGeneration;
        if (m_graph && m_appCaptureInstalled) {
            m_graph->engine->removeTap(*m_graph->output);
            m_appCaptureInstalled = false;
        }
        m_graph = std::move(graph);
        setPreparedDrumKit(kit);
    }

    applyMixer();
    m_graph->engine->start();
    return *m_graph;
}

void ZaveAudioEngine::applyMixer() {
    if (!m_graph)
        return;
    m_graph->applyMixer(m_mixer, m_composition.gate.applies(VTLayerKind::drone));
}

void ZaveAudioEngine::setMixer(const VTMixer& mixer) {
    m_mixer = mixer;
    applyMixer();
}

void ZaveAudioEngine::configureMixer(const VTMixer& mixer) {
    if (mixer == m_mixer)
        return;
    // Compared before m_mixer is replaced, since both mixers are needed. The scheduler is
    // configured again when a layer starts or stops being audible; a level change that leaves this
    // as it was reaches just the graph and the keys.
    const bool heardChanged =
        std::any_of(schedulermath::layers.begin(), schedulermath::layers.end(), [&](VTLayerKind kind) {
            return schedulermath::audible(mixer, kind) != schedulermath::audible(m_mixer, kind);
        });
    m_mixer = mixer;
    applyMixer();
    // The keys follow the progression layer's level, mute and solo.
    reconcileKeyboard();
    if (heardChanged)
        configureScheduler();
}

void ZaveAudioEngine::setComposition(const ZaveComposition& composition) {
    const auto kit = composition.builtInDrumKit.value_or(builtinkits::fallback);
    // Both sides fall back to the same default, so going from no kit to that default counts as no
    // change and starts no work.
    const bool kitChanged = kit != m_composition.builtInDrumKit.value_or(builtinkits::fallback);
    // Stored before prepareLivePercussion(), which can lead to readyInstruments(), where the
    // wanted kit is read from m_composition.
    m_composition = composition;
    if (kitChanged)
        prepareLivePercussion(kit);
    applyMixer();
}

void ZaveAudioEngine::prepareLivePercussion(ZaveBuiltInDrumKit kit) {
    // The number goes up even when no graph exists, so that a preparation still under way cannot
    // install its older kit later.
    const quint64 request = ++m_percussionRequest;
    if (!m_graph) {
        // The next graph takes the composition's kit from its instruments, made ahead once
        // the audio system is open.
        m_percussionPreparation->cancel();
        m_preparingPercussion = false;
        if (m_audioOpened)
            readyInstruments();
        return;
    }
    m_preparingPercussion = true;
    awaitLivePercussion(request, m_graphGeneration, kit, m_graph->sampleRate());
}

QCoro::Task<> ZaveAudioEngine::awaitLivePercussion(quint64 request, quint64 graphGeneration, ZaveBuiltInDrumKit kit,
                                                   double sampleRate) {
    const QPointer<ZaveAudioEngine> self(this);
    std::optional<PercussionBank> bank;
    std::optional<QString> failure;
    try {
        bank = co_await m_percussionPreparation->prepare(kit, sampleRate, m_percussionFactory);
    } catch (const std::exception& e) {
        failure = common::errorSentence(e);
    }
    if (self) // the engine may have gone meanwhile
        finishLivePercussion(request, graphGeneration, kit, std::move(bank), std::move(failure));
}

void ZaveAudioEngine::finishLivePercussion(quint64 request, quint64 graphGeneration, ZaveBuiltInDrumKit kit,
                                           std::optional<PercussionBank> bank, std::optional<QString> failure) {
    if (request != m_percussionRequest)
        return; // a newer choice is under way
    m_preparingPercussion = false;
    if (failure) {
        // The sounds installed before stay in use.
        setMessage(QString::fromUtf8("Kit unavailable · ") + *failure);
        return;
    }
    // A bank fits the graph and kit it was made for. If the graph was rebuilt meanwhile, perhaps
    // at another rate, or the composition now names another kit, the bank is dropped without a
    // message.
    if (!bank || !m_graph || graphGeneration != m_graphGeneration ||
        m_composition.builtInDrumKit.value_or(builtinkits::fallback) != kit)
        return;
    // A running transport takes the new sounds between two of its steps.
    if (m_scheduler)
        m_scheduler->installPercussion(std::move(*bank));
    else
        m_graph->installPercussion(std::move(*bank));
    setPreparedDrumKit(kit);
}

// The last term covers a session that was released or not yet taken: with neither flag set there
// is nothing to pause, so the answer is true, which keeps a second pause from running after the
// first.
bool ZaveAudioEngine::holdsGraph() const {
    return !m_keyboardOwners.empty() || m_captureSessionActive || m_isTransportRunning || m_isAuditioning ||
           !m_heldNotes.empty() || !(m_ownsSession || m_borrowedTeacherSession);
}

void ZaveAudioEngine::pauseWhenIdle() {
    cancelIdlePause();
    if (holdsGraph())
        return;
    // The number is taken after the cancel above and has to be unchanged when the sleep ends;
    // otherwise finishIdlePause() leaves the graph running.
    const quint64 request = m_idleRequest;
    audioengine::idlePause(QPointer<ZaveAudioEngine>(this), m_clock, [this, request] { finishIdlePause(request); });
}

void ZaveAudioEngine::finishIdlePause(quint64 request) {
    // Both conditions are checked again because 80 ms have gone by: a key may be held or a
    // transport running by now.
    if (request != m_idleRequest || holdsGraph())
        return;
    if (m_graph)
        m_graph->engine->stop();
    m_ownsSession = false;
    m_borrowedTeacherSession = false;
    // The graph has stopped, but an ongoing teacher recording still needs the session, which then
    // stays active.
    if (!teacherOwnsMicrophone() && !m_captureSessionActive)
        deactivateSession();
}

void ZaveAudioEngine::deactivateSession() { m_session->setActive(false, true); }

void ZaveAudioEngine::startPreviewNodes(const QList<audio::PlayerNode*>& nodes, Graph&) {
    if (nodes.isEmpty())
        return;
    // The nodes share one start time, 35 ms ahead (1680 frames at 48 kHz), so that they begin on
    // the same frame. Started by plain play() calls, they could fall into different render cycles.
    const double start = hostSeconds() + 0.035;
    for (auto* node : nodes)
        node->play(start);
}

// ---- Takes ----

void ZaveAudioEngine::prepareCaptureSession(ZaveRecordingSource source) {
    // For app audio this stays false until ensureGraph() has run; set earlier, it would make
    // ensureGraph() skip the playback category. For the microphone it is true from the start, so
    // an idle pause holds off while the session is switched.
    m_captureSessionActive = source == ZaveRecordingSource::microphone;
    if (source == ZaveRecordingSource::appAudio) {
        try {
            ensureGraph();
        } catch (...) {
            m_captureSessionActive = false;
            throw;
        }
        m_captureSessionActive = true;
        return;
    }
    try {
        m_session->setCategory(platform::AudioSession::Category::playAndRecord);
        m_session->setPreferredIOBufferDuration(0.005);
        m_session->setActive(true);
        if (m_graph && !m_graph->engine->isRunning())
            m_graph->engine->start();
    } catch (...) {
        // Left set, the flag would keep holdsGraph() true, and the graph would not pause after the
        // failed attempt.
        m_captureSessionActive = false;
        throw;
    }
}

void ZaveAudioEngine::releaseCaptureSession() {
    m_captureSessionActive = false;
    if (m_graph && m_graph->engine->isRunning()) {
        // A microphone take sets neither ownership flag itself. Without this line holdsGraph()
        // could still answer true, and the running graph would not be paused.
        m_ownsSession = true;
        pauseWhenIdle();
    } else if (!teacherOwnsMicrophone()) {
        deactivateSession();
    }
}

std::shared_ptr<ZaveAppAudioSink> ZaveAudioEngine::beginAppCapture(const QString& url) {
    if (m_appCaptureInstalled)
        throw ZaveAudioError::unavailable(QStringLiteral("A take is already recording"));
    Graph& graph = ensureGraph();
    const auto format = graph.engine->outputFormat(*graph.output);
    if (!m_appCaptureFactory)
        throw ZaveAudioError::unavailable(QStringLiteral("Recording the app's sound is not available."));
    std::shared_ptr<ZaveAppAudioSink> sink = m_appCaptureFactory(url, *format);
    // The tap's closure holds a share of the sink, so the sink lives at least until the tap is
    // removed, even if the caller drops its pointer. At 48 kHz, 1024 frames are about 21 ms of
    // sound.
    graph.engine->installTap(*graph.output, 1024,
                             [sink](const audio::AudioBuffer& buffer, const audio::AudioTime&) { sink->append(buffer); });
    // Set last: if the factory or the tap throws, the flag stays false and a new attempt is not
    // refused as already recording.
    m_appCaptureInstalled = true;
    return sink;
}

void ZaveAudioEngine::endAppCapture() {
    // A second call does nothing. The same holds after ensureGraph() has replaced the graph, since
    // it removes the tap and clears the flag itself.
    if (!m_appCaptureInstalled)
        return;
    if (m_graph)
        m_graph->engine->removeTap(*m_graph->output);
    m_appCaptureInstalled = false;
}
