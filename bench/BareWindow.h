#pragma once

// A bare Qt Quick window that prints the moment of its first frame on the steady clock and
// ends: the start-up benchmark's floor, shown by a program that links Qt Quick alone and by the
// benchmark's own executable. The labelled window adds the least a usable window draws: one
// button of Qt Quick's templates with a word on it. A bare window never reads the system's
// fonts nor loads the templates' plugin, and both cost a fixed time of their own.

#include "Callgrind.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace barewindow {

inline qint64 monotonicNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The child's answer: the moment of its first frame, on the clock both processes share.
[[noreturn]] inline void reportFirstFrameAndEnd() {
    callgrindmarks::dumpStartedProcess();
    std::printf("%lld\n", static_cast<long long>(monotonicNanoseconds()));
    std::fflush(stdout);
    std::_Exit(EXIT_SUCCESS);
}

inline constexpr char bare[] = "import QtQuick\nWindow { width: 1024; height: 768; visible: true }";
inline constexpr char labelled[] = "import QtQuick\nimport QtQuick.Templates as T\n"
                                   "Window { width: 1024; height: 768; visible: true\n"
                                   "  T.AbstractButton { contentItem: Text { text: \"Practice\" } } }";

// The argument that asks the programs for the labelled window.
inline constexpr char labelledMode[] = "--labelled";

inline int show(int argc, char** argv, const char* source = bare) {
    QGuiApplication application(argc, argv);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(source, QUrl());
    std::unique_ptr<QObject> window(component.create());
    auto* quick = qobject_cast<QQuickWindow*>(window.get());
    if (!quick)
        return EXIT_FAILURE;
    QObject::connect(quick, &QQuickWindow::frameSwapped, quick, [] { reportFirstFrameAndEnd(); });
    return application.exec();
}

} // namespace barewindow
