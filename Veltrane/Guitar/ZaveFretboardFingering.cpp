/*
 * Finds and ranks the ways to finger a chord on an instrument of one to four strings.
 * chordOptions() drops the scores from rankedOptions(), which asks a shared memo, and only on a
 * miss does searchFingerings() run. The search slides a window of frets up the neck, tries each
 * combination of allowed frets, rejects those lacking a required note or the wanted bass, and
 * keeps the lowest scores. notes() and omittedDegrees() then read a finished fingering against its
 * tuning.
 */
#include "ZaveFretboardFingering.h"

#include "ZaveGuitarShape.h"
#include "Veltrane/Model/PitchClass.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

namespace {

using vtpitch::pitchClass;

constexpr int muted = -1;
// Windows start at 0 to 21 and reach three frets further, so the highest fret is 24. The base 26
// numbering in the search depends on that limit.
constexpr int windowCount = 22;
constexpr int maxOptions = 12;

} // namespace

// Sorted by pitch, not by string: frets 0, 0, 0, 3 on the tuning 67, 60, 64, 69 give 60, 64, 67,
// 72. The test below asks whether a fret is set, so an open string, fret 0, counts as sounding.
std::vector<int> ZaveFretboardFingering::notes(const std::vector<int>& tuning) const {
    std::vector<int> out;
    for (size_t i = 0; i < tuning.size() && i < frets.size(); ++i)
        if (frets[i])
            out.push_back(tuning[i] + *frets[i]);
    std::sort(out.begin(), out.end());
    return out;
}

// Both sides are compared as absolute pitch classes; the root matters only for the label. The
// answer follows the order of pcs.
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

namespace {
std::vector<ZaveFretboardFingering::RankedOption> searchFingerings(int root, const std::vector<int>& pcs,
                                                                   const std::vector<int>& tuning,
                                                                   std::optional<int> bass);

// The search's answers for a root, a set of pitch classes, a tuning and a bass, kept: the
// lenses and the catalogue ask for the same chords again and again. Emptied past a bound.
class FingeringMemo {
public:
    using Options = std::vector<ZaveFretboardFingering::RankedOption>;
    Options options(int root, const std::vector<int>& pcs, const std::vector<int>& tuning, std::optional<int> bass) {
        // One bit per pitch class, so order, octave and duplicates in pcs do not matter: 0, 4, 7
        // and 7, 12, 4 both give 145. The tuning stays in full notes in the key, because the
        // actual heights decide which note is lowest.
        quint32 set = 0;
        for (int p : pcs)
            set |= 1u << pitchClass(p);
        Key key{pitchClass(root), set, bass ? pitchClass(*bass) : -1, tuning};
        {
            const std::lock_guard lock(m_mutex);
            if (const auto found = m_options.find(key); found != m_options.end())
                return found->second;
        }
        // Searches without the lock, so a slow chord does not hold up other threads. Two threads
        // may search the same chord at once; the results are equal, and emplace keeps the first.
        Options made = searchFingerings(root, pcs, tuning, bass);
        const std::lock_guard lock(m_mutex);
        // Callers receive copies, so clearing the map leaves their options intact.
        if (m_options.size() >= maxChords)
            m_options.clear();
        m_options.emplace(std::move(key), made);
        return made;
    }

private:
    using Key = std::tuple<int, quint32, int, std::vector<int>>;
    static constexpr std::size_t maxChords = 4096;
    std::mutex m_mutex;
    std::map<Key, Options> m_options;
};
} // namespace

std::vector<ZaveFretboardFingering::RankedOption>
ZaveFretboardFingering::rankedOptions(int root, const std::vector<int>& pcs, const std::vector<int>& tuning,
                                      std::optional<int> bass) {
    static FingeringMemo memo;
    return memo.options(root, pcs, tuning, bass);
}

namespace {
std::vector<ZaveFretboardFingering::RankedOption> searchFingerings(int root, const std::vector<int>& pcs,
                                                                   const std::vector<int>& tuning,
                                                                   std::optional<int> bass) {
    using RankedOption = ZaveFretboardFingering::RankedOption;
    const int stringCount = int(tuning.size());
    // The limit of four also bounds the table of judged fingerings: 26 to the fourth is 456,976
    // entries, and a fifth string would make nearly 12 million.
    if (pcs.empty() || stringCount < 1 || stringCount > 4)
        return {};
    const int r = pitchClass(root);

    std::set<int> degrees;
    for (int p : pcs)
        degrees.insert(pitchClass(p - r));
    // Degrees that may be left out, in semitones above the root: the fifth once there are more
    // than three degrees, and 2 in the fuller chords tested below. For 0, 2, 4, 7, 9, 10 this
    // leaves 0, 4, 9, 10 required, which four strings can hold.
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
    // The bass is required and allowed even when it is no chord note, and an optional degree
    // becomes required again when it is the bass.
    if (bass) {
        bassClass = pitchClass(*bass);
        required.insert(*bassClass);
        allowed.insert(*bassClass);
    }
    // A string sounds one pitch class at most, so more required classes than strings can have no
    // answer.
    if (stringCount < int(required.size()))
        return {};

    // Fingerings use −1 for a muted string here, which also gives the tie-break order.
    std::vector<std::pair<std::vector<int>, int>> recorded;
    // Pitch classes as bit sets; a fingering as one number (a string's fret + 1, −1 to 24, in
    // base 26), so each is judged once.
    const auto bitsOf = [](const std::set<int>& classes) {
        quint32 bits = 0;
        for (int p : classes)
            bits |= 1u << p;
        return bits;
    };
    const quint32 requiredBits = bitsOf(required), chordBits = bitsOf(chordClasses);
    constexpr int fretCodes = 26;
    std::size_t codes = 1;
    for (int i = 0; i < stringCount; ++i)
        codes *= fretCodes;
    std::vector<bool> evaluated(codes, false);

    const auto evaluate = [&](const std::vector<int>& f) {
        std::size_t code = 0;
        // Frets 0, 0, 0, 3 become the digits 1, 1, 1, 4 and so the number 18,282. Neighbouring
        // windows overlap and produce the same fingering again; without this check repeats would
        // fill the places in the result.
        for (int i = 0; i < stringCount; ++i)
            code = code * fretCodes + std::size_t(f[size_t(i)] + 1);
        if (evaluated[code])
            return;
        evaluated[code] = true;
        int sounding = 0, lowestNote = 0;
        quint32 played = 0;
        int pressedLow = 0, pressedHigh = 0;
        bool anyPressed = false;
        for (int i = 0; i < stringCount; ++i) {
            if (f[size_t(i)] == muted)
                continue;
            const int note = tuning[size_t(i)] + f[size_t(i)];
            lowestNote = sounding == 0 ? note : std::min(lowestNote, note);
            ++sounding;
            played |= 1u << pitchClass(note);
            // Only pressed strings count towards the span, so open strings combine freely with a
            // shape high on the neck.
            if (f[size_t(i)] > 0) {
                pressedLow = anyPressed ? std::min(pressedLow, f[size_t(i)]) : f[size_t(i)];
                pressedHigh = anyPressed ? std::max(pressedHigh, f[size_t(i)]) : f[size_t(i)];
                anyPressed = true;
            }
        }
        if ((played & requiredBits) != requiredBits)
            return;
        if (sounding == 0)
            return;
        const int lowest = pitchClass(lowestNote);
        if (bassClass && lowest != *bassClass)
            return;
        const int span = pressedHigh - pressedLow;
        if (span > 3)
            return;
        // The required notes are all present by now, so this counts only the optional ones left
        // out.
        const int missing = std::popcount(chordBits & ~played);
        // Lower is better. The rest adds up to at most 148 on four strings, so one missing note
        // outweighs everything else. Frets 0, 0, 0, 3 on 67, 60, 64, 69 for root 0 score 6, all
        // from the highest fret.
        const int score = missing * 1000 + span * 20 + pressedHigh * 2 + (stringCount - sounding) * 12 + (lowest != r ? 4 : 0);
        recorded.emplace_back(f, score);
    };

    for (int s = 0; s < windowCount; ++s) {
        // Fret 0 is offered separately as the open string, so windows 0 and 1 both begin at fret 1
        // and cover 1 to 3 and 1 to 4.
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
        // Each level overwrites its own string before going deeper, so the shared fingering needs
        // no undoing on the way back.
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

    // Equal scores are ordered string by string, muted before open before pressed. As no fingering
    // occurs twice, the order is fully determined.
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

} // namespace

std::vector<ZaveFretboardFingering> ZaveFretboardFingering::chordOptions(int root, const std::vector<int>& pcs,
                                                                         const std::vector<int>& tuning,
                                                                         std::optional<int> bass) {
    std::vector<ZaveFretboardFingering> out;
    // The options are this call's own copy, so moving the frets out leaves the memo's entry whole.
    for (RankedOption& option : rankedOptions(root, pcs, tuning, bass))
        out.push_back({std::move(option.frets)});
    return out;
}
