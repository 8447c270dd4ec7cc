// The desktop integration the installer writes for the current user: the entry that makes the
// app the handler of its links and lesson files, and the lesson file type.

#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the installer script under a temporary home and reads back the files it leaves there.
// runInstaller points the home, data and configuration folders into that home and returns the exit
// code with the error output, which the tests print when a check fails. Each test first creates an
// executable file for the app, then checks the entries under "applications" and, in the full case,
// the lesson file type under "mime". The cases are an app with its companion, an app alone, and
// two paths that must be refused.
struct Install {
    // Stays -1 when the script does not finish, so a test that requires exit code 0 fails then
    // too.
    int exitCode = -1;
    QString errors;
};

// Starts from the current environment and overrides only the folders, so bash and the desktop
// tools are still found through PATH.
Install runInstaller(const QString& dataHome, const QString& app) {
    QProcess installer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The data home is the temporary folder itself, which is why the tests look for "applications"
    // and "mime" directly under it.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    // Never the developer's own settings: the handler choice is written under this home.
    environment.insert(QStringLiteral("HOME"), dataHome);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dataHome + QStringLiteral("/config"));
    installer.setProcessEnvironment(environment);
    // The path travels as one argument with no shell in between, so spaces and "$" reach the
    // script unchanged.
    installer.start(QStringLiteral("bash"), {QStringLiteral(VELTRANE_SOURCE_DIR "/scripts/install-desktop"), app});
    // False after a minute, and also when bash cannot be started; a script still running is killed
    // when the QProcess is destroyed.
    if (!installer.waitForFinished(60000))
        return {};
    return {installer.exitCode(), QString::fromUtf8(installer.readAllStandardError())};
}

// A file that cannot be opened reads as empty text, so a check that it contains something fails
// instead of stopping the test.
QString read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(DesktopEntry, TheInstallerRegistersTheAppForItsLinksAndLessonFiles) {
    QTemporaryDir home;
    // The space in the folder name makes the quotes around the Exec path necessary.
    const QString app = home.path() + QStringLiteral("/my apps/veltrane");
    QDir().mkpath(home.path() + QStringLiteral("/my apps"));
    QFile binary(app);
    ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
    binary.write("#!/bin/sh\n");
    // Closing flushes the script text; the copy made below would otherwise miss it.
    binary.close();
    binary.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The setup companion, built beside the app.
    const QString companion = home.path() + QStringLiteral("/my apps/veltrane-teacher-setup");
    ASSERT_TRUE(QFile::copy(app, companion));
    QFile(companion).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const Install install = runInstaller(home.path(), app);
    ASSERT_EQ(install.exitCode, 0) << install.errors.toStdString();
    const QString setupEntry = read(home.path() + QStringLiteral("/applications/veltrane-teacher-setup.desktop"));
    // The line breaks in the pattern pin the whole line: the companion's command ends at the
    // closing quote, with no argument after it.
    EXPECT_TRUE(setupEntry.contains(QStringLiteral("\nExec=\"") + companion + QStringLiteral("\"\n"))) << setupEntry.toStdString();
    EXPECT_TRUE(setupEntry.contains(QStringLiteral("\nName=Veltrane Teacher Setup\n")));
    // An empty read would pass this as well; the two checks above rule that out.
    EXPECT_FALSE(setupEntry.contains(QStringLiteral("MimeType="))) << "the companion handles no links";
    const QString entry = read(home.path() + QStringLiteral("/applications/veltrane.desktop"));
    // "%u" stands outside the quotes, where the desktop replaces it with the one link or file
    // being opened.
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=\"") + app + QStringLiteral("\" %u\n"))) << entry.toStdString();
    EXPECT_TRUE(entry.contains(
        QStringLiteral("\nMimeType=x-scheme-handler/zto-veltrane;x-scheme-handler/zto-veltrane-cloud;application/x-veltrane-lesson;\n")));
    EXPECT_TRUE(read(home.path() + QStringLiteral("/mime/packages/veltrane-lesson.xml")).contains(QStringLiteral("*.vtlesson")));
    // globs2 is generated by update-mime-database, so it can be expected only where that tool is
    // installed.
    if (!QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()) {
        EXPECT_TRUE(read(home.path() + QStringLiteral("/mime/globs2"))
                        .contains(QStringLiteral("application/x-veltrane-lesson:*.vtlesson")));
    }
    // The validator is optional too; where it exists, both entries must pass it.
    if (!QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty()) {
        QProcess validate;
        validate.start(QStringLiteral("desktop-file-validate"), {home.path() + QStringLiteral("/applications/veltrane.desktop")});
        ASSERT_TRUE(validate.waitForFinished());
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
        // The same QProcess can be started again because the first run has finished.
        validate.start(QStringLiteral("desktop-file-validate"),
                       {home.path() + QStringLiteral("/applications/veltrane-teacher-setup.desktop")});
        ASSERT_TRUE(validate.waitForFinished());
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
    }
}

// Without a companion beside it, the app is still registered, and the installer says what is missing.
TEST(DesktopEntry, WithoutTheCompanionOnlyTheAppsEntryIsInstalled) {
    QTemporaryDir home;
    const QString app = home.path() + QStringLiteral("/veltrane");
    QFile binary(app);
    ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
    binary.write("#!/bin/sh\n");
    binary.close();
    binary.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const Install install = runInstaller(home.path(), app);
    ASSERT_EQ(install.exitCode, 0) << install.errors.toStdString();
    EXPECT_TRUE(QFile::exists(home.path() + QStringLiteral("/applications/veltrane.desktop")));
    EXPECT_FALSE(QFile::exists(home.path() + QStringLiteral("/applications/veltrane-teacher-setup.desktop")));
    // The missing companion is reported on the error output while the exit code stays 0: a notice,
    // not a failure.
    EXPECT_TRUE(install.errors.contains(QStringLiteral("no setup companion at"))) << install.errors.toStdString();
}

TEST(DesktopEntry, TheInstallerRefusesAPathTheEntryCannotCarryOrAMissingApp) {
    QTemporaryDir home;
    // This file exists and is executable, so only the "$" in its name can be the reason for the
    // refusal.
    const QString odd = home.path() + QStringLiteral("/veltrane$HOME");
    QFile binary(odd);
    ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
    // Opening for writing has already created the file; it may stay empty because the test never
    // runs it.
    binary.close();
    binary.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    for (const QString& app : {odd, home.path() + QStringLiteral("/missing/veltrane")}) {
        const Install install = runInstaller(home.path(), app);
        EXPECT_NE(install.exitCode, 0) << app.toStdString();
        // Both paths share one home, so an entry left behind by the first refusal would fail the
        // second pass as well.
        EXPECT_FALSE(QFile::exists(home.path() + QStringLiteral("/applications/veltrane.desktop")));
    }
}

} // namespace
