#pragma once

// Recognises a factory kit: same name and the same sounds per role, whether the samples are
// stored byte for byte, re-encoded, or renumbered across the nine main roles.

#include "BatterloCore/Kit.h"

namespace batterlo::FactoryKitIdentity {

// Never throws: every failure to decode or compare answers false.
bool matches(const PortableKit& kit, const PortableKit& factory);

} // namespace batterlo::FactoryKitIdentity
