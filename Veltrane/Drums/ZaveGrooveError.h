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
