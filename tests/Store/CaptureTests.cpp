/*
 * Drives the store's short-lived work files through a real directory: captured takes, separated
 * stems, kit samples, cached waveforms and exports. The fixture class supplies input files, a
 * source item and saved documents, and the tests then check both what the store returns and which
 * files are left on disk. Captures and stems share one pattern: work is journalled first, offered
 * as pending, and its journal is dropped once a saved document refers to the result. Order
 * therefore matters: open the store, stage or prepare, save, then acknowledge. The last tests
 * measure size caps at the exact byte.
 */
#include "StoreFixture.h"

#include "Common/Json.h"
#include "Common/UuidText.h"

#include <unistd.h>

using namespace storetest;
namespace cj = common::json;

namespace {

class WorkFilesTest : public StoreTest {
protected:
    // Returns the path of the written file, in a directory beside the store's work folders rather
    // than in one of them. The path depends on the name alone, so two calls with one name in the
    // same test refer to the same file.
    QString outside(const QString& name, const QByteArray& bytes) {
        const QString dir = tmp.path() + QStringLiteral("/outside");
        common::files::ensurePrivateDirectory(dir);
        common::files::writeAtomically(dir + QLatin1Char('/') + name, bytes);
        return dir + QLatin1Char('/') + name;
    }
    // Both ids are new on each call. A test that later saves a document naming the source must
    // keep the returned item, as a second call would describe a different one.
    ZaveAudioItem sourceItem() const {
        ZaveAudioItem item;
        item.id = QUuid::createUuid();
        item.assetID = QUuid::createUuid();
        item.title = QStringLiteral("Song");
        item.info = ZaveAudioInfo{44100, 441000, 2};
        return item;
    }
    // The order of the roles matters: the stem titles follow it, so index 1 is the drums stem.
    // Contents differ by role, for example "caff-drums", which keeps the four inputs
    // distinguishable.
    QStringList stemFiles() {
        QStringList paths;
        for (const char* role : {"vocals", "drums", "bass", "other"})
            paths << outside(QString::fromUtf8(role) + QStringLiteral(".caf"), QByteArray("caff-") + role);
        return paths;
    }
    // Takes the recording's id and its asset id separately so that a test can make them disagree.
    // The document is built anew on each call, so a later save replaces the earlier recording
    // instead of adding to it; callers pass a higher revision each time.
    void saveRecording(ZaveStoreCore& store, const QUuid& id, const QUuid& assetID, quint64 revision) {
        auto doc = document();
        doc.assets = {ZaveAsset{assetID, ZaveAssetKind::recording, QStringLiteral("Take"), QStringLiteral("caf"), 5, doc.updatedAt}};
        ZaveRecording recording;
        recording.id = id;
        recording.assetID = assetID;
        recording.createdAt = doc.updatedAt;
        recording.duration = 1;
        doc.recordings = std::vector<ZaveRecording>{recording};
        saveRaw(store, doc, revision);
    }
    // Saves the document's stored form whatever record types it uses.
    static void saveRaw(ZaveStoreCore& store, const ZaveDocument& doc, quint64 revision) { store.save(doc, revision); }
};

} // namespace

TEST_F(WorkFilesTest, TakeLifecycle) {
    // A store from makeStore has not been opened. Preparing a capture on it must fail before
    // anything touches the disk, which is why even the root folder may not exist afterwards.
    auto paused = makeStore();
    EXPECT_EQ(storeOutcome([&] { paused.prepareCapture(ZaveRecordingPurpose::idea, std::nullopt, "Idea", ""); }),
              "Open saved music before recording.");
    EXPECT_FALSE(QFileInfo::exists(root()));

    auto store = openedStore();
    const auto ticket = store.prepareCapture(ZaveRecordingPurpose::lesson, QUuid::createUuid(), "Lesson take", "note");
    // The lower-case id is the link between the files of one take: the manifest, the captured
    // audio and the finished asset all use it as their base name.
    const QString stem = common::uuids::lower(ticket.manifest.id);
    EXPECT_TRUE(exists(QStringLiteral("Captures/") + stem + ".json"));
    EXPECT_EQ(ticket.url.toLocalFile(), path(QStringLiteral("Captures/") + stem + ".caf"));

    // No audio yet, then empty audio: not offered and not finalizable.
    EXPECT_TRUE(store.pendingCaptures().isEmpty());
    writeFile(QStringLiteral("Captures/") + stem + ".caf", "");
    EXPECT_TRUE(store.pendingCaptures().isEmpty());
    EXPECT_EQ(storeOutcome([&] { store.finalizeCapture(ticket.manifest); }),
              "The original file is missing. Your other music has not been changed.");

    writeFile(QStringLiteral("Captures/") + stem + ".caf", "audio");
    ASSERT_EQ(store.pendingCaptures().size(), 1);
    // The id is left alone and just the title changes, so this shows that finalizing compares more
    // of the manifest than its id. The caller has to hand back the manifest as it was issued.
    auto edited = ticket.manifest;
    edited.title = QStringLiteral("Renamed");
    EXPECT_EQ(storeOutcome([&] { store.finalizeCapture(edited); }),
              "Saved music could not be read: Capture identity changed. Your files have not been changed.");

    const auto asset = store.finalizeCapture(ticket.manifest);
    EXPECT_EQ(asset.kind, ZaveAssetKind::recording);
    // Five is the length of "audio", the bytes written above, so the size comes from the file
    // itself.
    EXPECT_EQ(asset.byteCount, 5);
    EXPECT_EQ(asset.displayName, "Lesson take");
    EXPECT_EQ(asset.importedAt, ticket.manifest.createdAt);
    EXPECT_TRUE(exists(QStringLiteral("Assets/") + stem + ".caf"));
    // Interrupted after the move: still offered, and finalizing again gives the same asset.
    ASSERT_EQ(store.pendingCaptures().size(), 1);
    // Equality covers the whole asset, including its import time. That holds because the time is
    // taken from the manifest's creation and not from the moment of finalizing, so a retry after
    // an interruption cannot produce a differing record.
    EXPECT_EQ(store.finalizeCapture(ticket.manifest), asset);

    // Acknowledged only once a saved recording names the take as itself.
    saveRecording(store, asset.id, QUuid::createUuid(), 1);
    // The saved recording has the take's id but points at another asset. Acknowledging does not
    // throw here; it leaves the manifest in place, so the take can still be recovered.
    store.acknowledgeCapture(asset.id);
    EXPECT_TRUE(exists(QStringLiteral("Captures/") + stem + ".json"));
    // Now the recording's id and its asset id are both the take's, which is the condition for
    // dropping the manifest.
    saveRecording(store, asset.id, asset.id, 2);
    store.acknowledgeCapture(asset.id);
    EXPECT_FALSE(exists(QStringLiteral("Captures/") + stem + ".json"));
    EXPECT_TRUE(store.pendingCaptures().isEmpty());
}

TEST_F(WorkFilesTest, CapturesPreferAssetsAndListNewestFirst) {
    // Two captures made in quick succession could carry the same creation time. The virtual clock
    // puts exactly one second between them, so the expected order does not depend on the speed of
    // the machine.
    common::VirtualClock clock;
    common::Clock::install(&clock);
    auto store = openedStore();
    const auto older = store.prepareCapture(ZaveRecordingPurpose::idea, std::nullopt, "Older", "");
    clock.advance(std::chrono::seconds(1));
    const auto newer = store.prepareCapture(ZaveRecordingPurpose::idea, std::nullopt, "Newer", "");
    // The installed clock is a local object, so it has to be uninstalled before it goes out of
    // scope; code that asks for the time later would otherwise reach a destroyed object.
    common::Clock::install(nullptr);
    for (const auto& t : {older, newer})
        writeFile(QStringLiteral("Captures/") + common::uuids::lower(t.manifest.id) + ".caf", "a");
    // The older take now has audio in both folders, one byte in Captures and two in Assets. The
    // differing lengths reveal which copy is used: a byte count of 2 below means the asset won.
    writeFile(QStringLiteral("Assets/") + common::uuids::lower(older.manifest.id) + ".caf", "bb");
    const auto pending = store.pendingCaptures();
    ASSERT_EQ(pending.size(), 2);
    EXPECT_EQ(pending[0].title, "Newer");
    EXPECT_EQ(store.captureAudioURL(older.manifest.id), path(QStringLiteral("Assets/") + common::uuids::lower(older.manifest.id) + ".caf"));
    EXPECT_EQ(store.finalizeCapture(older.manifest).byteCount, 2); // nothing moved

    // A manifest stored under another id's name is not offered.
    const QUuid stranger = QUuid::createUuid();
    // The copied manifest still holds the newer take's id inside, while its file name is the
    // stranger's. The count stays at 2 because name and content must agree; a mismatch is passed
    // over without failing the whole listing.
    writeFile(QStringLiteral("Captures/") + common::uuids::lower(stranger) + ".json",
              readFile(QStringLiteral("Captures/") + common::uuids::lower(newer.manifest.id) + ".json"));
    EXPECT_EQ(store.pendingCaptures().size(), 2);
}

// The sweep must match on both name and type. Of the three entries made here, the directory with a
// valid id goes, while the directory with a malformed id and the plain file with a valid name both
// stay, which gives the expected count of 2.
TEST_F(WorkFilesTest, SeparationScratchSweep) {
    auto store = openedStore();
    const QString work = store.separationStagingRoot();
    const QString uuid = common::uuids::upper(QUuid::createUuid());
    // The inner folder makes the directory non-empty, so the sweep has to remove it recursively; a
    // plain rmdir would leave it behind.
    QDir(work).mkpath(QStringLiteral("separation-") + uuid + QStringLiteral("/inner"));
    QDir(work).mkpath(QStringLiteral("separation-notauuid"));
    writeFile(QStringLiteral("SeparationWork/separation-") + common::uuids::upper(QUuid::createUuid()), "file");
    store.clearAbandonedSeparationWork();
    const auto left = QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_EQ(left.size(), 2);
    EXPECT_FALSE(left.contains(QStringLiteral("separation-") + uuid));
    EXPECT_EQ(storeOutcome([&] { makeStore().separationStagingRoot(); }), "Open saved music before separating audio.");
}

TEST_F(WorkFilesTest, ThirtyMinutesOfStemsIsTheLongestSeparationKept) {
    auto store = openedStore();
    // The limit is inclusive. The next test stages one frame more and expects a refusal, so the
    // two together fix the boundary.
    const auto group = store.stageGeneratedStems(stemFiles(), ZaveStoreCore::maximumStemFrames, sourceItem());
    ASSERT_TRUE(group.project.generation);
    EXPECT_EQ(group.project.generation->frameCount, ZaveStoreCore::maximumStemFrames);
    EXPECT_EQ(store.pendingGeneratedStems().size(), 1u);
}

TEST_F(WorkFilesTest, GeneratedStemsAreJournalledUntilSaved) {
    auto store = openedStore();
    const QString refused = QStringLiteral("Saved music could not be read: Invalid completed separation. Your files have not been changed.");
    // Three kinds of bad input get the same refusal: three stems instead of four, zero frames, and
    // one frame over the limit.
    EXPECT_EQ(storeOutcome([&] { store.stageGeneratedStems(stemFiles().mid(0, 3), 100, sourceItem()); }), refused);
    EXPECT_EQ(storeOutcome([&] { store.stageGeneratedStems(stemFiles(), 0, sourceItem()); }), refused);
    EXPECT_EQ(storeOutcome([&] { store.stageGeneratedStems(stemFiles(), ZaveStoreCore::maximumStemFrames + 1, sourceItem()); }), refused);
    // Validation comes before the first stem is imported, so refused calls leave no import
    // journals.
    EXPECT_TRUE(QDir(path("AudioImports")).isEmpty());

    // Cancelled before the third stem: two stems stay stored and journalled, no group journal.
    int asked = 0;
    // The callback answers false, false, true. The third answer stops the run after two stems have
    // been stored, which is where the two journals below come from.
    EXPECT_THROW(store.stageGeneratedStems(stemFiles(), 441000, sourceItem(), [&] { return ++asked == 3; }), StoreCancelled);
    EXPECT_EQ(QDir(path("AudioImports")).entryList(QDir::Files).size(), 2);
    EXPECT_TRUE(QDir(path("PendingSeparation")).isEmpty());

    // Kept in a variable because the document saved later must contain this same item and its
    // asset id.
    const auto source = sourceItem();
    const auto group = store.stageGeneratedStems(stemFiles(), 441000, source);
    EXPECT_EQ(group.items[1].title, QString::fromUtf8("Song · drums"));
    EXPECT_EQ(group.project.title, QString::fromUtf8("Song · stems"));
    const auto pending = store.pendingGeneratedStems();
    ASSERT_EQ(pending.size(), 1);
    // One pending group, equal to the returned one, shows that the journal restores the group in
    // full and that the cancelled run added no group of its own.
    EXPECT_EQ(pending[0], group);

    // Two stages of "not saved" fail differently: with no document on disk the file error comes
    // through, and with a document that lacks the stems the store reports its own message.
    EXPECT_THROW(store.acknowledgeGeneratedStems(group), common::files::FileError); // nothing saved yet
    store.save(document(), 1);
    EXPECT_EQ(storeOutcome([&] { store.acknowledgeGeneratedStems(group); }), "Saved music could not be read: Generated stems have not been durably saved. Your files have not been changed.");

    // To count as saved, the document here carries the stem assets, the source's asset, the source
    // and stem items, and the project. Acknowledging then clears the group journal and the import
    // journals of its stems.
    auto doc = document();
    doc.assets = group.assets;
    doc.assets.push_back(ZaveAsset{source.assetID, ZaveAssetKind::audio, QStringLiteral("Song"), QStringLiteral("wav"), 4, doc.updatedAt});
    ZaveAudioLibrary library{{source}, {group.project}, std::nullopt};
    library.items.insert(library.items.end(), group.items.begin(), group.items.end());
    doc.audioLibrary = library;
    store.save(doc, 2);
    store.acknowledgeGeneratedStems(group);
    EXPECT_TRUE(QDir(path("PendingSeparation")).isEmpty());
    // Checked per asset and not as an empty folder, since the two journals from the cancelled run
    // belong to no group and are not covered by this acknowledgement.
    for (const auto& asset : group.assets)
        EXPECT_FALSE(exists(QStringLiteral("AudioImports/") + common::uuids::lower(asset.id) + ".json"));

    // A journal under a lower-case name makes the listing fail.
    writeFile(QStringLiteral("PendingSeparation/") + common::uuids::lower(group.project.id) + ".json", cj::writeBytes(group.toJson()));
    // The journal's content is valid; just the case of its file name differs from the upper-case
    // form the store uses. Unlike a mismatched capture manifest, which is skipped, this makes the
    // whole listing throw.
    EXPECT_EQ(storeOutcome([&] { store.pendingGeneratedStems(); }),
              "Saved music could not be read: Generated stem journal identity changed. Your files have not been changed.");
}

TEST_F(WorkFilesTest, KitSamplesWaveformsAndExports) {
    auto store = openedStore();
    ZaveKitPayload payload;
    payload.kit.originalAssetID = QUuid::createUuid();
    // The extension is chosen from the leading bytes, not from a supplied name: RIFF with WAVE
    // gives wav, FORM with AIFF gives aiff, and the rest fall back to caf. The Ogg sample needs
    // its explicit length of 6, as the embedded zero byte would otherwise end it after four. The
    // two-byte sample is too short to hold either header.
    payload.samples = {QByteArray("RIFF....WAVE"), QByteArray("FORM....AIFF"), QByteArray("OggS\0\x02", 6), QByteArray("ab")};
    const auto urls = store.kitSampleURLs(payload);
    const QString folder = QStringLiteral("KitDecode/") + common::uuids::lower(payload.kit.originalAssetID) + QLatin1Char('/');
    ASSERT_EQ(urls.size(), 4);
    EXPECT_EQ(urls[0], path(folder + "sample-0.wav"));
    EXPECT_EQ(urls[1], path(folder + "sample-1.aiff"));
    EXPECT_EQ(urls[2], path(folder + "sample-2.caf"));
    EXPECT_EQ(urls[3], path(folder + "sample-3.caf"));
    EXPECT_EQ(readFile(folder + "sample-1.aiff"), payload.samples[1]);
    EXPECT_EQ(storeOutcome([&] { makeStore().kitSampleURLs(payload); }), "Open saved music before preparing a kit.");

    ZaveAsset asset{QUuid::createUuid(), ZaveAssetKind::audio, "a.wav", "wav", 1000, {}};
    ZaveWaveform wave;
    wave.assetID = asset.id;
    // This must equal the asset's byte count. It ties the waveform to one size of the file, which
    // the checks with the grown asset rely on.
    wave.byteCount = 1000;
    wave.info = ZaveAudioInfo{44100, 4, 1};
    wave.peaks = {0.1f, 0.5f, 1.0f, 0.0f};
    EXPECT_FALSE(store.waveform(asset).has_value());
    store.cacheWaveform(wave, asset);
    EXPECT_EQ(store.waveform(asset), wave);
    // Same id, different size. Reading treats the cached entry as a miss, whereas writing a
    // waveform that disagrees with its asset is an error.
    auto grown = asset;
    grown.byteCount = 2000;
    EXPECT_FALSE(store.waveform(grown).has_value()); // another size of the file: no waveform, no error
    EXPECT_EQ(storeOutcome([&] { store.cacheWaveform(wave, grown); }),
              "Saved music could not be read: Waveform asset changed. Your files have not been changed.");

    // Identical content must still give two separate files, so one export does not overwrite
    // another.
    const QString first = store.writeJSONExport("{}");
    const QString second = store.writeJSONExport("{}");
    EXPECT_NE(first, second);
    EXPECT_EQ(readFile(QStringLiteral("Exports/") + QFileInfo(first).fileName()), QByteArray("{}"));
    EXPECT_EQ(storeOutcome([&] { makeStore().writeJSONExport("{}"); }),
              "This import is too large to read safely. The original file has not been changed.");
}

// Each work file the store reads back is held at its size cap: a file of exactly the cap is
// still read, one byte more is refused (dropped from a listing, no waveform, or too large).
TEST_F(WorkFilesTest, WorkFilesAreReadUpToTheirSizeCapsAndNoFurther) {
    const QString tooLarge = QStringLiteral("This import is too large to read safely. The original file has not been changed.");
    // Pads a stored JSON file with trailing blanks to exactly `bytes`.
    const auto padTo = [this](const QString& rel, qint64 bytes) {
        QByteArray text = readFile(rel);
        // Guards the padding below, whose length would be negative if the file were already over
        // the target. In a lambda this assertion returns from the lambda alone, so the row carries
        // on after recording the failure. Blanks after a JSON value are legal whitespace, so
        // padding changes the size and not the meaning.
        ASSERT_LE(text.size(), bytes) << rel.toStdString();
        text.append(QByteArray(bytes - text.size(), ' '));
        writeFile(rel, text);
    };
    struct Row {
        const char* file;
        qint64 cap;
        QString atCap, pastCap;
        // Lays the file out in a fresh store and pads it to the size given; answers what reading it gives.
        std::function<QString(ZaveStoreCore&, qint64)> read;
    };
    const std::vector<Row> rows = {
        {"capture manifest", ZaveStoreCore::maximumManifestBytes, "1 offered", "0 offered",
         [&](ZaveStoreCore& store, qint64 size) {
             const auto ticket = store.prepareCapture(ZaveRecordingPurpose::idea, std::nullopt, "Take", "");
             const QString stem = QStringLiteral("Captures/") + common::uuids::lower(ticket.manifest.id);
             // The audio has to exist, because a take without it is not offered at any manifest
             // size and "0 offered" would then prove nothing about the cap.
             writeFile(stem + ".caf", "audio");
             padTo(stem + ".json", size);
             return QString::number(store.pendingCaptures().size()) + QStringLiteral(" offered");
         }},
        {"generated-stem journal", ZaveStoreCore::maximumStemJournalBytes, "ok", tooLarge,
         [&](ZaveStoreCore& store, qint64 size) {
             const auto group = store.stageGeneratedStems(stemFiles(), 441000, sourceItem());
             // The upper-case name must match the one the store wrote; padding another name would
             // leave the real journal at its small size.
             padTo(QStringLiteral("PendingSeparation/") + common::uuids::upper(group.project.id) + ".json", size);
             return storeOutcome([&] { return store.pendingGeneratedStems().size(); });
         }},
        {"waveform cache", ZaveStoreCore::maximumWaveformBytes, "cached", "not cached",
         [&](ZaveStoreCore& store, qint64 size) {
             const ZaveAsset asset{QUuid::createUuid(), ZaveAssetKind::audio, "a.wav", "wav", 1000, {}};
             ZaveWaveform wave;
             wave.assetID = asset.id;
             wave.byteCount = 1000;
             wave.info = ZaveAudioInfo{44100, 4, 1};
             wave.peaks = {0.1f, 0.5f, 1.0f, 0.0f};
             store.cacheWaveform(wave, asset);
             padTo(QStringLiteral("Waveforms/") + common::uuids::lower(asset.id) + ".json", size);
             // An empty optional compares unequal to the waveform, so a refused file and a wrongly
             // read one both come out as "not cached".
             return QString::fromLatin1(store.waveform(asset) == wave ? "cached" : "not cached");
         }},
        {"export", ZaveStoreCore::maximumMetadataBytes, "ok", tooLarge,
         [&](ZaveStoreCore& store, qint64 size) {
             // Exports are tested on writing, so the size is set directly by the content and no
             // padding is needed.
             return storeOutcome([&] { store.writeJSONExport(QByteArray(size, ' ')); });
         }},
    };
    for (const auto& row : rows) {
        for (const auto& [size, outcome] : {std::pair{row.cap, row.atCap}, std::pair{row.cap + 1, row.pastCap}}) {
            // Each size starts from an empty root. Leftovers from the previous run, such as an
            // earlier take, would change the number offered. The previous store has already been
            // destroyed, as it lives inside the loop body.
            QDir(root()).removeRecursively();
            auto store = openedStore();
            EXPECT_EQ(row.read(store, size), outcome) << row.file << " of " << size << " bytes";
        }
    }
}

// A capture manifest is written up to 1,048,576 bytes of encoding; one byte more is too large
// and leaves no manifest behind.
TEST_F(WorkFilesTest, CaptureManifestsAreWrittenUpToTheirSizeCap) {
    auto store = openedStore();
    const auto manifestSize = [&](const ZaveCaptureTicket& t) {
        return QFileInfo(path(QStringLiteral("Captures/") + common::uuids::lower(t.manifest.id) + ".json")).size();
    };
    // The note is written as it is: each ASCII character adds one byte.
    const qint64 fill = ZaveStoreCore::maximumManifestBytes
                        - manifestSize(store.prepareCapture(ZaveRecordingPurpose::idea, std::nullopt, "Take", ""));
    // The fill is the cap minus the size of a manifest with an empty note. If that manifest took
    // 300 bytes, the fill would be 1,048,576 - 300 = 1,048,276 characters. This relies on the
    // title staying "Take" and on the other fields encoding to the same length in each manifest.
    const auto atCap = store.prepareCapture(ZaveRecordingPurpose::idea, std::nullopt, "Take", QString(qsizetype(fill), u'n'));
    EXPECT_EQ(manifestSize(atCap), ZaveStoreCore::maximumManifestBytes);
    // Counted after the two successful captures, so the later comparison isolates what the refused
    // one leaves behind.
    const int before = int(QDir(path(QStringLiteral("Captures"))).entryList(QDir::Files).size());
    EXPECT_EQ(storeOutcome([&] {
                  store.prepareCapture(ZaveRecordingPurpose::idea, std::nullopt, "Take", QString(qsizetype(fill + 1), u'n'));
              }),
              "This import is too large to read safely. The original file has not been changed.");
    EXPECT_EQ(QDir(path(QStringLiteral("Captures"))).entryList(QDir::Files).size(), before);
}
