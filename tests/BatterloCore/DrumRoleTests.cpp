/*
 * Pins the drum roles' order, their raw strings and their display labels, and the strict
 * conversion between strings, JSON and roles. Raw values are what gets stored and read back, while
 * labels are for display and are not accepted as input.
 */
#include "BatterloCore/DrumRole.h"
#include "Common/Json.h"

#include <gtest/gtest.h>

using namespace batterlo;

TEST(DrumRole, AllCasesInOrderWithRawValuesAndLabels) {
    const std::array<std::pair<const char*, const char*>, 13> expected{{
        {"kick", "Kick"}, {"snare", "Snare"}, {"cross", "Cross-stick"}, {"rack", "Rack Tom"},
        {"floor", "Floor Tom"}, {"hatClosed", "Closed Hat"}, {"hatOpen", "Open Hat"}, {"ride", "Ride"},
        {"crash", "Crash"}, {"percussion", "Percussion"}, {"tambourine", "Tambourine"}, {"clap", "Clap"},
        {"cowbell", "Cowbell"},
    }};
    ASSERT_EQ(drumroles::allCases.size(), 13u);
    EXPECT_EQ(drumroles::allCases.front(), DrumRole::kick);
    EXPECT_EQ(drumroles::allCases.back(), DrumRole::cowbell);
    // Comparing by position makes reordering the list a failure, not just renaming an entry.
    for (size_t i = 0; i < expected.size(); ++i) {
        const DrumRole role = drumroles::allCases[i];
        EXPECT_EQ(drumroles::rawValue(role), QString::fromUtf8(expected[i].first));
        EXPECT_EQ(drumroles::id(role), QString::fromUtf8(expected[i].first));
        EXPECT_EQ(drumroles::label(role), QString::fromUtf8(expected[i].second));
    }
}

TEST(DrumRole, JsonRoundTripForEveryRole) {
    for (DrumRole role : drumroles::allCases) {
        const auto v = common::json::encode(role);
        ASSERT_TRUE(v.is_string());
        EXPECT_EQ(common::json::decode<DrumRole>(v), role);
        EXPECT_EQ(drumroles::fromRawValue(drumroles::rawValue(role)), role);
    }
}

TEST(DrumRole, OnlyExactRawValuesRead) {
    EXPECT_EQ(drumroles::fromRawValue("hatOpen"), DrumRole::hatOpen);
    // Matching is case-sensitive and takes no prefixes or labels; the empty string also gives no
    // value.
    for (const char* bad : {"hatopen", "Open Hat", "open", "Kick", "KICK", "hat", ""})
        EXPECT_FALSE(drumroles::fromRawValue(QString::fromUtf8(bad)).has_value()) << bad;
    // The optional result becomes an exception at the JSON level, and a number fails just as an
    // unknown string does.
    EXPECT_THROW(common::json::decode<DrumRole>(common::json::Value("Kick")), common::DecodingError);
    EXPECT_THROW(common::json::decode<DrumRole>(common::json::Value(3)), common::DecodingError);
}
