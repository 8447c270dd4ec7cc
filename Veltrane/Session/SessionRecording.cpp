/*
 * Connects the session's recorder and player interfaces to ZaveRecorder and ZaveRecordingPlayer,
 * each owned by its wrapper. Calls mostly go down unchanged, and the engines' changed signals are
 * repeated as the wrappers' own. Two things are translated on the way: the session's hooks become
 * the recorder's, with the app-audio sink narrowed to the capture type, and the recorder's state
 * kinds become session states. Hooks have to be installed before a take starts, as start() carries
 * none.
 */
#include "Veltrane/Session/SessionRecording.h"

#include "Veltrane/AudioGraph/ZaveAudioError.h"
#include "Veltrane/Recording/ZaveAppAudioCapture.h"
#include "Veltrane/Recording/ZaveRecorder.h"
#include "Veltrane/Recording/ZaveRecordingPlayer.h"

SessionEngineRecorder::SessionEngineRecorder(platform::AudioSession* session, common::Clock& clock,
                                             std::function<bool()> teacherRecording, QObject* parent)
    : SessionRecorder(parent) {
    ZaveRecorder::Platform platform;
    platform.audioSession = session;
    platform.clock = &clock;
    platform.teacherRecording = std::move(teacherRecording);
    m_recorder = std::make_unique<ZaveRecorder>(std::move(platform));
    connect(m_recorder.get(), &ZaveRecorder::changed, this, &SessionRecorder::changed);
}

SessionEngineRecorder::~SessionEngineRecorder() = default;

void SessionEngineRecorder::installHooks(Hooks hooks) {
    ZaveRecorder::Hooks mapped;
    mapped.beforeCapture = hooks.beforeCapture;
    mapped.prepareAudioSession = hooks.prepareAudioSession;
    // Wrapped only when set: a lambda around an empty function would look set to the recorder and
    // throw std::bad_function_call when called.
    if (hooks.startAppCapture)
        mapped.startAppCapture = [start = hooks.startAppCapture, stop = hooks.stopAppCapture](const QString& path) {
            const std::shared_ptr<ZaveAppAudioSink> sink = start(path);
            // A null sink and a sink of another type both come out null here and end in the throw
            // below. Only the second calls stop, and it does so before throwing.
            auto capture = std::dynamic_pointer_cast<ZaveAppAudioCapture>(sink);
            if (!capture) {
                // A sink the recorder cannot read or close: its tap goes again.
                if (sink && stop)
                    stop();
                throw ZaveAudioError::unavailable(QStringLiteral("App audio capture is unavailable"));
            }
            return capture;
        };
    mapped.stopAppCapture = hooks.stopAppCapture;
    mapped.afterCapture = hooks.afterCapture;
    mapped.preserveTake = hooks.preserveTake;
    mapped.captureFinished = hooks.captureFinished;
    m_recorder->setHooks(std::move(mapped));
}

SessionRecorder::State SessionEngineRecorder::state() const {
    // Matched by name, not cast by number, so the two enums may order their values differently.
    // With no default, a compiler can point out a new kind; the idle after the switch is reached
    // just by a value outside the enum.
    switch (m_recorder->stateKind()) {
    case ZaveRecorder::Kind::idle:
        return State::idle;
    case ZaveRecorder::Kind::requestingPermission:
        return State::requestingPermission;
    case ZaveRecorder::Kind::preparing:
        return State::preparing;
    case ZaveRecorder::Kind::recording:
        return State::recording;
    case ZaveRecorder::Kind::stopping:
        return State::stopping;
    case ZaveRecorder::Kind::saving:
        return State::saving;
    case ZaveRecorder::Kind::saved:
        return State::saved;
    case ZaveRecorder::Kind::failed:
        return State::failed;
    }
    return State::idle;
}

std::optional<QUuid> SessionEngineRecorder::currentCaptureID() const {
    // Both tests matter: busy without a ticket gives nullopt instead of dereferencing nothing, and
    // a ticket still held while the recorder is not busy is not reported as current.
    if (!m_recorder->isBusy() || !m_recorder->ticket())
        return std::nullopt;
    return m_recorder->ticket()->manifest.id;
}

void SessionEngineRecorder::stop(const std::optional<QString>& reason) { m_recorder->stop(reason); }

QCoro::Task<> SessionEngineRecorder::start(ZaveStore& store, ZaveRecordingPurpose purpose, std::optional<QUuid> lessonID,
                                           QString title, QString note, ZaveRecordingSource source) {
    // Not a coroutine itself: the recorder's own task is returned, so its suspension and errors
    // reach the caller directly.
    return m_recorder->start(store, purpose, lessonID, title, note, source);
}

void SessionEngineRecorder::didRecover(const QUuid& captureID) { m_recorder->didRecover(captureID); }

QCoro::Task<> SessionEngineRecorder::untilFinished() { return m_recorder->untilFinished(); }

SessionEngineRecordingPlayer::SessionEngineRecordingPlayer(platform::AudioSession* session,
                                                           std::function<bool()> teacherRecording, QObject* parent)
    : SessionRecordingPlayer(parent),
      m_player(std::make_unique<ZaveRecordingPlayer>(session, std::move(teacherRecording))) {
    connect(m_player.get(), &ZaveRecordingPlayer::changed, this, &SessionRecordingPlayer::changed);
}

SessionEngineRecordingPlayer::~SessionEngineRecordingPlayer() = default;

void SessionEngineRecordingPlayer::stop() { m_player->stop(); }

std::optional<QUuid> SessionEngineRecordingPlayer::playingID() const { return m_player->playingID(); }

void SessionEngineRecordingPlayer::play(const QString& path, const QUuid& id) { m_player->play(path, id); }

std::optional<QString> SessionEngineRecordingPlayer::message() const { return m_player->message(); }
