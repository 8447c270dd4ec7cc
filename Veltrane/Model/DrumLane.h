#pragma once

#include "Common/JsonFwd.h"

#include <QString>
#include <array>
#include <optional>

// The six rows of the drum grid. The rack lane's raw value is "Perc".
enum class DrumLane { kick, snare, hat, rack, floor, stick };

namespace drumlanes {
inline constexpr std::array<DrumLane, 6> allCases{DrumLane::kick, DrumLane::snare, DrumLane::hat,
                                                  DrumLane::rack, DrumLane::floor, DrumLane::stick};
QString rawValue(DrumLane lane); // also the lane's id
QString title(DrumLane lane);
std::optional<DrumLane> fromRawValue(const QString& raw); // exact, case-sensitive
} // namespace drumlanes

template <>
struct common::json::EnumTable<DrumLane> {
    static constexpr EnumEntry<DrumLane> entries[] = {
        {DrumLane::kick, "Kick"}, {DrumLane::snare, "Snare"}, {DrumLane::hat, "Hat"},
        {DrumLane::rack, "Perc"}, {DrumLane::floor, "Floor"}, {DrumLane::stick, "Stick"},
    };
};
