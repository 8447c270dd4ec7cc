/*
 * Gives a drum lane its stored text through the JSON enum table and its display title through a
 * switch; the two can differ, as rack is stored as "Perc" but shown as "Rack tom".
 */
#include "Veltrane/Model/DrumLane.h"

namespace drumlanes {

QString rawValue(DrumLane lane) { return common::json::rawValue(lane); }

QString title(DrumLane lane) {
    switch (lane) {
    case DrumLane::kick: return QStringLiteral("Kick");
    case DrumLane::snare: return QStringLiteral("Snare");
    case DrumLane::hat: return QStringLiteral("Hat");
    case DrumLane::rack: return QStringLiteral("Rack tom");
    case DrumLane::floor: return QStringLiteral("Floor tom");
    case DrumLane::stick: return QStringLiteral("Stick");
    }
    return {};
}

std::optional<DrumLane> fromRawValue(const QString& raw) { return common::json::fromRawValue<DrumLane>(raw); }

} // namespace drumlanes
