#pragma once

// One scale or arpeggio position on a standard-tuned six-string guitar, and the generators of
// the position lists the scale lens steps through. Lists are rebuilt from their inputs on
// every read, so each generator is deterministic.

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

struct ZaveScaleGuitarPosition {
    struct Spot {
        int string = 0; // 0 = low E … 5 = high E
        int fret = 0;   // 0 = open string
        int midi = 0;   // open-string note + fret
        bool operator==(const Spot&) const = default;
        // "3.7": string, full stop, fret.
        QString id() const;
    };

    // Closed range of frets.
    struct FretRange {
        int lower = 0;
        int upper = 0;
        bool operator==(const FretRange&) const = default;
    };

    std::vector<Spot> spots;
    std::optional<QString> shapeName;
    std::optional<int> boxNumber;
    bool openVariant = false;
    std::optional<QString> fingeringLabel;

    bool operator==(const ZaveScaleGuitarPosition&) const = default;

    static const std::array<int, 6>& tuning();
    static const QStringList& stringNames();

    std::vector<int> notes() const;
    // 0…0 when there are no spots.
    FretRange fretRange() const;
    QString patternLabel() const;

    // Three consecutive scale notes on every string, in ascending start-fret order, unlabelled.
    static std::vector<ZaveScaleGuitarPosition> positions(const std::vector<int>& pitchClasses, int maximumFret,
                                                          int maximumStretch);
    // The "3 notes/string" family: first-octave patterns from the tonic, then their repeats.
    static std::vector<ZaveScaleGuitarPosition> rootFirstPositions(const std::vector<int>& pitchClasses, int tonic);
    // The "Positions" family: two movable shapes around the three-notes-per-string patterns.
    static std::vector<ZaveScaleGuitarPosition> commonPositions(const std::vector<int>& pitchClasses, int tonic);
    // CAGED shapes (seven notes) or pentatonic boxes over the neck up to maximumFret.
    static std::vector<ZaveScaleGuitarPosition> boxedPositions(int tonic, bool minor, bool pentatonic,
                                                               int maximumFret);
    // Fixed arpeggio fingerings rooted on the 6th, 5th and 4th strings.
    static std::vector<ZaveScaleGuitarPosition> arpeggioPositions(const std::vector<int>& pitchClasses, int tonic);
    // Five-fret windows along the neck, for lesson materials made before the fixed fingerings.
    static std::vector<ZaveScaleGuitarPosition> legacyArpeggioPositions(const std::vector<int>& pitchClasses,
                                                                        int tonic);
};
