// The steps that make a save durable, seen through the file layer's seam: their order, a
// write the disk got wrong, and the check of the previous save at start-up.

#include "StoreFixture.h"

#include "Common/Digest.h"

#include <sys/xattr.h>

using namespace storetest;
using common::files::FileCall;
namespace files = common::files;

namespace {

// Adds what the tests below share to the store fixture: a folder with two saves in it, a list of
// leftovers, the exact text of a storage error, and a way to damage a file without replacing it.
class DurabilityTest : public StoreTest {
protected:
    // Two saves are the least that leaves both files behind: afterwards zave.json holds
    // document(110) and zave.previous.json holds document(100). The store is local and gone on
    // return, so a test starts with a store of its own whose lastSavedRevision() is still 0.
    void savedTwice() {
        auto store = openedStore();
        store.save(document(100), 1);
        store.save(document(110), 2);
    }
    // Looks in both places where a save could leave something: dot files ending in .tmp next to
    // zave.json, and any file in Staging. QDir::Hidden is needed because names that start with a
    // dot are skipped without it. A missing Staging folder simply adds nothing to the list.
    QStringList temporaries() const {
        return QDir(root()).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden)
               + QDir(path(QStringLiteral("Staging"))).entryList(QDir::Files | QDir::Hidden);
    }
    // Builds the whole sentence, because the tests compare the complete message and not just the
    // reason inside it.
    static QString unavailable(const QString& reason) {
        return QStringLiteral("Device storage is unavailable: ") + reason + QStringLiteral(". Changes have not been saved.");
    }
    // Rewrites a file's bytes in place: the same file, so whatever is kept with it stays.
    void overwriteInPlace(const QString& rel, const QByteArray& bytes) const {
        // Truncating and rewriting keeps the same inode, and with it the extended attributes. A
        // backup changed this way therefore still carries the check of its former bytes, which a
        // remove and create would have lost.
        QFile f(path(rel));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
};

// One call as the seam reported it; its position in the vector is the order in which it happened.
struct Call {
    FileCall call;
    QString name; // the file name, with a temporary's random part cut off
};

QString shortName(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    // The 37 characters are a dot, 32 random hex digits and ".tmp" (1 + 32 + 4). A 47-character
    // name such as ".zave.json.<32 digits>.tmp" is cut to its first 10, ".zave.json", and becomes
    // ".zave.json.tmp", so a test can compare against a fixed name. Any other name passes through
    // unchanged.
    return files::isLeftoverTemporary(name) ? name.left(name.size() - 37) + QStringLiteral(".tmp") : name;
}

} // namespace

// Records every file call of a third save and compares positions in that record. The expectations
// form one chain: last write, fsync, read-back, backup rename, replacing rename, folder fsync.
TEST_F(DurabilityTest, ASaveWritesFsyncsReadsBackRenamesAndSyncsTheFolderInThatOrder) {
    savedTwice();
    auto store = makeStore();
    // Loading happens before the recording starts, so that the reads and status calls of the load
    // don't mix with the steps of the save.
    store.load();
    std::vector<Call> calls;
    {
        // Returning 0 lets the call go ahead, so this only listens. The recording lasts as long as
        // the object, which is why it has a block of its own: the readFile() calls further down
        // must not be affected.
        files::InjectedFaults recording([&](FileCall call, const QString& p) {
            // The root gets a name of its own, so that an fsync of the folder can be told from an
            // fsync of a file in it.
            calls.push_back({call, p == root() ? QStringLiteral("<folder>") : shortName(p)});
            return 0;
        });
        store.save(document(120), 3);
    }
    const QString temp = QStringLiteral(".zave.json.tmp");
    // Index of the first matching call, or -1 if there was none.
    const auto first = [&](FileCall call, const QString& name) {
        const auto it = std::find_if(calls.begin(), calls.end(), [&](const Call& c) { return c.call == call && c.name == name; });
        return it == calls.end() ? -1 : int(it - calls.begin());
    };
    const auto last = [&](FileCall call, const QString& name) {
        const auto it = std::find_if(calls.rbegin(), calls.rend(), [&](const Call& c) { return c.call == call && c.name == name; });
        // Counting back from rend() gives a one-based position, hence the - 1. With five calls and
        // the match at index 3, calls.rend() - it is 4 and the result is 3.
        return it == calls.rend() ? -1 : int(calls.rend() - it) - 1;
    };
    const int write = first(FileCall::write, temp), lastWrite = last(FileCall::write, temp);
    const int fsync = first(FileCall::fsync, temp), readBack = first(FileCall::read, temp);
    // A rename is reported under its target: moving zave.json to the backup shows up as
    // zave.previous.json, and moving the temporary into place as zave.json.
    const int backup = first(FileCall::rename, QStringLiteral("zave.previous.json"));
    const int replace = first(FileCall::rename, QStringLiteral("zave.json"));
    // The last folder fsync is taken because an earlier one, before the replace, would say nothing
    // about the rename that matters.
    const int folderSync = last(FileCall::fsync, QStringLiteral("<folder>"));
    // A missing call has index -1, which would pass as "less than" the next one. Once the first
    // write is known to exist, each later link must be above it, so the chain also proves that
    // none of those steps is missing.
    ASSERT_GE(write, 0);
    EXPECT_LT(lastWrite, fsync) << "every byte is written before the fsync";
    EXPECT_LT(fsync, readBack) << "what is read back is what the disk was asked to keep";
    EXPECT_LT(readBack, backup) << "the backup moves only for verified bytes";
    EXPECT_LT(backup, replace);
    EXPECT_LT(replace, folderSync) << "the folder fsync makes the rename durable";
    EXPECT_LT(last(FileCall::read, temp), backup) << "the whole read-back comes first";
    // One write of the document: nothing is written twice or into Staging.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [&](const Call& c) { return c.call == FileCall::write && c.name != temp; }),
              0);
    // First and last fsync of the temporary are the same call, so there is exactly one.
    EXPECT_EQ(last(FileCall::fsync, temp), fsync);
    EXPECT_EQ(ZaveDocument::decoded(readFile(QStringLiteral("zave.json"))), document(120));
    EXPECT_EQ(ZaveDocument::decoded(readFile(QStringLiteral("zave.previous.json"))), document(110));
}

// The disk reports success but keeps different bytes. Only the read-back can notice, and it must
// do so before either saved file is touched.
TEST_F(DurabilityTest, AWriteTheDiskGotWrongIsCaughtByTheReadBack) {
    // Each kind of damage keeps the length of the data; even the "lost" last byte is overwritten
    // with zero and not cut off. A comparison of sizes would miss all three, so the content itself
    // has to be checked.
    const struct {
        const char* name;
        std::function<void(QByteArray&)> damage;
    } cases[] = {
        {"one bit flipped", [](QByteArray& b) { b[b.size() / 2] = char(b[b.size() / 2] ^ 0x01); }},
        {"last byte lost", [](QByteArray& b) { b[b.size() - 1] = '\0'; }},
        {"a block of zeros", [](QByteArray& b) { std::fill(b.begin(), b.begin() + std::min<qsizetype>(512, b.size()), '\0'); }},
    };
    for (const auto& c : cases) {
        // Each case ends with a successful save, so the next one needs a fresh folder to start
        // from the same two files.
        QDir(root()).removeRecursively();
        savedTwice();
        const QByteArray current = readFile(QStringLiteral("zave.json"));
        const QByteArray previous = readFile(QStringLiteral("zave.previous.json"));
        auto store = makeStore();
        store.load();
        {
            // The first callback lets every call succeed; the second gets the bytes of a write and
            // may change them on their way to the disk. The store is thus told that all went well.
            files::InjectedFaults corrupting([](FileCall, const QString&) { return 0; },
                                             [&](const QString& p, qint64, QByteArray& bytes) {
                                                 // Limits the damage to the temporary of zave.json,
                                                 // whose name continues with a random part after this
                                                 // prefix.
                                                 if (QFileInfo(p).fileName().startsWith(QLatin1String(".zave.json.")))
                                                     c.damage(bytes);
                                             });
            EXPECT_EQ(storeOutcome([&] { store.save(document(120), 3); }),
                      unavailable(QStringLiteral("The file did not read back as it was written")))
                << c.name;
        }
        EXPECT_EQ(readFile(QStringLiteral("zave.json")), current) << c.name;
        EXPECT_EQ(readFile(QStringLiteral("zave.previous.json")), previous) << c.name << ": the backup did not move";
        // This store has loaded but not yet saved successfully, so the count must still be 0 and
        // not the refused revision 3.
        EXPECT_EQ(store.lastSavedRevision(), 0u) << c.name;
        EXPECT_EQ(temporaries(), QStringList()) << c.name;
        // The next save, on a disk that behaves, goes through.
        store.save(document(120), 3);
        EXPECT_EQ(ZaveDocument::decoded(readFile(QStringLiteral("zave.json"))), document(120)) << c.name;
        // The retry moves the untouched zave.json to the backup, byte for byte; the failed attempt
        // in between leaves no trace there.
        EXPECT_EQ(readFile(QStringLiteral("zave.previous.json")), current) << c.name;
    }

    // A read-back the platform refuses fails the save the same way, with its reason.
    savedTwice();
    const QByteArray current = readFile(QStringLiteral("zave.json"));
    // The store is opened before the faults begin, since its load has to read files too and would
    // otherwise fail first.
    auto store = openedStore();
    {
        // EIO stands for a medium error on every read. The message must carry the platform's own
        // text for it, unlike a read that succeeds with the wrong bytes.
        files::InjectedFaults unreadable([](FileCall call, const QString&) { return call == FileCall::read ? EIO : 0; });
        EXPECT_EQ(storeOutcome([&] { store.save(document(130), 3); }), unavailable(qt_error_string(EIO)));
    }
    EXPECT_EQ(readFile(QStringLiteral("zave.json")), current);
    EXPECT_EQ(temporaries(), QStringList());
}

// Rewrites the backup in place, so its kept check no longer fits, and asks three times whether it
// can be recovered: in the load's result, from the loaded store, and from a new store once
// zave.json is gone.
TEST_F(DurabilityTest, TheStartUpNoticesADamagedBackupAsBefore) {
    auto invalid = document(110);
    // Encoding does not validate, so a tempo the check refuses can still be written out as
    // well-formed JSON.
    invalid.workspace.tempoBPM = 500;
    const QByteArray good = document(100).encoded();
    const struct {
        const char* name;
        // A null array means the backup stays as it was saved. The loop tests isNull() and not
        // isEmpty(), so that an empty array is still written and leaves a file of no bytes.
        QByteArray backup; // written into the backup file in place
        // A valid document counts as recoverable even when the check kept with the file belongs to
        // other bytes: a mismatch must lead to a real look at the content and not straight to
        // "damaged".
        bool recoverable;
    } cases[] = {
        {"as saved", QByteArray(), true},
        {"another valid document", document(130).encoded(), true},
        {"truncated", good.left(good.size() - 1), false},
        {"not JSON", good.left(good.size() / 2) + "#" + good.mid(good.size() / 2 + 1), false},
        {"fails validation", invalid.encoded(), false},
        {"newer version", QByteArray(good).replace("\"schemaVersion\":1", "\"schemaVersion\":2"), false},
        {"empty", QByteArray(""), false},
    };
    for (const auto& c : cases) {
        QDir(root()).removeRecursively();
        savedTwice();
        if (!c.backup.isNull())
            overwriteInPlace(QStringLiteral("zave.previous.json"), c.backup);
        auto store = makeStore();
        const auto load = store.load();
        // The state of the backup must not get in the way of the current document, which loads in
        // each case.
        EXPECT_EQ(load.document, document(110)) << c.name;
        EXPECT_EQ(load.hasRecoverableBackup, c.recoverable) << c.name;
        EXPECT_EQ(store.hasRecoverableBackup(), c.recoverable) << c.name;
        // The session asks again after a failed load: the same answer without zave.json.
        QFile::remove(path(QStringLiteral("zave.json")));
        // A new store is asked without a load, so the answer has to come from the backup on disk
        // and not from anything remembered by the first store.
        EXPECT_EQ(makeStore().hasRecoverableBackup(), c.recoverable) << c.name;
    }
}

// Reads the extended attribute directly, which pins its exact text: a marker, the hash in hex and
// the size in bytes, separated by spaces.
TEST_F(DurabilityTest, ASavedFileCarriesTheCheckOfItsBytesWhereTheFileSystemKeepsOne) {
    savedTwice();
    char tag[256];
    // getxattr returns the length and adds no terminating zero, so the tag is later built from the
    // buffer together with n.
    const ssize_t n = ::getxattr(QFile::encodeName(path(QStringLiteral("zave.json"))).constData(), "user.veltrane.checked", tag,
                                 sizeof tag);
    if (n < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP))
        GTEST_SKIP() << "this file system keeps no extended attributes";
    ASSERT_GT(n, 0);
    const QByteArray bytes = readFile(QStringLiteral("zave.json"));
    // For a file of 1234 bytes the tag ends in " 1234" after the hash. QByteArray::number with
    // base 16 writes lower-case digits without leading zeros, so the hash has no fixed width.
    EXPECT_EQ(QByteArray(tag, n), QByteArrayLiteral("zave1 xxh64 ")
                                       + QByteArray::number(common::digest::xxh64(bytes.constData(), size_t(bytes.size())), 16)
                                       + ' ' + QByteArray::number(bytes.size()));
    // The backup is the former zave.json itself, so it carries the check of its own bytes.
    const QByteArray previous = readFile(QStringLiteral("zave.previous.json"));
    // The buffer is used again; m, and not the earlier n, says how much of it belongs to this tag.
    const ssize_t m = ::getxattr(QFile::encodeName(path(QStringLiteral("zave.previous.json"))).constData(),
                                 "user.veltrane.checked", tag, sizeof tag);
    ASSERT_GT(m, 0);
    EXPECT_TRUE(QByteArray(tag, m).endsWith(' ' + QByteArray::number(previous.size())));
}

namespace {

// A document of many small records, `mebibytes` large when encoded: a store that holds its
// folder already writes the first of it while the rest is still being encoded.
ZaveDocument largeDocument(int mebibytes, double tempo = 92) {
    ZaveDocument d = document(tempo);
    const QString text(80, QLatin1Char('t'));
    // Each record is counted as 130 bytes. For 3 MiB that is 3145728 / 130, so the loop stops at
    // 24198 records. The counter goes into the id, which makes every id distinct and lets two
    // calls with the same arguments encode to the same bytes; the comparisons below depend on
    // that.
    for (quint32 i = 0; d.tasks.size() * 130 < size_t(mebibytes) << 20; ++i)
        d.tasks.push_back({QUuid(i, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10), text, i % 2 == 0});
    return d;
}

} // namespace

// The save of a large document in pieces keeps every step of the single write, in order,
// and its faults leave both files as they were.
TEST_F(DurabilityTest, ALargeSaveWrittenWhileEncodedKeepsTheStepsAndTheirOrder) {
    const QString temp = QStringLiteral(".zave.json.tmp");
    const auto savedFirst = [&] {
        QDir(root()).removeRecursively();
        savedTwice();
    };
    // A store opened on the saved folder holds it from its load on; its first save checks the
    // document before encoding it, so every piece after the first megabyte goes out at once.
    {
        savedFirst();
        auto store = makeStore();
        store.load();
        std::vector<Call> calls;
        std::vector<qint64> offsets;
        {
            files::InjectedFaults recording(
                [&](FileCall call, const QString& p) {
                    calls.push_back({call, p == root() ? QStringLiteral("<folder>") : shortName(p)});
                    return 0;
                },
                [&](const QString& p, qint64 offset, QByteArray&) {
                    if (shortName(p) == temp)
                        offsets.push_back(offset);
                });
            store.save(largeDocument(3), 3);
        }
        // Gives the first matching index, or with `last` the final one, and -1 without a match.
        // Once something is found, only `last` allows a later call to take its place.
        const auto position = [&](FileCall call, const QString& name, bool last) {
            int found = -1;
            for (int i = 0; i < int(calls.size()); ++i)
                if (calls[size_t(i)].call == call && calls[size_t(i)].name == name && (found < 0 || last))
                    found = i;
            return found;
        };
        const int lastWrite = position(FileCall::write, temp, true), fsync = position(FileCall::fsync, temp, false);
        const int readBack = position(FileCall::read, temp, false), lastRead = position(FileCall::read, temp, true);
        const int backup = position(FileCall::rename, QStringLiteral("zave.previous.json"), false);
        const int replace = position(FileCall::rename, QStringLiteral("zave.json"), false);
        EXPECT_GE(offsets.size(), 3u) << "written in pieces";
        EXPECT_EQ(offsets.front(), 0);
        EXPECT_LT(lastWrite, fsync);
        EXPECT_EQ(position(FileCall::fsync, temp, true), fsync) << "one fsync";
        EXPECT_LT(fsync, readBack);
        EXPECT_LT(lastRead, backup);
        EXPECT_LT(backup, replace);
        EXPECT_LT(replace, position(FileCall::fsync, QStringLiteral("<folder>"), true));
        // Compares raw bytes with a document encoded in one go, so a piece written twice, left out
        // or misplaced would show.
        EXPECT_EQ(readFile(QStringLiteral("zave.json")), largeDocument(3).encoded());
        EXPECT_EQ(ZaveDocument::decoded(readFile(QStringLiteral("zave.previous.json"))), document(110));
        // The next save checks and encodes side by side, and still ends with the same bytes.
        store.save(largeDocument(3, 100), 4);
        EXPECT_EQ(readFile(QStringLiteral("zave.json")), largeDocument(3, 100).encoded());
        // Side by side too, a document that fails its check never reaches the disk.
        const QByteArray saved = readFile(QStringLiteral("zave.json"));
        bool tempOpened = false;
        {
            files::InjectedFaults watching([&](FileCall call, const QString& p) {
                // Stays true once set. Watching for the open is stricter than watching for writes,
                // as even an empty temporary would count.
                tempOpened = tempOpened || (call == FileCall::open && shortName(p) == temp);
                return 0;
            });
            EXPECT_EQ(storeOutcome([&] { store.save(largeDocument(3, 10), 5); }),
                      "Saved music could not be read: Invalid musical settings. Your files have not been changed.");
        }
        EXPECT_FALSE(tempOpened);
        EXPECT_EQ(readFile(QStringLiteral("zave.json")), saved);
        EXPECT_EQ(temporaries(), QStringList());
    }

    const QString tooLarge = QStringLiteral("This import is too large to read safely. The original file has not been changed.");
    const struct {
        const char* name;
        // With 2 only the second write fails; with -2 the second and every one after it do, so
        // trying again within the same save can't succeed either. 0 fails none, because the count
        // starts at 1.
        int failedWrite;    // 1-based write to the temporary that fails with ENOSPC; negative: that one and all after
        int corruptedWrite; // 1-based write the disk gets wrong
        // A function and not a finished document, so that the large ones are built when their case
        // runs and not together with the table.
        std::function<ZaveDocument()> make;
        QString outcome;
    } cases[] = {
        {"second piece not written", 2, 0, [] { return largeDocument(3); }, unavailable(qt_error_string(ENOSPC))},
        {"a later piece read back wrong", 0, 3, [] { return largeDocument(3); },
         unavailable(QStringLiteral("The file did not read back as it was written"))},
        {"no piece after the first written", -2, 0, [] { return largeDocument(3); }, unavailable(qt_error_string(ENOSPC))},
        {"larger than a document may be", 0, 0, [] { return largeDocument(33); }, tooLarge},
        {"fails its check", 0, 0, [] { return largeDocument(3, 10); },
         QStringLiteral("Saved music could not be read: Invalid musical settings. Your files have not been changed.")},
    };
    for (const auto& c : cases) {
        savedFirst();
        const QByteArray current = readFile(QStringLiteral("zave.json"));
        const QByteArray previous = readFile(QStringLiteral("zave.previous.json"));
        const ZaveDocument doc = c.make();
        auto store = makeStore();
        store.load();
        int writes = 0, corruptible = 0;
        bool tempOpened = false;
        {
            files::InjectedFaults faulty(
                [&](FileCall call, const QString& p) {
                    if (shortName(p) != temp)
                        return 0;
                    tempOpened = tempOpened || call == FileCall::open;
                    if (call != FileCall::write)
                        return 0;
                    ++writes;
                    // The whole condition belongs to the ?: operator. For failedWrite -2 the first
                    // write gets 0, and from writes == 2 on the answer is ENOSPC.
                    return writes == c.failedWrite || (c.failedWrite < 0 && writes >= -c.failedWrite) ? ENOSPC : 0;
                },
                [&](const QString& p, qint64, QByteArray& bytes) {
                    // The order of the && matters: the counter moves only for the temporary, so
                    // the number in the table means its pieces and not writes elsewhere.
                    if (shortName(p) == temp && ++corruptible == c.corruptedWrite)
                        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x20);
                });
            EXPECT_EQ(storeOutcome([&] { store.save(doc, 3); }), c.outcome) << c.name;
        }
        EXPECT_EQ(temporaries(), QStringList()) << c.name;
        // Only the failed check is held to this. A document that is too large may have been partly
        // written before its size is known; for that one it is enough that no temporary stays
        // behind.
        if (c.make().workspace.tempoBPM == 10) {
            EXPECT_FALSE(tempOpened) << c.name << ": nothing is written for a document that fails its check";
        }
        if (c.outcome == QLatin1String("ok")) {
            EXPECT_EQ(readFile(QStringLiteral("zave.json")), doc.encoded()) << c.name;
            EXPECT_EQ(readFile(QStringLiteral("zave.previous.json")), current) << c.name;
            continue;
        }
        EXPECT_EQ(readFile(QStringLiteral("zave.json")), current) << c.name;
        EXPECT_EQ(readFile(QStringLiteral("zave.previous.json")), previous) << c.name;
        EXPECT_EQ(store.lastSavedRevision(), 0u) << c.name;
        // The store saves the same document again, once the disk behaves.
        if (c.outcome != tooLarge && doc.workspace.tempoBPM != 10) {
            // The same store object is used again, so a failed save must leave it able to write,
            // with no new load needed.
            store.save(doc, 3);
            EXPECT_EQ(readFile(QStringLiteral("zave.json")), doc.encoded()) << c.name;
        }
    }
}
