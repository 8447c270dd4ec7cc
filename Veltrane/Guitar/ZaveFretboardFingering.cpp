#include "ZaveFretboardFingering.h"

#include "ZaveGuitarShape.h"
#include "Veltrane/Model/PitchClass.h"

#include <algorithm>
#include <functional>
#include <set>

namespace {

using vtpitch::pitchClass;

constexpr int muted = -1;
constexpr int windowCount = 22;
constexpr int maxOptions = 12;

} // namespace

std::vector<int> ZaveFretboardFingering::notes(const std::vector<int>& tuning) const {
    std::vector<int> out;
    for (size_t i = 0; i < tuning.size() && i < frets.size(); ++i)
        if (frets[i])
            out.push_back(tuning[i] + *frets[i]);
    std::sort(out.begin(), out.end());
    return out;
}

QStringList ZaveFretboardFingering::omittedDegrees(int root, const std::vector<int>& pcs,
                                                   const std::vector<int>& tuning) const {
    std::set<int> sounded;
    for (int n : notes(tuning))
        sounded.insert(pitchClass(n));
    QStringList out;
    for (int p : pcs)
        if (!sounded.count(pitchClass(p)))
            out << chorddegrees::label(p - root);
    return out;
}

std::vector<ZaveFretboardFingering::RankedOption>
ZaveFretboardFingering::rankedOptions(int root, const std::vector<int>& pcs, const std::vector<int>& tuning,
                                      std::optional<int> bass) {
    const int stringCount = int(tuning.size());
    if (pcs.empty() || stringCount < 1 || stringCount > 4)
        return {};
    const int r = pitchClass(root);

    std::set<int> degrees;
    for (int p : pcs)
        degrees.insert(pitchClass(p - r));
    std::set<int> optional;
    if (degrees.size() > 3)
        optional.insert(7);
    const auto has = [&](int d) { return degrees.count(d) > 0; };
    if ((has(3) && has(5) && has(10)) || (has(9) && has(10)))
        optional.insert(2);

    std::set<int> required;
    for (int d : degrees)
        if (!optional.count(d))
            required.insert(pitchClass(d + r));
    std::set<int> chordClasses;
    for (int p : pcs)
        chordClasses.insert(pitchClass(p));
    std::set<int> allowed = chordClasses;
    std::optional<int> bassClass;
    if (bass) {
        bassClass = pitchClass(*bass);
        required.insert(*bassClass);
        allowed.insert(*bassClass);
    }
    if (stringCount < int(required.size()))
        return {};

    // Fingerings use −1 for a muted string here, which also gives the tie-break order.
    std::set<std::vector<int>> evaluated;
    std::vector<std::pair<std::vector<int>, int>> recorded;

    const auto evaluate = [&](const std::vector<int>& f) {
        if (!evaluated.insert(f).second)
            return;
        std::vector<int> sounding;
        int pressedLow = 0, pressedHigh = 0;
        bool anyPressed = false;
        for (int i = 0; i < stringCount; ++i) {
            if (f[size_t(i)] == muted)
                continue;
            sounding.push_back(tuning[size_t(i)] + f[size_t(i)]);
            if (f[size_t(i)] > 0) {
                pressedLow = anyPressed ? std::min(pressedLow, f[size_t(i)]) : f[size_t(i)];
                pressedHigh = anyPressed ? std::max(pressedHigh, f[size_t(i)]) : f[size_t(i)];
                anyPressed = true;
            }
        }
        std::sort(sounding.begin(), sounding.end());
        std::set<int> played;
        for (int n : sounding)
            played.insert(pitchClass(n));
        if (!std::includes(played.begin(), played.end(), required.begin(), required.end()))
            return;
        if (sounding.empty())
            return;
        const int lowest = pitchClass(sounding.front());
        if (bassClass && lowest != *bassClass)
            return;
        const int span = pressedHigh - pressedLow;
        if (span > 3)
            return;
        int missing = 0;
        for (int p : chordClasses)
            if (!played.count(p))
                ++missing;
        const int score = missing * 1000 + span * 20 + pressedHigh * 2 +
                          (stringCount - int(sounding.size())) * 12 + (lowest != r ? 4 : 0);
        recorded.emplace_back(f, score);
    };

    for (int s = 0; s < windowCount; ++s) {
        const int lo = s <= 1 ? 1 : s;
        const int hi = s + 3;
        std::vector<std::vector<int>> candidates(tuning.size());
        for (int i = 0; i < stringCount; ++i) {
            const int open = tuning[size_t(i)];
            auto& list = candidates[size_t(i)];
            list.push_back(muted);
            if (allowed.count(pitchClass(open)))
                list.push_back(0);
            for (int j = lo; j <= hi; ++j)
                if (allowed.count(pitchClass(open + j)))
                    list.push_back(j);
        }
        std::vector<int> fingering(size_t(stringCount), muted);
        std::function<void(int)> visit = [&](int i) {
            if (i == stringCount) {
                evaluate(fingering);
                return;
            }
            for (int c : candidates[size_t(i)]) {
                fingering[size_t(i)] = c;
                visit(i + 1);
            }
        };
        visit(0);
    }

    std::sort(recorded.begin(), recorded.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second)
            return a.second < b.second;
        return a.first < b.first;
    });

    std::vector<RankedOption> out;
    for (size_t k = 0; k < recorded.size() && k < size_t(maxOptions); ++k) {
        RankedOption option;
        for (int f : recorded[k].first)
            option.frets.push_back(f == muted ? std::nullopt : std::optional<int>(f));
        option.score = recorded[k].second;
        out.push_back(std::move(option));
    }
    return out;
}

std::vector<ZaveFretboardFingering> ZaveFretboardFingering::chordOptions(int root, const std::vector<int>& pcs,
                                                                         const std::vector<int>& tuning,
                                                                         std::optional<int> bass) {
    std::vector<ZaveFretboardFingering> out;
    for (RankedOption& option : rankedOptions(root, pcs, tuning, bass))
        out.push_back({std::move(option.frets)});
    return out;
}
