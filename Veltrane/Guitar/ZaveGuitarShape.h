#pragma once

// Six-string guitar grips in standard tuning: movable family grips, a catalogue of named
// colour-chord grips and the open G forms. Lists are pure functions of their inputs, so a
// stored index into them keeps pointing at the same grip.

#include "Veltrane/Model/ZaveChord.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace chorddegrees {
// Degree label by semitones above the root: "1", "♭2", "9", "♭3", "3", "11", "♭5", "5",
// "♭6", "13", "♭7", "7".
QString label(int semitones);
} // namespace chorddegrees

struct ZaveGuitarShape {
    QString name;
    // One entry per string from the 6th (low E) to the 1st; −1 muted, 0 open, n fret n.
    std::vector<int> frets;

    bool operator==(const ZaveGuitarShape&) const = default;

    // Open-string MIDI notes of standard tuning, low E first.
    static const std::array<int, 6>& standardTuning();

    // The family grips of one chord quality, sorted by highest fret.
    static std::vector<ZaveGuitarShape> shapes(const ZaveChord& chord);
    // Every grip of every table that plays the chord, deduplicated and ordered.
    static std::vector<ZaveGuitarShape> shapes(int root, const std::vector<int>& pcs);

    // The grip with one string muted where a closed form is awkward to play.
    ZaveGuitarShape playableVariant() const;
    // Sounding MIDI notes in string order from the 6th string, muted strings skipped.
    std::vector<int> notes() const;
    // Labels of the chord's pitch classes this grip leaves out, in the order of pcs.
    QStringList omittedDegrees(int root, const std::vector<int>& pcs) const;
    // "× · 3 · 2 · 0 · 1 · 0"
    QString fretLabel() const;
    // First fret a grip diagram shows.
    int diagramBase() const;
    // Largest entry of frets (muted counts as −1); 0 for an empty list.
    int highestFret() const;
};
