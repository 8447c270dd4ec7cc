/*
 * Checks a stem project against the library's items, works out how loud a track plays and how long
 * the project lasts, and keeps the link to the slice it was cut from. Items are looked up by id in
 * the list passed in, and no pointer to them is kept. Validation measures the playback region
 * through duration(), so the tracks that duration() reads are checked first.
 */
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
// Copied from the constant above during start-up; definitions in one source file are initialised
// in order, so this list must stay below it.
const QStringList ZaveStemGeneration::knownWeightsArchiveSHA256 = {
    ZaveStemGeneration::expectedWeightsArchiveSHA256,
};

namespace {

using recordcheck::invalid;

// Removed items are found as well, so soft removal does not break a project that refers to them.
const ZaveAudioItem* firstItem(const std::vector<ZaveAudioItem>& items, const QUuid& id) {
    for (const auto& item : items)
        if (item.id == id)
            return &item;
    return nullptr;
}

bool inRange(double x, double low, double high) { return std::isfinite(x) && x >= low && x <= high; }

} // namespace

ZaveStemTrack ZaveStemTrack::fromJson(const common::json::Value& v) { return common::json::decodeFields<ZaveStemTrack>(v); }

common::json::Value ZaveStemTrack::toJson() const { return common::json::encodeFields(*this); }

void ZaveStemGeneration::validate(const std::vector<ZaveAudioItem>& items) const {
    const bool valid = firstItem(items, sourceAudioID) != nullptr && modelID == modelIdentifier
        && knownWeightsArchiveSHA256.contains(weightsArchiveSHA256) && adapterRevision == adapterRevisionID
        && frameCount >= 1 && frameCount <= maximumFrameCount;
    if (!valid)
        invalid("Invalid generated stem provenance");
}

ZaveStemGeneration ZaveStemGeneration::fromJson(const common::json::Value& v) { return common::json::decodeFields<ZaveStemGeneration>(v); }

common::json::Value ZaveStemGeneration::toJson() const { return common::json::encodeFields(*this); }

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
        // The region is searched in this one item, with originalID standing in for an absent
        // sourceAudioID. If the item is gone or has lost the region, the project is refused.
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

    // The limit depends on the mode. In stems mode without tracks it is 0, so a region from 0 to 1
    // s is refused.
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
    // A muted track has already returned 0, so audition cannot make it sound. Audition does
    // override solo: the chosen track plays at its level even if another is soloed.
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
        // A track with offset 2 playing 5 to 15 ends at 12. Muted tracks count too, and the early
        // return above keeps minus infinity from being the result.
        double longest = -std::numeric_limits<double>::infinity();
        for (const auto& t : tracks)
            longest = std::max(longest, (t.offset + t.sourceEnd) - t.sourceStart);
        return longest;
    }
    if (!originalID)
        return 0;
    // validate() accepts an original that has no info yet, so a valid project can still end up
    // with 0 here.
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
    // This must precede the assignment below. With the slice in item A and no sourceAudioID,
    // moving to B first records A, so sliceSourceAudioID() still gives A; otherwise the slice
    // would be looked for in B.
    if (sourceRegionID && !sourceAudioID)
        sourceAudioID = originalID;
    originalID = newOriginal;
    // In original mode this span was bounded by the old original's length: 0 to 100 s would not
    // fit a 60 s replacement. The saved regions stay, as their limit is fixed.
    region.reset();
}

ZaveStemProject ZaveStemProject::fromJson(const common::json::Value& v) { return common::json::decodeFields<ZaveStemProject>(v); }

common::json::Value ZaveStemProject::toJson() const { return common::json::encodeFields(*this); }
