#pragma once

// A stem project: tracks that each play a span of one library recording, with a mix,
// a playback region, named regions and, for separated stems, their provenance.
// Kept beside the library items because the library holds the projects and a project
// is checked against the library's items.

#include "Common/JsonFwd.h"
#include "Veltrane/AudioLibrary/ZaveAudioItem.h"
#include "Veltrane/AudioLibrary/ZaveStemRole.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

struct ZaveStemTrack {
    QUuid id;
    QUuid audioID; // the library item whose audio the track plays
    QString name;
    ZaveStemRole role = ZaveStemRole::custom;
    double sourceStart = 0;
    double sourceEnd = 0;
    double offset = 0;
    bool muted = false;
    bool soloed = false;
    double level = 0.8;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("id", &ZaveStemTrack::id),
                          field("audioID", &ZaveStemTrack::audioID),
                          field("name", &ZaveStemTrack::name),
                          field("role", &ZaveStemTrack::role),
                          field("sourceStart", &ZaveStemTrack::sourceStart),
                          field("sourceEnd", &ZaveStemTrack::sourceEnd),
                          field("offset", &ZaveStemTrack::offset),
                          field("muted", &ZaveStemTrack::muted),
                          field("soloed", &ZaveStemTrack::soloed),
                          field("level", &ZaveStemTrack::level)};
    }
    bool operator==(const ZaveStemTrack& other) const { return common::json::equalFields(*this, other); }

    static ZaveStemTrack fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

struct ZaveStemGeneration {
    static const QString modelIdentifier;   // "spleeter-4stems-v1.4.0"
    static const QString adapterRevisionID; // "spleeter-four-stem-periodic-hann-leading-pad-v1"
    // The digest of the weights archive of the model this build ships: what the store writes
    // into new provenance and what the bundle is verified against.
    static const QString expectedWeightsArchiveSHA256;
    // Every digest this build accepts in stored provenance. Documents name the archive their
    // stems came from, so a later model must add its digest here, not replace the old one.
    static const QStringList knownWeightsArchiveSHA256;
    static constexpr qint64 maximumFrameCount = 79'380'000; // 30 minutes at 44100 Hz

    QUuid sourceAudioID;
    QString modelID;
    QString weightsArchiveSHA256;
    QString adapterRevision;
    qint64 frameCount = 0;
    QDateTime createdAt;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("sourceAudioID", &ZaveStemGeneration::sourceAudioID),
                          field("modelID", &ZaveStemGeneration::modelID),
                          field("weightsArchiveSHA256", &ZaveStemGeneration::weightsArchiveSHA256),
                          field("adapterRevision", &ZaveStemGeneration::adapterRevision),
                          field("frameCount", &ZaveStemGeneration::frameCount),
                          field("createdAt", &ZaveStemGeneration::createdAt)};
    }
    bool operator==(const ZaveStemGeneration& other) const { return common::json::equalFields(*this, other); }

    // "Invalid generated stem provenance" unless the source item exists and the model,
    // digest, revision and frame count are this system's own.
    void validate(const std::vector<ZaveAudioItem>& items) const;

    static ZaveStemGeneration fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

struct ZaveStemProject {
    enum class Mode { original, stems };

    static constexpr std::size_t maximumTracks = 16;
    static constexpr std::size_t maximumRegions = 128;

    QUuid id;
    QString title;
    std::optional<QUuid> originalID;
    std::vector<ZaveStemTrack> tracks;
    Mode mode = Mode::stems;
    std::optional<ZaveAudioRegion> region; // playback limited to this span; absent: whole project
    std::vector<ZaveAudioRegion> regions;
    bool loop = false;
    double masterLevel = 0.8;
    std::optional<QDateTime> removedAt;
    std::optional<QUuid> sourceRegionID; // the slice the project was made from
    std::optional<QUuid> sourceAudioID;  // the item holding that slice; absent: originalID
    std::optional<ZaveStemGeneration> generation;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("id", &ZaveStemProject::id),
                          field("title", &ZaveStemProject::title),
                          field("originalID", &ZaveStemProject::originalID),
                          field("tracks", &ZaveStemProject::tracks),
                          field("mode", &ZaveStemProject::mode),
                          field("region", &ZaveStemProject::region),
                          field("regions", &ZaveStemProject::regions),
                          field("loop", &ZaveStemProject::loop),
                          field("masterLevel", &ZaveStemProject::masterLevel),
                          field("removedAt", &ZaveStemProject::removedAt),
                          field("sourceRegionID", &ZaveStemProject::sourceRegionID),
                          field("sourceAudioID", &ZaveStemProject::sourceAudioID),
                          field("generation", &ZaveStemProject::generation)};
    }
    bool operator==(const ZaveStemProject& other) const { return common::json::equalFields(*this, other); }

    // Throws ZaveStoreError::invalidDocument with the first broken rule's reason.
    void validate(const std::vector<ZaveAudioItem>& items) const;

    // The track's effective gain: mute, then audition, then solo.
    float gain(const ZaveStemTrack& track, const std::optional<QUuid>& audition) const;

    // The playing length in seconds; 0 when nothing can be measured.
    double duration(const std::vector<ZaveAudioItem>& items) const;

    // The item holding the slice the project was cut from, if it was.
    std::optional<QUuid> sliceSourceAudioID() const;

    // Points the project at another original while keeping its slice identity.
    void setOriginalReference(const std::optional<QUuid>& newOriginal);

    static ZaveStemProject fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

template <>
struct common::json::EnumTable<ZaveStemProject::Mode> {
    static constexpr EnumEntry<ZaveStemProject::Mode> entries[] = {
        {ZaveStemProject::Mode::original, "original"},
        {ZaveStemProject::Mode::stems, "stems"},
    };
};
