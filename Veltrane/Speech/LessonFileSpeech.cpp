#include "Veltrane/Speech/LessonFileSpeech.h"

#include "Veltrane/Speech/LessonTranscriptionError.h"

namespace LessonFileSpeech {

bool isAvailable() { return false; }

std::optional<QString> supportedLocale(const QString&) { return std::nullopt; }

QCoro::Task<ZaveTranscript> transcribe(QString, QUuid, QString, QStringList) {
    throw LessonTranscriptionError::unsupported();
    co_return ZaveTranscript{};
}

} // namespace LessonFileSpeech
