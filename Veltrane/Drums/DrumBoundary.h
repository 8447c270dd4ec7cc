#pragma once

// Where the app's drum names meet another layer's. Each layer keeps its own names; these are
// the only places that translate between them.

#include "BatterloCore/DrumRole.h"
#include "Veltrane/Drums/ZaveBuiltInDrumKit.h"
#include "Veltrane/Drums/ZaveGroove.h"
#include "Veltrane/Model/DrumLane.h"

#include <optional>

// Groove lane ↔ grid lane of the rhythm screen: cym is the grid's hat, the rest match by name.
DrumLane gridLane(ZaveDrumRole lane);
ZaveDrumRole grooveLane(DrumLane lane);

// The drum library role a groove cell is drawn as in notation; none for a pair notation does
// not show (it still sounds).
std::optional<batterlo::DrumRole> notationRole(ZaveDrumRole lane, ZaveArticulation articulation);

// App built-in kit ↔ the drum library's factory kit id ("bt-wood" ↔ "wood"). The app's own
// synthesised kits (dry, warm, synth) have no library counterpart.
std::optional<QString> libraryKitID(ZaveBuiltInDrumKit kit);
std::optional<ZaveBuiltInDrumKit> builtInDrumKit(const QString& libraryKitID);
