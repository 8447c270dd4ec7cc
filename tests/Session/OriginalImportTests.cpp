// Imported originals: every file is kept byte for byte before it is converted, unless it is no
// JSON or too large to read; each kind of file and each reader's refusal leaves its record; the journal goes only after a save that holds the
// import; an interrupted import is recovered at the next start; exports carry the transport's
// tempo and merge into the original.

#include "SessionFixture.h"

#include "Common/Base64.h"
#include "Common/UuidText.h"
#include "Veltrane/Guitar/ZaveStrumPattern.h"

#include <QDir>

using namespace sessiontest;
namespace cj = common::json;

namespace {

// Puts picked files through the session's import and checks the kept original, its record, the
// converted music, the journal and the error message, then exports grooves again. The functions
// before the fixture build small groove, kit and handoff payloads, and the fixture's methods run
// an import to its end and read back what was stored. An import that succeeds stores and journals
// the file, converts it, saves the document and then drops the journal entry. Tests that need a
// failure use a malformed or oversized file, a folder in a file's place, or injected write errors.
cj::Value grooveFile(int tempo = 90) {
    return {{"format", "zto-groove"},
            {"version", 1},
            {"title", "Imported"},
            {"tempo", tempo},
            {"swing", 50},
            {"meter", {{"num", 4}, {"den", 4}, {"grouping", {4}}}},
            {"measures", cj::Value::array({{{"subdivisions", {4, 4, 4, 4}},
                                            {"data", {{"kick", {{"accent", nullptr, nullptr, nullptr},
                                                                {nullptr, nullptr, nullptr, nullptr},
                                                                {"normal", nullptr, nullptr, nullptr},
                                                                {nullptr, nullptr, nullptr, nullptr}}}}}}})}};
}

// The length 12 is given because the header holds zero bytes, at which a plain C string would end.
// The eight bytes after it are filler: there is a RIFF/WAVE signature here but no playable sound.
QByteArray wav() { return QByteArray("RIFF\x10\0\0\0WAVE", 12) + QByteArray(8, '\0'); }

// Builds a kit with one sample, kept as base64 text; the mapping's 0 is that sample's index in
// assets. Changing the format or the sample bytes is how the tests bring about the reader's
// different refusals.
cj::Value kitFile(const char* format = "zto-drum-kit-v2", const QByteArray& sample = wav()) {
    return {{"format", format},
            {"name", "Garage"},
            {"assets", cj::Value::array({{{"name", "kick.wav"}, {"data", common::base64::encode(sample).toStdString()}}})},
            {"mapping", {{"kick", 0}}}};
}

// Wraps a kit so that it sits under resource.data, which the importer has to open before it finds
// the kit itself.
cj::Value handoff(const cj::Value& kit) {
    return {{"contract", "zto-zave-handoff-v1"}, {"kind", "drum-kit"}, {"sourceZave", "batterlo"},
            {"targetZave", "veltrane"},          {"resource", {{"data", kit}}}};
}

class OriginalImports : public SessionTest {
protected:
    // Imports and exports do nothing until the saved music is loaded.
    void SetUp() override { startAndLoad(); }

    QString write(const QString& name, const QByteArray& bytes) const { return writeOutside(name, bytes); }
    // Waits for the import and then for what it leaves to run afterwards. Callers read the outcome
    // from the session's lists and error message.
    void import(const QString& file) {
        testsupport::await(session->preservePWAImport(file));
        settle();
    }
    // There must be at least one record, since back() on an empty list is undefined.
    const ZaveImportRecord& lastRecord() const { return session->imports().back(); }
    // Returns empty bytes both when there is no path and when the file cannot be opened, so a
    // comparison means something only if the expected bytes are not empty.
    QByteArray storedOriginal(const QUuid& assetID) {
        const std::optional<QString> url = testsupport::await(session->originalURL(assetID));
        if (!url)
            return {};
        QFile f(*url);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The journal keeps one file per asset, named after its id in lower case.
    bool journalled(const QUuid& assetID) const {
        return exists(QStringLiteral("FileImports/") + common::uuids::lower(assetID) + QStringLiteral(".json"));
    }
};

TEST_F(OriginalImports, AGrooveIsKeptConvertedSavedAndAcknowledged) {
    const QByteArray bytes = cj::writeBytes(grooveFile(), {true});
    // Taken before the import to show that a converted groove joins the library without replacing
    // the one in use.
    const std::optional<ZaveGroove> current = session->groove();
    import(write(QStringLiteral("verse.zto-groove"), bytes));

    ASSERT_EQ(session->assets().size(), 1u);
    const ZaveAsset asset = session->assets().front();
    EXPECT_EQ(asset.kind, ZaveAssetKind::pwaPayload);
    EXPECT_EQ(asset.displayName, QStringLiteral("verse.zto-groove"));
    EXPECT_EQ(lastRecord().detectedKind, QStringLiteral("zto-groove"));
    EXPECT_EQ(lastRecord().conversionState, QStringLiteral("Known groove fields ready") + dot + QStringLiteral("original preserved"));
    ASSERT_EQ(session->grooveLibrary().size(), 1u);
    // This id ties the groove to its kept file; a later export uses that file to merge into.
    EXPECT_EQ(session->grooveLibrary().front().originalAssetID, asset.id);
    EXPECT_EQ(session->groove(), current) << "the current groove stays";
    EXPECT_FALSE(session->errorMessage());
    EXPECT_FALSE(session->isImportingRhythm());

    // Saved at once, then the journal dropped; the original is byte for byte what was picked.
    EXPECT_EQ(session->storageState(), StorageState::saved);
    EXPECT_FALSE(journalled(asset.id));
    EXPECT_EQ(savedDocument().imports, session->imports());
    EXPECT_EQ(storedOriginal(asset.id), bytes);
}

TEST_F(OriginalImports, TheOriginalSurvivesSaveAndLoadByteForByte) {
    // The newline at the end is not part of the JSON value, so it would be lost if the original
    // were rebuilt from parsed data and not kept as bytes.
    const QByteArray bytes = cj::writeBytes(handoff(kitFile()), {true}) + "\n";
    import(write(QStringLiteral("Garage.ZTOKIT"), bytes));
    const ZaveAsset asset = session->assets().front();
    const std::vector<ZaveDrumKit> kits = session->drumKits();
    ASSERT_EQ(kits.size(), 1u);
    EXPECT_EQ(kits.front().name, QStringLiteral("Garage"));
    EXPECT_EQ(lastRecord().conversionState, QStringLiteral("Kit inspected") + dot + QStringLiteral("Available to prepare"));

    // The new session has only the disk to read from. No finishSaving() is needed first, because
    // the import has already saved when it ends.
    session.reset();
    start();
    testsupport::await(session->loadSavedMusic());
    settle();
    EXPECT_EQ(session->assets(), std::vector<ZaveAsset>{asset});
    EXPECT_EQ(session->drumKits(), kits);
    EXPECT_EQ(storedOriginal(asset.id), bytes);
}

TEST_F(OriginalImports, EachKindOfFileGetsItsRecord) {
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<QString> kind;
        QString state;
    };
    const QByteArray strumBytes = ZaveStrumPattern::makeDefault().exportData();
    // Begins with the Ogg signature where wav() has RIFF, and the kit reader refuses it. The
    // refusal counts samples from 1, so the asset at index 0 is reported as "Sample 1".
    const QByteArray silent = QByteArray("OggS") + QByteArray(16, '\0');
    // The strum comes first because the check after the loop takes its record from the front of
    // the list. A file recognised neither as a strum nor as a kit goes to the groove reader, which
    // is why the array and the handoff without a kit are recorded as "zto-groove" with that
    // reader's refusal.
    const Case cases[] = {
        {"strum.json", strumBytes, QStringLiteral("zto-strum-pattern-v1"), QStringLiteral("Strum ready") + dot + QStringLiteral("original preserved")},
        {"kit.json", cj::writeBytes(kitFile("zto-drum-kit-v3")), QStringLiteral("drum-kit"),
         QStringLiteral("Kit inspected") + dot + QStringLiteral("Unsupported kit shape engine")},
        {"newer.ztokit", cj::writeBytes(kitFile("zto-drum-kit-v9")), QStringLiteral("drum-kit"),
         QStringLiteral("Kit inspected") + dot + QStringLiteral("Kit version 9 is unavailable")},
        {"undecodable.ztokit", cj::writeBytes(kitFile("zto-drum-kit-v2", silent)), QStringLiteral("drum-kit"),
         QStringLiteral("Kit inspected") + dot + QStringLiteral("Sample 1 needs an unsupported decoder")},
        // The extension alone makes a kit, in any letter case.
        {"PLAIN.ZTOKIT", cj::writeBytes(cj::Value{{"name", "Plain"}}), QStringLiteral("drum-kit"),
         QStringLiteral("Original preserved") + dot + QStringLiteral("Unsupported drum-kit format; original preserved")},
        {"kind.json", cj::writeBytes(cj::Value{{"kind", "drum-kit"}}), QStringLiteral("drum-kit"),
         QStringLiteral("Original preserved") + dot + QStringLiteral("Unsupported drum-kit format; original preserved")},
        {"array.json", QByteArray("[1, 2]"), QStringLiteral("zto-groove"),
         QStringLiteral("Original preserved") + dot + QStringLiteral("Expected a groove JSON object")},
        {"newer.zto-groove", [] { cj::Value v = grooveFile(); v["version"] = 2; return cj::writeBytes(v); }(),
         QStringLiteral("zto-groove"), QStringLiteral("Original preserved") + dot + QStringLiteral("Groove version is unavailable; original preserved")},
        {"handoff.json", cj::writeBytes(cj::Value{{"contract", "zto-zave-handoff-v1"}, {"resource", 1}}), QStringLiteral("zto-groove"),
         QStringLiteral("Original preserved") + dot + QStringLiteral("A kit handoff is not a groove format")},
    };
    size_t n = 0;
    for (const Case& c : cases) {
        import(write(QLatin1String(c.name), c.bytes));
        ++n;
        // The rows share one session, so the list grows by one each time. Stopping here keeps the
        // checks below from reading the previous row's record.
        ASSERT_EQ(session->imports().size(), n) << c.name;
        EXPECT_EQ(lastRecord().detectedKind, c.kind) << c.name;
        EXPECT_EQ(lastRecord().conversionState, c.state) << c.name;
        EXPECT_EQ(lastRecord().originalAssetID, session->assets().back().id);
        // A refused conversion still keeps the file: the bytes are compared for the refused rows
        // as well.
        EXPECT_EQ(storedOriginal(lastRecord().originalAssetID), c.bytes) << c.name;
    }
    ASSERT_EQ(session->strumLibrary().size(), 1u);
    // The imported strum names the kept file it came from (the first record), as a pasted one does.
    EXPECT_EQ(session->strumLibrary().front().originalAssetID, std::optional(session->imports().front().originalAssetID));
    // Three rows say "Kit inspected": format v3, format v9 and the undecodable sample. These kits
    // are listed although they cannot be prepared. The two rows with an unsupported drum-kit
    // format add none.
    EXPECT_EQ(session->drumKits().size(), 3u);
    // The three rows handed to the groove reader were all refused, so none of them left a groove.
    EXPECT_TRUE(session->grooveLibrary().empty());
}

// A file that is no JSON at all, or too large to read, is refused with its reason and nothing
// of it is kept: no asset, no record, no journal, no copy.
TEST_F(OriginalImports, FilesThatAreNoJsonOrTooLargeAreRefusedAndNothingIsKept) {
    const QByteArray full = cj::writeBytes(grooveFile());
    const QString notJson = QStringLiteral("This file is not a groove, strum pattern or kit (Malformed JSON), so it was not imported. "
                                           "The original file has not been changed.");
    const QString tooLarge = QStringLiteral("This import is too large to read safely. The original file has not been changed.");
    // Pads the groove to one byte over the limit: a 400-byte groove gets the maximum less 399
    // spaces, which makes the maximum plus 1. Spaces after a JSON value are allowed, so size is
    // the sole reason for the refusal.
    QByteArray over = full + QByteArray(ZaveStoreCore::maximumMetadataBytes - full.size() + 1, ' ');
    // The cut kit shows that the extension does not help a file that cannot be parsed: ".ztokit"
    // decides the kind only of valid JSON.
    const struct {
        const char* name;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"cut.zto-groove", full.left(full.size() / 2), notJson},
        {"cut.ztokit", full.left(full.size() / 2), notJson},
        {"notes.txt", QByteArray("Practice the verse slowly."), notJson},
        {"empty.json", QByteArray(), notJson},
        {"over.json", over, tooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each row, or a message left by the previous row could pass for this one's.
        session->setErrorMessage(std::nullopt);
        import(write(QString::fromUtf8(c.name), c.bytes));
        ASSERT_TRUE(session->errorMessage());
        EXPECT_EQ(*session->errorMessage(), c.message);
        EXPECT_TRUE(session->assets().empty());
        EXPECT_TRUE(session->imports().empty());
        EXPECT_TRUE(session->grooveLibrary().empty());
        EXPECT_TRUE(session->drumKits().empty());
        EXPECT_FALSE(session->isImportingRhythm());
    }
    // Looks on disk too, since a stored copy without an asset in the list would escape the checks
    // above. A folder that was never created also gives an empty list.
    EXPECT_TRUE(QDir(path(QStringLiteral("Assets"))).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(path(QStringLiteral("FileImports"))).entryList(QDir::Files).isEmpty());

    // At the read limit exactly the groove is still read and kept.
    over.chop(1);
    // The last refused row left its message behind, which would fail the check after this import.
    session->setErrorMessage(std::nullopt);
    import(write(QStringLiteral("limit.json"), over));
    EXPECT_FALSE(session->errorMessage());
    ASSERT_EQ(session->imports().size(), 1u);
    EXPECT_EQ(lastRecord().conversionState, QStringLiteral("Known groove fields ready") + dot + QStringLiteral("original preserved"));
    EXPECT_EQ(session->grooveLibrary().size(), 1u);
}

TEST_F(OriginalImports, AFileTheStoreCannotTakeChangesNothing) {
    // A folder with a file's name: the path exists, but there are no bytes to read from it.
    QDir().mkpath(tmp.path() + QStringLiteral("/picked/folder.json"));
    import(tmp.path() + QStringLiteral("/picked/folder.json"));
    EXPECT_TRUE(session->assets().empty());
    EXPECT_TRUE(session->imports().empty());
    ASSERT_TRUE(session->errorMessage());
    // The flag must be cleared after a failure too, because a later import is turned away while
    // one is running.
    EXPECT_FALSE(session->isImportingRhythm());
}

TEST_F(OriginalImports, OneImportAtATime) {
    const QString first = write(QStringLiteral("a.json"), cj::writeBytes(grooveFile()));
    const QString second = write(QStringLiteral("b.json"), cj::writeBytes(grooveFile(100)));
    // Not awaited yet, so this import is still under way when the second one is asked for. The
    // flag is set by the time the call returns.
    auto running = session->preservePWAImport(first);
    EXPECT_TRUE(session->isImportingRhythm());
    // The second request ends without importing; it is not queued to run after the first.
    testsupport::await(session->preservePWAImport(second));
    testsupport::await(std::move(running));
    settle();
    EXPECT_EQ(session->imports().size(), 1u);
    // The tempos tell the files apart: 90 is the first file, 100 would be the second.
    EXPECT_EQ(session->grooveLibrary().front().tempo, 90);
}

TEST_F(OriginalImports, AnImportInterruptedByQuittingIsRecoveredAtTheNextStart) {
    // The store kept and journalled the file; the app stopped before the conversion was saved.
    const QString file = write(QStringLiteral("late.json"), cj::writeBytes(grooveFile()));
    // Going straight to the store leaves out the session's part, the conversion and the save, so
    // the journal entry stays behind.
    const ZaveAsset asset = testsupport::await(store->importFile(file, ZaveAssetKind::pwaPayload));
    ASSERT_TRUE(journalled(asset.id));
    session.reset();
    start();
    testsupport::await(session->loadSavedMusic());
    settle();
    EXPECT_EQ(session->assets(), std::vector<ZaveAsset>{asset});
    ASSERT_EQ(session->imports().size(), 1u);
    EXPECT_EQ(session->imports().front().conversionState, QStringLiteral("Recovered original \u00B7 conversion not attempted"));
    // The kind is found while converting, so a recovered record has none.
    EXPECT_FALSE(session->imports().front().detectedKind);
    EXPECT_TRUE(session->grooveLibrary().empty()) << "the conversion is not retried";
    // Recovery changes the document, so it has to be saved like an edit before the disk agrees
    // with the session.
    finishSaving();
    EXPECT_EQ(savedDocument().imports, session->imports());
}

TEST_F(OriginalImports, ExportCarriesTheTransportTempoAndMergesIntoTheOriginal) {
    // The groove sits under a key next to an unrelated field, so the export has to put it back in
    // its place and leave "author" as it was.
    cj::Value wrapped{{"batterlo", grooveFile()}, {"author", "y"}};
    // A second tempo field, so that the export can be seen to update both: 90 becomes 97 in "bpm"
    // and in "tempo".
    wrapped["batterlo"]["bpm"] = 90;
    import(write(QStringLiteral("wrapped.json"), cj::writeBytes(wrapped)));
    // Importing does not change the current groove, and the current one is what gets exported.
    session->useGroove(session->grooveLibrary().front().id);
    // Changes the transport's tempo, not the file's; the export must carry 97.
    editTempo(97);
    const std::optional<ZaveGroove> before = session->groove();

    const std::optional<QString> first = testsupport::await(session->exportCurrentGroove());
    const std::optional<QString> second = testsupport::await(session->exportCurrentGroove());
    ASSERT_TRUE(first && second);
    // Each export gets its own path, so the second does not overwrite the first, which is still
    // read below.
    EXPECT_NE(*first, *second);
    EXPECT_TRUE(first->startsWith(path(QStringLiteral("Exports/"))));
    QFile f(*first);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const cj::Value exported = cj::parse(f.readAll());
    EXPECT_EQ(exported["author"], "y");
    EXPECT_EQ(exported["batterlo"]["bpm"], 97);
    EXPECT_EQ(exported["batterlo"]["tempo"], 97);
    EXPECT_EQ(session->groove(), before) << "exporting changes nothing";

    // Without its original listed the export is a bare payload.
    session->setAssets({});
    // The groove still names its original, but with no such asset listed there is nothing to merge
    // into, and the wrapper key is gone.
    const std::optional<QString> bare = testsupport::await(session->exportCurrentGroove());
    ASSERT_TRUE(bare);
    QFile b(*bare);
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_FALSE(cj::parse(b.readAll()).contains("batterlo"));

    // Copying it where the user chose writes the same bytes.
    const QString chosen = tmp.path() + QStringLiteral("/picked/mine.zto-groove");
    QDir().mkpath(tmp.path() + QStringLiteral("/picked"));
    ASSERT_TRUE(session->saveCopy(*first, chosen));
    QFile c(chosen);
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    // Parsing read this file to its end; without going back to the start, readAll() would return
    // nothing.
    f.seek(0);
    EXPECT_EQ(c.readAll(), f.readAll());
}

TEST_F(OriginalImports, AnExportThatCannotBeWrittenReturnsNoFile) {
    import(write(QStringLiteral("g.json"), cj::writeBytes(grooveFile())));
    session->useGroove(session->grooveLibrary().front().id);
    // A file where the exports folder belongs: the export has nowhere to go.
    QFile blocker(path(QStringLiteral("Exports")));
    // Opening for writing creates the file that takes the folder's name.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    session->setErrorMessage(std::nullopt);

    EXPECT_FALSE(testsupport::await(session->exportCurrentGroove()));
    EXPECT_TRUE(session->errorMessage());
    // The export must not remove what stands in its way in order to make its folder.
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("Exports"))).isFile());
}

// A copy to where the user chose that cannot be written says so and leaves nothing there:
// neither a new file nor a changed one.
TEST_F(OriginalImports, ACopyThatCannotBeWrittenReportsFailureAndLeavesNoFile) {
    import(write(QStringLiteral("g.json"), cj::writeBytes(grooveFile())));
    session->useGroove(session->grooveLibrary().front().id);
    const std::optional<QString> exported = testsupport::await(session->exportCurrentGroove());
    ASSERT_TRUE(exported);
    const QString folder = tmp.path() + QStringLiteral("/chosen");
    QDir().mkpath(folder);
    const QString fresh = folder + QStringLiteral("/new.json");
    const QString kept = folder + QStringLiteral("/kept.json");
    QFile before(kept);
    ASSERT_TRUE(before.open(QIODevice::WriteOnly));
    // Known contents, so that a file truncated before the failed write would be noticed.
    before.write("earlier");
    before.close();
    // One target does not exist yet and the other does; a failed copy must leave both as they
    // were.
    for (const QString& chosen : {fresh, kept}) {
        SCOPED_TRACE(chosen.toStdString());
        session->setErrorMessage(std::nullopt);
        bool refused = false;
        {
            // Fails writes below the chosen folder alone, as a full disk would; returning 0 lets
            // other calls through. The surrounding block ends the faults before the results are
            // checked.
            common::files::InjectedFaults faults([&](common::files::FileCall call, const QString& p) {
                return call == common::files::FileCall::write && p.startsWith(folder) ? ENOSPC : 0;
            });
            refused = !session->saveCopy(*exported, chosen);
        }
        EXPECT_TRUE(refused) << "a failed copy is not reported as saved";
        ASSERT_TRUE(session->errorMessage());
        EXPECT_TRUE(session->errorMessage()->startsWith(QStringLiteral("The file could not be saved there: ")));
    }
    EXPECT_FALSE(QFileInfo::exists(fresh));
    QFile earlier(kept);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("earlier"));
    // Hidden files are listed as well, so a temporary file with a leading dot would also be found.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.json")})
        << "no partial copy is left beside it";
}

TEST_F(OriginalImports, ExportOfExtraEventsIsRefused) {
    // The first-start timeline's floor-free hits convert, but a click event stays an extra.
    VTMusicalTimeline t = session->timeline();
    t.events.push_back(VTTimelineEvent{QStringLiteral("c"), VTTimelineConsumer::click,
                                       {t.measures.front().id, 0}, 0, QStringLiteral("click")});
    session->setTimeline(t);
    // The export is refused as a whole; it does not write the groove with the click left out.
    EXPECT_FALSE(testsupport::await(session->exportCurrentGroove()));
    EXPECT_EQ(session->errorMessage(), QStringLiteral("PWA v1 cannot represent this setup's off-grid or additional events. The native setup and original are unchanged."));
}

TEST_F(OriginalImports, OriginalURLOfAnUnknownOrChangedAsset) {
    // An id that is not listed gives no path and no message, whereas a listed asset whose file has
    // changed is reported as an error.
    EXPECT_FALSE(testsupport::await(session->originalURL(QUuid::createUuid())));
    EXPECT_FALSE(session->errorMessage());
    import(write(QStringLiteral("g.json"), cj::writeBytes(grooveFile())));
    const ZaveAsset asset = session->assets().front();
    QFile stored(path(QStringLiteral("Assets/") + asset.internalFilename()));
    // Appending a single byte is enough, because the stored size is compared before a path is
    // given out.
    ASSERT_TRUE(stored.open(QIODevice::Append));
    stored.write("x");
    stored.close();
    EXPECT_FALSE(testsupport::await(session->originalURL(asset.id)));
    EXPECT_EQ(session->errorMessage(),
              QStringLiteral("Saved music could not be read: Original asset size changed. Your files have not been changed."));
}

// Leaves out the load that OriginalImports does in its SetUp, so its test meets a session that has
// started but holds no saved music.
class ImportsBeforeLoad : public SessionTest {};

TEST_F(ImportsBeforeLoad, DoNothing) {
    start();
    const QString file = tmp.path() + QStringLiteral("/g.json");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cj::writeBytes(grooveFile()));
    f.close();
    testsupport::await(session->preservePWAImport(file));
    EXPECT_TRUE(session->assets().empty());
    // The request is ignored quietly: no asset and no message, although the file itself is a valid
    // groove.
    EXPECT_FALSE(session->errorMessage());
    EXPECT_FALSE(testsupport::await(session->exportCurrentGroove()));
}

} // namespace
