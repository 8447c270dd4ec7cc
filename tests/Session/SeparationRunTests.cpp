// A four-stem separation run through the session with the tests' own mask model: the stems
// are rendered, taken in by the store, merged into the library as one project and saved, and
// the journal is dropped only after the save; a cancelled run adds nothing; a run whose save
// failed is finished, once, at the next start; left-over working folders go at start-up.

#include "SessionAccess.h"
#include "SessionFixture.h"

#include "AudioLibrary/EncodedAudio.h"
#include "Common/Files.h"
#include "Common/UuidText.h"
#include "Stems/TestMaskModel.h"

#include <QDir>
#include <QFileInfo>
#include <QSemaphore>

#include <cmath>
#include <numbers>

using namespace sessiontest;
namespace files = common::files;

namespace {

// A tone with a click every quarter second, 44.1 kHz stereo.
QByteArray songWav(double seconds) {
    // The product is cut to whole frames: 2 seconds give 88200, the length the tests later expect
    // of each stem.
    const long frames = long(seconds * 44100);
    std::vector<float> x(size_t(2 * frames));
    for (long j = 0; j < frames; ++j) {
        float v = float(0.3 * std::sin(2 * std::numbers::pi * 440 * double(j) / 44100));
        // 11025 frames are a quarter second, and 5512 puts the first click half way into one, so a
        // 2-second song has eight clicks and none on its first or last frame. The 440 Hz tone
        // makes exactly 110 cycles between clicks, so each click meets it at the same phase.
        if (j % 11025 == 5512)
            v += 0.8f;
        // Samples are interleaved, left then right, with the same value in both, which is why the
        // buffer has two floats per frame.
        x[size_t(2 * j)] = x[size_t(2 * j + 1)] = v;
    }
    return encodedaudio::floatWav(2, 44100, frames, x);
}

// Fixture for runs on a session whose separator uses `runtime` as its model. Tests either let a
// run go through with separateAudio and waitForTheRun, or hold it inside the model with
// separateHeldAtTheModel, act on the session meanwhile, and then release `modelGoesOn` so that it
// can end.
class SeparationRun : public SessionTest {
protected:
    void SetUp() override {
        // Only the folder is made, with nothing put in it; what gets loaded comes from `runtime`.
        QDir().mkpath(modelFolder());
        startWithModel();
        testsupport::await(session->loadSavedMusic());
        settle();
        // Telling that the model is usable loads it once; the counts below are of the runs.
        ASSERT_TRUE(session->separationAvailable());
        runtime.loads = 0;
    }
    QString modelFolder() const { return tmp.path() + QStringLiteral("/Resources/Model.mlmodelc"); }

    void startWithModel() {
        SessionEngines engines;
        // The separator is given the address of the fixture's runtime, not a copy, so every
        // session started here shares one load counter and one `configure` hook. A test that
        // restarts the session goes on counting from where the last one stopped.
        engines.separator = std::make_unique<ZaveSeparationFiles>(ZaveSeparationFiles::Options{
            &runtime, [this] { return std::optional<QString>(modelFolder()); }, {}});
        start(std::move(engines));
    }

    // Imports and inspects a song; returns its item.
    ZaveAudioItem importSong(double seconds = 2) {
        // The import goes on after importAudio returns, so the library is read only once the
        // importing flag has dropped. The new item is taken from the end of the list, which stays
        // right when earlier songs are already there, and it is returned by value, so later
        // library edits do not change the caller's copy.
        const QString picked = writeOutside(QStringLiteral("song.wav"), songWav(seconds));
        session->importAudio({picked});
        waitFor([&] { return !session->isImportingAudio(); });
        settle();
        const auto& items = session->audioLibrary().items;
        EXPECT_FALSE(items.empty());
        EXPECT_TRUE(items.back().info);
        return items.back();
    }
    // Starts separating the item and returns once the model is about to work on its first
    // block; each block then waits for one release of `modelGoesOn`.
    void separateHeldAtTheModel(const QUuid& id) {
        // The hook has to be in place before separateAudio, so that the model made for this run
        // already carries it.
        runtime.configure = [this](testsupport::TestMaskModel& m) {
            m.beforePredict = [this] {
                // This runs on a thread other than the test's: the model blocks in acquire() while
                // the test goes on. The first semaphore tells the test that the model was reached,
                // the second lets the model continue.
                modelReached.release();
                modelGoesOn.acquire();
            };
        };
        session->separateAudio(id);
        // available() only looks at the permit and does not take it, so the count stays above zero
        // afterwards. A second call in the same test would return without waiting for its own run.
        waitFor([&] { return modelReached.available() > 0; });
    }
    // Permits may be released before they are needed, and spare ones do no harm. Too few leave the
    // model blocked, and then waitForTheRun cannot see the run end.
    QSemaphore modelReached, modelGoesOn;
    // Waits for any ending, whether finished, stopped or failed, so callers check the message to
    // tell which it was. A run held at the model must be released first.
    void waitForTheRun() {
        waitFor([&] { return !session->isSeparatingAudio(); });
        settle();
    }
    // No message reads as an empty string here; tests that need to prove nothing was said compare
    // audioImportMessage() with nullopt instead.
    QString message() const { return session->audioImportMessage().value_or(QString()); }
    // Hidden entries count too, so a left-over dot file would be noticed. A folder that does not
    // exist gives the same empty list as an empty one, so the checks hold either way.
    QStringList entries(const QString& folder) const {
        return QDir(path(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // Reads the stored file from disk through the session's asset list; an id that is not in the
    // list gives empty bytes.
    QByteArray assetBytes(const QUuid& assetID) const {
        for (const ZaveAsset& a : session->assets())
            if (a.id == assetID)
                return readFile(QStringLiteral("Assets/") + a.internalFilename());
        return {};
    }

    testsupport::TestModelRuntime runtime;
};

TEST_F(SeparationRun, AFinishedRunAddsFourRecordingsAndASelectedProject) {
    const ZaveAudioItem song = importSong();
    const QByteArray original = assetBytes(song.assetID);
    std::vector<double> progress;
    QObject::connect(session.get(), &ZaveSession::separationProgressChanged,
                     [&] { progress.push_back(session->separationProgress()); });
    session->separateAudio(song.id);
    // The run is marked before separateAudio returns, so the flag can be checked without waiting.
    EXPECT_TRUE(session->isSeparatingAudio());
    waitForTheRun();

    EXPECT_EQ(message(), QStringLiteral("Four stems ready · original preserved"));
    const ZaveAudioLibrary& library = session->audioLibrary();
    // The song stays first and the four stems follow in the order of `roles`, hence the offset of
    // one below.
    ASSERT_EQ(library.items.size(), 5u);
    const QStringList roles = {"vocals", "drums", "bass", "other"};
    for (int i = 0; i < 4; ++i) {
        const ZaveAudioItem& stem = library.items[size_t(i + 1)];
        EXPECT_EQ(stem.title, QStringLiteral("song.wav · ") + roles[i]);
        ASSERT_TRUE(stem.info);
        // As long as the song: 2 seconds at 44100 frames each.
        EXPECT_EQ(stem.info->frameCount, 88200);
        EXPECT_EQ(stem.info->sampleRate, 44100);
    }
    ASSERT_EQ(library.projects.size(), 1u);
    const ZaveStemProject& project = library.projects[0];
    EXPECT_EQ(project.title, QStringLiteral("song.wav · stems"));
    EXPECT_EQ(project.originalID, song.id);
    EXPECT_EQ(project.mode, ZaveStemProject::Mode::stems);
    ASSERT_EQ(project.tracks.size(), 4u);
    EXPECT_EQ(project.tracks[0].name, QStringLiteral("Vocals"));
    // Track bounds are in seconds: 88200 frames / 44100 = 2.0.
    EXPECT_DOUBLE_EQ(project.tracks[3].sourceEnd, 2.0);
    ASSERT_TRUE(project.generation);
    EXPECT_EQ(project.generation->frameCount, 88200);
    EXPECT_EQ(library.selectedProjectID, project.id);
    EXPECT_EQ(session->presentedTool(), ZaveTool::audioWorkspace);

    // Saved, journal dropped, working folder gone, original untouched.
    const ZaveDocument saved = savedDocument();
    ASSERT_TRUE(saved.audioLibrary);
    EXPECT_EQ(saved.audioLibrary->projects.size(), 1u);
    EXPECT_EQ(entries(QStringLiteral("PendingSeparation")), QStringList());
    EXPECT_EQ(entries(QStringLiteral("SeparationWork")), QStringList());
    EXPECT_EQ(assetBytes(song.assetID), original);
    // The vocals stem holds the tone: a CAF file of real audio.
    const QByteArray vocals = assetBytes(library.items[1].assetID);
    EXPECT_TRUE(vocals.startsWith("caff"));
    // 88200 frames at 8 bytes, the size of two 4-byte channels, make 705,600 bytes; the file must
    // be larger still because the container adds its own headers.
    EXPECT_GT(vocals.size(), 88200 * 8);

    ASSERT_FALSE(progress.empty());
    // Progress may repeat a value but must not go back.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_DOUBLE_EQ(session->separationProgress(), 1.0);
    // SetUp set the counter to zero after its availability check, so this one load belongs to the
    // run.
    EXPECT_EQ(runtime.loads, 1);
}

TEST_F(SeparationRun, StoppingDuringTheRenderAddsNothing) {
    const ZaveAudioItem song = importSong(15); // two model blocks
    separateHeldAtTheModel(song.id);
    // Cancelling is a request: the model is still blocked in its first block, so the run stays
    // marked, with its own message, until the model returns.
    session->cancelSeparation();
    EXPECT_EQ(message(), QStringLiteral("Stopping separation · original preserved"));
    EXPECT_TRUE(session->isSeparatingAudio());
    // A second run is refused while the first ends.
    session->separateAudio(song.id);
    // More permits than the two blocks can use, so the run can end whether or not it goes on to
    // the second block.
    modelGoesOn.release(4);
    waitForTheRun();

    EXPECT_EQ(message(), QStringLiteral("Separation stopped · original preserved"));
    EXPECT_EQ(session->audioLibrary().items.size(), 1u);
    EXPECT_TRUE(session->audioLibrary().projects.empty());
    EXPECT_EQ(session->assets().size(), 1u);
    EXPECT_EQ(entries(QStringLiteral("SeparationWork")), QStringList());
    EXPECT_EQ(entries(QStringLiteral("PendingSeparation")), QStringList());
    // Still one load, so the separateAudio call made during the stop did not start a run of its
    // own.
    EXPECT_EQ(runtime.loads, 1);

    // Nothing runs: cancelling says nothing.
    session->setAudioImportMessage(std::nullopt);
    // The message was cleared just before, so anything this call said would show.
    session->cancelSeparation();
    EXPECT_EQ(session->audioImportMessage(), std::nullopt);
}

// While a run is marked, neither an import nor a re-inspection starts.
TEST_F(SeparationRun, NoImportOrInspectionStartsDuringARun) {
    const ZaveAudioItem song = importSong();
    const QString another = writeOutside(QStringLiteral("another.wav"), songWav(1));
    separateHeldAtTheModel(song.id);
    // The run is held at the model, so the flag is checked while the run is certainly still going.
    // Import and inspection share this one flag.
    session->importAudio({another});
    EXPECT_FALSE(session->isImportingAudio()) << "import during a run";
    session->inspectAudio(song.id);
    EXPECT_FALSE(session->isImportingAudio()) << "inspection during a run";
    modelGoesOn.release(4);
    waitForTheRun();
    EXPECT_EQ(message(), QStringLiteral("Four stems ready · original preserved"));
    EXPECT_EQ(session->assets().size(), 5u) << "the song and its four stems, not the other file";
}

TEST_F(SeparationRun, RemovingTheSourceDuringTheRenderEndsStopped) {
    const ZaveAudioItem song = importSong();
    separateHeldAtTheModel(song.id);
    // Removal only marks the item; it stays in the library. The run has to notice the mark by
    // itself, since cancelSeparation is not called, and it ends with the same message as a
    // cancelled run.
    session->editAudioItem(song.id, [&](ZaveAudioItem& item) { item.removedAt = clock.now(); });
    // A single permit means the run may not ask for a second block: the 2-second song has to get
    // by with the one it is held in.
    modelGoesOn.release();
    waitForTheRun();
    EXPECT_EQ(message(), QStringLiteral("Separation stopped · original preserved"));
    EXPECT_TRUE(session->audioLibrary().projects.empty());
    EXPECT_EQ(entries(QStringLiteral("SeparationWork")), QStringList());
}

TEST_F(SeparationRun, AFailingModelIsReportedAndLeavesTheLibraryAlone) {
    const ZaveAudioItem song = importSong();
    // The model declares one output fewer than the four stems need, so the run fails instead of
    // being stopped.
    runtime.configure = [](testsupport::TestMaskModel& m) { m.outputFeatures.pop_back(); };
    session->separateAudio(song.id);
    waitForTheRun();
    EXPECT_TRUE(message().startsWith(QStringLiteral("Separation needs attention · original preserved · The operation couldn’t be completed.")))
        << message().toStdString();
    EXPECT_TRUE(session->audioLibrary().projects.empty());
    EXPECT_EQ(entries(QStringLiteral("SeparationWork")), QStringList());
}

TEST_F(SeparationRun, ARunThatCannotStartDoesNothing) {
    const ZaveAudioItem song = importSong();
    // Cleared so that each row can prove the refusal was silent.
    session->setAudioImportMessage(std::nullopt);
    struct Case {
        const char* name;
        // `prepare` sets up the obstacle and returns the id to separate; `undo` takes the obstacle
        // away again. All rows share one session and one song, so an obstacle left in place would
        // make the later rows pass for the wrong reason.
        std::function<QUuid()> prepare;
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"unknown recording", [] { return QUuid::createUuid(); }, [] {}},
        {"recorder busy",
         [&] {
             recorder->current = SessionRecorder::State::recording;
             return song.id;
         },
         [&] { recorder->current = SessionRecorder::State::idle; }},
        {"microphone held",
         [&] {
             session->editCore([](VTSessionCore& c) { c.microphoneActive = true; });
             return song.id;
         },
         [&] { session->editCore([](VTSessionCore& c) { c.microphoneActive = false; }); }},
        {"removed recording",
         [&] {
             session->editAudioItem(song.id, [&](ZaveAudioItem& item) { item.removedAt = clock.now(); });
             return song.id;
         },
         [&] { session->editAudioItem(song.id, [](ZaveAudioItem& item) { item.removedAt.reset(); }); }},
    };
    for (const Case& c : cases) {
        const QUuid id = c.prepare();
        session->separateAudio(id);
        EXPECT_FALSE(session->isSeparatingAudio()) << c.name;
        EXPECT_EQ(session->audioImportMessage(), std::nullopt) << c.name;
        c.undo();
    }
    // Checked after all the rows: none of them got as far as loading the model.
    EXPECT_EQ(runtime.loads, 0);
}

TEST_F(SeparationRun, WithoutAVerifiedModelNothingStarts) {
    const ZaveAudioItem song = importSong();
    // A second session on the same store, built from silentEngines() without the separator that
    // startWithModel adds. The fixture's own session keeps its status, so availability belongs to
    // each session and not to the store.
    auto second = std::make_unique<ZaveSession>(*store, silentEngines(), clock);
    EXPECT_EQ(second->separationStatus(), QStringLiteral("Separation unavailable · no verified model installed"));
    EXPECT_FALSE(second->separationAvailable());
    EXPECT_EQ(session->separationStatus(), QStringLiteral("Local separation · vocals / drums / bass / other"));
}

TEST_F(SeparationRun, AModelThatVerifiesButDoesNotLoadIsUnavailableAndNothingStarts) {
    const ZaveAudioItem song = importSong();
    // Declared before `second`, so it is destroyed after it; the separator inside that session
    // holds its address.
    testsupport::TestModelRuntime refusing;
    refusing.refuses = true;
    SessionEngines engines = silentEngines();
    // The model folder is still found here and only the loading is refused, yet the status reads
    // the same as with no model at all.
    engines.separator = std::make_unique<ZaveSeparationFiles>(
        ZaveSeparationFiles::Options{&refusing, [this] { return std::optional<QString>(modelFolder()); }, {}});
    auto second = std::make_unique<ZaveSession>(*store, std::move(engines), clock);
    testsupport::await(second->loadSavedMusic());
    EXPECT_EQ(second->separationStatus(), QStringLiteral("Separation unavailable · no verified model installed"));
    EXPECT_FALSE(second->separationAvailable());
    second->separateAudio(song.id);
    EXPECT_FALSE(second->isSeparatingAudio());
    EXPECT_EQ(second->audioImportMessage(), std::nullopt);
    EXPECT_TRUE(second->audioLibrary().projects.empty());
}

TEST_F(SeparationRun, AnUnsavedRunIsFinishedOnceAtTheNextStart) {
    const ZaveAudioItem song = importSong();
    {
        // Every save of the document fails from here on.
        files::InjectedFaults faults([&](files::FileCall call, const QString& p) {
            // Only the rename onto the document fails, with EIO; 0 lets every other file call
            // through, so the stems and the journal still reach the disk.
            return call == files::FileCall::rename && p.endsWith(QStringLiteral("/zave.json")) ? EIO : 0;
        });
        session->separateAudio(song.id);
        waitForTheRun();
        EXPECT_EQ(message(), QStringLiteral("Stems preserved · zave save needs retry"));
        EXPECT_EQ(session->audioLibrary().projects.size(), 1u); // visible in this session
        EXPECT_EQ(entries(QStringLiteral("PendingSeparation")).size(), 1);
        // The process ends here, as if it crashed before any later save; a separation it was
        // in the middle of leaves its working folder behind.
        session.reset();
        // Both go while the faults are still active, so closing them cannot save the document
        // after all. The session goes first because it works on the store.
        store.reset();
    }
    // Made while no session exists, so the next start finds it as a left-over and not as the
    // folder of a run in progress.
    QDir().mkpath(path(QStringLiteral("SeparationWork/separation-") + common::uuids::upper(QUuid::createUuid())));
    startWithModel();
    testsupport::await(session->loadSavedMusic());
    settle();
    // The recovery may still be going on after the load. The journal is dropped only once the
    // document is saved, so an empty folder is the sign that the saved document can be read.
    waitFor([&] { return entries(QStringLiteral("PendingSeparation")).isEmpty(); });
    settle();

    ASSERT_EQ(session->audioLibrary().projects.size(), 1u);
    // The song and four stems; merging the same run twice would give nine.
    EXPECT_EQ(session->audioLibrary().items.size(), 5u);
    const ZaveDocument saved = savedDocument();
    ASSERT_TRUE(saved.audioLibrary);
    EXPECT_EQ(saved.audioLibrary->projects.size(), 1u);
    EXPECT_EQ(saved.assets.size(), 5u);
    EXPECT_EQ(entries(QStringLiteral("SeparationWork")), QStringList());

    // A third start finds nothing more to do.
    session.reset();
    store.reset();
    startWithModel();
    testsupport::await(session->loadSavedMusic());
    settle();
    // With the journal gone and the project saved, another start must load the same counts and not
    // merge the stems again.
    EXPECT_EQ(session->audioLibrary().projects.size(), 1u);
    EXPECT_EQ(session->audioLibrary().items.size(), 5u);
}

TEST_F(SeparationRun, AManifestIsKeptAndCheckedButNeverInstalled) {
    // A manifest with every field the inspection asks for. The 64 characters are the length of a
    // SHA-256 written in hex.
    const common::json::Value manifest = {{"format", "veltrane-separation-adapter-v1"},
                                          {"modelID", "four-stem"},
                                          {"version", "1.0"},
                                          {"weightsSHA256", std::string(64, 'a')},
                                          {"licenseURL", "https://example.org/licence"},
                                          {"licenseText", "MIT"},
                                          {"sampleRate", 44100},
                                          {"channels", 2},
                                          {"inputName", "mix"},
                                          {"outputNames", {"vocals", "drums", "bass", "other"}},
                                          {"preprocessingRevision", "p1"},
                                          {"reconstructionRevision", "r1"}};
    const QString good = writeOutside(QStringLiteral("adapter.json"), common::json::writeBytes(manifest));
    testsupport::await(session->inspectSeparationManifest(good));
    const QString inspected =
        QStringLiteral("Manifest inspected · installation unavailable: this model and adapter have not been verified");
    EXPECT_EQ(message(), inspected);
    ASSERT_EQ(session->imports().size(), 1u);
    EXPECT_EQ(session->imports()[0].detectedKind, QStringLiteral("separation adapter manifest"));
    EXPECT_EQ(session->imports()[0].conversionState, inspected);
    // No song was imported in this test, so the one asset is the manifest file itself, kept even
    // though nothing is installed.
    EXPECT_EQ(session->assets().size(), 1u);
    EXPECT_EQ(session->assets()[0].kind, ZaveAssetKind::pwaPayload);

    auto incomplete = manifest;
    // One missing field is the only difference from the accepted manifest, so the refusal must
    // come from it.
    incomplete.erase("inputName");
    const QString bad = writeOutside(QStringLiteral("broken.json"), common::json::writeBytes(incomplete));
    testsupport::await(session->inspectSeparationManifest(bad));
    EXPECT_TRUE(message().startsWith(QStringLiteral("Manifest not installed · "))) << message().toStdString();
    ASSERT_EQ(session->imports().size(), 2u);
    EXPECT_EQ(session->imports()[1].conversionState, QStringLiteral("Original preserved · not installed"));
    // A refused manifest leaves an import record too, and both records reach the saved document.
    EXPECT_EQ(savedDocument().imports.size(), 2u);
    // Neither manifest touches the model already in use.
    EXPECT_EQ(session->separationStatus(), QStringLiteral("Local separation · vocals / drums / bass / other"));
}

TEST_F(SeparationRun, OnlyASavedLibrarySaysTheStemsAreReady) {
    // A row per way the save after registering the stems falls short of saved.
    enum class End { pending, recoveryRequired };
    for (const End end : {End::pending, End::recoveryRequired}) {
        SCOPED_TRACE(end == End::pending ? "pending behind a newer change" : "the store needs recovery");
        // Each row gets a new session and store, but the data folder is not cleared, so the second
        // start meets what the first row left in it.
        session.reset();
        store.reset();
        startWithModel();
        testsupport::await(session->loadSavedMusic());
        settle();
        const ZaveAudioItem song = importSong();
        const auto hook = QObject::connect(session.get(), &ZaveSession::audioLibraryChanged, [&] {
            // Library changes that come before the project exists are passed over, so the
            // disturbance starts only when the stems have been merged.
            if (session->audioLibrary().projects.empty())
                return;
            // Recovery is required at once, inside the signal. The tempo change is queued instead,
            // so it runs after the handler has returned and leaves a newer unsaved change behind
            // the save of the stems.
            if (end == End::recoveryRequired)
                ZaveSessionAccess::requireRecovery(*session);
            else
                QMetaObject::invokeMethod(session.get(), [&] { session->editCore([](VTSessionCore& c) { c.transport.tempoBPM += 1; }); },
                                          Qt::QueuedConnection);
        });
        session->separateAudio(song.id);
        waitForTheRun();
        // The handler refers to this row's `end`, so it must be gone before the next row begins.
        QObject::disconnect(hook);
        // The two rows end in different states, so the check is only that neither is `saved`.
        EXPECT_NE(session->storageState(), StorageState::saved);
        EXPECT_EQ(message(), QStringLiteral("Stems preserved · zave save needs retry"));
        EXPECT_EQ(entries(QStringLiteral("PendingSeparation")).size(), 1) << "the journal stays for the next start";
    }
}

TEST_F(SeparationRun, ARecordingOfThirtyMinutesIsSeparatedAndOneFrameMoreIsNot) {
    const ZaveAudioItem song = importSong();
    // A row per length the library's facts give the recording: the limit and one frame past it.
    const struct {
        qint64 frames;
        bool starts;
    } rows[] = {{44100LL * 1800, true}, {44100LL * 1800 + 1, false}};
    // 44100 × 1800 = 79,380,000 frames still start a run; 79,380,001 do not. Only the frame count
    // in the library is changed, the stored file stays 2 seconds long, so the limit is judged from
    // the item's info.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.frames);
        ZaveAudioLibrary library = session->audioLibrary();
        library.items.front().info->frameCount = row.frames;
        session->setAudioLibrary(library);
        session->separateAudio(song.id);
        EXPECT_EQ(session->isSeparatingAudio(), row.starts);
        if (session->isSeparatingAudio()) {
            // The accepted run is stopped straight away: the row only asks whether it starts, and
            // the next row needs an idle session and a library without a project.
            session->cancelSeparation();
            waitForTheRun();
        }
        EXPECT_TRUE(session->audioLibrary().projects.empty()) << "nothing was added";
    }
}

} // namespace
