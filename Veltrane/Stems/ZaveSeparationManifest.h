#pragma once

// A separation adapter manifest chosen by the user: kept and checked against its schema,
// never installed. The only model separation uses is the verified one the app ships.

#include "Common/JsonFwd.h"

#include <QByteArray>
#include <QString>

#include <vector>

struct ZaveSeparationManifest {
    static constexpr qsizetype maximumBytes = 262'144;
    static const QString formatTag; // "veltrane-separation-adapter-v1"

    QString format;
    QString modelID;
    QString version;
    QString weightsSHA256;
    QString licenseURL;
    QString licenseText;
    qint64 sampleRate = 0;
    qint64 channels = 0;
    QString inputName;
    std::vector<QString> outputNames;
    QString preprocessingRevision;
    QString reconstructionRevision;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("format", &ZaveSeparationManifest::format),
                          field("modelID", &ZaveSeparationManifest::modelID),
                          field("version", &ZaveSeparationManifest::version),
                          field("weightsSHA256", &ZaveSeparationManifest::weightsSHA256),
                          field("licenseURL", &ZaveSeparationManifest::licenseURL),
                          field("licenseText", &ZaveSeparationManifest::licenseText),
                          field("sampleRate", &ZaveSeparationManifest::sampleRate),
                          field("channels", &ZaveSeparationManifest::channels),
                          field("inputName", &ZaveSeparationManifest::inputName),
                          field("outputNames", &ZaveSeparationManifest::outputNames),
                          field("preprocessingRevision", &ZaveSeparationManifest::preprocessingRevision),
                          field("reconstructionRevision", &ZaveSeparationManifest::reconstructionRevision)};
    }
    bool operator==(const ZaveSeparationManifest& other) const { return common::json::equalFields(*this, other); }

    // The checked manifest. Throws ZaveStoreError::importTooLarge for more than 256 KiB
    // (before decoding), the decoder's error, or ZaveStoreError::invalidDocument with
    // "Incomplete separation adapter manifest".
    static ZaveSeparationManifest inspect(const QByteArray& bytes);

    static ZaveSeparationManifest fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};
