/*
 * Converts drum roles to text and back. Raw values go through the JSON enum table, so both
 * directions share one spelling, while labels come from a separate switch and can change without
 * affecting stored data.
 */
#include "BatterloCore/DrumRole.h"

namespace batterlo::drumroles {

QString rawValue(DrumRole role) { return common::json::rawValue(role); }

QString label(DrumRole role) {
    // A new role needs a case here besides its entries in allCases and the enum table; without one
    // it leaves the switch and gets an empty label.
    switch (role) {
    case DrumRole::kick: return QStringLiteral("Kick");
    case DrumRole::snare: return QStringLiteral("Snare");
    case DrumRole::cross: return QStringLiteral("Cross-stick");
    case DrumRole::rack: return QStringLiteral("Rack Tom");
    case DrumRole::floor: return QStringLiteral("Floor Tom");
    case DrumRole::hatClosed: return QStringLiteral("Closed Hat");
    case DrumRole::hatOpen: return QStringLiteral("Open Hat");
    case DrumRole::ride: return QStringLiteral("Ride");
    case DrumRole::crash: return QStringLiteral("Crash");
    case DrumRole::percussion: return QStringLiteral("Percussion");
    case DrumRole::tambourine: return QStringLiteral("Tambourine");
    case DrumRole::clap: return QStringLiteral("Clap");
    case DrumRole::cowbell: return QStringLiteral("Cowbell");
    }
    return {};
}

std::optional<DrumRole> fromRawValue(const QString& raw) { return common::json::fromRawValue<DrumRole>(raw); }

} // namespace batterlo::drumroles
