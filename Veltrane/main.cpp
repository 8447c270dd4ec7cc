// The app's entry: the application, then VeltraneApp, which builds everything else.

#include "Veltrane/Shell/VeltraneApp.h"

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <cstdlib>

Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_MyMusicPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_ShellPlugin)

int main(int argc, char** argv) {
    // Without a display Qt would stop with a plugin error that says little; say what to do.
    const bool hasDisplay = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                            || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    if (!hasDisplay) {
        std::fputs("veltrane: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); to run without one, "
                   "start it with QT_QPA_PLATFORM=offscreen\n",
                   stderr);
        return EXIT_FAILURE;
    }

    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Veltrane"));
    QCoreApplication::setApplicationName(QStringLiteral("Veltrane"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Veltrane"));

    VeltraneApp veltrane;
    veltrane.start();
    return app.exec();
}
