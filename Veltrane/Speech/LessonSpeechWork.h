#pragma once

// Where speech work runs and how it is stopped: one worker thread for all decoding and file
// work of transcriptions (so a transcription uses one core and the GUI never waits on it),
// and a shared flag that the main thread sets to stop a transcription.

#include "Common/Error.h"

#include <QThreadPool>

#include <atomic>
#include <memory>

using LessonSpeechCancel = std::shared_ptr<std::atomic<bool>>;

namespace LessonSpeechWork {

// One thread, kept for the process's life.
QThreadPool* pool();

inline LessonSpeechCancel makeCancel() { return std::make_shared<std::atomic<bool>>(false); }

// Throws common::CancellationError once the flag is set.
inline void check(const LessonSpeechCancel& cancel) {
    if (cancel && cancel->load())
        throw common::CancellationError();
}

} // namespace LessonSpeechWork
