#pragma once

#include <QString>
#include <exception>
#include <string>

namespace common {

// Base of every error that reaches a person: the message is the sentence shown,
// exactly as written, so callers never print an error value's structure.
class UserFacingError : public std::exception {
public:
    explicit UserFacingError(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}

    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// A value read from JSON or another outside format did not have the required shape.
class DecodingError : public UserFacingError {
public:
    using UserFacingError::UserFacingError;
};

// Work stopped because its requester cancelled it; callers drop it without a message.
class CancellationError : public std::exception {
public:
    const char* what() const noexcept override { return "The operation was cancelled."; }
};

} // namespace common
