#include "Veltrane/Platform/DisplayCheck.h"

#include <dlfcn.h>

namespace platform {

namespace {

// The X client library, loaded only for this question: the window system's plugin loads it
// anyway. Without it the question is left to Qt.
std::optional<bool> xServerAnswers() {
    void* xcb = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!xcb)
        return std::nullopt;
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    auto connect = reinterpret_cast<Connect>(::dlsym(xcb, "xcb_connect"));
    auto hasError = reinterpret_cast<HasError>(::dlsym(xcb, "xcb_connection_has_error"));
    auto disconnect = reinterpret_cast<Disconnect>(::dlsym(xcb, "xcb_disconnect"));
    std::optional<bool> answers;
    if (connect && hasError && disconnect) {
        // A failed connection is an object too, and is given back.
        void* connection = connect(nullptr, nullptr);
        answers = connection && hasError(connection) == 0;
        if (connection)
            disconnect(connection);
    }
    ::dlclose(xcb);
    return answers;
}

} // namespace

std::optional<QString> displayProblem() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return std::nullopt;
    const QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("veltrane: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); to run "
                              "without one, start it with QT_QPA_PLATFORM=offscreen");
    if (xServerAnswers() == false)
        return QStringLiteral("veltrane: cannot open the display \"%1\" named by DISPLAY; check DISPLAY, or start "
                              "it with QT_QPA_PLATFORM=offscreen to run without one")
            .arg(display);
    return std::nullopt;
}

} // namespace platform
