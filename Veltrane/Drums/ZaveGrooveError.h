#pragma once

#include "Common/Error.h"

#include <QString>

// The one error of grooves, kit files, kit shapes and strum patterns. Its only case,
// `invalid`, carries the reason sentence, which is also what the user sees.
class ZaveGrooveError : public common::UserFacingError {
public:
    static ZaveGrooveError invalid(const QString& reason) { return ZaveGrooveError(reason); }

    const QString& reason() const noexcept { return message(); }

    bool operator==(const ZaveGrooveError& other) const { return message() == other.message(); }

private:
    explicit ZaveGrooveError(const QString& reason) : common::UserFacingError(reason) {}
};

namespace grooveerror {
// Checks and readers stop at the first fault.
[[noreturn]] inline void refuse(const QString& reason) { throw ZaveGrooveError::invalid(reason); }
[[noreturn]] inline void refuse(const char* reason) { refuse(QString::fromUtf8(reason)); }
} // namespace grooveerror
