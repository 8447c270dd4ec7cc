// Veltrane Teacher Setup: one window in the app's look (its theme and text size), the companion
// behind it, and the connection-code window it opens.

#include "Common/DataFolder.h"
#include "Veltrane/Style/ZaveStyle.h"
#include "teacher-setup/Companion.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <cstdlib>

Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_TeacherSetupPlugin)

extern const char* const installedAppDigest;

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // The app's own settings: the companion shows the theme and text size chosen there.
    QCoreApplication::setOrganizationName(QStringLiteral("Veltrane"));
    QCoreApplication::setApplicationName(QStringLiteral("Veltrane"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Veltrane Teacher Setup"));
    common::datafolder::keepSettingsBesideData();
    ZaveStyle::ensureFonts();

    const QString folder = QCoreApplication::applicationDirPath();
    companion::Companion::Outside outside;
    outside.paths = companion::SetupPaths::forHome(QDir::homePath(), folder);
    // The program itself, whose digest was recorded: the launcher beside it would start a
    // program nobody checked.
    outside.app = {folder + QStringLiteral("/veltrane-app"), QString::fromLatin1(installedAppDigest)};
    companion::Companion setup(std::move(outside));

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.setInitialProperties({{QStringLiteral("companion"), QVariant::fromValue<QObject*>(&setup)}});
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Veltrane/TeacherSetup/TeacherSetupWindow.qml")));
    if (engine.rootObjects().isEmpty()) {
        std::fputs("veltrane-teacher-setup: the window could not be made\n", stderr);
        return EXIT_FAILURE;
    }
    setup.launch();
    return app.exec();
}
