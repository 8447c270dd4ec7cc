// The file player on the null output and virtual time: to the end of a take, a file that is
// not audio, and one whose data breaks off mid-frame.

#include "support/TestSupport.h"

#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Platform/CaptureFile.h"
#include "Veltrane/Platform/FilePlayer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

using namespace std::chrono_literals;

namespace {

class FilePlayers : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir.path() + QLatin1Char('/') + QLatin1String(name); }

    // A mono 16-bit take of `seconds` of a quiet tone; left unclosed (as a killed process
    // leaves it) when `copyOpenAs` names a copy to make before closing.
    QString take(const char* name, double seconds, const char* copyOpenAs = nullptr) {
        platform::CaptureFile file(path(name), {});
        file.beginInput(44100);
        std::vector<float> tone(static_cast<size_t>(std::lround(seconds * 44100)));
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = float(0.2 * std::sin(double(i) * 0.05));
        const float* p[] = {tone.data()};
        EXPECT_TRUE(file.push(p, 1, std::uint32_t(tone.size())));
        file.drain();
        if (copyOpenAs) {
            EXPECT_TRUE(QFile::copy(path(name), path(copyOpenAs)));
        }
        return path(copyOpenAs ? copyOpenAs : name);
    }

    // The player's thread reports; its signal crosses to this one.
    static void waitFor(QSignalSpy& spy) { testsupport::waitUntil([&] { return !spy.isEmpty(); }); }

    QTemporaryDir dir;
    common::VirtualClock clock;
    platform::AudioSession session{std::make_unique<platform::NullAudioBackend>(48000, clock), clock};
};

TEST_F(FilePlayers, PlaysATakeToItsEndAndSaysSo) {
    auto player = platform::FilePlayer::make(session, take("take.caf", 1.0));
    QSignalSpy finished(player.get(), &platform::FilePlayer::finished);
    ASSERT_TRUE(player->prepareToPlay());
    ASSERT_TRUE(player->play());
    clock.advance(900ms);
    QCoreApplication::processEvents();
    EXPECT_TRUE(finished.isEmpty()) << "still playing";
    EXPECT_TRUE(player->isPlaying());
    clock.advance(200ms);
    waitFor(finished);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(FilePlayers, AFileThatIsNotPlayableAudioCannotBeOpened) {
    QFile garbage(path("garbage.caf"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(5000, 'x'));
    garbage.close();
    ASSERT_TRUE(QFile::link(take("take.caf", 0.2), path("link.caf")));
    const struct {
        const char* file;
        const char* message;
    } rows[] = {
        {"garbage.caf", "The audio file's format is not supported."},
        {"missing.caf", "The audio file could not be opened."},
        {"link.caf", "The audio file could not be opened."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        EXPECT_EQ(testsupport::outcome([&] { platform::FilePlayer::make(session, path(row.file)); }),
                  QString::fromUtf8(row.message));
    }
}

TEST_F(FilePlayers, DataThatBreaksOffMidFrameIsADecodingError) {
    // Killed before the header first named a length, with half a sample at the end.
    const QString torn = take("take.caf", 0.5, "torn.caf");
    QFile file(torn);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("x", 1);
    file.close();

    auto player = platform::FilePlayer::make(session, torn);
    QSignalSpy failed(player.get(), &platform::FilePlayer::decodeErrorOccurred);
    QSignalSpy finished(player.get(), &platform::FilePlayer::finished);
    ASSERT_TRUE(player->prepareToPlay()) << "what decodes is played";
    ASSERT_TRUE(player->play());
    clock.advance(1s);
    waitFor(failed);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("The audio file could not be decoded."));
    EXPECT_TRUE(finished.isEmpty());
}

} // namespace
