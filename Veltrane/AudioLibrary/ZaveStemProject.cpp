#include "Veltrane/AudioLibrary/ZaveStemProject.h"

#include "Common/Json.h"
#include "Veltrane/Model/RecordChecks.h"
#include "Veltrane/Model/ZaveStoreError.h"

#include <cmath>
#include <limits>
#include <set>

namespace cj = common::json;

const QString ZaveStemGeneration::modelIdentifier = QStringLiteral("spleeter-4stems-v1.4.0");
const QString ZaveStemGeneration::adapterRevisionID =
    QStringLiteral("spleeter-four-stem-periodic-hann-leading-pad-v1");
// SHA-256 of the published four-stem weights archive (release v1.4.0, "4stems.tar.gz").
const QString ZaveStemGeneration::expectedWeightsArchiveSHA256 =
    QStringLiteral("3adb4a50ad4eb18c7c4d65fcf4cf2367a07d48408a5eb7d03cd20067429dfaa8");
const QStringList ZaveStemGeneration::knownWeightsArchiveSHA256 = {
    ZaveStemGeneration::expectedWeightsArchiveSHA256,
};

namespace {

using recordcheck::invalid;

const ZaveAudioItem* firstItem(const std::vector<ZaveAudioItem>& items, const QUuid& id) {
    for (const auto& item : items)
        if (item.id == id)
            return &item;
    return nullptr;
}

bool inRange(double x, double low, double high) { return std::isfinite(x) && x >= low && x <= high; }

} // namespace

ZaveStemTrack ZaveStemTrack::fromJson(const cj::Value& v) {
    ZaveStemTrack t;
    t.id = cj::required<QUuid>(v, "id");
    t.audioID = cj::required<QUuid>(v, "audioID");
    t.name = cj::required<QString>(v, "name");
    t.role = cj::required<ZaveStemRole>(v, "role");
    t.sourceStart = cj::required<double>(v, "sourceStart");
    t.sourceEnd = cj::required<double>(v, "sourceEnd");
    t.offset = cj::required<double>(v, "offset");
    t.muted = cj::required<bool>(v, "muted");
    t.soloed = cj::required<bool>(v, "soloed");
    t.level = cj::required<double>(v, "level");
    return t;
}

cj::Value ZaveStemTrack::toJson() const {
    return {{"id", cj::encode(id)},     {"audioID", cj::encode(audioID)}, {"name", cj::encode(name)},
            {"role", cj::encode(role)}, {"sourceStart", sourceStart},     {"sourceEnd", sourceEnd},
            {"offset", offset},         {"muted", muted},                 {"soloed", soloed},
            {"level", level}};
}

void ZaveStemGeneration::validate(const std::vector<ZaveAudioItem>& items) const {
    const bool valid = firstItem(items, sourceAudioID) != nullptr && modelID == modelIdentifier
        && knownWeightsArchiveSHA256.contains(weightsArchiveSHA256) && adapterRevision == adapterRevisionID
        && frameCount >= 1 && frameCount <= maximumFrameCount;
    if (!valid)
        invalid("Invalid generated stem provenance");
}

ZaveStemGeneration ZaveStemGeneration::fromJson(const cj::Value& v) {
    ZaveStemGeneration g;
    g.sourceAudioID = cj::required<QUuid>(v, "sourceAudioID");
    g.modelID = cj::required<QString>(v, "modelID");
    g.weightsArchiveSHA256 = cj::required<QString>(v, "weightsArchiveSHA256");
    g.adapterRevision = cj::required<QString>(v, "adapterRevision");
    g.frameCount = cj::required<qint64>(v, "frameCount");
    g.createdAt = cj::required<QDateTime>(v, "createdAt");
    return g;
}

cj::Value ZaveStemGeneration::toJson() const {
    return {{"sourceAudioID", cj::encode(sourceAudioID)},
            {"modelID", cj::encode(modelID)},
            {"weightsArchiveSHA256", cj::encode(weightsArchiveSHA256)},
            {"adapterRevision", cj::encode(adapterRevision)},
            {"frameCount", frameCount},
            {"createdAt", cj::encode(createdAt)}};
}

void ZaveStemProject::validate(const std::vector<ZaveAudioItem>& items) const {
    if (generation)
        generation->validate(items);

    std::set<QUuid> trackIDs;
    for (const auto& track : tracks)
        trackIDs.insert(track.id);
    if (!inRange(masterLevel, 0, 1) || tracks.size() > maximumTracks || trackIDs.size() != tracks.size()
        || (originalID && !firstItem(items, *originalID)))
        invalid("Invalid audio project references");

    if (!sourceRegionID) {
        if (sourceAudioID)
            invalid("Missing source slice identity");
    } else {
        const std::optional<QUuid> holder = sourceAudioID ? sourceAudioID : originalID;
        const ZaveAudioItem* item = holder ? firstItem(items, *holder) : nullptr;
        bool found = false;
        if (item)
            for (const auto& r : item->regions)
                found = found || r.id == *sourceRegionID;
        if (!found)
            invalid("Missing source slice reference");
    }

    for (const auto& track : tracks) {
        const ZaveAudioItem* item = firstItem(items, track.audioID);
        if (!item || !item->info || !inRange(track.offset, 0, 86400) || !inRange(track.level, 0, 1))
            invalid("Missing prepared stem or invalid mix");
        if (!zaveAudioSpanFits(track.sourceStart, track.sourceEnd, item->info->length()))
            invalid("Invalid audio region");
    }

    if (region)
        region->validate(duration(items));

    std::set<QUuid> regionIDs;
    for (const auto& r : regions)
        regionIDs.insert(r.id);
    if (regions.size() > maximumRegions || regionIDs.size() != regions.size())
        invalid("Too many or duplicate audio regions");
    // Saved regions are bounded by a fixed 48 hours, not by the project's length.
    for (const auto& r : regions)
        if (!zaveAudioSpanFits(r.start, r.end, 172800))
            invalid("Invalid audio region");
}

float ZaveStemProject::gain(const ZaveStemTrack& track, const std::optional<QUuid>& audition) const {
    if (track.muted)
        return 0;
    if (audition)
        return *audition == track.id ? float(track.level) : 0.0f;
    bool anySolo = false;
    for (const auto& t : tracks)
        anySolo = anySolo || t.soloed;
    if (anySolo && !track.soloed)
        return 0;
    return float(track.level);
}

double ZaveStemProject::duration(const std::vector<ZaveAudioItem>& items) const {
    if (mode == Mode::stems) {
        if (tracks.empty())
            return 0;
        double longest = -std::numeric_limits<double>::infinity();
        for (const auto& t : tracks)
            longest = std::max(longest, (t.offset + t.sourceEnd) - t.sourceStart);
        return longest;
    }
    if (!originalID)
        return 0;
    const ZaveAudioItem* item = firstItem(items, *originalID);
    if (!item || !item->info)
        return 0;
    return item->info->length();
}

std::optional<QUuid> ZaveStemProject::sliceSourceAudioID() const {
    if (!sourceRegionID)
        return std::nullopt;
    return sourceAudioID ? sourceAudioID : originalID;
}

void ZaveStemProject::setOriginalReference(const std::optional<QUuid>& newOriginal) {
    if (sourceRegionID && !sourceAudioID)
        sourceAudioID = originalID;
    originalID = newOriginal;
    region.reset();
}

ZaveStemProject ZaveStemProject::fromJson(const cj::Value& v) {
    ZaveStemProject p;
    p.id = cj::required<QUuid>(v, "id");
    p.title = cj::required<QString>(v, "title");
    p.originalID = cj::optional<QUuid>(v, "originalID");
    p.tracks = cj::required<std::vector<ZaveStemTrack>>(v, "tracks");
    p.mode = cj::required<Mode>(v, "mode");
    p.region = cj::optional<ZaveAudioRegion>(v, "region");
    p.regions = cj::required<std::vector<ZaveAudioRegion>>(v, "regions");
    p.loop = cj::required<bool>(v, "loop");
    p.masterLevel = cj::required<double>(v, "masterLevel");
    p.removedAt = cj::optional<QDateTime>(v, "removedAt");
    p.sourceRegionID = cj::optional<QUuid>(v, "sourceRegionID");
    p.sourceAudioID = cj::optional<QUuid>(v, "sourceAudioID");
    p.generation = cj::optional<ZaveStemGeneration>(v, "generation");
    return p;
}

cj::Value ZaveStemProject::toJson() const {
    cj::Value v = {{"id", cj::encode(id)},
                   {"title", cj::encode(title)},
                   {"tracks", cj::encode(tracks)},
                   {"mode", cj::encode(mode)},
                   {"regions", cj::encode(regions)},
                   {"loop", loop},
                   {"masterLevel", masterLevel}};
    cj::putOptional(v, "originalID", originalID);
    cj::putOptional(v, "region", region);
    cj::putOptional(v, "removedAt", removedAt);
    cj::putOptional(v, "sourceRegionID", sourceRegionID);
    cj::putOptional(v, "sourceAudioID", sourceAudioID);
    cj::putOptional(v, "generation", generation);
    return v;
}
