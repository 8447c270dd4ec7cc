#pragma once

#include "Veltrane/Model/VTSessionCore.h"

// The state a new session starts with, before a saved document is loaded.
namespace ZaveFixture {

// Three 4/4 measures with a basic rock beat: 36 drum events, 11520 ticks.
const VTMusicalTimeline& timeline();
// Destination practice, "measure-1" selected, tempo 92, looping all three measures,
// the six default mixer layers.
VTSessionCore core();

} // namespace ZaveFixture
