/*
 * Builds the transcription errors, one factory for each kind, so that the user-facing sentences
 * sit together here. Only a failure carries a detail.
 */
#include "Veltrane/Speech/LessonTranscriptionError.h"

// The detail goes in twice: joined to the sentence for the message, and alone for detail() and
// operator==, so two failures with different details compare unequal while two cancellations
// compare equal.
LessonTranscriptionError LessonTranscriptionError::failed(const QString& detail) {
    // The braces call the private constructor, which these static members may reach; code outside
    // the class therefore cannot pair a kind with another sentence.
    return {Kind::failed,
            QStringLiteral("On-device transcription could not finish. Your audio and recap are unchanged. ") + detail,
            detail};
}

LessonTranscriptionError LessonTranscriptionError::unsupported() {
    return {Kind::unsupported,
            QStringLiteral("On-device speech is unavailable for this language or device. Your audio is unchanged; "
                           "choose another speech language, or write or paste the recap."),
            {}};
}

LessonTranscriptionError LessonTranscriptionError::permission() {
    return {Kind::permission,
            QStringLiteral("Speech access is off. Your audio is unchanged; write or paste the recap, or enable "
                           "Speech Recognition in Settings."),
            {}};
}

LessonTranscriptionError LessonTranscriptionError::cancelled() {
    return {Kind::cancelled, QStringLiteral("Transcription stopped. Your audio and recap are unchanged."), {}};
}

LessonTranscriptionError LessonTranscriptionError::paused() {
    return {Kind::paused,
            QStringLiteral("Transcription paused. Completed sections and your recording are saved. Reopen Veltrane "
                           "to continue."),
            {}};
}

LessonTranscriptionError LessonTranscriptionError::empty() {
    return {Kind::empty,
            QStringLiteral("No words were recognized. Listen to your recording, check the speech language, then "
                           "retry or write the recap. Your audio is unchanged."),
            {}};
}
