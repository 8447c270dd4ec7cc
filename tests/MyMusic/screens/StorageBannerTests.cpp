// The storage banner: one line per storage state, and after a failure the failure text with
// Retry and, while the document is not open, Restore previous save.

#include "MyMusicFixture.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>

using namespace mymusictest;
using namespace documenttest;
using namespace std::chrono_literals;

namespace {

// What the banner shows: its state line and which of the rest is there.
struct Shown {
    QString state;
    bool message, retry, restore;
    // Compares the four fields together, so one EXPECT_EQ catches a button that should not be
    // there as well as a wrong state line.
    bool operator==(const Shown&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Shown.
// The flags print as 0 or 1.
void PrintTo(const Shown& s, std::ostream* os) {
    *os << '"' << s.state.toStdString() << "\" message " << s.message << " retry " << s.retry << " restore " << s.restore;
}

class StorageBanner : public MyMusicTest {
protected:
    // A document whose previous complete save holds tempo 77.
    void writeDocumentWithBackup() {
        // Only the backup is given tempo 77, so finding 77 after a restore shows which of the two
        // files was used.
        ZaveDocument previous = richDocument();
        previous.workspace.tempoBPM = 77;
        writeSaved(previous, QStringLiteral("zave.previous.json"));
        writeSaved(richDocument());
    }
    // Replaces the current document with JSON cut off after its first key. The tests write a good
    // document first, and a backup written earlier stays as it was.
    void damageDocument() {
        common::files::writeAtomically(path(QStringLiteral("zave.json")), QByteArray("{\"schemaVersion\":"));
    }
    // The values fill Shown by position: state, message, retry, restore. The last three are of the
    // same type, so a swapped pair would still compile.
    Shown banner() const {
        return {text("storage.status"), shown("storage.message"), shown("storage.retry"), shown("storage.restore")};
    }
};

TEST_F(StorageBanner, ShowsOneLinePerStateAndButtonsOnlyWithAFailureText) {
    writeDocumentWithBackup();
    // The session is started but not yet told to load, which holds the banner in its opening state
    // long enough to check it.
    start();
    showPage();
    EXPECT_EQ(banner(), (Shown{QStringLiteral("Opening saved music\u2026"), false, false, false}));

    testsupport::await(session->loadSavedMusic());
    settle();
    EXPECT_EQ(banner(), (Shown{QStringLiteral("Saved on this device"), false, false, false}));

    editTempo(100);
    scene->settle();
    EXPECT_EQ(banner(), (Shown{QStringLiteral("Saving\u2026"), false, false, false}));

    // The edit above is still waiting to be saved. Breaking the routines now makes that same save
    // fail when finishSaving lets it run.
    breakRoutines();
    finishSaving();
    EXPECT_EQ(banner(), (Shown{QStringLiteral("Not saved \u00B7 retry"), true, true, false}))
        << "a previous save exists, but the open document is not replaced by it";
    EXPECT_EQ(text("storage.message"),
              QStringLiteral("Saved music could not be read: Invalid routine duration. Your files have not been changed."));
}

TEST_F(StorageBanner, RetryAfterAFailedSaveSavesAgain) {
    writeDocumentWithBackup();
    startAndLoad();
    showPage();
    breakRoutines();
    finishSaving();
    // The rest means nothing unless the save really failed, so the test ends here if it did not.
    ASSERT_EQ(session->storageState(), StorageState::failed);

    breakRoutines(30); // mended; its own save is still waiting for the debounce
    press("storage.retry");
    // The wait ends on a failure as well as on success, and the banner check below tells the two
    // apart.
    waitFor([&] { return session->storageState() != StorageState::saving; });
    scene->settle();
    EXPECT_EQ(banner(), (Shown{QStringLiteral("Saved on this device"), false, false, false}));
    // Read back from the file, because the banner alone would not show that the mended 30 minutes
    // reached the disk.
    EXPECT_EQ(savedDocument().routines[0].steps[0].minutes, 30) << "written at once, not after the debounce";
}

TEST_F(StorageBanner, ADamagedDocumentOffersRetryAndRestoreOfThePreviousSave) {
    writeDocumentWithBackup();
    damageDocument();
    startAndLoad();
    showPage();
    // Restore is offered here because both conditions hold: the document did not open and a
    // previous save exists. After the failed save in the first test the document was open, so the
    // same backup gave no such button.
    EXPECT_EQ(banner(), (Shown{QStringLiteral("Saved music needs attention"), true, true, true}));
    EXPECT_EQ(text("storage.message"), *session->storageMessage());

    press("storage.restore");
    EXPECT_EQ(text("dialogTitle"), QStringLiteral("Restore the previous complete save?"));
    EXPECT_EQ(text("dialogMessage"), QStringLiteral("The current file will be preserved separately for recovery. "
                                                    "The previous complete save may not include your most recent edits."));
    // Cancel is tried first, while there is still a damaged state to keep. The question is then
    // asked again and confirmed.
    press("storage.restore.cancel");
    EXPECT_FALSE(shown("dialogTitle"));
    EXPECT_EQ(session->storageState(), StorageState::recoveryRequired) << "Cancel changes nothing";

    press("storage.restore");
    press("storage.restore.confirm");
    // didLoad is still false after the damaged load, so its turning true marks the end of the
    // restore.
    waitFor([&] { return session->didLoad(); });
    settle();
    scene->settle();
    EXPECT_EQ(banner(), (Shown{QStringLiteral("Saved on this device"), false, false, false}));
    // The tempo is checked in the running session and then in the file, since a restore has to
    // change both.
    EXPECT_EQ(session->core().transport.tempoBPM, 77);
    EXPECT_EQ(savedDocument().workspace.tempoBPM, 77);
}

TEST_F(StorageBanner, RetryWhileTheDocumentNeedsRecoveryLoadsItAgain) {
    // A document is written only to be damaged at once. No zave.previous.json is made, which is
    // what keeps Restore hidden in this test.
    writeSaved(richDocument());
    damageDocument();
    startAndLoad();
    showPage();
    EXPECT_EQ(banner(), (Shown{QStringLiteral("Saved music needs attention"), true, true, false}))
        << "no previous save: nothing to restore";

    // The file was mended outside the app; Retry runs the start-up load, never a save.
    writeSaved(richDocument());
    press("storage.retry");
    waitFor([&] { return session->didLoad(); });
    settle();
    scene->settle();
    EXPECT_EQ(banner(), (Shown{QStringLiteral("Saved on this device"), false, false, false}));
    // The setups come from the mended file, so Retry read the disk again and did not just clear
    // the failure.
    EXPECT_EQ(session->savedSetups(), richDocument().savedSetups);
}

TEST_F(StorageBanner, ADamagedFileSaysWhatIsWrongInWords) {
    // The last two rows are valid JSON but not a document: one is an array, the other an object
    // without a version. They share the same words for the user, while the first row fails in the
    // parser.
    const struct {
        const char* what;
        QByteArray bytes;
        const char* words;
    } rows[] = {
        {"cut short", "{\"schemaVersion\":", "it ends too early"},
        {"not an object", "[]", "parts of it are missing"},
        {"no version", "{}", "parts of it are missing"},
    };
    // No document is written beforehand in this test, so the folder has to be made before a file
    // can be put in it.
    common::files::ensurePrivateDirectory(root());
    start();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        common::files::writeAtomically(path(QStringLiteral("zave.json")), row.bytes);
        // One session loads the three files in turn, so this also shows that a failed load does
        // not prevent the next one.
        testsupport::await(session->loadSavedMusic());
        // With no message at all this gives an empty text, and the checks below fail in the normal
        // way instead of value() throwing.
        const QString message = session->storageMessage().value_or(QString());
        EXPECT_TRUE(message.startsWith(QStringLiteral("Saved music could not be opened. No files were replaced. "
                                                      "The saved music file is damaged: ")))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(row.words))) << message.toStdString();
        // The parser's own terms must not reach the user; the message gives the plain words from
        // the row instead.
        EXPECT_FALSE(message.contains(QStringLiteral("Malformed JSON")));
        EXPECT_FALSE(message.contains(QStringLiteral("expected an object")));
        EXPECT_TRUE(session->documentDamaged());
    }
}

TEST_F(StorageBanner, ADamagedFileWithoutABackupIsKeptAsideAfterAQuestionAndTheMusicStartsEmpty) {
    writeSaved(richDocument());
    damageDocument();
    // Taken before the session touches anything, to compare byte for byte with the file kept in
    // Recoveries at the end.
    const QByteArray damaged = readFile(QStringLiteral("zave.json"));
    start();
    testsupport::await(session->loadSavedMusic());
    showPage();
    EXPECT_EQ(banner(), (Shown{QStringLiteral("Saved music needs attention"), true, true, false}));
    ASSERT_TRUE(shown("storage.startEmpty"));

    press("storage.startEmpty");
    EXPECT_EQ(text("dialogTitle"), QStringLiteral("Start with empty music?"));
    press("storage.startEmpty.cancel");
    EXPECT_FALSE(shown("dialogTitle"));
    EXPECT_EQ(session->storageState(), StorageState::recoveryRequired) << "Cancel changes nothing";
    // The folder does not exist yet, so neither the failed load nor the cancelled question has
    // moved the damaged file.
    EXPECT_FALSE(QDir(root() + QStringLiteral("/Recoveries")).exists());

    press("storage.startEmpty");
    press("storage.startEmpty.confirm");
    // Waits for the save as well as the load, because the checks below read the new document from
    // the disk.
    waitFor([&] { return session->didLoad() && session->storageState() == StorageState::saved; });
    settle();
    scene->settle();
    EXPECT_EQ(banner(), (Shown{QStringLiteral("Saved on this device"), false, false, false}));
    EXPECT_TRUE(session->savedSetups().empty()) << "empty music";
    EXPECT_FALSE(shown("storage.startEmpty"));

    // The damaged file is kept whole, owner-only, in Recoveries/; a new document took its place.
    const QStringList kept = QDir(root() + QStringLiteral("/Recoveries")).entryList(QDir::Files);
    // Exactly one file, so nothing was copied twice. It is an ASSERT because front() on an empty
    // list is not allowed.
    ASSERT_EQ(kept.size(), 1);
    const QString keptPath = root() + QStringLiteral("/Recoveries/") + kept.front();
    EXPECT_EQ(readFile(QStringLiteral("Recoveries/") + kept.front()), damaged);
    const auto keptEntry = common::files::entryStatus(keptPath);
    ASSERT_TRUE(keptEntry);
    // The mask drops the file type bits and leaves the permissions; 0600 is read and write for the
    // owner and nothing for others.
    EXPECT_EQ(keptEntry->mode & 0777, 0600u);
    EXPECT_TRUE(savedDocument().savedSetups.empty());
}

TEST_F(StorageBanner, OnlyADamagedFileOffersAnEmptyStart) {
    // A file from a newer version is not damaged: it must stay for that version.
    writeSaved(richDocument());
    QByteArray bytes = readFile(QStringLiteral("zave.json"));
    // The pattern takes the key, the colon and the digits with whatever spacing the writer used,
    // and the whole match is replaced. The rest of the document stays valid, so the version number
    // alone stops it from opening.
    bytes.replace(QRegularExpression(QStringLiteral("\"schemaVersion\"\\s*:\\s*\\d+")).match(QString::fromUtf8(bytes)).captured().toUtf8(),
                  "\"schemaVersion\":99");
    common::files::writeAtomically(path(QStringLiteral("zave.json")), bytes);
    start();
    testsupport::await(session->loadSavedMusic());
    showPage();
    EXPECT_EQ(session->storageState(), StorageState::recoveryRequired);
    EXPECT_FALSE(session->documentDamaged());
    EXPECT_FALSE(shown("storage.startEmpty"));
    // Calls the session directly, past the hidden button. The session itself must decline for a
    // document that is not damaged, so the file keeps its bytes even if another caller asks.
    testsupport::await(session->startWithEmptyMusic());
    EXPECT_EQ(readFile(QStringLiteral("zave.json")), bytes)
        << "nothing is moved";
}

// The storage page, shown before anything else, imports this module for the banner: importing it
// must not load the screens the My Music page shows, or all of them load before the first frame.
TEST(StorageBannerImport, ImportingTheBannersModuleLoadsNoScreenModule) {
    // Pairs a screen module with one type it provides; that type stands for the whole module in
    // the checks below.
    struct Screen {
        const char* module;
        const char* type;
    };
    const Screen screens[] = {{"Veltrane.TransportScreens", "TransportRail"},
                              {"Veltrane.DrumsScreens", "RhythmGrooveSettings"},
                              {"Veltrane.ChartsScreens", "ZaveChartReaderView"},
                              {"Veltrane.PracticeScreens", "ZavePracticeHomeView"},
                              {"Veltrane.RecordingScreens", "ZaveRecorderView"},
                              {"Veltrane.LessonsScreens", "StudentLessonView"}};
    // One engine serves all the checks. QML resolves type names by the imports of each file, so a
    // module loaded for an earlier check does not make its types visible in a later one.
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Compiles a small file that imports the given modules and uses the type inside an Item, and
    // returns the status with the error text. The component is never created, so no screen is
    // built; compiling is enough to resolve the name.
    auto status = [&](const QString& imports, const char* type) {
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import QtQuick\n%1\nItem { %2 {} }").arg(imports, QLatin1String(type)).toUtf8(),
                          QUrl(QStringLiteral("qrc:/storage-import-test.qml")));
        return std::pair(component.status(), component.errorString());
    };
    for (const Screen& screen : screens) {
        // The type is there for whoever imports its own module...
        const auto own = status(QStringLiteral("import Veltrane.MyMusicScreens\nimport %1").arg(QLatin1String(screen.module)),
                                screen.type);
        // Guards the check below: a misspelled or renamed type would also be unknown there, and
        // the test would pass for the wrong reason.
        EXPECT_EQ(own.first, QQmlComponent::Ready) << screen.module << ": " << own.second.toStdString();
        // ...and not for a file that imports only the banner's module.
        const auto banner = status(QStringLiteral("import Veltrane.MyMusicScreens"), screen.type);
        EXPECT_EQ(banner.first, QQmlComponent::Error) << screen.module << " comes with Veltrane.MyMusicScreens";
        // An error alone is not enough, since a failed import gives one too. The text has to say
        // that the type is unknown.
        EXPECT_TRUE(banner.second.contains(QStringLiteral("is not a type"))) << banner.second.toStdString();
    }
}

} // namespace
