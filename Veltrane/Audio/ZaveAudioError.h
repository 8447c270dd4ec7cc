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

namespace zaveaudio {

// The sentence an error shows where the engine publishes it: a user-facing error's own
// sentence, else the error's text.
inline QString describe(const std::exception& error) {
    if (const auto* shown = dynamic_cast<const common::UserFacingError*>(&error))
        return shown->message();
    return QString::fromUtf8(error.what());
}

} // namespace zaveaudio
