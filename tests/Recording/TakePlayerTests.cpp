// The take player on the null output and virtual time: to the end of a take, replaced while
// it plays, a take that will not play, the audio session while a teacher lesson records, and
// the device events that stop it. Also reading a take's length back.

#include "RecorderFixture.h"

#include "Veltrane/Model/ZaveStoreError.h"
#include "Veltrane/Recording/ZaveRecordingPlayer.h"

#include <QSignalSpy>

using namespace recordertest;

namespace {

// A file player that plays nothing and reports only when the test says.
class QuietPlayer final : public platform::FilePlayer {
public:
    bool prepareToPlay() override { return true; }
    // Assigns and then returns the new value, so starting always succeeds.
    bool play() override { return playing = true; }
    // Emits nothing, so the player under test hears of an end only through reportEnd.
    void stop() override { playing = false; }
    bool isPlaying() const override { return playing; }
    // Leaves playing as it is. The flag therefore tells whether the player under test called play
    // or stop, not whether an end was reported.
    void reportEnd() { emit finished(true); }
    bool playing = false;
};

class TakePlayer : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir.path() + QLatin1Char('/') + QLatin1String(name); }

    // Writes a one-channel file of a constant level. The length is rounded to whole frames: 0.5
    // seconds become 22050 at 44100 a second. The CaptureFile is destroyed on return, so callers
    // get the path of a file that nobody is still writing.
    QString take(const char* name, double seconds) {
        platform::CaptureFile file(path(name), {});
        // The null output runs at 48000, so these takes are played at a rate that is not their
        // own.
        file.beginInput(44100);
        std::vector<float> tone(static_cast<size_t>(std::lround(seconds * 44100)), 0.1f);
        const float* p[] = {tone.data()};
        EXPECT_TRUE(file.push(p, 1, std::uint32_t(tone.size())));
        return path(name);
    }

    QTemporaryDir dir;
    common::VirtualClock clock;
    // The declaration order matters: the session uses the clock and the player uses the session,
    // and members are destroyed in reverse, so each goes before what it uses.
    platform::AudioSession session{std::make_unique<platform::NullAudioBackend>(48000, clock), clock};
    bool teacherRecording = false;
    // The callback reads the flag when it is called, so a test can set teacherRecording after the
    // player has been built.
    ZaveRecordingPlayer player{&session, [this] { return teacherRecording; }};
};

TEST_F(TakePlayer, PlaysATakeToItsEndAndThenNothingPlays) {
    player.play(take("take.caf", 1.0), testsupport::uuid(1));
    EXPECT_EQ(player.playingID(), testsupport::uuid(1));
    EXPECT_EQ(player.message(), std::nullopt);
    EXPECT_EQ(session.category(), platform::AudioSession::Category::playback);
    EXPECT_TRUE(session.isActive());
    // 800 of the take's 1000 ms have passed, so it must still be playing. The 400 ms further down
    // bring the total to 1200, past the end.
    clock.advance(800ms);
    // Delivers an end that was reported too early. Without it the next check could pass while such
    // an end was still waiting in the queue.
    QCoreApplication::processEvents();
    EXPECT_EQ(player.playingID(), testsupport::uuid(1));
    clock.advance(400ms);
    // The end reaches the player through the event loop, so moving the clock alone does not clear
    // playingID.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !player.playingID(); }));
    EXPECT_EQ(player.message(), std::nullopt);
    EXPECT_FALSE(session.isActive()) << "the audio session is given back";
}

TEST_F(TakePlayer, ASecondTakeReplacesTheFirstWhoseLateEndChangesNothing) {
    std::vector<QuietPlayer*> made;
    // The factory ignores the path, so first.caf and second.caf need not exist.
    ZaveRecordingPlayer quiet(&session, {}, [&](const QString&) {
        auto p = std::make_unique<QuietPlayer>();
        // A plain pointer for looking in, while ownership goes to the player under test. made[0]
        // is therefore not touched again once the second take has replaced it.
        made.push_back(p.get());
        return std::unique_ptr<platform::FilePlayer>(std::move(p));
    });
    quiet.play(path("first.caf"), testsupport::uuid(1));
    made[0]->reportEnd(); // on its way to the main thread when the second take starts
    quiet.play(path("second.caf"), testsupport::uuid(2));
    EXPECT_EQ(quiet.playingID(), testsupport::uuid(2));
    // This is where the first player's late end would be delivered and, if taken for the second's,
    // would clear playingID.
    QCoreApplication::processEvents();
    EXPECT_EQ(quiet.playingID(), testsupport::uuid(2)) << "the first player's end is not the second's";
    EXPECT_TRUE(made[1]->playing);
    // The counterpart: the current player's end does count, so the check above does not pass
    // merely because ends are ignored.
    made[1]->reportEnd();
    QCoreApplication::processEvents();
    EXPECT_EQ(quiet.playingID(), std::nullopt);
}

TEST_F(TakePlayer, ATakeThatWillNotPlayLeavesTheReasonAndNothingPlaying) {
    QFile garbage(path("garbage.caf"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // The file exists and opens but holds no audio, which gives the format message and not the one
    // for a file that can't be opened.
    garbage.write(QByteArray(3000, 'z'));
    garbage.close();
    const struct {
        const char* file;
        const char* message;
    } rows[] = {
        {"garbage.caf", "The audio file's format is not supported."},
        {"missing.caf", "The audio file could not be opened."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        // A take is already playing when the bad one is asked for, so the checks show that the
        // failure also ends that take and gives the session back.
        player.play(take("earlier.caf", 0.5), testsupport::uuid(1));
        player.play(path(row.file), testsupport::uuid(2));
        EXPECT_EQ(player.playingID(), std::nullopt);
        EXPECT_EQ(player.message(), QString::fromUtf8(row.message));
        EXPECT_FALSE(session.isActive());
        // The next row writes a file of this name again.
        QFile::remove(path("earlier.caf"));
    }
    // The last row left a message behind, so an empty one here shows that it was cleared.
    player.play(take("good.caf", 0.5), testsupport::uuid(3));
    EXPECT_EQ(player.message(), std::nullopt) << "a successful play clears the message";
}

TEST_F(TakePlayer, WhileATeacherLessonRecordsTheAudioSessionIsLeftAlone) {
    teacherRecording = true;
    // Stands in for the lesson, which has set up the session for itself. Playing would otherwise
    // switch the category to playback, and stopping would make the session inactive.
    session.setCategory(platform::AudioSession::Category::playAndRecord);
    session.setActive(true);
    player.play(take("take.caf", 1.0), testsupport::uuid(1));
    EXPECT_EQ(session.category(), platform::AudioSession::Category::playAndRecord);
    player.stop();
    EXPECT_TRUE(session.isActive());
}

TEST_F(TakePlayer, DeviceEventsStopPlaybackWithoutAMessage) {
    using AS = platform::AudioSession;
    const struct {
        const char* name;
        std::function<void()> event;
        bool stops;
    } rows[] = {
        {"headphones unplugged", [&] { session.postRouteChange(AS::RouteChangeReason::oldDeviceUnavailable); }, true},
        {"headphones plugged in", [&] { session.postRouteChange(AS::RouteChangeReason::newDeviceAvailable); }, true},
        {"a route change without a reason", [&] { session.postRouteChange(AS::RouteChangeReason::unknown); }, true},
        {"a category change", [&] { session.postRouteChange(AS::RouteChangeReason::categoryChange); }, false},
        {"an interruption began", [&] { session.postInterruption(AS::InterruptionType::began); }, true},
        {"an interruption ended", [&] { session.postInterruption(AS::InterruptionType::ended); }, false},
        {"the audio service restarted", [&] { session.postMediaServicesReset(); }, true},
    };
    // The clock is not advanced in this test, so the take can't reach its end. If playback stops,
    // the event did it.
    const QString file = take("take.caf", 2.0);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        player.play(file, testsupport::uuid(1));
        row.event();
        // Needed in the rows that must go on playing too: a stop wrongly put in the queue would
        // otherwise come after the check.
        QCoreApplication::processEvents();
        EXPECT_EQ(player.playingID().has_value(), !row.stops);
        EXPECT_EQ(player.message(), std::nullopt);
        player.stop();
    }
}

// ---- Reading a take's length ----

TEST_F(TakePlayer, ATakesLengthIsWhatPlaysAndNothingPlayableIsAnError) {
    // Closed without any input, which leaves a file with a header and no frames.
    platform::CaptureFile(path("header.caf"), {}).close();
    QFile empty(path("empty.caf"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    const QString twoSeconds = take("take.caf", 2.0);
    // The link's target is a good take, so the refusal in the table comes from its being a link
    // and not from the audio.
    ASSERT_TRUE(QFile::link(twoSeconds, path("link.caf")));

    // 88200 frames at 44100 a second are exactly 2.0, so no tolerance is needed.
    EXPECT_DOUBLE_EQ(ZaveRecorder::readDurationNow(twoSeconds), 2.0);
    const struct {
        const char* file;
        const char* failure;
        // Separate from being playable: header.caf has no length to read but still counts as
        // having bytes, while an empty file, an absent one and a link do not.
        bool hasBytes;
    } rows[] = {
        {"header.caf", "No playable audio was captured", true},
        {"empty.caf", "The audio file's format is not supported.", false},
        {"missing.caf", "The audio file could not be opened.", false},
        {"link.caf", "The audio file could not be opened.", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        // The length itself is dropped. outcome hands back the failure's text, which is what the
        // row compares.
        EXPECT_EQ(testsupport::outcome([&] { ZaveRecorder::readDurationNow(path(row.file)); }), QString::fromUtf8(row.failure));
        EXPECT_EQ(ZaveRecorder::hasCapturedBytes(path(row.file)), row.hasBytes);
    }
    EXPECT_TRUE(ZaveRecorder::hasCapturedBytes(twoSeconds));
}

} // namespace
