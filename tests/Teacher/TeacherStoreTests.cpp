/*
 * Drives the teacher store against a real temporary folder, an in-memory keychain and a recorder
 * that stands in for the paired computer's work. Calling open() again on the same folder and
 * keychain acts as the next app start, which is how launch recovery and stored pairings are
 * checked. Edits go to the library file and to the in-memory ledger together, so tests compare
 * disk.read() with ledger(). Work for the computer is handed over from the event loop, so settle()
 * has to run before the recorded calls are read. When the library cannot be opened, the store
 * refuses changes and leaves the file's bytes alone.
 */
#include "TeacherFixtures.h"

#include "Common/Json.h"
#include "Veltrane/Platform/Keychain.h"
#include "Veltrane/Teacher/TeacherStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace teacherfixtures;

namespace {

// Records what the store hands to the paired Mac's work.
class StoreRecordingWork final : public TeacherLessonWork {
public:
    // The bool is formatted as a number, so the recorded texts end in force=0 or force=1.
    void syncStudents(TeacherStore&, bool force) override { calls << QStringLiteral("students force=%1").arg(force); }
    void syncHistory(TeacherStore&, bool force) override { calls << QStringLiteral("history force=%1").arg(force); }
    void processLesson(TeacherStore&, const QUuid& id) override { calls << "process " + id.toString(QUuid::WithoutBraces); }
    void regenerateLesson(TeacherStore&, const QUuid& id, bool resuming) override {
        calls << QStringLiteral("regenerate %1 resuming=%2").arg(id.toString(QUuid::WithoutBraces)).arg(resuming);
    }
    QStringList calls;
};

// A record that passes validation, with the token at its minimum of 32 characters and a pin of
// exactly 64 hexadecimal digits. Tests break one property at a time from here.
TeacherPairing storePairing(const QString& endpoint = QStringLiteral("https://100.64.0.1:8443/api")) {
    return {1, endpoint, QString(32, QLatin1Char('t')), QString(64, QLatin1Char('a'))};
}

// Tells whether the library was written even when its content stayed equal: a save puts a new file
// in place of the old one, so the inode number changes. Gives 0 when the path cannot be read.
ino_t storeInode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Member order matters: disk takes its path from folder, so folder must be built first. The
// destructor body runs before the members are destroyed, so the keychain is uninstalled while it
// still exists. A pairing kept for the run lives outside the store and would otherwise leak into
// the next test, hence forgetRunPairing().
class TeacherStoreTest : public ::testing::Test {
protected:
    TeacherStoreTest() { Keychain::install(&keychain); }
    ~TeacherStoreTest() override {
        Keychain::install(nullptr);
        TeacherClient::forgetRunPairing();
    }

    FixedEnvironment environment;
    MemoryKeychain keychain;
    QTemporaryDir folder;
    TeacherDisk disk{folder.path() + QStringLiteral("/VeltraneTeacher")};
    std::shared_ptr<StoreRecordingWork> work = std::make_shared<StoreRecordingWork>();

    // The pairing is read asynchronously after construction. Without the wait, paired() and
    // message() could be checked before that read has finished.
    std::unique_ptr<TeacherStore> open() {
        auto store = std::make_unique<TeacherStore>(disk, work);
        testsupport::await(store->pairingLoaded());
        return store;
    }
    QByteArray fileBytes() const { return testsupport::readFile(disk.libraryPath()).value_or("missing"); }
    // Runs the calls the store has queued on the event loop; until then the recorder has not seen
    // them.
    void settle() { QCoreApplication::processEvents(); }
};

} // namespace

TEST_F(TeacherStoreTest, NoFileGivesAnEmptyWritableLibraryAndWritesNothing) {
    const auto store = open();
    EXPECT_TRUE(store->healthy());
    EXPECT_EQ(store->ledger(), TeacherLedger{});
    EXPECT_FALSE(store->message());
    EXPECT_FALSE(store->paired());
    EXPECT_EQ(store->studentSyncMessage(), "Your students and schedule are saved on this device.");
    EXPECT_EQ(store->historySyncMessage(),
              "Saved lessons stay available on this device. Connect your computer to sync history.");
    // Opening must not create the folder; the first successful save does.
    EXPECT_FALSE(QFileInfo::exists(disk.root()));
    EXPECT_TRUE(store->saveStudent(student()));
    EXPECT_EQ(disk.read(), store->ledger());
}

TEST_F(TeacherStoreTest, AnUnreadableLibraryLeavesTheStoreReadOnlyAndTheFileAsItWas) {
    QDir().mkpath(disk.root());
    // One file is well formed but has a later version, the other has the right version but lacks
    // the lessons key. Both must lead to the same read-only state, though only the first has a
    // fixed reason text to compare.
    const QByteArray newer = R"({"version":2,"students":[],"lessons":[]})";
    const QByteArray broken = R"({"version":1,"students":[]})";
    for (const QByteArray& bytes : {newer, broken}) {
        {
            // The inner scope closes the file, and so flushes it, before the store opens it.
            QFile f(disk.libraryPath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        // A valid pairing is stored on purpose: without it, paired() would be false anyway and the
        // check below would prove nothing.
        keychain.items[{"Veltrane.LocalTeacher", "paired-mac"}] = common::json::writeBytes(storePairing().toJson());
        const auto store = open();
        EXPECT_FALSE(store->healthy());
        ASSERT_TRUE(store->message());
        EXPECT_TRUE(store->message()->startsWith("Teacher library could not be opened. Existing files are unchanged. "));
        if (bytes == newer) {
            EXPECT_EQ(*store->message(), "Teacher library could not be opened. Existing files are unchanged. "
                                         "This teacher library needs a newer app.");
        }
        EXPECT_FALSE(store->paired()) << "a read-only store does not read the pairing";
        EXPECT_FALSE(store->saveStudent(student()));
        EXPECT_EQ(store->message(), "Reopen the saved teacher library before making changes.");
        // The read-only store holds no lessons, so the lookup fails first and its text is the one
        // reported, not the request to reopen the library.
        EXPECT_EQ(outcome([&] { store->change(testsupport::uuid(101), [](TeacherLesson&) {}); }), "Lesson not found.");
        EXPECT_EQ(fileBytes(), bytes);
    }
}

// A directory at the library path exists but cannot be read as a file. Treating that as "no file
// yet" would give a writable empty library, so the store has to tell the two apart.
TEST_F(TeacherStoreTest, OddEntriesAtTheLibraryNameAreNeverTakenForAnEmptyLibrary) {
    QDir().mkpath(disk.libraryPath()); // a folder where the file belongs
    const auto store = open();
    EXPECT_FALSE(store->healthy());
    EXPECT_FALSE(store->saveSchedule({}));
    EXPECT_TRUE(QFileInfo(disk.libraryPath()).isDir());
}

// States that only make sense while the app is running cannot survive a restart. A lesson still in
// recording becomes ready but marked for a check of its length, and one in transcribing goes back
// to queued. A lesson already at rest must come out equal in all its fields.
TEST_F(TeacherStoreTest, LaunchRecoveryRepairsInterruptedLessonsAndWritesOnce) {
    TeacherLedger stored;
    TeacherLesson recording = lesson(1), transcribing = lesson(2), deleted = savedLesson(3), untouched = lesson(4);
    recording.state = teacherstate::recording;
    transcribing.state = teacherstate::transcribing;
    deleted.audioDeleted = true;
    stored.lessons = {recording, transcribing, deleted, untouched};
    disk.save(stored);
    QDir().mkpath(disk.root() + "/Audio");
    // Lesson 3 claims its audio is deleted while a file with its id exists. The file wins, so
    // recovery resets audioDeleted; an empty file is enough for that.
    QFile(disk.audioPath(deleted.id)).open(QIODevice::WriteOnly);

    const auto store = open();
    const auto& lessons = store->ledger().lessons;
    EXPECT_EQ(lessons[0].state, "ready");
    EXPECT_EQ(lessons[0].recordingNeedsReview, true);
    EXPECT_EQ(lessons[0].message, "Recording stopped before Finish was selected. Audio retained; check its length "
                                  "before processing because part of the lesson may be missing.");
    EXPECT_EQ(lessons[1].state, "queued");
    EXPECT_EQ(lessons[1].message, "Transcription was interrupted. Recording retained; retry when ready.");
    EXPECT_FALSE(lessons[2].audioDeleted);
    EXPECT_EQ(lessons[3], untouched);
    EXPECT_EQ(disk.read(), store->ledger());

    // Nothing left to repair: the next start writes nothing.
    const ino_t before = storeInode(disk.libraryPath());
    const auto again = open();
    EXPECT_EQ(storeInode(disk.libraryPath()), before);
    EXPECT_EQ(again->ledger(), store->ledger());
}

// The length limits are inclusive: 5 and 240 minutes are kept, 4 and 241 are refused. All refusals
// share one message, so the case name is what tells them apart on failure.
TEST_F(TeacherStoreTest, LessonTimesNeedAKnownStudentADurationAndAZone) {
    const auto store = open();
    ASSERT_TRUE(store->saveStudent(student()));
    const QString refused = QStringLiteral("Choose a student, valid duration and time zone.");
    // Student 1 is the one saved above; the case that passes 9 names a student the ledger does not
    // have.
    const auto slot = [](int n, qint64 minutes, int studentN = 1, const char* zone = "Europe/Berlin") {
        return TeacherLocalSchedule{testsupport::uuid(n), testsupport::uuid(studentN), date("2026-03-06T15:00:00Z"),
                                    minutes, true, QString::fromUtf8(zone), {}};
    };
    const struct {
        const char* name;
        TeacherLocalSchedule slot;
        bool kept;
    } cases[] = {
        {"4 minutes", slot(70, 4), false},       {"5 minutes", slot(71, 5), true},
        {"240 minutes", slot(72, 240), true},    {"241 minutes", slot(73, 241), false},
        {"unknown student", slot(74, 30, 9), false}, {"unknown zone", slot(75, 30, 1, "Mars/Olympus"), false},
        // Links Qt leaves out of its list of available ids are still zones the system names.
        {"Etc/UTC", slot(76, 30, 1, "Etc/UTC"), true}, {"UTC", slot(77, 30, 1, "UTC"), true},
        {"a rule string", slot(78, 30, 1, "<+03>-3"), false}, {"no zone", slot(79, 30, 1, ""), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(store->saveSchedule(c.slot), c.kept) << c.name;
        if (!c.kept) {
            EXPECT_EQ(store->message(), refused) << c.name;
        }
    }
    // Saving again moves the slot to the end; removing an unknown id still writes.
    ASSERT_TRUE(store->saveSchedule(slot(71, 45)));
    // Slots 71, 72, 76 and 77 were kept. Saving 71 again removes the old entry and appends the new
    // one, giving 72, 76, 77, 71, so the count stays at four. This reference points into the
    // store's own ledger, so it is read before the removals below change it.
    const auto& times = *store->ledger().localSchedule;
    ASSERT_EQ(times.size(), 4u);
    EXPECT_EQ(times[0].id, testsupport::uuid(72));
    EXPECT_EQ(times.back().id, testsupport::uuid(71));
    EXPECT_EQ(times.back().minutes, 45);
    const ino_t before = storeInode(disk.libraryPath());
    store->removeSchedule(testsupport::uuid(999));
    EXPECT_NE(storeInode(disk.libraryPath()), before);
    store->removeSchedule(testsupport::uuid(72));
    EXPECT_EQ(disk.read().localSchedule->size(), 3u);
}

// A student is matched by id and replaced at the same position, unlike a lesson slot, which moves
// to the end. Student 1 is saved twice but appears once in the pending list.
TEST_F(TeacherStoreTest, SavingAStudentReplacesInPlaceMarksItPendingAndTellsTheMac) {
    const auto store = open();
    EXPECT_FALSE(store->saveStudent(student(1, QStringLiteral(" "))));
    EXPECT_EQ(store->message(), "Check the student's name and email.");
    ASSERT_TRUE(store->saveStudent(student(1)));
    ASSERT_TRUE(store->saveStudent(student(2, QStringLiteral("Bo"))));
    TeacherStudent renamed = student(1, QStringLiteral("Ada King"));
    ASSERT_TRUE(store->saveStudent(renamed));
    EXPECT_EQ(store->ledger().students, (std::vector{renamed, student(2, QStringLiteral("Bo"))}));
    EXPECT_EQ(store->ledger().pendingStudentIDs, (std::vector{testsupport::uuid(1), testsupport::uuid(2)}));
    EXPECT_TRUE(work->calls.isEmpty()) << "the sync runs after the save returns";
    settle();
    // Three successful saves give three calls, and the refused blank name gives none. The store is
    // not paired here, so it hands the request on without checking that itself.
    EXPECT_EQ(work->calls, QStringList(3, QStringLiteral("students force=0")));
}

TEST_F(TeacherStoreTest, PairingHostsTokensAndPins) {
    const QString invalid = QStringLiteral("Invalid local computer pairing file.");
    // Works on a fresh copy of the valid record, so a case differs from it just by the given
    // change.
    const auto with = [](auto change) {
        TeacherPairing p = storePairing();
        change(p);
        return p;
    };
    const struct {
        const char* name;
        TeacherPairing p;
        bool valid;
    } cases[] = {
        {"100.64.0.1", storePairing("https://100.64.0.1:8443"), true},
        {"100.127.255.254", storePairing("https://100.127.255.254"), true},
        {"100.1.2.3", storePairing("https://100.1.2.3"), false},
        {"100.128.0.1", storePairing("https://100.128.0.1"), false},
        {"100.a.example", storePairing("https://100.a.example"), false},
        {"localhost with a port", storePairing("https://localhost:8443/"), true},
        {"127.0.0.1", storePairing("https://127.0.0.1"), true},
        {"a .local name", storePairing("https://studio-mac.local"), true},
        {"local without a dot", storePairing("https://evillocal"), false},
        {".local alone", storePairing("https://.local"), false},
        {"public name", storePairing("https://mac.example.com"), false},
        {"http", storePairing("http://localhost"), false},
        {"a query", storePairing("https://localhost/?a=1"), false},
        {"a fragment", storePairing("https://localhost/#x"), false},
        {"a user", storePairing("https://me@localhost/"), false},
        {"version 2", with([](auto& p) { p.version = 2; }), false},
        {"token of 31", with([](auto& p) { p.token.chop(1); }), false},
        {"pin of 63", with([](auto& p) { p.certificateSHA256.chop(1); }), false},
        {"pin in capitals", with([](auto& p) { p.certificateSHA256 = QString(64, 'F'); }), true},
        {"pin not hexadecimal", with([](auto& p) { p.certificateSHA256 = QString(64, 'g'); }), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outcome([&] { c.p.validate(); }), c.valid ? QStringLiteral("ok") : invalid) << c.name;
}

// Pairing picks up the work that was waiting for a computer. The five lessons cover the choices
// made for it: queued, queued with a regeneration under way, archived, saved with cleanup still
// pending, and ready.
TEST_F(TeacherStoreTest, PairingStoresTheRecordAndStartsTheWork) {
    TeacherLedger stored;
    TeacherLesson queued = lesson(1), regenerating = lesson(2), archived = lesson(3), receipt = savedLesson(4),
                  ready = lesson(5);
    queued.state = teacherstate::queued;
    regenerating.state = teacherstate::queued;
    regenerating.regenerationID = testsupport::uuid(90);
    archived.state = teacherstate::processing;
    archived.archivedAt = date("2026-03-01T00:00:00Z");
    receipt.cleanupPending = true;
    stored.lessons = {queued, regenerating, archived, receipt, ready};
    disk.save(stored);

    const auto store = open();
    // The refused address must leave no trace: no keychain item, and no work either, since the
    // full list of calls compared below has nothing from this attempt.
    testsupport::await(store->pair(storePairing("https://mac.example.com")));
    EXPECT_EQ(store->message(), "Invalid local computer pairing file.");
    EXPECT_FALSE(store->paired());
    EXPECT_TRUE(keychain.items.empty());

    testsupport::await(store->pair(storePairing()));
    EXPECT_TRUE(store->paired());
    EXPECT_EQ(store->message(), "Connected to your local teacher computer. Refreshing students…");
    EXPECT_EQ(keychain.items.at({"Veltrane.LocalTeacher", "paired-mac"}), common::json::writeBytes(storePairing().toJson()));
    settle();
    // Calls follow ledger order, then the forced student sync. Lesson 2 resumes its regeneration
    // instead of being processed anew, because it has a regenerationID. Lesson 4 is processed for
    // its pending cleanup. Archived lesson 3 and ready lesson 5 are left out.
    EXPECT_EQ(work->calls, (QStringList{"process 00000000-0000-4000-8000-000000000101",
                                        "regenerate 00000000-0000-4000-8000-000000000102 resuming=1",
                                        "process 00000000-0000-4000-8000-000000000104", "students force=1"}));

    // The next start reads the flag from the keychain.
    EXPECT_TRUE(open()->paired());
}

// A record in the keychain gets the same checks as one being paired, so changing the rules also
// affects records saved earlier. A refused record is reported and ignored but stays stored until a
// new pairing replaces it.
TEST_F(TeacherStoreTest, AStoredPairingIsValidatedLikeAFreshOne) {
    const QString refusedText =
        QStringLiteral("The saved pairing with your computer is not valid and was not used. Pair your computer again.");
    const auto bytesOf = [](TeacherPairing p) { return common::json::writeBytes(p.toJson()); };
    TeacherPairing version2 = storePairing(), shortToken = storePairing(), badPin = storePairing(),
                   plainHttp = storePairing(QStringLiteral("http://100.64.0.1:8443/api"));
    version2.version = 2;
    shortToken.token = QString(31, QLatin1Char('t'));
    badPin.certificateSHA256 = QString(64, QLatin1Char('g'));
    const struct {
        const char* name;
        QByteArray item;
        bool valid;
    } cases[] = {
        {"valid", bytesOf(storePairing()), true},
        {"public host", bytesOf(storePairing(QStringLiteral("https://mac.example.com"))), false},
        {"host outside 100.64/10", bytesOf(storePairing(QStringLiteral("https://100.128.0.1"))), false},
        {"plain http", bytesOf(plainHttp), false},
        {"version 2", bytesOf(version2), false},
        {"31-character token", bytesOf(shortToken), false},
        {"pin not hex", bytesOf(badPin), false},
        {"not JSON", QByteArray("\x01garbage"), false},
    };
    for (const auto& c : cases) {
        keychain.items[{"Veltrane.LocalTeacher", "paired-mac"}] = c.item;
        const auto store = open();
        EXPECT_EQ(store->paired(), c.valid) << c.name;
        EXPECT_EQ(store->message(), c.valid ? std::nullopt : std::optional<QString>(refusedText)) << c.name;
        // loadPairing() gives no value both for a refused record and for an absent one.
        // readPairing() has the refused flag to keep them apart, and the store needs that to
        // decide whether to show a message.
        const auto loaded = testsupport::await(TeacherClient::loadPairing());
        EXPECT_EQ(loaded.has_value(), c.valid) << c.name;
        EXPECT_EQ(testsupport::await(TeacherClient::readPairing()).refused, !c.valid) << c.name;
        EXPECT_EQ(keychain.items.at({"Veltrane.LocalTeacher", "paired-mac"}), c.item) << "left for a new pairing";
    }
    keychain.items.clear();
    EXPECT_FALSE(testsupport::await(TeacherClient::readPairing()).refused) << "nothing stored is not a refusal";
    EXPECT_FALSE(open()->message());
}

// The keychain write comes before the change of state. If it fails with no earlier pairing, the
// store stays unpaired; if it fails while replacing one, the earlier record remains in use and the
// message says "updated" instead of "saved".
TEST_F(TeacherStoreTest, KeychainFailuresKeepThePreviousState) {
    const auto store = open();
    keychain.failWrites = true;
    testsupport::await(store->pair(storePairing()));
    EXPECT_EQ(store->message(), "Computer pairing could not be saved securely.");
    EXPECT_FALSE(store->paired());

    keychain.failWrites = false;
    testsupport::await(store->pair(storePairing()));
    keychain.failWrites = true;
    // Differs from the stored record in its endpoint, so the last comparison shows which of the
    // two survived.
    TeacherPairing other = storePairing(QStringLiteral("https://localhost"));
    testsupport::await(store->pair(other));
    EXPECT_EQ(store->message(), "Computer pairing could not be updated.");
    EXPECT_EQ(testsupport::await(TeacherClient::loadPairing()), storePairing());
}

// A missing keyring is handled differently from a failed write: the pairing is accepted and kept
// in memory, and the message says how long it lasts. It must not fall back to the library file.
TEST_F(TeacherStoreTest, WithoutASecretServiceThePairingLastsForThisRunOnly) {
    keychain.available = false;
    const auto store = open();
    testsupport::await(store->pair(storePairing()));
    EXPECT_TRUE(store->paired());
    EXPECT_EQ(store->message(), "Computer pairing could not be saved securely: no keyring (Secret Service) is running. "
                                "This pairing lasts until you quit Veltrane.");
    EXPECT_EQ(testsupport::await(TeacherClient::loadPairing()), storePairing());
    EXPECT_TRUE(keychain.items.empty());
    // The token is 32 times the letter t, so a run of ten would reveal it even if it were only
    // partly written.
    EXPECT_FALSE(fileBytes().contains("tttttttttt")) << "never in the library";
}

TEST_F(TeacherStoreTest, PairingFilesAreReadWithASizeLimit) {
    const auto store = open();
    // Pads valid JSON with trailing spaces, which a JSON parser skips, so the files differ in size
    // alone. The size must be larger than the record itself.
    const auto fileOf = [&](int size) {
        QByteArray json = common::json::writeBytes(storePairing().toJson());
        json.append(QByteArray(size - json.size(), ' '));
        const QString path = folder.path() + QStringLiteral("/pair-%1.json").arg(size);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(json);
        return path;
    };
    // 8192 bytes is the first size refused, and 8191 the largest accepted.
    testsupport::await(store->pair(fileOf(8192)));
    EXPECT_EQ(store->message(), "Invalid pairing file.");
    EXPECT_FALSE(store->paired());
    testsupport::await(store->pair(folder.path() + QStringLiteral("/missing.json")));
    EXPECT_EQ(store->message(), "The file does not exist");
    testsupport::await(store->pair(fileOf(8191)));
    EXPECT_EQ(store->message(), "Paired with your local teacher computer. No cloud processing.");
    EXPECT_TRUE(store->paired());
    settle();
    // Pairing from a file ends with an unforced student sync and its own message, whereas pairing
    // with a record ended with force=1.
    EXPECT_EQ(work->calls.last(), "students force=0");
}

// Two lessons share one id so that the lookup rule can be seen: the search stops at the first
// match and leaves the twin alone.
TEST_F(TeacherStoreTest, TheChangePathEditsTheFirstMatchAndAlwaysWrites) {
    TeacherLedger stored;
    TeacherLesson first = lesson(1), twin = lesson(1), other = lesson(2);
    twin.previousNotes = QStringLiteral("twin");
    stored.lessons = {other, first, twin};
    disk.save(stored);
    const auto store = open();
    const QByteArray before = fileBytes();

    EXPECT_EQ(outcome([&] { store->change(testsupport::uuid(999), [](TeacherLesson& l) { l.state = "x"; }); }),
              "Lesson not found.");
    EXPECT_EQ(fileBytes(), before);

    store->change(first.id, [](TeacherLesson& l) { l.message = QStringLiteral("edited"); });
    EXPECT_EQ(store->ledger().lessons[1].message, "edited");
    EXPECT_FALSE(store->ledger().lessons[2].message);
    EXPECT_EQ(store->ledger().lessons[0], other) << "the list keeps its order";
    EXPECT_EQ(disk.read(), store->ledger());

    const ino_t written = storeInode(disk.libraryPath());
    // The edit does nothing, yet the file is replaced: change() does not compare before and after.
    store->change(other.id, [](TeacherLesson&) {});
    EXPECT_NE(storeInode(disk.libraryPath()), written);

    // A failed write publishes nothing.
    TeacherLedger unchanged = store->ledger();
    // A lone low surrogate has no valid UTF-8 form, so the save fails after the edit was applied.
    // The ledger must still equal the copy taken before, which means the edit is made on a copy
    // and published once the file is written.
    EXPECT_NE(outcome([&] { store->change(other.id, [](TeacherLesson& l) { l.previousNotes = QString(QChar(0xDC00)); }); }),
              "ok");
    EXPECT_EQ(store->ledger(), unchanged);
}

// The lock is tested with a real second process. The child takes it first and holds it while the
// parent opens a store on the same folder.
TEST_F(TeacherStoreTest, ASecondProcessOnTheSameDataFolderOnlyReads) {
    disk.save(TeacherLedger{});
    const QByteArray before = fileBytes();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        // The lock belongs to the folder that contains the library folder. The variable has to
        // stay alive through pause(), since the child holds the lock for as long as this object
        // exists.
        auto lock = common::files::lockFolder(QFileInfo(disk.root()).absolutePath());
        char c = 1;
        (void)::write(ready[1], &c, 1);
        ::pause();
        ::_exit(0);
    }
    char c = 0;
    // Blocks until the child reports that it has the lock; opening the store earlier would be a
    // race.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    {
        const auto store = open();
        EXPECT_FALSE(store->healthy());
        EXPECT_TRUE(store->message()->startsWith("Teacher library could not be opened. Existing files are unchanged. "));
        EXPECT_FALSE(store->saveStudent(student()));
    }
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // waitpid() has returned, so the child is gone and its lock with it. The file is unchanged,
    // and a new store can write again.
    EXPECT_EQ(fileBytes(), before);
    EXPECT_TRUE(open()->saveStudent(student()));
}

TEST_F(TeacherStoreTest, WithoutADataFolderTheStoreOnlyReads) {
    // Built directly because open() uses the fixture's disk. An empty root stands for a data
    // folder that could not be found, and it leads to the same read-only state as an unreadable
    // library.
    TeacherStore store{TeacherDisk(QString()), work};
    EXPECT_FALSE(store.healthy());
    EXPECT_EQ(store.message(), "Teacher library could not be opened. Existing files are unchanged. "
                               "Application Support could not be located");
}
