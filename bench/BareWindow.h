#pragma once

// A bare Qt Quick window that prints the moment of its first frame on the steady clock and
// ends: the start-up benchmark's floor, shown by a program that links Qt Quick alone and by the
// benchmark's own executable.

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
    std::printf("%lld\n", static_cast<long long>(monotonicNanoseconds()));
    std::fflush(stdout);
    std::_Exit(EXIT_SUCCESS);
}

inline int show(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nWindow { width: 1024; height: 768; visible: true }", QUrl());
    std::unique_ptr<QObject> window(component.create());
    auto* quick = qobject_cast<QQuickWindow*>(window.get());
    if (!quick)
        return EXIT_FAILURE;
    QObject::connect(quick, &QQuickWindow::frameSwapped, quick, [] { reportFirstFrameAndEnd(); });
    return application.exec();
}

} // namespace barewindow
