#pragma once

// The imported PDF charts of the saved document with their reading settings and
// page-to-bar links. A chart is named everywhere by the id of its stored PDF asset.

#include "Common/JsonFwd.h"
#include "Veltrane/Model/VTMusicalTimeline.h"
#include "Veltrane/Model/ZaveAsset.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

// The raw values are also the labels the reader shows.
enum class ZaveChartReadingMode { scroll, swipe };
enum class ZaveChartAppearance { paper, dim, dark };

template <>
struct common::json::EnumTable<ZaveChartReadingMode> {
    static constexpr EnumEntry<ZaveChartReadingMode> entries[] = {
        {ZaveChartReadingMode::scroll, "Scroll"},
        {ZaveChartReadingMode::swipe, "Swipe"},
    };
};

template <>
struct common::json::EnumTable<ZaveChartAppearance> {
    static constexpr EnumEntry<ZaveChartAppearance> entries[] = {
        {ZaveChartAppearance::paper, "Paper"},
        {ZaveChartAppearance::dim, "Dim"},
        {ZaveChartAppearance::dark, "Dark"},
    };
};

// A page of a chart linked to a measure, with a fingerprint of the timeline it was made
// against; the link stays stored when the timeline changes and simply stops applying.
struct ZaveChartAnchor {
    QUuid id;
    qint64 pageIndex = 0;
    QString measureID;
    std::vector<QString> measureIDs; // every measure id in timeline order when the link was made
    qint64 numerator = 4;
    qint64 denominator = 4;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("id", &ZaveChartAnchor::id),
                          field("pageIndex", &ZaveChartAnchor::pageIndex),
                          field("measureID", &ZaveChartAnchor::measureID),
                          field("measureIDs", &ZaveChartAnchor::measureIDs),
                          field("numerator", &ZaveChartAnchor::numerator),
                          field("denominator", &ZaveChartAnchor::denominator)};
    }
    bool operator==(const ZaveChartAnchor& other) const { return common::json::equalFields(*this, other); }

    // "Invalid manual chart mapping" unless the page, the fingerprint and the meter are sound.
    void validate() const;
    // Whether the link still applies: the same measures in the same order, and the linked
    // measure still in the same meter.
    bool matches(const VTMusicalTimeline& timeline) const;

    static ZaveChartAnchor fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

struct ZaveChart {
    static constexpr double defaultPointsPerSecond = 18.0;

    QUuid assetID;
    qint64 pageIndex = 0;
    ZaveChartReadingMode mode = ZaveChartReadingMode::scroll;
    ZaveChartAppearance appearance = ZaveChartAppearance::paper;
    double pointsPerSecond = defaultPointsPerSecond;
    std::optional<QDateTime> removedAt;
    // Absent on charts that never had links; an empty list is a different value.
    std::optional<std::vector<ZaveChartAnchor>> anchors;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("assetID", &ZaveChart::assetID),
                          field("pageIndex", &ZaveChart::pageIndex),
                          field("mode", &ZaveChart::mode),
                          field("appearance", &ZaveChart::appearance),
                          field("pointsPerSecond", &ZaveChart::pointsPerSecond),
                          field("removedAt", &ZaveChart::removedAt),
                          field("anchors", &ZaveChart::anchors)};
    }
    bool operator==(const ZaveChart& other) const { return common::json::equalFields(*this, other); }

    // Reading settings, then the link count, then each link.
    void validate() const;

    static ZaveChart fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

struct ZaveChartLibrary {
    std::vector<ZaveChart> charts; // visible and removed, in the order added
    std::optional<QUuid> selectedChartID;
    std::optional<QUuid> lastOpenedChartID;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("charts", &ZaveChartLibrary::charts),
                          field("selectedChartID", &ZaveChartLibrary::selectedChartID),
                          field("lastOpenedChartID", &ZaveChartLibrary::lastOpenedChartID)};
    }
    bool operator==(const ZaveChartLibrary& other) const { return common::json::equalFields(*this, other); }

    std::vector<ZaveChart> visibleCharts() const;
    // In stored order, not by removal date.
    std::vector<ZaveChart> removedCharts() const;

    // Throws ZaveStoreError::invalidDocument with the first broken rule's reason.
    void validate(const std::vector<ZaveAsset>& assets) const;

    static ZaveChartLibrary fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};
