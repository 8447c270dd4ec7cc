/*
 * Carries one take at a time from permission to a stored recording. start() asks for access, has
 * the store write the manifest and opens the capture; after that stop(), tick() or a report from
 * the file recorder leads to finishCapture(), which releases the input and leaves finishTake() to
 * measure the file and offer it to the preserveTake hook. Work that outlives its take is
 * recognised by number: m_generation for a pending start, m_timerToken for the tick loop,
 * m_activeRecorderID for recorder reports. The recorder may be destroyed during any wait, so the
 * coroutines look at a QPointer before touching members again.
 */
#include "Veltrane/Recording/ZaveRecorder.h"

#include "BatterloCore/Audio/AudioFile.h"
#include "Common/Worker.h"
#include "Veltrane/AudioGraph/ZaveAudioError.h"
#include "Veltrane/Model/ZaveStoreError.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Platform/MicrophoneAccess.h"
#include "Veltrane/Recording/ZaveAppAudioCapture.h"
#include "Veltrane/Recording/ZaveRecordingSources.h"
#include "Veltrane/Speech/ZaveDuration.h"
#include "Veltrane/Store/ZaveStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
#include <qcoro/qcorosignal.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace takerecorder {

const QString kLessonBusy = QStringLiteral("Finish the student lesson before starting another microphone recording.");
const QString kAccessOff = QStringLiteral("Microphone access is off. You can write a wrap-up, or enable access in Settings.");
const QString kBackground = QStringLiteral("Return to Veltrane to record.");
const QString kNeedsRecovery = QStringLiteral("Audio needs recovery. Retry saving below; the take has not been discarded.");

bool applicationInBackground() {
    // Only a QGuiApplication has an application state; under a plain QCoreApplication the answer
    // is false, so takes can start there.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const Qt::ApplicationState state = QGuiApplication::applicationState();
    // ApplicationInactive does not count, so losing the focus alone does not prevent a start.
    return state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended;
}

// The meter and limit tick: every 0.2 s of the clock while its token is current.
QCoro::Task<> runTick(QPointer<ZaveRecorder> recorder, common::Clock& clock, std::function<bool()> current,
                      std::function<void()> tick) {
    // The coroutine owns its two functions, but the clock is held by reference and must outlive
    // the loop.
    for (;;) {
        co_await clock.sleep(std::chrono::milliseconds(200));
        // Tested after the sleep, because the recorder may have gone or the token moved on
        // meanwhile. A stopped loop therefore ends at its next wake-up, without one more tick.
        if (!recorder || !current())
            co_return;
        tick();
    }
}

} // namespace takerecorder

const platform::FileRecorder::Settings ZaveRecorder::microphoneSettings{44100.0, 1, 16, false, false};

// In seconds: five minutes for a lesson, an hour for any other purpose.
double ZaveRecorder::limitSeconds(ZaveRecordingPurpose purpose) {
    return purpose == ZaveRecordingPurpose::lesson ? 300.0 : 3600.0;
}

// Compares only the fields that the kind carries: two saved states differ by id, two failed ones
// by message or recoverability, and two states of any other kind are equal.
bool ZaveRecorder::State::operator==(const State& other) const {
    if (kind != other.kind)
        return false;
    if (kind == Kind::saved)
        return savedID == other.savedID;
    if (kind == Kind::failed)
        return message == other.message && recoverable == other.recoverable;
    return true;
}

ZaveRecorder::ZaveRecorder(Platform platform, QObject* parent) : QObject(parent), m_platform(std::move(platform)) {
    // The defaults are filled in once here, so the rest of the class calls these members without
    // testing them. Those that need a session take audioSession(), which prefers the one passed
    // in.
    if (!m_platform.clock)
        m_platform.clock = &common::Clock::shared();
    if (!m_platform.requestAccess)
        m_platform.requestAccess = [session = &audioSession()] { return ZaveMicrophonePermission::requestAccess(*session); };
    if (!m_platform.isInBackground)
        m_platform.isInBackground = takerecorder::applicationInBackground;
    if (!m_platform.teacherRecording)
        m_platform.teacherRecording = [] { return false; };
    if (!m_platform.makeFileRecorder)
        m_platform.makeFileRecorder = [session = &audioSession()](const QString& path,
                                                                 const platform::FileRecorder::Settings& settings) {
            return platform::FileRecorder::make(*session, path, settings);
        };
    watchAudioSession();
}

// A take still running is not offered to preserveTake here. Coroutines still waiting find their
// QPointer null and return without touching members.
ZaveRecorder::~ZaveRecorder() {
    stopTimer();
    // The input stops and the file is completed; the manifest stays for the next start.
    m_audioRecorder.reset();
    if (m_appCapture)
        m_appCapture->close();
}

platform::AudioSession& ZaveRecorder::audioSession() const {
    return m_platform.audioSession ? *m_platform.audioSession : platform::AudioSession::shared();
}

// ---- Published state ----

bool ZaveRecorder::isBusy() const {
    // start() and didRecover() do nothing while this is true. A saved or failed take is not busy,
    // so the next one may start from there.
    switch (m_state.kind) {
    case Kind::requestingPermission:
    case Kind::preparing:
    case Kind::recording:
    case Kind::stopping:
    case Kind::saving:
        return true;
    case Kind::idle:
    case Kind::saved:
    case Kind::failed:
        return false;
    }
    return false;
}

QString ZaveRecorder::status() const {
    switch (m_state.kind) {
    case Kind::idle:
        return QStringLiteral("Ready");
    case Kind::requestingPermission:
        return QStringLiteral("Microphone permission…");
    case Kind::preparing:
        return QStringLiteral("Preparing…");
    case Kind::recording:
        return QStringLiteral("Recording · ") + ZaveDuration::label(m_elapsed);
    case Kind::stopping:
        return QStringLiteral("Finishing take…");
    case Kind::saving:
        return QStringLiteral("Saving audio…");
    case Kind::saved:
        return QStringLiteral("Audio saved on this device");
    case Kind::failed:
        return m_state.message;
    }
    return {};
}

QVariant ZaveRecorder::stopReasonValue() const { return m_stopReason ? QVariant(*m_stopReason) : QVariant(); }

QString ZaveRecorder::selectedSourceText() const { return common::json::rawValue(m_selectedSource); }

void ZaveRecorder::setSelectedSourceText(const QString& raw) {
    // Text that names no source leaves the selection as it was and emits nothing.
    if (const auto source = common::json::fromRawValue<ZaveRecordingSource>(raw))
        setSelectedSource(*source);
}

QString ZaveRecorder::sourceText() const { return common::json::rawValue(m_source); }

// Changes only the choice for a later take; m_source keeps the source of the current or last one.
// start() sets both.
void ZaveRecorder::setSelectedSource(ZaveRecordingSource source) {
    m_selectedSource = source;
    emit changed();
}

void ZaveRecorder::setState(State state) {
    m_state = std::move(state);
    emit changed();
}

// ---- Starting ----

QCoro::Task<> ZaveRecorder::start(ZaveStore& store, ZaveRecordingPurpose purpose, std::optional<QUuid> lessonID,
                                  QString title, QString note, ZaveRecordingSource source) {
    using namespace takerecorder;
    if (isBusy())
        co_return;
    // Asked before anything is reset, so a refusal leaves the ticket, elapsed time and stop reason
    // of the last take in place.
    if (m_platform.teacherRecording()) {
        setState(State::failed(kLessonBusy, false));
        co_return;
    }
    m_source = source;
    m_selectedSource = source;
    // Identifies this start. stop() replaces m_generation while the start is pending, and the
    // comparisons after each wait then see that it was cancelled.
    const QUuid token = QUuid::createUuid();
    m_generation = token;
    m_ticket.reset();
    m_stopReason.reset();
    m_endedBySystem = false;
    m_elapsed = 0;
    m_inputLevel = 0;
    setState(State::of(Kind::requestingPermission));

    const QPointer<ZaveRecorder> self(this);
    bool granted = true;
    // Only the microphone needs permission; an app audio take goes on with granted still true.
    if (source == ZaveRecordingSource::microphone)
        granted = co_await m_platform.requestAccess();
    if (!self || m_generation != token)
        co_return; // cancelled while the question was open
    if (!granted) {
        setState(State::failed(kAccessOff, false));
        co_return;
    }
    // Checked after the permission wait, since the application may have been hidden while the
    // question was open.
    if (m_platform.isInBackground()) {
        setState(State::failed(kBackground, false));
        co_return;
    }
    setState(State::of(Kind::preparing));

    std::optional<ZaveCaptureTicket> ticket;
    std::exception_ptr error;
    try {
        ticket = co_await store.prepareCapture(purpose, lessonID, title, note);
    } catch (...) {
        // Kept rather than handled here, so that the QPointer is checked before startFailed() uses
        // the recorder.
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error) {
        startFailed(token, error);
        co_return;
    }
    if (m_generation != token)
        co_return; // cancelled while the manifest was written: it stays, without audio

    // From here to the recording state nothing waits, so no stop comes in between.
    m_ticket = *ticket;
    // A throw can come after beforeCapture has run or with a recorder half started; startFailed()
    // releases whatever was reached.
    try {
        beginCapture(source);
    } catch (...) {
        startFailed(token, std::current_exception());
        co_return;
    }
    setState(State::of(Kind::recording));
    startTimer(purpose);
}

void ZaveRecorder::beginCapture(ZaveRecordingSource source) {
    if (m_hooks.beforeCapture)
        m_hooks.beforeCapture();
    // Set before prepareAudioSession, which may throw: releaseCapture() then still runs
    // afterCapture. If beforeCapture itself throws, the flag stays false and afterCapture is not
    // called.
    m_ownsMicrophone = true;
    if (m_hooks.prepareAudioSession)
        m_hooks.prepareAudioSession(source);
    // Opens finishCapture() for this take; it was left true by the previous take that finished.
    m_completionStarted = false;
    const QString path = m_ticket->url.toLocalFile();

    // App audio returns before any file recorder is made, so a running take has either
    // m_appCapture or m_audioRecorder, and tick() and stop() choose by that.
    if (source == ZaveRecordingSource::appAudio) {
        if (!m_hooks.startAppCapture)
            throw ZaveAudioError::unavailable(QStringLiteral("App audio capture is unavailable"));
        m_appCapture = m_hooks.startAppCapture(path);
        if (!m_appCapture)
            throw ZaveAudioError::unavailable(QStringLiteral("App audio capture is unavailable"));
        m_inputName = QStringLiteral("Veltrane mix");
        emit changed();
        return;
    }

    const auto input = audioSession().currentInput();
    m_inputName = input ? input->name : QString();
    emit changed();
    std::unique_ptr<platform::FileRecorder> recorder = m_platform.makeFileRecorder(path, microphoneSettings);
    // The serial is raised before use, so the first id is 1 and 0 can mean that no recorder is
    // active.
    const quint64 id = ++m_recorderSerial;
    // The recorder's reports may come from any thread: they hop here and count only while it
    // is this take's recorder.
    const QPointer<ZaveRecorder> self(this);
    // The queued delivery also means that a report raised inside record() is handled only after
    // beginCapture() has returned.
    connect(
        recorder.get(), &platform::FileRecorder::finished, this,
        [self, id](bool successfully) {
            if (self && self->m_activeRecorderID == id && !successfully)
                self->m_endedBySystem = true;
            if (self && self->m_activeRecorderID == id)
                self->finishCapture(successfully ? std::nullopt
                                                 : std::optional<QString>(QStringLiteral(
                                                       "Capture ended unexpectedly; the playable audio was preserved.")));
        },
        Qt::QueuedConnection);
    // The description becomes the stop reason in finishTake() if the file can still be read.
    connect(
        recorder.get(), &platform::FileRecorder::encodeErrorOccurred, this,
        [self, id](const QString& description) {
            if (self && self->m_activeRecorderID == id)
                self->m_endedBySystem = true;
            if (self && self->m_activeRecorderID == id)
                self->finishCapture(description.isEmpty() ? QStringLiteral("Audio capture ended unexpectedly.")
                                                          : description);
        },
        Qt::QueuedConnection);
    recorder->setMeteringEnabled(true);
    // Stored before it is started, so that when prepareToRecord() or record() refuses,
    // releaseCapture() finds the recorder and stops it.
    m_audioRecorder = std::move(recorder);
    m_activeRecorderID = id;
    if (!m_audioRecorder->prepareToRecord() || !m_audioRecorder->record())
        throw ZaveAudioError::unavailable(QStringLiteral("The microphone could not start"));
}

void ZaveRecorder::startFailed(const QUuid& token, std::exception_ptr error) {
    // A start that was cancelled has already been set to idle, and its late error must not replace
    // that state.
    if (m_generation != token)
        return;
    m_endedBySystem = true;
    releaseCapture();
    // Looked at after the release, when the capture has been closed. If the store failed to
    // prepare the take, m_ticket is still empty from start() and the failure is not recoverable.
    const bool recoverable = m_ticket && hasCapturedBytes(m_ticket->url.toLocalFile());
    setState(State::failed(QStringLiteral("Recording could not start. ") + common::errorSentence(error), recoverable));
}

// ---- The meter and the limits ----

void ZaveRecorder::startTimer(ZaveRecordingPurpose purpose) {
    // Raising the token also retires an earlier loop, so at most one loop keeps ticking.
    const quint64 token = ++m_timerToken;
    const QPointer<ZaveRecorder> self(this);
    takerecorder::runTick(
        self, *m_platform.clock, [self, token] { return self && self->m_timerToken == token; },
        [self, purpose] { self->tick(purpose); });
}

void ZaveRecorder::tick(ZaveRecordingPurpose purpose) {
    // The state can leave recording through the handlers of changed or a stop, and the meter must
    // not overwrite the final values then.
    if (m_state.kind != Kind::recording)
        return;
    if (m_appCapture) {
        const auto reading = m_appCapture->read();
        // Time is counted in written frames, not by the clock: 66150 frames at a rate of 44100
        // give 1.5 s. With a rate of 0 the last value stays.
        m_elapsed = reading.rate > 0 ? double(reading.frames) / reading.rate : m_elapsed;
        m_inputLevel = std::min(double(reading.peak), 1.0);
        emit changed();
        // The audio written before the failure is kept: stop() takes the ordinary path through
        // finishCapture(), with the failure as its reason.
        if (reading.failure) {
            m_endedBySystem = true;
            stop(QStringLiteral("Audio write failed: ") + *reading.failure);
            return;
        }
    } else {
        // Without a recorder this value stays and shows as an empty meter.
        double power = -100;
        if (m_audioRecorder) {
            m_elapsed = m_audioRecorder->currentTime();
            m_audioRecorder->updateMeters();
            power = m_audioRecorder->averagePower(0);
        }
        // Maps -60 to 0 and 0 to 1, and clamps what lies outside: -30 gives (-30 + 60) / 60 = 0.5,
        // and -100 gives 0.
        m_inputLevel = std::clamp((power + 60.0) / 60.0, 0.0, 1.0);
        emit changed();
    }
    // Tested once per tick, so a take can run past its limit by about the length of a tick.
    if (m_elapsed >= limitSeconds(purpose))
        stop(QStringLiteral("Take reached its time limit."));
}

// ---- Stopping and finishing ----

void ZaveRecorder::stop(const std::optional<QString>& reason) {
    // What stopping means depends on how far the take has come. Before recording there is only a
    // start to cancel; while recording the take is finished and kept; in other states, such as
    // saving, a repeated or late stop changes nothing.
    switch (m_state.kind) {
    case Kind::requestingPermission:
    case Kind::preparing:
        // The pending start finds a new token at its next step and abandons itself.
        m_generation = QUuid::createUuid();
        m_stopReason = reason;
        setState(State::of(Kind::idle));
        return;
    case Kind::recording:
        m_stopReason = reason;
        // The time is read while the source still exists, as finishCapture() drops it. It is shown
        // until finishTake() puts the measured length in its place.
        if (m_appCapture) {
            const auto reading = m_appCapture->read();
            if (reading.rate > 0)
                m_elapsed = double(reading.frames) / reading.rate;
        } else if (m_audioRecorder) {
            m_elapsed = m_audioRecorder->currentTime();
        }
        setState(State::of(Kind::stopping));
        stopTimer();
        if (m_audioRecorder)
            m_audioRecorder->stop();
        finishCapture(std::nullopt);
        return;
    default:
        return;
    }
}

// Serves both a failed start and an ended take, so each part may be missing.
void ZaveRecorder::releaseCapture() {
    if (m_audioRecorder)
        m_audioRecorder->stop();
    m_audioRecorder.reset();
    // No recorder has the id 0, so reports still queued from the one just dropped are ignored.
    // Without this, the recorder's own ending could be taken for one by the system.
    m_activeRecorderID = 0;
    closeAppCapture();
    // One afterCapture for the start that called beforeCapture.
    if (m_ownsMicrophone) {
        // Cleared before the hook runs, so a second release cannot call it again.
        m_ownsMicrophone = false;
        if (m_hooks.afterCapture)
            m_hooks.afterCapture();
    }
}

void ZaveRecorder::closeAppCapture() {
    if (!m_appCapture)
        return;
    // The tap has to be gone before close(), which drops any buffer that arrives later.
    if (m_hooks.stopAppCapture)
        m_hooks.stopAppCapture();
    m_appCapture->close();
    m_appCapture.reset();
}

void ZaveRecorder::finishCapture(const std::optional<QString>& encodingError) {
    // A stop, a finished report and an encoding error can all arrive for one take; the first one
    // finishes it and the others return here. A capture that failed while preparing does not pass
    // either, as startFailed() deals with it.
    if (m_completionStarted || !m_ticket || (m_state.kind != Kind::recording && m_state.kind != Kind::stopping))
        return;
    // Set before the release and the state change, because their hooks and handlers could lead
    // back here.
    m_completionStarted = true;
    stopTimer();
    releaseCapture();
    setState(State::of(Kind::saving));
    m_finishing = true;
    finishTake(*m_ticket, encodingError);
}

// The ticket and error are taken by value because the coroutine goes on after finishCapture() has
// returned, and a new start may reset m_ticket while the last hook is still running.
QCoro::Task<> ZaveRecorder::finishTake(ZaveCaptureTicket ticket, std::optional<QString> encodingError) {
    const QPointer<ZaveRecorder> self(this);
    const QString path = ticket.url.toLocalFile();
    double duration = 0;
    std::exception_ptr error;
    try {
        duration = co_await readDuration(path);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error) {
        // The file could not be measured, so what is on the disk decides: any bytes make the take
        // recoverable, while an empty or missing file leaves nothing to retry.
        if (hasCapturedBytes(path))
            setState(State::failed(QStringLiteral("The take could not be opened. Captured bytes remain available for recovery. ")
                                       + common::errorSentence(error),
                                   true));
        else
            setState(State::failed(QStringLiteral("No playable audio was captured. Nothing was saved. ") + common::errorSentence(error),
                                   false));
    } else {
        m_elapsed = duration;
        // An encoding error replaces the stop reason but does not fail the take, since its audio
        // was readable.
        if (encodingError)
            m_stopReason = encodingError;
        emit changed();
        // Stays false when no preserveTake hook is set, and the take is then reported as needing
        // recovery.
        bool stored = false;
        if (m_hooks.preserveTake) {
            stored = co_await m_hooks.preserveTake(ticket.manifest, duration);
            if (!self)
                co_return;
        }
        setState(stored ? State::saved(ticket.manifest.id) : State::failed(takerecorder::kNeedsRecovery, true));
    }
    // Runs for failed takes as well, after their state has been published.
    if (m_hooks.captureFinished) {
        co_await m_hooks.captureFinished();
        if (!self)
            co_return;
    }
    // Cleared before the signal, so a handler that calls untilFinished() does not wait for a
    // signal already sent.
    m_finishing = false;
    emit finishingEnded();
}

void ZaveRecorder::didRecover(const QUuid& id) {
    if (isBusy())
        return;
    // Only the take of the current ticket changes the state; recovering an older one leaves what
    // is shown.
    if (m_ticket && m_ticket->manifest.id == id)
        setState(State::saved(id));
}

QCoro::Task<> ZaveRecorder::untilFinished() {
    // The signal comes once per finishing, so waiting for it with nothing in progress would last
    // until some later take ended.
    if (m_finishing)
        co_await qCoro(this, &ZaveRecorder::finishingEnded);
}

void ZaveRecorder::syncCapture() {
    if (m_audioRecorder)
        m_audioRecorder->drain();
    if (m_appCapture)
        m_appCapture->drain();
}

// ---- Reading a take back ----

double ZaveRecorder::readDurationNow(const QString& path) {
    auto reader = batterlo::AudioFileReader::open(path);
    const int channels = reader.info().channelCount;
    const double rate = reader.info().sampleRate;
    if (channels < 1)
        throw batterlo::AudioFileError(QStringLiteral("The audio file's format is not supported."));
    // Counted by decoding, piece by piece: what plays, not what a header claims.
    constexpr std::int64_t chunk = 65536;
    // One block holds all channels one after another, and planes points at the start of each: with
    // two channels, at floats 0 and 65536.
    std::vector<float> scratch(size_t(chunk) * size_t(channels));
    std::vector<float*> planes;
    for (int c = 0; c < channels; ++c)
        planes.push_back(scratch.data() + size_t(c) * size_t(chunk));
    std::int64_t frames = 0;
    for (;;) {
        const std::int64_t got = reader.readFrames(planes.data(), chunk);
        frames += got;
        // A short read marks the end: 150000 frames arrive as 65536, 65536 and 18928. A length
        // that is an exact multiple of the chunk takes one more read, which returns 0.
        if (got < chunk)
            break;
    }
    const double duration = rate > 0 ? double(frames) / rate : 0.0;
    // A file without frames or with a rate of 0 comes to 0 here and throws, so a returned length
    // is above 0.
    if (!std::isfinite(duration) || duration <= 0)
        throw ZaveStoreError::invalidDocument(QStringLiteral("No playable audio was captured"));
    return duration;
}

// The path is copied into the job, which does not depend on the caller's string.
QCoro::Task<double> ZaveRecorder::readDuration(QString path) {
    return common::runOn(QThreadPool::globalInstance(), [path] { return readDurationNow(path); });
}

bool ZaveRecorder::hasCapturedBytes(const QString& path) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link does not count as a captured file.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// ---- The audio session's events ----

void ZaveRecorder::watchAudioSession() {
    using AS = platform::AudioSession;
    AS* session = &audioSession();
    // Each acts in a turn of its own on the main thread.
    auto stopLater = [this](QString reason) {
        // With the recorder as context, a queued call is dropped if the recorder is destroyed
        // first.
        QMetaObject::invokeMethod(
            this,
            [this, reason] {
                // Judged when the queued call runs: an event that arrives with no take in progress
                // must not mark the last one as ended by the system.
                if (isBusy())
                    m_endedBySystem = true;
                stop(reason);
            },
            Qt::QueuedConnection);
    };
    connect(session, &AS::interruption, this, [stopLater](AS::InterruptionType type) {
        // Only the beginning matters; a take is not resumed when the interruption ends.
        if (type == AS::InterruptionType::began)
            stopLater(QStringLiteral("Recording was interrupted."));
    });
    connect(session, &AS::routeChanged, this, [stopLater](AS::RouteChangeReason reason) {
        // Other route changes let the take go on.
        if (reason == AS::RouteChangeReason::newDeviceAvailable || reason == AS::RouteChangeReason::oldDeviceUnavailable)
            stopLater(QStringLiteral("Recording stopped because the audio device changed."));
    });
    connect(session, &AS::mediaServicesReset, this,
            [stopLater] { stopLater(QStringLiteral("The audio service restarted.")); });
}

QCoro::Task<bool> ZaveMicrophonePermission::requestAccess(platform::AudioSession& session) {
    return platform::MicrophoneAccess::requestAccess(session);
}
