#pragma once

#include "Common/JsonFwd.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

// The seven church modes, in the order of the major scale's degrees.
enum class ZavePracticeMode { ionian, dorian, phrygian, lydian, mixolydian, aeolian, locrian };

template <>
struct common::json::EnumTable<ZavePracticeMode> {
    static constexpr EnumEntry<ZavePracticeMode> entries[] = {
        {ZavePracticeMode::ionian, "Ionian"},         {ZavePracticeMode::dorian, "Dorian"},
        {ZavePracticeMode::phrygian, "Phrygian"},     {ZavePracticeMode::lydian, "Lydian"},
        {ZavePracticeMode::mixolydian, "Mixolydian"}, {ZavePracticeMode::aeolian, "Aeolian"},
        {ZavePracticeMode::locrian, "Locrian"},
    };
};

// How a change of mode is compared.
enum class ZaveModeComparison { sameTonic, sameParent };

template <>
struct common::json::EnumTable<ZaveModeComparison> {
    static constexpr EnumEntry<ZaveModeComparison> entries[] = {
        {ZaveModeComparison::sameTonic, "Same home note"},
        {ZaveModeComparison::sameParent, "Same parent scale"},
    };
};

namespace practicemode {

inline constexpr std::array<ZavePracticeMode, 7> allCases{
    ZavePracticeMode::ionian,     ZavePracticeMode::dorian,  ZavePracticeMode::phrygian, ZavePracticeMode::lydian,
    ZavePracticeMode::mixolydian, ZavePracticeMode::aeolian, ZavePracticeMode::locrian};

inline constexpr std::array<ZaveModeComparison, 2> allComparisons{ZaveModeComparison::sameTonic,
                                                                  ZaveModeComparison::sameParent};

QString rawValue(ZavePracticeMode mode);
QString rawValue(ZaveModeComparison comparison);
// 0 for Ionian … 6 for Locrian.
int position(ZavePracticeMode mode);
// "dorian" for Dorian (the built-in idea), otherwise "mode-" + the lower-cased name.
QString ideaID(ZavePracticeMode mode);
// Semitones from the parent major scale's tonic up to the mode's tonic.
int parentOffset(ZavePracticeMode mode);
const std::array<int, 7>& intervals(ZavePracticeMode mode);
// "1", "♭3", "♯4" …
const std::array<QString, 7>& degrees(ZavePracticeMode mode);
// Position in degrees() of the mode's characteristic degree.
int colorIndex(ZavePracticeMode mode);

// The first mode whose idea id equals the id exactly.
std::optional<ZavePracticeMode> forIdea(const std::optional<QString>& ideaID);
// Whether a session begun from the idea explores modes.
bool supports(const std::optional<QString>& ideaID);

} // namespace practicemode
