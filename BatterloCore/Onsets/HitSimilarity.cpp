/*
 * Reduces each hit to a small timbre vector and uses dot products between vectors to group hits or
 * to order them by variety. Grouping and the variety ordering leave hits under 60 ms out of the
 * comparison, but both suggestion lists still append what was not picked, by isolation. Isolation
 * also decides which hit opens a group and which is picked first. The functions share no state;
 * hits are matched across calls by their id, so ids need to be unique within a list.
 */
#include "BatterloCore/Onsets/HitSimilarity.h"

#include "BatterloCore/Onsets/internal/OnsetMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <set>

namespace batterlo::HitSimilarity {

namespace {

constexpr double kShortestGroupedHit = 0.06;

bool longEnoughToCompare(const HitCandidate& h) { return h.end - h.start >= kShortestGroupedHit; }

// Isolation descending; equal isolation keeps the given order.
void orderByIsolation(std::vector<HitCandidate>& hits) {
    std::stable_sort(hits.begin(), hits.end(),
                     [](const HitCandidate& a, const HitCandidate& b) { return a.isolation > b.isolation; });
}

} // namespace

const HitCandidate& Group::representative() const {
    const HitCandidate* best = &hits.front();
    for (const auto& h : hits)
        if (h.isolation > best->isolation)
            best = &h;
    return *best;
}

std::vector<double> fingerprint(const HitCandidate& hit, const SourceAudio& source) {
    const double rate = source.sampleRate;
    if (source.channels.empty() || !(std::isfinite(rate) && rate > 0))
        return {};
    const auto& channel = source.channels.front();
    const std::int64_t length = std::int64_t(channel.size());
    const std::int64_t from = onsetmath::clampedIndex(hit.onset * rate, 0, length);
    const std::int64_t to = onsetmath::clampedIndex(std::min(hit.onset + 0.12, hit.end) * rate, 0, length);
    if (from >= to)
        return {};

    constexpr std::array<double, 5> corners{120, 300, 900, 3000, 6000};
    std::array<double, 5> alpha{}, y{};
    // Coefficients of five one-pole low-pass filters run side by side. At 44100 Hz the 120 Hz
    // corner gives about 0.017 and the 6000 Hz corner about 0.575. The filter states start at zero
    // for each hit, so nothing before the onset colours the result.
    for (size_t j = 0; j < corners.size(); ++j)
        alpha[j] = 1.0 - std::exp(-2.0 * std::numbers::pi * corners[j] / rate);
    std::array<double, 6> energy{};
    for (std::int64_t i = from; i < to; ++i) {
        const float raw = channel[size_t(i)];
        // The filters feed back on themselves, so a single not-a-number let in here would stay in
        // every later value.
        const double x = std::isfinite(raw) ? double(raw) : 0.0; // an unreadable sample is silence
        for (size_t j = 0; j < y.size(); ++j)
            y[j] += alpha[j] * (x - y[j]);
        energy[0] += y[0] * y[0];
        // Each middle band is the difference between neighbouring low-pass outputs; the last band
        // is what the highest filter leaves over.
        for (size_t j = 1; j < y.size(); ++j)
            energy[j] += (y[j] - y[j - 1]) * (y[j] - y[j - 1]);
        energy[5] += (x - y[4]) * (x - y[4]);
    }
    double total = 0;
    for (const double e : energy)
        total += e;
    std::vector<double> values(7);
    for (size_t j = 0; j < energy.size(); ++j)
        values[j] = std::sqrt(energy[j] / std::max(total, 1e-12));
    // Duration weighs little beside the bands, whose squares add up to 1. With identical bands,
    // hits of 60 ms and 1.5 s still score about 0.961, just above the 0.96 that group asks for.
    values[6] = 0.3 * std::min((hit.end - hit.start) / 1.5, 1.0);
    double norm = 0;
    for (const double v : values)
        norm += v * v;
    norm = std::max(std::sqrt(norm), 1e-12);
    for (double& v : values)
        v /= norm;
    return values;
}

// An empty fingerprint scores 0 against anything, so in group a hit that could not be measured
// ends up in a group of its own.
double score(const std::vector<double>& a, const std::vector<double>& b) {
    const size_t n = std::min(a.size(), b.size());
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += a[i] * b[i];
    return sum;
}

std::vector<Group> group(const std::vector<HitCandidate>& hits, const SourceAudio& source) {
    std::vector<HitCandidate> kept;
    std::copy_if(hits.begin(), hits.end(), std::back_inserter(kept), longEnoughToCompare);
    // Sorting first makes the most isolated hit of each sound open its group and serve as the
    // anchor. Anchors are never averaged or replaced, so a group cannot drift as hits join.
    orderByIsolation(kept);
    std::vector<Group> groups;
    std::vector<std::vector<double>> anchors;
    for (const auto& hit : kept) {
        const auto print = fingerprint(hit, source);
        std::optional<size_t> best;
        double bestScore = 0;
        for (size_t g = 0; g < anchors.size(); ++g) {
            const double s = score(print, anchors[g]);
            // The closest anchor wins, not the first one past the threshold; on a tie the older
            // group keeps the hit.
            if (!best || s > bestScore) {
                best = g;
                bestScore = s;
            }
        }
        if (best && bestScore >= 0.96) {
            groups[*best].hits.push_back(hit);
        } else {
            groups.push_back(Group{std::int64_t(groups.size()), {hit}});
            // anchors[g] must belong to groups[g], so both grow together and groups is reordered
            // only after the last lookup.
            anchors.push_back(print);
        }
    }
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        return a.representative().isolation > b.representative().isolation;
    });
    return groups;
}

std::vector<HitCandidate> balancedSuggestions(const std::vector<Group>& groups,
                                              const std::vector<HitCandidate>& candidates) {
    std::vector<std::vector<HitCandidate>> ranked;
    size_t deepest = 0;
    for (const auto& g : groups) {
        ranked.push_back(g.hits);
        orderByIsolation(ranked.back());
        deepest = std::max(deepest, g.hits.size());
    }
    std::vector<HitCandidate> result;
    std::set<std::int64_t> taken;
    // Goes round by rank: groups with hits A1 A2 A3 and B1 give A1, B1, A2, A3. The id set stops a
    // hit listed in two groups from appearing twice.
    for (size_t rank = 0; rank < deepest; ++rank)
        for (const auto& hits : ranked)
            if (rank < hits.size() && taken.insert(hits[rank].id).second)
                result.push_back(hits[rank]);
    std::vector<HitCandidate> rest;
    for (const auto& c : candidates)
        if (!taken.contains(c.id))
            rest.push_back(c);
    orderByIsolation(rest);
    result.insert(result.end(), rest.begin(), rest.end());
    return result;
}

std::vector<HitCandidate> diverseSuggestions(const std::vector<HitCandidate>& hits, const SourceAudio& source) {
    std::map<std::int64_t, std::vector<double>> vectors;
    for (const auto& h : hits)
        vectors[h.id] = fingerprint(h, source);
    return diverseSuggestions(hits, vectors);
}

std::vector<HitCandidate> diverseSuggestions(const std::vector<HitCandidate>& hits,
                                             const std::map<std::int64_t, std::vector<double>>& vectors) {
    constexpr size_t kMostPicks = 24;
    struct PoolEntry {
        size_t index; // into hits
        // Points into the caller's map, which stays unchanged during the call.
        const std::vector<double>* vector;
        double distance = 1.0;
    };
    std::vector<PoolEntry> pool;
    for (size_t i = 0; i < hits.size(); ++i) {
        const auto it = vectors.find(hits[i].id);
        if (longEnoughToCompare(hits[i]) && it != vectors.end() && !it->second.empty())
            pool.push_back({i, &it->second});
    }
    // Puts the most isolated hit in front, where the first round takes it without looking at
    // distances.
    std::stable_sort(pool.begin(), pool.end(), [&](const PoolEntry& a, const PoolEntry& b) {
        const HitCandidate &x = hits[a.index], &y = hits[b.index];
        return x.isolation != y.isolation ? x.isolation > y.isolation : x.id < y.id;
    });

    std::vector<HitCandidate> result;
    std::vector<bool> selected(hits.size(), false);
    while (!pool.empty() && result.size() < kMostPicks) {
        size_t pick = 0;
        if (!result.empty()) {
            double best = -1;
            for (size_t p = 0; p < pool.size(); ++p) {
                // Isolation scales the distance by 0.75 to 1: distance 0.4 at isolation 1 stays
                // 0.4 and beats distance 0.5 at isolation 0, which counts as 0.375.
                const double value = pool[p].distance * (0.75 + 0.25 * hits[pool[p].index].isolation);
                if (value > best) {
                    best = value;
                    pick = p;
                }
            }
        }
        // Copied before the erase, which shifts the later entries.
        const PoolEntry chosen = pool[pick];
        pool.erase(pool.begin() + std::ptrdiff_t(pick));
        result.push_back(hits[chosen.index]);
        selected[chosen.index] = true;
        // Each entry keeps the distance to its nearest pick so far, so a round needs only one
        // score per remaining entry. The inner clamp absorbs dot products that round to just above
        // 1.
        for (auto& entry : pool)
            entry.distance = std::min(entry.distance, std::max(0.0, 1.0 - score(*chosen.vector, *entry.vector)));
    }
    std::vector<HitCandidate> rest;
    // Goes by index, so hits that were too short, had no fingerprint or came after the 24th pick
    // all still appear, each once.
    for (size_t i = 0; i < hits.size(); ++i)
        if (!selected[i])
            rest.push_back(hits[i]);
    orderByIsolation(rest);
    result.insert(result.end(), rest.begin(), rest.end());
    return result;
}

} // namespace batterlo::HitSimilarity
