#pragma once

// Turns detected hits into a short, editable proposal of a drum kit: at most one hit per
// role, each with a confidence, the three likeliest roles and a two-word description of the
// sound. Only confident, well-separated choices are proposed; the user accepts or changes them.

#include "BatterloCore/Audio/AudioFile.h"
#include "BatterloCore/DrumRole.h"
#include "BatterloCore/Onsets/HitCandidate.h"

#include <QString>

#include <string_view>
#include <vector>

namespace batterlo {

struct AutoRoleProposal {
    HitCandidate candidate;
    DrumRole role = DrumRole::kick;
    double confidence = 0;                 // 0 … 1
    std::vector<DrumRole> alternatives;    // the three best-scoring roles of all, best first
    QString descriptor;                    // tone word · length word, e.g. "low body · short"

    bool operator==(const AutoRoleProposal&) const = default;

    static AutoRoleProposal fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

namespace AutoRoleProposer {

inline constexpr std::string_view version = "editable-role-proposals-0.3-diverse-core-picks";

// Proposals for kick, snare, cross-stick, toms, hats, ride and crash (never more than one per
// role or per hit, never two hits within 45 ms), at most max(limit, 1) of them, in role order.
std::vector<AutoRoleProposal> bestPicks(const std::vector<HitCandidate>& hits, const SourceAudio& source,
                                        std::int64_t limit);

} // namespace AutoRoleProposer

} // namespace batterlo
