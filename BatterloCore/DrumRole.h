#pragma once

#include "Common/JsonFwd.h"

#include <QString>
#include <array>
#include <optional>

namespace batterlo {

// The closed set of drum voices the library speaks in. The raw value is a role's identity
// in every file and JSON form; the label is display text only and never parsed back.
enum class DrumRole {
    kick,
    snare,
    cross,
    rack,
    floor,
    hatClosed,
    hatOpen,
    ride,
    crash,
    percussion,
    tambourine,
    clap,
    cowbell,
};

namespace drumroles {
inline constexpr std::array<DrumRole, 13> allCases{
    DrumRole::kick,  DrumRole::snare,      DrumRole::cross,      DrumRole::rack, DrumRole::floor,
    DrumRole::hatClosed, DrumRole::hatOpen, DrumRole::ride,     DrumRole::crash, DrumRole::percussion,
    DrumRole::tambourine, DrumRole::clap,  DrumRole::cowbell,
};
QString rawValue(DrumRole role);
inline QString id(DrumRole role) { return rawValue(role); }
QString label(DrumRole role);
// Exact match of a raw value, letter case included; anything else is no role.
std::optional<DrumRole> fromRawValue(const QString& raw);
} // namespace drumroles

} // namespace batterlo

template <>
struct common::json::EnumTable<batterlo::DrumRole> {
    using R = batterlo::DrumRole;
    static constexpr EnumEntry<R> entries[] = {
        {R::kick, "kick"},
        {R::snare, "snare"},
        {R::cross, "cross"},
        {R::rack, "rack"},
        {R::floor, "floor"},
        {R::hatClosed, "hatClosed"},
        {R::hatOpen, "hatOpen"},
        {R::ride, "ride"},
        {R::crash, "crash"},
        {R::percussion, "percussion"},
        {R::tambourine, "tambourine"},
        {R::clap, "clap"},
        {R::cowbell, "cowbell"},
    };
};
