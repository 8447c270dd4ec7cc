// The floor the start-up benchmark measures the app against: a bare Qt Quick window in a
// program that links Qt Quick and nothing else. Prints the moment of its first frame on the
// steady clock and ends.

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nWindow { width: 1024; height: 768; visible: true }", QUrl());
    std::unique_ptr<QObject> window(component.create());
    auto* quick = qobject_cast<QQuickWindow*>(window.get());
    if (!quick)
        return EXIT_FAILURE;
    QObject::connect(quick, &QQuickWindow::frameSwapped, quick, [] {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::printf("%lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        std::fflush(stdout);
        std::_Exit(EXIT_SUCCESS);
    });
    return application.exec();
}
