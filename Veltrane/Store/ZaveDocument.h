#pragma once

// Everything the app keeps between launches, in one value, saved as zave.json.
// Records whose models live in other folders are carried as their stored JSON objects until
// those models are wired in; they round-trip unchanged.

#include "Common/Json.h"
#include "Veltrane/Store/ZaveAsset.h"
#include "Veltrane/Store/ZaveWorkspace.h"

#include <QDateTime>
#include <QUuid>

#include <optional>
#include <vector>

using StoredRecord = common::json::Value;

struct ZaveDocument {
    static constexpr qint64 currentSchemaVersion = 1;

    qint64 schemaVersion = currentSchemaVersion;
    QUuid id;
    QDateTime updatedAt;
    ZaveWorkspace workspace;
    std::vector<StoredRecord> lessonDrafts;
    std::optional<QUuid> activeLessonID;
    std::vector<StoredRecord> keptLessons;
    std::vector<StoredRecord> tasks;
    std::vector<StoredRecord> routines;
    std::vector<ZaveSavedSetup> savedSetups;
    std::vector<ZaveAsset> assets;
    std::vector<ZaveImportRecord> imports;
    std::optional<StoredRecord> chartLibrary;
    std::optional<std::vector<StoredRecord>> recordings;
    std::optional<std::vector<StoredRecord>> grooves;
    std::optional<std::vector<StoredRecord>> drumKits;
    std::optional<std::vector<StoredRecord>> strums;
    std::optional<StoredRecord> audioLibrary;
    std::optional<std::vector<StoredRecord>> guitarSamples;
    std::optional<StoredRecord> practiceJournal;
    std::optional<QUuid> activeDrumKitID;
    std::optional<std::vector<StoredRecord>> lessonQuestions;

    bool operator==(const ZaveDocument&) const = default;

    // The whole-document check; throws ZaveStoreError or VTFidelityError.
    void validate() const;

    static ZaveDocument fromJson(const common::json::Value& v);
    common::json::Value toJson() const;

    // Whether the saved audio library lists an item for the asset / the chart library a chart.
    bool audioLibraryHoldsAsset(const QUuid& assetID) const;
    bool chartLibraryHoldsAsset(const QUuid& assetID) const;

    // zave.json bytes: sorted keys, compact, ISO 8601 dates.
    QByteArray encoded() const;
    // Reads only the schemaVersion header; throws DecodingError when it is missing or not an integer.
    static qint64 headerVersion(const QByteArray& bytes);
};
