// What an audio import says when the save that keeps its library does not reach saved: the
// save after registering the original and the save after inspecting it, each failing outright,
// left pending behind a newer save, or meeting a store that needs recovery. Only a save that
// reached saved may say "Audio ready".

#include "SessionAccess.h"
#include "SessionFixture.h"

#include "AudioLibrary/EncodedAudio.h"
#include "Common/Files.h"

#include <atomic>
#include <cerrno>

using namespace sessiontest;
using namespace std::chrono_literals;

namespace {

enum class SaveStep { registering, inspecting };
enum class SaveEnd { failed, pending, recoveryRequired };

struct StatusRow {
    SaveStep step;
    SaveEnd end;
    const char* message;
    bool inspected; // the facts reached the library in memory
};

void PrintTo(const StatusRow& r, std::ostream* os) {
    static const char* steps[] = {"registering", "inspecting"};
    static const char* ends[] = {"failed", "pending", "recoveryRequired"};
    *os << steps[int(r.step)] << " save " << ends[int(r.end)];
}

class ImportSaveStatus : public SessionTest, public ::testing::WithParamInterface<StatusRow> {
protected:
    void SetUp() override { startAndLoad(); }
    ~ImportSaveStatus() override { QObject::disconnect(watch); }

    std::atomic<bool> failWrites{false};
    common::files::InjectedFaults faults{[this](common::files::FileCall call, const QString& p) {
        return failWrites && call == common::files::FileCall::rename && p.endsWith(QStringLiteral("zave.json")) ? EIO : 0;
    }};
    QMetaObject::Connection watch;
};

const StatusRow statusRows[] = {
    {SaveStep::registering, SaveEnd::failed, "Original preserved · library save needs retry", false},
    {SaveStep::registering, SaveEnd::pending, "Original preserved · library save needs retry", false},
    {SaveStep::registering, SaveEnd::recoveryRequired, "Original preserved · library save needs retry", false},
    {SaveStep::inspecting, SaveEnd::failed, "Original preserved · library save needs retry", true},
    {SaveStep::inspecting, SaveEnd::pending, "Original preserved · library save needs retry", true},
    {SaveStep::inspecting, SaveEnd::recoveryRequired, "Original preserved · library save needs retry", true},
};

TEST_P(ImportSaveStatus, OnlyASaveThatReachedSavedSaysReady) {
    const StatusRow row = GetParam();
    const long frames = 4000;
    const QString song = writeOutside(QStringLiteral("song.wav"),
                                      encodedaudio::floatWav(1, 8000, frames, std::vector<float>(size_t(frames), 0.25f)));

    // The library changes once when the original is registered and once when its facts arrive;
    // the chosen step's save is disturbed right as it is asked for.
    watch = QObject::connect(session.get(), &ZaveSession::audioLibraryChanged, [&] {
        const auto& items = session->audioLibrary().items;
        if (items.size() != 1 || bool(items[0].info) != (row.step == SaveStep::inspecting))
            return;
        if (row.end == SaveEnd::failed)
            failWrites = true;
        else if (row.end == SaveEnd::recoveryRequired)
            ZaveSessionAccess::requireRecovery(*session);
        else
            // A newer change just after the step's save was asked for: that save no longer
            // decides the state, and the newer one waits for its delay.
            QMetaObject::invokeMethod(session.get(), [&] { editTempo(session->core().transport.tempoBPM + 1); },
                                      Qt::QueuedConnection);
    });

    session->importAudio({song});
    waitFor([&] { return !session->isImportingAudio(); });
    settle();
    failWrites = false;
    EXPECT_NE(session->storageState(), StorageState::saved);
    EXPECT_EQ(session->audioImportMessage().value_or(QString()), QString::fromUtf8(row.message));
    ASSERT_EQ(session->audioLibrary().items.size(), 1u) << "the original is kept in memory";
    EXPECT_EQ(bool(session->audioLibrary().items[0].info), row.inspected);
}

INSTANTIATE_TEST_SUITE_P(EachWayTheSaveFallsShort, ImportSaveStatus, ::testing::ValuesIn(statusRows));

// The same steps with every save reaching saved: the one case that says ready.
class ImportSaveReady : public SessionTest {};

TEST_F(ImportSaveReady, ASavedLibrarySaysReady) {
    startAndLoad();
    const long frames = 4000;
    const QString song = writeOutside(QStringLiteral("song.wav"),
                                      encodedaudio::floatWav(1, 8000, frames, std::vector<float>(size_t(frames), 0.25f)));
    session->importAudio({song});
    waitFor([&] { return !session->isImportingAudio(); });
    settle();
    EXPECT_EQ(session->storageState(), StorageState::saved);
    EXPECT_EQ(session->audioImportMessage().value_or(QString()), QStringLiteral("Audio ready · original preserved"));
}

} // namespace
