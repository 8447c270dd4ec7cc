// The app's entry: the application, then VeltraneApp, which builds everything else.

#include "Veltrane/Platform/DesktopMail.h"
#include "Veltrane/Platform/DisplayCheck.h"
#include "Veltrane/Platform/HeapTunables.h"
#include "Veltrane/Platform/SingleInstance.h"
#include "Veltrane/Shell/screens/VeltraneApp.h"

#include <QDir>
#include <QFileInfo>

#include <QGuiApplication>

#include "Common/DataFolder.h"
#include "Common/Logging.h"

#include <cstdio>
#include <memory>
#include <cstdlib>

int main(int argc, char** argv) {
    // What the app starts (a browser, the mail app) gets the environment the launcher was given.
    platform::heaptunables::restore();
    // Without a display, or with one that does not answer, Qt would stop with a plugin error
    // that says little; say what to do in one line.
    if (const auto problem = platform::displayProblem()) {
        std::fputs(qPrintable(*problem + QLatin1Char('\n')), stderr);
        return EXIT_FAILURE;
    }

    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Veltrane"));
    QCoreApplication::setApplicationName(QStringLiteral("Veltrane"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Veltrane"));
    common::datafolder::keepSettingsBesideData();

    // Links and lesson files the system opened the app with; a relative path means this start's
    // folder, which the running app does not share.
    QStringList arguments;
    for (const QString& argument : app.arguments().mid(1)) {
        if (argument.contains(QStringLiteral("://")) || argument.startsWith(QStringLiteral("zto-veltrane:")))
            arguments << argument;
        else if (!argument.startsWith(QLatin1Char('-')))
            arguments << QFileInfo(argument).absoluteFilePath();
    }

    // One app per data folder: a later start with the same folder hands its links and files to
    // the running one and ends, saying so, since nothing else of it shows.
    std::unique_ptr<SingleInstance> instance;
    if (const auto path = SingleInstance::socketPath()) {
        switch (SingleInstance::handOver(*path, arguments.isEmpty() ? QStringList{QString()} : arguments)) {
        case SingleInstance::HandOver::delivered:
            std::fputs(qPrintable(QStringLiteral("veltrane: the app is already running with the data folder %1; "
                                                 "this start was handed to it\n")
                                      .arg(QDir::toNativeSeparators(common::datafolder::location()))),
                       stderr);
            return EXIT_SUCCESS;
        case SingleInstance::HandOver::failed:
            std::fputs("veltrane: another start of the app is running but did not answer\n", stderr);
            return EXIT_FAILURE;
        case SingleInstance::HandOver::noInstance:
            instance = std::make_unique<SingleInstance>(*path);
            instance->listen();
            platform::mail::removeLeftoverAttachments();
            break;
        }
    }

    VeltraneApp veltrane;
    if (instance) {
        QObject::connect(instance.get(), &SingleInstance::received, &veltrane, [&veltrane](const QString& message) {
            qCInfo(lcShell) << "another start handed over" << (message.isEmpty() ? "no link" : "a link or file");
            veltrane.open(message);
        });
    }
    for (const QString& argument : arguments)
        veltrane.open(argument);
    veltrane.start();
    return app.exec();
}
