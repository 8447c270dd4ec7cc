#pragma once

// The one error of every on-device transcription path. Each case carries its fixed
// sentence as the message; callers tell cases apart by kind(), never by text.

#include "Common/Error.h"

#include <QString>

class LessonTranscriptionError : public common::UserFacingError {
public:
    enum class Kind { failed, unsupported, permission, cancelled, paused, empty };

    // The detail follows the fixed sentence directly (the sentence ends in a blank).
    static LessonTranscriptionError failed(const QString& detail);
    static LessonTranscriptionError unsupported();
    static LessonTranscriptionError permission();
    static LessonTranscriptionError cancelled();
    static LessonTranscriptionError paused();
    static LessonTranscriptionError empty();

    Kind kind() const { return m_kind; }
    // The detail of `failed`; empty for the other cases.
    const QString& detail() const { return m_detail; }
    // The sentence shown to the user (the same text as message()).
    const QString& description() const { return message(); }

    bool operator==(const LessonTranscriptionError& other) const {
        return m_kind == other.m_kind && m_detail == other.m_detail;
    }

private:
    LessonTranscriptionError(Kind kind, const QString& sentence, const QString& detail)
        : common::UserFacingError(sentence), m_kind(kind), m_detail(detail) {}

    Kind m_kind;
    QString m_detail;
};
