/*
 * Checks, transposes and describes a chord being explored, and finds guitar grips for it. Chords
 * are compared as sets of pitch classes, so neither the order nor the octave of their tones
 * matters. In `frets`, -1 marks an unplayed string and 0 an open one, and the index runs from low
 * E to high E, matching tuning().
 */
#include "Veltrane/Practice/ZavePracticeChordStudy.h"

#include "Common/Json.h"
#include "Common/Text.h"
#include "Veltrane/Model/PitchClass.h"
#include "Veltrane/Model/ZaveStoreError.h"

#include <algorithm>
#include <set>

namespace {

using vtpitch::pitchClass;

// Folds each tone into one octave: root 9 with an interval of 4 gives 13, which is pitch class 1.
std::set<int> toneSet(int root, ZaveChordQuality quality) {
    std::set<int> tones;
    for (int i : chordquality::intervals(quality))
        tones.insert(pitchClass(root + i));
    return tones;
}

} // namespace

const std::array<int, 6>& ZavePracticeChordStudy::tuning() { return lensinstrument::standardGuitarTuning; }

const std::array<QString, 12>& ZavePracticeChordStudy::noteNames() { return pitchnames::notes(); }

// Pitch classes must be distinct as well as in range, as the failed insert of a repeated one
// clears `ok`. The 0 to 3 allowed for referenceIndex matches the four grips at most that
// referenceShapes() returns.
void ZavePracticeChordStudy::validate() const {
    auto inRange = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    bool ok = inRange(root, 0, 11) && common::text::characterCount(suffix) <= 40 && !pitchClasses.empty()
        && pitchClasses.size() <= 12 && inRange(referenceIndex, 0, 3) && inRange(fretStart, 0, 23) && frets.size() == 6;
    if (ok) {
        std::set<int> seen;
        for (int pc : pitchClasses)
            ok = ok && inRange(pc, 0, 11) && seen.insert(pc).second;
        for (int f : frets)
            ok = ok && inRange(f, -1, 24);
    }
    if (!ok)
        throw ZaveStoreError::invalidDocument(QStringLiteral("Invalid practice chord exploration"));
}

ZavePracticeChordStudy ZavePracticeChordStudy::transposed(int newRoot) const {
    const int target = pitchClass(newRoot);
    ZavePracticeChordStudy out;
    out.root = target;
    out.suffix = suffix;
    // The added 12 keeps the sum positive when moving down: tone 0 from root 11 to root 0 gives 0
    // + 0 - 11 + 12 = 1. The order of the tones is kept, while frets and revealed aids go back to
    // their defaults.
    for (int pc : pitchClasses)
        out.pitchClasses.push_back(pitchClass(pc + target - root + 12));
    return out;
}

void ZavePracticeChordStudy::toggleFret(int string, int fret) {
    if (fret < 0 || fret > 24 || string < 0 || size_t(string) >= frets.size())
        return;
    // With 3 picked, toggling 3 clears the string to -1, while toggling 5 replaces the 3, so a
    // string never holds two frets.
    frets[size_t(string)] = frets[size_t(string)] == fret ? -1 : fret;
}

std::vector<int> ZavePracticeChordStudy::pickedNotes() const {
    std::vector<int> notes;
    // Unplayed strings are skipped, so a position in the result is not a string number. Fret 3 on
    // the low E string gives 40 + 3 = 43.
    for (size_t s = 0; s < 6 && s < frets.size(); ++s)
        if (frets[s] >= 0)
            notes.push_back(tuning()[s] + frets[s]);
    return notes;
}

std::optional<ZaveChordQuality> ZavePracticeChordStudy::standardQuality() const {
    const std::set<int> mine(pitchClasses.begin(), pitchClasses.end());
    // Matching tones under a different suffix do not count, so a chord with a hand-written suffix
    // yields nullopt here, though referenceShapes() can still find grips for it by its tones.
    for (ZaveChordQuality q : chordquality::allCases)
        if (chordquality::suffix(q) == suffix && toneSet(root, q) == mine)
            return q;
    return std::nullopt;
}

std::vector<ZaveGuitarShape> ZavePracticeChordStudy::referenceShapes() const {
    constexpr size_t limit = 4;
    const std::set<int> mine(pitchClasses.begin(), pitchClasses.end());
    for (ZaveChordQuality q : chordquality::allCases) {
        if (toneSet(root, q) != mine)
            continue;
        const std::vector<int> open = lensinstrument::tuning(ZaveLensInstrument::guitar);
        std::vector<ZaveGuitarShape> kept;
        for (auto& shape : ZaveGuitarShape::shapes(ZaveChord{root, q})) {
            if (shape.frets.size() != 6)
                continue;
            std::set<int> sounding;
            bool inRange = true;
            for (size_t s = 0; s < 6; ++s) {
                inRange = inRange && shape.frets[s] >= -1 && shape.frets[s] <= 24;
                if (shape.frets[s] >= 0)
                    sounding.insert(pitchClass(open[s] + shape.frets[s]));
            }
            // The grip must sound every tone and no other. For C major {0, 4, 7}, frets × 3 2 0 1
            // 0 sound 0, 4, 7, 0, 4 and pass; a grip that leaves out the 7 is dropped.
            if (inRange && sounding == mine && kept.size() < limit)
                kept.push_back(std::move(shape));
        }
        return kept; // later qualities are not tried
    }
    // Reached only when no quality has these tones. A quality that matched has already returned
    // its own list, even if the filter left it empty.
    auto named = ZaveGuitarShape::shapes(root, pitchClasses);
    if (named.size() > limit)
        named.resize(limit);
    return named;
}

// Root 0 with suffix "m" and tones 0, 3, 7 gives "Cm · C, E♭, G" on the first line.
QString ZavePracticeChordStudy::summary() const {
    QStringList tones;
    for (int pc : pitchClasses)
        tones << pitchnames::name(pc);
    QStringList fretTexts;
    for (int f : frets)
        fretTexts << (f == -1 ? QStringLiteral("×") : QString::number(f));
    return pitchnames::name(root) + suffix + QStringLiteral(" · ") + tones.join(QStringLiteral(", "))
        + QStringLiteral("\nMy frets (low E to high E): ") + fretTexts.join(QLatin1Char(' '));
}

ZavePracticeChordStudy ZavePracticeChordStudy::fromJson(const common::json::Value& v) { return common::json::decodeFields<ZavePracticeChordStudy>(v); }

common::json::Value ZavePracticeChordStudy::toJson() const { return common::json::encodeFields(*this); }
