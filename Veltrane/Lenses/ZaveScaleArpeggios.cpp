/*
 * Finds places to play an arpeggio across six strings in two independent ways. arpeggioPositions()
 * recognises the chord by its intervals from the tonic and moves fixed fingerings along the neck;
 * legacyArpeggioPositions() uses no chord table and keeps five-fret windows that contain the whole
 * chord. Both read the open-string pitches from tuning() and return an empty list when nothing
 * fits.
 */
#include "ZaveScaleGuitarPosition.h"

#include "ZaveScaleModel.h"

#include <algorithm>
#include <set>

using vtpitch::pitchClass;

namespace {

using Position = ZaveScaleGuitarPosition;
using Offsets = std::vector<std::vector<int>>; // per string of the template, lower string first

// Offsets count frets from the root fret and assume strings 5, 5, 5, 4 and 5 semitones apart;
// another tuning needs new tables. In the first entry the string above the root has -1 and 2,
// giving 5 - 1 = 4 and 5 + 2 = 7 semitones.
struct ArpeggioType {
    std::set<int> intervals;
    Offsets sixthString; // strings 0…5
    Offsets fifthString; // strings 1…3
    Offsets fourthString; // strings 2…4
};

const ArpeggioType arpeggioTypes[] = {
    {{0, 4, 7}, {{0}, {-1, 2}, {2}, {1}, {0}, {0}}, {{0}, {-1, 2}, {2}}, {{0}, {-1, 2}, {3}}},
    {{0, 3, 7}, {{0, 3}, {2}, {2}, {0}, {0}, {0}}, {{0, 3}, {2}, {2}}, {{0, 3}, {2}, {3}}},
    {{0, 3, 6}, {{0, 3}, {1}, {2}, {0}, {-1}, {0}}, {{0, 3}, {1}, {2}}, {{0, 3}, {1}, {3}}},
    {{0, 4, 8}, {{0}, {-1, 3}, {2}, {1}, {1}, {0}}, {{0}, {-1, 3}, {2}}, {{0}, {-1, 3}, {3}}},
    {{0, 4, 7, 11}, {{0}, {-1, 2}, {1, 2}, {1}, {0}, {-1, 0}}, {{0}, {-1, 2}, {1, 2}}, {{0}, {-1, 2}, {2, 3}}},
    {{0, 4, 7, 10}, {{0}, {-1, 2}, {0, 2}, {1}, {0}, {-2, 0}}, {{0}, {-1, 2}, {0, 2}}, {{0}, {-1, 2}, {1, 3}}},
    {{0, 3, 7, 10}, {{0, 3}, {2}, {0, 2}, {0}, {0, 3}, {0}}, {{0, 3}, {2}, {0, 2}}, {{0, 3}, {2}, {1, 3}}},
    {{0, 3, 6, 10}, {{0, 3}, {1}, {0, 2}, {0, 3}, {3}, {0}}, {{0, 3}, {1}, {0, 2}}, {{0, 3}, {1}, {1, 3}}},
};

} // namespace

std::vector<Position> ZaveScaleGuitarPosition::arpeggioPositions(const std::vector<int>& pitchClasses, int tonic) {
    const int t = pitchClass(tonic);
    std::set<int> intervals;
    // Order and duplicates drop out in the set. With tonic 7, classes 7, 11 and 2 become 0, 4 and
    // 7; with tonic 11 they become 0, 3 and 8, which match no entry.
    for (int p : pitchClasses)
        intervals.insert(pitchClass(p - t));
    const auto type = std::find_if(std::begin(arpeggioTypes), std::end(arpeggioTypes),
                                   [&](const ArpeggioType& a) { return a.intervals == intervals; });
    if (type == std::end(arpeggioTypes))
        return {};

    const auto& open = tuning();
    struct Template {
        const char* label;
        int rootString;
        const Offsets& offsets;
    };
    const Template templates[] = {
        {"6th-string root · 2 octaves", 0, type->sixthString},
        {"5th-string root · 1 octave", 1, type->fifthString},
        {"4th-string root · 1 octave", 2, type->fourthString},
    };

    std::vector<std::vector<Position>> lists;
    for (const Template& tpl : templates) {
        std::vector<Position> list;
        // The lowest fret with the tonic on this string; the loop adds octaves. An open string of
        // class 4 and tonic 0 give frets 8 and 20.
        const int first = pitchClass(t - open[size_t(tpl.rootString)]);
        for (int rootFret = first; rootFret <= 24; rootFret += 12) {
            Position p;
            bool ok = true;
            for (size_t k = 0; k < tpl.offsets.size(); ++k) {
                const int string = tpl.rootString + int(k);
                for (int o : tpl.offsets[k]) {
                    const int fret = rootFret + o;
                    // One fret off the neck rejects the whole fingering: root fret 0 with offset
                    // -1 fails, but the loop still tries 12.
                    ok = ok && fret >= 0 && fret <= 24;
                    p.spots.push_back({string, fret, open[size_t(string)] + fret});
                }
            }
            if (!ok)
                continue;
            p.fingeringLabel = QString::fromUtf8(tpl.label);
            list.push_back(std::move(p));
        }
        lists.push_back(std::move(list));
    }

    // The lowest fingering of each template first, then the rest of each template's list.
    std::vector<Position> out;
    // Root frets {8, 20}, {3, 15} and {10} come out as 8, 3, 10, 20, 15.
    for (const auto& list : lists)
        if (!list.empty())
            out.push_back(list.front());
    for (const auto& list : lists)
        for (size_t k = 1; k < list.size(); ++k)
            out.push_back(list[k]);
    return out;
}

std::vector<Position> ZaveScaleGuitarPosition::legacyArpeggioPositions(const std::vector<int>& pitchClasses,
                                                                       int tonic) {
    // Taken as given, without reduction, so the values must already be pitch classes 0–11.
    const std::set<int> chord(pitchClasses.begin(), pitchClasses.end());
    const int tonicClass = pitchClass(tonic);
    const auto& open = tuning();
    std::vector<Position> out;
    for (int b = 0; b <= 19; ++b) {
        Position p;
        std::set<int> classes;
        std::set<int> strings;
        bool hasTonic = false;
        for (int string = 0; string < 6; ++string) {
            for (int f = b; f <= b + 4; ++f) {
                const int midi = open[size_t(string)] + f;
                if (!chord.count(pitchClass(midi)))
                    continue;
                p.spots.push_back({string, f, midi});
                classes.insert(pitchClass(midi));
                strings.insert(string);
                hasTonic = hasTonic || pitchClass(midi) == tonicClass;
            }
        }
        // A tonic outside the chord never sets hasTonic, so it yields no positions.
        if (classes != chord || strings.size() != 6 || !hasTonic)
            continue;
        // Neighbouring windows can hold the same notes when their outer frets add none; the lower
        // window is kept. Spots are gathered by string, then fret, so equal sets compare equal.
        if (std::any_of(out.begin(), out.end(), [&](const Position& q) { return q.spots == p.spots; }))
            continue;
        p.fingeringLabel = QStringLiteral("Arpeggio · frets %1–%2").arg(b).arg(b + 4);
        out.push_back(std::move(p));
    }
    return out;
}
