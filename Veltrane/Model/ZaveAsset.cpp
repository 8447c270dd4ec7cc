#include "Veltrane/Model/ZaveAsset.h"

#include "Common/Json.h"
#include "Common/UuidText.h"

namespace cj = common::json;

bool isSafeFileExtension(const QString& extension) {
    if (extension.size() > 12)
        return false;
    for (QChar c : extension) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')))
            return false;
    }
    return true;
}

QString ZaveAsset::internalFilename() const {
    const QString stem = common::uuids::lower(id);
    return fileExtension.isEmpty() ? stem : stem + QLatin1Char('.') + fileExtension;
}

bool ZaveAsset::isSafeReference() const { return byteCount >= 0 && isSafeFileExtension(fileExtension); }

ZaveAsset ZaveAsset::fromJson(const cj::Value& v) {
    return {cj::required<QUuid>(v, "id"),          cj::required<ZaveAssetKind>(v, "kind"),
            cj::required<QString>(v, "displayName"), cj::required<QString>(v, "fileExtension"),
            cj::required<qint64>(v, "byteCount"),    cj::required<QDateTime>(v, "importedAt")};
}

cj::Value ZaveAsset::toJson() const {
    return {{"id", cj::encode(id)},
            {"kind", cj::encode(kind)},
            {"displayName", cj::encode(displayName)},
            {"fileExtension", cj::encode(fileExtension)},
            {"byteCount", byteCount},
            {"importedAt", cj::encode(importedAt)}};
}

ZaveImportRecord ZaveImportRecord::fromJson(const cj::Value& v) {
    return {cj::required<QUuid>(v, "id"), cj::required<QUuid>(v, "originalAssetID"),
            cj::optional<QString>(v, "detectedKind"), cj::required<QDateTime>(v, "importedAt"),
            cj::required<QString>(v, "conversionState")};
}

cj::Value ZaveImportRecord::toJson() const {
    cj::Value v = {{"id", cj::encode(id)},
                   {"originalAssetID", cj::encode(originalAssetID)},
                   {"importedAt", cj::encode(importedAt)},
                   {"conversionState", cj::encode(conversionState)}};
    cj::putOptional(v, "detectedKind", detectedKind);
    return v;
}
