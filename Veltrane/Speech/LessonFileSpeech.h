#pragma once

// The platform's whole-file speech analyser. This platform has none, so it reports itself
// unavailable and the transcriber chooses another engine.

#include "Veltrane/Speech/ZaveRecording.h"

#include <QString>
#include <QStringList>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace LessonFileSpeech {

// Whether the analyser exists on this system: never here.
bool isAvailable();
// The analyser's locale equivalent to `locale`; none without an analyser.
std::optional<QString> supportedLocale(const QString& locale);

// Fails with LessonTranscriptionError `unsupported`: there is no analyser to run.
QCoro::Task<ZaveTranscript> transcribe(QString url, QUuid recordingID, QString locale, QStringList hints);

} // namespace LessonFileSpeech
