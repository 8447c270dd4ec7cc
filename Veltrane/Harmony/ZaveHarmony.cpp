/*
 * Turns a key, a palette and progression steps into pitch classes, labels and stacked note
 * numbers. Chord data flows one way: a degree or colour chord gives pitch classes, stackUpward
 * places them in an octave, then spacing and bass are applied. The noexcept methods work on
 * ZaveChordNotes, while the labelled and vector forms go through the same helpers, so both yield
 * the same notes. The remaining methods edit the progression and check the state; edits that look
 * a step up by id rely on the unique ids that validate() demands.
 */
#include "Veltrane/Harmony/ZaveHarmony.h"

#include "Common/Json.h"
#include "Common/Numbers.h"

#include "Common/UuidText.h"
#include "Veltrane/Harmony/HarmonyInvalid.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace cj = common::json;

namespace {

using common::numbers::wrapped;
using vtpitch::pitchClass;

// Static storage, so the audio scheduler's thread can read it without allocating.
struct OpenVoicing {
    const char* suffix;
    // Scale degrees counted from the key, not from the chord's root, with the root first. In C
    // major {1, 3, 5, 0, 2} is D F A C E, a D minor ninth.
    std::array<int, 6> degrees;
    // Number of entries in use. Unused slots hold 0, which is also the tonic's degree, so reading
    // past count would add a wrong note.
    std::size_t count;
};

using OpenRow = std::array<OpenVoicing, 7>;

const OpenRow& openVoicingRow(ZaveHarmonyPalette palette, ZaveOpenFamily family) {
    static constexpr OpenRow majorSpacious{{{"6/9", {0, 2, 4, 5, 1}, 5},
                                            {"m11", {1, 3, 5, 0, 2, 4}, 6},
                                            {"m7(add11)", {2, 4, 6, 1, 5}, 5},
                                            {"maj7(♯11)", {3, 5, 0, 2, 6}, 5},
                                            {"9sus", {4, 0, 1, 3, 5}, 5},
                                            {"m11", {5, 0, 2, 4, 6, 1}, 6},
                                            {"m7♭5(add11)", {6, 1, 3, 5, 2}, 5}}};
    static constexpr OpenRow majorSuspended{{{"6sus2", {0, 1, 4, 5}, 4},
                                             {"7sus4", {1, 4, 5, 0}, 4},
                                             {"7sus4", {2, 5, 6, 1}, 4},
                                             {"maj7sus2", {3, 4, 0, 2}, 4},
                                             {"7sus4", {4, 0, 1, 3}, 4},
                                             {"7sus4", {5, 1, 2, 4}, 4},
                                             {"m7♭5(add11)", {6, 1, 3, 5, 2}, 5}}};
    static constexpr OpenRow majorLush{{{"maj9", {0, 2, 4, 6, 1}, 5},
                                        {"m9", {1, 3, 5, 0, 2}, 5},
                                        {"m7(add11)", {2, 4, 6, 1, 5}, 5},
                                        {"maj9(♯11)", {3, 5, 0, 2, 4, 6}, 6},
                                        {"13", {4, 6, 1, 3, 5, 2}, 6},
                                        {"m9", {5, 0, 2, 4, 6}, 5},
                                        {"m7♭5(add11)", {6, 1, 3, 5, 2}, 5}}};
    static constexpr OpenRow minorSpacious{{{"m(add9)", {0, 2, 4, 1}, 4},
                                            {"m7♭5(add11)", {1, 3, 5, 0, 4}, 5},
                                            {"maj7(add9)", {2, 4, 6, 1, 3}, 5},
                                            {"m11", {3, 5, 0, 2, 6}, 5},
                                            {"m7(add11)", {4, 6, 1, 3, 0}, 5},
                                            {"maj7(add9)", {5, 0, 2, 4, 6}, 5},
                                            {"9", {6, 1, 3, 5, 0}, 5}}};
    static constexpr OpenRow minorSuspended{{{"m(add11)", {0, 2, 3, 4}, 4},
                                             {"m7♭5", {1, 3, 5, 0}, 4},
                                             {"6/9", {2, 4, 6, 0, 3}, 5},
                                             {"m11", {3, 5, 0, 2, 6}, 5},
                                             {"m7(add11)", {4, 6, 1, 3, 0}, 5},
                                             {"maj7sus2", {5, 6, 2, 4}, 4},
                                             {"9sus4", {6, 2, 3, 5, 0}, 5}}};
    static constexpr OpenRow minorLush{{{"m9", {0, 2, 4, 6, 1}, 5},
                                        {"m7♭5(add11)", {1, 3, 5, 0, 4}, 5},
                                        {"maj9", {2, 4, 6, 1, 3}, 5},
                                        {"m9", {3, 5, 0, 2, 4}, 5},
                                        {"m7(♭9)", {4, 6, 1, 3, 5}, 5},
                                        {"maj9", {5, 0, 2, 4, 6}, 5},
                                        {"9", {6, 1, 3, 5, 0}, 5}}};
    const bool major = palette == ZaveHarmonyPalette::major;
    switch (family) {
    case ZaveOpenFamily::spacious: return major ? majorSpacious : minorSpacious;
    case ZaveOpenFamily::suspended: return major ? majorSuspended : minorSuspended;
    case ZaveOpenFamily::lush: return major ? majorLush : minorLush;
    }
    // Reached only by a family value outside the three cases, so that the function still returns a
    // row.
    return majorSpacious;
}

// The first index is paletteIndex(), the second the scale degree. An empty suffix is a plain major
// triad. The minor rows follow the natural minor scale, so degree 4 is minor there.
const char* const kTriadSuffixes[2][7] = {{"", "m", "m", "", "", "m", "dim"}, {"m", "dim", "", "m", "m", "", ""}};
const char* const kSeventhSuffixes[2][7] = {{"maj7", "m7", "m7", "maj7", "7", "m7", "m7♭5"},
                                            {"m7", "m7♭5", "maj7", "m7", "m7", "maj7", "7"}};

// One row per key pitch class, with the names in degree order, since callers index the split row
// by degree. Each letter occurs once per row, which is why F♯ major has E♯ and not F.
const char* const kSpelledMajor[12] = {
    "C D E F G A B",        "D♭ E♭ F G♭ A♭ B♭ C", "D E F♯ G A B C♯", "E♭ F G A♭ B♭ C D",
    "E F♯ G♯ A B C♯ D♯",   "F G A B♭ C D E",      "F♯ G♯ A♯ B C♯ D♯ E♯", "G A B C D E F♯",
    "A♭ B♭ C D♭ E♭ F G",   "A B C♯ D E F♯ G♯",    "B♭ C D E♭ F G A",  "B C♯ D♯ E F♯ G♯ A♯"};
const char* const kSpelledMinor[12] = {
    "C D E♭ F G A♭ B♭",     "D♭ E♭ F♭ G♭ A♭ B𝄫 C♭", "D E F G A B♭ C", "E♭ F G♭ A♭ B♭ C♭ D♭",
    "E F♯ G A B C D",        "F G A♭ B♭ C D♭ E♭",    "F♯ G♯ A B C♯ D E", "G A B♭ C D E♭ F",
    "A♭ B♭ C♭ D♭ E♭ F♭ G♭", "A B C D E F G",         "B♭ C D♭ E♭ F G♭ A♭", "B C♯ D E F♯ G A"};

// Semitones above the key note, indexed by degree; the second table is the natural minor.
const int kMajorScale[7] = {0, 2, 4, 5, 7, 9, 11};
const int kMinorScale[7] = {0, 2, 3, 5, 7, 8, 10};

int paletteIndex(ZaveHarmonyPalette p) { return p == ZaveHarmonyPalette::major ? 0 : 1; }

// The diatonic chord on a scale degree as pitch classes in chord order; none off the scale.
ZaveChordNotes diatonicPcs(int keyPc, ZaveHarmonyPalette palette, ZaveChordLevel level, ZaveOpenFamily family,
                           int degree) noexcept {
    ZaveChordNotes out;
    // An empty result tells the caller there is no chord, and the check keeps the table lookups
    // below inside their seven entries.
    if (degree < 0 || degree > 6)
        return out;
    const int* scale = palette == ZaveHarmonyPalette::major ? kMajorScale : kMinorScale;
    // The sum can pass 11 and is folded back: key 9 with offset 4 gives 13, which becomes 1.
    const auto push = [&](int d) { out.push(pitchClass(keyPc + scale[d])); };
    switch (level) {
    case ZaveChordLevel::open: {
        const OpenVoicing& entry = openVoicingRow(palette, family)[size_t(degree)];
        for (std::size_t i = 0; i < entry.count; ++i)
            push(entry.degrees[i]);
        break;
    }
    case ZaveChordLevel::triad:
    case ZaveChordLevel::seventh:
        // Stacks thirds by taking every second degree and wrapping at 7. Degree 4 as a seventh
        // chord gives 4, 6, 1, 3, which in C major is G B D F.
        for (int third = 0; third < (level == ZaveChordLevel::triad ? 3 : 4); ++third)
            push((degree + 2 * third) % 7);
        break;
    }
    return out;
}

// The degree must already be 0 to 6, as nothing here checks it; chord() and stepSpec() test it
// before calling.
QString diatonicSuffix(ZaveHarmonyPalette palette, ZaveChordLevel level, ZaveOpenFamily family, int degree) {
    switch (level) {
    case ZaveChordLevel::open: return QString::fromUtf8(openVoicingRow(palette, family)[size_t(degree)].suffix);
    case ZaveChordLevel::triad: return QString::fromUtf8(kTriadSuffixes[paletteIndex(palette)][degree]);
    case ZaveChordLevel::seventh: return QString::fromUtf8(kSeventhSuffixes[paletteIndex(palette)][degree]);
    }
    return {};
}

// The seven note names of a key, spelled for its palette.
std::vector<QString> spelledNames(ZaveHarmonyPalette palette, int keyPc) {
    const char* row = (palette == ZaveHarmonyPalette::major ? kSpelledMajor : kSpelledMinor)[pitchClass(keyPc)];
    std::vector<QString> out;
    for (const QString& piece : QString::fromUtf8(row).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.push_back(piece);
    return out;
}

// A colour chord's root, moved with the key when it was chosen against another key.
int colorRoot(const ZaveProgressionStep& step, int keyPc) noexcept {
    // A chord chosen with root 7 in key 0 moves to root 9 in key 2. Without an anchor key the root
    // stays where it was put, whatever the key. The step must have a colour.
    return step.colorAnchorKey ? pitchClass(step.color->root + keyPc - *step.colorAnchorKey) : pitchClass(step.color->root);
}

// Stacks the pitch classes upward from the octave's C, starting at the inversion; each note
// goes to `push` in turn.
template <class Push>
void stackUpward(std::span<const int> pcs, int inversion, int octave, Push push) noexcept {
    // Leaves before the wrap and the modulo below, which need a count above zero.
    if (pcs.empty())
        return;
    const int count = int(pcs.size());
    // An inversion beyond the chord size wraps, so inversion 3 of a triad is root position again.
    const int start = wrapped(inversion, count);
    const int base = (octave + 1) * 12;
    int previous = 0;
    // Each later note is raised by octaves until it is above the one before, so the result
    // strictly ascends. For pitch classes 7, 11, 2 with inversion 1 and octave 3, the base is 48:
    // 59 comes first, 50 rises to 62, and 55 rises to 67.
    for (int k = 0; k < count; ++k) {
        int note = base + pcs[size_t((start + k) % count)];
        if (k > 0)
            while (note <= previous)
                note += 12;
        push(note);
        previous = note;
    }
}

ZaveChordNotes voicedNotes(const ZaveChordNotes& pcs, int inversion, int octave) noexcept {
    ZaveChordNotes notes;
    stackUpward(pcs.notes(), inversion, octave, [&](int note) { notes.push(note); });
    return notes;
}

// Every second note up an octave, then in pitch order.
void spreadOpen(int* notes, std::size_t count) noexcept {
    for (std::size_t i = 1; i < count; i += 2)
        notes[i] += 12;
    std::sort(notes, notes + count);
}

// The bass pitch class in the highest octave below the lowest note.
int bassBelow(int lowest, int pitchClass) noexcept {
    // The search starts between 36 and 47 and only moves down, so the bass is never above 47.
    // Class 7 under a lowest note of 48 gives 43; under 40 it drops to 31.
    int b = pitchClass + 36;
    // Equality also moves down, so the bass never doubles the lowest note at the same pitch.
    while (b >= lowest)
        b -= 12;
    return b;
}

ZaveChordNotes withBassNote(const ZaveChordNotes& notes, std::optional<int> pitchClass) noexcept {
    if (!pitchClass || notes.empty())
        return notes;
    ZaveChordNotes out;
    // Only the first count values belong to the chord, so the minimum is taken over those. The
    // bass is pushed before the chord notes, which keeps the result ascending when the chord was.
    out.push(bassBelow(*std::min_element(notes.values.begin(), notes.values.begin() + std::ptrdiff_t(notes.count)),
                       vtpitch::pitchClass(*pitchClass)));
    for (int n : notes.notes())
        out.push(n);
    return out;
}

bool inRange(int v, int lo, int hi) { return v >= lo && v <= hi; }
// An unset optional passes, so validate() can test optional fields without asking first whether
// they are set.
bool inRange(const std::optional<int>& v, int lo, int hi) { return !v || inRange(*v, lo, hi); }

} // namespace

// ---------------------------------------------------------------------------------------------
// Steps and defaults

ZaveProgressionStep ZaveProgressionStep::make(int degree) {
    ZaveProgressionStep step;
    // The id must be new because validate() rejects duplicates, and rotating or replacing steps
    // finds them by id.
    step.id = common::uuids::make();
    step.degree = degree;
    return step;
}

std::vector<ZaveProgressionStep> ZaveHarmony::defaultSteps() {
    return {ZaveProgressionStep::make(0), ZaveProgressionStep::make(5), ZaveProgressionStep::make(3),
            ZaveProgressionStep::make(4)};
}

const std::array<QString, 12>& ZaveHarmony::circleRelativeMinorNames() {
    // Indexed by the major key's pitch class, not by its place on the circle: entry 0 (C) is A and
    // entry 7 (G) is E. It is built once, on the first call.
    static const std::array<QString, 12> names{"A", "B♭", "B", "C", "C♯", "D", "D♯", "E", "F", "F♯", "G", "G♯"};
    return names;
}

// ---------------------------------------------------------------------------------------------
// Scales and diatonic chords

std::vector<int> ZaveHarmony::scale() const {
    // The result is in degree order, not sorted by pitch: key 9 in major gives 9, 11, 1, 2, 4, 6,
    // 8. styledProgression() relies on this to read a position as a degree.
    const int* table = palette == ZaveHarmonyPalette::major ? kMajorScale : kMinorScale;
    std::vector<int> out;
    for (int i = 0; i < 7; ++i)
        out.push_back(pitchClass(keyPc + table[i]));
    return out;
}

std::vector<QString> ZaveHarmony::scaleNames() const { return spelledNames(palette, keyPc); }

ZaveLabelledChord ZaveHarmony::chord(int degree) const {
    // Only scale degrees make sense here; anything else names no chord.
    if (degree < 0 || degree > 6)
        return {};
    // Label and pitch classes are derived from the same settings, so they describe one chord.
    // Degree 4 of G major as a triad gives "D" with 2, 6, 9.
    return {scaleNames()[size_t(degree)] + diatonicSuffix(palette, chordLevel, openFamily, degree),
            diatonicPcs(keyPc, palette, chordLevel, openFamily, degree).toVector()};
}

ZaveChordNotes ZaveHarmony::stepPitchClasses(int index) const noexcept {
    if (index < 0 || size_t(index) >= progressionSteps.size())
        return {};
    const auto& step = progressionSteps[size_t(index)];
    // Each override is resolved on its own, so a step may replace only its palette and still
    // follow the harmony's level and family.
    if (!step.color)
        return diatonicPcs(keyPc, step.paletteOverride.value_or(palette), step.levelOverride.value_or(chordLevel),
                           step.familyOverride.value_or(openFamily), step.degree);
    ZaveChordNotes pcs;
    // Without a context the notes come from the quality's interval table above the moved root.
    // With one, its stored pitch classes are used instead of that table.
    if (!step.colorContext) {
        const int root = colorRoot(step, keyPc);
        for (int i : chordquality::intervalTable(step.color->quality))
            pcs.push(pitchClass(root + i));
        return pcs;
    }
    // Transposes the stored notes by the distance the key has moved. Anchor key 0 and current key
    // 5 turn 2, 5, 9 into 7, 10, 2; without an anchor the shift is 0.
    const int shift = pitchClass(keyPc - step.colorAnchorKey.value_or(keyPc));
    for (int p : step.colorContext->pcs)
        pcs.push(pitchClass(shift + p));
    return pcs;
}

ZaveLabelledChord ZaveHarmony::stepSpec(int index) const {
    if (index < 0 || size_t(index) >= progressionSteps.size())
        return {};
    const auto& step = progressionSteps[size_t(index)];
    ZaveLabelledChord result{{}, stepPitchClasses(index).toVector()};
    if (!step.color) {
        // The step's own palette also selects the spelling: in C major, degree 5 borrowed from
        // minor reads A♭ where the key's own chord reads Am.
        const ZaveHarmonyPalette stepPalette = step.paletteOverride.value_or(palette);
        // Must come before the name and suffix lookups, which index by degree without a check.
        if (step.degree < 0 || step.degree > 6)
            return {};
        result.label = spelledNames(stepPalette, keyPc)[size_t(step.degree)]
            + diatonicSuffix(stepPalette, step.levelOverride.value_or(chordLevel),
                             step.familyOverride.value_or(openFamily), step.degree);
        return result;
    }
    // A colour root may lie outside the scale, so it takes the general note name and not the key's
    // spelling. The suffix comes from the context whenever stepPitchClasses() takes its notes from
    // there.
    result.label = noteName(colorRoot(step, keyPc))
        + (step.colorContext ? step.colorContext->suffix : chordquality::suffix(step.color->quality));
    return result;
}

ZaveChordNotes ZaveHarmony::stepChordNotes(int index) const noexcept {
    if (index < 0 || size_t(index) >= progressionSteps.size())
        return {};
    const auto& step = progressionSteps[size_t(index)];
    const ZaveChordNotes pcs = stepPitchClasses(index);
    // A chosen bass note replaces the inversion: bassIndex is then ignored and the chord is
    // stacked in root position. Octave 3 starts at 48.
    ZaveChordNotes notes = voicedNotes(pcs, step.bassPitchClass ? 0 : step.bassIndex, 3);
    // Spreading comes before the bass is added, so the bass is placed under the finished chord and
    // is not itself raised. A C major triad with bass 7 ends as 43, 48, 52, 55 when close.
    if (step.voicingSpacing == ZaveChordSpacing::open)
        spreadOpen(notes.values.data(), notes.count);
    return withBassNote(notes, step.bassPitchClass);
}

ZaveVoicedChord ZaveHarmony::stepChord(int index) const {
    if (index < 0 || size_t(index) >= progressionSteps.size())
        return {};
    const auto& step = progressionSteps[size_t(index)];
    const auto labelled = stepSpec(index);
    const ZaveChordNotes notes = stepChordNotes(index);
    ZaveVoicedChord result{labelled.label, notes.toVector()};
    if (labelled.pcs.empty())
        return result;
    if (!step.bassPitchClass) {
        // The wrapped index is tested, since bassIndex 3 on a triad is root position and needs no
        // slash. With bassIndex 1, C major starts on 52 and reads "C/E"; open spacing keeps that
        // note lowest.
        if (wrapped(step.bassIndex, int(labelled.pcs.size())) != 0 && !notes.empty())
            result.label = labelled.label + QLatin1Char('/') + noteName(notes.front());
        return result;
    }
    // The first pitch class serves as the root, so choosing the root as bass leaves the label
    // plain.
    result.label = slashLabel(labelled.label, labelled.pcs.front(), step.bassPitchClass);
    return result;
}

ZaveChordNotes ZaveHarmony::droneChordNotes() const noexcept {
    ZaveChordNotes pcs = diatonicPcs(keyPc, palette, chordLevel, openFamily, selectedDegree);
    // Cutting the count keeps just the chord's root. The inversion then wraps to 0 for the single
    // note and has no effect.
    if (droneIsSingleNote && !pcs.empty())
        pcs.count = 1;
    ZaveChordNotes notes = voicedNotes(pcs, inversion, 2);
    // A single-note drone ignores the chosen bass, which would otherwise add a second note.
    if (!droneIsSingleNote)
        notes = withBassNote(notes, droneBassPitchClass);
    // Runs last so that the bass is raised with the chord. On the tonic of C major, 36, 40, 43
    // become 48, 52, 55; an unset flag counts as off.
    if (selectedDegree == 0 && droneTonicOctaveUp.value_or(false))
        for (std::size_t i = 0; i < notes.count; ++i)
            notes.values[i] += 12;
    return notes;
}

std::vector<int> ZaveHarmony::droneNotes() const { return droneChordNotes().toVector(); }

std::vector<int> ZaveHarmony::voiced(const std::vector<int>& pcs, int inversion, int octave) {
    std::vector<int> notes;
    notes.reserve(pcs.size());
    // Uses the same stacking as the fixed-size form, so a change to stackUpward affects both the
    // vector and the audio results.
    stackUpward(pcs, inversion, octave, [&](int note) { notes.push_back(note); });
    return notes;
}

QString ZaveHarmony::slashLabel(const QString& label, int root, std::optional<int> bass) {
    // The numbers are compared as given, so both should be pitch classes from 0 to 11; a bass of
    // 12 would not match a root of 0.
    if (!bass || *bass == root)
        return label;
    return label + QLatin1Char('/') + noteName(*bass);
}

std::vector<int> ZaveHarmony::withBass(const std::vector<int>& notes, std::optional<int> pitchClass) {
    if (!pitchClass || notes.empty())
        return notes;
    // The vector counterpart of withBassNote, sharing its octave choice through bassBelow.
    std::vector<int> out{bassBelow(*std::min_element(notes.begin(), notes.end()), vtpitch::pitchClass(*pitchClass))};
    out.insert(out.end(), notes.begin(), notes.end());
    return out;
}

std::vector<std::vector<int>> ZaveHarmony::voicingOptions(const std::vector<int>& pcs) {
    // Returns one empty voicing, not an empty list, so a caller always gets at least one option.
    if (pcs.empty())
        return {{}};
    std::vector<std::vector<int>> candidates;
    // One close voicing per inversion, root position first. Classes 0, 4, 7 give 48 52 55, 52 55
    // 60 and 55 60 64; the spread adds 48 55 64 and the lowered root 36 52 55.
    for (int i = 0; i < int(pcs.size()); ++i)
        candidates.push_back(voiced(pcs, i, 3));
    const auto root = voiced(pcs, 0, 3);
    auto spread = root;
    spreadOpen(spread.data(), spread.size());
    candidates.push_back(std::move(spread));
    auto dropped = root;
    dropped.front() -= 12;
    std::sort(dropped.begin(), dropped.end());
    candidates.push_back(dropped);

    std::vector<std::vector<int>> options;
    // Keeps the first of equal voicings, so root position stays at index 0. A one-note chord has
    // an identical spread form and ends with two options, 48 and 36.
    for (auto& c : candidates)
        if (std::find(options.begin(), options.end(), c) == options.end())
            options.push_back(std::move(c));
    return options;
}

// ---------------------------------------------------------------------------------------------
// Whole-progression operations

std::vector<ZaveProgressionStep> ZaveHarmony::styledProgression(ZaveChordLevel level, ZaveOpenFamily family) const {
    // Edits a copy, while stepSpec() below keeps reading the unchanged member steps.
    auto steps = progressionSteps;
    const auto keyScale = scale();
    for (size_t i = 0; i < steps.size(); ++i) {
        const auto labelled = stepSpec(int(i));
        if (labelled.pcs.empty())
            continue;
        const auto found = std::find(keyScale.begin(), keyScale.end(), labelled.pcs.front());
        // A chord whose root is outside the key has no degree to take, so it is left exactly as it
        // was. In C major a root of 9 becomes degree 5, while a root of 8 is skipped.
        if (found == keyScale.end())
            continue;
        auto& step = steps[i];
        step.degree = int(found - keyScale.begin());
        step.paletteOverride = palette;
        step.levelOverride = level;
        step.familyOverride = family;
        // The colour has to go, because a set colour takes precedence over the degree when notes
        // and labels are derived. Its context, anchor and texts go with it.
        step.color.reset();
        step.colorContext.reset();
        step.colorAnchorKey.reset();
        step.colorOrigin.reset();
        step.colorDetail.reset();
        // Returns the chord to root position. The id, duration, spacing and any chosen bass note
        // are kept.
        step.bassIndex = 0;
    }
    return steps;
}

void ZaveHarmony::rotateProgression() {
    if (progressionSteps.size() < 2)
        return;
    // Remembers the selected chord by id, since its index changes with the rotation.
    std::optional<QUuid> selectedID;
    if (selectedStep >= 0 && size_t(selectedStep) < progressionSteps.size())
        selectedID = progressionSteps[size_t(selectedStep)].id;
    // The first step moves to the end: with four steps and the first one selected, the selection
    // follows it to index 3.
    std::rotate(progressionSteps.begin(), progressionSteps.begin() + 1, progressionSteps.end());
    if (!selectedID)
        return;
    for (size_t i = 0; i < progressionSteps.size(); ++i)
        if (progressionSteps[i].id == *selectedID) {
            selectedStep = int(i);
            break;
        }
}

void ZaveHarmony::replaceProgressionStep(const ZaveProgressionStep& step) {
    for (auto& existing : progressionSteps)
        if (existing.id == step.id) {
            // The id stays the same and the order does not change, so selectedStep still points at
            // the same slot. A step with an unknown id changes nothing.
            existing = step;
            return;
        }
}

// ---------------------------------------------------------------------------------------------
// Validation

void ZaveHarmony::validate() const {
    const auto state = [](bool ok) {
        if (!ok)
            harmonyInvalid("Invalid Harmony state");
    };
    state(view == QLatin1String("drone") || view == QLatin1String("progression"));
    state(inRange(keyPc, 0, 11));
    state(inRange(selectedDegree, 0, 6));
    state(inRange(inversion, 0, 5));
    state(!progressionSteps.empty() && progressionSteps.size() <= 32);
    // The list was found non-empty just above, so a valid index exists.
    state(selectedStep >= 0 && size_t(selectedStep) < progressionSteps.size());
    std::set<QUuid> ids;
    // insert() reports false for an id already seen, so a duplicate fails the check.
    for (const auto& step : progressionSteps)
        state(ids.insert(step.id).second);
    state(inRange(lens.root, 0, 11));
    state(inRange(voicingIndex, 0, 13));
    state(inRange(guitarShapeIndex, 0, 127));
    state(inRange(circleInterval, 0, 12));
    state(inRange(ear.rootMIDI, 48, 72));
    state(inRange(ear.interval, 0, 12));
    state(inRange(ear.answer, 0, 12));
    state(ear.correct >= 0);
    // Together with the line above, this also keeps attempts from being negative.
    state(ear.attempts >= ear.correct);

    if (lensContext)
        lensContext->validate();
    // Unset bass notes pass; a set one must be a pitch class from 0 to 11.
    if (!inRange(lensBassPitchClass, 0, 11) || !inRange(droneBassPitchClass, 0, 11))
        harmonyInvalid("Invalid bass note");

    for (const auto& step : progressionSteps) {
        if (step.colorContext)
            step.colorContext->validate();
        const double d = step.duration;
        // Durations are compared exactly, which works because 0.5 and the whole numbers here have
        // exact double values. Anything else, NaN included, is refused.
        const bool ok = inRange(step.degree, 0, 6)
            && (d == 0.5 || d == 1 || d == 2 || d == 4 || d == 8)
            && inRange(step.bassIndex, 0, 5)
            && (!step.color || inRange(step.color->root, 0, 11))
            && inRange(step.bassPitchClass, 0, 11)
            && inRange(step.colorAnchorKey, 0, 11);
        if (!ok)
            harmonyInvalid("Invalid progression chord");
    }
}

// ---------------------------------------------------------------------------------------------
// Stored form

ZaveProgressionStep ZaveProgressionStep::fromJson(const cj::Value& v) { return common::json::decodeFields<ZaveProgressionStep>(v); }

// Storage follows the list in jsonFields(), so a new member needs an entry there to be written and
// read back.
cj::Value ZaveProgressionStep::toJson() const { return common::json::encodeFields(*this); }

ZaveHarmony ZaveHarmony::fromJson(const cj::Value& v) { return common::json::decodeFields<ZaveHarmony>(v); }

cj::Value ZaveHarmony::toJson() const { return common::json::encodeFields(*this); }
