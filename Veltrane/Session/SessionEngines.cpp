/*
 * Gives the session's engine interfaces their default behaviour and wraps the real lesson
 * transcriber. With the base versions, starting a take or waiting for one completes at once, while
 * transcribing fails with an error. SessionEngineTranscriber replaces that by passing calls to the
 * LessonTranscriber it owns and repeating its state changes as changed().
 */
#include "Veltrane/Session/SessionEngines.h"

#include "Veltrane/AudioGraph/ZaveAudioError.h"
#include "Veltrane/Speech/LessonTranscriber.h"
#include "Veltrane/Speech/LessonTranscriptionError.h"

bool SessionRecorder::isBusy() const {
    // No default case, so a compiler can warn when a state is added and left unsorted. saving
    // still counts as busy; saved does not.
    switch (state()) {
    case State::requestingPermission:
    case State::preparing:
    case State::recording:
    case State::stopping:
    case State::saving:
        return true;
    case State::idle:
    case State::saved:
    case State::failed:
        return false;
    }
    return false;
}

QCoro::Task<> SessionRecorder::start(ZaveStore&, ZaveRecordingPurpose, std::optional<QUuid>, QString, QString,
                                     ZaveRecordingSource) {
    co_return;
}

QCoro::Task<> SessionRecorder::untilFinished() { co_return; }

QCoro::Task<ZaveTranscript> SessionTranscriber::transcribe(QString, QUuid, QStringList) {
    throw LessonTranscriptionError::unsupported();
    // Never reached, but it makes this a coroutine: the throw above is kept in the task and
    // surfaces at the caller's co_await, not at the call.
    co_return ZaveTranscript{};
}

SessionEngineTranscriber::SessionEngineTranscriber(std::unique_ptr<LessonTranscriber> transcriber, QObject* parent)
    : SessionTranscriber(parent), m_transcriber(std::move(transcriber)) {
    connect(m_transcriber.get(), &LessonTranscriber::stateChanged, this, &SessionTranscriber::changed);
}

SessionEngineTranscriber::~SessionEngineTranscriber() = default;

bool SessionEngineTranscriber::isBusy() const { return m_transcriber->isBusy(); }

std::optional<QUuid> SessionEngineTranscriber::recordingID() const { return m_transcriber->recordingID(); }

// The transcriber shows its own stopping sentence, the one the session passes.
void SessionEngineTranscriber::stopTranscribing(const QString&) { m_transcriber->cancel(); }

QCoro::Task<ZaveTranscript> SessionEngineTranscriber::transcribe(QString url, QUuid recordingID, QStringList hints) {
    co_return co_await m_transcriber->transcribe(url, recordingID, hints);
}


QString UnavailableStemPlayer::status() const { return QStringLiteral("Stem playback is unavailable in this version."); }

void UnavailableTuner::stop(const std::optional<QString>& message) {
    // A present but empty message is kept as it is; only nullopt gives the default.
    m_status = message.value_or(QStringLiteral("Microphone off"));
    emit changed();
}
