#pragma once

// The small enumerations and records the harmony value is made of.

#include "Common/JsonFwd.h"
#include "Veltrane/Model/ZaveChord.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

enum class ZaveHarmonyPalette { major, minor };
enum class ZaveChordLevel { triad, seventh, open };
enum class ZaveOpenFamily { spacious, suspended, lush };
enum class ZaveProgressionSound { drone, pluck, both, off };
enum class ZaveCircleRelation { fifths, relative, diatonic, interval, clean };
enum class ZaveChordSpacing { close, open };

template <>
struct common::json::EnumTable<ZaveHarmonyPalette> {
    static constexpr EnumEntry<ZaveHarmonyPalette> entries[] = {
        {ZaveHarmonyPalette::major, "major"}, {ZaveHarmonyPalette::minor, "minor"}};
};
template <>
struct common::json::EnumTable<ZaveChordLevel> {
    static constexpr EnumEntry<ZaveChordLevel> entries[] = {
        {ZaveChordLevel::triad, "triad"}, {ZaveChordLevel::seventh, "seventh"}, {ZaveChordLevel::open, "open"}};
};
template <>
struct common::json::EnumTable<ZaveOpenFamily> {
    static constexpr EnumEntry<ZaveOpenFamily> entries[] = {{ZaveOpenFamily::spacious, "spacious"},
                                                            {ZaveOpenFamily::suspended, "suspended"},
                                                            {ZaveOpenFamily::lush, "lush"}};
};
template <>
struct common::json::EnumTable<ZaveProgressionSound> {
    static constexpr EnumEntry<ZaveProgressionSound> entries[] = {{ZaveProgressionSound::drone, "drone"},
                                                                  {ZaveProgressionSound::pluck, "pluck"},
                                                                  {ZaveProgressionSound::both, "both"},
                                                                  {ZaveProgressionSound::off, "off"}};
};
template <>
struct common::json::EnumTable<ZaveCircleRelation> {
    static constexpr EnumEntry<ZaveCircleRelation> entries[] = {
        {ZaveCircleRelation::fifths, "fifths"},     {ZaveCircleRelation::relative, "relative"},
        {ZaveCircleRelation::diatonic, "diatonic"}, {ZaveCircleRelation::interval, "interval"},
        {ZaveCircleRelation::clean, "clean"}};
};
template <>
struct common::json::EnumTable<ZaveChordSpacing> {
    static constexpr EnumEntry<ZaveChordSpacing> entries[] = {{ZaveChordSpacing::close, "close"},
                                                              {ZaveChordSpacing::open, "open"}};
};

// The twenty qualities a chosen chord can take; the stored name is also what the chooser shows.
enum class ZaveProgressionQuality {
    major, minor, maj7, m7, dominant7, sus2, sus4, add9, minorAdd9, sixth,
    minorSixth, sixNine, maj9, minor9, ninth, eleventh, thirteen, diminished, halfDim, diminished7
};

template <>
struct common::json::EnumTable<ZaveProgressionQuality> {
    static constexpr EnumEntry<ZaveProgressionQuality> entries[] = {
        {ZaveProgressionQuality::major, "Major"},
        {ZaveProgressionQuality::minor, "Minor"},
        {ZaveProgressionQuality::maj7, "maj7"},
        {ZaveProgressionQuality::m7, "m7"},
        {ZaveProgressionQuality::dominant7, "7"},
        {ZaveProgressionQuality::sus2, "sus2"},
        {ZaveProgressionQuality::sus4, "sus4"},
        {ZaveProgressionQuality::add9, "add9"},
        {ZaveProgressionQuality::minorAdd9, "m(add9)"},
        {ZaveProgressionQuality::sixth, "6"},
        {ZaveProgressionQuality::minorSixth, "m6"},
        {ZaveProgressionQuality::sixNine, "6/9"},
        {ZaveProgressionQuality::maj9, "maj9"},
        {ZaveProgressionQuality::minor9, "m9"},
        {ZaveProgressionQuality::ninth, "9"},
        {ZaveProgressionQuality::eleventh, "m11"},
        {ZaveProgressionQuality::thirteen, "13"},
        {ZaveProgressionQuality::diminished, "dim"},
        {ZaveProgressionQuality::halfDim, "m7♭5"},
        {ZaveProgressionQuality::diminished7, "°7"},
    };
};

namespace progressionquality {
QString rawValue(ZaveProgressionQuality q);
std::optional<ZaveProgressionQuality> fromRawValue(const QString& raw);
// Pitch-class offsets above the root in stacking order (9th, 11th, 13th written 2, 5, 9).
std::vector<int> intervals(ZaveProgressionQuality q);
// Empty for major, "m" for minor, the stored name otherwise.
QString suffix(ZaveProgressionQuality q);
// The first chord quality (declaration order) whose interval list is identical, element by element.
std::optional<ZaveChordQuality> identicalChordQuality(ZaveProgressionQuality q);
} // namespace progressionquality

enum class ZaveArpeggio { major, minor, diminished, augmented, maj7, dominant7, minor7, halfDim };

template <>
struct common::json::EnumTable<ZaveArpeggio> {
    static constexpr EnumEntry<ZaveArpeggio> entries[] = {
        {ZaveArpeggio::major, "Major triad"},      {ZaveArpeggio::minor, "Minor triad"},
        {ZaveArpeggio::diminished, "Diminished triad"}, {ZaveArpeggio::augmented, "Augmented triad"},
        {ZaveArpeggio::maj7, "Major 7"},           {ZaveArpeggio::dominant7, "Dominant 7"},
        {ZaveArpeggio::minor7, "Minor 7"},         {ZaveArpeggio::halfDim, "Half diminished 7"},
    };
};

namespace arpeggio {
QString rawValue(ZaveArpeggio a);
std::optional<ZaveArpeggio> fromRawValue(const QString& raw);
std::vector<int> intervals(ZaveArpeggio a);
} // namespace arpeggio

// Chord-symbol context of a chosen chord that the eight chord qualities cannot express.
struct ZaveLensContext {
    QString suffix;
    std::vector<int> pcs;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("suffix", &ZaveLensContext::suffix),
                          field("pcs", &ZaveLensContext::pcs)};
    }
    bool operator==(const ZaveLensContext& other) const { return common::json::equalFields(*this, other); }

    // Throws ZaveGrooveError "Invalid lens chord tones".
    void validate() const;

    static ZaveLensContext fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

// Interval ear-training state.
struct ZaveEarPractice {
    int rootMIDI = 60;
    int interval = 7;
    std::optional<int> answer;
    int attempts = 0;
    int correct = 0;
    QString reflection;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("rootMIDI", &ZaveEarPractice::rootMIDI),
                          field("interval", &ZaveEarPractice::interval),
                          field("answer", &ZaveEarPractice::answer),
                          field("attempts", &ZaveEarPractice::attempts),
                          field("correct", &ZaveEarPractice::correct),
                          field("reflection", &ZaveEarPractice::reflection)};
    }
    bool operator==(const ZaveEarPractice& other) const { return common::json::equalFields(*this, other); }

    static ZaveEarPractice fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

// Constants of the drone's tone.
namespace ZaveHarmonyTimbre {
struct ColorPartial {
    int harmonic;
    double depth;
    double rateHz;
};
inline constexpr ColorPartial droneColors[3] = {{2, 0.18, 0.11}, {3, 0.12, 0.17}, {5, 0.07, 0.06}};
inline constexpr double droneWidthUp = 1.0020237242480419;   // 2^(3.5/1200)
inline constexpr double droneWidthDown = 0.9979803629404478; // 2^(-3.5/1200)
} // namespace ZaveHarmonyTimbre

// A chord symbol with its pitch classes, or with its MIDI notes.
struct ZaveLabelledChord {
    QString label;
    std::vector<int> pcs;
    bool operator==(const ZaveLabelledChord&) const = default;
};

struct ZaveVoicedChord {
    QString label;
    std::vector<int> notes;
    bool operator==(const ZaveVoicedChord&) const = default;
};

// Pitch classes or MIDI notes of one chord, held in place so that code which must not
// allocate (the audio scheduler's thread) can carry them. Room for twelve pitch classes and
// a bass below them: every chord of a valid harmony fits; a longer list is cut at capacity.
struct ZaveChordNotes {
    static constexpr std::size_t capacity = 13;

    std::array<int, capacity> values{};
    std::size_t count = 0;

    std::span<const int> notes() const noexcept { return {values.data(), count}; }
    bool empty() const noexcept { return count == 0; }
    int front() const noexcept { return values[0]; }
    void push(int value) noexcept {
        if (count < capacity)
            values[count++] = value;
    }
    std::vector<int> toVector() const { return {values.begin(), values.begin() + std::ptrdiff_t(count)}; }

    bool operator==(const ZaveChordNotes& other) const noexcept {
        return count == other.count && std::equal(values.begin(), values.begin() + std::ptrdiff_t(count), other.values.begin());
    }
};
