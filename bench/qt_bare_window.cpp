// The floor the start-up benchmark measures the app against: a bare Qt Quick window (or, with
// --labelled, the labelled one) in a program that links Qt Quick and nothing else.

#include "BareWindow.h"

#include <cstring>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool labelled = argc > 1 && std::strcmp(argv[1], barewindow::labelledMode) == 0;
    return barewindow::show(argc, argv, labelled ? barewindow::labelled : barewindow::bare);
}
