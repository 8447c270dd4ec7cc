#pragma once

// The teacher side's one error: a refused input or check (`invalid`) or processing that gave
// no acceptable result (`processingFailed`). Either way the message is the sentence the
// teacher reads, unchanged.

#include "Common/Error.h"

class TeacherError : public common::UserFacingError {
public:
    enum class Kind { invalid, processingFailed };

    TeacherError(Kind kind, QString message) : common::UserFacingError(std::move(message)), m_kind(kind) {}

    static TeacherError invalid(const QString& message) { return {Kind::invalid, message}; }
    static TeacherError processingFailed(const QString& message) { return {Kind::processingFailed, message}; }

    Kind kind() const noexcept { return m_kind; }

private:
    Kind m_kind;
};
