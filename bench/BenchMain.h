#pragma once

// A benchmark's main: offscreen where no display exists, so every benchmark runs in CI and over
// ssh as it does on a desktop.

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace benchsupport {

inline void useOffscreenWithoutDisplay() {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

inline int runBenchmarks(int argc, char** argv) {
    useOffscreenWithoutDisplay();
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchsupport
