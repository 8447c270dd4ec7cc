// The debounced, revision-checked save and the start-up load and recovery, on a temporary
// data folder and virtual time.

#include "SessionFixture.h"

#include "Common/Files.h"
#include "Common/UuidText.h"

#include <algorithm>

using namespace sessiontest;
using namespace std::chrono_literals;

namespace {

class Persistence : public SessionTest {};

TEST_F(Persistence, FirstStartCreatesTheDocumentFromTheStateOnScreen) {
    start();
    std::vector<StorageState> states{session->storageState()};
    QObject::connect(session.get(), &ZaveSession::storageStateChanged,
                     [&] { states.push_back(session->storageState()); });
    testsupport::await(session->loadSavedMusic());

    EXPECT_EQ(states, (std::vector{StorageState::loading, StorageState::saved, StorageState::saving,
                                   StorageState::saved}));
    EXPECT_TRUE(session->didLoad());
    EXPECT_FALSE(session->hasRecoverableBackup());
    const ZaveDocument saved = savedDocument();
    EXPECT_EQ(saved.id, session->documentID());
    EXPECT_EQ(saved.workspace.timeline, ZaveFixture::timeline());
    EXPECT_EQ(saved.workspace.chordTonePitchClasses, (std::set<qint64>{0, 4, 7}));
    ASSERT_EQ(saved.lessonDrafts.size(), 1u);
    EXPECT_EQ(saved.activeLessonID, saved.lessonDrafts.front().id);
}

TEST_F(Persistence, NothingIsSavedBeforeTheFirstLoad) {
    start();
    editTempo(120); // shown, never saved
    const ZaveComposition composition = session->composition();
    session->editComposition([](ZaveComposition& c) { c.harmony.keyPc = 5; }); // refused until loaded
    session->setSavedSetups({ZaveSavedSetup{}});
    testsupport::await(session->saveNow());
    advance(1s);
    EXPECT_EQ(session->core().transport.tempoBPM, 120);
    EXPECT_EQ(session->composition(), composition);
    EXPECT_EQ(session->storageState(), StorageState::loading);
    EXPECT_EQ(session->revision(), 0u);
    EXPECT_FALSE(exists(QStringLiteral("zave.json")));
}

TEST_F(Persistence, EditsCoalesceIntoOneSaveAfterTheDebounce) {
    startAndLoad();
    const QByteArray first = savedBytes();
    const quint64 before = session->revision();

    editTempo(100);
    advance(100ms);
    editTempo(110);
    EXPECT_EQ(session->storageState(), StorageState::saving);
    advance(299ms);
    EXPECT_EQ(savedBytes(), first) << "written before the debounce ran out";

    advance(1ms);
    waitFor([&] { return session->storageState() == StorageState::saved; });
    EXPECT_EQ(session->revision(), before + 2);
    EXPECT_EQ(savedDocument().workspace.tempoBPM, 110);
    // One write: the backup is the document from before the burst, not the tempo-100 state.
    EXPECT_EQ(readFile(QStringLiteral("zave.previous.json")), first);
}

// A timeline edit (a drum hit painted with no groove loaded) is saved after the debounce, like
// any other edit, and not only held on screen.
TEST_F(Persistence, ATimelineEditIsSavedAfterTheDebounce) {
    startAndLoad();
    ASSERT_FALSE(session->groove()) << "the edit goes to the timeline alone";
    const VTMusicalTimeline before = session->timeline();
    const quint64 revision = session->revision();
    session->setArticulation(ZaveArticulation::accent);
    ASSERT_NE(session->timeline(), before) << "the edit was refused";
    EXPECT_EQ(session->storageState(), StorageState::saving) << "the edit scheduled no save";
    finishSaving();
    EXPECT_EQ(session->revision(), revision + 1);
    EXPECT_EQ(savedDocument().workspace.timeline, session->timeline());
}

TEST_F(Persistence, AnEditThatChangesNothingSavesNothing) {
    startAndLoad();
    const quint64 before = session->revision();
    advance(5s); // only the time stamp would differ
    editTempo(92);
    session->setSavedSetups(session->savedSetups());
    EXPECT_EQ(session->storageState(), StorageState::saved);
    EXPECT_EQ(session->revision(), before);
}

TEST_F(Persistence, ToggledBackWithinTheDebounceStillWritesOnce) {
    startAndLoad();
    const quint64 before = session->revision();
    editTempo(100);
    editTempo(92);
    finishSaving();
    EXPECT_EQ(session->revision(), before + 2);
    EXPECT_EQ(savedDocument().workspace.tempoBPM, 92);
}

TEST_F(Persistence, SaveNowSupersedesThePendingDebouncedSave) {
    startAndLoad();
    editTempo(100);
    testsupport::await(session->saveNow());
    EXPECT_EQ(session->storageState(), StorageState::saved);
    const QByteArray written = savedBytes();
    EXPECT_EQ(savedDocument().workspace.tempoBPM, 100);

    advance(1s); // the cancelled debounced save never reaches the store
    EXPECT_EQ(savedBytes(), written);

    // Unchanged state is still written, with a new time stamp.
    testsupport::await(session->saveNow());
    EXPECT_NE(savedBytes(), written);
    EXPECT_EQ(savedDocument().updatedAt, clock.now().addMSecs(-clock.now().time().msec()));
}

// The store is busy while a save waits behind it; meanwhile a burst of edits starts newer
// saves. Only the newest revision ends on disk and only its outcome is shown.
TEST_F(Persistence, ABurstDuringASlowSaveEndsWithTheNewestRevision) {
    startAndLoad();
    std::atomic<bool> release{false};
    auto blocker = store->run([&](ZaveStoreCore&) {
        while (!release)
            std::this_thread::sleep_for(1ms);
    });

    editTempo(100);
    advance(300ms); // the first save is handed to the busy store
    for (double bpm : {110.0, 120.0, 130.0}) {
        editTempo(bpm);
        advance(50ms);
    }
    advance(300ms); // the burst's save queues behind the first
    EXPECT_EQ(session->storageState(), StorageState::saving);

    release = true;
    testsupport::await(std::move(blocker));
    waitFor([&] { return session->storageState() == StorageState::saved; });
    settle();
    EXPECT_EQ(savedDocument().workspace.tempoBPM, 130);
    const quint64 lastSaved = testsupport::await(store->run([](ZaveStoreCore& c) { return c.lastSavedRevision(); }));
    EXPECT_EQ(lastSaved, session->revision());
}

TEST_F(Persistence, AFailureOfAnOlderSaveIsNeverShown) {
    startAndLoad();
    std::atomic<bool> release{false};
    auto blocker = store->run([&](ZaveStoreCore&) {
        while (!release)
            std::this_thread::sleep_for(1ms);
    });
    // A raw write the document cannot hold: its save will fail at the store.
    VTSessionCore core = session->core();
    core.keyboard.octave = 12;
    session->setCore(core);
    advance(300ms);
    editTempo(100); // the edit path also brings the octave back into range
    EXPECT_EQ(session->core().keyboard.octave, 8);
    advance(300ms);

    release = true;
    testsupport::await(std::move(blocker));
    waitFor([&] { return session->storageState() != StorageState::saving; });
    settle();
    EXPECT_EQ(session->storageState(), StorageState::saved);
    EXPECT_FALSE(session->storageMessage());
    EXPECT_EQ(savedDocument().workspace.tempoBPM, 100);
}

TEST_F(Persistence, AFailedSaveShowsTheStoreSentenceAndTheNextEditTriesAgain) {
    startAndLoad();
    VTSessionCore core = session->core();
    core.keyboard.octave = 12; // a raw write past the edit path's clamp
    session->setCore(core);
    finishSaving();
    EXPECT_EQ(session->storageState(), StorageState::failed);
    EXPECT_EQ(session->storageMessage(),
              QStringLiteral("Saved music could not be read: Invalid musical settings. Your files have not been changed."));
    EXPECT_EQ(savedDocument().workspace.keyboardOctave, 4);

    editTempo(100);
    finishSaving();
    EXPECT_EQ(session->storageState(), StorageState::saved);
    EXPECT_EQ(savedDocument().workspace.keyboardOctave, 8);
}

TEST_F(Persistence, ANormalStartWritesNothingUntilSomethingChanges) {
    writeSaved(documenttest::richDocument());
    const QByteArray original = savedBytes();
    startAndLoad();
    EXPECT_EQ(session->storageState(), StorageState::saved);
    ASSERT_TRUE(session->lastScheduledDocument());
    ZaveDocument expected = session->snapshot();
    expected.updatedAt = session->lastScheduledDocument()->updatedAt;
    EXPECT_EQ(*session->lastScheduledDocument(), expected);
    advance(2s);
    EXPECT_EQ(savedBytes(), original);

    session->saveSetup(QStringLiteral("Mine"));
    finishSaving();
    EXPECT_EQ(savedDocument().savedSetups.size(), 2u);
}

TEST_F(Persistence, TheActiveImportedKitIsPreparedAfterTheLoad) {
    startAndLoad();
    EXPECT_FALSE(session->kitMessage()) << "no kit selected, none prepared";

    session.reset();
    store.reset();
    writeSaved(documenttest::richDocument());
    startAndLoad();
    ASSERT_TRUE(session->activeDrumKitID());
    // The kit's original is not in the store: its preparation says so, and the kit stays the
    // choice the document holds while the built-in sound plays.
    waitFor([&] { return !session->isPreparingKit(); });
    EXPECT_EQ(session->kitMessage(),
              QStringLiteral("Kit unavailable · The original file is missing. Your other music has not been changed."));
    EXPECT_EQ(session->activeDrumKitID(), documenttest::ids::kit);
}

TEST_F(Persistence, LoadingTwiceDoesNothingTheSecondTime) {
    startAndLoad();
    int changes = 0;
    QObject::connect(session.get(), &ZaveSession::storageStateChanged, [&] { ++changes; });
    testsupport::await(session->loadSavedMusic());
    EXPECT_EQ(changes, 0);
}

TEST_F(Persistence, QuittingWritesThePendingEditAtOnce) {
    startAndLoad();
    editTempo(140);
    testsupport::await(session->prepareToQuit());
    EXPECT_EQ(savedDocument().workspace.tempoBPM, 140);
}

// ---- A damaged saved document ----

class DamagedDocument : public SessionTest {
protected:
    void SetUp() override {
        good = documenttest::richDocument();
        good.workspace.tempoBPM = 77;
        writeSaved(good, QStringLiteral("zave.previous.json"));
        writeSaved(documenttest::richDocument());
        damaged = savedBytes();
        damaged.chop(damaged.size() / 2);
        common::files::writeAtomically(path(QStringLiteral("zave.json")), damaged);
    }
    ZaveDocument good;
    QByteArray damaged;
};

TEST_F(DamagedDocument, LeavesTheSessionUnloadedAndTheFileUntouched) {
    startAndLoad();
    EXPECT_EQ(session->storageState(), StorageState::recoveryRequired);
    EXPECT_FALSE(session->didLoad());
    EXPECT_TRUE(session->hasRecoverableBackup());
    ASSERT_TRUE(session->storageMessage());
    EXPECT_TRUE(session->storageMessage()->startsWith(QStringLiteral("Saved music could not be opened. No files were replaced.")))
        << session->storageMessage()->toStdString();
    EXPECT_EQ(session->timeline(), ZaveFixture::timeline()) << "the fixture state stays on screen";

    // Edits are never saved over the damaged file.
    session->setSavedSetups({ZaveSavedSetup{}});
    session->saveSetup(QStringLiteral("Kept"));
    testsupport::await(session->saveNow());
    advance(2s);
    EXPECT_EQ(session->storageState(), StorageState::recoveryRequired);
    EXPECT_EQ(savedBytes(), damaged);
}

TEST_F(DamagedDocument, RecoversFromThePreviousSave) {
    startAndLoad();
    testsupport::await(session->recoverPreviousSave());
    settle();
    EXPECT_EQ(session->storageState(), StorageState::saved);
    EXPECT_FALSE(session->storageMessage());
    EXPECT_TRUE(session->didLoad());
    EXPECT_EQ(session->core().transport.tempoBPM, 77);
    EXPECT_EQ(savedDocument().workspace.tempoBPM, 77);
    // The damaged file was kept aside for recovery.
    const QStringList kept = QDir(path(QStringLiteral("Recoveries"))).entryList(QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readFile(QStringLiteral("Recoveries/") + kept.front()), damaged);

    editTempo(90);
    finishSaving();
    EXPECT_EQ(savedDocument().workspace.tempoBPM, 90);
}

// A restore ends as a load does: what the earlier run left unfinished is finished only then
// (never while the damaged file stands), and the restored active kit is prepared.
TEST_F(DamagedDocument, RestoringThePreviousSaveFinishesTheEarlierRunsImports) {
    // An earlier run kept an original and stopped before any save listed it.
    const QByteArray previous = readFile(QStringLiteral("zave.previous.json"));
    QFile::remove(path(QStringLiteral("zave.json")));
    QFile::remove(path(QStringLiteral("zave.previous.json")));
    const QString picked = writeOutside(QStringLiteral("late.json"), "original late");
    ZaveAsset asset;
    {
        ZaveStoreCore earlier(root());
        earlier.load();
        asset = earlier.importFile(picked, ZaveAssetKind::pwaPayload);
    }
    common::files::writeAtomically(path(QStringLiteral("zave.previous.json")), previous);
    common::files::writeAtomically(path(QStringLiteral("zave.json")), damaged);
    const QString journal = QStringLiteral("FileImports/") + common::uuids::lower(asset.id) + QStringLiteral(".json");

    startAndLoad();
    ASSERT_EQ(session->storageState(), StorageState::recoveryRequired);
    EXPECT_TRUE(exists(journal)) << "nothing is recovered while the damaged file stands";
    EXPECT_TRUE(std::none_of(session->assets().begin(), session->assets().end(),
                             [&](const ZaveAsset& a) { return a.id == asset.id; }));
    EXPECT_FALSE(session->kitMessage());

    testsupport::await(session->recoverPreviousSave());
    settle();
    ASSERT_EQ(session->storageState(), StorageState::saved);
    EXPECT_FALSE(exists(journal));
    const ZaveDocument saved = savedDocument();
    EXPECT_EQ(saved.workspace.tempoBPM, 77);
    EXPECT_EQ(std::count_if(saved.assets.begin(), saved.assets.end(), [&](const ZaveAsset& a) { return a.id == asset.id; }), 1);
    const auto record = std::find_if(saved.imports.begin(), saved.imports.end(),
                                     [&](const ZaveImportRecord& r) { return r.originalAssetID == asset.id; });
    ASSERT_NE(record, saved.imports.end());
    EXPECT_EQ(record->conversionState, QStringLiteral("Recovered original · conversion not attempted"));

    // The restored active kit is prepared; its original is not in this store, which it says.
    waitFor([&] { return !session->isPreparingKit(); });
    EXPECT_EQ(session->activeDrumKitID(), documenttest::ids::kit);
    EXPECT_EQ(session->kitMessage(),
              QStringLiteral("Kit unavailable · The original file is missing. Your other music has not been changed."));
}

// The restored file already is the saved document: as after a normal start, later edits are
// compared with the state just restored, an edit that leaves it as it is writes nothing, and a
// real change is saved.
TEST_F(DamagedDocument, AfterARestoreOnlyARealChangeIsSaved) {
    startAndLoad();
    testsupport::await(session->recoverPreviousSave());
    settle();
    ASSERT_EQ(session->storageState(), StorageState::saved);
    ASSERT_TRUE(session->lastScheduledDocument());
    ZaveDocument expected = session->snapshot();
    expected.updatedAt = session->lastScheduledDocument()->updatedAt;
    EXPECT_EQ(*session->lastScheduledDocument(), expected);

    const QByteArray restored = savedBytes();
    const quint64 before = session->revision();
    advance(5s); // only the time stamp would differ
    editTempo(77);
    session->setSavedSetups(session->savedSetups());
    EXPECT_EQ(session->storageState(), StorageState::saved);
    EXPECT_EQ(session->revision(), before);
    advance(1s);
    EXPECT_EQ(savedBytes(), restored);

    editTempo(90);
    finishSaving();
    EXPECT_EQ(savedDocument().workspace.tempoBPM, 90);
}

TEST_F(DamagedDocument, WithoutAPreviousSaveThereIsNothingToRecover) {
    QFile::remove(path(QStringLiteral("zave.previous.json")));
    startAndLoad();
    EXPECT_EQ(session->storageState(), StorageState::recoveryRequired);
    EXPECT_FALSE(session->hasRecoverableBackup());
    const std::optional<QString> message = session->storageMessage();
    testsupport::await(session->recoverPreviousSave());
    EXPECT_EQ(session->storageState(), StorageState::recoveryRequired);
    EXPECT_EQ(session->storageMessage(), message) << "nothing was tried";
    EXPECT_EQ(savedBytes(), damaged);
}

// A file of a newer version is not damaged: an empty start is refused without a word and
// without touching it, and the page keeps telling what is wrong.
TEST_F(Persistence, AnEmptyStartIsRefusedUnlessTheFileIsDamaged) {
    writeSaved(documenttest::richDocument());
    QByteArray newer = savedBytes();
    newer.replace("\"schemaVersion\":1", "\"schemaVersion\":2");
    common::files::writeAtomically(path(QStringLiteral("zave.json")), newer);
    startAndLoad();
    ASSERT_EQ(session->storageState(), StorageState::recoveryRequired);
    EXPECT_FALSE(session->documentDamaged());
    const std::optional<QString> message = session->storageMessage();
    ASSERT_TRUE(message);

    testsupport::await(session->startWithEmptyMusic());
    settle();
    EXPECT_EQ(session->storageState(), StorageState::recoveryRequired);
    EXPECT_EQ(session->storageMessage(), message);
    EXPECT_FALSE(session->didLoad());
    EXPECT_EQ(savedBytes(), newer);
    EXPECT_FALSE(exists(QStringLiteral("Recoveries")));
}

class InvalidDocument : public SessionTest {};

TEST_F(InvalidDocument, IsRefusedWithItsReasonAndNothingWritten) {
    ZaveDocument d = documenttest::richDocument();
    d.tasks.push_back(d.tasks.front()); // a duplicate task id
    writeSaved(d);
    const QByteArray original = savedBytes();
    startAndLoad();
    EXPECT_EQ(session->storageState(), StorageState::recoveryRequired);
    ASSERT_TRUE(session->storageMessage());
    EXPECT_TRUE(session->storageMessage()->startsWith(QStringLiteral("Saved music could not be read: ")))
        << session->storageMessage()->toStdString();
    EXPECT_EQ(savedBytes(), original);
}

} // namespace
