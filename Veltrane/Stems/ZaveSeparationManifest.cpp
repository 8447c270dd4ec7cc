/*
 * Reads a separation adapter manifest from JSON and lets it through only when its fields meet
 * fixed requirements. Size is tested first, then the bytes are parsed and decoded into the struct,
 * and the decoded values are checked together, so callers get a complete manifest or an exception.
 */
#include "Veltrane/Stems/ZaveSeparationManifest.h"

#include "Common/Json.h"
#include "Common/Digest.h"
#include "Veltrane/Model/ZaveStoreError.h"

namespace cj = common::json;

const QString ZaveSeparationManifest::formatTag = QStringLiteral("veltrane-separation-adapter-v1");

ZaveSeparationManifest ZaveSeparationManifest::inspect(const QByteArray& bytes) {
    if (bytes.size() > maximumBytes)
        throw ZaveStoreError::importTooLarge();
    const auto m = cj::decode<ZaveSeparationManifest>(cj::parse(bytes));
    // The list is compared element by element, so order counts: drums before vocals is refused
    // even though the same four names are present.
    const std::vector<QString> stems{QStringLiteral("vocals"), QStringLiteral("drums"), QStringLiteral("bass"),
                                     QStringLiteral("other")};
    // The digest must be 64 ASCII hexadecimal digits; full-width digits are not hexadecimal here.
    const bool complete = m.format == formatTag && !m.modelID.isEmpty() && common::digest::isSha256Hex(m.weightsSHA256)
        && m.sampleRate >= 1 && m.channels == 2 && !m.licenseText.isEmpty() && !m.inputName.isEmpty()
        && m.outputNames == stems && !m.preprocessingRevision.isEmpty() && !m.reconstructionRevision.isEmpty();
    // One failed condition rejects the whole manifest with the same message. The version and
    // licenseURL fields are not part of the test, and sampleRate passes from 1 upwards.
    if (!complete)
        throw ZaveStoreError::invalidDocument(QStringLiteral("Incomplete separation adapter manifest"));
    return m;
}

ZaveSeparationManifest ZaveSeparationManifest::fromJson(const cj::Value& v) { return cj::decodeFields<ZaveSeparationManifest>(v); }

cj::Value ZaveSeparationManifest::toJson() const { return cj::encodeFields(*this); }
