/*
 * Converts asset and import records to and from JSON through their jsonFields() lists, and derives
 * an asset's stored name from its id and extension.
 */
#include "Veltrane/Model/ZaveAsset.h"

#include "Common/Json.h"
#include "Common/UuidText.h"

namespace cj = common::json;

bool isSafeFileExtension(const QString& extension) {
    if (extension.size() > 12)
        return false;
    // Explicit ranges rather than QChar's own tests, which also accept letters and digits of other
    // scripts. Dots and slashes fail too, so "pdf" passes while "PDF" and "tar.gz" do not.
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

ZaveAsset ZaveAsset::fromJson(const cj::Value& v) { return common::json::decodeFields<ZaveAsset>(v); }

cj::Value ZaveAsset::toJson() const { return common::json::encodeFields(*this); }

ZaveImportRecord ZaveImportRecord::fromJson(const cj::Value& v) { return common::json::decodeFields<ZaveImportRecord>(v); }

cj::Value ZaveImportRecord::toJson() const { return common::json::encodeFields(*this); }
