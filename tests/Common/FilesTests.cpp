// The file layer under faults: platform reasons, modes that stay, atomic writes that fail
// cleanly, folder locks. CI runs as root, so errors come through the injection seam.

#include "Common/Files.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace files = common::files;
using files::FileCall;
using files::FileError;

namespace {

// Gives each test a temporary folder of its own, removed with the fixture, and reads the results
// back past the file layer where it can, so that a fault in the layer does not hide itself.
class FilesTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString at(const QString& rel) const { return tmp.path() + QLatin1Char('/') + rel; }
    // Uses lstat, so a link reports its own mode and not its target's. A missing entry gives 0,
    // which matches none of the modes expected here; an empty name gives the temporary folder
    // itself.
    unsigned modeOf(const QString& rel) const {
        struct stat st {};
        return ::lstat(QFile::encodeName(at(rel)).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
    }
    QByteArray contents(const QString& rel) const { return testsupport::readFile(at(rel)).value_or("<none>"); }
    // The temporaries begin with a dot, so without QDir::Hidden this list would be empty even when
    // one was left behind.
    QStringList leftovers() const { return QDir(tmp.path()).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden); }
};

// The reason of the FileError f throws, or "ok".
template <class F>
QString fileOutcome(F&& f) {
    // Only FileError becomes text. Another exception type leaves the function and fails the test,
    // so a wrong type cannot pass for a reason.
    try {
        f();
        return QStringLiteral("ok");
    } catch (const FileError& e) {
        return e.message();
    }
}

// Fails the first call of that kind whose path ends with `suffix`, once or every time.
files::InjectedFaults failing(FileCall call, const QString& suffix, int error, bool always = true) {
    // The callback captures by copy, so the flag lives behind a shared pointer: it can be changed
    // from the const lambda, and copies of the callback agree on whether the fault has fired.
    auto fired = std::make_shared<bool>(false);
    return files::InjectedFaults([=](FileCall c, const QString& path) {
        // Returning 0 lets the real call go ahead. An error of 0 therefore injects nothing, which
        // the "linked" row of the link test uses.
        if (c != call || !path.endsWith(suffix) || (*fired && !always))
            return 0;
        *fired = true;
        return error;
    });
}

} // namespace

// entryStatus describes the link itself and targetStatus what it points to. Absence is an empty
// optional, kept apart from failure, which throws.
TEST_F(FilesTest, OnlyAMissingEntryIsAbsent) {
    EXPECT_FALSE(files::entryStatus(at("none")).has_value());
    QDir().mkpath(at("dir"));
    ASSERT_EQ(::symlink("dir", QFile::encodeName(at("link")).constData()), 0);
    EXPECT_EQ(files::entryStatus(at("dir"))->kind, files::EntryInfo::Kind::folder);
    EXPECT_EQ(files::entryStatus(at("link"))->kind, files::EntryInfo::Kind::link);
    EXPECT_EQ(files::targetStatus(at("link"))->kind, files::EntryInfo::Kind::folder);
    // None of these errors means that the entry is missing. If one came back as an empty optional,
    // a caller would take a folder it merely cannot reach for one that does not exist.
    for (int error : {EACCES, EIO, ENOTDIR, ELOOP}) {
        auto faults = failing(FileCall::status, QStringLiteral("/dir"), error);
        EXPECT_EQ(fileOutcome([&] { files::entryStatus(at("dir")); }), qt_error_string(error)) << error;
    }
}

TEST_F(FilesTest, FoldersAreCreatedPrivateAndExistingOnesKeepTheirMode) {
    QDir().mkpath(at("shared"));
    ::chmod(QFile::encodeName(at("shared")).constData(), 0755);
    ::chmod(QFile::encodeName(tmp.path()).constData(), 0500);
    // Two levels are missing here. Both must come out as 0700, the intermediate one included,
    // while "shared" keeps 0755.
    files::ensurePrivateDirectory(at("shared/new/deeper"));
    EXPECT_EQ(modeOf("shared"), 0755u);
    EXPECT_EQ(modeOf("shared/new"), 0700u);
    EXPECT_EQ(modeOf("shared/new/deeper"), 0700u);
    // A folder that is already there is accepted as it stands: 0500 is not widened to 0700.
    files::ensurePrivateDirectory(tmp.path());
    EXPECT_EQ(modeOf(""), 0500u);
    ::chmod(QFile::encodeName(tmp.path()).constData(), 0700);

    // A link or a file where the folder should be is refused, never replaced or followed.
    ASSERT_EQ(::symlink("shared", QFile::encodeName(at("linked")).constData()), 0);
    EXPECT_EQ(fileOutcome([&] { files::ensurePrivateDirectory(at("linked")); }), qt_error_string(ENOTDIR));
    // Opening for writing creates an empty file, and the unnamed QFile closes it at the end of the
    // statement. Asking for "plain/sub" then meets a file where a parent folder is needed.
    QFile(at("plain")).open(QIODevice::WriteOnly);
    EXPECT_EQ(fileOutcome([&] { files::ensurePrivateDirectory(at("plain/sub")); }), qt_error_string(ENOTDIR));
    // A parent that is a link to a folder is fine.
    files::ensurePrivateDirectory(at("linked/child"));
    // Read through the real name: the child made by way of the link must have landed in "shared".
    EXPECT_EQ(modeOf("shared/child"), 0700u);

    auto refused = failing(FileCall::mkdir, QStringLiteral("/blocked"), EACCES);
    EXPECT_EQ(fileOutcome([&] { files::ensurePrivateDirectory(at("blocked")); }), qt_error_string(EACCES));
}

TEST_F(FilesTest, AFailedAtomicWriteLeavesTheOldFileAndNoTemporary) {
    files::writeAtomically(at("doc.json"), "old");
    // One row for each stage of an atomic write, in the order the stages come: open the temporary,
    // fill it, sync it, rename it over the target.
    struct Case {
        FileCall call;
        int error;
    } cases[] = {{FileCall::open, EDQUOT}, {FileCall::write, ENOSPC}, {FileCall::fsync, EIO}, {FileCall::rename, EROFS}};
    for (const auto& c : cases) {
        // The name is matched anywhere in the path because the temporary's name contains the
        // target's. The folder's own path does not contain it, so the later folder sync is not
        // what fails here.
        auto faults = files::InjectedFaults([&](FileCall call, const QString& path) {
            return call == c.call && path.contains(QLatin1String("doc.json")) ? c.error : 0;
        });
        const QString reason = fileOutcome([&] { files::writeAtomically(at("doc.json"), "new"); });
        EXPECT_EQ(reason, qt_error_string(c.error)) << int(c.call);
        EXPECT_EQ(contents("doc.json"), "old") << int(c.call);
        EXPECT_TRUE(leftovers().isEmpty()) << int(c.call);
    }
}

TEST_F(FilesTest, AFolderSyncFailureAfterTheRenameSaysTheFileIsReplaced) {
    files::writeAtomically(at("doc.json"), "old");
    // The suffix is the folder's whole path, which entries inside it do not end with. The
    // temporary's own sync and the rename therefore succeed, and only the sync that makes the
    // rename durable fails.
    auto faults = failing(FileCall::fsync, tmp.path(), EIO);
    try {
        files::writeAtomically(at("doc.json"), "new");
        FAIL() << "the folder fsync failure was not reported";
    } catch (const FileError& e) {
        // The flag tells a caller that the target already holds the new bytes, unlike the failures
        // in the test above, where the old file is still there.
        EXPECT_TRUE(e.replacedButNotDurable());
        EXPECT_EQ(e.message(), qt_error_string(EIO));
    }
    EXPECT_EQ(contents("doc.json"), "new");
}

TEST_F(FilesTest, AFolderSyncIsRetriedOnce) {
    // With always set to false the first folder sync fails and the next one goes through, so "ok"
    // proves the second attempt. The test above fails both attempts and gets the error.
    auto faults = failing(FileCall::fsync, tmp.path(), EIO, false);
    EXPECT_EQ(fileOutcome([&] { files::writeAtomically(at("doc.json"), "new"); }), "ok");
}

TEST_F(FilesTest, AFailedCopyDeletesItsPartialOutput) {
    // 3 << 20 is 3145728 bytes, enough that the copy takes more than one write and can fail with
    // part of its output on disk.
    files::writeAtomically(at("source.bin"), QByteArray(3 << 20, 'x'));
    auto source = files::openRegularFile(at("source.bin"));
    ASSERT_TRUE(source.isOpen());
    int writes = 0;
    auto faults = files::InjectedFaults([&](FileCall call, const QString& path) {
        // The order of the conditions matters: ++writes is reached only for writes to copy.bin, so
        // the count is not moved by other calls. The first write succeeds and the second reports a
        // full disk.
        return call == FileCall::write && path.endsWith(QLatin1String("copy.bin")) && ++writes == 2 ? ENOSPC : 0;
    });
    EXPECT_EQ(fileOutcome([&] { source.copyTo(at("copy.bin")); }), qt_error_string(ENOSPC));
    EXPECT_FALSE(QFileInfo::exists(at("copy.bin")));
}

TEST_F(FilesTest, ListingIsSortedAndItsFailuresAreThrown) {
    for (const char* name : {"b.json", "a.json", ".hidden"})
        files::writeAtomically(at(QString::fromUtf8(name)), "x");
    QDir().mkpath(at("sub"));
    QStringList names;
    for (const auto& e : files::listFolder(tmp.path()))
        names << e.name + (e.isFolder ? QStringLiteral("/") : QString());
    // Hidden files are listed too, and '.' sorts before the letters. Folders take part in the same
    // order rather than being grouped; the slash is added by this test.
    EXPECT_EQ(names, (QStringList{".hidden", "a.json", "b.json", "sub/"}));
    // A missing folder throws, so an empty list can be relied on to mean an empty folder.
    EXPECT_EQ(fileOutcome([&] { files::listFolder(at("none")); }), qt_error_string(ENOENT));
    auto faults = failing(FileCall::list, tmp.path(), EACCES);
    EXPECT_EQ(fileOutcome([&] { files::listFolder(tmp.path()); }), qt_error_string(EACCES));
}

TEST_F(FilesTest, AnAtomicCopyIsIndependentOfItsSource) {
    files::writeAtomically(at("current"), "saved");
    files::writeAtomically(at("previous"), "older");
    files::copyAtomically(at("current"), at("previous"));
    EXPECT_EQ(contents("previous"), "saved");
    EXPECT_EQ(modeOf("previous"), 0600u);
    // Even a write into the source in place leaves the copy as it was.
    QFile source(at("current"));
    // ReadWrite does not truncate or replace the file: the five new bytes go into the same inode.
    // Had the copy been a hard link, "previous" would now read "SAVED".
    ASSERT_TRUE(source.open(QIODevice::ReadWrite));
    source.write("SAVED");
    source.close();
    EXPECT_EQ(contents("previous"), "saved");

    ASSERT_EQ(::symlink("current", QFile::encodeName(at("link")).constData()), 0);
    EXPECT_EQ(fileOutcome([&] { files::copyAtomically(at("link"), at("previous")); }), "Not a regular file");
    // Matches the temporary that the copy is written to, so the disk is full before the rename and
    // "previous" must keep the bytes of the earlier copy.
    auto full = failing(FileCall::write, QStringLiteral(".tmp"), ENOSPC);
    EXPECT_EQ(fileOutcome([&] { files::copyAtomically(at("current"), at("previous")); }), qt_error_string(ENOSPC));
    EXPECT_EQ(contents("previous"), "saved");
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(FilesTest, ABackupByLinkIsTheSourceUnderASecondName) {
    // Two names with the same inode number in one folder are one file. A missing name gives 0.
    auto inode = [&](const char* rel) {
        struct stat st {};
        return ::lstat(QFile::encodeName(at(QString::fromUtf8(rel))).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    // EPERM is what link() reports on a file system without hard links, so it leads to a copy: the
    // right contents under a different inode. EIO is a real failure and is thrown without falling
    // back to a copy.
    struct Case {
        const char* what;
        FileCall call;
        const char* path;
        int error;
        QString outcome;
        bool sameFile;
    } cases[] = {
        {"linked", FileCall::link, ".tmp", 0, QStringLiteral("ok"), true},
        {"no hard links here: copied", FileCall::link, ".tmp", EPERM, QStringLiteral("ok"), false},
        {"link fails", FileCall::link, ".tmp", EIO, qt_error_string(EIO), false},
        {"rename fails", FileCall::rename, "/previous", EIO, qt_error_string(EIO), false},
        {"source cannot be synced", FileCall::fsync, "/current", EIO, qt_error_string(EIO), false},
    };
    for (const auto& c : cases) {
        // Both files are made anew in each round. After the "linked" row they are one file, and an
        // atomic write, being a rename, gives each name an inode of its own again.
        files::writeAtomically(at("current"), "saved");
        files::writeAtomically(at("previous"), "older");
        {
            // Declared in an inner block so that the fault is gone before the checks below read
            // the files.
            auto fault = failing(c.call, QString::fromUtf8(c.path), c.error);
            EXPECT_EQ(fileOutcome([&] { files::linkAtomically(at("current"), at("previous")); }), c.outcome) << c.what;
        }
        EXPECT_EQ(contents("previous"), c.outcome == QLatin1String("ok") ? "saved" : "older") << c.what;
        // In the failing rows "previous" is still the older file, so the inodes differ there as
        // well.
        EXPECT_EQ(inode("previous") == inode("current"), c.sameFile) << c.what;
        EXPECT_EQ(contents("current"), "saved") << c.what;
        EXPECT_TRUE(leftovers().isEmpty()) << c.what;
    }
    ASSERT_EQ(::symlink("current", QFile::encodeName(at("link")).constData()), 0);
    EXPECT_EQ(fileOutcome([&] { files::linkAtomically(at("link"), at("previous")); }), "Not a regular file");
}

TEST_F(FilesTest, AVerifiedWriteReplacesOnlyWithBytesThatReadBackAsWritten) {
    // Rows with FileCall::list run without a fault, since a temporary file is not listed as a
    // folder.
    struct Case {
        const char* what;
        FileCall call; // failed with EIO; the read-back's own failure included
        bool corrupt;
        QString outcome;
    } cases[] = {
        {"as written", FileCall::list, false, QStringLiteral("ok")},
        {"a flipped byte", FileCall::list, true, QStringLiteral("The file did not read back as it was written")},
        {"unreadable", FileCall::read, false, qt_error_string(EIO)},
        {"not synced", FileCall::fsync, false, qt_error_string(EIO)},
    };
    for (const auto& c : cases) {
        files::writeAtomically(at("doc"), "older");
        bool beforeRename = false;
        {
            // The first callback makes calls fail, the second alters the bytes: "newer" becomes
            // "nXwer". No call reports an error in that row, so only comparing the bytes can find
            // it.
            files::InjectedFaults faults([&](FileCall call, const QString& p) { return call == c.call && p.endsWith(".tmp") ? EIO : 0; },
                                         [&](const QString&, qint64, QByteArray& bytes) {
                                             if (c.corrupt)
                                                 bytes[1] = 'X';
                                         });
            const files::VerifiedWriteSteps steps{"user.test.tag", "value", [&] { beforeRename = true; }};
            EXPECT_EQ(fileOutcome([&] { files::writeVerified(at("doc"), "newer", steps); }), c.outcome) << c.what;
        }
        const bool ok = c.outcome == QLatin1String("ok");
        EXPECT_EQ(contents("doc"), ok ? "newer" : "older") << c.what;
        // The step is the last one before the file is replaced, so running it for bytes that
        // failed the check would announce a change that does not happen.
        EXPECT_EQ(beforeRename, ok) << c.what << ": the step before the rename runs only for verified bytes";
        EXPECT_TRUE(leftovers().isEmpty()) << c.what;
        const auto read = files::readRegularFile(at("doc"), 100, "user.test.tag");
        if (ok && read.tag) { // where the file system keeps tags
            EXPECT_EQ(*read.tag, "value");
        }
        // The older file was written without a tag. Finding one here would mean that a refused
        // write had touched the target.
        if (!ok) {
            EXPECT_FALSE(read.tag.has_value()) << c.what;
        }
    }
}

// The same verified write with its bytes handed over in pieces: a piece the disk got wrong, a
// piece that cannot be written and a write given up half way all leave the old file alone.
TEST_F(FilesTest, AVerifiedWriteInPiecesReplacesOnlyWithAllItsBytesReadBack) {
    // The text is 30 bytes, cut after byte 12 and byte 25, so the pieces are 12, 13 and 5 bytes
    // long. The views point into this string, which has to outlive them.
    const std::string whole = "first piece|second piece|third";
    const std::vector<std::string_view> pieces = {std::string_view(whole).substr(0, 12), std::string_view(whole).substr(12, 13),
                                                  std::string_view(whole).substr(25)};
    struct Case {
        const char* what;
        int failedWrite;    // 1-based write to the temporary that fails with ENOSPC; 0: none
        int corruptedWrite; // 1-based write whose bytes the disk gets wrong; 0: none
        bool givenUp;       // destroyed before finish()
        std::string finishedWith;
        QString outcome;
    } cases[] = {
        {"as written", 0, 0, false, whole, QStringLiteral("ok")},
        {"second piece not written", 2, 0, false, whole, qt_error_string(ENOSPC)},
        {"last piece read back wrong", 0, 3, false, whole, QStringLiteral("The file did not read back as it was written")},
        {"finished with other bytes", 0, 0, false, "first piece|second piece|thirD", QStringLiteral("The file did not read back as it was written")},
        {"finished with more bytes", 0, 0, false, whole + "!", QStringLiteral("The file did not read back as it was written")},
        {"given up", 0, 0, true, whole, QStringLiteral("ok")},
    };
    for (const auto& c : cases) {
        files::writeAtomically(at("doc"), "older");
        int writes = 0;
        std::vector<qint64> offsets;
        bool beforeRename = false;
        {
            files::InjectedFaults faults(
                [&](FileCall call, const QString& p) {
                    // writes starts at 0 and is raised before the comparison, so a failedWrite of
                    // 0 matches no write.
                    return call == FileCall::write && p.endsWith(".tmp") && ++writes == c.failedWrite ? ENOSPC : 0;
                },
                [&](const QString& p, qint64 offset, QByteArray& bytes) {
                    if (!p.endsWith(".tmp"))
                        return;
                    offsets.push_back(offset);
                    // The size after the push is the 1-based number of the piece, which is
                    // compared with corruptedWrite; 0 again matches none.
                    if (int(offsets.size()) == c.corruptedWrite)
                        bytes[0] = 'X';
                });
            const files::VerifiedWriteSteps steps{{}, {}, [&] { beforeRename = true; }};
            EXPECT_EQ(fileOutcome([&] {
                          // The writer lives inside the lambda, so when finish() is not called its
                          // destructor runs before the checks and has to remove the temporary.
                          files::VerifiedWrite write(at("doc"));
                          for (const auto piece : pieces)
                              write.append(piece);
                          EXPECT_EQ(write.written(), qint64(whole.size()));
                          // finish() is given the whole text again and compares it with what was
                          // written. One changed letter is refused, and so are 31 bytes against
                          // the 30 on disk.
                          if (!c.givenUp)
                              write.finish(c.finishedWith, steps);
                      }),
                      c.outcome)
                << c.what;
        }
        // Giving up throws nothing, so its outcome is "ok" although the old file stays; the
        // outcome alone does not tell whether the file was replaced.
        const bool replaced = c.outcome == QLatin1String("ok") && !c.givenUp;
        EXPECT_EQ(contents("doc"), replaced ? QByteArray::fromStdString(whole) : QByteArray("older")) << c.what;
        EXPECT_EQ(beforeRename, replaced) << c.what;
        EXPECT_TRUE(leftovers().isEmpty()) << c.what;
        if (c.failedWrite == 0) {
            // The given-up row has all three offsets as well, so the pieces go out as they are
            // appended and do not wait for finish().
            EXPECT_EQ(offsets, (std::vector<qint64>{0, 12, 25})) << c.what << ": each piece goes after the last";
        }
    }
}

TEST(Files, LeftoverTemporaryNames) {
    // 32 lower-case hexadecimal digits, the only form of id that the name check takes.
    const QString id = QStringLiteral("0123456789abcdef0123456789abcdef");
    for (const QString& yes : {".zave.json." + id + ".tmp", ".x." + id + ".tmp"})
        EXPECT_TRUE(files::isLeftoverTemporary(yes)) << yes.toStdString();
    // Between them these lack the id, use capitals in it, lack the leading dot, lack the dot
    // before the id, or have 31 digits instead of 32.
    for (const QString& no : {QStringLiteral("zave.json.tmp"), ".zave.json." + id.toUpper() + ".tmp", "zave.json." + id + ".tmp",
                              ".zave.json" + id + ".tmp", ".zave.json." + id.left(31) + ".tmp", QStringLiteral(".keep")})
        EXPECT_FALSE(files::isLeftoverTemporary(no)) << no.toStdString();
}

TEST_F(FilesTest, AFolderLockIsSharedInsideOneProcessAndRefusedToAnother) {
    auto first = files::lockFolder(tmp.path());
    // The added "/." spells the same folder differently. Equal handles show that the lock belongs
    // to the folder and not to the text of its path.
    auto second = files::lockFolder(tmp.path() + QStringLiteral("/."));
    EXPECT_EQ(first, second);

    // Tries the lock from a forked child and returns its exit code: 0 for locked, 3 for
    // FolderInUse, 4 for another exception, -1 if a signal ended it. The child leaves through
    // _exit, so it neither runs the rest of the tests nor deletes the parent's temporary folder.
    auto triedElsewhere = [&] {
        const pid_t child = ::fork();
        if (child == 0) {
            try {
                auto lock = files::lockFolder(tmp.path());
                ::_exit(0);
            } catch (const files::FolderInUse&) {
                ::_exit(3);
            } catch (...) {
                ::_exit(4);
            }
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // A forked child shares the parent's open lock, so it must drop it first: run the
    // attempt from a process that never held it.
    first.reset();
    // Both handles stand for one lock, so it is held until the second is dropped too.
    second.reset();
    // The pipe orders the two processes: the holder writes one byte once it has the lock, and the
    // parent waits for it. Without that the attempts below could come before the lock.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        auto lock = files::lockFolder(tmp.path());
        ::close(ready[0]);
        char c = 1;
        (void)::write(ready[1], &c, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char c = 0;
    // Should the holder end without writing, the read returns 0 and the assertion fails. It would
    // wait for ever if this process still had the writing end open.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(triedElsewhere(), 3);
    EXPECT_THROW(files::lockFolder(tmp.path()), files::FolderInUse);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // SIGKILL leaves the holder no chance to clean up, so the lock has to end with its process.
    // The waitpid before this makes sure that the process is gone.
    EXPECT_NO_THROW(files::lockFolder(tmp.path()));
}
