#pragma once

// The drum sounds that ship with the app, and the per-role memory that varies an imported
// kit's samples hit by hit.

#include "Common/JsonFwd.h"

#include <QString>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

enum class ZaveBuiltInDrumKit { dry, warm, synth, wood, studio, analog808, rhythm78, earlyDigital };

template <>
struct common::json::EnumTable<ZaveBuiltInDrumKit> {
    static constexpr EnumEntry<ZaveBuiltInDrumKit> entries[] = {
        {ZaveBuiltInDrumKit::dry, "dry"},
        {ZaveBuiltInDrumKit::warm, "warm"},
        {ZaveBuiltInDrumKit::synth, "synth"},
        {ZaveBuiltInDrumKit::wood, "bt-wood"},
        {ZaveBuiltInDrumKit::studio, "bt-studio"},
        {ZaveBuiltInDrumKit::analog808, "bt-analog808"},
        {ZaveBuiltInDrumKit::rhythm78, "bt-rhythm78"},
        {ZaveBuiltInDrumKit::earlyDigital, "bt-earlyDigital"},
    };
};

namespace builtinkits {
inline constexpr std::array<ZaveBuiltInDrumKit, 8> allCases{
    ZaveBuiltInDrumKit::dry,    ZaveBuiltInDrumKit::warm,      ZaveBuiltInDrumKit::synth,
    ZaveBuiltInDrumKit::wood,   ZaveBuiltInDrumKit::studio,    ZaveBuiltInDrumKit::analog808,
    ZaveBuiltInDrumKit::rhythm78, ZaveBuiltInDrumKit::earlyDigital};
// The raw value is also the kit's id and its stored form.
QString rawValue(ZaveBuiltInDrumKit kit);
std::optional<ZaveBuiltInDrumKit> fromRawValue(const QString& raw);
QString title(ZaveBuiltInDrumKit kit);
// The kit that sounds when the workspace names none.
inline constexpr ZaveBuiltInDrumKit fallback = ZaveBuiltInDrumKit::warm;
} // namespace builtinkits

// Picks which of a role's samples sounds next, under the kit's variation mode
// ("first", "round-robin", "random", anything else: no immediate repeat). Picking for a
// handful of roles allocates nothing, so the kit renderer can pick on the audio path.
class ZaveKitVariants {
public:
    // Returns a uniform index in [0, bound); the default draws from the system's generator.
    using RandomSource = std::function<quint32(quint32 bound)>;

    ZaveKitVariants();
    explicit ZaveKitVariants(RandomSource random);

    // count: the samples the decoded kit holds for the role (at least 1).
    int pick(const QString& role, int count, const QString& mode);

    // The index picked most recently for the role.
    std::optional<int> last(const QString& role) const;
    // Forgets every pick.
    void clear() { m_last.clear(); }

private:
    std::vector<std::pair<QString, int>> m_last; // role → last pick, room for 16 roles kept
    void remember(const QString& role, int choice);
    RandomSource m_random;
};
