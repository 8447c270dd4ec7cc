#pragma once

// The store's error, shared with the record checks of every subsystem (they throw
// `invalidDocument` with a short reason). Kept header-only beside the core model so that
// record folders can throw it without linking the store, which itself depends on them.

#include "Common/Error.h"

#include <QString>

#include <exception>

class ZaveStoreError : public common::UserFacingError {
public:
    enum class Kind { unsupportedSchema, invalidDocument, unavailable, recoveryRequired, missingAsset, importTooLarge };

    static ZaveStoreError unsupportedSchema(qint64 version) {
        return {Kind::unsupportedSchema, QString::number(version), version};
    }
    static ZaveStoreError invalidDocument(const QString& reason) { return {Kind::invalidDocument, reason, 0}; }
    static ZaveStoreError unavailable(const QString& reason) { return {Kind::unavailable, reason, 0}; }
    static ZaveStoreError recoveryRequired(const QString& message) { return {Kind::recoveryRequired, message, 0}; }
    static ZaveStoreError missingAsset() { return {Kind::missingAsset, QString(), 0}; }
    static ZaveStoreError importTooLarge() { return {Kind::importTooLarge, QString(), 0}; }

    Kind kind() const { return m_kind; }
    // The carried text: the reason of `invalidDocument` and `unavailable`, the message of
    // `recoveryRequired`, the version (as text) of `unsupportedSchema`; empty otherwise.
    // message() is the same text, so an edit path can show "…: " + reason.
    const QString& reason() const { return message(); }
    qint64 schemaVersion() const { return m_version; }

    // The whole sentence shown when the store reports the error.
    QString description() const {
        switch (m_kind) {
        case Kind::unsupportedSchema:
            return QStringLiteral("This music was saved by a newer version (%1). Update Veltrane to open it. "
                                  "Your files have not been changed.")
                .arg(m_version);
        case Kind::invalidDocument:
            return QStringLiteral("Saved music could not be read: ") + reason()
                + QStringLiteral(". Your files have not been changed.");
        case Kind::unavailable:
            return QStringLiteral("Device storage is unavailable: ") + reason()
                + QStringLiteral(". Changes have not been saved.");
        case Kind::recoveryRequired:
            return reason();
        case Kind::missingAsset:
            return QStringLiteral("The original file is missing. Your other music has not been changed.");
        case Kind::importTooLarge:
            return QStringLiteral("This import is too large to read safely. The original file has not been changed.");
        }
        return reason();
    }

    QString sentence() const override { return description(); }
    // An edit refused by a record check shows the check's reason; kinds without a reason of
    // their own are told by their sentence.
    QString reasonSentence() const override {
        return reason().isEmpty() || m_kind == Kind::unsupportedSchema ? description() : reason();
    }

    bool operator==(const ZaveStoreError& other) const {
        return m_kind == other.m_kind && message() == other.message() && m_version == other.m_version;
    }

private:
    ZaveStoreError(Kind kind, const QString& text, qint64 version)
        : common::UserFacingError(text), m_kind(kind), m_version(version) {}

    Kind m_kind;
    qint64 m_version;
};

