/*
 * Checks stored charts and their page links, and converts them to and from JSON through the field
 * tables of the structs. Validation runs from the top down: the library checks its own ids and
 * references and calls each chart, which in turn checks its links. The first broken rule ends the
 * pass by throwing. The library check needs the document's assets, because a chart holds only the
 * id of its PDF.
 */
#include "Veltrane/Charts/ZaveChartLibrary.h"

#include "Common/Json.h"
#include "Veltrane/Model/RecordChecks.h"
#include "Veltrane/Model/ZaveStoreError.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <set>

namespace cj = common::json;

namespace {

using recordcheck::invalid;

constexpr std::size_t kMaximumAnchors = 128;

} // namespace

void ZaveChartAnchor::validate() const {
    // A set drops repeats, so a size difference reveals them: ids a, b, a give 2 distinct out of 3
    // and are refused.
    const std::set<QString> distinct(measureIDs.begin(), measureIDs.end());
    // The linked measure must itself be in the recorded list, which also has to hold 1 to 256 ids.
    // A meter of 7/8 passes, while 4/3 fails on its denominator.
    const bool valid = pageIndex >= 0 && pageIndex <= 99999 && !measureIDs.empty() && measureIDs.size() <= 256
        && distinct.size() == measureIDs.size() && distinct.count(measureID) == 1 && numerator >= 1
        && numerator <= 32 && (denominator == 2 || denominator == 4 || denominator == 8 || denominator == 16);
    if (!valid)
        invalid("Invalid manual chart mapping");
}

bool ZaveChartAnchor::matches(const VTMusicalTimeline& timeline) const {
    // Comparing sizes first keeps the index below within both lists, and makes an added or removed
    // measure end the match.
    if (timeline.measures.size() != measureIDs.size())
        return false;
    for (std::size_t i = 0; i < measureIDs.size(); ++i)
        if (timeline.measures[i].id != measureIDs[i])
            return false;
    // Only the linked measure's meter counts. If it goes from 4/4 to 3/4 the link stops applying,
    // while a meter change in another measure leaves it alone.
    return std::any_of(timeline.measures.begin(), timeline.measures.end(), [this](const VTMeasure& m) {
        return m.id == measureID && m.meter.numerator == numerator && m.meter.denominator == denominator;
    });
}

ZaveChartAnchor ZaveChartAnchor::fromJson(const cj::Value& v) { return common::json::decodeFields<ZaveChartAnchor>(v); }

cj::Value ZaveChartAnchor::toJson() const { return common::json::encodeFields(*this); }

void ZaveChart::validate() const {
    // The finite test is needed because NaN compares false with both 4 and 80 and would otherwise
    // pass the range.
    if (pageIndex < 0 || !std::isfinite(pointsPerSecond) || pointsPerSecond < 4 || pointsPerSecond > 80)
        invalid("Invalid chart reading settings");
    // Absent links are treated as an empty list. The conditional yields a temporary copy, which
    // the const reference keeps alive to the end of the function.
    const auto& links = anchors ? *anchors : std::vector<ZaveChartAnchor>{};
    std::set<QUuid> ids;
    for (const auto& a : links)
        ids.insert(a.id);
    // Link ids must be unique within their chart, and exactly 128 links are still allowed.
    if (links.size() > kMaximumAnchors || ids.size() != links.size())
        invalid("Invalid chart mapping count");
    for (const auto& a : links)
        a.validate();
}

ZaveChart ZaveChart::fromJson(const cj::Value& v) { return common::json::decodeFields<ZaveChart>(v); }

cj::Value ZaveChart::toJson() const { return common::json::encodeFields(*this); }

std::vector<ZaveChart> ZaveChartLibrary::visibleCharts() const {
    std::vector<ZaveChart> out;
    std::copy_if(charts.begin(), charts.end(), std::back_inserter(out), [](const ZaveChart& c) { return !c.removedAt; });
    return out;
}

std::vector<ZaveChart> ZaveChartLibrary::removedCharts() const {
    std::vector<ZaveChart> out;
    std::copy_if(charts.begin(), charts.end(), std::back_inserter(out),
                 [](const ZaveChart& c) { return c.removedAt.has_value(); });
    return out;
}

void ZaveChartLibrary::validate(const std::vector<ZaveAsset>& assets) const {
    // Removed charts are included, so an asset can back only one entry, visible or not. The set is
    // used again below for the last-opened chart.
    std::set<QUuid> ids;
    for (const auto& c : charts)
        if (!ids.insert(c.assetID).second)
            invalid("Duplicate charts");
    // The ids of the stored PDFs, looked up once per chart rather than scanning every asset
    // for every chart.
    QSet<QUuid> pdfs;
    pdfs.reserve(qsizetype(assets.size()));
    // The extension comparison is case-sensitive: "pdf" counts and "PDF" does not.
    for (const auto& a : assets)
        if (a.kind == ZaveAssetKind::document && a.fileExtension == QLatin1String("pdf"))
            pdfs.insert(a.id);
    for (const auto& c : charts) {
        c.validate();
        if (!pdfs.contains(c.assetID))
            invalid("Missing chart asset reference");
    }
    // The selected chart must be visible, whereas the last-opened one below may also be a removed
    // chart. Either id may be absent.
    if (selectedChartID) {
        const auto visible = visibleCharts();
        if (std::none_of(visible.begin(), visible.end(),
                         [&](const ZaveChart& c) { return c.assetID == *selectedChartID; }))
            invalid("Missing selected chart");
    }
    if (lastOpenedChartID && !ids.count(*lastOpenedChartID))
        invalid("Missing last-opened chart");
}

ZaveChartLibrary ZaveChartLibrary::fromJson(const cj::Value& v) { return common::json::decodeFields<ZaveChartLibrary>(v); }

cj::Value ZaveChartLibrary::toJson() const { return common::json::encodeFields(*this); }
