#pragma once

// Stored-file and import records: every file the app keeps is described by one ZaveAsset.

#include "Common/JsonFwd.h"

#include <QDateTime>
#include <QUuid>

enum class ZaveAssetKind { document, recording, audio, sample, pwaPayload };

template <>
struct common::json::EnumTable<ZaveAssetKind> {
    static constexpr EnumEntry<ZaveAssetKind> entries[] = {
        {ZaveAssetKind::document, "document"}, {ZaveAssetKind::recording, "recording"},
        {ZaveAssetKind::audio, "audio"},       {ZaveAssetKind::sample, "sample"},
        {ZaveAssetKind::pwaPayload, "pwaPayload"},
    };
};

struct ZaveAsset {
    QUuid id;
    ZaveAssetKind kind = ZaveAssetKind::document;
    QString displayName;
    QString fileExtension;
    qint64 byteCount = 0;
    QDateTime importedAt;

    bool operator==(const ZaveAsset&) const = default;

    // Lower-case id, plus "." and the extension when there is one: the name inside Assets.
    QString internalFilename() const;
    // A non-negative size and a safe extension: the only assets that may name a file.
    bool isSafeReference() const;

    static ZaveAsset fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

// At most 12 characters, each an ASCII lower-case letter or digit; empty is safe.
bool isSafeFileExtension(const QString& extension);

struct ZaveImportRecord {
    QUuid id;
    QUuid originalAssetID;
    std::optional<QString> detectedKind;
    QDateTime importedAt;
    QString conversionState;

    bool operator==(const ZaveImportRecord&) const = default;

    static ZaveImportRecord fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};
