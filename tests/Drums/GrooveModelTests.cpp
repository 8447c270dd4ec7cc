/*
 * Pins the groove model's rules: which ranges and measure shapes validate accepts, what blank
 * produces, how names and symbols map to the enums, how JSON numbers are read, and what the stored
 * form must contain. The two validation tests are tables in which each row alters a fresh valid
 * groove and compares the outcome, either ok or the exact refusal text. Since the texts are
 * compared literally, rewording a message in the model breaks these tests. The last test sends a
 * groove through toJson and fromJson and then damages the JSON to see it refused.
 */
#include "DrumsTestSupport.h"
#include "Common/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace cj = common::json;
using namespace drumstest;

TEST(ZaveGroove, ValidateRangeChecks) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QString range = QStringLiteral("Unsupported groove range");
    struct Case {
        const char* name;
        std::function<void(ZaveGroove&)> change;
        QString expected;
    };
    // Range ends are inclusive: tempo 30 to 240, swing 50 to 75, 1 to 32 measures. NaN needs its
    // own rows because it compares false with every number, so a test such as tempo < 30 || tempo
    // > 240 would let it through.
    const Case cases[] = {
        {"valid", [](ZaveGroove&) {}, "ok"},
        {"no measures", [](ZaveGroove& g) { g.measures.clear(); }, range},
        {"32 measures", [](ZaveGroove& g) { g = blankGroove({4, 4, {4}}, 32); }, "ok"},
        {"33 measures", [](ZaveGroove& g) { g = blankGroove({4, 4, {4}}, 33); }, range},
        {"duplicate ids", [](ZaveGroove& g) { g = blankGroove({4, 4, {4}}, 2); g.measures[1].id = "m1"; }, range},
        {"tempo 30", [](ZaveGroove& g) { g.tempo = 30; }, "ok"},
        {"tempo 240", [](ZaveGroove& g) { g.tempo = 240; }, "ok"},
        {"tempo 29.999", [](ZaveGroove& g) { g.tempo = 29.999; }, range},
        {"tempo 240.001", [](ZaveGroove& g) { g.tempo = 240.001; }, range},
        {"tempo inf", [=](ZaveGroove& g) { g.tempo = inf; }, range},
        {"tempo nan", [=](ZaveGroove& g) { g.tempo = nan; }, range},
        {"swing 75", [](ZaveGroove& g) { g.swingPercent = 75; }, "ok"},
        {"swing 49.9", [](ZaveGroove& g) { g.swingPercent = 49.9; }, range},
        {"swing 75.1", [](ZaveGroove& g) { g.swingPercent = 75.1; }, range},
        {"swing nan", [=](ZaveGroove& g) { g.swingPercent = nan; }, range},
        {"bad meter", [](ZaveGroove& g) { g.meter.denominator = 3; }, "Unsupported denominator"},
        // The meter is checked first: an invalid meter wins over an empty measure list.
        {"meter before range", [](ZaveGroove& g) { g.meter.grouping = {2, 1}; g.measures.clear(); },
         "Grouping must fill the measure"},
    };
    for (const auto& c : cases) {
        // A new groove for each row keeps one row's change from reaching the next.
        ZaveGroove g = blankGroove();
        c.change(g);
        EXPECT_EQ(outcome([&] { g.validate(); }), c.expected) << c.name;
    }
}

TEST(ZaveGroove, ValidateMeasureShape) {
    const QString shape = QStringLiteral("Unsupported role or measure shape");
    struct Case {
        const char* name;
        std::function<void(ZaveGrooveMeasure&)> change;
        QString expected;
    };
    // Subdivisions may be 2, 3 or 4, but the stored shape stays fixed: six named lanes, one entry
    // per pulse and four cells in each pulse. A smaller subdivision leaves the spare cells in
    // place instead of shortening the pulse.
    const Case cases[] = {
        {"too few subdivisions", [](ZaveGrooveMeasure& m) { m.subdivisions.pop_back(); }, shape},
        {"subdivision 1", [](ZaveGrooveMeasure& m) { m.subdivisions[0] = 1; }, shape},
        {"subdivision 5", [](ZaveGrooveMeasure& m) { m.subdivisions[0] = 5; }, shape},
        {"subdivision 6", [](ZaveGrooveMeasure& m) { m.subdivisions[0] = 6; }, shape},
        {"subdivision 3", [](ZaveGrooveMeasure& m) { m.subdivisions[0] = 3; }, "ok"},
        {"subdivision 2 keeps four cells", [](ZaveGrooveMeasure& m) { m.subdivisions[0] = 2; }, "ok"},
        {"seventh lane", [](ZaveGrooveMeasure& m) { m.data["hat"] = m.data["cym"]; }, shape},
        {"stick missing", [](ZaveGrooveMeasure& m) { m.data.erase("stick"); }, shape},
        {"pulse of two cells", [](ZaveGrooveMeasure& m) {
             // The subdivision is lowered too, so the row shows that two stored cells are refused
             // even when only two are in use.
             m.subdivisions[0] = 2;
             m.data["kick"][0].resize(2);
         }, shape},
        {"lane with an extra pulse", [](ZaveGrooveMeasure& m) { m.data["snare"].push_back(m.data["snare"][0]); }, shape},
    };
    for (const auto& c : cases) {
        ZaveGroove g = blankGroove();
        c.change(g.measures[0]);
        EXPECT_EQ(outcome([&] { g.validate(); }), c.expected) << c.name;
    }
}

TEST(ZaveGroove, BlankMeasures) {
    struct Case {
        VTMeter meter;
        size_t pulses;
        qint64 cells;
    };
    // Cells per pulse depend on the denominator: 7/8 gives seven pulses of two, while 3/4 and 5/16
    // give pulses of four.
    for (const auto& c : {Case{{7, 8, {2, 2, 3}}, 7, 2}, Case{{3, 4, {3}}, 3, 4}, Case{{5, 16, {5}}, 5, 4}}) {
        const auto m = ZaveGrooveMeasure::blank("x", c.meter);
        EXPECT_EQ(m.subdivisions, std::vector<qint64>(c.pulses, c.cells));
        ASSERT_EQ(m.data.size(), 6u);
        for (const auto& [key, lane] : m.data) {
            ASSERT_EQ(lane.size(), c.pulses) << key.toStdString();
            for (const auto& pulse : lane)
                EXPECT_EQ(pulse, std::vector<ZaveCell>(4));
        }
        ZaveGroove g = blankGroove(c.meter);
        EXPECT_EQ(outcome([&] { g.validate(); }), "ok");
    }
}

TEST(ZaveGroove, ArticulationSymbolsAndRawValues) {
    // Rows must follow the order of allCases, because the loop pairs them by index.
    const char* expected[][2] = {{"ghost", "(\u2022)"}, {"normal", "\u2022"},   {"accent", ">"},
                                 {"cross", "\u00D7"},   {"open", "\u25CB"},     {"ride", "\u25C7"},
                                 {"crash", "\u2733"},   {"flam", "\u2022\u2022"}, {"accentRide", ">\u25C7"},
                                 {"accentCrash", ">\u2733"}};
    // A different count stops the test here, before the loop could index past the end.
    ASSERT_EQ(articulations::allCases.size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(articulations::rawValue(articulations::allCases[i]), QString::fromUtf8(expected[i][0]));
        EXPECT_EQ(articulations::symbol(articulations::allCases[i]), QString::fromUtf8(expected[i][1]));
    }
    // Names match by exact case, so the capital N finds nothing.
    EXPECT_EQ(articulations::fromRawValue("Normal"), std::nullopt);
    QStringList lanes;
    for (auto r : grooveroles::allCases)
        lanes << grooveroles::rawValue(r);
    EXPECT_EQ(lanes.join(','), "cym,rack,floor,snare,kick,stick");
    EXPECT_EQ(grooveroles::fromRawValue("hat"), std::nullopt);
}

TEST(ZaveGroove, NumberHelpers) {
    const double inf = std::numeric_limits<double>::infinity();
    // twoTo63 is one more than the largest qint64, 9223372036854775807, and a double holds it
    // exactly. Casting it without a range check would overflow, so it has to be turned away first.
    const cj::Value three = 3.0, half = 3.5, yes = true, text = "3", infinite = inf, twoTo63 = 9223372036854775808.0,
                    zero = 0, bigUnsigned = std::uint64_t(1) << 63, intMin = std::numeric_limits<std::int64_t>::min(),
                    negative = -7;
    EXPECT_EQ(ZaveGroove::integer(&three), 3);
    EXPECT_EQ(ZaveGroove::integer(&negative), -7);
    // A bool is not read as 1, the text 3 is not converted and 3.5 is not rounded. The smallest
    // 64-bit value is refused although it would fit, while -7 above is accepted.
    for (const cj::Value* v : {&half, &yes, &text, &infinite, &twoTo63, &bigUnsigned, &intMin})
        EXPECT_EQ(ZaveGroove::integer(v), std::nullopt) << v->dump();
    // A null pointer is a legal argument and reads as no value.
    EXPECT_EQ(ZaveGroove::integer(nullptr), std::nullopt);
    EXPECT_EQ(ZaveGroove::number(&yes), std::nullopt);
    EXPECT_EQ(ZaveGroove::number(&zero), 0.0);
    EXPECT_EQ(ZaveGroove::number(&half), 3.5);
    EXPECT_EQ(ZaveGroove::number(&infinite), std::nullopt);
    EXPECT_EQ(ZaveGroove::number(&text), std::nullopt);
}

TEST(ZaveGroove, StoredFormRoundTrip) {
    ZaveGroove g = blankGroove({6, 8, {3, 3}}, 2);
    g.note = "Keep it light";
    set(g.measures[0], ZaveDrumRole::snare, 1, 0, ZaveArticulation::ghost);
    g.extraEvents.push_back({"e1", VTTimelineConsumer::click, {"m1", 0}, 0, "click"});

    const cj::Value json = g.toJson();
    // An unset original id leaves its key out altogether, while an empty cell is written as null.
    EXPECT_FALSE(json.contains("originalAssetID"));
    EXPECT_TRUE(json["measures"][0]["data"]["snare"][1][0] == "ghost");
    EXPECT_TRUE(json["measures"][0]["data"]["snare"][1][1].is_null());
    EXPECT_EQ(ZaveGroove::fromJson(cj::parse(cj::write(json))), g);

    g.originalAssetID = QUuid::createUuid();
    EXPECT_EQ(ZaveGroove::fromJson(g.toJson()), g);

    cj::Value nullOriginal = g.toJson();
    nullOriginal["originalAssetID"] = nullptr;
    EXPECT_EQ(ZaveGroove::fromJson(nullOriginal).originalAssetID, std::nullopt);

    // originalAssetID is not in this list because it may be absent or null. The eight keys here
    // are required, even note and extraEvents, which can be empty.
    for (const char* key : {"extraEvents", "id", "title", "note", "tempo", "swingPercent", "meter", "measures"}) {
        cj::Value missing = g.toJson();
        missing.erase(key);
        EXPECT_THROW(ZaveGroove::fromJson(missing), common::DecodingError) << key;
    }
    cj::Value badCell = g.toJson();
    // One unknown articulation name fails the whole decode instead of leaving that cell empty.
    badCell["measures"][0]["data"]["kick"][0][0] = "rimshot";
    EXPECT_THROW(ZaveGroove::fromJson(badCell), common::DecodingError);
    cj::Value noData = g.toJson();
    noData["measures"][0].erase("data");
    EXPECT_THROW(ZaveGroove::fromJson(noData), common::DecodingError);
}
