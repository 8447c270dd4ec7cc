#pragma once

// The role of a stem track or of an audio region. The first four are the separated
// stems, in the order separation produces them.

#include "Common/JsonFwd.h"

#include <array>

enum class ZaveStemRole { vocals, drums, bass, other, custom };

template <>
struct common::json::EnumTable<ZaveStemRole> {
    static constexpr EnumEntry<ZaveStemRole> entries[] = {
        {ZaveStemRole::vocals, "vocals"}, {ZaveStemRole::drums, "drums"}, {ZaveStemRole::bass, "bass"},
        {ZaveStemRole::other, "other"},   {ZaveStemRole::custom, "custom"},
    };
};

namespace stemrole {

inline constexpr std::array<ZaveStemRole, 5> allCases{ZaveStemRole::vocals, ZaveStemRole::drums, ZaveStemRole::bass,
                                                      ZaveStemRole::other, ZaveStemRole::custom};

// The four roles a separation produces, in stem order.
inline constexpr std::array<ZaveStemRole, 4> separated{ZaveStemRole::vocals, ZaveStemRole::drums, ZaveStemRole::bass,
                                                       ZaveStemRole::other};

} // namespace stemrole
