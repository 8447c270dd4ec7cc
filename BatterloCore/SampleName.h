#pragma once

#include "BatterloCore/DrumRole.h"

#include <QString>
#include <optional>

namespace batterlo::SampleName {

// Proposes the drum role a sample's file name speaks of ("Kick 01.wav", "HiHatOpen.aif"),
// or none. A fixed keyword table checked in a fixed order, so names that mention two
// instruments always resolve the same way.
std::optional<DrumRole> suggestedRole(const QString& fileName);

} // namespace batterlo::SampleName
