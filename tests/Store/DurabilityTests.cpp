// The steps that make a save durable, seen through the file layer's seam: their order, a
// write the disk got wrong, and the check of the previous save at start-up.

#include "StoreFixture.h"

#include "Common/Digest.h"

#include <sys/xattr.h>

using namespace storetest;
using common::files::FileCall;
namespace files = common::files;

namespace {

class DurabilityTest : public StoreTest {
protected:
    void savedTwice() {
        auto store = openedStore();
        store.save(document(100), 1);
        store.save(document(110), 2);
    }
    QStringList temporaries() const {
        return QDir(root()).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden)
               + QDir(path(QStringLiteral("Staging"))).entryList(QDir::Files | QDir::Hidden);
    }
    static QString unavailable(const QString& reason) {
        return QStringLiteral("Device storage is unavailable: ") + reason + QStringLiteral(". Changes have not been saved.");
    }
    // Rewrites a file's bytes in place: the same file, so whatever is kept with it stays.
    void overwriteInPlace(const QString& rel, const QByteArray& bytes) const {
        QFile f(path(rel));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
};

struct Call {
    FileCall call;
    QString name; // the file name, with a temporary's random part cut off
};

QString shortName(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return files::isLeftoverTemporary(name) ? name.left(name.size() - 37) + QStringLiteral(".tmp") : name;
}

} // namespace

TEST_F(DurabilityTest, ASaveWritesFsyncsReadsBackRenamesAndSyncsTheFolderInThatOrder) {
    savedTwice();
    auto store = makeStore();
    store.load();
    std::vector<Call> calls;
    {
        files::InjectedFaults recording([&](FileCall call, const QString& p) {
            calls.push_back({call, p == root() ? QStringLiteral("<folder>") : shortName(p)});
            return 0;
        });
        store.save(document(120), 3);
    }
    const QString temp = QStringLiteral(".zave.json.tmp");
    const auto first = [&](FileCall call, const QString& name) {
        const auto it = std::find_if(calls.begin(), calls.end(), [&](const Call& c) { return c.call == call && c.name == name; });
        return it == calls.end() ? -1 : int(it - calls.begin());
    };
    const auto last = [&](FileCall call, const QString& name) {
        const auto it = std::find_if(calls.rbegin(), calls.rend(), [&](const Call& c) { return c.call == call && c.name == name; });
        return it == calls.rend() ? -1 : int(calls.rend() - it) - 1;
    };
    const int write = first(FileCall::write, temp), lastWrite = last(FileCall::write, temp);
    const int fsync = first(FileCall::fsync, temp), readBack = first(FileCall::read, temp);
    const int backup = first(FileCall::rename, QStringLiteral("zave.previous.json"));
    const int replace = first(FileCall::rename, QStringLiteral("zave.json"));
    const int folderSync = last(FileCall::fsync, QStringLiteral("<folder>"));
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
    EXPECT_EQ(last(FileCall::fsync, temp), fsync);
    EXPECT_EQ(ZaveDocument::decoded(readFile(QStringLiteral("zave.json"))), document(120));
    EXPECT_EQ(ZaveDocument::decoded(readFile(QStringLiteral("zave.previous.json"))), document(110));
}

TEST_F(DurabilityTest, AWriteTheDiskGotWrongIsCaughtByTheReadBack) {
    const struct {
        const char* name;
        std::function<void(QByteArray&)> damage;
    } cases[] = {
        {"one bit flipped", [](QByteArray& b) { b[b.size() / 2] = char(b[b.size() / 2] ^ 0x01); }},
        {"last byte lost", [](QByteArray& b) { b[b.size() - 1] = '\0'; }},
        {"a block of zeros", [](QByteArray& b) { std::fill(b.begin(), b.begin() + std::min<qsizetype>(512, b.size()), '\0'); }},
    };
    for (const auto& c : cases) {
        QDir(root()).removeRecursively();
        savedTwice();
        const QByteArray current = readFile(QStringLiteral("zave.json"));
        const QByteArray previous = readFile(QStringLiteral("zave.previous.json"));
        auto store = makeStore();
        store.load();
        {
            files::InjectedFaults corrupting([](FileCall, const QString&) { return 0; },
                                             [&](const QString& p, qint64, QByteArray& bytes) {
                                                 if (QFileInfo(p).fileName().startsWith(QLatin1String(".zave.json.")))
                                                     c.damage(bytes);
                                             });
            EXPECT_EQ(storeOutcome([&] { store.save(document(120), 3); }),
                      unavailable(QStringLiteral("The file did not read back as it was written")))
                << c.name;
        }
        EXPECT_EQ(readFile(QStringLiteral("zave.json")), current) << c.name;
        EXPECT_EQ(readFile(QStringLiteral("zave.previous.json")), previous) << c.name << ": the backup did not move";
        EXPECT_EQ(store.lastSavedRevision(), 0u) << c.name;
        EXPECT_EQ(temporaries(), QStringList()) << c.name;
        // The next save, on a disk that behaves, goes through.
        store.save(document(120), 3);
        EXPECT_EQ(ZaveDocument::decoded(readFile(QStringLiteral("zave.json"))), document(120)) << c.name;
        EXPECT_EQ(readFile(QStringLiteral("zave.previous.json")), current) << c.name;
    }

    // A read-back the platform refuses fails the save the same way, with its reason.
    savedTwice();
    const QByteArray current = readFile(QStringLiteral("zave.json"));
    auto store = openedStore();
    {
        files::InjectedFaults unreadable([](FileCall call, const QString&) { return call == FileCall::read ? EIO : 0; });
        EXPECT_EQ(storeOutcome([&] { store.save(document(130), 3); }), unavailable(qt_error_string(EIO)));
    }
    EXPECT_EQ(readFile(QStringLiteral("zave.json")), current);
    EXPECT_EQ(temporaries(), QStringList());
}

TEST_F(DurabilityTest, TheStartUpNoticesADamagedBackupAsBefore) {
    auto invalid = document(110);
    invalid.workspace.tempoBPM = 500;
    const QByteArray good = document(100).encoded();
    const struct {
        const char* name;
        QByteArray backup; // written into the backup file in place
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
        EXPECT_EQ(load.document, document(110)) << c.name;
        EXPECT_EQ(load.hasRecoverableBackup, c.recoverable) << c.name;
        EXPECT_EQ(store.hasRecoverableBackup(), c.recoverable) << c.name;
        // The session asks again after a failed load: the same answer without zave.json.
        QFile::remove(path(QStringLiteral("zave.json")));
        EXPECT_EQ(makeStore().hasRecoverableBackup(), c.recoverable) << c.name;
    }
}

TEST_F(DurabilityTest, ASavedFileCarriesTheCheckOfItsBytesWhereTheFileSystemKeepsOne) {
    savedTwice();
    char tag[256];
    const ssize_t n = ::getxattr(QFile::encodeName(path(QStringLiteral("zave.json"))).constData(), "user.veltrane.checked", tag,
                                 sizeof tag);
    if (n < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP))
        GTEST_SKIP() << "this file system keeps no extended attributes";
    ASSERT_GT(n, 0);
    const QByteArray bytes = readFile(QStringLiteral("zave.json"));
    EXPECT_EQ(QByteArray(tag, n), QByteArrayLiteral("zave1 xxh64 ")
                                       + QByteArray::number(common::digest::xxh64(bytes.constData(), size_t(bytes.size())), 16)
                                       + ' ' + QByteArray::number(bytes.size()));
    // The backup is the former zave.json itself, so it carries the check of its own bytes.
    const QByteArray previous = readFile(QStringLiteral("zave.previous.json"));
    const ssize_t m = ::getxattr(QFile::encodeName(path(QStringLiteral("zave.previous.json"))).constData(),
                                 "user.veltrane.checked", tag, sizeof tag);
    ASSERT_GT(m, 0);
    EXPECT_TRUE(QByteArray(tag, m).endsWith(' ' + QByteArray::number(previous.size())));
}
