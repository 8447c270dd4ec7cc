#pragma once

// The document's record of an imported or sliced drum kit. It describes the kit; the audio
// stays in the stored original the record points to.

#include "Common/JsonFwd.h"
#include "Veltrane/Drums/ZaveGrooveError.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <array>
#include <map>
#include <optional>
#include <vector>

// A kit cut from a region of a library recording.
struct ZaveKitSlice {
    QUuid audioID;
    QUuid regionID;
    double start = 0; // seconds within the recording
    double end = 0;
    QString role; // the drum role the slice sounds as

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("audioID", &ZaveKitSlice::audioID),
                          field("regionID", &ZaveKitSlice::regionID),
                          field("start", &ZaveKitSlice::start),
                          field("end", &ZaveKitSlice::end),
                          field("role", &ZaveKitSlice::role)};
    }
    bool operator==(const ZaveKitSlice& other) const { return common::json::equalFields(*this, other); }

    static ZaveKitSlice fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

struct ZaveDrumKit {
    struct Sample {
        QString name;      // as named in the kit file, else "Sample <n>"
        QString mediaType; // as declared, "audio/wav" when none; never checked against the bytes
        qint64 byteCount = 0;

        static constexpr auto jsonFields() {
            using common::json::field;
            return std::tuple{field("name", &Sample::name),
                              field("mediaType", &Sample::mediaType),
                              field("byteCount", &Sample::byteCount)};
        }
        bool operator==(const Sample& other) const { return common::json::equalFields(*this, other); }

        static Sample fromJson(const common::json::Value& v);
        common::json::Value toJson() const;
    };

    QUuid id;
    QUuid originalAssetID;
    QString name;
    QString format;
    std::vector<Sample> samples;
    std::map<QString, std::vector<qint64>> mapping; // role name → sample indexes (its variants)
    std::optional<QString> variationMode;
    std::optional<QString> issue; // why the kit cannot be used; absent means usable
    std::optional<QDateTime> removedAt;
    std::optional<QDateTime> preparedAt;
    std::optional<ZaveKitSlice> sourceSlice;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("id", &ZaveDrumKit::id),
                          field("originalAssetID", &ZaveDrumKit::originalAssetID),
                          field("name", &ZaveDrumKit::name),
                          field("format", &ZaveDrumKit::format),
                          field("samples", &ZaveDrumKit::samples),
                          field<common::json::KeyedObject<>>("mapping", &ZaveDrumKit::mapping),
                          field("variationMode", &ZaveDrumKit::variationMode),
                          field("issue", &ZaveDrumKit::issue),
                          field("removedAt", &ZaveDrumKit::removedAt),
                          field("preparedAt", &ZaveDrumKit::preparedAt),
                          field("sourceSlice", &ZaveDrumKit::sourceSlice)};
    }
    bool operator==(const ZaveDrumKit& other) const { return common::json::equalFields(*this, other); }

    // The issue when there is one, else "Available to prepare" or "Prepared locally".
    QString status() const;

    // The drum role names a kit mapping may use, in order.
    static const std::array<QString, 9>& roles();

    // Reads a kit file (bare or in its hand-off envelope) into a fresh record. Throws
    // ZaveGrooveError for a file that is no usable kit document, or the JSON reader's error;
    // a kit document that cannot be played yields a record with its reasons as the issue.
    static ZaveDrumKit inspect(const QByteArray& bytes, const QUuid& assetID);
    // The same with another decoded-audio limit. Base64 inside a 32 MiB file cannot carry
    // 24 MiB of audio, so only a lower limit lets tests reach the running total.
    static ZaveDrumKit inspect(const QByteArray& bytes, const QUuid& assetID, qint64 decodedByteLimit);

    static ZaveDrumKit fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

namespace kitfiles {
inline constexpr qsizetype maximumFileBytes = 33554432;     // 32 MiB
inline constexpr qsizetype maximumAssets = 256;
inline constexpr qint64 maximumDecodedBytes = 25165824;     // 24 MiB over all samples
} // namespace kitfiles
