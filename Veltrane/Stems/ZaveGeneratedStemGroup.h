#pragma once

// The result of one four-stem separation, carried as one unit from the separation into
// the audio library: journaled by the store, then merged with an idempotent merge so that
// a crash between storing the files and saving the document never loses or doubles them.

#include "Common/JsonFwd.h"
#include "Veltrane/AudioLibrary/ZaveAudioLibrary.h"
#include "Veltrane/Model/ZaveAsset.h"

#include <QDateTime>

#include <vector>

struct ZaveGeneratedStemGroup {
    static constexpr double stemSampleRate = 44100;
    static constexpr qint64 stemChannels = 2;
    static constexpr qint64 maximumStemSeconds = 1800;

    ZaveAudioItem source;          // the separated item as it was when separation started
    std::vector<ZaveAsset> assets; // the four stem files: vocals, drums, bass, other
    std::vector<ZaveAudioItem> items; // item i describes asset i
    ZaveStemProject project;          // track i plays item i

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("source", &ZaveGeneratedStemGroup::source),
                          field("assets", &ZaveGeneratedStemGroup::assets),
                          field("items", &ZaveGeneratedStemGroup::items),
                          field("project", &ZaveGeneratedStemGroup::project)};
    }
    bool operator==(const ZaveGeneratedStemGroup& other) const { return common::json::equalFields(*this, other); }

    // The group as the store stages it from four stored stem files of `frames` frames each.
    static ZaveGeneratedStemGroup staged(const ZaveAudioItem& source, const std::vector<ZaveAsset>& stemAssets,
                                         qint64 frames, const QDateTime& createdAt);

    // Throws ZaveStoreError::invalidDocument with the first broken rule's reason, or the
    // error of a nested check.
    void validate() const;

    // The library with the group merged in; applying the same group again changes nothing.
    // `assets` is the document's asset list, already holding the group's assets.
    ZaveAudioLibrary applying(const ZaveAudioLibrary& library, const std::vector<ZaveAsset>& assets) const;

    static ZaveGeneratedStemGroup fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};
