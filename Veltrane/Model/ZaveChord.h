#pragma once

// Chord basics shared by the harmony model, the guitar grips and the lenses.

#include "Common/JsonFwd.h"
#include "Veltrane/Model/PitchClass.h"

#include <QString>
#include <array>
#include <optional>
#include <span>
#include <vector>

enum class ZaveChordQuality { major, minor, dominant7, maj7, m7, dim, dim7, m7b5 };

template <>
struct common::json::EnumTable<ZaveChordQuality> {
    static constexpr EnumEntry<ZaveChordQuality> entries[] = {
        {ZaveChordQuality::major, "major"}, {ZaveChordQuality::minor, "minor"},
        {ZaveChordQuality::dominant7, "7"}, {ZaveChordQuality::maj7, "maj7"},
        {ZaveChordQuality::m7, "m7"},       {ZaveChordQuality::dim, "dim"},
        {ZaveChordQuality::dim7, "dim7"},   {ZaveChordQuality::m7b5, "m7b5"},
    };
};

namespace chordquality {

inline constexpr std::array<ZaveChordQuality, 8> allCases{
    ZaveChordQuality::major, ZaveChordQuality::minor, ZaveChordQuality::dominant7, ZaveChordQuality::maj7,
    ZaveChordQuality::m7,    ZaveChordQuality::dim,   ZaveChordQuality::dim7,      ZaveChordQuality::m7b5};

// Semitones above the root, in chord order; static storage, so reading it never allocates.
inline std::span<const int> intervalTable(ZaveChordQuality q) {
    static constexpr int major[] = {0, 4, 7}, minor[] = {0, 3, 7}, dominant7[] = {0, 4, 7, 10},
                         maj7[] = {0, 4, 7, 11}, m7[] = {0, 3, 7, 10}, dim[] = {0, 3, 6}, dim7[] = {0, 3, 6, 9},
                         m7b5[] = {0, 3, 6, 10};
    switch (q) {
    case ZaveChordQuality::major: return major;
    case ZaveChordQuality::minor: return minor;
    case ZaveChordQuality::dominant7: return dominant7;
    case ZaveChordQuality::maj7: return maj7;
    case ZaveChordQuality::m7: return m7;
    case ZaveChordQuality::dim: return dim;
    case ZaveChordQuality::dim7: return dim7;
    case ZaveChordQuality::m7b5: return m7b5;
    }
    return {};
}

inline std::vector<int> intervals(ZaveChordQuality q) {
    const auto table = intervalTable(q);
    return {table.begin(), table.end()};
}

inline QString suffix(ZaveChordQuality q) {
    switch (q) {
    case ZaveChordQuality::major: return {};
    case ZaveChordQuality::minor: return QStringLiteral("m");
    case ZaveChordQuality::dominant7: return QStringLiteral("7");
    case ZaveChordQuality::maj7: return QStringLiteral("maj7");
    case ZaveChordQuality::m7: return QStringLiteral("m7");
    case ZaveChordQuality::dim: return QStringLiteral("dim");
    case ZaveChordQuality::dim7: return QStringLiteral("°7");
    case ZaveChordQuality::m7b5: return QStringLiteral("m7♭5");
    }
    return {};
}

// Chord-tone labels from the root up.
inline std::vector<QString> degrees(ZaveChordQuality q) {
    switch (q) {
    case ZaveChordQuality::major: return {"1", "3", "5"};
    case ZaveChordQuality::minor: return {"1", "♭3", "5"};
    case ZaveChordQuality::dominant7: return {"1", "3", "5", "♭7"};
    case ZaveChordQuality::maj7: return {"1", "3", "5", "7"};
    case ZaveChordQuality::m7: return {"1", "♭3", "5", "♭7"};
    case ZaveChordQuality::dim: return {"1", "♭3", "♭5"};
    case ZaveChordQuality::dim7: return {"1", "♭3", "♭5", "𝄫7"};
    case ZaveChordQuality::m7b5: return {"1", "♭3", "♭5", "♭7"};
    }
    return {};
}

inline QString rawValue(ZaveChordQuality q) { return common::json::rawValue(q); }
inline std::optional<ZaveChordQuality> fromRawValue(const QString& raw) {
    return common::json::fromRawValue<ZaveChordQuality>(raw);
}

} // namespace chordquality

struct ZaveChord {
    int root = 0; // pitch class 0–11
    ZaveChordQuality quality = ZaveChordQuality::major;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("root", &ZaveChord::root),
                          field("quality", &ZaveChord::quality)};
    }
    bool operator==(const ZaveChord& other) const { return common::json::equalFields(*this, other); }

    // (root + interval) mod 12 for each interval, in interval order.
    std::vector<int> pcs() const {
        std::vector<int> out;
        for (int i : chordquality::intervals(quality))
            out.push_back(vtpitch::pitchClass(root + i));
        return out;
    }

    static ZaveChord fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

// The twelve pitch-class names, C = 0.
namespace pitchnames {
inline const std::array<QString, 12>& notes() {
    static const std::array<QString, 12> names{
        QStringLiteral("C"),  QStringLiteral("D♭"), QStringLiteral("D"),  QStringLiteral("E♭"),
        QStringLiteral("E"),  QStringLiteral("F"),  QStringLiteral("F♯"), QStringLiteral("G"),
        QStringLiteral("A♭"), QStringLiteral("A"),  QStringLiteral("B♭"), QStringLiteral("B")};
    return names;
}
inline QString name(int pitchClass) { return notes()[size_t(vtpitch::pitchClass(pitchClass))]; }
// The sharp name and octave of a MIDI note: 60 is "C4", 61 "C♯4", 0 "C-1".
inline QString octaveName(int midi) {
    static const char* const names[] = {"C", "C♯", "D", "D♯", "E", "F", "F♯", "G", "G♯", "A", "A♯", "B"};
    // Integer division truncates toward zero, as the octave numbering of the names wants.
    return QString::fromUtf8(names[vtpitch::pitchClass(midi)]) + QString::number(midi / 12 - 1);
}
} // namespace pitchnames

enum class ZaveLensInstrument { guitar, ukulele, bass };

template <>
struct common::json::EnumTable<ZaveLensInstrument> {
    static constexpr EnumEntry<ZaveLensInstrument> entries[] = {
        {ZaveLensInstrument::guitar, "guitar"},
        {ZaveLensInstrument::ukulele, "ukulele"},
        {ZaveLensInstrument::bass, "bass"},
    };
};

namespace lensinstrument {
// Standard guitar tuning, open-string MIDI notes from the low E string: the one table the
// grips, fingerings, scale positions and chord studies all read.
inline constexpr std::array<int, 6> standardGuitarTuning{40, 45, 50, 55, 59, 64};

// Open-string MIDI notes in string order.
inline std::vector<int> tuning(ZaveLensInstrument i) {
    switch (i) {
    case ZaveLensInstrument::guitar: return {standardGuitarTuning.begin(), standardGuitarTuning.end()};
    case ZaveLensInstrument::ukulele: return {67, 60, 64, 69};
    case ZaveLensInstrument::bass: return {28, 33, 38, 43};
    }
    return {};
}
} // namespace lensinstrument
