/*
 * Chooses one grip by trying sources in a fixed order: the requested barre family, the open chord,
 * an E- or A-shape, any other family grip, then the full grip search. The chord's intervals are
 * first matched to a known quality, because the open and family sources exist only per quality.
 * Each candidate must pass the same test of notes and bass, and the result records whether the
 * preference was met.
 */
#include "ZaveLessonGuitarVoicings.h"

#include "Veltrane/Model/PitchClass.h"
#include <algorithm>
#include <set>

namespace {

using vtpitch::pitchClass;

// These grips are used only at their own root and are never moved.
struct OpenChordRow {
    ZaveChordQuality quality;
    int root;
    std::array<int, 6> frets;
};

const OpenChordRow openChords[] = {
    {ZaveChordQuality::major, 0, {-1, 3, 2, 0, 1, 0}},     {ZaveChordQuality::major, 2, {-1, -1, 0, 2, 3, 2}},
    {ZaveChordQuality::major, 4, {0, 2, 2, 1, 0, 0}},      {ZaveChordQuality::major, 7, {3, 2, 0, 0, 0, 3}},
    {ZaveChordQuality::major, 9, {-1, 0, 2, 2, 2, 0}},     {ZaveChordQuality::minor, 2, {-1, -1, 0, 2, 3, 1}},
    {ZaveChordQuality::minor, 4, {0, 2, 2, 0, 0, 0}},      {ZaveChordQuality::minor, 9, {-1, 0, 2, 2, 1, 0}},
    {ZaveChordQuality::dominant7, 0, {-1, 3, 2, 3, 1, 0}}, {ZaveChordQuality::dominant7, 2, {-1, -1, 0, 2, 1, 2}},
    {ZaveChordQuality::dominant7, 4, {0, 2, 0, 1, 0, 0}},  {ZaveChordQuality::dominant7, 7, {3, 2, 0, 0, 0, 1}},
    {ZaveChordQuality::dominant7, 9, {-1, 0, 2, 0, 2, 0}}, {ZaveChordQuality::dominant7, 11, {-1, 2, 1, 2, 0, 2}},
    {ZaveChordQuality::maj7, 0, {-1, 3, 2, 0, 0, 0}},      {ZaveChordQuality::maj7, 2, {-1, -1, 0, 2, 2, 2}},
    {ZaveChordQuality::maj7, 4, {0, 2, 1, 1, 0, 0}},       {ZaveChordQuality::maj7, 7, {3, 2, 0, 0, 0, 2}},
    {ZaveChordQuality::maj7, 9, {-1, 0, 2, 1, 2, 0}},      {ZaveChordQuality::m7, 2, {-1, -1, 0, 2, 1, 1}},
    {ZaveChordQuality::m7, 4, {0, 2, 0, 0, 0, 0}},         {ZaveChordQuality::m7, 9, {-1, 0, 2, 0, 1, 0}},
};

// Needs the "-shape" ending and a first letter found in prefixes. "EA" accepts "Em7-shape" and
// "Am-shape", but not "A half-diminished shape", which ends in a space and "shape".
bool isFamilyGrip(const ZaveGuitarShape& shape, const QString& prefixes) {
    if (!shape.name.endsWith(QStringLiteral("-shape")) || shape.name.isEmpty())
        return false;
    return prefixes.contains(shape.name.front());
}

} // namespace

std::optional<ZaveLessonGuitarVoicings::Choice>
ZaveLessonGuitarVoicings::choose(int root, const std::vector<int>& pcs, const QString& preference,
                                 std::optional<int> bass, bool strictBarre) {
    const int r = pitchClass(root);
    std::set<int> chordSet;
    for (int p : pcs)
        chordSet.insert(pitchClass(p));
    std::set<int> intervalSet;
    for (int c : chordSet)
        intervalSet.insert(pitchClass(c - r));

    // The interval sets must be equal, so an extra or absent note leaves this empty. Then there is
    // neither an open candidate nor a family, and only the full search at the end can answer.
    std::optional<ZaveChordQuality> quality;
    for (ZaveChordQuality q : chordquality::allCases) {
        const auto intervals = chordquality::intervals(q);
        if (std::set<int>(intervals.begin(), intervals.end()) == intervalSet) {
            quality = q;
            break;
        }
    }

    const int lowestClass = bass ? pitchClass(*bass) : r;
    // Accepts a grip whose notes all belong to the chord and whose lowest note has the wanted
    // class. C major with E in the bass rejects × 3 2 0 1 0, as its lowest note is C.
    const auto usable = [&](const ZaveGuitarShape& shape) {
        const std::vector<int> notes = shape.notes();
        if (notes.empty())
            return false;
        for (int n : notes)
            if (!chordSet.count(pitchClass(n)))
                return false;
        return pitchClass(*std::min_element(notes.begin(), notes.end())) == lowestClass;
    };
    // With strictBarre a grip containing an open string moves up an octave to become a closed one:
    // 0 2 2 1 0 0 turns into 12 14 14 13 12 12. Muted strings stay muted.
    const auto barre = [&](ZaveGuitarShape shape) {
        if (strictBarre && std::find(shape.frets.begin(), shape.frets.end(), 0) != shape.frets.end())
            for (int& f : shape.frets)
                if (f != -1)
                    f += 12;
        return shape;
    };

    std::optional<ZaveGuitarShape> openCandidate;
    std::vector<ZaveGuitarShape> family;
    if (quality) {
        for (const OpenChordRow& row : openChords) {
            if (row.quality != *quality || row.root != r)
                continue;
            ZaveGuitarShape shape{QStringLiteral("Open ") + pitchnames::name(row.root) + chordquality::suffix(row.quality),
                                  std::vector<int>(row.frets.begin(), row.frets.end())};
            if (usable(shape)) {
                openCandidate = std::move(shape);
                break;
            }
        }
        for (ZaveGuitarShape& shape : ZaveGuitarShape::shapes(ZaveChord{r, *quality}))
            if (usable(shape))
                family.push_back(std::move(shape));
    }

    // The family keeps its order by highest fret, so the first match is also the lowest on the
    // neck.
    const auto firstFamily = [&](const QString& prefixes) -> std::optional<ZaveGuitarShape> {
        for (const ZaveGuitarShape& shape : family)
            if (isFamilyGrip(shape, prefixes))
                return shape;
        return std::nullopt;
    };

    const bool automatic = preference == QStringLiteral("Automatic");
    // A barre request without a grip of its family falls through to the fallbacks below.
    if (preference == QStringLiteral("E-root barre")) {
        if (auto grip = firstFamily(QStringLiteral("E")))
            return Choice{barre(*grip), true};
    } else if (preference == QStringLiteral("A-root barre")) {
        if (auto grip = firstFamily(QStringLiteral("A")))
            return Choice{barre(*grip), true};
    }
    if ((automatic || preference == QStringLiteral("Open / easy")) && openCandidate)
        return Choice{*openCandidate, true};

    // Automatic and "Open / easy" have already returned when an open chord exists, so this serves
    // barre requests that found no grip and unknown preferences, and the choice is marked as not
    // matched.
    if (openCandidate)
        return Choice{*openCandidate, automatic};
    if (auto grip = firstFamily(QStringLiteral("EA")))
        return Choice{*grip, automatic};
    if (!family.empty())
        return Choice{family.front(), automatic};
    // Last resort for chords outside the known qualities or with a bass that no family grip
    // provides.
    for (const ZaveGuitarShape& shape : ZaveGuitarShape::shapes(r, pcs))
        if (usable(shape))
            return Choice{shape, automatic};
    return std::nullopt;
}
