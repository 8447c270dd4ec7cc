// The lens chord's guitar grips and its fingerings on the lens instrument.

#include "Veltrane/Harmony/ZaveHarmony.h"

#include "Veltrane/Guitar/ZaveFretboardFingering.h"
#include "Veltrane/Guitar/ZaveGuitarShape.h"
#include "Veltrane/Guitar/ZaveLessonGuitarVoicings.h"

#include <algorithm>

std::vector<ZaveGuitarShape> ZaveHarmony::lensGuitarShapes() const {
    return ZaveGuitarShape::shapes(lens.root, lensPitchClasses());
}

// Takes the grip at guitarShapeIndex, or nullopt if there is none. A negative index is raised to 0
// before the cast, which would otherwise turn it into a huge number and select the last grip.
std::optional<ZaveGuitarShape> ZaveHarmony::lensGuitarShape() const {
    const auto shapes = lensGuitarShapes();
    if (shapes.empty())
        return std::nullopt;
    return shapes[std::clamp(size_t(std::max(guitarShapeIndex, 0)), size_t(0), shapes.size() - 1)];
}

std::vector<ZaveFretboardFingering> ZaveHarmony::lensStringFingerings() const {
    return ZaveFretboardFingering::chordOptions(lens.root, lensPitchClasses(), lensinstrument::tuning(lensInstrument),
                                                lensBassPitchClass);
}

// Shares guitarShapeIndex with lensGuitarShape, though the two lists are built separately, so the
// index is clamped to this list's own length.
std::optional<ZaveFretboardFingering> ZaveHarmony::lensStringFingering() const {
    const auto options = lensStringFingerings();
    if (options.empty())
        return std::nullopt;
    return options[std::clamp(size_t(std::max(guitarShapeIndex, 0)), size_t(0), options.size() - 1)];
}

// Call this after the lens root, quality and context are set, since both the grip list and the
// automatic choice are computed from them.
void ZaveHarmony::resetLensGuitarShape() {
    // Point at the automatic grip only when it is an open-string grip; barre grips start at 0.
    guitarShapeIndex = 0;
    const auto shapes = lensGuitarShapes();
    const auto choice = ZaveLessonGuitarVoicings::choose(lens.root, lensPitchClasses(), QStringLiteral("Automatic"),
                                                         std::nullopt, false);
    if (!choice)
        return;
    const auto& frets = choice->shape.frets;
    if (std::find(frets.begin(), frets.end(), 0) == frets.end())
        return;
    // The automatic grip is located by comparing all its frets with the listed ones. If no entry
    // is identical, the index stays at 0.
    for (size_t i = 0; i < shapes.size(); ++i)
        if (shapes[i].frets == frets) {
            guitarShapeIndex = int(i);
            return;
        }
}
