/*
 * Drives the store's import path from copying a file in, through restart recovery, to
 * acknowledging the import, and checks both the returned values and what lies on disk. A finished
 * import is a copy under Assets/ plus a JSON journal in AudioImports/ or FileImports/. The journal
 * stays until a saved document accounts for the asset. Recovery tests lay out Staging/, Assets/
 * and journals by hand before openedStore() loads the root, because that load stands for the next
 * start. Refusals are compared by their full message through storeOutcome().
 */
#include "StoreFixture.h"

#include "Common/Json.h"
#include "Common/UuidText.h"

#include <unistd.h>

using namespace storetest;
namespace cj = common::json;

namespace {

// Source files live in tmp/in, beside the store's root and not inside it, so clearing the root
// between cases leaves them alone. The remaining helpers work with paths relative to the root.
class ImportTest : public StoreTest {
protected:
    // Returns an absolute path, as importFile takes one. Calling it again with the same name
    // rewrites the same file, which is how one source can be imported several times.
    QString source(const QString& name, const QByteArray& bytes) {
        const QString p = tmp.path() + QStringLiteral("/in/") + name;
        common::files::ensurePrivateDirectory(tmp.path() + QStringLiteral("/in"));
        common::files::writeAtomically(p, bytes);
        return p;
    }
    // Gives a path relative to the root, for use with exists(), readFile() and writeFile(), which
    // put the root in front themselves. The id has to be in lower case to match the name the store
    // gives its journals.
    QString journal(const QString& folder, const ZaveAsset& asset) const {
        return folder + QLatin1Char('/') + common::uuids::lower(asset.id) + QStringLiteral(".json");
    }
    // Builds the record alone and writes nothing to disk. The byte count is a claim: a test that
    // wants recovery to succeed must write a copy of exactly that length, and one that wants a
    // mismatch must not. Each call draws a new id, so records in one test never share a file name.
    ZaveAsset pendingAsset(ZaveAssetKind kind, const QString& ext, qint64 bytes) const {
        return {QUuid::createUuid(), kind, QStringLiteral("Song.") + ext, ext, bytes,
                QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC)};
    }
    // An empty name gives the journal its regular name, the lower-case id. Passing a name puts the
    // same contents under a different file name, to test that the two must agree.
    void writeJournal(const QString& folder, const ZaveAsset& asset, const QString& name = {}) const {
        writeFile(folder + QLatin1Char('/') + (name.isEmpty() ? common::uuids::lower(asset.id) + QStringLiteral(".json") : name),
                  cj::writeBytes(asset.toJson()));
    }
};

} // namespace

TEST_F(ImportTest, ImportKeepsTheOriginalUnderItsId) {
    auto store = openedStore();
    // The upper-case extension separates two rules: the extension is lowered for the stored file,
    // while the display name keeps the user's spelling.
    const auto asset = store.importFile(source(QStringLiteral("Take One.M4A"), "audio-bytes"), ZaveAssetKind::audio);
    EXPECT_EQ(asset.fileExtension, "m4a");
    EXPECT_EQ(asset.displayName, "Take One.M4A");
    EXPECT_EQ(asset.byteCount, 11);
    EXPECT_EQ(asset.internalFilename(), common::uuids::lower(asset.id) + ".m4a");
    EXPECT_EQ(readFile(QStringLiteral("Assets/") + asset.internalFilename()), QByteArray("audio-bytes"));
    EXPECT_TRUE(exists(journal(QStringLiteral("AudioImports"), asset)));
    EXPECT_EQ(store.assetURL(asset), path(QStringLiteral("Assets/") + asset.internalFilename()));
    // The import time is cut to a whole second, so its millisecond part is zero.
    EXPECT_EQ(asset.importedAt.time().msec(), 0);

    // An extension that does not qualify is dropped and the import still succeeds. The first has
    // 16 characters where 12 is the limit, the second has hyphens, and the third name has no dot.
    // The stored name is then the bare id, without a trailing dot.
    for (const char* name : {"chart.averyverylongext", "chart.p-d-f", "noextension"}) {
        const auto plain = store.importFile(source(QString::fromUtf8(name), "pdf"), ZaveAssetKind::document);
        EXPECT_EQ(plain.fileExtension, "") << name;
        EXPECT_EQ(plain.internalFilename(), common::uuids::lower(plain.id));
        EXPECT_NO_THROW(store.assetURL(plain));
        EXPECT_TRUE(exists(journal(QStringLiteral("FileImports"), plain)));
    }
}

TEST_F(ImportTest, FoldersLinksAndOversizedAudioAreRefused) {
    auto store = openedStore();
    const QString real = source(QStringLiteral("real.wav"), "x");
    const QString link = tmp.path() + QStringLiteral("/in/link.wav");
    // The target is an ordinary file that could be imported directly, so being a link is the one
    // reason left for the refusal.
    ASSERT_EQ(::symlink(QFile::encodeName(real).constData(), QFile::encodeName(link).constData()), 0);
    const QString notRegular =
        QStringLiteral("Saved music could not be read: Choose a regular file, not a folder or file link. Your files have not been changed.");
    // The folder exists, because source() created it, so this is refused for its type and not for
    // being absent.
    EXPECT_EQ(storeOutcome([&] { store.importFile(tmp.path() + QStringLiteral("/in"), ZaveAssetKind::document); }), notRegular);
    EXPECT_EQ(storeOutcome([&] { store.importFile(link, ZaveAssetKind::audio); }), notRegular);

    const QString big = source(QStringLiteral("big.wav"), "");
    // Growing an empty file with truncate gives it the needed length without writing that much
    // data. One byte over the maximum is the smallest size that must be refused.
    ASSERT_EQ(::truncate(QFile::encodeName(big).constData(), ZaveStoreCore::maximumAudioImportBytes + 1), 0);
    EXPECT_EQ(storeOutcome([&] { store.importFile(big, ZaveAssetKind::audio); }),
              "This import is too large to read safely. The original file has not been changed.");
    // Refusal has to come before anything is recorded or kept, otherwise the next start would find
    // a half-made import. isEmpty() is also true for a folder that was never created.
    EXPECT_TRUE(QDir(path(QStringLiteral("AudioImports"))).isEmpty());
    EXPECT_TRUE(QDir(path(QStringLiteral("FileImports"))).isEmpty());
    EXPECT_TRUE(QDir(path(QStringLiteral("Assets"))).isEmpty());
}

TEST_F(ImportTest, PastedPayloadLimit) {
    auto store = openedStore();
    // The limit is inclusive: a payload of exactly the maximum is kept and reads back at full
    // length, while one more byte is refused below.
    const auto kept = store.preservePastedPayload(QByteArray(ZaveStoreCore::maximumPastedBytes, 'a'));
    // The caller hands over bytes without a name, so the store supplies this display name itself.
    EXPECT_EQ(kept.displayName, "Shared strum.txt");
    EXPECT_EQ(kept.kind, ZaveAssetKind::pwaPayload);
    EXPECT_EQ(store.readPayload(kept).size(), ZaveStoreCore::maximumPastedBytes);
    EXPECT_EQ(storeOutcome([&] { store.preservePastedPayload(QByteArray(ZaveStoreCore::maximumPastedBytes + 1, 'a')); }),
              "This import is too large to read safely. The original file has not been changed.");
}

TEST_F(ImportTest, AssetLookupRefusesChangedFiles) {
    auto store = openedStore();
    const QString message = QStringLiteral("Saved music could not be read: %1. Your files have not been changed.");
    // Each call makes a new asset with its own id and its own 5-byte copy, so damaging one copy
    // does not affect the cases after it.
    auto imported = [&] { return store.importFile(source(QStringLiteral("a.pdf"), "12345"), ZaveAssetKind::document); };

    auto linked = imported();
    const QString file = path(QStringLiteral("Assets/") + linked.internalFilename());
    // The stored copy has to go first, since symlink() fails when its path already exists.
    QFile::remove(file);
    ASSERT_EQ(::symlink("/etc/hostname", QFile::encodeName(file).constData()), 0);
    EXPECT_EQ(storeOutcome([&] { store.assetURL(linked); }), message.arg("Asset is not a regular app-owned file"));

    auto truncated = imported();
    // Cuts the copy from 5 bytes to 2 while the record still says 5. Lookup compares the two
    // lengths.
    ASSERT_EQ(::truncate(QFile::encodeName(path(QStringLiteral("Assets/") + truncated.internalFilename())).constData(), 2), 0);
    EXPECT_EQ(storeOutcome([&] { store.assetURL(truncated); }), message.arg("Original asset size changed"));

    auto deleted = imported();
    QFile::remove(path(QStringLiteral("Assets/") + deleted.internalFilename()));
    // A missing file has a message of its own, without the "could not be read" wording used for
    // the other failures.
    EXPECT_EQ(storeOutcome([&] { store.assetURL(deleted); }),
              "The original file is missing. Your other music has not been changed.");

    auto unsafe = imported();
    // Here the file on disk is intact and just the record in memory is altered, so the refusal
    // comes from checking the record. The same holds for the negative byte count below.
    unsafe.fileExtension = QStringLiteral("../x");
    EXPECT_EQ(storeOutcome([&] { store.assetURL(unsafe); }), message.arg("Unsafe asset reference"));
    auto negative = imported();
    negative.byteCount = -1;
    EXPECT_EQ(storeOutcome([&] { store.assetURL(negative); }), message.arg("Unsafe asset reference"));
    // The document was imported normally and its copy is whole. readPayload() refuses it for its
    // kind, as it accepts payload assets and not documents.
    EXPECT_EQ(storeOutcome([&] { store.readPayload(imported()); }), message.arg("Not an import payload"));
}

TEST(ZaveAsset, SafeExtensions) {
    // The rule is at most 12 lower-case ASCII letters or digits, and the empty string counts as
    // having no extension. "abcdefghij12" has exactly 12 characters; the refused "abcdefghij123"
    // has 13.
    for (const char* ok : {"", "pdf", "m4a", "abcdefghij12"})
        EXPECT_TRUE(isSafeFileExtension(QString::fromUtf8(ok))) << ok;
    for (const char* bad : {"PDF", "pdf ", "tar.gz", "abcdefghij123", "a/b", "é", "p-f"})
        EXPECT_FALSE(isSafeFileExtension(QString::fromUtf8(bad))) << bad;
    // A byte count of zero is allowed, so an empty file can be referenced; the first refused value
    // is -1.
    ZaveAsset a{QUuid::createUuid(), ZaveAssetKind::audio, "x", "wav", 0, {}};
    EXPECT_TRUE(a.isSafeReference());
    a.byteCount = -1;
    EXPECT_FALSE(a.isSafeReference());
    // toJson() does not check the record: it encodes this one although its byte count is -1.
    auto json = a.toJson();
    json["kind"] = "video";
    EXPECT_THROW(ZaveAsset::fromJson(json), common::DecodingError);
}

// What the next start finds after an import stopped at each point.
TEST_F(ImportTest, InterruptedImportsAreRecoveredAtEachStage) {
    // Stopped after the copy was staged and before its journal was written. Nothing on disk tells
    // what the copy was for.
    const auto stagedOnly = pendingAsset(ZaveAssetKind::pwaPayload, "json", 4);
    writeFile(QStringLiteral("Staging/") + stagedOnly.internalFilename(), "abcd");

    // Stopped after the journal was written and before the copy was moved. Recovery can finish the
    // move, because the journal names the copy and the 4 bytes match.
    const auto journalled = pendingAsset(ZaveAssetKind::document, "pdf", 4);
    writeFile(QStringLiteral("Staging/") + journalled.internalFilename(), "abcd");
    writeJournal(QStringLiteral("FileImports"), journalled);

    // Stopped after the move, with the journal still waiting to be acknowledged. The empty
    // extension also covers recovery of a file named by its bare id.
    const auto moved = pendingAsset(ZaveAssetKind::pwaPayload, "", 3);
    writeFile(QStringLiteral("Assets/") + moved.internalFilename(), "xyz");
    writeJournal(QStringLiteral("FileImports"), moved);

    // The journal claims 10 bytes and the staged copy has 4, as if copying had been cut short. It
    // must not be offered as a finished import.
    const auto wrongSize = pendingAsset(ZaveAssetKind::document, "pdf", 10);
    writeFile(QStringLiteral("Staging/") + wrongSize.internalFilename(), "abcd");
    writeJournal(QStringLiteral("FileImports"), wrongSize);

    // From here on the copies are whole and already in Assets/, so the journal alone decides. This
    // one holds the right id, but its file name spells it in upper case.
    const auto upperName = pendingAsset(ZaveAssetKind::document, "pdf", 1);
    writeFile(QStringLiteral("Assets/") + upperName.internalFilename(), "a");
    writeJournal(QStringLiteral("FileImports"), upperName, common::uuids::upper(upperName.id) + ".json");

    // A recording is not one of the kinds that belong in FileImports/, so it is passed over there
    // even though its name and size are right.
    const auto foreignKind = pendingAsset(ZaveAssetKind::recording, "caf", 1);
    writeFile(QStringLiteral("Assets/") + foreignKind.internalFilename(), "a");
    writeJournal(QStringLiteral("FileImports"), foreignKind);

    // The journal's file name carries a different id from the one inside it.
    const auto otherId = pendingAsset(ZaveAssetKind::document, "pdf", 1);
    writeFile(QStringLiteral("Assets/") + otherId.internalFilename(), "a");
    writeJournal(QStringLiteral("FileImports"), otherId, common::uuids::lower(QUuid::createUuid()) + ".json");

    // A journal that cannot be parsed must be skipped without stopping the start or hiding the
    // good ones beside it.
    writeFile(QStringLiteral("FileImports/junk.json"), "{not json");

    // The files above have to exist before this call, since its load() plays the part of the next
    // start.
    auto store = openedStore();
    const auto pending = store.pendingFileImports();
    QSet<QUuid> ids;
    for (const auto& a : pending)
        ids.insert(a.id);
    // Of the seven journals two come back. A set is used because the order of the pending list is
    // not part of what is promised.
    EXPECT_EQ(ids, (QSet<QUuid>{journalled.id, moved.id}));
    // The test wrote these bytes to Staging/ alone, so finding them here shows that recovery
    // completed the move.
    EXPECT_EQ(readFile(QStringLiteral("Assets/") + journalled.internalFilename()), QByteArray("abcd"));
    // A staged copy that no journal names is dead weight, cleared at start; a journalled one
    // is left for the user to sort out.
    EXPECT_FALSE(exists(QStringLiteral("Staging/") + stagedOnly.internalFilename()));
    EXPECT_TRUE(exists(QStringLiteral("Staging/") + wrongSize.internalFilename()));
    EXPECT_TRUE(exists(journal(QStringLiteral("FileImports"), foreignKind)));
    EXPECT_TRUE(store.pendingAudioImports().isEmpty());
}

TEST_F(ImportTest, AcknowledgementsFollowOnlyTheSavedDocument) {
    auto store = openedStore();
    const auto pdf = store.importFile(source(QStringLiteral("chart.pdf"), "%PDF"), ZaveAssetKind::document);
    const auto song = store.importFile(source(QStringLiteral("song.wav"), "RIFF"), ZaveAssetKind::audio);
    const auto kit = store.importFile(source(QStringLiteral("kit.ztokit"), "{}"), ZaveAssetKind::pwaPayload);

    auto doc = document();
    // Listing an asset in the catalogue is not enough to release its journal. A payload also needs
    // an import record, a document needs a chart and audio needs a library item. At this first
    // save just the kit has its second half.
    doc.assets = {pdf, song, kit};
    doc.imports = {ZaveImportRecord{QUuid::createUuid(), kit.id, std::nullopt, kit.importedAt, "Converted"}};
    store.save(doc, 1);

    // The kit has its import record; the chart has none yet; the song is not in the audio library.
    store.acknowledgeFileImport(kit.id);
    // Acknowledging too early is not an error: the call returns normally and the journal stays, so
    // the import can still be recovered.
    store.acknowledgeFileImport(pdf.id);
    store.acknowledgeAudioImport(song.id);
    EXPECT_FALSE(exists(journal(QStringLiteral("FileImports"), kit)));
    EXPECT_TRUE(exists(journal(QStringLiteral("FileImports"), pdf)));
    EXPECT_TRUE(exists(journal(QStringLiteral("AudioImports"), song)));

    ZaveChart chart;
    chart.assetID = pdf.id;
    ZaveAudioItem item;
    item.id = QUuid::createUuid();
    item.assetID = song.id;
    item.title = QStringLiteral("Song");
    doc.chartLibrary = ZaveChartLibrary{{chart}, std::nullopt, std::nullopt};
    doc.audioLibrary = ZaveAudioLibrary{{item}, {}, std::nullopt};
    // The new references count once they are saved. Setting them on doc in memory would not be
    // enough, which is why both acknowledgements come after this call.
    store.save(doc, 2);
    store.acknowledgeFileImport(pdf.id);
    store.acknowledgeAudioImport(song.id);
    EXPECT_FALSE(exists(journal(QStringLiteral("FileImports"), pdf)));
    EXPECT_FALSE(exists(journal(QStringLiteral("AudioImports"), song)));
    store.acknowledgeFileImport(pdf.id); // repeating is harmless

    // A chart whose asset was dropped from the catalogue keeps its journal.
    const auto orphan = store.importFile(source(QStringLiteral("orphan.pdf"), "%PDF"), ZaveAssetKind::document);
    // Such a document fails validation, so it is never saved.
    ZaveChart orphanChart;
    // The orphan's id is not added to doc.assets, so the chart points at an asset the document
    // does not list.
    orphanChart.assetID = orphan.id;
    doc.chartLibrary = ZaveChartLibrary{{orphanChart}, std::nullopt, std::nullopt};
    EXPECT_EQ(storeOutcome([&] { store.save(doc, 3); }),
              "Saved music could not be read: Missing chart asset reference. Your files have not been changed.");
    // The failed save leaves the second document as the last saved one. That document does not
    // mention the orphan, so the acknowledgement finds no reason to drop the journal.
    store.acknowledgeFileImport(orphan.id);
    EXPECT_TRUE(exists(journal(QStringLiteral("FileImports"), orphan)));
}

// An import journal is read up to 65,536 bytes; one byte more and the import is not recovered.
TEST_F(ImportTest, JournalsAreReadUpToTheirSizeCap) {
    // Pairs each journal folder with a kind that belongs in it, because a journal of the wrong
    // kind would be passed over whatever its size.
    for (const auto& [folder, kind, ext] : {std::tuple{QStringLiteral("AudioImports"), ZaveAssetKind::audio, QStringLiteral("wav")},
                                             std::tuple{QStringLiteral("FileImports"), ZaveAssetKind::document, QStringLiteral("pdf")}}) {
        for (const auto& [size, recovered] : {std::pair{ZaveStoreCore::maximumJournalBytes, true},
                                              std::pair{ZaveStoreCore::maximumJournalBytes + 1, false}}) {
            // Clears what the previous case left, as the check below expects exactly one pending
            // import.
            QDir(root()).removeRecursively();
            const auto asset = pendingAsset(kind, ext, 4);
            // The copy is already in Assets/ with the claimed 4 bytes, so the length of the
            // journal is the one thing that can decide the outcome.
            writeFile(QStringLiteral("Assets/") + asset.internalFilename(), "abcd");
            QByteArray text = cj::writeBytes(asset.toJson());
            // Spaces after a JSON value are allowed, so padding changes the length and not the
            // meaning. A record of 300 bytes, for example, would get 65,236 spaces to reach
            // 65,536.
            text.append(QByteArray(size - text.size(), ' '));
            writeFile(journal(folder, asset), text);
            auto store = openedStore();
            const auto pending = folder == QLatin1String("AudioImports") ? store.pendingAudioImports() : store.pendingFileImports();
            // The size is tested first so that pending[0] is not read from an empty list.
            EXPECT_EQ(pending.size() == 1 && pending[0].id == asset.id, recovered) << folder.toStdString() << " journal of " << size << " bytes";
        }
    }
}

// A journal is outside input: one whose asset name would leave the store's folders (a `..`, an
// absolute path, an extension outside the safe set) or whose copy is a link recovers nothing,
// moves nothing into Assets/ and leaves what lies outside the store as it was.
TEST_F(ImportTest, RecoveryTrustsNoJournalWhoseAssetLeavesItsFolder) {
    // A separate temporary folder, so the target lies outside the test's own folder as well as
    // outside the store.
    QTemporaryDir outsideFolder;
    const QString outside = outsideFolder.path() + QStringLiteral("/outside.pdf");
    {
        // The inner scope closes the file, and so flushes its 4 bytes, before any row links to it
        // or reads it.
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("abcd");
    }
    struct Row {
        const char* name;
        QString extension;
        // Sets the store's folders up as the journal's name would need them; answers the
        // entries, relative to the store, where nothing may appear.
        std::function<QStringList(const ZaveAsset&)> arrange;
    };
    const auto stem = [](const ZaveAsset& a) { return common::uuids::lower(a.id); };
    const std::vector<Row> rows = {
        {"a name that climbs out of its folder", QStringLiteral("a/../x"),
         [&](const ZaveAsset& a) {
             // The stored name would be the id followed by ".a/../x". The system resolves ".."
             // only through a folder that exists, so both "<id>.a" folders are made.
             // Staging/<id>.a/../x then really leads to Staging/x, which has the claimed 4 bytes,
             // and just a check of the name can stop the move.
             QDir().mkpath(path(QStringLiteral("Staging/") + stem(a) + QStringLiteral(".a")));
             QDir().mkpath(path(QStringLiteral("Assets/") + stem(a) + QStringLiteral(".a")));
             writeFile(QStringLiteral("Staging/x"), "abcd");
             return QStringList{QStringLiteral("Assets/x")};
         }},
        {"an absolute path", outside,
         [&](const ZaveAsset&) { return QStringList{}; }},
        {"an extension outside the safe set", QStringLiteral("tar.gz"),
         [&](const ZaveAsset& a) {
             // The staged copy has the name and length the journal claims, leaving the two-part
             // extension as the sole reason to refuse it. The upper-case row works the same way.
             writeFile(QStringLiteral("Staging/") + stem(a) + QStringLiteral(".tar.gz"), "abcd");
             return QStringList{QStringLiteral("Assets/") + stem(a) + QStringLiteral(".tar.gz")};
         }},
        {"an upper-case extension", QStringLiteral("PDF"),
         [&](const ZaveAsset& a) {
             writeFile(QStringLiteral("Staging/") + stem(a) + QStringLiteral(".PDF"), "abcd");
             return QStringList{QStringLiteral("Assets/") + stem(a) + QStringLiteral(".PDF")};
         }},
        {"a staged copy that is a link", QStringLiteral("pdf"),
         [&](const ZaveAsset& a) {
             // The folder must exist first, because QFile::link does not create parent folders.
             // The link's target has the claimed 4 bytes, so following the link would make the
             // size look right.
             common::files::ensurePrivateDirectory(path(QStringLiteral("Staging")));
             QFile::link(outside, path(QStringLiteral("Staging/") + a.internalFilename()));
             return QStringList{QStringLiteral("Assets/") + a.internalFilename()};
         }},
        {"a kept copy that is a link", QStringLiteral("pdf"),
         [&](const ZaveAsset& a) {
             common::files::ensurePrivateDirectory(path(QStringLiteral("Assets")));
             QFile::link(outside, path(QStringLiteral("Assets/") + a.internalFilename()));
             // The link already stands in Assets/ before the start, so there is no entry to
             // forbid. What counts is that the import is not offered and the target stays as it
             // was.
             return QStringList{};
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const QString& folder : {QStringLiteral("FileImports"), QStringLiteral("AudioImports")}) {
            SCOPED_TRACE(folder.toStdString());
            // Each row and folder starts from an empty root, so an entry found under Assets/ can
            // only come from this case.
            QDir(root()).removeRecursively();
            const bool audio = folder == QLatin1String("AudioImports");
            ZaveAsset asset = pendingAsset(audio ? ZaveAssetKind::audio : ZaveAssetKind::document, QStringLiteral("pdf"), 4);
            // The extension is replaced after the record is built, so the display name stays
            // "Song.pdf" and the rows differ in the extension alone.
            asset.fileExtension = row.extension;
            // Arranging comes after the extension is set, since some rows build the link's name
            // from the asset, and before the store is opened, since opening is what triggers
            // recovery.
            const QStringList forbidden = row.arrange(asset);
            writeJournal(folder, asset);
            auto store = openedStore();
            const auto pending = audio ? store.pendingAudioImports() : store.pendingFileImports();
            EXPECT_TRUE(std::none_of(pending.begin(), pending.end(), [&](const ZaveAsset& a) { return a.id == asset.id; }));
            for (const QString& entry : forbidden)
                EXPECT_FALSE(exists(entry)) << entry.toStdString() << " was made from the journal";
            QFile kept(outside);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), QByteArray("abcd")) << "the file outside the store changed";
            // Opening a file follows links, so the contents alone would not show that the file had
            // been replaced by a link to a copy.
            EXPECT_FALSE(QFileInfo(outside).isSymLink());
        }
    }
}
