#pragma once

// The scale lens's pitch model: parent scales with their modes, the church modes, the guitar
// position families, degree names, and the keyboard notes and circuit of a scale.

#include "Common/JsonFwd.h"
#include "Veltrane/Model/PitchClass.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

enum class ZaveScaleCollection { major, melodicMinor, harmonicMinor };
enum class ZaveScaleMode { ionian, dorian, phrygian, lydian, mixolydian, aeolian, locrian };
enum class ZaveScaleLensFamily { positions, caged, threeNotesPerString, pentatonic };

// The raw values are how lesson materials store these choices; they must never change.
template <>
struct common::json::EnumTable<ZaveScaleCollection> {
    static constexpr EnumEntry<ZaveScaleCollection> entries[] = {
        {ZaveScaleCollection::major, "Major"},
        {ZaveScaleCollection::melodicMinor, "Melodic minor"},
        {ZaveScaleCollection::harmonicMinor, "Harmonic minor"},
    };
};

template <>
struct common::json::EnumTable<ZaveScaleMode> {
    static constexpr EnumEntry<ZaveScaleMode> entries[] = {
        {ZaveScaleMode::ionian, "Major / Ionian"},
        {ZaveScaleMode::dorian, "Dorian"},
        {ZaveScaleMode::phrygian, "Phrygian"},
        {ZaveScaleMode::lydian, "Lydian"},
        {ZaveScaleMode::mixolydian, "Mixolydian"},
        {ZaveScaleMode::aeolian, "Natural minor / Aeolian"},
        {ZaveScaleMode::locrian, "Locrian"},
    };
};

template <>
struct common::json::EnumTable<ZaveScaleLensFamily> {
    static constexpr EnumEntry<ZaveScaleLensFamily> entries[] = {
        {ZaveScaleLensFamily::positions, "Positions"},
        {ZaveScaleLensFamily::caged, "CAGED"},
        {ZaveScaleLensFamily::threeNotesPerString, "3 notes/string"},
        {ZaveScaleLensFamily::pentatonic, "Pentatonic"},
    };
};

namespace scalecollection {
inline constexpr std::array<ZaveScaleCollection, 3> allCases{
    ZaveScaleCollection::major, ZaveScaleCollection::melodicMinor, ZaveScaleCollection::harmonicMinor};
QString rawValue(ZaveScaleCollection c);
std::optional<ZaveScaleCollection> fromRawValue(const QString& raw);
// The parent scale, ascending semitones.
std::vector<int> steps(ZaveScaleCollection c);
// Mode name by index 0…6; an index outside that range gives an empty text.
QString name(ZaveScaleCollection c, int modeIndex);
// Interval list of the mode at index 0…6; an index outside that range gives an empty list.
std::vector<int> intervals(ZaveScaleCollection c, int modeIndex);
} // namespace scalecollection

namespace scalemode {
inline constexpr std::array<ZaveScaleMode, 7> allCases{
    ZaveScaleMode::ionian,     ZaveScaleMode::dorian,  ZaveScaleMode::phrygian, ZaveScaleMode::lydian,
    ZaveScaleMode::mixolydian, ZaveScaleMode::aeolian, ZaveScaleMode::locrian};
QString rawValue(ZaveScaleMode m);
std::optional<ZaveScaleMode> fromRawValue(const QString& raw);
int index(ZaveScaleMode m);
std::vector<int> intervals(ZaveScaleMode m);
// Semitones from the parent major tonic up to the mode's tonic.
int parentDegree(ZaveScaleMode m);
} // namespace scalemode

namespace scalelensfamily {
inline constexpr std::array<ZaveScaleLensFamily, 4> allCases{
    ZaveScaleLensFamily::positions, ZaveScaleLensFamily::caged, ZaveScaleLensFamily::threeNotesPerString,
    ZaveScaleLensFamily::pentatonic};
QString rawValue(ZaveScaleLensFamily f);
std::optional<ZaveScaleLensFamily> fromRawValue(const QString& raw);
// Degree indices into the major or natural-minor scale that the family plays.
std::vector<int> scaleIndices(ZaveScaleLensFamily f, bool minor);
// Pitch classes in scale order, tonic first.
std::vector<int> pitchClasses(ZaveScaleLensFamily f, int tonic, bool minor);
// Degree label of a pitch class against the tonic, spelled on its own step in a 7-note scale.
QString degree(int note, int tonic, const std::optional<std::vector<int>>& pitchClasses = std::nullopt);
} // namespace scalelensfamily

struct ZaveScaleLensPosition {
    // One octave of the scale from the degree at position, ending on that degree an octave up.
    static std::vector<int> notes(const std::vector<int>& pitchClasses, int tonic, int position, int octave);
    // Up from the lowest tonic to the top, down to the bottom, back up to the tonic.
    static std::vector<int> circuit(const std::vector<int>& available, int tonic);
    static bool isBlack(int note);
};

