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

    // The sentence shown where the error is reported on its own. A kind whose message is only
    // a reason (the store's "Invalid tempo") completes it here.
    virtual QString sentence() const { return m_message; }
    // The reason alone, as shown after "The change could not be applied: ".
    virtual QString reasonSentence() const { return m_message; }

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

// The one place an error becomes the sentence a person sees: a user-facing error's sentence,
// a file error's message, any other exception's own text, "Unknown error" for anything else.
QString errorSentence(const std::exception& error);
QString errorSentence(std::exception_ptr error);

// The reason alone: a user-facing error's reason sentence, else as errorSentence.
QString errorReason(const std::exception& error);
// A refused edit: "The change could not be applied: " followed by the reason sentence itself.
QString failedChangeSentence(const std::exception& error);
QString failedChangeSentence(std::exception_ptr error);

} // namespace common
