#pragma once

// The value of a drawn control, as assistive technology reads it. Qt Quick hands a value only to
// sliders, spin boxes and the like; a step, a key, a fret or a meter has one too ("ghost",
// "Empty", "On", "37 percent"). A Qt Quick item that declares a property `accessibleValue` (a
// string) and carries an `Accessible` role gets an accessible of its own: everything as Qt Quick
// reports it (role, name, description, states, press), and the value read from that property,
// announced whenever it changes.

namespace zaveaccessible {

// Puts the factory in place; once is enough, more calls do nothing. The kit's style calls it as
// the application starts.
void install();

} // namespace zaveaccessible
