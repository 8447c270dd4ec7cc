#include "Veltrane/AudioLibrary/ZaveAudioItem.h"

#include "Common/Json.h"
#include "Veltrane/Model/ZaveStoreError.h"

#include <cmath>

namespace cj = common::json;

bool zaveAudioSpanFits(double start, double end, double limit) {
    return std::isfinite(start) && std::isfinite(end) && start >= 0 && start < end && end <= limit + 0.000001;
}

void ZaveAudioInfo::validate() const {
    const bool valid = (channels == 1 || channels == 2) && frameCount > 0 && std::isfinite(sampleRate)
        && sampleRate >= 8000 && sampleRate <= 384000 && std::isfinite(length()) && length() <= 86400;
    if (!valid)
        throw ZaveStoreError::invalidDocument(QStringLiteral("Audio must decode as mono or stereo PCM"));
}

ZaveAudioInfo ZaveAudioInfo::fromJson(const cj::Value& v) {
    return {cj::required<double>(v, "sampleRate"), cj::required<qint64>(v, "frameCount"),
            cj::required<qint64>(v, "channels"), cj::optional<qint64>(v, "byteCount"),
            cj::optional<QString>(v, "sha256")};
}

cj::Value ZaveAudioInfo::toJson() const {
    cj::Value v{{"sampleRate", sampleRate}, {"frameCount", frameCount}, {"channels", channels}};
    cj::putOptional(v, "byteCount", byteCount);
    cj::putOptional(v, "sha256", sha256);
    return v;
}

void ZaveAudioRegion::validate(double duration) const {
    if (!zaveAudioSpanFits(start, end, duration))
        throw ZaveStoreError::invalidDocument(QStringLiteral("Invalid audio region"));
}

ZaveAudioRegion ZaveAudioRegion::fromJson(const cj::Value& v) {
    return {cj::required<QUuid>(v, "id"), cj::required<QString>(v, "name"), cj::required<double>(v, "start"),
            cj::required<double>(v, "end"), cj::optional<ZaveStemRole>(v, "role")};
}

cj::Value ZaveAudioRegion::toJson() const {
    cj::Value v = {{"id", cj::encode(id)}, {"name", cj::encode(name)}, {"start", start}, {"end", end}};
    cj::putOptional(v, "role", role);
    return v;
}

ZaveAudioItem ZaveAudioItem::fromJson(const cj::Value& v) {
    ZaveAudioItem item;
    item.id = cj::required<QUuid>(v, "id");
    item.assetID = cj::required<QUuid>(v, "assetID");
    item.title = cj::required<QString>(v, "title");
    item.note = cj::required<QString>(v, "note");
    item.info = cj::optional<ZaveAudioInfo>(v, "info");
    item.inspectionError = cj::optional<QString>(v, "inspectionError");
    item.regions = cj::required<std::vector<ZaveAudioRegion>>(v, "regions");
    item.removedAt = cj::optional<QDateTime>(v, "removedAt");
    return item;
}

cj::Value ZaveAudioItem::toJson() const {
    cj::Value v = {{"id", cj::encode(id)},
                   {"assetID", cj::encode(assetID)},
                   {"title", cj::encode(title)},
                   {"note", cj::encode(note)},
                   {"regions", cj::encode(regions)}};
    cj::putOptional(v, "info", info);
    cj::putOptional(v, "inspectionError", inspectionError);
    cj::putOptional(v, "removedAt", removedAt);
    return v;
}
