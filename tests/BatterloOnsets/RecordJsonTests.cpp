/*
 * Checks the JSON form of a hit candidate and of a role proposal. Each must come back equal after
 * being turned into JSON text and parsed again, and reading must throw a DecodingError when a key
 * is gone. Bad values are tried as well: a wrong type in the candidate, an unknown role name in
 * the proposal. The tests share one constant candidate, and each bad case starts from good JSON,
 * so it holds a single defect.
 */
#include "BatterloCore/Onsets/AutoRoleProposer.h"
#include "Common/Json.h"
#include "BatterloCore/Onsets/HitCandidate.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace batterlo;
namespace json = common::json;

namespace {

// Two values are given to seventeen significant digits, so a writer that rounded them would break
// the equality checks.
const HitCandidate kHit{7, 1.2345678901234567, 1.2315678901234567, 1.75, 0.8125, 0.0421};

} // namespace

TEST(OnsetRecords, HitCandidateRoundTripsExactly) {
    const auto text = json::write(kHit.toJson());
    EXPECT_EQ(HitCandidate::fromJson(json::parse(text)), kHit);
    const auto v = kHit.toJson();
    EXPECT_TRUE(v.at("id").is_number_integer());
}

TEST(OnsetRecords, HitCandidateNeedsEveryKeyWithItsType) {
    for (const char* key : {"id", "onset", "start", "end", "isolation", "peak"}) {
        json::Value missing = kHit.toJson();
        missing.erase(key);
        EXPECT_THROW(HitCandidate::fromJson(missing), common::DecodingError) << key;
        json::Value wrong = kHit.toJson();
        wrong[key] = "1";
        EXPECT_THROW(HitCandidate::fromJson(wrong), common::DecodingError) << key;
    }
    json::Value fractionalId = kHit.toJson();
    // Still a JSON number, so the string case above does not cover it: truncating to 1 would go
    // unnoticed.
    fractionalId["id"] = 1.5;
    EXPECT_THROW(HitCandidate::fromJson(fractionalId), common::DecodingError);
}

TEST(OnsetRecords, ProposalRoundTripsWithTheCandidateNested) {
    const AutoRoleProposal p{kHit, DrumRole::hatClosed, 0.71,
                             {DrumRole::hatClosed, DrumRole::tambourine, DrumRole::crash},
                             QStringLiteral("bright \u00B7 short")};
    const auto v = p.toJson();
    EXPECT_TRUE(v.at("candidate").is_object());
    EXPECT_EQ(v.at("role"), "hatClosed");
    EXPECT_EQ(AutoRoleProposal::fromJson(json::parse(json::write(v))), p);
    for (const char* key : {"candidate", "role", "confidence", "alternatives", "descriptor"}) {
        json::Value missing = v;
        missing.erase(key);
        EXPECT_THROW(AutoRoleProposal::fromJson(missing), common::DecodingError) << key;
    }
    json::Value unknownRole = v;
    // One unknown name must fail the whole read, not just drop out of the list.
    unknownRole["alternatives"] = json::Value::array({"kick", "bongo"});
    EXPECT_THROW(AutoRoleProposal::fromJson(unknownRole), common::DecodingError);
}
