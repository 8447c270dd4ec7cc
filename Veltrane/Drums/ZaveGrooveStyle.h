#pragma once

// The meters offered for a new groove, and the six styles with their deterministic measure
// generator (no random source: the same inputs always give the same measure).

#include "Common/JsonFwd.h"
#include "Veltrane/Drums/ZaveGroove.h"
#include "Veltrane/Model/VTMusicalTimeline.h"

#include <QString>

#include <array>
#include <vector>

struct ZaveMeterChoice {
    VTMeter meter;

    bool operator==(const ZaveMeterChoice&) const = default;

    // "7/8 · 2+2+3"; also the choice's id.
    QString label() const;
    QString id() const { return label(); }

    // The 22 choices, in menu order.
    static const std::vector<ZaveMeterChoice>& all();
    // Whether a meter equals one of the choices in numerator, denominator and grouping.
    static bool contains(const VTMeter& meter);
};

enum class ZaveGrooveStyle { straight, indie, funk, soul, shuffle, latin };

template <>
struct common::json::EnumTable<ZaveGrooveStyle> {
    static constexpr EnumEntry<ZaveGrooveStyle> entries[] = {
        {ZaveGrooveStyle::straight, "straight"}, {ZaveGrooveStyle::indie, "indie"},
        {ZaveGrooveStyle::funk, "funk"},         {ZaveGrooveStyle::soul, "soul"},
        {ZaveGrooveStyle::shuffle, "shuffle"},   {ZaveGrooveStyle::latin, "latin"},
    };
};

namespace groovestyles {
inline constexpr std::array<ZaveGrooveStyle, 6> allCases{ZaveGrooveStyle::straight, ZaveGrooveStyle::indie,
                                                         ZaveGrooveStyle::funk,     ZaveGrooveStyle::soul,
                                                         ZaveGrooveStyle::shuffle,  ZaveGrooveStyle::latin};
QString rawValue(ZaveGrooveStyle style);
std::optional<ZaveGrooveStyle> fromRawValue(const QString& raw);
QString name(ZaveGrooveStyle style);

// Generator lanes, in the order of velocities' result.
enum GeneratorLane { kick = 0, snare = 1, cym = 2, rack = 3 };
using Velocities = std::array<std::vector<double>, 4>;

// One weight per cell of the measure for kick, snare, cym and rack; 0 means no note.
Velocities velocities(ZaveGrooveStyle style, const VTMeter& meter, double detail, qint64 variation);
// A blank measure filled from the weights: ghost below 0.55, accent from 0.9, normal between.
ZaveGrooveMeasure measure(ZaveGrooveStyle style, const QString& id, const VTMeter& meter, double detail,
                          qint64 variation);
} // namespace groovestyles
