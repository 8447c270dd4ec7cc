/*
 * Checks the audio library against the document's assets and converts it to and from JSON. Project
 * checks look items up by id and read their lengths, so they lean on the unique ids and valid
 * facts established earlier in the same pass.
 */
#include "Veltrane/AudioLibrary/ZaveAudioLibrary.h"

#include "Common/Json.h"
#include "Veltrane/Model/RecordChecks.h"
#include "Veltrane/Model/ZaveStoreError.h"

#include <QSet>

namespace cj = common::json;

namespace {

using recordcheck::allDistinct;
using recordcheck::invalid;

} // namespace

void ZaveAudioLibrary::validate(const std::vector<ZaveAsset>& assets) const {
    // Removed items take part as well, so a second item for the asset of a removed one breaks the
    // rule of one item per asset.
    bool references = allDistinct(items, [](const ZaveAudioItem& i) { return i.id; })
        && allDistinct(items, [](const ZaveAudioItem& i) { return i.assetID; })
        && allDistinct(projects, [](const ZaveStemProject& p) { return p.id; });
    if (references && selectedProjectID) {
        bool found = false;
        for (const auto& p : projects)
            found = found || p.id == *selectedProjectID;
        // A set selection fails when the project list is empty; an absent one is fine.
        references = found;
    }
    if (!references)
        invalid("Duplicate or missing audio library reference");

    // The ids of the assets that can be an original, looked up once per item rather than
    // scanning every asset for every item.
    QSet<QUuid> originals;
    originals.reserve(qsizetype(assets.size()));
    for (const auto& a : assets)
        if (a.kind == ZaveAssetKind::recording || a.kind == ZaveAssetKind::audio)
            originals.insert(a.id);
    for (const auto& item : items) {
        if (!originals.contains(item.assetID))
            invalid("Missing original audio");
        if (item.info)
            item.info->validate();
        if (item.regions.size() > maximumRegionsPerItem
            || !allDistinct(item.regions, [](const ZaveAudioRegion& r) { return r.id; }))
            invalid("Invalid audio regions");
        // Without decoded facts the limit is 0, so a region from 0 to 1 s is refused, while an
        // empty region list still passes.
        const double length = item.info ? item.info->length() : 0;
        for (const auto& region : item.regions)
            region.validate(length);
    }

    for (const auto& project : projects)
        project.validate(items);
}

ZaveAudioLibrary ZaveAudioLibrary::fromJson(const cj::Value& v) { return common::json::decodeFields<ZaveAudioLibrary>(v); }

cj::Value ZaveAudioLibrary::toJson() const { return common::json::encodeFields(*this); }
