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
    const std::vector<QString> stems{QStringLiteral("vocals"), QStringLiteral("drums"), QStringLiteral("bass"),
                                     QStringLiteral("other")};
    // The digest must be 64 ASCII hexadecimal digits; full-width digits are not hexadecimal here.
    const bool complete = m.format == formatTag && !m.modelID.isEmpty() && common::digest::isSha256Hex(m.weightsSHA256)
        && m.sampleRate >= 1 && m.channels == 2 && !m.licenseText.isEmpty() && !m.inputName.isEmpty()
        && m.outputNames == stems && !m.preprocessingRevision.isEmpty() && !m.reconstructionRevision.isEmpty();
    if (!complete)
        throw ZaveStoreError::invalidDocument(QStringLiteral("Incomplete separation adapter manifest"));
    return m;
}

ZaveSeparationManifest ZaveSeparationManifest::fromJson(const cj::Value& v) {
    ZaveSeparationManifest m;
    m.format = cj::required<QString>(v, "format");
    m.modelID = cj::required<QString>(v, "modelID");
    m.version = cj::required<QString>(v, "version");
    m.weightsSHA256 = cj::required<QString>(v, "weightsSHA256");
    m.licenseURL = cj::required<QString>(v, "licenseURL");
    m.licenseText = cj::required<QString>(v, "licenseText");
    m.sampleRate = cj::required<qint64>(v, "sampleRate");
    m.channels = cj::required<qint64>(v, "channels");
    m.inputName = cj::required<QString>(v, "inputName");
    m.outputNames = cj::required<std::vector<QString>>(v, "outputNames");
    m.preprocessingRevision = cj::required<QString>(v, "preprocessingRevision");
    m.reconstructionRevision = cj::required<QString>(v, "reconstructionRevision");
    return m;
}

cj::Value ZaveSeparationManifest::toJson() const {
    return {{"format", cj::encode(format)},
            {"modelID", cj::encode(modelID)},
            {"version", cj::encode(version)},
            {"weightsSHA256", cj::encode(weightsSHA256)},
            {"licenseURL", cj::encode(licenseURL)},
            {"licenseText", cj::encode(licenseText)},
            {"sampleRate", sampleRate},
            {"channels", channels},
            {"inputName", cj::encode(inputName)},
            {"outputNames", cj::encode(outputNames)},
            {"preprocessingRevision", cj::encode(preprocessingRevision)},
            {"reconstructionRevision", cj::encode(reconstructionRevision)}};
}
