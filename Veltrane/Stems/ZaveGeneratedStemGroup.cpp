/*
 * Builds, checks and merges the group of four stems made from one source item. staged() turns the
 * stored files into items, tracks and a project that refer to each other by id, and validate()
 * proves those references and the shared length. applying() validates first, then adds to a copy
 * of the library only what it lacks, matching audio by its file and the project by its id. A
 * second merge therefore finds everything present and adds nothing.
 */
#include "Veltrane/Stems/ZaveGeneratedStemGroup.h"

#include "Common/Json.h"
#include "Common/UuidText.h"
#include "Veltrane/Model/RecordChecks.h"
#include "Veltrane/Model/ZaveStoreError.h"

#include <algorithm>

namespace cj = common::json;

namespace {

using recordcheck::invalid;
using recordcheck::distinctIDs;

// Finds the first item that uses the file. The pointer goes into the vector, so adding an item can
// leave it dangling.
ZaveAudioItem* itemWithAsset(std::vector<ZaveAudioItem>& items, const QUuid& assetID) {
    for (auto& item : items)
        if (item.assetID == assetID)
            return &item;
    return nullptr;
}

bool hasItem(const std::vector<ZaveAudioItem>& items, const QUuid& id) {
    return std::any_of(items.begin(), items.end(), [&](const ZaveAudioItem& i) { return i.id == id; });
}

} // namespace

ZaveGeneratedStemGroup ZaveGeneratedStemGroup::staged(const ZaveAudioItem& source,
                                                      const std::vector<ZaveAsset>& stemAssets, qint64 frames,
                                                      const QDateTime& createdAt) {
    // The group is not validated here. With fewer or more than four assets the loop below stops at
    // the shorter list, and validate() then refuses the group by its counts.
    ZaveGeneratedStemGroup group;
    group.source = source;
    group.assets = stemAssets;
    const QString dot = QStringLiteral(" \u00B7 ");
    // Frames become seconds at the fixed stem rate: 441,000 frames are 10 seconds. validate()
    // repeats this same division, which is why it can compare the track ends exactly.
    const double seconds = double(frames) / stemSampleRate;

    group.project.id = common::uuids::make();
    group.project.title = source.title + dot + QStringLiteral("stems");
    group.project.originalID = source.id;
    group.project.mode = ZaveStemProject::Mode::stems;
    group.project.loop = false;
    group.project.masterLevel = 0.8;
    group.project.generation = ZaveStemGeneration{source.id,
                                                  ZaveStemGeneration::modelIdentifier,
                                                  ZaveStemGeneration::expectedWeightsArchiveSHA256,
                                                  ZaveStemGeneration::adapterRevisionID,
                                                  frames,
                                                  createdAt};

    // Position decides the role: asset i gets the role at place i of stemrole::separated, so
    // callers must pass the files in that order.
    for (std::size_t i = 0; i < stemAssets.size() && i < stemrole::separated.size(); ++i) {
        const ZaveStemRole role = stemrole::separated[i];
        const QString raw = cj::rawValue(role);
        ZaveAudioItem item;
        item.id = common::uuids::make();
        item.assetID = stemAssets[i].id;
        item.title = source.title + dot + raw;
        item.info = ZaveAudioInfo{stemSampleRate, frames, stemChannels};
        group.items.push_back(item);

        ZaveStemTrack track;
        track.id = common::uuids::make();
        track.audioID = item.id;
        // Only the first letter is raised, so a raw value of "vocals" is shown as "Vocals".
        track.name = raw.left(1).toUpper() + raw.mid(1);
        track.role = role;
        track.sourceStart = 0;
        track.sourceEnd = seconds;
        track.offset = 0;
        track.level = 0.8;
        group.project.tracks.push_back(track);
    }
    return group;
}

void ZaveGeneratedStemGroup::validate() const {
    const char* groupReason = "Invalid generated stem group";
    // The counts come first because the checks below index all three lists from 0 to 3.
    if (assets.size() != 4 || items.size() != 4 || project.tracks.size() != 4 || !distinctIDs(assets)
        || !distinctIDs(items))
        invalid(groupReason);

    if (project.originalID != source.id || project.mode != ZaveStemProject::Mode::stems || project.sourceRegionID
        || project.sourceAudioID || (project.generation && project.generation->sourceAudioID != source.id))
        invalid(groupReason);

    // The stems must differ from the source in both item id and file. Otherwise applying() would
    // look up a stem by its file and find the source's item.
    if (hasItem(items, source.id)
        || std::any_of(assets.begin(), assets.end(), [&](const ZaveAsset& a) { return a.id == source.assetID; }))
        invalid(groupReason);

    // The first item sets the length that the other three must match. At 44,100 frames a second
    // the 1,800 second limit allows 79,380,000 frames.
    const auto& first = items[0].info;
    if (!first || first->frameCount <= 0 || first->channels != stemChannels || first->sampleRate != stemSampleRate
        || double(first->frameCount) / stemSampleRate > double(maximumStemSeconds))
        invalid(groupReason);
    const qint64 frames = first->frameCount;
    if (project.generation && project.generation->frameCount != frames)
        invalid(groupReason);

    const double seconds = double(frames) / stemSampleRate;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& asset = assets[i];
        const auto& item = items[i];
        const auto& track = project.tracks[i];
        if (asset.byteCount < 0 || !isSafeFileExtension(asset.fileExtension))
            invalid("Unsafe asset reference");
        const ZaveAudioInfo expected{stemSampleRate, frames, stemChannels};
        if (asset.kind != ZaveAssetKind::audio || asset.fileExtension != QLatin1String("caf")
            || item.assetID != asset.id || item.info != expected || track.audioID != item.id
            || track.role != stemrole::separated[i] || track.sourceStart != 0 || track.sourceEnd != seconds
            || track.offset != 0)
            invalid("Incomplete generated stems");
    }

    ZaveAudioInfo{stemSampleRate, frames, stemChannels}.validate();

    // The project refers to audio by item id, so it is checked against a small library holding
    // just the source and the four stems.
    std::vector<ZaveAudioItem> library{source};
    library.insert(library.end(), items.begin(), items.end());
    project.validate(library);
}

ZaveAudioLibrary ZaveGeneratedStemGroup::applying(const ZaveAudioLibrary& current,
                                                  const std::vector<ZaveAsset>& assetList) const {
    // All changes below go into a copy, so a throw at any step leaves the caller's library as it
    // was.
    validate();

    if (std::none_of(assetList.begin(), assetList.end(), [&](const ZaveAsset& a) {
            return a.id == source.assetID && (a.kind == ZaveAssetKind::recording || a.kind == ZaveAssetKind::audio);
        }))
        invalid("The generated stems' original needs recovery");

    ZaveAudioLibrary library = current;

    // A library that already holds an item for the source's file keeps that item.
    ZaveAudioItem* standIn = itemWithAsset(library.items, source.assetID);
    if (!standIn) {
        // The same id with a different file would make two items share an identity, so the merge
        // stops instead of choosing one.
        if (hasItem(library.items, source.id))
            invalid("Conflicting source identity");
        library.items.push_back(source);
        standIn = &library.items.back();
    }
    // Known facts, or a recorded inspection error, are kept; the group's info only fills a gap.
    if (!standIn->info && !standIn->inspectionError)
        standIn->info = source.info;
    // The id is copied now because the insertions below may move the items and invalidate standIn.
    const QUuid sourceID = standIn->id;

    for (const auto& stem : items) {
        if (itemWithAsset(library.items, stem.assetID))
            continue;
        if (hasItem(library.items, stem.id))
            invalid("Conflicting generated audio identity");
        library.items.push_back(stem);
    }

    const bool known = std::any_of(library.projects.begin(), library.projects.end(),
                                   [&](const ZaveStemProject& p) { return p.id == project.id; });
    // A project already present is left alone, along with its settings and the current selection,
    // so a repeated merge does not undo later edits.
    if (!known) {
        ZaveStemProject copy = project;
        copy.originalID = sourceID;
        if (copy.generation)
            copy.generation->sourceAudioID = sourceID;
        // The library may hold these files under other item ids, so the tracks are pointed at the
        // items really there. The lookup cannot return null, since the loop above made sure that
        // each stem's file has an item.
        for (std::size_t i = 0; i < copy.tracks.size() && i < items.size(); ++i)
            copy.tracks[i].audioID = itemWithAsset(library.items, items[i].assetID)->id;
        library.projects.push_back(copy);
        library.selectedProjectID = copy.id;
    }

    library.validate(assetList);
    return library;
}

ZaveGeneratedStemGroup ZaveGeneratedStemGroup::fromJson(const cj::Value& v) { return cj::decodeFields<ZaveGeneratedStemGroup>(v); }

cj::Value ZaveGeneratedStemGroup::toJson() const { return cj::encodeFields(*this); }
