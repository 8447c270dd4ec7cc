// The store on odd folders and failing disks: nothing saved is ever replaced by a first
// start, the platform's reason reaches the user, and a way out always exists. CI runs as
// root, where permissions never fail, so errors come through the file layer's seam; one
// case runs with real permissions in a child process without root's rights.

#include "StoreFixture.h"

#include "Common/DataFolder.h"
#include "Common/UuidText.h"

#include <QCoreApplication>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace storetest;
using common::files::FileCall;
namespace files = common::files;

namespace {

// Fails every call of that kind whose path ends with suffix.
files::InjectedFaults failing(FileCall call, const QString& suffix, int error) {
    // Captures by value, because the returned object is used after the parameters are gone. A
    // suffix with a slash, such as "/zave.json", matches that one file name, while ".tmp" matches
    // temporaries whatever their random part is.
    return files::InjectedFaults(
        [=](FileCall c, const QString& path) { return c == call && path.endsWith(suffix) ? error : 0; });
}

// The description of the store error, the reason of a file error, or "ok".
template <class F>
QString anyOutcome(F&& f) {
    // Both error types are turned into text, since listings may fail with a plain file error.
    // Other exceptions are not caught here and fail the test.
    try {
        f();
        return QStringLiteral("ok");
    } catch (const ZaveStoreError& e) {
        return e.description();
    } catch (const files::FileError& e) {
        return e.message();
    }
}

QString unavailable(int error) {
    return QStringLiteral("Device storage is unavailable: ") + qt_error_string(error) + QStringLiteral(". Changes have not been saved.");
}

// Adds helpers for folder modes, for a folder with two saves and for leftovers. Faults are set up
// in each test, so they last only as long as the block that needs them.
class FaultTest : public StoreTest {
protected:
    unsigned modeOf(const QString& p) const {
        struct stat st {};
        // lstat looks at the entry itself and does not follow a link. The mask keeps the
        // permission bits and drops the file type; 0 means the entry could not be examined.
        return ::lstat(QFile::encodeName(p).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
    }
    // Leaves document(110) in zave.json and document(100) in zave.previous.json, so every test
    // here has a current file and a backup to lose.
    void savedTwice() {
        auto store = openedStore();
        store.save(document(100), 1);
        store.save(document(110), 2);
    }
    QStringList stagingAndTemporaries() const {
        // Counts folders and hidden entries in Staging too, as a leftover could be either. Without
        // NoDotAndDotDot the entries "." and ".." would make the list look filled.
        QStringList found = QDir(path(QStringLiteral("Staging"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        found += QDir(root()).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden);
        return found;
    }
};

} // namespace

// If an unreadable entry were taken for a missing one, the store would start empty and its next
// save would replace real music. Each error is tried on both files, eight rounds in all, and each
// must stop the load and pause saving.
TEST_F(FaultTest, OnlyAMissingFileMeansAFirstStart) {
    savedTwice();
    const QByteArray current = readFile(QStringLiteral("zave.json"));
    const QByteArray previous = readFile(QStringLiteral("zave.previous.json"));
    for (const char* file : {"/zave.json", "/zave.previous.json"})
        for (int error : {EACCES, EIO, ENOTDIR, ELOOP}) {
            const std::string what = std::string(file) + " " + qt_error_string(error).toStdString();
            if (std::strcmp(file, "/zave.previous.json") == 0)
                QFile::remove(path(QStringLiteral("zave.json"))); // the backup is looked at only then
            auto store = makeStore();
            {
                // Only the status call fails; the file itself is intact. The store has to go by
                // the error code, and none of these four says that the entry does not exist.
                auto faults = failing(FileCall::status, QString::fromUtf8(file), error);
                EXPECT_EQ(anyOutcome([&] { store.load(); }),
                          QStringLiteral("Saved music could not be opened. No files were replaced. ") + qt_error_string(error))
                    << what;
            }
            // The failed load leaves this store unable to write, and the save that follows is
            // refused before it can touch anything.
            EXPECT_FALSE(store.mayWrite()) << what;
            EXPECT_EQ(anyOutcome([&] { store.save(document(), 3); }),
                      "Saving is paused to protect your existing music. Retry opening it first.")
                << what;
            EXPECT_EQ(readFile(QStringLiteral("zave.previous.json")), previous) << what;
            // Puts zave.json back for the next round, since the rounds about the backup remove it
            // first.
            writeFile(QStringLiteral("zave.json"), current);
        }
}

TEST_F(FaultTest, ExistingFoldersKeepTheirModes) {
    savedTwice();
    ::chmod(QFile::encodeName(root()).constData(), 0500);
    {
        auto store = openedStore();
        // Refusing the mkdir through the seam makes the restore fail for root as well, for whom
        // mode 0500 alone would be no obstacle.
        auto refused = failing(FileCall::mkdir, QStringLiteral("/Recoveries"), EACCES);
        // Root may write into it anyway; either way the mode stays as the user set it.
        (void)anyOutcome([&] { store.save(document(120), 3); });
        // A restore has to put the current file aside first. If there is no place for it, the
        // restore stops with this message and does not go on without a copy.
        EXPECT_EQ(anyOutcome([&] { store.restorePreviousSave(); }),
                  "Device storage is unavailable: The current file could not be preserved for recovery. Changes have not been saved.");
    }
    // Checked before the mode is set back to 0700, so it shows what the store left behind after a
    // save and a refused restore.
    EXPECT_EQ(modeOf(root()), 0500u);
    ::chmod(QFile::encodeName(root()).constData(), 0700);
}

// The one case with real permissions: a child process without root's rights (or this
// user, when the tests do not run as root) meets a data folder it cannot search, and one
// it cannot write.
TEST_F(FaultTest, RealPermissionsInAnUnprivilegedProcess) {
    savedTwice();
    const QByteArray current = readFile(QStringLiteral("zave.json"));
    const uid_t nobody = 65534;
    if (::geteuid() == 0) {
        // The files have to belong to the user the child becomes; otherwise the child would be
        // kept out by ownership and not by the mode under test. tmp.path() is included because the
        // child must pass through it.
        for (const QString& p : {tmp.path(), root(), path(QStringLiteral("zave.json")), path(QStringLiteral("zave.previous.json")),
                                 path(QStringLiteral("Staging"))})
            ASSERT_EQ(::chown(QFile::encodeName(p).constData(), nobody, nobody), 0) << p.toStdString();
    }
    // Runs the check in a child; its exit code names the first step that went wrong.
    auto inChild = [&](unsigned rootMode, const std::function<int()>& check) {
        ::chmod(QFile::encodeName(root()).constData(), rootMode);
        const pid_t child = ::fork();
        if (child == 0) {
            // The order matters: after setuid the process no longer has the right to change its
            // groups, so those go first. Exit code 99 is kept for a machine that refuses any of
            // the three, and is treated as a skip below.
            if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
                ::_exit(99);
            ::_exit(check());
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ::chmod(QFile::encodeName(root()).constData(), 0700);
        // A child ended by a signal has no exit code and yields -1, which fails the comparison
        // with 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // Mode 0600 on a folder allows listing but not searching, so its files cannot be reached by
    // name and the lookup ends in EACCES.
    const int unsearchable = inChild(0600, [&] {
        auto store = makeStore();
        const QString message = anyOutcome([&] { store.load(); });
        if (message != QStringLiteral("Saved music could not be opened. No files were replaced. ") + qt_error_string(EACCES))
            return 1;
        // Both the flag and an actual attempt are tested, since the flag alone would not prove
        // that a save is refused.
        if (store.mayWrite() || anyOutcome([&] { store.save(document(), 1); }) == QLatin1String("ok"))
            return 2;
        return 0;
    });
    if (unsearchable == 99)
        GTEST_SKIP() << "this machine does not let a child process drop root's rights";
    EXPECT_EQ(unsearchable, 0) << "1: the load did not stop with the platform's reason, 2: writing was not paused";
    EXPECT_EQ(readFile(QStringLiteral("zave.json")), current);

    // Mode 0500 allows reading and searching but no new entries: the load must work, and an import
    // must fail with the platform's reason.
    const int readOnly = inChild(0500, [&] {
        auto store = makeStore();
        if (!store.load().document)
            return 1;
        if (anyOutcome([&] { store.importFile(path(QStringLiteral("zave.json")), ZaveAssetKind::document); }) != unavailable(EACCES))
            return 2;
        // The mode is read inside the child, before the parent sets it back to 0700; a store that
        // had widened the folder's mode to get its write through would show here.
        if (struct stat st {}; ::stat(QFile::encodeName(root()).constData(), &st) != 0 || (st.st_mode & 0777) != 0500)
            return 3;
        return 0;
    });
    EXPECT_EQ(readOnly, 0) << "1: a read-only folder did not load, 2: a write did not fail with the reason, 3: the mode changed";
    EXPECT_EQ(readFile(QStringLiteral("zave.json")), current);
}

TEST_F(FaultTest, PlatformReasonsReachTheUser) {
    savedTwice();
    const QByteArray current = readFile(QStringLiteral("zave.json"));
    // One row for each step that can fail: the call, the end of its path and the error. Together
    // they cover the temporary, the Staging folder and both renames.
    struct Case {
        FileCall call;
        const char* path;
        int error;
    } cases[] = {
        {FileCall::write, ".tmp", ENOSPC}, {FileCall::open, ".tmp", EDQUOT},  {FileCall::fsync, ".tmp", EIO},
        {FileCall::rename, "/zave.json", EROFS}, {FileCall::mkdir, "/Staging", EACCES}, {FileCall::rename, "/zave.previous.json", EIO},
    };
    // The store creates Staging only when it is missing, so it is removed to make sure the mkdir
    // in the table really takes place.
    QDir(path(QStringLiteral("Staging"))).removeRecursively();
    for (const auto& c : cases) {
        // A new store for each case starts with revision 0, so the check after the failure can't
        // be satisfied by an earlier save.
        auto store = openedStore();
        {
            auto faults = failing(c.call, QString::fromUtf8(c.path), c.error);
            EXPECT_EQ(anyOutcome([&] { store.save(document(130), 3); }), unavailable(c.error)) << c.path << " " << c.error;
        }
        // This matters most for the refused rename to zave.json, which comes after the backup
        // step: the current document must still be found under its own name.
        EXPECT_EQ(readFile(QStringLiteral("zave.json")), current) << c.path;
        EXPECT_EQ(store.lastSavedRevision(), 0u) << c.path;
    }
}

// Were a failed listing taken for an empty folder, pending work would seem not to exist. Each
// function that lists a folder must therefore pass the error on.
TEST_F(FaultTest, FolderListingFailuresAreThrown) {
    auto store = openedStore();
    store.save(document(), 1);
    struct Case {
        const char* folder;
        std::function<void()> list;
    } cases[] = {
        {"/Captures", [&] { store.pendingCaptures(); }},
        {"/FileImports", [&] { store.pendingFileImports(); }},
        {"/AudioImports", [&] { store.pendingAudioImports(); }},
        {"/PendingSeparation", [&] { store.pendingGeneratedStems(); }},
        {"/SeparationWork", [&] { store.clearAbandonedSeparationWork(); }},
    };
    for (const auto& c : cases) {
        auto faults = failing(FileCall::list, QString::fromUtf8(c.folder), EIO);
        // The text is the platform's reason alone, without the sentence about unsaved changes that
        // a failed save puts around it.
        EXPECT_EQ(anyOutcome(c.list), qt_error_string(EIO)) << c.folder;
    }
}

// Once zave.json has been replaced, the new document is in place even if the folder fsync fails.
// Reporting a failure then would contradict what the next load finds.
TEST_F(FaultTest, AReplacedButUnsyncedDocumentCountsAsSaved) {
    savedTwice();
    auto store = openedStore();
    {
        // Only the folder fsync that follows the replace of zave.json fails.
        bool replaced = false;
        auto faults = files::InjectedFaults([&](FileCall call, const QString& p) {
            if (call == FileCall::rename && p.endsWith(QLatin1String("/zave.json")))
                replaced = true;
            // The flag is set by the rename and stays set, so an fsync of the folder before the
            // replace still succeeds and only later ones fail.
            return replaced && call == FileCall::fsync && p == root() ? EIO : 0;
        });
        EXPECT_EQ(anyOutcome([&] { store.save(document(120), 3); }), "ok");
    }
    EXPECT_EQ(store.lastSavedRevision(), 3u);
    EXPECT_EQ(ZaveDocument::decoded(readFile(QStringLiteral("zave.json"))), document(120));
    EXPECT_EQ(ZaveDocument::decoded(readFile(QStringLiteral("zave.previous.json"))), document(110));
    store.save(document(130), 4);
    // The backup now holds document(120), so the store really treated the unsynced save as the
    // current one.
    EXPECT_EQ(ZaveDocument::decoded(readFile(QStringLiteral("zave.previous.json"))), document(120));
}

// Puts something that can't be loaded where zave.json belongs, and checks that the restore still
// works and keeps that entry as it is, whatever its kind.
TEST_F(FaultTest, RestoreMovesAnyEntryAtTheCurrentFileAside) {
    struct Case {
        const char* name;
        std::function<void(const QByteArray&)> make;
        // A text that ends in an ellipsis is compared only up to that point, because the reason
        // after it depends on the kind of entry.
        QString expectedLoad;
    } cases[] = {
        {"200 MiB file",
         [](const QByteArray& p) { ASSERT_EQ(::truncate(p.constData(), 200LL << 20), 0); },
         QStringLiteral("This import is too large to read safely. The original file has not been changed.")},
        {"10 GiB file",
         [](const QByteArray& p) { ASSERT_EQ(::truncate(p.constData(), 10LL << 30), 0); },
         QStringLiteral("This import is too large to read safely. The original file has not been changed.")},
        {"link",
         [](const QByteArray& p) {
             ::unlink(p.constData());
             // The link leads to a perfectly valid document, yet the load must refuse it: the
             // entry itself counts, not what it points to.
             ASSERT_EQ(::symlink("zave.previous.json", p.constData()), 0);
         },
         QStringLiteral("Saved music could not be opened. No files were replaced. …")},
        {"pipe",
         [](const QByteArray& p) {
             ::unlink(p.constData());
             // Opening a pipe for reading normally waits until someone writes to it, so a load
             // that just opened the entry would hang here.
             ASSERT_EQ(::mkfifo(p.constData(), 0600), 0);
         },
         QStringLiteral("Saved music could not be opened. No files were replaced. …")},
        {"folder",
         [](const QByteArray& p) {
             ::unlink(p.constData());
             ASSERT_EQ(::mkdir(p.constData(), 0700), 0);
             // A folder with content can be renamed but not removed with rmdir, so this case fails
             // unless the entry is moved as a whole.
             ASSERT_EQ(::mkdir((p + "/inside").constData(), 0700), 0);
         },
         QStringLiteral("Saved music could not be opened. No files were replaced. …")},
    };
    for (const auto& c : cases) {
        QDir(root()).removeRecursively();
        savedTwice();
        // The lambda is called at once: it first replaces the entry and then notes its kind, which
        // the copy in Recoveries must still have at the end.
        const auto kindBefore = [&] {
            c.make(QFile::encodeName(path(QStringLiteral("zave.json"))));
            return files::entryStatus(path(QStringLiteral("zave.json")))->kind;
        }();
        auto store = makeStore();
        const QString loaded = anyOutcome([&] { store.load(); });
        if (c.expectedLoad.endsWith(QChar(0x2026)))
            EXPECT_TRUE(loaded.startsWith(c.expectedLoad.chopped(1))) << c.name << ": " << loaded.toStdString();
        else
            EXPECT_EQ(loaded, c.expectedLoad) << c.name;
        EXPECT_EQ(store.restorePreviousSave(), document(100)) << c.name;
        // The failed load had paused writing; a successful restore has to lift that without
        // another load.
        EXPECT_TRUE(store.mayWrite()) << c.name;
        EXPECT_EQ(readFile(QStringLiteral("zave.json")), document(100).encoded()) << c.name;
        const auto aside = files::listFolder(path(QStringLiteral("Recoveries")));
        // Exactly one entry, so nothing is dropped and nothing is stored twice.
        ASSERT_EQ(aside.size(), 1) << c.name;
        EXPECT_EQ(files::entryStatus(path(QStringLiteral("Recoveries/")) + aside[0].name)->kind, kindBefore) << c.name;
        EXPECT_EQ(makeStore().load().document, document(100)) << c.name;
    }
}

TEST_F(FaultTest, AFailedImportLeavesNothingBehindAndSavesGoOn) {
    auto store = openedStore();
    store.save(document(), 1);
    const QString source = tmp.path() + QStringLiteral("/song.wav");
    // Three MiB, so that the import has real data to copy when the write is refused.
    files::writeAtomically(source, QByteArray(3 << 20, 'a'));
    struct Case {
        FileCall call;
        const char* path;
    } cases[] = {{FileCall::write, "/Staging/"}, {FileCall::write, "/AudioImports/"}};
    for (const auto& c : cases) {
        {
            auto faults = files::InjectedFaults([&](FileCall call, const QString& p) {
                // Matches anywhere in the path, since the name of the file inside the folder isn't
                // known beforehand.
                return call == c.call && p.contains(QString::fromUtf8(c.path)) ? ENOSPC : 0;
            });
            EXPECT_EQ(anyOutcome([&] { store.importFile(source, ZaveAssetKind::audio); }), unavailable(ENOSPC)) << c.path;
        }
        EXPECT_EQ(stagingAndTemporaries(), QStringList()) << c.path;
        EXPECT_TRUE(QDir(path(QStringLiteral("AudioImports"))).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) << c.path;
        // Both rounds save document(120) as revision 2 through the same store; the second time
        // must be accepted just like the first.
        EXPECT_EQ(anyOutcome([&] { store.save(document(120), 2); }), "ok") << c.path;
    }
}

TEST_F(FaultTest, AStartClearsWhatADeadProcessLeft) {
    auto store = openedStore();
    store.save(document(), 1);
    // Has the 32 digits of a temporary's random part; with a shorter string the names below would
    // not be recognised as leftovers.
    const QString hex = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QString journalled = common::uuids::lower(QUuid::createUuid());
    // The journal shares its id with a file in Staging. That id is what tells an import still to
    // be finished from one that was abandoned.
    writeFile(QStringLiteral("FileImports/") + journalled + QStringLiteral(".json"), "{}");
    const QStringList left{
        QStringLiteral("Staging/") + common::uuids::upper(QUuid::createUuid()) + QStringLiteral(".json"), // a save's check copy
        QStringLiteral("Staging/") + common::uuids::lower(QUuid::createUuid()) + QStringLiteral(".wav"),  // an import without journal
        QStringLiteral(".zave.json.") + hex + QStringLiteral(".tmp"),
        QStringLiteral("FileImports/.x.json.") + hex + QStringLiteral(".tmp"),
        QStringLiteral("KitDecode/kit/.sample-0.wav.") + hex + QStringLiteral(".tmp"),
    };
    // Each of these resembles something that gets cleared: a staged file, but with a journal; a
    // dot file, but without .tmp; and an upper-case id with .json, but in Recoveries and not in
    // Staging.
    const QStringList kept{QStringLiteral("Staging/") + journalled + QStringLiteral(".pdf"), QStringLiteral(".keep"),
                           QStringLiteral("Recoveries/") + common::uuids::upper(QUuid::createUuid()) + QStringLiteral(".json")};
    for (const QString& rel : left + kept)
        writeFile(rel, "x");
    // The first store is still alive at this point. A second one in the same process may load and
    // clear, as the folder is held against other processes only.
    makeStore().load();
    for (const QString& rel : left)
        EXPECT_FALSE(exists(rel)) << rel.toStdString();
    for (const QString& rel : kept)
        EXPECT_TRUE(exists(rel)) << rel.toStdString();
}

TEST_F(FaultTest, OneProcessAtATime) {
    // One pipe for each direction: the child reports on `ready` that it has saved, and waits on
    // `done` before it ends. This keeps the folder held while the parent makes its attempts.
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t other = ::fork();
    if (other == 0) {
        auto store = openedStore();
        store.save(document(100), 1);
        store.save(document(110), 2);
        char c = 1;
        (void)::write(ready[1], &c, 1);
        (void)::read(done[0], &c, 1);
        ::_exit(0);
    }
    char c = 0;
    // Blocks until the child has finished both saves, so the parent can't get to the folder first.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);

    auto store = makeStore();
    EXPECT_EQ(anyOutcome([&] { store.load(); }), ZaveStoreCore::inUseMessage);
    EXPECT_FALSE(store.mayWrite());
    EXPECT_EQ(anyOutcome([&] { store.save(document(200), 5); }),
              "Saving is paused to protect your existing music. Retry opening it first.");
    // The restore is refused as well, since it replaces zave.json just as a save does.
    EXPECT_EQ(anyOutcome([&] { store.restorePreviousSave(); }), ZaveStoreCore::inUseMessage);
    EXPECT_EQ(readFile(QStringLiteral("zave.json")), document(110).encoded());

    (void)::write(done[1], &c, 1);
    ::waitpid(other, nullptr, 0);
    // The same store object tries again after the other process has ended, so a refused load must
    // not shut it out for good.
    EXPECT_EQ(store.load().document, document(110));
    EXPECT_TRUE(store.mayWrite());
}

// A store that found nothing holds no lock, so another process can save in the meantime. The first
// save has to look again and stop when a document has appeared.
TEST_F(FaultTest, AFirstStartNeverSavesOverWhatAnotherCopySavedMeanwhile) {
    auto late = makeStore();
    EXPECT_FALSE(late.load().document.has_value()); // nothing yet, so nothing is locked or created
    const pid_t other = ::fork();
    if (other == 0) {
        auto store = openedStore();
        store.save(document(100), 1);
        ::_exit(0);
    }
    ::waitpid(other, nullptr, 0);
    EXPECT_EQ(anyOutcome([&] { late.save(document(200), 1); }), ZaveStoreCore::changedElsewhereMessage);
    EXPECT_FALSE(late.mayWrite());
    EXPECT_EQ(readFile(QStringLiteral("zave.json")), document(100).encoded());
    // Loading again makes the store aware of the other copy's document. The save after it then
    // moves that document to the backup, so it is kept and not lost.
    EXPECT_EQ(late.load().document, document(100));
    late.save(document(200), 1);
    EXPECT_EQ(readFile(QStringLiteral("zave.previous.json")), document(100).encoded());
}

// Covers three links in place of the data folder: one of the user's own that leads to a folder,
// one that belongs to somebody else, and one that leads to no folder.
TEST_F(FaultTest, ARootLinkIsFollowedOnlyWhenItIsTheUsersOwn) {
    const QString real = tmp.path() + QStringLiteral("/elsewhere");
    QDir().mkpath(real);
    ASSERT_EQ(::symlink(QFile::encodeName(real).constData(), QFile::encodeName(root()).constData()), 0);
    {
        auto store = openedStore();
        store.save(document(100), 1);
        store.save(document(110), 2);
    }
    EXPECT_EQ(makeStore().load().document, document(110));
    EXPECT_TRUE(QFileInfo::exists(real + QStringLiteral("/zave.json")));
    // The root must still be a link after two saves; replacing it with a folder would cut the user
    // off from the place they chose.
    EXPECT_TRUE(QFileInfo(root()).isSymLink());

    if (::geteuid() == 0) {
        // lchown changes the owner of the link and not of its target. The folder behind it stays
        // the user's, so the refusal can only come from the link itself.
        ASSERT_EQ(::lchown(QFile::encodeName(root()).constData(), 65534, 65534), 0);
        auto store = makeStore();
        EXPECT_EQ(anyOutcome([&] { store.load(); }),
                  "Device storage is unavailable: The data folder is a link that does not lead to a folder of yours. "
                  "Changes have not been saved.");
        EXPECT_FALSE(store.mayWrite());
    }
    // Removes the link and leaves the folder it leads to alone, which frees the name for the next
    // link.
    QFile::remove(root());
    ASSERT_EQ(::symlink("/etc/hostname", QFile::encodeName(root()).constData()), 0);
    EXPECT_EQ(anyOutcome([&] { makeStore().load(); }),
              "Device storage is unavailable: The data folder is a link that does not lead to a folder of yours. "
              "Changes have not been saved.");
}

// The data folder does not depend on the executable's name; an older per-executable folder
// stays in use until the common one exists.
TEST_F(FaultTest, OneDataFolderForEveryBinary) {
    // Puts the environment and the application name back however the test ends.
    struct Restore {
        // qgetenv returns a null array for a variable that isn't set. put() relies on this to
        // unset it again, where a plain qputenv would leave it set but empty.
        QByteArray home = qgetenv("XDG_DATA_HOME"), dir = qgetenv("VELTRANE_DATA_DIR");
        QString name = QCoreApplication::applicationName();
        static void put(const char* key, const QByteArray& value) {
            if (value.isNull())
                qunsetenv(key);
            else
                qputenv(key, value);
        }
        ~Restore() {
            put("XDG_DATA_HOME", home);
            put("VELTRANE_DATA_DIR", dir);
            QCoreApplication::setApplicationName(name);
        }
    } restore;
    qputenv("XDG_DATA_HOME", QFile::encodeName(tmp.path() + QStringLiteral("/xdg")));
    qunsetenv("VELTRANE_DATA_DIR");
    const QString common = tmp.path() + QStringLiteral("/xdg/Veltrane/Veltrane");

    QStringList roots;
    // Two different application names must give the same root. Each name is set before the store
    // is made, because the default constructor chooses its folder at that moment.
    for (const char* name : {"veltrane", "notaprint"}) {
        QCoreApplication::setApplicationName(QString::fromUtf8(name));
        roots << ZaveStoreCore().root();
    }
    EXPECT_EQ(roots, (QStringList{common, common}));

    // An older build's folder, named after its executable, is used in place while the common one is absent.
    QCoreApplication::setApplicationName(QStringLiteral("veltrane"));
    // The older location depends on the application name, so the name has to be set before it is
    // asked for.
    const QString legacy = common::datafolder::legacyLocation() + QStringLiteral("/Veltrane");
    ASSERT_FALSE(legacy.isEmpty());
    {
        // Given its folder explicitly, this store creates the old layout without the choice of
        // folder being involved.
        ZaveStoreCore old(legacy);
        old.load();
        old.save(document(100), 1);
    }
    ZaveStoreCore store;
    EXPECT_EQ(store.root(), legacy);
    EXPECT_EQ(store.load().document, document(100));
    store.save(document(110), 2);
    EXPECT_EQ(ZaveDocument::decoded(*testsupport::readFile(legacy + QStringLiteral("/zave.json"))), document(110));
    // An empty folder is enough: from the moment the common one exists, a new store chooses it,
    // even though the music is still in the older one.
    QDir().mkpath(common);
    EXPECT_EQ(ZaveStoreCore().root(), common);

    qputenv("VELTRANE_DATA_DIR", QFile::encodeName(tmp.path() + QStringLiteral("/chosen")));
    // The variable wins although the common folder now exists. The store uses a Veltrane folder
    // inside the chosen one, while lockedFolder() names the chosen folder itself.
    EXPECT_EQ(ZaveStoreCore().root(), tmp.path() + QStringLiteral("/chosen/Veltrane"));
    EXPECT_EQ(ZaveStoreCore().lockedFolder(), tmp.path() + QStringLiteral("/chosen"));

}
