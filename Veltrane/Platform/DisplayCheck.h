#pragma once

// Whether the app can open a window here, asked before the windowing system is started: Qt
// stops the process with a long plugin error where there is no display, or where DISPLAY names
// an X server that does not answer. One line that says what to do is printed instead.

#include <QString>

#include <optional>

namespace platform {

// The one line to print and exit with, or none when a window can be opened (or when the
// platform is chosen by QT_QPA_PLATFORM, or Wayland is offered, which Qt reports itself).
std::optional<QString> displayProblem();

} // namespace platform
