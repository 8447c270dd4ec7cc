#include "Veltrane/Session/SessionEngines.h"

#include "Veltrane/AudioGraph/ZaveAudioError.h"

bool SessionRecorder::isBusy() const {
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


QString UnavailableStemPlayer::status() const { return QStringLiteral("Stem playback is unavailable in this version."); }

void UnavailableTuner::stop(const std::optional<QString>& message) {
    m_status = message.value_or(QStringLiteral("Microphone off"));
    emit changed();
}
