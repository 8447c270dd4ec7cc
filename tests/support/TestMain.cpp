#include "support/TestSupport.h"

#include <QFile>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

int main(int argc, char** argv) {
    // Headless: models, stores, offline audio and QML views all run without a display.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // What the code under test writes to the system's temporary folder (share attachments,
    // recordings being made, scratch files) goes into a folder of this run, removed at its end.
    testsupport::ScopedTempPath scratch;
    // Searchable by others, as the system's own temporary folder is: a test hands a folder of
    // its own to a child process running as another user.
    ::chmod(QFile::encodeName(scratch.path()).constData(), 0711);
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VeltraneTests"));
    QCoreApplication::setApplicationName(QStringLiteral("VeltraneTests"));
    ::testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    testsupport::runTestsEnd();
    return failed;
}
