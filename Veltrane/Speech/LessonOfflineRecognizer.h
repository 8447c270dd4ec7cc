#pragma once

// The downloaded English model's transcription: a recording cut at speech pauses into sections
// of about 30 s, recognised one section at a time, with every finished section kept in a
// per-recording checkpoint so that a stopped, paused or crashed run resumes where it ended.

#include "Common/JsonFwd.h"
#include "Veltrane/Platform/SpeechRecognizer.h"
#include "Veltrane/Speech/LessonSpeechWork.h"
#include "Veltrane/Speech/ZaveRecording.h"

#include <QString>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

struct LessonOfflineCheckpoint {
    struct Part {
        int index = 0;
        QString text; // cleaned; empty when the section had no words

        bool operator==(const Part&) const = default;
    };

    static constexpr const char* currentVersion = "base-en-v4-music-sections";

    QString version = QString::fromLatin1(currentVersion);
    QString fingerprint; // SHA-256 of the recording, lower-case hex
    double duration = 0;
    std::vector<Part> parts; // a gap-free prefix of the sections

    bool operator==(const LessonOfflineCheckpoint&) const = default;

    // The checkpoint can resume a recording with this fingerprint, duration and section count.
    bool matches(const QString& fingerprint, double duration, std::size_t count) const;

    static LessonOfflineCheckpoint fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

namespace LessonOfflineRecognizer {

// Midpoints of the quiet stretches (20 ms blocks below 0.004 RMS, at least 0.2 s long, with
// sound after them), ascending. Throws the reader's error, or common::CancellationError.
std::vector<double> speechPauses(const QString& path, const std::atomic<bool>* cancel = nullptr);

// 0, then boundaries about 30 s apart, each on the pause closest to its target within 5 s,
// then the duration; one section when the recording is at most 35 s long.
std::vector<double> sectionBoundaries(double duration, const std::vector<double>& pauses);

// The frames from start to end as a 32-bit float file of the recording's rate and channels.
// Throws LessonTranscriptionError (empty section, or one that ended early) or the reader's or
// writer's error.
void copyAudio(const QString& source, const QString& dest, double start, double end,
               const std::atomic<bool>* cancel = nullptr);

// Application Support/LessonSpeechProgress/<UUID>.json
QString checkpointURL(const QUuid& id);
// Deletes the checkpoint; errors (a missing file included) are ignored.
void removeCheckpoint(const QUuid& id);

struct Environment {
    // Stops the run at its next check with common::CancellationError.
    LessonSpeechCancel cancel;
    // The app is in the background: the run pauses before the next section.
    std::function<bool()> isBackground = [] { return false; };
    // Loads the engine for the model (runs on the speech worker).
    std::function<std::unique_ptr<platform::SpeechRecognizer>(const platform::SpeechModel&)> makeEngine;
};

// Transcribes the recording with the model installed at `root`, on the main thread, calling
// `update` with a fraction and a status line. Throws LessonTranscriptionError (`empty`,
// `paused`), common::CancellationError, or the file, reader and engine errors.
QCoro::Task<ZaveTranscript> transcribe(QString url, QUuid id, QString root,
                                       std::function<void(double, QString)> update, Environment environment);

} // namespace LessonOfflineRecognizer
