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

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("id", &ZaveAsset::id),
                          field("kind", &ZaveAsset::kind),
                          field("displayName", &ZaveAsset::displayName),
                          field("fileExtension", &ZaveAsset::fileExtension),
                          field("byteCount", &ZaveAsset::byteCount),
                          field("importedAt", &ZaveAsset::importedAt)};
    }
    bool operator==(const ZaveAsset& other) const { return common::json::equalFields(*this, other); }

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

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("id", &ZaveImportRecord::id),
                          field("originalAssetID", &ZaveImportRecord::originalAssetID),
                          field("detectedKind", &ZaveImportRecord::detectedKind),
                          field("importedAt", &ZaveImportRecord::importedAt),
                          field("conversionState", &ZaveImportRecord::conversionState)};
    }
    bool operator==(const ZaveImportRecord& other) const { return common::json::equalFields(*this, other); }

    static ZaveImportRecord fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};
