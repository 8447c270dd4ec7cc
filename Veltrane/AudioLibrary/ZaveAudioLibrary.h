#pragma once

// The audio library of the saved document: imported recordings, stem projects and the
// project chosen in the workspace.

#include "Common/JsonFwd.h"
#include "Veltrane/AudioLibrary/ZaveAudioItem.h"
#include "Veltrane/AudioLibrary/ZaveStemProject.h"
#include "Veltrane/Model/ZaveAsset.h"

#include <QUuid>

#include <optional>
#include <vector>

struct ZaveAudioLibrary {
    static constexpr std::size_t maximumRegionsPerItem = 128;

    std::vector<ZaveAudioItem> items; // in the order added; removed items stay
    std::vector<ZaveStemProject> projects;
    std::optional<QUuid> selectedProjectID;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("items", &ZaveAudioLibrary::items),
                          field("projects", &ZaveAudioLibrary::projects),
                          field("selectedProjectID", &ZaveAudioLibrary::selectedProjectID)};
    }
    bool operator==(const ZaveAudioLibrary& other) const { return common::json::equalFields(*this, other); }

    // Library-wide references first, then each item, then each project; throws
    // ZaveStoreError::invalidDocument with the first broken rule's reason.
    void validate(const std::vector<ZaveAsset>& assets) const;

    static ZaveAudioLibrary fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};
