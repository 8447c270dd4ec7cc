#pragma once

// One imported audio file of the library, its decoded facts and its named regions.
// Plain values: decoding does not validate; the validate operations throw
// ZaveStoreError::invalidDocument with a short reason and change nothing.

#include "Common/JsonFwd.h"
#include "Veltrane/AudioLibrary/ZaveStemRole.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

struct ZaveAudioInfo {
    double sampleRate = 0;
    qint64 frameCount = 0;
    qint64 channels = 0;
    // The inspected file's size and SHA-256 (lower-case hex): what tells that the file that
    // plays is the one inspected. Absent in records of builds that did not keep them.
    std::optional<qint64> byteCount = std::nullopt;
    std::optional<QString> sha256 = std::nullopt;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("sampleRate", &ZaveAudioInfo::sampleRate),
                          field("frameCount", &ZaveAudioInfo::frameCount),
                          field("channels", &ZaveAudioInfo::channels),
                          field("byteCount", &ZaveAudioInfo::byteCount),
                          field("sha256", &ZaveAudioInfo::sha256)};
    }
    bool operator==(const ZaveAudioInfo& other) const { return common::json::equalFields(*this, other); }

    // frameCount ÷ sampleRate in seconds; not stored.
    double length() const { return double(frameCount) / sampleRate; }

    // "Audio must decode as mono or stereo PCM" unless 1–2 channels, frames > 0,
    // 8000–384000 Hz and a length of at most 24 hours.
    void validate() const;

    static ZaveAudioInfo fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

// The one span test of the audio screens and records: both bounds finite,
// 0 ≤ start < end, end ≤ limit + 0.000001 s.
bool zaveAudioSpanFits(double start, double end, double limit);

struct ZaveAudioRegion {
    QUuid id;
    QString name;
    double start = 0;
    double end = 0;
    std::optional<ZaveStemRole> role;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("id", &ZaveAudioRegion::id),
                          field("name", &ZaveAudioRegion::name),
                          field("start", &ZaveAudioRegion::start),
                          field("end", &ZaveAudioRegion::end),
                          field("role", &ZaveAudioRegion::role)};
    }
    bool operator==(const ZaveAudioRegion& other) const { return common::json::equalFields(*this, other); }

    // "Invalid audio region" unless the span fits a file of the given length.
    void validate(double duration) const;

    static ZaveAudioRegion fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

struct ZaveAudioItem {
    QUuid id;
    QUuid assetID; // the stored original, an asset of kind audio or recording
    QString title;
    QString note;
    std::optional<ZaveAudioInfo> info;       // present once an inspection succeeded
    std::optional<QString> inspectionError;  // status text of the last failed inspection
    std::vector<ZaveAudioRegion> regions;
    std::optional<QDateTime> removedAt;      // soft removal

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("id", &ZaveAudioItem::id),
                          field("assetID", &ZaveAudioItem::assetID),
                          field("title", &ZaveAudioItem::title),
                          field("note", &ZaveAudioItem::note),
                          field("info", &ZaveAudioItem::info),
                          field("inspectionError", &ZaveAudioItem::inspectionError),
                          field("regions", &ZaveAudioItem::regions),
                          field("removedAt", &ZaveAudioItem::removedAt)};
    }
    bool operator==(const ZaveAudioItem& other) const { return common::json::equalFields(*this, other); }

    static ZaveAudioItem fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};
