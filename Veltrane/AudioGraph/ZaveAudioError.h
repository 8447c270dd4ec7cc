#pragma once

// The audio engine's error: `unavailable` carries the sentence shown; `buffer` means audio
// memory could not be had.

#include "Common/Error.h"

#include <QString>

#include <exception>

class ZaveAudioError : public common::UserFacingError {
public:
    enum class Kind { unavailable, buffer };

    static ZaveAudioError unavailable(const QString& message) { return {Kind::unavailable, message}; }
    static ZaveAudioError buffer() {
        return {Kind::buffer, QStringLiteral("The local instrument could not allocate audio.")};
    }

    Kind kind() const { return m_kind; }

private:
    ZaveAudioError(Kind kind, const QString& message) : UserFacingError(message), m_kind(kind) {}

    Kind m_kind;
};
