// One app per user: a later start hands its link to the running one over the user's local
// socket, and whatever else arrives on that socket is refused without harm.

#include "support/TestSupport.h"

#include "AppFixture.h"
#include "Veltrane/Platform/SingleInstance.h"

#include <QLocalSocket>
#include <QProcess>
#include <QtEndian>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using shelltest::waitUntil;

class SingleInstanceTest : public ::testing::Test {
protected:
    SingleInstanceTest() {
        m_previous = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    ~SingleInstanceTest() override { qputenv("XDG_RUNTIME_DIR", m_previous); }

    // Sends raw bytes as another process might, and says whether the app acknowledged them.
    static bool sendRaw(const QString& path, const QByteArray& bytes) {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(2000))
            return false;
        socket.write(bytes);
        socket.flush();
        bool answered = false;
        waitUntil([&] { return socket.bytesAvailable() > 0 || socket.state() == QLocalSocket::UnconnectedState; });
        answered = socket.bytesAvailable() > 0;
        return answered;
    }
    static QByteArray framed(const QByteArray& body, quint32 declared) {
        QByteArray bytes(4, '\0');
        qToBigEndian(declared, bytes.data());
        return bytes + body;
    }

    // Starts the app a second time, offscreen, with `link`, and checks that it ends, successfully,
    // once it has handed the link over.
    static void startSecondThatHandsOver(const QString& app, QProcessEnvironment environment, const QString& link) {
        QProcess second;
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(environment);
        second.start(app, {link});
        ASSERT_TRUE(second.waitForStarted());
        const bool ended = waitUntil([&] { return second.state() == QProcess::NotRunning; });
        if (!ended) {
            second.kill();
            second.waitForFinished();
        }
        ASSERT_TRUE(ended) << "the second start should end once it has handed over";
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    }

    QTemporaryDir runtime;

private:
    QByteArray m_previous;
};

TEST_F(SingleInstanceTest, ASecondStartHandsItsLinkToTheRunningAppAndEnds) {
    const QString app = QStringLiteral(VELTRANE_BINARY_DIR "/Veltrane/veltrane");
    if (!QFile::exists(app))
        GTEST_SKIP() << "the app is not built in this tree";
    const auto path = SingleInstance::socketPath();
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, runtime.path() + QStringLiteral("/veltrane/veltrane.socket"));
    SingleInstance first(*path);
    ASSERT_TRUE(first.listen());
    QStringList received;
    QObject::connect(&first, &SingleInstance::received, [&](const QString& m) { received << m; });

    const QString link = QStringLiteral("zto-veltrane://lesson#eyJ0aXRsZSI6IkEifQ");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("VELTRANE_DATA_DIR"), runtime.path() + QStringLiteral("/data"));
    ASSERT_NO_FATAL_FAILURE(startSecondThatHandsOver(app, environment, link));
    EXPECT_EQ(received, QStringList{link});
}

// Without a runtime folder the socket sits in a folder of the user's own under the temporary
// folder, named by the user's id, and a second start of the same user finds the first there.
TEST_F(SingleInstanceTest, WithoutARuntimeFolderASecondStartStillFindsTheFirst) {
    const QString app = QStringLiteral(VELTRANE_BINARY_DIR "/Veltrane/veltrane");
    if (!QFile::exists(app))
        GTEST_SKIP() << "the app is not built in this tree";
    qunsetenv("XDG_RUNTIME_DIR");
    const testsupport::ScopedTempPath temporary;
    const auto path = SingleInstance::socketPath();
    ASSERT_TRUE(path);
    const QString folder = temporary.path() + QStringLiteral("/veltrane-") + QString::number(::getuid());
    EXPECT_EQ(*path, folder + QStringLiteral("/veltrane.socket"));
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "only the user can enter it";
    EXPECT_EQ(info.st_uid, ::getuid());
    SingleInstance first(*path);
    ASSERT_TRUE(first.listen());
    QStringList received;
    QObject::connect(&first, &SingleInstance::received, [&](const QString& m) { received << m; });

    const QString link = QStringLiteral("zto-veltrane://pair#abc");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("TMPDIR"), temporary.path());
    environment.insert(QStringLiteral("VELTRANE_DATA_DIR"), temporary.path() + QStringLiteral("/data"));
    ASSERT_NO_FATAL_FAILURE(startSecondThatHandsOver(app, environment, link));
    EXPECT_EQ(received, QStringList{link});
}

// A fallback folder of that name that is not the user's alone is never used.
TEST_F(SingleInstanceTest, WithoutARuntimeFolderAFolderOthersCanEnterIsNotUsed) {
    qunsetenv("XDG_RUNTIME_DIR");
    const testsupport::ScopedTempPath temporary;
    const QString folder = temporary.path() + QStringLiteral("/veltrane-") + QString::number(::getuid());
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    EXPECT_FALSE(SingleInstance::socketPath());
    QTemporaryDir other;
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QFile::link(other.path(), folder));
    EXPECT_FALSE(SingleInstance::socketPath()) << "a link planted in its place";
}

TEST_F(SingleInstanceTest, MalformedOrOversizedMessagesAreRefusedAndTheAppKeepsListening) {
    const auto path = SingleInstance::socketPath();
    ASSERT_TRUE(path);
    // A connection that stalls is dropped after this long.
    SingleInstance first(*path, 200);
    ASSERT_TRUE(first.listen());
    QStringList received;
    QObject::connect(&first, &SingleInstance::received, [&](const QString& m) { received << m; });

    const struct {
        const char* name;
        QByteArray bytes;
    } rows[] = {
        {"declared size over the limit", framed("x", SingleInstance::maximumMessageBytes + 1)},
        {"huge declared size", framed("x", 0xFFFFFFFFu)},
        {"more bytes than declared", framed("abcdef", 3)},
        {"not UTF-8", framed("\xff\xfe\xfd", 3)},
        {"a header cut short", QByteArray("\x00\x00", 2)},
        {"a body cut short", framed("abc", 10)},
        {"no frame at all", QByteArray("zto-veltrane://pair#abc")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(sendRaw(*path, row.bytes));
    }
    shelltest::settle();
    EXPECT_TRUE(received.isEmpty());

    // Still there for a proper start.
    const QString link = QStringLiteral("zto-veltrane://pair#abc");
    EXPECT_TRUE(sendRaw(*path, framed(link.toUtf8(), link.toUtf8().size())));
    shelltest::settle();
    EXPECT_EQ(received, QStringList{link});
}

TEST_F(SingleInstanceTest, NothingListeningMeansNoInstanceAndALeftoverSocketIsReplaced) {
    const auto path = SingleInstance::socketPath();
    ASSERT_TRUE(path);
    EXPECT_EQ(SingleInstance::handOver(*path, {QStringLiteral("x")}, 500), SingleInstance::HandOver::noInstance);
    {
        SingleInstance gone(*path);
        ASSERT_TRUE(gone.listen());
    }
    // A file left where a crashed run listened.
    QFile leftover(*path);
    if (!leftover.exists()) {
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        leftover.close();
    }
    SingleInstance next(*path);
    EXPECT_TRUE(next.listen());
}

TEST_F(SingleInstanceTest, AFolderOthersCanEnterIsNotUsed) {
    const QString folder = runtime.path() + QStringLiteral("/veltrane");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    EXPECT_FALSE(SingleInstance::socketPath());
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    EXPECT_TRUE(SingleInstance::socketPath());

    // A link planted in place of the folder is refused too.
    QTemporaryDir other;
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QFile::link(other.path(), folder));
    EXPECT_FALSE(SingleInstance::socketPath());
}

} // namespace
