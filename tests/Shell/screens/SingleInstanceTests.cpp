// One app per data folder: a later start with the same folder hands its link to the running one
// over the user's local socket, one with another folder runs beside it, and whatever else
// arrives on that socket is refused without harm.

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
        m_previousData = qgetenv("VELTRANE_DATA_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        qputenv("VELTRANE_DATA_DIR", QFile::encodeName(dataFolder()));
    }
    ~SingleInstanceTest() override {
        qputenv("XDG_RUNTIME_DIR", m_previous);
        if (m_previousData.isNull())
            qunsetenv("VELTRANE_DATA_DIR");
        else
            qputenv("VELTRANE_DATA_DIR", m_previousData);
    }
    // This process's data folder: the one the app started by a test shares with it.
    QString dataFolder() const { return runtime.path() + QStringLiteral("/data"); }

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
    // once it has handed the link over, and that it said so.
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
        const QString said = QString::fromUtf8(second.readAllStandardError());
        EXPECT_EQ(second.exitCode(), 0) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("already running with the data folder ")
                                  + environment.value(QStringLiteral("VELTRANE_DATA_DIR"))))
            << said.toStdString();
    }

    QTemporaryDir runtime;

private:
    QByteArray m_previous;
    QByteArray m_previousData;
};

TEST_F(SingleInstanceTest, ASecondStartHandsItsLinkToTheRunningAppAndEnds) {
    const QString app = QStringLiteral(VELTRANE_BINARY_DIR "/Veltrane/veltrane");
    if (!QFile::exists(app))
        GTEST_SKIP() << "the app is not built in this tree";
    const auto path = SingleInstance::socketPath();
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, runtime.path() + QStringLiteral("/veltrane/") + SingleInstance::socketName(dataFolder())
                         + QStringLiteral(".socket"));
    SingleInstance first(*path);
    ASSERT_TRUE(first.listen());
    QStringList received;
    QObject::connect(&first, &SingleInstance::received, [&](const QString& m) { received << m; });

    const QString link = QStringLiteral("zto-veltrane://lesson#eyJ0aXRsZSI6IkEifQ");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("VELTRANE_DATA_DIR"), dataFolder());
    ASSERT_NO_FATAL_FAILURE(startSecondThatHandsOver(app, environment, link));
    EXPECT_EQ(received, QStringList{link});
}

// Another data folder is another profile: its app runs beside this one, on a socket of its own,
// and the link it was started with stays with it.
TEST_F(SingleInstanceTest, AStartWithAnotherDataFolderRunsBesideTheRunningApp) {
    const QString app = QStringLiteral(VELTRANE_BINARY_DIR "/Veltrane/veltrane");
    if (!QFile::exists(app))
        GTEST_SKIP() << "the app is not built in this tree";
    const auto path = SingleInstance::socketPath();
    ASSERT_TRUE(path);
    SingleInstance first(*path);
    ASSERT_TRUE(first.listen());
    QStringList received;
    QObject::connect(&first, &SingleInstance::received, [&](const QString& m) { received << m; });

    const QString otherFolder = runtime.path() + QStringLiteral("/other profile");
    const QString otherSocket =
        runtime.path() + QStringLiteral("/veltrane/") + SingleInstance::socketName(otherFolder) + QStringLiteral(".socket");
    ASSERT_NE(otherSocket, *path);
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("VELTRANE_DATA_DIR"), otherFolder);
    second.setProcessEnvironment(environment);
    second.start(app, {QStringLiteral("zto-veltrane://pair#abc")});
    ASSERT_TRUE(second.waitForStarted());
    // It listens for its own profile's later starts.
    const bool listens = waitUntil([&] {
        return second.state() == QProcess::NotRunning
               || SingleInstance::handOver(otherSocket, {QString()}, 500) == SingleInstance::HandOver::delivered;
    });
    const bool running = second.state() == QProcess::Running;
    second.kill();
    second.waitForFinished();
    EXPECT_TRUE(listens && running) << second.readAllStandardError().toStdString();
    EXPECT_TRUE(received.isEmpty()) << "nothing reached the other profile's app";
}

// The same folder, however it is written or reached, has one socket; other folders have others.
TEST_F(SingleInstanceTest, EachDataFolderHasOneSocketName) {
    const QString folder = runtime.path() + QStringLiteral("/data");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::link(folder, runtime.path() + QStringLiteral("/linked")));
    const QString name = SingleInstance::socketName(folder);
    for (const QString& same : {folder + QStringLiteral("/"), runtime.path() + QStringLiteral("/x/../data"),
                                runtime.path() + QStringLiteral("/linked")}) {
        SCOPED_TRACE(same.toStdString());
        EXPECT_EQ(SingleInstance::socketName(same), name);
    }
    // A folder not made yet is named as it will be once it is there.
    const QString later = runtime.path() + QStringLiteral("/linked/not yet/made");
    const QString before = SingleInstance::socketName(later);
    EXPECT_EQ(before, SingleInstance::socketName(folder + QStringLiteral("/not yet/made")));
    ASSERT_TRUE(QDir().mkpath(later));
    EXPECT_EQ(SingleInstance::socketName(later), before);
    for (const QString& other : {runtime.path() + QStringLiteral("/data2"), runtime.path(), QStringLiteral("/")}) {
        SCOPED_TRACE(other.toStdString());
        EXPECT_NE(SingleInstance::socketName(other), name);
    }
    qputenv("VELTRANE_DATA_DIR", QFile::encodeName(runtime.path() + QStringLiteral("/linked")));
    EXPECT_EQ(SingleInstance::socketPath(), runtime.path() + QStringLiteral("/veltrane/") + name + QStringLiteral(".socket"));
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
    EXPECT_EQ(*path, folder + QLatin1Char('/') + SingleInstance::socketName(dataFolder()) + QStringLiteral(".socket"));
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
    environment.insert(QStringLiteral("VELTRANE_DATA_DIR"), dataFolder());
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
