/*
 * Checks the built-in kit names, the choice among several samples of one role, and the mappings
 * between the app's drum types and those of the batterlo library. The kit enum has two sets of
 * text ids, a stored form such as "bt-wood" and a library id such as "wood", and the tests keep
 * them from being taken for each other. Lane and kit mappings are run in both directions, so a
 * change on one side shows up as a broken round trip. The variant picker keeps state per role, so
 * the order of its calls matters.
 */
#include "DrumsTestSupport.h"

#include "Common/Json.h"
#include "BatterloCore/Audio/BuiltinKits.h"
#include "Veltrane/Drums/DrumBoundary.h"
#include "Veltrane/Drums/ZaveBuiltInDrumKit.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>

namespace cj = common::json;
using namespace drumstest;

TEST(ZaveBuiltInDrumKit, CasesTitlesAndStoredForm) {
    QStringList raws, titles;
    // Raw values and titles are gathered in the order of allCases, so the lists below pin that
    // order as well as the texts.
    for (auto kit : builtinkits::allCases) {
        raws << builtinkits::rawValue(kit);
        titles << builtinkits::title(kit);
        EXPECT_EQ(cj::decode<ZaveBuiltInDrumKit>(cj::encode(kit)), kit);
    }
    EXPECT_EQ(raws, (QStringList{"dry", "warm", "synth", "bt-wood", "bt-studio", "bt-analog808", "bt-rhythm78",
                                 "bt-earlyDigital"}));
    EXPECT_EQ(titles, (QStringList{"Dry", "Warm", "Synth", "Wood Kit", "Dry Studio", "Analog 808-style",
                                   "Vintage Rhythm Box", "Early '80s Digital"}));
    EXPECT_EQ(builtinkits::fromRawValue("bt-wood"), ZaveBuiltInDrumKit::wood);
    EXPECT_EQ(builtinkits::fromRawValue("Wood"), std::nullopt);
    // The lookup is exact: neither the title's first word nor the enumerator's name stands in for
    // the stored "bt-wood". An unknown text gives no value here, while decoding the same text from
    // JSON throws.
    EXPECT_EQ(builtinkits::fromRawValue("wood"), std::nullopt);
    EXPECT_THROW(cj::decode<ZaveBuiltInDrumKit>(cj::Value("wood")), common::DecodingError);
    EXPECT_EQ(builtinkits::fallback, ZaveBuiltInDrumKit::warm);
}

TEST(ZaveKitVariants, PicksPerMode) {
    ZaveKitVariants variants;
    std::vector<int> picks;
    for (int i = 0; i < 5; ++i)
        picks.push_back(variants.pick("kick", 3, "round-robin"));
    EXPECT_EQ(picks, (std::vector<int>{0, 1, 2, 0, 1}));
    EXPECT_EQ(variants.last("kick"), 1);

    // Roles are remembered apart; "first" and a single sample always give 0.
    EXPECT_EQ(variants.pick("snare", 3, "round-robin"), 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(variants.pick("hatOpen", 4, "first"), 0);
        EXPECT_EQ(variants.pick("ride", 1, "random"), 0);
        EXPECT_EQ(variants.pick("crash", 1, "no-immediate-repeat"), 0);
    }
    // The kick's last pick was 1, so the next is 2: the calls for the other roles in between did
    // not move its position.
    EXPECT_EQ(variants.pick("kick", 3, "round-robin"), 2);
}

TEST(ZaveKitVariants, NoImmediateRepeatAndRandomDraws) {
    // A scripted source shows the mapping of draws to picks: r below the last pick stays,
    // otherwise it steps over it.
    std::deque<quint32> draws{2, 0, 1, 1, 3};
    std::vector<quint32> bounds;
    ZaveKitVariants scripted([&](quint32 bound) {
        bounds.push_back(bound);
        const quint32 r = draws.front();
        draws.pop_front();
        return r;
    });
    std::vector<int> picks;
    for (int i = 0; i < 4; ++i)
        picks.push_back(scripted.pick("kick", 4, "no-immediate-repeat"));
    // The first pick has nothing to avoid and draws from 4. Later ones draw from 3: after 2, a
    // draw of 0 stays 0; after 0, a draw of 1 steps to 2; after 2, a draw of 1 stays 1.
    EXPECT_EQ(picks, (std::vector<int>{2, 0, 2, 1}));
    EXPECT_EQ(bounds, (std::vector<quint32>{4, 3, 3, 3}));
    // Random mode may repeat, so it draws from all 4 samples and uses the draw 3 unchanged.
    EXPECT_EQ(scripted.pick("kick", 4, "random"), 3);
    EXPECT_EQ(bounds.back(), 4u);

    // With the system source: two samples alternate after the first pick, and random
    // stays in range.
    ZaveKitVariants real;
    int previous = real.pick("snare", 2, "no-immediate-repeat");
    for (int i = 0; i < 20; ++i) {
        const int next = real.pick("snare", 2, "no-immediate-repeat");
        EXPECT_NE(next, previous);
        previous = next;
    }
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        const int r = real.pick("tom", 3, "random");
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 3);
        seen.insert(r);
    }
    // With 200 draws from three samples, the chance of one never turning up is below one in 10^30,
    // so this does not fail by bad luck.
    EXPECT_EQ(seen.size(), 3u);
}

TEST(DrumBoundary, GrooveLanesAndGridLanes) {
    const std::pair<ZaveDrumRole, DrumLane> pairs[] = {
        {ZaveDrumRole::cym, DrumLane::hat},     {ZaveDrumRole::rack, DrumLane::rack}, {ZaveDrumRole::floor, DrumLane::floor},
        {ZaveDrumRole::snare, DrumLane::snare}, {ZaveDrumRole::kick, DrumLane::kick}, {ZaveDrumRole::stick, DrumLane::stick},
    };
    for (const auto& [groove, grid] : pairs) {
        EXPECT_EQ(gridLane(groove), grid);
        EXPECT_EQ(grooveLane(grid), groove);
    }
    // Runs over the full list of lanes, so a lane absent from the table above is checked too.
    for (auto lane : drumlanes::allCases)
        EXPECT_EQ(gridLane(grooveLane(lane)), lane);
}

TEST(DrumBoundary, NotationRoles) {
    using R = batterlo::DrumRole;
    using A = ZaveArticulation;
    struct Row {
        A articulation;
        std::array<std::optional<R>, 6> byLane; // cym, rack, floor, snare, kick, stick
    };
    const std::optional<R> none;
    // The four plain articulations share one row: they change how a lane is played, not which role
    // it gets.
    const std::array<std::optional<R>, 6> plain{R::hatClosed, R::rack, R::floor, R::snare, R::kick, R::cross};
    const Row table[] = {
        {A::ghost, plain}, {A::normal, plain}, {A::accent, plain}, {A::flam, plain},
        {A::cross, {none, none, none, R::cross, none, R::cross}},
        {A::open, {R::hatOpen, none, none, none, none, none}},
        {A::ride, {R::ride, none, none, none, none, none}},
        {A::accentRide, {R::ride, none, none, none, none, none}},
        {A::crash, {R::crash, none, none, none, none, none}},
        {A::accentCrash, {R::crash, none, none, none, none, none}},
    };
    // The column index also indexes grooveroles::allCases, so that list and the columns of byLane
    // must keep the same order.
    for (const auto& row : table)
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(notationRole(grooveroles::allCases[i], row.articulation), row.byLane[i])
                << articulations::rawValue(row.articulation).toStdString() << " on "
                << grooveroles::rawValue(grooveroles::allCases[i]).toStdString();
}

TEST(DrumBoundary, BuiltInKitIdsBothWays) {
    const std::pair<ZaveBuiltInDrumKit, const char*> pairs[] = {
        {ZaveBuiltInDrumKit::wood, "wood"},           {ZaveBuiltInDrumKit::studio, "studio"},
        {ZaveBuiltInDrumKit::analog808, "analog808"}, {ZaveBuiltInDrumKit::rhythm78, "rhythm78"},
        {ZaveBuiltInDrumKit::earlyDigital, "earlyDigital"},
    };
    for (const auto& [kit, id] : pairs) {
        EXPECT_EQ(libraryKitID(kit), QString(id));
        EXPECT_EQ(builtInDrumKit(id), kit);
    }
    // These three kits are the app's own and have no counterpart in the library, so they map to no
    // id.
    for (auto kit : {ZaveBuiltInDrumKit::dry, ZaveBuiltInDrumKit::warm, ZaveBuiltInDrumKit::synth})
        EXPECT_EQ(libraryKitID(kit), std::nullopt);
    // Every factory kit of the library has its app kit, with the same display name.
    for (const auto& choice : batterlo::BuiltinKits::choices()) {
        // Starts from the library's list, so a kit added there without an app kit of the same
        // title fails here.
        const auto kit = builtInDrumKit(choice.id);
        ASSERT_TRUE(kit.has_value()) << choice.id.toStdString();
        EXPECT_EQ(libraryKitID(*kit), choice.id);
        EXPECT_EQ(builtinkits::title(*kit), choice.name);
    }
    // Each side's own ids are foreign to the other.
    EXPECT_EQ(builtInDrumKit("bt-wood"), std::nullopt);
    EXPECT_EQ(builtInDrumKit("Wood"), std::nullopt);
    EXPECT_EQ(builtInDrumKit("warm"), std::nullopt);
}
