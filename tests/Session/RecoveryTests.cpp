// What the start-up load finishes of an earlier run: file imports stopped at each point of
// their journal, audio imports, and takes that the document already holds.

#include "SessionFixture.h"

#include "Store/DocumentFixture.h"
#include "Common/Files.h"

#include <atomic>
#include <cerrno>

#include <QDir>

using namespace sessiontest;

namespace {

// Base for the start-up tests. They first leave files behind with a bare store core, then start
// the session on the same folder and compare what it holds in memory with the saved document and
// the journals left on disk.
class StartupRecovery : public SessionTest {
protected:
    // No app running and an empty data folder, for the next row.
    void startOver() {
        // The session goes before the store it works with, and both go before the folder, so
        // nothing has the files open or writes them again while they are deleted.
        session.reset();
        store.reset();
        QDir(root()).removeRecursively();
    }
    // An earlier run of the app, on the same data folder.
    template <class F>
    void earlierRun(F&& f) {
        // The core lives just for this call. It is gone when the helper returns, so the session
        // started next does not share the folder with it.
        ZaveStoreCore core(root());
        core.load();
        f(core);
    }
    // Writes a file for an import to copy from. The QFile closes when the function returns, so the
    // bytes are complete on disk before the caller uses the path.
    QString source(const QString& name, const QByteArray& bytes) {
        const QString file = tmp.path() + QStringLiteral("/outside/") + name;
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return file;
    }
    // Path of an import's journal, named after the asset's id. Audio imports keep theirs in a
    // folder of their own, so those tests pass "AudioImports".
    QString journal(const ZaveAsset& asset, const char* folder = "FileImports") const {
        return QString::fromUtf8(folder) + QLatin1Char('/') + common::uuids::lower(asset.id) + QStringLiteral(".json");
    }
    static bool holds(const std::vector<ZaveAsset>& assets, const QUuid& id) {
        return std::any_of(assets.begin(), assets.end(), [&](const ZaveAsset& a) { return a.id == id; });
    }
};

// One row per point an import can stop at; the recovery must end with the original kept,
// listed in the saved document, and its journal gone.
TEST_F(StartupRecovery, AFileImportStoppedAtEachPointIsFinished) {
    // importFile() by itself leaves the state of movedIntoAssets: the copy in Assets and a journal
    // beside it. The other two are made from that, one by moving the copy back to Staging, the
    // other by also saving a document that lists it.
    enum class Stop { journalWritten, movedIntoAssets, savedNotAcknowledged };
    const struct {
        const char* name;
        Stop stop;
        ZaveAssetKind kind;
        const char* file;
    } rows[] = {
        {"journal written, copy still staged", Stop::journalWritten, ZaveAssetKind::pwaPayload, "kit.ztokit"},
        {"moved into the assets", Stop::movedIntoAssets, ZaveAssetKind::pwaPayload, "groove.json"},
        {"moved, a chart", Stop::movedIntoAssets, ZaveAssetKind::document, "Chart.PDF"},
        {"moved, a text document", Stop::movedIntoAssets, ZaveAssetKind::document, "notes.txt"},
        {"saved, not acknowledged", Stop::savedNotAcknowledged, ZaveAssetKind::pwaPayload, "strum.txt"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        startOver();
        // The row's name is part of the content, so a file left over from another row would not
        // pass for this one.
        const QByteArray bytes = QByteArray("original ") + row.name;
        ZaveAsset asset;
        earlierRun([&](ZaveStoreCore& core) {
            asset = core.importFile(source(QString::fromUtf8(row.file), bytes), row.kind);
            const QString name = asset.internalFilename();
            if (row.stop == Stop::journalWritten)
                QFile::rename(path(QStringLiteral("Assets/") + name), path(QStringLiteral("Staging/") + name));
            if (row.stop == Stop::savedNotAcknowledged) {
                // The document lists both the asset and its import record, but the journal is left
                // lying. Start-up must see that the work is done and add neither a second time.
                ZaveDocument d = storetest::document();
                d.assets = {asset};
                d.imports = {ZaveImportRecord{testsupport::uuid(5), asset.id, std::nullopt, asset.importedAt,
                                              QStringLiteral("Converted")}};
                core.save(d, 1);
            }
        });

        startAndLoad();
        ASSERT_EQ(session->storageState(), StorageState::saved);
        EXPECT_EQ(readFile(QStringLiteral("Assets/") + asset.internalFilename()), bytes) << "the original is kept";
        // Kept in a variable because the iterators found below have to come from one and the same
        // document; a second call would read another copy.
        const ZaveDocument saved = savedDocument();
        EXPECT_TRUE(holds(saved.assets, asset.id));
        EXPECT_EQ(std::count_if(saved.assets.begin(), saved.assets.end(), [&](const ZaveAsset& a) { return a.id == asset.id; }), 1);

        const auto record = std::find_if(saved.imports.begin(), saved.imports.end(),
                                         [&](const ZaveImportRecord& r) { return r.originalAssetID == asset.id; });
        const bool chart = saved.chartLibrary && saved.chartLibrary->charts.size() == 1
                           && saved.chartLibrary->charts[0].assetID == asset.id;
        if (row.kind == ZaveAssetKind::pwaPayload) {
            ASSERT_NE(record, saved.imports.end());
            EXPECT_EQ(std::count_if(saved.imports.begin(), saved.imports.end(),
                                    [&](const ZaveImportRecord& r) { return r.originalAssetID == asset.id; }),
                      1);
            // Where the document was already saved, the record is the earlier run's own, with its
            // state "Converted", so the recovery's wording and values are not expected there.
            if (row.stop != Stop::savedNotAcknowledged) {
                EXPECT_EQ(record->conversionState, QStringLiteral("Recovered original · conversion not attempted"));
                EXPECT_EQ(record->importedAt, asset.importedAt);
                EXPECT_FALSE(record->detectedKind);
            }
        } else {
            EXPECT_EQ(record, saved.imports.end());
        }
        // A document becomes a chart by its extension. "Chart.PDF" must count too, so the stored
        // extension is expected in lower case; "notes.txt" gives no chart.
        EXPECT_EQ(chart, asset.fileExtension == QLatin1String("pdf"));
        // The journal goes once the saved document shows the original as an import or a
        // chart; a plain document stays journalled and is registered again, once, next time.
        EXPECT_EQ(exists(journal(asset)), record == saved.imports.end() && !chart);
        if (chart) {
            // A recovered chart has no reading state to bring back, so it has to open with these
            // starting values.
            const ZaveChart& c = saved.chartLibrary->charts[0];
            EXPECT_EQ(c.pageIndex, 0);
            EXPECT_EQ(c.mode, ZaveChartReadingMode::scroll);
            EXPECT_EQ(c.appearance, ZaveChartAppearance::paper);
            EXPECT_EQ(c.pointsPerSecond, 18);
            EXPECT_FALSE(c.anchors);
        }
    }
}

// The journal is the only thing that still knows of an original the document does not list
// yet: it may go only once a save holding the original has reached the disk. A start whose
// save fails keeps every journal, and the next start finishes the recovery.
TEST_F(StartupRecovery, AStartWhoseSaveFailsKeepsTheJournalsForTheNextStart) {
    const struct {
        const char* name;
        ZaveAssetKind kind;
        const char* file;
        const char* folder;
    } rows[] = {
        {"a groove file", ZaveAssetKind::pwaPayload, "groove.json", "FileImports"},
        {"a chart", ZaveAssetKind::document, "Chart.pdf", "FileImports"},
        {"an audio file", ZaveAssetKind::audio, "Song.wav", "AudioImports"},
    };
    // Atomic, so that the fault handler may read it on a different thread from the one that sets
    // it here.
    std::atomic<bool> failWrites{false};
    const common::files::InjectedFaults faults([&](common::files::FileCall call, const QString& p) {
        // Fails just the rename that puts a new zave.json in place. Other file calls still work,
        // deleting a journal included, so a journal that survives was kept by decision and not
        // because it could not be deleted.
        return failWrites && call == common::files::FileCall::rename && p.endsWith(QStringLiteral("/zave.json")) ? EIO : 0;
    });
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        startOver();
        const QByteArray bytes = QByteArray("original ") + row.name;
        ZaveAsset asset;
        earlierRun([&](ZaveStoreCore& core) {
            asset = core.importFile(source(QString::fromUtf8(row.file), bytes), row.kind);
            // Saves a document without the asset, so that there is a file whose bytes can be
            // compared after the failed start.
            core.save(storetest::document(), 1);
        });
        const QByteArray before = readFile(QStringLiteral("zave.json"));

        // The fault covers the start and nothing else. It is lifted before the second start, which
        // has to be able to save.
        failWrites = true;
        startAndLoad();
        failWrites = false;
        EXPECT_EQ(session->storageState(), StorageState::failed);
        EXPECT_TRUE(holds(session->assets(), asset.id)) << "the original is registered in memory";
        EXPECT_EQ(readFile(QStringLiteral("zave.json")), before) << "nothing was saved";
        EXPECT_TRUE(exists(journal(asset, row.folder))) << "the journal stays while no save holds the original";
        // The message that originals were recovered must not appear while nothing is on disk.
        // value_or covers the case of no message at all.
        EXPECT_NE(session->audioImportMessage().value_or(QString()),
                  QStringLiteral("Recovered originals · inspect audio to prepare playback"));

        // Unlike startOver(), this leaves the folder alone: the second start has to find the
        // journal and the copy that the first one kept.
        session.reset();
        store.reset();
        startAndLoad();
        ASSERT_EQ(session->storageState(), StorageState::saved);
        EXPECT_FALSE(exists(journal(asset, row.folder)));
        const ZaveDocument saved = savedDocument();
        // The first start had the asset in memory and the second registers it again from the
        // journal, yet the document must list it once.
        EXPECT_EQ(std::count_if(saved.assets.begin(), saved.assets.end(), [&](const ZaveAsset& a) { return a.id == asset.id; }), 1);
        EXPECT_EQ(readFile(QStringLiteral("Assets/") + asset.internalFilename()), bytes);
    }
}

TEST_F(StartupRecovery, ACopyThatNeverGotAJournalIsNotRegistered) {
    // No earlier run has prepared this folder, so Staging is made by hand. A file there without a
    // journal may be half a copy, and nothing tells what it was, so it must not turn up among the
    // assets.
    common::files::ensurePrivateDirectory(path(QStringLiteral("Staging")));
    common::files::writeAtomically(path(QStringLiteral("Staging/0a0a0a0a-0000-4000-8000-000000000001.pdf")), "x");
    startAndLoad();
    EXPECT_TRUE(session->assets().empty());
    EXPECT_TRUE(savedDocument().assets.empty());
}

TEST_F(StartupRecovery, RecoveringAgainFindsNothingLeftToDo) {
    ZaveAsset asset;
    earlierRun([&](ZaveStoreCore& core) {
        asset = core.importFile(source(QStringLiteral("kit.json"), "kit"), ZaveAssetKind::pwaPayload);
        core.save(storetest::document(), 1);
    });
    start();
    testsupport::await(session->loadSavedMusic());
    settle();
    // Registered and saved: a second pass finds nothing left to do.
    EXPECT_FALSE(exists(journal(asset)));
    // auto makes a copy here, so the list before the second pass is compared with the list after
    // it and not with itself.
    const auto assets = session->assets();
    testsupport::await(session->recoverFileImports());
    EXPECT_EQ(session->assets(), assets);
}

TEST_F(StartupRecovery, AudioImportsAreRegisteredOnceAndAcknowledged) {
    ZaveAsset asset;
    earlierRun([&](ZaveStoreCore& core) {
        // Four bytes are not playable audio, and they need not be: recovery registers the file
        // without inspecting it. That is why info is empty below and the message asks for an
        // inspection.
        asset = core.importFile(source(QStringLiteral("Song.wav"), "RIFF"), ZaveAssetKind::audio);
        core.save(storetest::document(), 1);
    });
    startAndLoad();
    EXPECT_FALSE(exists(journal(asset, "AudioImports")));
    EXPECT_EQ(session->audioImportMessage(), QStringLiteral("Recovered originals · inspect audio to prepare playback"));
    const ZaveDocument saved = savedDocument();
    ASSERT_TRUE(saved.audioLibrary);
    ASSERT_EQ(saved.audioLibrary->items.size(), 1u);
    EXPECT_EQ(saved.audioLibrary->items[0].assetID, asset.id);
    EXPECT_EQ(saved.audioLibrary->items[0].title, QStringLiteral("Song.wav"));
    EXPECT_FALSE(saved.audioLibrary->items[0].info);

    // Registers an asset that the recovery has already listed. It must be recognised and not added
    // to the library or the assets a second time.
    session->registerAudio(asset);
    EXPECT_EQ(session->audioLibrary().items.size(), 1u) << "registering twice adds nothing";
    EXPECT_EQ(session->assets().size(), 1u);
}

// A take kept in the document before the app stopped, but whose capture was never
// acknowledged, is acknowledged at start-up and never offered for recovery again.
TEST_F(StartupRecovery, TakesTheDocumentAlreadyHoldsAreAcknowledged) {
    ZaveCaptureManifest kept;
    ZaveCaptureManifest interrupted;
    earlierRun([&](ZaveStoreCore& core) {
        // The lambda returns nothing, as ASSERT_TRUE requires. A failed assertion leaves just the
        // lambda, not the test.
        auto write = [](const QUrl& url) {
            QFile f(url.toLocalFile());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("caff audio");
        };
        const ZaveCaptureTicket first = core.prepareCapture(ZaveRecordingPurpose::idea, std::nullopt,
                                                            QStringLiteral("Kept"), QString());
        write(first.url);
        kept = first.manifest;
        // The first take is carried on until its sound is an asset; its manifest stays because
        // nobody acknowledges it. The second stops with its sound still in Captures.
        const ZaveAsset asset = core.finalizeCapture(kept);
        const ZaveCaptureTicket second = core.prepareCapture(ZaveRecordingPurpose::idea, std::nullopt,
                                                             QStringLiteral("Cut"), QString());
        write(second.url);
        interrupted = second.manifest;

        // Lists the first take and leaves out the second. This is what start-up has to tell them
        // apart by, as both still have a manifest.
        ZaveDocument d = storetest::document();
        d.assets = {asset};
        ZaveRecording r;
        r.id = kept.id;
        r.assetID = asset.id;
        r.createdAt = kept.createdAt;
        r.duration = 1;
        r.title = kept.title;
        d.recordings = std::vector<ZaveRecording>{r};
        core.save(d, 1);
    });
    const QString keptManifest = QStringLiteral("Captures/") + common::uuids::lower(kept.id) + QStringLiteral(".json");
    // Makes sure the manifest was there to begin with; otherwise finding it gone after the start
    // would prove nothing.
    ASSERT_TRUE(exists(keptManifest));

    startAndLoad();
    EXPECT_FALSE(exists(keptManifest));
    ASSERT_EQ(session->recoverableCaptures().size(), 1u);
    // The take the document does not know must still be offered, so acknowledging one capture may
    // not sweep away the other.
    EXPECT_EQ(session->recoverableCaptures()[0].id, interrupted.id);
    EXPECT_EQ(session->recordings().size(), 1u);
    EXPECT_FALSE(session->recordingMessage());
}

// A data folder that refuses every write (read-only, full): the start says so first. It said
// "Original import recovery needs attention" although nothing was being imported.
TEST_F(StartupRecovery, AFolderThatCannotBeWrittenIsNamedAsTheProblem) {
    // Has to come before the faults are set up, since no write to the folder gets through after
    // that.
    writeSaved(documenttest::richDocument());
    common::files::InjectedFaults readOnly([&](common::files::FileCall call, const QString& path) {
        // These are the calls that change the folder. Others go through, so the saved document can
        // still be read, as on a volume mounted read-only.
        const bool writes = call == common::files::FileCall::mkdir || call == common::files::FileCall::write
                            || call == common::files::FileCall::rename || call == common::files::FileCall::link
                            || call == common::files::FileCall::unlink;
        // Limited to paths under the data folder; the test's other files are not affected. EROFS
        // is the system's error for a read-only file system.
        return writes && path.startsWith(root()) ? EROFS : 0;
    });
    startAndLoad();
    ASSERT_TRUE(session->errorMessage().has_value());
    // The message may run over several lines, and the first is the one that must name the cause.
    // Without a line break, section() returns the whole text.
    const QString firstLine = session->errorMessage()->section(QLatin1Char('\n'), 0, 0);
    EXPECT_FALSE(firstLine.contains(QStringLiteral("import"), Qt::CaseInsensitive)) << firstLine.toStdString();
    EXPECT_TRUE(firstLine.startsWith(QStringLiteral("Device storage is unavailable: "))) << firstLine.toStdString();
}

} // namespace
