// Damage and recovery, walked as a student meets them: a full disk while editing, a disk that
// writes wrong bytes without saying so, a saved file damaged while the app was closed, and a
// file from a newer version. At each the window says what happened and what to do, nothing
// that was saved is lost, and the app goes on.

#include "JourneyFixture.h"

#include "Common/Files.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Store/ZaveDocument.h"

#include <cerrno>

using namespace journey;
using common::files::FileCall;
using common::files::InjectedFaults;
using StorageState = ZaveSession::StorageState;

namespace {

// Takes one saved file through failing disks, damage and a newer format, each step starting from
// what the last one left on disk. The test compares two views throughout: the raw bytes of
// zave.json, and the state and messages of the running app. Disk faults last as long as the
// InjectedFaults object that brings them, so resetting it is how the disk becomes well again. The
// file is changed by hand only after the app has quit, and a new AppRun then has to cope with it.
class RecoveryJourney : public Journey {
protected:
    QString savedPath() const { return data + QStringLiteral("/Veltrane/zave.json"); }
    QByteArray saved() const {
        // A file that cannot be opened gives empty bytes, the same as an empty file.
        QFile f(savedPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeSaved(const QByteArray& bytes) const {
        // The file is truncated, so a shorter text leaves no old tail behind. It is closed when f
        // goes out of scope, which puts the bytes in place before the next read.
        QFile f(savedPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    bool storage(StorageState state) const {
        return shelltest::waitUntil([&] { return run->session().storageState() == state; });
    }
    // The groove every step checks for: kick on one, snare on two.
    bool holdsTheBackbeat() const {
        const ZaveSession& s = run->session();
        // Tick 960 is beat two: the test paints it by clicking grid.Snare.1.0, beat 1 when counted
        // from 0.
        return s.articulation(DrumLane::kick, 0) == ZaveArticulation::normal &&
               s.articulation(DrumLane::snare, 960) == ZaveArticulation::normal;
    }
};

TEST_F(RecoveryJourney, NothingSavedIsLostAndTheAppGoesOn) {
    {
        Step step(*this, "a groove painted and saved");
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("destination.Rhythm")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("rhythm.newPattern")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("rhythm.newPattern.confirm")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("grid.Kick.0.0")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("grid.Snare.1.0")));
        ASSERT_TRUE(holdsTheBackbeat());
        ASSERT_TRUE(finishSaving());
        EXPECT_EQ(run->session().storageState(), StorageState::saved);
    }
    {
        Step step(*this, "the disk fills: the rail says so and Retry saves once there is room");
        // The returned number is the error that the file call fails with, and 0 lets it through.
        // The folder is copied into the lambda, and only paths under it are affected, so other
        // files can still be written.
        auto full = std::make_unique<InjectedFaults>([folder = data](FileCall call, const QString& path) {
            const bool writes = call == FileCall::open || call == FileCall::write || call == FileCall::rename;
            // The && binds before the ?:, so both conditions together choose ENOSPC.
            return writes && path.startsWith(folder) ? ENOSPC : 0;
        });
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("grid.Kick.2.0")));
        // This is true even though the save failed: it tells that saving came to an end, not that
        // it worked. The outcome has to be read from the storage state.
        ASSERT_TRUE(finishSaving());
        ASSERT_TRUE(storage(StorageState::failed));
        EXPECT_TRUE(shows(QStringLiteral("transport.saveAttention")));
        // Room has to come back before Retry is clicked, or the new attempt would meet the same
        // error.
        full.reset();
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("transport.saveRetry")));
        ASSERT_TRUE(storage(StorageState::saved));
        EXPECT_FALSE(shows(QStringLiteral("transport.saveAttention")));
        EXPECT_EQ(ZaveDocument::decoded(saved()).workspace.timeline, run->session().timeline());
    }
    QByteArray good;
    {
        Step step(*this, "a disk that writes wrong bytes: the save is refused and the saved file stays whole");
        good = saved();
        auto flipping = std::make_unique<InjectedFaults>(
            [](FileCall, const QString&) { return 0; },
            [](const QString& path, qint64, QByteArray& bytes) {
                // One bit of the middle byte is flipped, so an 'a' (0x61) there becomes 'A'
                // (0x41). The length stays the same, so a comparison of sizes would not notice.
                // The test for empty bytes keeps the index in range.
                if (path.contains(QStringLiteral("zave")) && !bytes.isEmpty())
                    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x20);
            });
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("grid.Snare.3.0")));
        ASSERT_TRUE(finishSaving());
        EXPECT_NE(run->session().storageState(), StorageState::saved) << "a save read back wrong is not called saved";
        EXPECT_TRUE(shows(QStringLiteral("transport.saveAttention")));
        flipping.reset();
        EXPECT_NO_THROW(ZaveDocument::decoded(saved())) << "what is on disk still reads";
        ASSERT_NO_FATAL_FAILURE(quit());
        EXPECT_TRUE(ZaveDocument::decoded(saved()).workspace.timeline.events.size() >= 3)
            << "quitting saved the last edit once the disk was well again";
    }
    {
        Step step(*this, "the saved file damaged while the app was closed: restore the previous save");
        // Only the first 40 bytes are kept, so the document breaks off early and cannot be read
        // whole.
        ASSERT_NO_FATAL_FAILURE(writeSaved(saved().left(40)));
        const QByteArray damaged = saved();
        // The run is built directly, because the storage page comes up first here. The shell is
        // waited for only after the restore is confirmed.
        run = std::make_unique<AppRun>(data, [this] { ++quits; }, true, std::function<void(QQmlEngine&)>{}, true);
        ASSERT_TRUE(storage(StorageState::recoveryRequired));
        EXPECT_TRUE(shows(QStringLiteral("storagePage")));
        EXPECT_EQ(text(QStringLiteral("storage.status")), QStringLiteral("Saved music needs attention"));
        EXPECT_FALSE(text(QStringLiteral("storage.message")).isEmpty());
        // The previous save is looked for after the damage is found (late on a busy machine).
        ASSERT_TRUE(shelltest::waitUntil([&] { return shows(QStringLiteral("storage.restore")); })) << shown().toStdString();
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("storage.restore")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("storage.restore.confirm")));
        ASSERT_TRUE(run->waitForShell());
        // The two hits were painted before the first save, so an older save holds them as well.
        EXPECT_TRUE(holdsTheBackbeat()) << "the previous save brought the groove back";
        EXPECT_NE(saved(), damaged);
        ASSERT_NO_FATAL_FAILURE(quit());
    }
    {
        Step step(*this, "music from a newer version: the window says to update and the file is never written");
        ZaveDocument newer = ZaveDocument::decoded(saved());
        // Just the version number is raised and the rest is written by the app's own encoder, so
        // the number alone has to stop the file from being loaded.
        newer.schemaVersion = ZaveDocument::currentSchemaVersion + 1;
        ASSERT_NO_FATAL_FAILURE(writeSaved(newer.encoded()));
        const QByteArray bytes = saved();
        run = std::make_unique<AppRun>(data, [this] { ++quits; }, true, std::function<void(QQmlEngine&)>{}, true);
        // Damage leads to the same state, so it is the message that tells the two cases apart.
        ASSERT_TRUE(storage(StorageState::recoveryRequired));
        EXPECT_TRUE(text(QStringLiteral("storage.message")).contains(QStringLiteral("Update Veltrane")))
            << text(QStringLiteral("storage.message")).toStdString();
        // Going to the background and quitting are both moments when an app may save. The test
        // goes through both before it compares the file byte for byte.
        run->app->sceneStateChanged(Qt::ApplicationInactive);
        testsupport::await(run->app->quit());
        settle();
        EXPECT_EQ(saved(), bytes);
    }
    run->reportWarnings();
}

} // namespace
