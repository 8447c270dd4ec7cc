/*
 * Translates drum names through fixed switches and one small table, keeping no state between
 * calls. The two lane functions are exact inverses over the six lanes, so a lane survives a trip
 * from grid to groove and back. Notation goes one way only, can merge several inputs into one role
 * and can yield nothing. Kit ids are looked up in either direction in the same table, so one new
 * row there serves both.
 */
#include "Veltrane/Drums/DrumBoundary.h"

using batterlo::DrumRole;

DrumLane gridLane(ZaveDrumRole lane) {
    switch (lane) {
    case ZaveDrumRole::cym: return DrumLane::hat;
    case ZaveDrumRole::rack: return DrumLane::rack;
    case ZaveDrumRole::floor: return DrumLane::floor;
    case ZaveDrumRole::snare: return DrumLane::snare;
    case ZaveDrumRole::kick: return DrumLane::kick;
    case ZaveDrumRole::stick: return DrumLane::stick;
    }
    // The cases cover all six lanes, so this is reached only by a value outside the enum; it falls
    // to kick, as in grooveLane.
    return DrumLane::kick;
}

ZaveDrumRole grooveLane(DrumLane lane) {
    switch (lane) {
    case DrumLane::hat: return ZaveDrumRole::cym;
    case DrumLane::rack: return ZaveDrumRole::rack;
    case DrumLane::floor: return ZaveDrumRole::floor;
    case DrumLane::snare: return ZaveDrumRole::snare;
    case DrumLane::kick: return ZaveDrumRole::kick;
    case DrumLane::stick: return ZaveDrumRole::stick;
    }
    return ZaveDrumRole::kick;
}

std::optional<DrumRole> notationRole(ZaveDrumRole lane, ZaveArticulation articulation) {
    switch (articulation) {
    case ZaveArticulation::ghost:
    case ZaveArticulation::normal:
    case ZaveArticulation::accent:
    case ZaveArticulation::flam:
        // These four articulations share one lane mapping: cym with ghost and cym with accent both
        // give hatClosed, so a caller that needs the difference must keep the articulation too.
        switch (lane) {
        case ZaveDrumRole::cym: return DrumRole::hatClosed;
        case ZaveDrumRole::snare: return DrumRole::snare;
        case ZaveDrumRole::stick: return DrumRole::cross;
        case ZaveDrumRole::rack: return DrumRole::rack;
        case ZaveDrumRole::floor: return DrumRole::floor;
        case ZaveDrumRole::kick: return DrumRole::kick;
        }
        return std::nullopt;
    case ZaveArticulation::cross:
        // The stick lane gives cross for a normal hit as well as for this articulation; kick with
        // cross gives no role.
        if (lane == ZaveDrumRole::snare || lane == ZaveDrumRole::stick)
            return DrumRole::cross;
        return std::nullopt;
    case ZaveArticulation::open:
        return lane == ZaveDrumRole::cym ? std::optional(DrumRole::hatOpen) : std::nullopt;
    case ZaveArticulation::ride:
    case ZaveArticulation::accentRide:
        return lane == ZaveDrumRole::cym ? std::optional(DrumRole::ride) : std::nullopt;
    case ZaveArticulation::crash:
    case ZaveArticulation::accentCrash:
        return lane == ZaveDrumRole::cym ? std::optional(DrumRole::crash) : std::nullopt;
    }
    return std::nullopt;
}

namespace {
constexpr std::pair<ZaveBuiltInDrumKit, const char*> kLibraryKits[] = {
    {ZaveBuiltInDrumKit::wood, "wood"},
    {ZaveBuiltInDrumKit::studio, "studio"},
    {ZaveBuiltInDrumKit::analog808, "analog808"},
    {ZaveBuiltInDrumKit::rhythm78, "rhythm78"},
    {ZaveBuiltInDrumKit::earlyDigital, "earlyDigital"},
};
} // namespace

std::optional<QString> libraryKitID(ZaveBuiltInDrumKit kit) {
    for (const auto& [app, library] : kLibraryKits)
        if (app == kit)
            return QString::fromLatin1(library);
    return std::nullopt;
}

std::optional<ZaveBuiltInDrumKit> builtInDrumKit(const QString& libraryKitID) {
    // The match is exact and case-sensitive: "wood" is found, while the app's own id "bt-wood"
    // gives no kit.
    for (const auto& [app, library] : kLibraryKits)
        if (libraryKitID == QLatin1String(library))
            return app;
    return std::nullopt;
}
