// Imported drum kits and guitar recordings on the real audio engine over a null output device
// and virtual time: the session decodes them in the background, the engine plays them, and a
// failure is told in the kit or guitar message instead of falling back without a word.

#include "SessionFixture.h"

#include "Audio/NullEngineSupport.h"
#include "Audio/SchedulerTestSupport.h"

#include "BatterloCore/Audio/AudioFile.h"
#include "Common/Base64.h"
#include "Common/Json.h"
#include "Veltrane/Audio/ZaveKitDecoder.h"
#include "Veltrane/Drums/ZaveDrumKit.h"

#include <cmath>

using namespace sessiontest;
namespace cj = common::json;

namespace {

constexpr qint64 kitSampleFrames = 2000; // at 44.1 kHz: 2177 frames at the graph's 48 kHz

QByteArray wavBytes(const std::vector<float>& samples, double rate = 44100) {
    return batterlo::SourceAudio{{samples}, rate}.wav();
}

// A kit file whose one sample, a steady tone block, sounds for every role.
QByteArray kitFile(const QString& name, const char* format = "zto-drum-kit-v3") {
    const QByteArray sample = wavBytes(std::vector<float>(kitSampleFrames, 0.4f));
    cj::Value mapping = cj::Value::object();
    for (const char* role : {"kick", "snare", "cross", "hatClosed", "hatOpen", "ride", "crash", "rack", "floor"})
        mapping[role] = cj::Value::array({0});
    const cj::Value file = {{"format", format},
                            {"version", 3},
                            {"shapeEngine", "zto-kit-shape-v1"},
                            {"name", name.toStdString()},
                            {"portable", true},
                            {"assets", cj::Value::array({{{"name", "block.wav"},
                                                          {"type", "audio/wav"},
                                                          {"data", common::base64::encode(sample).toStdString()}}})},
                            {"mapping", mapping}};
    return cj::writeBytes(file);
}

class SamplePreparation : public EngineSessionTest {
protected:
    void SetUp() override { startOnTheEngine(); }
    void TearDown() override { taps.clear(); }

    // Stores `bytes` as an acknowledged import of `kind` and adds its asset to the session.
    ZaveAsset keep(const QByteArray& bytes, ZaveAssetKind kind, const QString& fileName) {
        const QString path = tmp.filePath(fileName);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        const ZaveAsset asset = testsupport::await(store->importFile(path, kind));
        if (kind == ZaveAssetKind::audio)
            testsupport::await(store->acknowledgeAudioImport(asset.id));
        else
            testsupport::await(store->acknowledgeFileImport(asset.id));
        std::vector<ZaveAsset> assets = session->assets();
        assets.push_back(asset);
        session->setAssets(std::move(assets));
        return asset;
    }
    // An imported kit in the session's list, as the kit import leaves it.
    ZaveDrumKit importKit(const QString& name) {
        const QByteArray bytes = kitFile(name);
        const ZaveAsset asset = keep(bytes, ZaveAssetKind::pwaPayload, name + QStringLiteral(".json"));
        const ZaveDrumKit kit = ZaveDrumKit::inspect(bytes, asset.id);
        std::vector<ZaveDrumKit> kits = session->drumKits();
        kits.push_back(kit);
        session->setDrumKits(std::move(kits));
        return kit;
    }
    void waitForKit() {
        waitFor([&] { return !session->isPreparingKit(); });
        settle();
    }
    void waitForGuitar() {
        waitFor([&] { return !session->isPreparingGuitar(); });
        settle();
    }
    // A new session on the same data folder, as at the next start of the app.
    void restart() {
        taps.clear(); // they tap the graph of the engine that goes with the session
        session.reset();
        store.reset();
        startOnTheEngine();
    }
    // Lets the debounced save write what changed.
    void save() {
        advance(std::chrono::milliseconds(300));
        waitFor([&] { return session->storageState() != StorageState::saving; });
    }

    // Taps on the drum and strum players, made on the graph the transport plays on.
    void tap() {
        graph = &engine->ensureGraph();
        taps.clear();
        taps.push_back(std::make_unique<nullengine::NodeRecorder>(*graph->engine, *graph->kitNode));
        taps.push_back(std::make_unique<nullengine::NodeRecorder>(*graph->engine, *graph->compositionNodes[2]));
    }
    const nullengine::NodeRecorder& drums() const { return *taps.at(0); }
    const nullengine::NodeRecorder& strum() const { return *taps.at(1); }
    void run(double seconds) {
        for (double done = 0; done < seconds - 1e-9; done += 0.005) {
            clock.advance(nullengine::seconds(0.005));
            QCoreApplication::processEvents();
        }
    }
    // Plays the full mix and records what the players send for `seconds`.
    void playAndListen(double seconds) {
        tap();
        session->play(true);
        settle();
        run(seconds);
    }
    // The length in frames of the first unbroken stretch of sound a tap heard.
    static int firstRun(const nullengine::NodeRecorder& tap) {
        const auto& s = tap.samples();
        if (s.empty())
            return 0;
        int run = 1;
        while (size_t(run) < s.size() && s[size_t(run)].host - s[size_t(run) - 1].host < 1.5 / 48000)
            ++run;
        return run;
    }

    ZaveAudioEngine::Graph* graph = nullptr;
    std::vector<std::unique_ptr<nullengine::NodeRecorder>> taps;
};

// ---- Imported kits ----

TEST_F(SamplePreparation, AChosenKitIsDecodedPlayedAndPreparedAgainAtTheNextStart) {
    // The built-in sound first: every hit a single impulse.
    engine->setPercussionFactory(
        [](ZaveBuiltInDrumKit, double rate, const ZaveCancelToken&) { return schedulersupport::impulses(rate); });
    playAndListen(1.0);
    ASSERT_FALSE(drums().samples().empty());
    EXPECT_EQ(firstRun(drums()), 1);
    session->stop();

    const ZaveDrumKit kit = importKit(QStringLiteral("Garage"));
    session->useKit(kit.id);
    EXPECT_TRUE(session->isPreparingKit());
    EXPECT_EQ(session->kitMessage(), QStringLiteral("Decoding Garage…"));
    EXPECT_FALSE(session->activeDrumKitID()) << "active only once its samples are installed";
    waitForKit();
    EXPECT_EQ(session->kitMessage(), QStringLiteral("Garage · samples ready"));
    EXPECT_EQ(session->activeDrumKitID(), kit.id);
    EXPECT_EQ(engine->importedKitID(), kit.id);
    EXPECT_TRUE(session->drumKits().back().preparedAt) << "stamped as prepared";

    // Each hit is now the kit's sample, all of it.
    playAndListen(1.0);
    ASSERT_FALSE(drums().samples().empty());
    EXPECT_NEAR(firstRun(drums()), kitSampleFrames * 48000 / 44100, 8);
    session->stop();
    save();
    EXPECT_EQ(savedDocument().activeDrumKitID, kit.id);

    // The next start decodes the stored active kit again after its recoveries.
    restart();
    EXPECT_EQ(session->activeDrumKitID(), kit.id) << "kept as loaded while it is prepared";
    waitForKit();
    EXPECT_EQ(engine->importedKitID(), kit.id);
    EXPECT_EQ(session->kitMessage(), QStringLiteral("Garage · samples ready"));
    playAndListen(1.0);
    EXPECT_NEAR(firstRun(drums()), kitSampleFrames * 48000 / 44100, 8);
}

TEST_F(SamplePreparation, ASessionClosedWhileItsKitIsReadLeavesTheRestOfThePreparationUndone) {
    const ZaveDrumKit kit = importKit(QStringLiteral("Garage"));
    const ZaveAsset asset = session->assets().back();
    session->useKit(kit.id);
    ASSERT_TRUE(session->isPreparingKit());
    taps.clear();
    session.reset();
    // The store outlives the session: its reads for the preparation finish afterwards, and the
    // decoding that would come next must not reach the session's decoder, gone with it (it hung
    // or crashed here).
    for (int round = 0; round < 4; ++round) {
        testsupport::await(store->readPayload(asset));
        settle();
    }
}

TEST_F(SamplePreparation, OnlyTheNewestKitChoiceIsInstalled) {
    const ZaveDrumKit first = importKit(QStringLiteral("First"));
    const ZaveDrumKit second = importKit(QStringLiteral("Second"));
    session->useKit(first.id);
    session->useKit(second.id);
    EXPECT_TRUE(session->isPreparingKit());
    waitForKit();
    EXPECT_EQ(engine->importedKitID(), second.id);
    EXPECT_EQ(session->activeDrumKitID(), second.id);
    EXPECT_EQ(session->kitMessage(), QStringLiteral("Second · samples ready"));
    EXPECT_FALSE(session->drumKits().front().preparedAt) << "the superseded kit was never stamped";

    // Back to the built-in sound.
    session->useKit(std::nullopt);
    EXPECT_FALSE(engine->importedKitID());
    EXPECT_FALSE(session->activeDrumKitID());
    EXPECT_EQ(session->kitMessage(), QStringLiteral("Warm"));
}

// Whatever takes the microphone while a kit is decoded, a recording or the tuner listening,
// keeps the kit from being installed: the engine's graph must not change under the input.
TEST_F(SamplePreparation, AKitDecodedWhileTheMicrophoneIsInUseIsNotInstalled) {
    const struct {
        const char* name;
        std::function<void()> takeTheMicrophone;
    } rows[] = {
        {"a recording starts", [&] { recorder->current = StateRecorder::State::recording; }},
        {"the microphone opens", [&] { session->editCore([](VTSessionCore& c) { c.microphoneActive = true; }); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        recorder->current = StateRecorder::State::idle;
        session->editCore([](VTSessionCore& c) { c.microphoneActive = false; });
        session->useKit(std::nullopt);
        const ZaveDrumKit kit = importKit(QStringLiteral("Garage"));
        session->useKit(kit.id);
        ASSERT_TRUE(session->isPreparingKit());
        row.takeTheMicrophone();
        waitForKit();
        EXPECT_EQ(session->kitMessage(), QStringLiteral("Finish microphone use, then prepare this kit again."));
        EXPECT_FALSE(engine->importedKitID());
        EXPECT_FALSE(session->activeDrumKitID());
    }
}

// A kit removed while it is decoded is dropped: never installed, chosen or stamped, so the
// document (which refuses a chosen kit that is removed) still saves.
TEST_F(SamplePreparation, AKitRemovedWhileItIsDecodedIsDropped) {
    const ZaveDrumKit kit = importKit(QStringLiteral("Garage"));
    finishSaving();
    session->useKit(kit.id);
    ASSERT_TRUE(session->isPreparingKit());
    session->removeKit(kit.id);
    waitForKit();
    EXPECT_FALSE(engine->importedKitID());
    EXPECT_FALSE(session->activeDrumKitID());
    ASSERT_EQ(session->drumKits().size(), 1u);
    EXPECT_TRUE(session->drumKits().front().removedAt);
    EXPECT_FALSE(session->drumKits().front().preparedAt);
    EXPECT_NE(session->kitMessage(), QStringLiteral("Garage · samples ready"));

    finishSaving();
    EXPECT_EQ(session->storageState(), StorageState::saved);
    const ZaveDocument saved = savedDocument();
    EXPECT_FALSE(saved.activeDrumKitID);
    ASSERT_TRUE(saved.drumKits);
    ASSERT_EQ(saved.drumKits->size(), 1u);
    EXPECT_TRUE(saved.drumKits->front().removedAt);
}

// A kit an earlier version refused is inspected again at start-up, before the active kit is
// prepared, so a document whose active kit was refused plays it once it can be read.
TEST_F(SamplePreparation, AKitRefusedByAnEarlierVersionIsRetriedAndThenPrepared) {
    const QByteArray bytes = kitFile(QStringLiteral("Old"));
    const ZaveAsset asset = keep(bytes, ZaveAssetKind::pwaPayload, QStringLiteral("old.json"));
    ZaveDrumKit refused = ZaveDrumKit::inspect(bytes, asset.id);
    refused.issue = QStringLiteral("Kit version 3 is unavailable in this version");
    ZaveDocument document = session->snapshot();
    document.drumKits = std::vector<ZaveDrumKit>{refused};
    document.activeDrumKitID = refused.id;
    document.imports = {ZaveImportRecord{documenttest::uid(90), asset.id, QStringLiteral("drum-kit"), documenttest::at(),
                                         QStringLiteral("Kit refused")}};
    taps.clear();
    session.reset();
    store.reset();
    writeSaved(document);
    startOnTheEngine();
    waitForKit();
    ASSERT_EQ(session->drumKits().size(), 1u);
    EXPECT_FALSE(session->drumKits().front().issue);
    EXPECT_EQ(session->drumKits().front().id, refused.id);
    EXPECT_EQ(session->imports().front().conversionState, QStringLiteral("Kit inspected · Available to prepare"));
    EXPECT_EQ(engine->importedKitID(), refused.id);
    EXPECT_EQ(session->kitMessage(), QStringLiteral("Old · samples ready"));
}

// The record put in place of a refused kit is a fresh inspection: everything the person did
// with the old record (removing it, preparing it) must carry over, and its import record names
// the status that follows from it. A removed kit that came back would be offered again.
TEST_F(SamplePreparation, ARefusedKitInspectedAgainKeepsItsIdRemovalAndPreparation) {
    const struct {
        const char* name;
        std::optional<QDateTime> removedAt;
        std::optional<QDateTime> preparedAt;
        const char* conversion;
    } rows[] = {
        {"removed after it was prepared", documenttest::at(20), documenttest::at(10), "Kit inspected · Prepared locally"},
        {"removed, never prepared", documenttest::at(20), std::nullopt, "Kit inspected · Available to prepare"},
        {"prepared, still listed", std::nullopt, documenttest::at(10), "Kit inspected · Prepared locally"},
        {"neither", std::nullopt, std::nullopt, "Kit inspected · Available to prepare"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        taps.clear();
        session.reset();
        store.reset();
        QDir(root()).removeRecursively();
        startOnTheEngine();
        const QByteArray bytes = kitFile(QStringLiteral("Old"));
        const ZaveAsset asset = keep(bytes, ZaveAssetKind::pwaPayload, QStringLiteral("old.json"));
        ZaveDrumKit refused = ZaveDrumKit::inspect(bytes, asset.id);
        refused.issue = QStringLiteral("Kit version 3 is unavailable in this version");
        refused.removedAt = row.removedAt;
        refused.preparedAt = row.preparedAt;
        ZaveDocument document = session->snapshot();
        document.drumKits = std::vector<ZaveDrumKit>{refused};
        document.activeDrumKitID.reset();
        document.workspace.drumKitID.reset();
        document.imports = {ZaveImportRecord{documenttest::uid(90), asset.id, QStringLiteral("drum-kit"),
                                             documenttest::at(), QStringLiteral("Kit refused")}};
        taps.clear();
        session.reset();
        store.reset();
        writeSaved(document);
        startOnTheEngine();
        finishSaving();

        ASSERT_EQ(session->drumKits().size(), 1u);
        const ZaveDrumKit& now = session->drumKits().front();
        EXPECT_FALSE(now.issue) << "inspected again";
        EXPECT_EQ(now.id, refused.id);
        EXPECT_EQ(now.removedAt, row.removedAt);
        EXPECT_EQ(now.preparedAt, row.preparedAt);
        ASSERT_EQ(session->imports().size(), 1u);
        EXPECT_EQ(session->imports().front().conversionState, QString::fromUtf8(row.conversion));
        EXPECT_FALSE(session->activeDrumKitID());

        const ZaveDocument saved = savedDocument();
        ASSERT_TRUE(saved.drumKits);
        ASSERT_EQ(saved.drumKits->size(), 1u);
        EXPECT_FALSE(saved.drumKits->front().issue);
        EXPECT_EQ(saved.drumKits->front().removedAt, row.removedAt);
        EXPECT_EQ(saved.drumKits->front().preparedAt, row.preparedAt);
    }
}

// ---- Guitar recordings ----

class GuitarRecordings : public SamplePreparation {
protected:
    void SetUp() override {
        SamplePreparation::SetUp();
        // A C major progression strummed on every eighth.
        session->editComposition([](ZaveComposition& c) {
            c.usesGuitarRecordings = true;
            for (auto& step : c.harmony.progressionSteps)
                step.degree = 0;
            c.strum.A = std::vector<int>(16, 1);
            c.strum.B = std::vector<int>(16, 1);
        });
        session->enableLayer(QStringLiteral("Strum"));
    }

    // A library item whose audio is `samples` at 44.1 kHz.
    ZaveAudioItem addRecording(const std::vector<float>& samples, const QString& title) {
        const ZaveAsset asset = keep(wavBytes(samples), ZaveAssetKind::audio, title + QStringLiteral(".wav"));
        ZaveAudioItem item;
        item.id = common::uuids::make();
        item.assetID = asset.id;
        item.title = title;
        item.info = ZaveAudioInfo{44100, qint64(samples.size()), 1};
        ZaveAudioLibrary library = session->audioLibrary();
        library.items.push_back(item);
        session->setAudioLibrary(std::move(library));
        return item;
    }
    static ZaveGuitarSample chord(const QString& name, const ZaveAudioItem& item, double end) {
        ZaveGuitarSample s;
        s.id = common::uuids::make();
        s.audioID = item.id;
        s.name = name;
        s.start = 0;
        s.end = end;
        s.notes = {48, 52, 55, 60};
        return s;
    }
    // A buzz of ±0.25: decoded, it peaks at 0.55, and the strum plays it at 0.55 of that.
    static std::vector<float> buzz(qint64 frames) {
        std::vector<float> s(static_cast<size_t>(frames));
        for (qint64 i = 0; i < frames; ++i)
            s[size_t(i)] = (i / 50) % 2 ? 0.25f : -0.25f;
        return s;
    }
    // How many strum samples are the recording's own buzz.
    int buzzSamples() const {
        int n = 0;
        for (const auto& sample : strum().samples())
            if (std::fabs(std::fabs(sample.value) - 0.55f * 0.55f) < 1e-3f)
                ++n;
        return n;
    }
};

TEST_F(GuitarRecordings, TheProgressionIsStrummedWithTheRecordedChord) {
    // Without a recording the strum is the built-in nylon guitar.
    playAndListen(1.5);
    ASSERT_FALSE(strum().samples().empty());
    EXPECT_LT(buzzSamples(), 50);
    session->stop();

    const ZaveAudioItem item = addRecording(buzz(4410), QStringLiteral("C chord"));
    session->setGuitarSamples({chord(QStringLiteral("C"), item, 0.1)});
    EXPECT_TRUE(session->isPreparingGuitar());
    EXPECT_EQ(session->guitarSoundMessage(), QStringLiteral("Preparing guitar recordings…"));
    waitForGuitar();
    EXPECT_EQ(session->guitarSoundMessage(), QStringLiteral("1 guitar recording ready"));
    ASSERT_EQ(engine->guitarSamples().size(), 1u);
    EXPECT_EQ(session->decodedGuitar(), engine->guitarSamples());

    playAndListen(1.5);
    EXPECT_GT(buzzSamples(), 3000) << "four strums of the recording, at the least";
    session->stop();
    save();

    // The next start decodes the recordings again.
    restart();
    waitForGuitar();
    EXPECT_EQ(session->guitarSoundMessage(), QStringLiteral("1 guitar recording ready"));
    playAndListen(1.5);
    EXPECT_GT(buzzSamples(), 3000);
}

TEST_F(GuitarRecordings, EveryFailureIsToldBesideWhatIsReady) {
    const ZaveAudioItem good = addRecording(buzz(4410), QStringLiteral("Good"));
    const ZaveAudioItem silent = addRecording(std::vector<float>(4410, 0.3f), QStringLiteral("Flat"));
    const ZaveAudioItem long_ = addRecording(buzz(44100 * 13), QStringLiteral("Long"));
    const ZaveAudioItem gone = addRecording(buzz(4410), QStringLiteral("Gone"));
    // The last item's stored file is lost from the session's assets.
    std::vector<ZaveAsset> assets = session->assets();
    std::erase_if(assets, [&](const ZaveAsset& a) { return a.id == gone.assetID; });
    session->setAssets(std::move(assets));

    session->setGuitarSamples({chord(QStringLiteral("C"), good, 0.1), chord(QStringLiteral("Flat C"), silent, 0.1),
                               chord(QStringLiteral("Long C"), long_, 12.5), chord(QStringLiteral("Lost C"), gone, 0.1)});
    waitForGuitar();
    EXPECT_EQ(session->guitarSoundMessage(),
              QStringLiteral("1 guitar recording ready"
                             " · Flat C: This guitar trim is silent. Choose the chord's attack and tail."
                             " · Long C: Guitar recordings must be at most twelve seconds"
                             " · Lost C: The original file is missing. Your other music has not been changed."));
    EXPECT_EQ(engine->guitarSamples().size(), 1u);

    // With none left that can sound, the built-in sound plays and the message says so.
    std::vector<ZaveGuitarSample> removed = session->guitarSamples();
    for (auto& mapping : removed)
        mapping.removedAt = documenttest::at();
    session->setGuitarSamples(removed);
    EXPECT_FALSE(session->isPreparingGuitar());
    EXPECT_EQ(session->guitarSoundMessage(), QStringLiteral("No active guitar recordings · built-in sound in use"));
    EXPECT_TRUE(engine->guitarSamples().empty());
    session->setGuitarSamples({});
    EXPECT_FALSE(session->guitarSoundMessage());
}

TEST_F(GuitarRecordings, ANewerPreparationSupersedesAndUnchangedRecordingsAreKept) {
    const ZaveAudioItem item = addRecording(buzz(4410), QStringLiteral("C chord"));
    const ZaveGuitarSample c = chord(QStringLiteral("C"), item, 0.1);
    session->setGuitarSamples({c});
    ZaveGuitarSample renamed = c;
    renamed.name = QStringLiteral("C major");
    session->setGuitarSamples({renamed});
    waitForGuitar();
    EXPECT_EQ(session->guitarSoundMessage(), QStringLiteral("1 guitar recording ready"));
    ASSERT_EQ(engine->guitarSamples().size(), 1u);
    EXPECT_EQ(engine->guitarSamples().front().mapping, renamed) << "only the newer bank is published";

    // A new title changes the library's items: prepared again at once, the recording reused.
    ZaveAudioLibrary library = session->audioLibrary();
    library.items.front().title = QStringLiteral("C chord, take 2");
    const std::vector<ZaveDecodedGuitarSample> before = engine->guitarSamples();
    session->setAudioLibrary(library);
    EXPECT_FALSE(session->isPreparingGuitar()) << "nothing was left to decode";
    EXPECT_EQ(engine->guitarSamples(), before);
    EXPECT_EQ(session->guitarSoundMessage(), QStringLiteral("1 guitar recording ready"));
}

TEST_F(GuitarRecordings, TheBankStaysWithinItsMemoryLimitAndSmallerLaterRecordingsStillFit) {
    const ZaveAudioItem item = addRecording(buzz(44100 * 12), QStringLiteral("Long take"));
    struct Case {
        QString name;
        double seconds;
        qint64 frames; // decoded, or 0 when the limit refuses it
    };
    std::vector<Case> cases;
    for (int i = 1; i <= 15; ++i)
        cases.push_back({QStringLiteral("Full %1").arg(i), 12.0, 529200}); // 7,938,000 in all
    cases.push_back({QStringLiteral("Over"), 1.5, 0});                     // 66,150 more would pass the limit
    cases.push_back({QStringLiteral("Fits"), 1.4, 61740});                 // 7,999,740 in all
    std::vector<ZaveGuitarSample> mappings;
    for (const Case& c : cases)
        mappings.push_back(chord(c.name, item, c.seconds));
    session->setGuitarSamples(mappings);
    waitForGuitar();

    EXPECT_EQ(session->guitarSoundMessage(),
              QStringLiteral("16 guitar recordings ready · Over: Trim the bank to fit the local audio memory limit"));
    std::vector<QString> kept;
    qint64 total = 0;
    for (const ZaveDecodedGuitarSample& entry : engine->guitarSamples()) {
        kept.push_back(entry.mapping.name);
        total += qint64(entry.pcm.samples.size());
        const auto c = std::find_if(cases.begin(), cases.end(), [&](const Case& x) { return x.name == entry.mapping.name; });
        ASSERT_NE(c, cases.end());
        EXPECT_EQ(qint64(entry.pcm.samples.size()), c->frames) << c->name.toStdString();
    }
    ASSERT_EQ(kept.size(), 16u);
    EXPECT_EQ(kept.back(), QStringLiteral("Fits"));
    EXPECT_LE(total, 8'000'000);
}

TEST_F(GuitarRecordings, TheBankHoldsExactlyItsLimitAndRefusesOneSampleMore) {
    const ZaveAudioItem item = addRecording(buzz(44100 * 12), QStringLiteral("Long take"));
    std::vector<ZaveGuitarSample> full;
    for (int i = 1; i <= 15; ++i)
        full.push_back(chord(QStringLiteral("Full %1").arg(i), item, 12.0)); // 7,938,000 in all
    // A row per last recording: the one that brings the bank to 8,000,000, and one sample more.
    const struct {
        const char* name;
        qint64 frames;
        const char* message;
    } rows[] = {
        {"At", 62000, "16 guitar recordings ready"},
        {"Past", 62001, "15 guitar recordings ready · Past: Trim the bank to fit the local audio memory limit"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<ZaveGuitarSample> mappings = full;
        mappings.push_back(chord(QString::fromLatin1(row.name), item, double(row.frames) / 44100));
        session->setGuitarSamples(mappings);
        waitForGuitar();
        EXPECT_EQ(session->guitarSoundMessage(), QString::fromUtf8(row.message));
        qint64 total = 0;
        for (const ZaveDecodedGuitarSample& entry : engine->guitarSamples())
            total += qint64(entry.pcm.samples.size());
        EXPECT_EQ(total, std::string(row.name) == "At" ? 8'000'000 : 7'938'000);
    }
}

} // namespace
