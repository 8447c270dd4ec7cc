#pragma once

// Chord fingerings on short fretted instruments (one to four strings: ukulele, bass), found
// by an exhaustive search over sliding four-fret windows and ranked best first.

#include <QStringList>
#include <optional>
#include <vector>

struct ZaveFretboardFingering {
    // One entry per string in tuning order; absent = muted, 0 = open, n = fret n.
    std::vector<std::optional<int>> frets;

    bool operator==(const ZaveFretboardFingering&) const = default;

    struct RankedOption {
        std::vector<std::optional<int>> frets;
        int score = 0;
        bool operator==(const RankedOption&) const = default;
    };

    // Sounding MIDI notes, sorted ascending.
    std::vector<int> notes(const std::vector<int>& tuning) const;
    // Degree labels of the chord's pitch classes not sounded, in the order of pcs.
    QStringList omittedDegrees(int root, const std::vector<int>& pcs, const std::vector<int>& tuning) const;

    // At most 12 fingerings, best first; empty for tunings outside 1–4 strings.
    static std::vector<ZaveFretboardFingering> chordOptions(int root, const std::vector<int>& pcs,
                                                            const std::vector<int>& tuning,
                                                            std::optional<int> bass = std::nullopt);
    // The same search with each fingering's score (lower is better).
    static std::vector<RankedOption> rankedOptions(int root, const std::vector<int>& pcs,
                                                   const std::vector<int>& tuning,
                                                   std::optional<int> bass = std::nullopt);
};
