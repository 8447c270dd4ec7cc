// The floor the start-up benchmark measures the app against: a bare Qt Quick window in a
// program that links Qt Quick and nothing else.

#include "BareWindow.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return barewindow::show(argc, argv);
}
