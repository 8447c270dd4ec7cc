#pragma once

#include "Common/Error.h"

#include <QString>

// The one error of the musical value model. `invalid` carries the broken rule's message,
// `unknownMeasure` the id asked for; the message (or the id) is its only text.
class VTFidelityError : public common::UserFacingError {
public:
    enum class Kind { invalid, unknownMeasure, unsupportedSchema, explicitOptInRequired, sourceMismatch };

    static VTFidelityError invalid(const QString& message) { return {Kind::invalid, message, 0}; }
    static VTFidelityError unknownMeasure(const QString& id) { return {Kind::unknownMeasure, id, 0}; }
    static VTFidelityError unsupportedSchema(qint64 version) {
        return {Kind::unsupportedSchema, QString::number(version), version};
    }

    Kind kind() const { return m_kind; }
    // The message for `invalid`, the measure id for `unknownMeasure`.
    const QString& payload() const { return message(); }
    qint64 schemaVersion() const { return m_schema; }

    bool operator==(const VTFidelityError& other) const {
        return m_kind == other.m_kind && message() == other.message() && m_schema == other.m_schema;
    }

private:
    VTFidelityError(Kind kind, const QString& text, qint64 schema)
        : common::UserFacingError(text), m_kind(kind), m_schema(schema) {}

    Kind m_kind;
    qint64 m_schema;
};

namespace vtfidelity {
// Record checks stop at the first broken rule.
[[noreturn]] inline void invalid(const char* message) { throw VTFidelityError::invalid(QString::fromUtf8(message)); }
} // namespace vtfidelity
