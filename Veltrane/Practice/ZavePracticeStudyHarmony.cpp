// The parts of the chord and mode studies that read the harmony model.

#include "Veltrane/Harmony/ZaveHarmony.h"
#include "Veltrane/Practice/ZavePracticeChordStudy.h"
#include "Veltrane/Practice/ZavePracticeModeStudy.h"
#include "Veltrane/Model/PitchClass.h"

#include <algorithm>

namespace {
using vtpitch::pitchClass;
} // namespace

// ---- chord study ----

ZavePracticeChordStudy ZavePracticeChordStudy::fromLens(const ZaveHarmony& harmony) {
    ZavePracticeChordStudy s;
    s.root = harmony.lens.root;
    // A lens context, when present, supplies both suffix and notes, so the two stay consistent;
    // otherwise both are derived from the lens quality. The root comes from the lens either way.
    if (harmony.lensContext) {
        s.suffix = harmony.lensContext->suffix;
        s.pitchClasses = harmony.lensContext->pcs;
    } else {
        s.suffix = chordquality::suffix(harmony.lens.quality);
        s.pitchClasses = harmony.lens.pcs();
    }
    return s;
}

std::vector<int> ZavePracticeChordStudy::previewNotes() const {
    std::vector<int> ordered = pitchClasses;
    // Sorts by distance above the root instead of by pitch class number, so the root comes first:
    // with root 7, the classes 2, 7, 11 lie 7, 0 and 4 above it and become 7, 11, 2.
    const auto above = [this](int pc) { return pitchClass(pc - root); };
    std::stable_sort(ordered.begin(), ordered.end(), [&](int a, int b) { return above(a) < above(b); });
    return ZaveHarmony::voiced(ordered, 0, 3);
}

// ---- mode study ----

ZavePracticeModeStudy ZavePracticeModeStudy::initial(const std::optional<QString>& ideaID, const ZaveHarmony& harmony) {
    const bool minor = harmony.palette == ZaveHarmonyPalette::minor;
    // A minor key is read through its relative major, three semitones up: A minor (9) gives 12,
    // which wraps to C (0).
    const int parent = minor ? pitchClass(harmony.keyPc + 3) : pitchClass(harmony.keyPc);
    // The first minor degree is the sixth of the parent major, hence the 5: minor degree 0 becomes
    // 5, and 3 becomes 8 % 7 = 1. Adding 7 before the second remainder keeps negative degrees in
    // range (-1 becomes 6), which matters because the result indexes allCases.
    const int degree = ((harmony.selectedDegree + (minor ? 5 : 0)) % 7 + 7) % 7;
    ZavePracticeModeStudy s;
    s.mode = practicemode::forIdea(ideaID).value_or(practicemode::allCases[size_t(degree)]);
    // The tonic follows the mode finally chosen, not the selected degree, so an idea that names a
    // mode also moves the tonic inside the parent scale. For parent C and dorian that is 0 + 2, D.
    s.tonic = pitchClass(parent + practicemode::parentOffset(s.mode));
    s.comparison = ideaID == QStringLiteral("drone-center") ? ZaveModeComparison::sameParent : ZaveModeComparison::sameTonic;
    return s;
}

std::vector<QString> ZavePracticeModeStudy::noteNames() const {
    // A temporary major harmony does the spelling, so the mode's names carry the same accidentals
    // as its parent scale.
    ZaveHarmony parent;
    parent.keyPc = parentRoot();
    parent.palette = ZaveHarmonyPalette::major;
    const std::vector<QString> scale = parent.scaleNames();
    std::vector<QString> names;
    // Starting at the mode's position rotates the parent scale. For D Dorian the start is 1: i = 0
    // reads D, and i = 6 reads index 7 % 7 = 0, the C.
    const size_t start = size_t(practicemode::position(mode));
    for (size_t i = 0; i < 7 && !scale.empty(); ++i)
        names.push_back(scale[(i + start) % scale.size()]);
    return names;
}

QString ZavePracticeModeStudy::title() const {
    const auto names = noteNames();
    return (names.empty() ? QString() : names.front()) + QLatin1Char(' ') + practicemode::rawValue(mode);
}

ZavePracticeGuide ZavePracticeModeStudy::guide() const {
    const auto names = noteNames();
    const QString home = names.empty() ? QString() : names.front();
    QStringList all;
    for (const QString& n : names)
        all << n;

    QString first = QStringLiteral("Let ") + home + QStringLiteral(" feel like home. Hum it, then make a small phrase.");
    // Only locrian gets an extra sentence, and its wording depends on whether the drone sounds one
    // note or the whole chord.
    if (mode == ZavePracticeMode::locrian)
        first += singleNoteDrone()
            ? QStringLiteral(" A single-note drone leaves the lowered fifth open for you to explore.")
            : QStringLiteral(" Hear the diminished chord underneath: its lowered fifth belongs to this mode.");
    const QString second = QStringLiteral("Use ") + all.join(QStringLiteral(", "))
        + QStringLiteral(". Make music with a few notes rather than racing through the scale.");
    // Indexed by the mode's position, so the entries must stay in that order, one for each of the
    // seven modes.
    static const char* const listening[] = {
        "Let the seventh approach home. Does it want to resolve, or can you let it hang?",
        "Listen to the natural sixth against the minor third. What changes when you linger there?",
        "Place the lowered second beside home. Hear that small distance before naming it.",
        "Linger on the raised fourth, then return home. What happens to the sense of space?",
        "Listen to the lowered seventh over a major third. Where does your phrase want to go?",
        "Hear the minor third and lowered sixth against home. Give each note zave to speak.",
        "Hear the lowered second and lowered fifth. A single-note drone leaves zave for their tension.",
    };
    const QString third = QString::fromUtf8(listening[practicemode::position(mode)]);
    // The last prompt follows the comparison. For D Dorian, sameParent keeps the C major
    // collection and moves home, while sameTonic keeps D and changes the mode.
    const QString fourth = comparison == ZaveModeComparison::sameParent
        ? QStringLiteral("Keep the ") + ZaveHarmony::noteName(parentRoot())
            + QStringLiteral(" major collection and choose another center. Hear where home moves.")
        : QStringLiteral("Keep ") + home + QStringLiteral(" as home and choose another mode. Which notes change the feeling?");

    // The braces fill the guide by position, so the order of these values matters. The id depends
    // on the mode alone, while the title also names the tonic.
    return {practicemode::ideaID(mode),
            QStringLiteral("Modes"),
            title(),
            QStringLiteral("Experiment. Listen. Reflect. The mode name is a starting point, not an answer about how it must feel."),
            {first, second, third, fourth},
            QStringLiteral("What mood, image, movement, or surprise did you hear?")};
}

QString ZavePracticeModeStudy::summary() const {
    QStringList names;
    for (const QString& n : noteNames())
        names << n;
    return title() + QStringLiteral(" · ") + practicemode::rawValue(comparison) + QLatin1Char('\n')
        + names.join(QStringLiteral(" · ")) + QLatin1Char('\n') + QStringLiteral("Parent major scale: ")
        + ZaveHarmony::noteName(parentRoot()) + QStringLiteral(" major\nDrone: ")
        + (singleNoteDrone() ? QStringLiteral("Single note") : QStringLiteral("Chord"));
}

ZaveHarmony ZavePracticeModeStudy::applyingDrone(const ZaveHarmony& harmony) const {
    ZaveHarmony h = harmony;
    // The harmony stores a mode as a major key plus a degree: D Dorian becomes key C with the
    // degree at position 1. Key, palette and degree therefore have to change together.
    h.keyPc = parentRoot();
    h.view = QStringLiteral("drone");
    h.palette = ZaveHarmonyPalette::major;
    h.selectedDegree = practicemode::position(mode);
    h.droneIsSingleNote = singleNoteDrone();
    h.inversion = 0;
    return h;
}

// Compares the stored fields first, then the sounding notes. Inversion is not compared itself; a
// different one fails only if it changes the drone's notes.
bool ZavePracticeModeStudy::matchesDrone(const ZaveHarmony& harmony) const {
    return harmony.view == QLatin1String("drone") && harmony.keyPc == parentRoot()
        && harmony.palette == ZaveHarmonyPalette::major && harmony.selectedDegree == practicemode::position(mode)
        && harmony.droneIsSingleNote == singleNoteDrone()
        && harmony.droneNotes() == applyingDrone(harmony).droneNotes();
}
