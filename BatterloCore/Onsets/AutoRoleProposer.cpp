/*
 * Scores each usable hit against thirteen drum roles and picks a small, varied set of hit and role
 * pairs. Band shares, duration, isolation and zero crossings are measured per hit and feed one
 * weighted sum per role. Those sums then pass per-role gates, and a single hit may come out with
 * several rival proposals. The rivals from all hits are ranked together and taken greedily, under
 * limits on role, hit and spacing. Nothing is kept between calls.
 */
#include "BatterloCore/Onsets/AutoRoleProposer.h"

#include "Common/Json.h"
#include "BatterloCore/Onsets/HitSimilarity.h"
#include "BatterloCore/Onsets/internal/OnsetMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

namespace batterlo {

namespace json = common::json;

AutoRoleProposal AutoRoleProposal::fromJson(const json::Value& v) {
    json::requireObject(v);
    AutoRoleProposal p;
    p.candidate = json::required<HitCandidate>(v, "candidate");
    p.role = json::required<DrumRole>(v, "role");
    p.confidence = json::required<double>(v, "confidence");
    p.alternatives = json::required<std::vector<DrumRole>>(v, "alternatives");
    p.descriptor = json::required<QString>(v, "descriptor");
    return p;
}

// Writes the same five keys that fromJson requires, so a key renamed here has to be renamed there
// too.
json::Value AutoRoleProposal::toJson() const {
    json::Value v = json::Value::object();
    v["candidate"] = candidate.toJson();
    v["role"] = json::encode(role);
    v["confidence"] = confidence;
    v["alternatives"] = json::encode(alternatives);
    v["descriptor"] = descriptor.toStdString();
    return v;
}

namespace AutoRoleProposer {

namespace {

// The roles a proposal may carry; percussion, tambourine, clap and cowbell are scored
// (they can crowd the alternatives) but never proposed.
constexpr std::array<DrumRole, 9> kAutomaticRoles{
    DrumRole::kick, DrumRole::snare, DrumRole::cross,   DrumRole::rack,  DrumRole::floor,
    DrumRole::hatClosed, DrumRole::hatOpen, DrumRole::ride, DrumRole::crash,
};

// The six shares add up to 1 for a hit with sound and are all 0 when the fingerprint is empty or
// silent. The thresholds in gate and descriptor count on this scale.
struct Features {
    double low = 0, lowMid = 0, mid = 0, presence = 0, high = 0, air = 0; // band shares
    double duration = 0;  // seconds
    double isolation = 0; // 0 … 1
    double noisiness = 0; // 0 … 1, from zero crossings
};

using RoleScores = std::array<double, 13>; // indexed by DrumRole

struct Scored {
    HitCandidate candidate;
    Features features;
    RoleScores scores{};
    std::vector<DrumRole> alternatives;
};

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

// Indexes by the enum's numeric value with no bounds check, so adding a role means enlarging
// RoleScores as well.
double& at(RoleScores& s, DrumRole r) { return s[size_t(r)]; }
double at(const RoleScores& s, DrumRole r) { return s[size_t(r)]; }

Features features(const HitCandidate& hit, const SourceAudio& source) {
    Features f;
    const auto print = HitSimilarity::fingerprint(hit, source);
    std::array<double, 6> bands{};
    double squares = 0;
    // The fingerprint holds square roots of band shares plus a duration term, scaled together to
    // unit length. Squaring the first six and dividing by their sum undoes the roots and takes the
    // duration out again, so hits with the same spectrum get the same shares whatever their
    // length.
    for (size_t i = 0; i < bands.size() && i < print.size(); ++i) {
        bands[i] = print[i] * print[i];
        squares += bands[i];
    }
    for (double& b : bands)
        b /= std::max(squares, 1e-7);
    f.low = bands[0], f.lowMid = bands[1], f.mid = bands[2], f.presence = bands[3], f.high = bands[4], f.air = bands[5];
    f.duration = std::max(hit.end - hit.start, 0.001);
    f.isolation = clamp01(hit.isolation);

    std::int64_t crossings = 0, span = 1;
    if (!source.channels.empty() && !source.channels.front().empty()) {
        const auto& channel = source.channels.front();
        const double rate = source.sampleRate;
        const std::int64_t length = std::int64_t(channel.size());
        // The count covers the first 90 ms of the hit, or less if it ends sooner. i0 stops at the
        // last sample and i1 lies at least one past i0, so the loop stays inside the channel.
        const std::int64_t i0 = onsetmath::clampedIndex(hit.onset * rate, 0, length - 1);
        const std::int64_t i1 =
            std::max(i0 + 1, onsetmath::clampedIndex(std::min(hit.onset + 0.09, hit.end) * rate, 0, length));
        if (i1 - i0 >= 2) {
            span = i1 - i0;
            for (std::int64_t k = i0 + 1; k < i1; ++k)
                crossings += (channel[size_t(k)] >= 0.0f) != (channel[size_t(k - 1)] >= 0.0f);
        }
        // Crossings per second, scaled by 11000: at 44100 Hz, 397 crossings in 3969 samples are
        // about 4411 a second, giving 0.40. A pure tone crosses zero twice a cycle, so it reaches
        // 1 near 5500 Hz.
        f.noisiness = clamp01(rate * double(crossings) / double(span) / 11000.0);
    }
    return f;
}

RoleScores scores(const Features& f) {
    const double d = f.duration;
    // A triangle over duration: 0 up to 35 ms, 1 at 220 ms, back to 0 at 750 ms. A hit of 127.5 ms
    // gets 0.5, while its shortness is 0.36 and its length only 0.03.
    const double bump = (d <= 0.035 || d >= 0.75) ? 0.0 : d <= 0.22 ? (d - 0.035) / 0.185 : (0.75 - d) / 0.53;
    const double shortness = 1.0 - std::min(d / 0.2, 1.0);
    const double length = clamp01((d - 0.11) / 0.65);
    const double quiet = 1.0 - f.noisiness;
    const double dull = 1.0 - std::min(f.presence + f.high + f.air, 1.0);
    const double noisy = f.noisiness;
    RoleScores s{};
    // The weights of each role add up to 1, which keeps the thirteen scores comparable; keep that
    // sum when tuning. The band shares split a single unit between them, so real scores stay below
    // 1: a kick with all its energy in the low band, no noise and a bump of 1 gets 0.42 + 0.15 +
    // 0.14 + 0.12 = 0.83.
    at(s, DrumRole::kick) = 0.42 * f.low + 0.17 * f.lowMid + 0.15 * quiet + 0.14 * dull + 0.12 * bump;
    at(s, DrumRole::snare) = 0.18 * f.lowMid + 0.22 * f.mid + 0.21 * f.presence + 0.16 * f.high + 0.13 * noisy + 0.1 * bump;
    at(s, DrumRole::cross) = 0.17 * f.mid + 0.3 * f.presence + 0.19 * f.high + 0.18 * noisy + 0.16 * shortness;
    at(s, DrumRole::rack) = 0.21 * f.low + 0.28 * f.lowMid + 0.18 * f.mid + 0.2 * quiet + 0.13 * bump;
    at(s, DrumRole::floor) = 0.36 * f.low + 0.24 * f.lowMid + 0.14 * f.mid + 0.15 * quiet + 0.11 * std::max(bump, length);
    at(s, DrumRole::hatClosed) = 0.07 * f.presence + 0.34 * f.high + 0.31 * f.air + 0.18 * noisy + 0.1 * shortness;
    at(s, DrumRole::hatOpen) = 0.08 * f.presence + 0.29 * f.high + 0.25 * f.air + 0.18 * noisy + 0.2 * length;
    at(s, DrumRole::ride) = 0.13 * f.mid + 0.23 * f.presence + 0.23 * f.high + 0.16 * f.air + 0.1 * quiet + 0.15 * length;
    at(s, DrumRole::crash) = 0.08 * f.presence + 0.26 * f.high + 0.27 * f.air + 0.21 * noisy + 0.18 * length;
    at(s, DrumRole::percussion) = 0.15 * f.lowMid + 0.27 * f.mid + 0.24 * f.presence + 0.17 * f.high + 0.17 * bump;
    at(s, DrumRole::tambourine) = 0.09 * f.presence + 0.29 * f.high + 0.28 * f.air + 0.19 * noisy + 0.15 * bump;
    at(s, DrumRole::clap) = 0.11 * f.lowMid + 0.23 * f.mid + 0.27 * f.presence + 0.18 * f.high + 0.12 * noisy + 0.09 * bump;
    at(s, DrumRole::cowbell) = 0.16 * f.lowMid + 0.28 * f.mid + 0.29 * f.presence + 0.14 * quiet + 0.13 * bump;
    for (double& v : s)
        v = clamp01(v);
    return s;
}

Scored score(const HitCandidate& hit, const SourceAudio& source) {
    Scored sc{hit, features(hit, source), {}, {}};
    sc.scores = scores(sc.features);
    std::vector<DrumRole> roles(drumroles::allCases.begin(), drumroles::allCases.end());
    // Ranks all the roles, including those never proposed, so a proposal's own role can be missing
    // from its alternatives. Equal scores fall back to the raw value, because std::sort alone
    // promises no order for ties.
    std::sort(roles.begin(), roles.end(), [&](DrumRole a, DrumRole b) {
        if (at(sc.scores, a) != at(sc.scores, b))
            return at(sc.scores, a) > at(sc.scores, b);
        return drumroles::rawValue(a) < drumroles::rawValue(b);
    });
    roles.resize(3);
    sc.alternatives = std::move(roles);
    return sc;
}

// What the caller still has to check once a role's own thresholds are met: how far its score may
// trail the best automatic role, and the least confidence accepted.
struct Gate {
    double margin;
    double minConfidence;
};

// Whether the role suits the hit at all (its own thresholds), and its margin to the best
// automatic role and the confidence it must reach.
std::optional<Gate> gate(DrumRole role, double h, const Features& f, double lowRatio) {
    const double d = f.duration;
    bool pass = false;
    double margin = 0.09;
    // The ranges overlap on purpose of comparison, not exclusion: a hit of 0.18 s can pass as both
    // closed and open hat, and a lowRatio of 0.6 is within the limits of kick, rack and floor. The
    // margin and the later ranking settle such rivals.
    switch (role) {
    case DrumRole::kick:
        pass = h >= 0.5 && f.low >= 0.45 && d >= 0.07 && lowRatio >= 0.55;
        margin = 0.1;
        break;
    case DrumRole::snare:
        pass = h >= 0.3 && d >= 0.07 && d <= 0.75 && f.mid + f.presence >= 0.42;
        margin = 0.065;
        break;
    case DrumRole::cross:
        pass = h >= 0.33 && f.presence >= 0.24 && d <= 0.16;
        margin = 0.065;
        break;
    case DrumRole::rack:
        pass = h >= 0.34 && f.lowMid + f.mid >= 0.34 && d >= 0.08 && d <= 0.9 && lowRatio <= 0.7;
        margin = 0.1;
        break;
    case DrumRole::floor:
        pass = h >= 0.42 && f.low >= 0.18 && d >= 0.12 && lowRatio <= 0.84;
        margin = 0.1;
        break;
    case DrumRole::hatClosed:
        pass = h >= 0.34 && f.high + f.air >= 0.35 && d <= 0.22;
        break;
    case DrumRole::hatOpen:
        pass = h >= 0.32 && f.high + f.air >= 0.3 && d >= 0.15;
        break;
    case DrumRole::ride:
        pass = h >= 0.29 && f.presence + f.high + f.air >= 0.34 && d >= 0.25;
        break;
    case DrumRole::crash:
        pass = h >= 0.34 && f.high + f.air >= 0.38 && d >= 0.12;
        break;
    default:
        return std::nullopt;
    }
    if (!pass)
        return std::nullopt;
    const bool lowDrum = role == DrumRole::kick || role == DrumRole::rack || role == DrumRole::floor;
    return Gate{margin, lowDrum ? 0.5 : 0.48};
}

QString descriptor(const Features& f) {
    // At most one tone test can hold, since any two of the thresholds add up to more than 1 and
    // the shares do not.
    const char* tone = f.low + f.lowMid > 0.52       ? "low body"
                       : f.high + f.air > 0.62       ? "bright"
                       : f.mid + f.presence > 0.56   ? "mid attack"
                                                     : "mixed tone";
    const char* length = f.duration < 0.12 ? "short" : f.duration < 0.45 ? "medium tail" : "long tail";
    return QString::fromUtf8(tone) + QStringLiteral(" \u00B7 ") + QString::fromUtf8(length);
}

} // namespace

std::vector<AutoRoleProposal> bestPicks(const std::vector<HitCandidate>& hits, const SourceAudio& source,
                                        std::int64_t limit) {
    // Written as a negated comparison so that a not-a-number rate is turned away along with an
    // empty channel or a negative rate.
    if (hits.empty() || source.channels.empty() ||
        !(double(source.channels.front().size()) / source.sampleRate > 0))
        return {};
    std::vector<AutoRoleProposal> proposals;
    for (const auto& hit : hits) {
        const double length = hit.end - hit.start;
        if (!(length >= 0.04 && length <= 3.0 && hit.isolation >= 0.25))
            continue;
        const Scored sc = score(hit, source);
        const Features& f = sc.features;
        // Only proposable roles set the bar, so a high clap or cowbell score cannot push a snare
        // out of its margin.
        double top = 0;
        for (const DrumRole r : kAutomaticRoles)
            top = std::max(top, at(sc.scores, r));
        const double body = f.low + f.lowMid + f.mid;
        // Share of the low band within the lower three. Low 0.5, lowMid 0.2 and mid 0.1 give
        // 0.625; the floor avoids dividing by zero when all three are empty.
        const double lowRatio = f.low / (body >= 0.0001 ? body : 0.0001);
        for (const DrumRole role : kAutomaticRoles) {
            const double h = at(sc.scores, role);
            const auto g = gate(role, h, f, lowRatio);
            if (!g || h + g->margin < top)
                continue;
            // Closeness falls from 1 at the top score to 0 at 0.12 below it. With h 0.55, top 0.60
            // and isolation 0.5 it is 0.583, and the confidence is 0.363 + 0.117 + 0.07 = 0.55.
            const double closeness = std::clamp((h - (top - 0.12)) / 0.12, 0.0, 1.0);
            const double confidence = clamp01(0.66 * h + 0.2 * closeness + 0.14 * f.isolation);
            if (confidence < g->minConfidence)
                continue;
            proposals.push_back(AutoRoleProposal{hit, role, confidence, sc.alternatives, descriptor(f)});
        }
    }

    // Isolation can cost up to a fifth of the rank: confidence 0.64 at isolation 0.5 ranks 0.576,
    // behind 0.60 at isolation 1.
    const auto rank = [](const AutoRoleProposal& p) { return p.confidence * (0.8 + 0.2 * p.candidate.isolation); };
    std::stable_sort(proposals.begin(), proposals.end(), [&](const AutoRoleProposal& a, const AutoRoleProposal& b) {
        const double ra = rank(a), rb = rank(b);
        if (ra != rb)
            return ra > rb;
        return a.candidate.onset < b.candidate.onset;
    });

    // The limit is raised to 1 before the cast, since a negative value would turn into a huge
    // unsigned cap.
    const size_t cap = size_t(std::max<std::int64_t>(limit, 1));
    std::vector<AutoRoleProposal> chosen;
    std::set<DrumRole> usedRoles;
    std::set<std::int64_t> usedHits;
    for (const auto& p : proposals) {
        if (chosen.size() >= cap)
            break;
        if (!usedRoles.insert(p.role).second)
            continue;
        if (!usedHits.insert(p.candidate.id).second)
            continue;
        // Compares with the hits already chosen, which rank higher, so of two onsets 30 ms apart
        // the better-ranked one stays.
        const bool crowded = std::any_of(chosen.begin(), chosen.end(), [&](const AutoRoleProposal& c) {
            return std::fabs(c.candidate.onset - p.candidate.onset) < 0.045;
        });
        if (crowded)
            continue;
        chosen.push_back(p);
    }
    // Rank decided what got in; the answer itself follows the enum order of the roles.
    std::stable_sort(chosen.begin(), chosen.end(), [](const AutoRoleProposal& a, const AutoRoleProposal& b) {
        if (a.role != b.role)
            return int(a.role) < int(b.role);
        return a.confidence > b.confidence;
    });
    return chosen;
}

} // namespace AutoRoleProposer

} // namespace batterlo
