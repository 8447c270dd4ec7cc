// Handing the pairing link to the app: over the running app's per-user socket, or to the app
// started for it once it listens; never as a command-line argument that other users can read.

#include "support/TestSupport.h"

#include "SetupTestSupport.h"

#include "Veltrane/Platform/SingleInstance.h"
#include "teacher-setup/AppHandOver.h"

#include <QFuture>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

using namespace companion;
using namespace setuptest;
using namespace std::chrono_literals;

namespace {

const QString pairLink = QStringLiteral("zto-veltrane://pair#eyJlbmRwb2ludCI6Imh0dHBzOi8vbG9jYWxob3N0In0");

// An "app" that notes how many arguments it was started with.
QString countingApp(const QTemporaryDir& dir) {
    const QString path = dir.path() + QStringLiteral("/veltrane");
    writeFile(path, QStringLiteral("#!/bin/sh\necho $# > '%1/started'\n").arg(dir.path()).toUtf8(), executable);
    return path;
}

bool handOverWhileServing(const AppHandOver& handOver, const QString& app) {
    QFuture<bool> done = QtConcurrent::run([handOver, app] { return handOver(app, pairLink); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, 30000));
    return done.result();
}

} // namespace

TEST(TeacherSetupHandOver, ARunningAppGetsTheLinkOverItsSocket) {
    QTemporaryDir dir;
    const QString socket = dir.path() + QStringLiteral("/veltrane.socket");
    SingleInstance running(socket);
    ASSERT_TRUE(running.listen());
    QStringList received;
    QObject::connect(&running, &SingleInstance::received, [&](const QString& message) { received << message; });

    EXPECT_TRUE(handOverWhileServing(AppHandOver{socket, 5s}, countingApp(dir)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, 30000));
    EXPECT_EQ(received, QStringList{pairLink});
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/started"))) << "no second app was started";
}

TEST(TeacherSetupHandOver, AnAppStartedForTheLinkGetsNoArguments) {
    QTemporaryDir dir;
    const QString socket = dir.path() + QStringLiteral("/veltrane.socket");
    // This app never listens: the hand-over gives up, and the link was on no command line.
    EXPECT_FALSE(handOverWhileServing(AppHandOver{socket, 300ms}, countingApp(dir)));
    QFile started(dir.path() + QStringLiteral("/started"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.exists() && started.size() > 0; }, 30000));
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    EXPECT_EQ(started.readAll().trimmed(), QByteArray("0"));
}

TEST(TeacherSetupHandOver, AnAppThatCannotStartIsReported) {
    QTemporaryDir dir;
    EXPECT_FALSE(handOverWhileServing(AppHandOver{dir.path() + QStringLiteral("/veltrane.socket"), 300ms},
                                      dir.path() + QStringLiteral("/missing")));
}
