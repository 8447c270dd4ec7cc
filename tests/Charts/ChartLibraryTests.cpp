/*
 * Tests the rules for chart links, charts and the chart library, the check of a link against a
 * timeline, and the JSON form of all three. The validation tests are tables: each case changes a
 * freshly built valid object, and the result of validate() is compared with the exact message
 * expected, or with `valid`. Where a case holds two faults, the message shows which check runs
 * first. The small builders below give objects that are valid as they stand, so a failure can be
 * put down to the change a case makes.
 */
#include "Veltrane/Charts/ZaveChartLibrary.h"

#include "Common/Json.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace cj = common::json;

namespace {

using testsupport::at;
using testsupport::failure;
using testsupport::reason;
using testsupport::uuid;
using testsupport::valid;

// Only the id varies, so links with different ids differ in nothing else and links with the same
// id are equal.
ZaveChartAnchor anchor(int id) {
    return {uuid(id), 2, QStringLiteral("B"), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, 4, 4};
}

// Everything but the asset id keeps its default value. The library has no separate chart id: the
// selected and last-opened ids are compared with this asset id.
ZaveChart chart(int asset) {
    ZaveChart c;
    c.assetID = uuid(asset);
    return c;
}

// A document with the lower-case extension "pdf" is what the library accepts as a chart's asset;
// the cases below change one or the other to have it refused.
ZaveAsset pdf(int id) {
    return {uuid(id), ZaveAssetKind::document, QStringLiteral("Chart.pdf"), QStringLiteral("pdf"), 2048,
            at("2026-01-01T00:00:00Z")};
}

// Grouping and subdivisions are derived from the numerator so that they fit the meter: 3/4 gives
// one group of 3 and the subdivisions 2, 2, 2.
VTMeasure measure(const char* id, qint64 numerator = 4, qint64 denominator = 4) {
    VTMeasure m;
    m.id = QString::fromUtf8(id);
    m.meter.numerator = numerator;
    m.meter.denominator = denominator;
    m.meter.grouping = {numerator};
    m.subdivisionsPerPulse = std::vector<qint64>(size_t(numerator), 2);
    return m;
}

} // namespace

TEST(ZaveChartAnchor, Validation) {
    const char* bad = "Invalid manual chart mapping";
    const struct {
        const char* name;
        std::function<void(ZaveChartAnchor&)> change;
        std::optional<QString> message;
    } cases[] = {
        {"base", [](auto&) {}, valid},
        {"page 99999", [](auto& a) { a.pageIndex = 99999; }, valid},
        {"page 100000", [](auto& a) { a.pageIndex = 100000; }, reason(bad)},
        {"page -1", [](auto& a) { a.pageIndex = -1; }, reason(bad)},
        {"no measures", [](auto& a) { a.measureIDs.clear(); }, reason(bad)},
        {"256 measures",
         [](auto& a) {
             a.measureIDs.clear();
             for (int i = 0; i < 256; ++i)
                 a.measureIDs.push_back(QString::number(i));
             // B is no longer in the list, so the link must move to a listed id or it would be
             // refused for that instead. "255" is the last of the 256, which also shows that the
             // whole list is searched.
             a.measureID = QStringLiteral("255");
         },
         valid},
        {"257 measures",
         [](auto& a) {
             a.measureIDs.clear();
             for (int i = 0; i < 257; ++i)
                 a.measureIDs.push_back(QString::number(i));
             // With a listed id and no repeats among the 257, the length of the list is the only
             // thing left to refuse.
             a.measureID = QStringLiteral("0");
         },
         reason(bad)},
        {"repeated id", [](auto& a) { a.measureIDs.push_back(QStringLiteral("A")); }, reason(bad)},
        {"linked measure not listed", [](auto& a) { a.measureID = QStringLiteral("D"); }, reason(bad)},
        {"numerator 0", [](auto& a) { a.numerator = 0; }, reason(bad)},
        {"numerator 32", [](auto& a) { a.numerator = 32; }, valid},
        {"numerator 33", [](auto& a) { a.numerator = 33; }, reason(bad)},
        {"denominator 3", [](auto& a) { a.denominator = 3; }, reason(bad)},
        {"denominator 32", [](auto& a) { a.denominator = 32; }, reason(bad)},
        {"denominator 2, 8, 16", [](auto& a) { a.denominator = 16; }, valid},
    };
    for (const auto& c : cases) {
        auto a = anchor(1);
        c.change(a);
        EXPECT_EQ(failure([&] { a.validate(); }), c.message) << c.name;
    }
}

TEST(ZaveChart, Validation) {
    const char* settings = "Invalid chart reading settings";
    const char* count = "Invalid chart mapping count";
    const struct {
        const char* name;
        std::function<void(ZaveChart&)> change;
        std::optional<QString> message;
    } cases[] = {
        {"new chart", [](auto&) {}, valid},
        {"4 points per second", [](auto& c) { c.pointsPerSecond = 4; }, valid},
        {"80 points per second", [](auto& c) { c.pointsPerSecond = 80; }, valid},
        {"3.99", [](auto& c) { c.pointsPerSecond = 3.99; }, reason(settings)},
        {"80.01", [](auto& c) { c.pointsPerSecond = 80.01; }, reason(settings)},
        {"infinite", [](auto& c) { c.pointsPerSecond = std::numeric_limits<double>::infinity(); }, reason(settings)},
        {"NaN", [](auto& c) { c.pointsPerSecond = std::nan(""); }, reason(settings)},
        {"page -1", [](auto& c) { c.pageIndex = -1; }, reason(settings)},
        {"empty link list", [](auto& c) { c.anchors = std::vector<ZaveChartAnchor>{}; }, valid},
        {"128 links",
         [](auto& c) {
             // The list is optional and absent in a new chart, so it has to be created before
             // links can be added through it.
             c.anchors = std::vector<ZaveChartAnchor>{};
             for (int i = 0; i < 128; ++i)
                 c.anchors->push_back(anchor(100 + i));
         },
         valid},
        {"129 valid links",
         [](auto& c) {
             c.anchors = std::vector<ZaveChartAnchor>{};
             // Too many links and a repeated id give the same message. The ids run from 100 to 228
             // without a repeat, so only the count can be the cause here.
             for (int i = 0; i < 129; ++i)
                 c.anchors->push_back(anchor(100 + i));
         },
         reason(count)},
        {"two links share an id", [](auto& c) { c.anchors = std::vector<ZaveChartAnchor>{anchor(1), anchor(1)}; },
         reason(count)},
        {"an invalid link", [](auto& c) {
             // The ids 1 and 2 differ, so the count and duplicate rules are met and the link's own
             // message comes through unchanged.
             auto bad = anchor(2);
             bad.numerator = 0;
             c.anchors = std::vector<ZaveChartAnchor>{anchor(1), bad};
         },
         reason("Invalid manual chart mapping")},
        {"settings before links",
         [](auto& c) {
             // Two faults at once: 1 is below the minimum of 4, and the links share an id. The
             // expected message shows that the settings are checked first.
             c.pointsPerSecond = 1;
             c.anchors = std::vector<ZaveChartAnchor>{anchor(1), anchor(1)};
         },
         reason(settings)},
    };
    for (const auto& c : cases) {
        auto ch = chart(1);
        c.change(ch);
        EXPECT_EQ(failure([&] { ch.validate(); }), c.message) << c.name;
    }
}

// The two remembered ids follow different rules: the selected chart must exist and not be removed,
// while the last-opened one only has to exist.
TEST(ZaveChartLibrary, Validation) {
    const struct {
        const char* name;
        std::function<void(ZaveChartLibrary&, std::vector<ZaveAsset>&)> change;
        std::optional<QString> message;
    } cases[] = {
        {"base", [](auto&, auto&) {}, valid},
        {"empty library, no assets", [](auto& l, auto& a) { l = {}; a.clear(); }, valid},
        {"duplicate charts, one removed",
         [](auto& l, auto&) {
             // A removed chart still occupies its asset id, so a second entry for the same asset
             // is refused even though only one of them is visible.
             auto copy = l.charts[0];
             copy.removedAt = at("2026-02-01T00:00:00Z");
             l.charts.push_back(copy);
         },
         reason("Duplicate charts")},
        {"duplicates before a bad chart",
         [](auto& l, auto&) {
             // The bad chart stands first and the repeated one last, so the duplicate check must
             // cover the whole list before any single chart is validated.
             l.charts[0].pointsPerSecond = 0;
             l.charts.push_back(l.charts[1]);
         },
         reason("Duplicate charts")},
        {"chart check before its asset",
         [](auto& l, auto& a) {
             l.charts[0].pointsPerSecond = 0;
             a.clear();
         },
         reason("Invalid chart reading settings")},
        {"asset list empty", [](auto&, auto& a) { a.clear(); }, reason("Missing chart asset reference")},
        {"asset of kind recording", [](auto&, auto& a) { a[1].kind = ZaveAssetKind::recording; },
         reason("Missing chart asset reference")},
        {"extension PDF", [](auto&, auto& a) { a[1].fileExtension = QStringLiteral("PDF"); },
         reason("Missing chart asset reference")},
        // The library takes the asset list as given; a repeated id is the document's own check.
        {"chart's id also on a recording listed first",
         [](auto&, auto& a) {
             // a[1] is the asset of chart 1. With the recording placed in front, a lookup that
             // stopped at the first matching id would find the wrong kind and fail.
             const ZaveAsset copy = a[1];
             a.insert(a.begin(), copy);
             a[0].kind = ZaveAssetKind::recording;
         },
         valid},
        {"chart's id also on a recording listed after it",
         [](auto&, auto& a) {
             // The mirror of the case above: here a lookup in which the last entry for an id wins
             // would fail.
             const ZaveAsset copy = a[1];
             a.push_back(copy);
             a.back().kind = ZaveAssetKind::recording;
         },
         valid},
        {"chart's id only on a recording and a PNG",
         [](auto&, auto& a) {
             // One entry has the right extension and the other the right kind, but neither has
             // both. The conditions must be met by a single asset, not by the id's entries taken
             // together.
             a[1].kind = ZaveAssetKind::recording;
             a.push_back(pdf(1));
             a.back().fileExtension = QStringLiteral("png");
         },
         reason("Missing chart asset reference")},
        {"selected chart removed", [](auto& l, auto&) { l.charts[0].removedAt = at("2026-02-01T00:00:00Z"); },
         reason("Missing selected chart")},
        {"selected chart unknown", [](auto& l, auto&) { l.selectedChartID = uuid(99); },
         reason("Missing selected chart")},
        {"last opened removed", [](auto& l, auto&) { l.charts[1].removedAt = at("2026-02-01T00:00:00Z"); }, valid},
        {"last opened unknown", [](auto& l, auto&) { l.lastOpenedChartID = uuid(99); },
         reason("Missing last-opened chart")},
        {"selection before last opened",
         [](auto& l, auto&) {
             // Neither id is known, so the message tells which of the two is looked up first.
             l.selectedChartID = uuid(98);
             l.lastOpenedChartID = uuid(99);
         },
         reason("Missing selected chart")},
    };
    for (const auto& c : cases) {
        ZaveChartLibrary library{{chart(1), chart(2)}, uuid(1), uuid(2)};
        // The assets are in the opposite order to the charts, so matching has to go by id. In the
        // cases, a[1] therefore belongs to l.charts[0].
        std::vector<ZaveAsset> assets{pdf(2), pdf(1)};
        c.change(library, assets);
        EXPECT_EQ(failure([&] { library.validate(assets); }), c.message) << c.name;
    }
}

TEST(ZaveChartLibrary, VisibleAndRemovedInStoredOrder) {
    ZaveChartLibrary library{{chart(1), chart(2), chart(3)}, std::nullopt, std::nullopt};
    // The removal dates run against the stored order: sorting by date would give 3, 1, but the
    // expected result is 1, 3.
    library.charts[2].removedAt = at("2026-02-01T00:00:00Z"); // removed first
    library.charts[0].removedAt = at("2026-02-02T00:00:00Z"); // removed later
    const auto removed = library.removedCharts();
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[0].assetID, uuid(1));
    EXPECT_EQ(removed[1].assetID, uuid(3));
    EXPECT_EQ(library.visibleCharts(), std::vector<ZaveChart>{library.charts[1]});
}

// A link applies while the timeline has the same measure ids in the same order and the linked
// measure keeps its numerator and denominator. Each variant below changes a copy of the matching
// timeline.
TEST(ZaveChartAnchor, StillApplies) {
    const auto link = anchor(1); // made against A, B, C with B in 4/4
    VTMusicalTimeline timeline;
    timeline.measures = {measure("A"), measure("B"), measure("C", 3, 4)};
    EXPECT_TRUE(link.matches(timeline));

    auto regrouped = timeline; // grouping and other measures' meters do not count
    regrouped.measures[1].meter.grouping = {2, 2};
    regrouped.measures[0] = measure("A", 7, 8);
    EXPECT_TRUE(link.matches(regrouped));

    // Even a measure added after the linked one, which leaves B where it was, ends the match: the
    // whole id list is compared.
    auto appended = timeline;
    appended.measures.push_back(measure("D"));
    EXPECT_FALSE(link.matches(appended));

    // The same three ids and meters, now in the order A, C, B, so comparing them as a set would
    // not be enough.
    auto swapped = timeline;
    std::swap(swapped.measures[1], swapped.measures[2]);
    EXPECT_FALSE(link.matches(swapped));

    // The ids are untouched; only the linked measure's meter differs. The same kind of change to A
    // above was ignored.
    auto threeFour = timeline;
    threeFour.measures[1] = measure("B", 3, 4);
    EXPECT_FALSE(link.matches(threeFour));

    auto cut = timeline;
    cut.measures.pop_back();
    EXPECT_FALSE(link.matches(cut));
}

TEST(ZaveChartLibrary, Json) {
    const auto bare = chart(1);
    const auto json = bare.toJson();
    // Optional values that are not set are left out of the object, not written as null.
    EXPECT_FALSE(json.contains("removedAt"));
    EXPECT_FALSE(json.contains("anchors"));
    EXPECT_EQ(json["mode"], "Scroll");
    EXPECT_EQ(json["appearance"], "Paper");
    const auto back = ZaveChart::fromJson(json);
    EXPECT_EQ(back, bare);
    EXPECT_EQ(back.anchors, std::nullopt);

    auto empty = bare;
    empty.anchors = std::vector<ZaveChartAnchor>{};
    EXPECT_NE(empty, bare); // an empty link list is not an absent one
    EXPECT_TRUE(empty.toJson()["anchors"].is_array());
    EXPECT_EQ(ZaveChart::fromJson(empty.toJson()), empty);

    // Unlike `bare`, this chart sets both optional fields, so the library's round trip through
    // text covers charts with and without them.
    auto full = chart(2);
    full.pageIndex = 3;
    full.mode = ZaveChartReadingMode::swipe;
    full.appearance = ZaveChartAppearance::dark;
    full.pointsPerSecond = 22.5;
    full.removedAt = at("2026-02-01T00:00:00Z");
    full.anchors = std::vector<ZaveChartAnchor>{anchor(5)};
    const ZaveChartLibrary library{{bare, full}, uuid(1), uuid(2)};
    EXPECT_EQ(ZaveChartLibrary::fromJson(cj::parse(cj::write(library.toJson()))), library);

    const ZaveChartLibrary none;
    // The unset ids leave no key behind, but the list of charts is written even when empty,
    // because reading requires it.
    EXPECT_EQ(cj::write(none.toJson()), R"({"charts":[]})");

    // Names are matched by exact spelling: "paper" differs from the accepted "Paper" only in its
    // first letter.
    for (const char* appearance : {"paper", "Sepia"}) {
        auto wrong = json;
        wrong["appearance"] = appearance;
        EXPECT_THROW(ZaveChart::fromJson(wrong), common::DecodingError) << appearance;
    }
    auto wrongMode = json;
    wrongMode["mode"] = "scroll";
    EXPECT_THROW(ZaveChart::fromJson(wrongMode), common::DecodingError);
    auto noSpeed = json;
    // A new chart gets a valid speed by default, but reading does not fall back on it: the key
    // must be there.
    noSpeed.erase("pointsPerSecond");
    EXPECT_THROW(ZaveChart::fromJson(noSpeed), common::DecodingError);
    auto anchorJson = anchor(1).toJson();
    anchorJson.erase("measureIDs");
    EXPECT_THROW(ZaveChartAnchor::fromJson(anchorJson), common::DecodingError);
    auto noCharts = library.toJson();
    noCharts.erase("charts");
    EXPECT_THROW(ZaveChartLibrary::fromJson(noCharts), common::DecodingError);
}
