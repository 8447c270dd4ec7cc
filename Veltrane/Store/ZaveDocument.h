#pragma once

// Everything the app keeps between launches, in one value, saved as zave.json.

#include "Common/JsonFwd.h"
#include "Veltrane/AudioLibrary/ZaveAudioLibrary.h"
#include "Veltrane/AudioLibrary/ZaveGuitarSample.h"
#include "Veltrane/Charts/ZaveChartLibrary.h"
#include "Veltrane/Drums/ZaveDrumKit.h"
#include "Veltrane/Drums/ZaveGroove.h"
#include "Veltrane/Guitar/ZaveStrumPattern.h"
#include "Veltrane/Practice/ZavePracticeRun.h"
#include "Veltrane/Practice/ZaveRoutine.h"
#include "Veltrane/Speech/ZaveRecording.h"
#include "Veltrane/Model/ZaveAsset.h"
#include "Veltrane/Store/ZaveLessonRecords.h"
#include "Veltrane/Store/ZavePracticeTask.h"
#include "Veltrane/Store/ZaveWorkspace.h"

#include <QDateTime>
#include <QUuid>

#include <functional>
#include <string>
#include <string_view>
#include <optional>
#include <vector>

struct ZaveDocument {
    static constexpr qint64 currentSchemaVersion = 1;
    static constexpr size_t maximumGuitarSamples = 64;
    static constexpr size_t maximumLessonQuestions = 2000;
    static constexpr size_t maximumKitSamples = 256;
    static constexpr double maximumKitSliceSeconds = 30;

    qint64 schemaVersion = currentSchemaVersion;
    QUuid id;
    QDateTime updatedAt;
    ZaveWorkspace workspace;
    std::vector<LessonWrapUpDraft> lessonDrafts;
    std::optional<QUuid> activeLessonID;
    std::vector<KeptLessonWrapUp> keptLessons;
    std::vector<ZavePracticeTask> tasks;
    std::vector<ZaveRoutine> routines;
    std::vector<ZaveSavedSetup> savedSetups;
    std::vector<ZaveAsset> assets;
    std::vector<ZaveImportRecord> imports;
    std::optional<ZaveChartLibrary> chartLibrary;
    std::optional<std::vector<ZaveRecording>> recordings;
    std::optional<std::vector<ZaveGroove>> grooves;
    std::optional<std::vector<ZaveDrumKit>> drumKits;
    std::optional<std::vector<ZaveStrumPattern>> strums;
    std::optional<ZaveAudioLibrary> audioLibrary;
    std::optional<std::vector<ZaveGuitarSample>> guitarSamples;
    std::optional<ZavePracticeJournal> practiceJournal;
    std::optional<QUuid> activeDrumKitID;
    std::optional<std::vector<ZaveLessonQuestion>> lessonQuestions;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("schemaVersion", &ZaveDocument::schemaVersion),
                          field("id", &ZaveDocument::id),
                          field("updatedAt", &ZaveDocument::updatedAt),
                          field("workspace", &ZaveDocument::workspace),
                          field("lessonDrafts", &ZaveDocument::lessonDrafts),
                          field("activeLessonID", &ZaveDocument::activeLessonID),
                          field("keptLessons", &ZaveDocument::keptLessons),
                          field("tasks", &ZaveDocument::tasks),
                          field("routines", &ZaveDocument::routines),
                          field("savedSetups", &ZaveDocument::savedSetups),
                          field("assets", &ZaveDocument::assets),
                          field("imports", &ZaveDocument::imports),
                          field("chartLibrary", &ZaveDocument::chartLibrary),
                          field("recordings", &ZaveDocument::recordings),
                          field("grooves", &ZaveDocument::grooves),
                          field("drumKits", &ZaveDocument::drumKits),
                          field("strums", &ZaveDocument::strums),
                          field("audioLibrary", &ZaveDocument::audioLibrary),
                          field("guitarSamples", &ZaveDocument::guitarSamples),
                          field("practiceJournal", &ZaveDocument::practiceJournal),
                          field("activeDrumKitID", &ZaveDocument::activeDrumKitID),
                          field("lessonQuestions", &ZaveDocument::lessonQuestions)};
    }
    bool operator==(const ZaveDocument& other) const { return common::json::equalFields(*this, other); }

    // The whole-document check: its rules run in a fixed order and the first broken one
    // throws (ZaveStoreError, or the nested record's own error passed through).
    void validate() const;

    // Decoding checks types only; the caller checks the version and calls validate().
    static ZaveDocument fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
    // The same coding straight to and from text, without a tree of the whole document.
    static ZaveDocument readJson(common::json::TextReader& r);
    void writeJson(common::json::TextWriter& w) const;

    // Whether the saved audio library lists an item for the asset / the chart library a chart.
    bool audioLibraryHoldsAsset(const QUuid& assetID) const;
    bool chartLibraryHoldsAsset(const QUuid& assetID) const;

    // zave.json bytes: sorted keys, compact, ISO 8601 dates.
    QByteArray encoded() const;
    // The same bytes, written into out (emptied first): the store keeps one buffer for saves.
    void encodeInto(std::string& out) const;
    // The same, calling progress(the bytes so far) each time about `every` more are written.
    void encodeInto(std::string& out, size_t every, std::function<void(std::string_view)> progress) const;
    // Reads zave.json bytes: the schemaVersion header first (another version than 1 throws
    // unsupportedSchema whatever else the file holds), then the whole document, then
    // validate(). Malformed or mistyped content throws DecodingError.
    static ZaveDocument decoded(const QByteArray& bytes);
    // Reads only the schemaVersion header; throws DecodingError when it is missing or not an integer.
    static qint64 headerVersion(const QByteArray& bytes);
};
