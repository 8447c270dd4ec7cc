/*
 * Checks the saved document on two levels: its JSON form and its validation in memory, then a
 * store that works on real files under root(). The document tests encode, parse and decode, and
 * compare by value or by bytes. The store tests plant or save zave.json and zave.previous.json,
 * run an operation, then look at the reported sentence, the bytes on disk and the write gate. The
 * gate opens with a load that succeeds or with a restore, so tests that mean to save start from
 * openedStore(), and tests of opening itself start from makeStore().
 */
#include "StoreFixture.h"

#include "Common/Json.h"
#include "support/TestSupport.h"

#include <cmath>
#include <unistd.h>

using namespace storetest;
namespace cj = common::json;

TEST(ZaveDocument, RequiredKeysOnlyRoundTrip) {
    const auto doc = document();
    const auto json = doc.toJson();
    // Pins the exact key set: with the list below, a newly added required key, or an optional key
    // written while unset, fails here.
    EXPECT_EQ(json.size(), 11u);
    for (const char* key : {"schemaVersion", "id", "updatedAt", "workspace", "lessonDrafts", "keptLessons", "tasks",
                            "routines", "savedSetups", "assets", "imports"})
        EXPECT_TRUE(json.contains(key)) << key;
    const auto back = ZaveDocument::fromJson(cj::parse(doc.encoded()));
    EXPECT_EQ(back, doc);
    EXPECT_EQ(back.encoded(), doc.encoded());
    // Both searches must stop at the same place, so the first id in the text is the document's
    // own, written in upper case.
    EXPECT_EQ(cj::write(json).find("\"id\":\"E621E1F8"), cj::write(json).find("\"id\":"));

    // A missing required list is an error and is not read as empty, while an unknown key is
    // ignored on reading and is gone after the next write.
    auto noDrafts = json;
    noDrafts.erase("lessonDrafts");
    EXPECT_THROW(ZaveDocument::fromJson(noDrafts), common::DecodingError);
    auto extra = json;
    extra["futureKey"] = 5;
    EXPECT_EQ(ZaveDocument::fromJson(extra), doc);
    EXPECT_FALSE(ZaveDocument::fromJson(extra).toJson().contains("futureKey"));
}

TEST(ZaveDocument, EmptyListDiffersFromAbsent) {
    auto withEmpty = document();
    // An optional list has two states that must both survive a round trip: unset writes no key,
    // set but empty writes the key with an empty array.
    withEmpty.recordings = std::vector<ZaveRecording>{};
    EXPECT_NE(withEmpty, document());
    EXPECT_EQ(ZaveDocument::fromJson(cj::parse(withEmpty.encoded())), withEmpty);
    EXPECT_TRUE(withEmpty.toJson().contains("recordings"));
}

TEST(ZaveDocument, FractionalSecondsAreDroppedAndRefusedOnRead) {
    auto doc = document();
    // Encoding keeps whole seconds, so a document stamped 250 ms past the second comes back
    // unequal to itself but in the same second. Code that compares a reloaded document with the
    // one in memory needs whole-second times.
    doc.updatedAt = doc.updatedAt.addMSecs(250);
    const auto back = ZaveDocument::fromJson(cj::parse(doc.encoded()));
    EXPECT_NE(back, doc);
    EXPECT_EQ(back.updatedAt.toSecsSinceEpoch(), doc.updatedAt.toSecsSinceEpoch());
    auto json = document().toJson();
    // Reading is stricter than writing: a fraction in the file is refused, not rounded, so the
    // edit is made on the JSON tree, where the encoder cannot drop it.
    json["updatedAt"] = "2026-01-01T00:00:00.5Z";
    EXPECT_THROW(ZaveDocument::fromJson(json), common::DecodingError);
}

TEST(ZaveDocument, SlashesEscapedAndKeysSorted) {
    auto doc = document();
    doc.workspace.timeline.events[0].contentReference = QStringLiteral("a/b");
    const QByteArray bytes = doc.encoded();
    EXPECT_TRUE(bytes.contains("a\\/b"));
    // The prefix follows from sorted keys, an empty asset list and no optional key that sorts
    // before "id". Setting such a field in the plain fixture document would break this line
    // without any change in the encoder.
    EXPECT_TRUE(bytes.startsWith("{\"assets\":[],\"id\":"));
    EXPECT_FALSE(bytes.contains('\n'));
}

// Walks each limit from both sides: tempo 30 to 240, octave 0 to 8, pitch classes 0 to 11, with an
// absent root allowed. NaN has its own row because it compares false with both bounds, so a test
// for "below 30 or above 240" alone would let it through.
TEST(ZaveWorkspace, MusicalSettingsLimits) {
    struct Case {
        const char* name;
        std::function<void(ZaveWorkspace&)> edit;
        const char* expected;
    } cases[] = {
        {"tempo 30", [](auto& w) { w.tempoBPM = 30; }, "ok"},
        {"tempo 240", [](auto& w) { w.tempoBPM = 240; }, "ok"},
        {"tempo 29.9", [](auto& w) { w.tempoBPM = 29.9; }, "Invalid musical settings"},
        {"tempo 240.1", [](auto& w) { w.tempoBPM = 240.1; }, "Invalid musical settings"},
        {"tempo NaN", [](auto& w) { w.tempoBPM = std::nan(""); }, "Invalid musical settings"},
        {"octave 0", [](auto& w) { w.keyboardOctave = 0; }, "ok"},
        {"octave 8", [](auto& w) { w.keyboardOctave = 8; }, "ok"},
        {"octave 9", [](auto& w) { w.keyboardOctave = 9; }, "Invalid musical settings"},
        {"octave -1", [](auto& w) { w.keyboardOctave = -1; }, "Invalid musical settings"},
        {"chord tones 0 and 11", [](auto& w) { w.chordTonePitchClasses = {0, 11}; }, "ok"},
        {"chord tone 12", [](auto& w) { w.chordTonePitchClasses = {0, 12}; }, "Invalid musical settings"},
        {"chord tone -1", [](auto& w) { w.chordTonePitchClasses = {-1, 4}; }, "Invalid musical settings"},
        {"root -1", [](auto& w) { w.rootPitchClass = -1; }, "Invalid musical settings"},
        {"root 0", [](auto& w) { w.rootPitchClass = 0; }, "ok"},
        {"root 11", [](auto& w) { w.rootPitchClass = 11; }, "ok"},
        {"root 12", [](auto& w) { w.rootPitchClass = 12; }, "Invalid musical settings"},
        {"no root", [](auto& w) { w.rootPitchClass.reset(); }, "ok"},
    };
    for (const auto& c : cases) {
        // A fresh workspace for each row keeps one row's edit from deciding the next row's result.
        auto w = fixtureWorkspace();
        c.edit(w);
        QString result = QStringLiteral("ok");
        try {
            w.validate();
        } catch (const ZaveStoreError& e) {
            // Rows compare the bare reason; the store wraps the same reason in a longer sentence,
            // as LoadOutcomes shows.
            result = e.reason();
        }
        EXPECT_EQ(result, QString::fromUtf8(c.expected)) << c.name;
    }
    // A selection that names no measure is reported with another exception type than the musical
    // limits, so it cannot be a row of the table: the catch above would not take it.
    auto unknownSelection = fixtureWorkspace();
    unknownSelection.selectedMeasureID = QStringLiteral("gone");
    EXPECT_THROW(unknownSelection.validate(), VTFidelityError);
}

// The workspace stores no open keyboard and no playback position, so both are derived: the harmony
// destination opens the keyboard, and the selected measure becomes the position at offset 0 within
// it.
TEST(ZaveWorkspace, RestoredCoreOpensHarmonyKeyboard) {
    auto w = fixtureWorkspace();
    w.destination = VTDestination::harmony;
    w.keyboardOctave = 2;
    w.chordTonePitchClasses = {0, 4, 7};
    w.rootPitchClass = 0;
    w.selectedMeasureID = QStringLiteral("measure-2");
    const auto core = w.restoredCore();
    EXPECT_EQ(core.destination, VTDestination::harmony);
    EXPECT_TRUE(core.keyboard.isOpen);
    EXPECT_EQ(core.keyboard.octave, 2);
    EXPECT_EQ(core.keyboard.chordTonePitchClasses, (std::set<qint64>{0, 4, 7}));
    EXPECT_EQ(core.transport.position, (VTMusicalPosition{"measure-2", 0}));
    EXPECT_TRUE(core.selection.followsPlayback);
}

// An absent document is a valid first start, not a failure: the gate opens, yet the folder is not
// created until something is saved.
TEST_F(StoreTest, FirstStartCreatesNothing) {
    auto store = makeStore();
    const auto load = store.load();
    EXPECT_FALSE(load.document.has_value());
    EXPECT_FALSE(load.hasRecoverableBackup);
    EXPECT_TRUE(store.mayWrite());
    EXPECT_FALSE(QFileInfo::exists(root()));
}

TEST_F(StoreTest, LoadOutcomes) {
    const QByteArray good = document().encoded();
    // Changes the version in the JSON tree and leaves the rest valid, so the version alone can
    // decide the outcome.
    auto version = [&](int v) {
        auto json = document().toJson();
        json["schemaVersion"] = v;
        return cj::writeBytes(json);
    };
    // Encoding does not validate, which lets this file parse and decode well and fail at the
    // validation step with its own sentence.
    auto invalidDoc = document();
    invalidDoc.workspace.tempoBPM = 500;

    struct Case {
        const char* name;
        QByteArray bytes;
        const char* expected; // message, or a prefix ending in "…"
    } cases[] = {
        {"good", good, "ok"},
        {"version 2", version(2),
         "This music was saved by a newer version (2). Update Veltrane to open it. Your files have not been changed."},
        {"version 0", version(0),
         "This music was saved by a newer version (0). Update Veltrane to open it. Your files have not been changed."},
        {"corrupt", "{not json", "Saved music could not be opened. No files were replaced. …"},
        {"truncated", good.left(good.size() / 2), "Saved music could not be opened. No files were replaced. …"},
        {"no version", "{}", "Saved music could not be opened. No files were replaced. …"},
        {"invalid", invalidDoc.encoded(),
         "Saved music could not be read: Invalid musical settings. Your files have not been changed."},
    };
    for (const auto& c : cases) {
        // Each row overwrites the file and opens it with a new store, so neither the gate nor the
        // revision carries over from the row before.
        writeFile(QStringLiteral("zave.json"), c.bytes);
        auto store = makeStore();
        const QString message = storeOutcome([&] { store.load(); });
        const QString expected = QString::fromUtf8(c.expected);
        if (expected.endsWith(QChar(0x2026))) {
            // chopped(1) takes off the ellipsis, leaving the fixed start of the sentence; the
            // detail after it is not pinned.
            EXPECT_TRUE(message.startsWith(expected.chopped(1))) << c.name << ": " << message.toStdString();
        } else {
            EXPECT_EQ(message, expected) << c.name;
        }
        // The gate must follow the outcome exactly: a store that stayed writable after a failed
        // load could replace music that a newer program or a repair can still read.
        EXPECT_EQ(store.mayWrite(), message == QLatin1String("ok")) << c.name;
        // Nothing on disk changes, and a save stays paused after a failed load.
        EXPECT_EQ(readFile(QStringLiteral("zave.json")), c.bytes) << c.name;
        if (message != QLatin1String("ok")) {
            EXPECT_EQ(storeOutcome([&] { store.save(document(), 1); }),
                      "Saving is paused to protect your existing music. Retry opening it first.");
        }
    }
}

TEST_F(StoreTest, TooLargeDocumentIsRefusedUnread) {
    writeFile(QStringLiteral("zave.json"), "{}");
    // Truncating upward makes a file one byte past the limit, 33,554,433 bytes, without writing
    // that much data. The file has to exist first, hence the small write above.
    ASSERT_EQ(::truncate(QFile::encodeName(path(QStringLiteral("zave.json"))).constData(), ZaveStoreCore::maximumMetadataBytes + 1), 0);
    auto store = makeStore();
    EXPECT_EQ(storeOutcome([&] { store.load(); }),
              "This import is too large to read safely. The original file has not been changed.");
}

// A missing document beside a readable backup must not pass for a first start: the gate would
// open, and new music would be saved as if there had been none before.
TEST_F(StoreTest, MissingCurrentWithBackupNeedsRecovery) {
    writeFile(QStringLiteral("zave.previous.json"), document().encoded());
    auto store = makeStore();
    EXPECT_EQ(storeOutcome([&] { store.load(); }),
              "Saved music needs recovery. No files were replaced. Use Restore previous save, or retry after device storage becomes available.");
    EXPECT_FALSE(store.mayWrite());
    EXPECT_TRUE(store.hasRecoverableBackup());
    // The same store answers differently once the file changes, so the backup is examined at each
    // call and not remembered from the load.
    writeFile(QStringLiteral("zave.previous.json"), "junk");
    EXPECT_FALSE(store.hasRecoverableBackup());
}

TEST_F(StoreTest, WriteGateRefusesEveryWriteBeforeLoad) {
    auto store = makeStore();
    EXPECT_EQ(storeOutcome([&] { store.save(document(), 1); }),
              "Saving is paused to protect your existing music. Retry opening it first.");
    // The source file does not exist here, and still the answer is the gate's sentence: the gate
    // is tested before the source is looked at.
    EXPECT_EQ(storeOutcome([&] { store.importFile(path("x.pdf"), ZaveAssetKind::document); }),
              "Open saved music before importing a file.");
    EXPECT_EQ(storeOutcome([&] { store.preservePastedPayload("x"); }), "Open saved music before importing.");
    EXPECT_EQ(storeOutcome([&] { store.pendingFileImports(); }), "Open saved music before recovering imports.");
    EXPECT_EQ(storeOutcome([&] { store.pendingAudioImports(); }), "Open saved music before recovering imports.");
    // A refused call must not create the folder either, or a store that was never opened would
    // leave traces on disk.
    EXPECT_FALSE(QFileInfo::exists(root()));
}

TEST_F(StoreTest, SavesKeepThePreviousCompleteSave) {
    auto store = openedStore();
    store.save(document(100), 1);
    // The first save has no earlier one to keep, so no backup appears; the second save then turns
    // the bytes of the first into the backup.
    EXPECT_FALSE(exists(QStringLiteral("zave.previous.json")));
    const QByteArray first = readFile(QStringLiteral("zave.json"));
    EXPECT_EQ(first, document(100).encoded());
    store.save(document(110), 2);
    // Compared as bytes, because the backup has to be the earlier file itself and not a new
    // encoding of it.
    EXPECT_EQ(readFile(QStringLiteral("zave.previous.json")), first);
    EXPECT_EQ(readFile(QStringLiteral("zave.json")), document(110).encoded());
    EXPECT_TRUE(QDir(path(QStringLiteral("Staging"))).isEmpty());

    // File modes: folders 0700, files 0600.
    EXPECT_EQ(QFileInfo(root()).permissions() & 0x7777, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    // Qt reports the owner's bits and the current user's bits in separate digits, so mode 0600
    // seen by its owner reads as 0x6600. The mask also covers the group and other digits, which
    // must therefore be zero.
    EXPECT_EQ(QFileInfo(path("zave.json")).permissions() & 0x7777, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    auto reloaded = makeStore();
    const auto load = reloaded.load();
    EXPECT_EQ(load.document, document(110));
    EXPECT_TRUE(load.hasRecoverableBackup);
}

// The guard drops a revision strictly below the last one written: after 7, revision 5 leaves the
// file alone and 7 goes through. A dropped save raises no error, so a caller learns of it from the
// file or from lastSavedRevision().
TEST_F(StoreTest, RevisionGuard) {
    auto store = openedStore();
    store.save(document(100), 7);
    store.save(document(120), 5); // older snapshot: dropped silently
    EXPECT_EQ(readFile(QStringLiteral("zave.json")), document(100).encoded());
    store.save(document(130), 7); // equal revision saves again
    EXPECT_EQ(readFile(QStringLiteral("zave.json")), document(130).encoded());
    EXPECT_EQ(store.lastSavedRevision(), 7u);
}

TEST_F(StoreTest, InvalidAndOversizedSavesWriteNothing) {
    auto store = openedStore();
    auto bad = document();
    bad.workspace.tempoBPM = 10;
    EXPECT_EQ(storeOutcome([&] { store.save(bad, 1); }),
              "Saved music could not be read: Invalid musical settings. Your files have not been changed.");
    auto huge = document();
    // The text alone has as many characters as the limit has bytes, so the rest of the document
    // pushes the encoding past it.
    huge.tasks.assign(1, ZavePracticeTask{QUuid::createUuid(), QString(ZaveStoreCore::maximumMetadataBytes, u'x'), false});
    EXPECT_EQ(storeOutcome([&] { store.save(huge, 2); }),
              "This import is too large to read safely. The original file has not been changed.");
    // Both refusals come before the folder is made, and neither moves the revision forward, so a
    // later save with a low number is not mistaken for an old one.
    EXPECT_FALSE(QFileInfo::exists(root()));
    EXPECT_EQ(store.lastSavedRevision(), 0u);
}

// A large document is checked while it is encoded: the check's verdict still decides, before
// anything is written, whatever the encoding met.
TEST_F(StoreTest, LargeSavesAreCheckedBeforeTheyWrite) {
    auto store = openedStore();
    const auto large = [](double tempo) {
        auto doc = document(tempo);
        // 3 << 20 is 3,145,728 characters, large but far below the document limit. The id is fixed
        // because large(100) is built more than once and the encodings are compared byte for byte;
        // a random id would differ each time.
        doc.tasks.assign(1, ZavePracticeTask{QUuid(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11), QString(3 << 20, u'x'), false});
        return doc;
    };
    store.save(large(100), 1);
    const QByteArray saved = readFile(QStringLiteral("zave.json"));
    EXPECT_EQ(saved, large(100).encoded());

    auto invalid = large(100);
    invalid.workspace.tempoBPM = 10;
    // JSON has no number for NaN, so this document fails both the check and the encoding. The
    // caller must still get the validation sentence, whichever of the two fails first.
    auto alsoUnencodable = invalid;
    alsoUnencodable.workspace.tempoBPM = std::nan("");
    for (const auto& bad : {invalid, alsoUnencodable}) {
        EXPECT_EQ(storeOutcome([&] { store.save(bad, 2); }),
                  "Saved music could not be read: Invalid musical settings. Your files have not been changed.");
        EXPECT_EQ(readFile(QStringLiteral("zave.json")), saved);
        // The first good save is still the current file, so a backup appearing here would mean
        // that a rejected save had already begun to replace files.
        EXPECT_FALSE(exists(QStringLiteral("zave.previous.json")));
        EXPECT_EQ(store.lastSavedRevision(), 1u);
    }

    // The buffer the failed saves used serves the next one whole.
    store.save(large(110), 3);
    EXPECT_EQ(readFile(QStringLiteral("zave.json")), large(110).encoded());
    EXPECT_EQ(readFile(QStringLiteral("zave.previous.json")), saved);
    // Reading it back with a new store shows that the bytes form a complete document and hold no
    // remains of the rejected attempts.
    EXPECT_EQ(makeStore().load().document, large(110));
}

// A save copies the current file into the backup's place, so it has to look at that file first.
// Without this check the broken bytes would overwrite the last good save, and neither file could
// be opened.
TEST_F(StoreTest, DamagedCurrentFileIsNeverPushedIntoTheBackup) {
    auto store = openedStore();
    store.save(document(100), 1);
    store.save(document(110), 2);
    const QByteArray backup = readFile(QStringLiteral("zave.previous.json"));
    writeFile(QStringLiteral("zave.json"), "{broken");
    const QString message = storeOutcome([&] { store.save(document(120), 3); });
    EXPECT_TRUE(message.startsWith("Device storage is unavailable: ")) << message.toStdString();
    EXPECT_EQ(readFile(QStringLiteral("zave.json")), QByteArray("{broken"));
    EXPECT_EQ(readFile(QStringLiteral("zave.previous.json")), backup);
    // The failed save leaves the revision at 2, so a retry with revision 3 is still accepted.
    EXPECT_EQ(store.lastSavedRevision(), 2u);
}

TEST_F(StoreTest, RestorePreviousSave) {
    auto store = openedStore();
    store.save(document(100), 1);
    store.save(document(110), 2);
    writeFile(QStringLiteral("zave.json"), "{broken");

    // A second store stands for the next start: its load fails and leaves the gate shut, and the
    // restore opens it without another load.
    auto fresh = makeStore();
    EXPECT_NE(storeOutcome([&] { fresh.load(); }), "ok");
    const auto restored = fresh.restorePreviousSave();
    EXPECT_EQ(restored, document(100));
    EXPECT_TRUE(fresh.mayWrite());
    EXPECT_EQ(fresh.lastSavedRevision(), 0u);
    EXPECT_EQ(readFile(QStringLiteral("zave.json")), document(100).encoded());
    // Restoring copies the backup and does not move it, so an earlier save is still there if the
    // next write goes wrong.
    EXPECT_TRUE(exists(QStringLiteral("zave.previous.json")));
    const auto recoveries = QDir(path(QStringLiteral("Recoveries"))).entryList(QDir::Files);
    ASSERT_EQ(recoveries.size(), 1);
    // The unreadable file is set aside before it is replaced, byte for byte, so a restore destroys
    // nothing.
    EXPECT_EQ(readFile(QStringLiteral("Recoveries/") + recoveries[0]), QByteArray("{broken"));
    fresh.save(document(140), 1);
    EXPECT_EQ(readFile(QStringLiteral("zave.json")), document(140).encoded());
}

// A restore starts the revisions over on the store that made the earlier saves too: the
// session that restores may number its next save below the last one this store wrote.
TEST_F(StoreTest, ARestoreOnTheSavingStoreTakesTheNextSaveFromRevisionZero) {
    auto store = openedStore();
    store.save(document(100), 6);
    store.save(document(110), 7);
    writeFile(QStringLiteral("zave.json"), "{broken");
    EXPECT_EQ(store.restorePreviousSave(), document(100));
    // Without the reset the store would still hold 7, and the save with revision 1 below would be
    // dropped without an error, leaving document(100) on disk.
    EXPECT_EQ(store.lastSavedRevision(), 0u);
    store.save(document(140), 1);
    EXPECT_EQ(readFile(QStringLiteral("zave.json")), document(140).encoded()) << "revision 1 after the restore is written";
}

// Starting with empty music keeps the damaged file, and a backup that does not read either,
// whole in Recoveries/: the next load is then a first start. A backup that reads stays for
// "Restore previous save".
TEST_F(StoreTest, KeepingADamagedFileKeepsItAndAnUnreadableBackupAside) {
    // The rows differ in the backup alone; the current file is the same cut-off JSON each time. An
    // absent backup and an unreadable one both lead to a first start, a readable one does not.
    const struct {
        const char* name;
        std::optional<QByteArray> backup;
        bool backupKeptAside;
    } rows[] = {
        {"no backup", std::nullopt, false},
        {"a damaged backup", QByteArray("{\"schemaVersion\":1,"), true},
        {"a backup that reads", document(100).encoded(), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QDir(root()).removeRecursively();
        const QByteArray damaged("{\"schemaVersion\":1,\"id\":");
        writeFile(QStringLiteral("zave.json"), damaged);
        if (row.backup)
            writeFile(QStringLiteral("zave.previous.json"), *row.backup);
        auto store = makeStore();
        EXPECT_NE(storeOutcome([&] { store.load(); }), "ok");
        // Asserted, because keepDamagedDocument() refuses a file that does not count as damaged,
        // and the checks that follow would then mean nothing.
        ASSERT_TRUE(store.isDocumentDamaged());

        const QString kept = store.keepDamagedDocument();
        // The "x" need not exist; it serves to get the absolute path of the Recoveries folder in
        // the same form as the returned path.
        EXPECT_EQ(QFileInfo(kept).absolutePath(), QFileInfo(path(QStringLiteral("Recoveries/x"))).absolutePath());
        EXPECT_FALSE(exists(QStringLiteral("zave.json")));
        QStringList files = QDir(path(QStringLiteral("Recoveries"))).entryList(QDir::Files, QDir::Name);
        // The contents are collected and searched, so the test does not depend on how files in
        // Recoveries are named or sorted.
        QByteArrayList contents;
        for (const QString& f : files)
            contents.push_back(readFile(QStringLiteral("Recoveries/") + f));
        EXPECT_TRUE(contents.contains(damaged)) << "the damaged file is kept whole";
        EXPECT_EQ(contents.size(), row.backupKeptAside ? 2 : 1);
        if (row.backupKeptAside) {
            EXPECT_TRUE(contents.contains(*row.backup));
            EXPECT_FALSE(exists(QStringLiteral("zave.previous.json")));
        } else if (row.backup) {
            EXPECT_EQ(readFile(QStringLiteral("zave.previous.json")), *row.backup);
        }

        auto next = makeStore();
        if (row.backup && !row.backupKeptAside) {
            // With the current file gone and a good backup present, the load asks for recovery
            // again, as in MissingCurrentWithBackupNeedsRecovery. Setting the damaged file aside
            // must not hide that backup.
            EXPECT_NE(storeOutcome([&] { next.load(); }), "ok") << "the usable backup is offered";
            continue;
        }
        const ZaveStoreLoad load = next.load();
        EXPECT_FALSE(load.document) << "a first start";
        EXPECT_FALSE(load.hasRecoverableBackup);
        EXPECT_TRUE(next.mayWrite());
    }
}

// Only a file that can never be read is moved: one from a newer version, or one that reads,
// stays where it is.
TEST_F(StoreTest, KeepingRefusesAFileThatIsNotDamaged) {
    QByteArray newer = document().encoded();
    newer.replace("\"schemaVersion\":1", "\"schemaVersion\":2");
    // Guards the text replacement: if the encoder wrote the version differently, nothing would be
    // replaced, and the loop would test the readable file twice.
    ASSERT_NE(newer, document().encoded());
    for (const QByteArray& bytes : {newer, document().encoded()}) {
        QDir(root()).removeRecursively();
        writeFile(QStringLiteral("zave.json"), bytes);
        auto store = makeStore();
        (void)storeOutcome([&] { store.load(); });
        EXPECT_FALSE(store.isDocumentDamaged());
        EXPECT_EQ(storeOutcome([&] { store.keepDamagedDocument(); }),
                  QStringLiteral("Device storage is unavailable: The saved music file is not damaged, so it was left as it is. Changes have not been saved."));
        EXPECT_EQ(readFile(QStringLiteral("zave.json")), bytes);
        // The refusal comes before any folder is made, so a file that is left alone also leaves no
        // empty Recoveries behind.
        EXPECT_FALSE(exists(QStringLiteral("Recoveries")));
    }
}

TEST_F(StoreTest, RestoreWithoutCurrentAndWithInvalidBackup) {
    writeFile(QStringLiteral("zave.previous.json"), document(100).encoded());
    auto store = makeStore();
    EXPECT_EQ(store.restorePreviousSave(), document(100));
    // With no current file there is nothing to set aside, so the restore creates no Recoveries
    // folder.
    EXPECT_FALSE(exists(QStringLiteral("Recoveries")));
    EXPECT_EQ(readFile(QStringLiteral("zave.json")), document(100).encoded());

    auto bad = document();
    // Octave 12 is above the limit of 8, so the backup decodes but does not validate. The restore
    // must find this out before it touches the current file, which is therefore unchanged at the
    // end.
    bad.workspace.keyboardOctave = 12;
    writeFile(QStringLiteral("zave.previous.json"), bad.encoded());
    writeFile(QStringLiteral("zave.json"), "current");
    auto again = makeStore();
    EXPECT_EQ(storeOutcome([&] { again.restorePreviousSave(); }),
              "Saved music could not be read: Invalid musical settings. Your files have not been changed.");
    EXPECT_EQ(readFile(QStringLiteral("zave.json")), QByteArray("current"));
}

TEST_F(StoreTest, ActorRunsOperationsInOrder) {
    ZaveStore store(root());
    // The load is awaited first because the gate applies here as well: a save that ran before it
    // would be refused.
    const auto load = testsupport::await(store.load());
    EXPECT_FALSE(load.document.has_value());
    // Both saves are handed over before either is awaited, so the second is requested while the
    // first may still be pending.
    auto first = store.save(document(100), 1);
    auto second = store.save(document(120), 2);
    testsupport::await(std::move(first));
    testsupport::await(std::move(second));
    EXPECT_EQ(readFile(QStringLiteral("zave.json")), document(120).encoded());
    // Errors thrown on the store's thread reach the awaiting caller.
    EXPECT_THROW(testsupport::await(store.readPayload(ZaveAsset{QUuid::createUuid(), ZaveAssetKind::audio, "a", "wav", 1, {}})),
                 ZaveStoreError);
}

// The document limit holds on both paths at exactly 33,554,432 bytes: a file of that size is
// read, and a document whose encoding is that size is saved; one byte more is refused.
TEST_F(StoreTest, DocumentFilesOfExactlyTheLimitAreReadAndSaved) {
    const QString tooLarge = QStringLiteral("This import is too large to read safely. The original file has not been changed.");
    // The task id is fixed so that the encoded size depends on the number of characters alone; the
    // base measured with no text then holds for the later calls.
    const auto withTaskText = [](qsizetype characters) {
        auto doc = document();
        doc.tasks.assign(1, ZavePracticeTask{QUuid(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11), QString(characters, u'x'), false});
        return doc;
    };
    // ASCII task text adds one byte of encoding a character.
    const qsizetype base = withTaskText(0).encoded().size();
    // What is left for the text once the rest is counted. If the base were 1,000 bytes, the fill
    // would be 33,553,432 characters, and one more would cross the limit.
    const qsizetype fill = ZaveStoreCore::maximumMetadataBytes - base;

    // Both entries are spelled as the same pair type, since a braced list in a range loop needs
    // one element type.
    for (const auto& [extra, outcome] : {std::pair{qsizetype(0), QStringLiteral("ok")}, std::pair{qsizetype(1), tooLarge}}) {
        QDir(root()).removeRecursively();
        const auto doc = withTaskText(fill + extra);
        // Proves the size arithmetic first, so that a wrong fill is not taken for a wrong limit in
        // the store.
        ASSERT_EQ(doc.encoded().size(), ZaveStoreCore::maximumMetadataBytes + extra);
        auto store = openedStore();
        EXPECT_EQ(storeOutcome([&] { store.save(doc, 1); }), outcome) << "saving " << extra << " past the limit";
        EXPECT_EQ(exists(QStringLiteral("zave.json")), extra == 0);

        QByteArray file = document().encoded();
        // Trailing spaces are JSON whitespace, so the padded file still decodes to the plain
        // document and size is the one thing that can make the read fail.
        file.append(QByteArray(ZaveStoreCore::maximumMetadataBytes + extra - file.size(), ' '));
        QDir(root()).removeRecursively();
        writeFile(QStringLiteral("zave.json"), file);
        auto reader = makeStore();
        std::optional<ZaveDocument> loaded;
        EXPECT_EQ(storeOutcome([&] { loaded = reader.load().document; }), outcome)
            << "reading " << extra << " past the limit";
        if (extra == 0)
            EXPECT_EQ(loaded, document());
        // A previous save of that size is still offered for recovery.
        writeFile(QStringLiteral("zave.previous.json"), file);
        // The limit holds for the backup as well: one byte too many and it is not offered,
        // although its content would decode.
        EXPECT_EQ(makeStore().hasRecoverableBackup(), extra == 0) << "a backup " << extra << " past the limit";
    }
}
