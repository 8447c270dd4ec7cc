#pragma once

// The drum library: grooves, kits, notation and onset analysis. No threads of its own;
// depends only on Common and QtCore/QtGui.
namespace batterlo {
const char* libraryVersion();
}
