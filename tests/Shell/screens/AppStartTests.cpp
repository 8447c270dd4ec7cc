// Starting the app: the storage page until the saved music is loaded, then the shell; a
// damaged saved file keeps the storage page and is never written; leaving the foreground and
// quitting save; the tool-window group.

#include "support/QmlFilesLoaded.h"
#include "AppFixture.h"

#include "Store/DocumentFixture.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QJsonObject>
#include <QMutex>
#include <QPluginLoader>
#include <QProcess>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlComponent>
#include <QQmlEngine>

#include <algorithm>
#include <thread>
#include <optional>

#include "Veltrane/Platform/HeapTunables.h"

using namespace shelltest;
using StorageState = ZaveSession::StorageState;

namespace {

class AppStart : public ::testing::Test {
protected:
    QString dataFolder() const { return tmp.path() + QStringLiteral("/data"); }
    QString savedFile() const { return dataFolder() + QStringLiteral("/Veltrane/zave.json"); }
    void writeSaved(const QByteArray& bytes) const {
        QDir().mkpath(dataFolder() + QStringLiteral("/Veltrane"));
        QFile f(savedFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray saved() const { return testsupport::readFile(savedFile()).value_or(QByteArray()); }

    QTemporaryDir tmp;
};

// What each frame the main window draws shows: the shell, the storage page or neither.
struct FramesSeen {
    explicit FramesSeen(const AppRun& run) {
        // Watched only while this lives: the window outlives it.
        QObject::connect(run.window(), &QQuickWindow::afterRendering, &watching, [this, &run] {
            if (!firstSize.isValid())
                firstSize = run.window()->size();
            const bool shell = run.itemNow(QStringLiteral("shell")) != nullptr;
            if (shell && !run.session().didLoad())
                shellBeforeLoad = true;
            if (run.itemNow(QStringLiteral("storagePage")))
                storagePage = true;
            else if (!shell)
                empty = true;
            else if (!storagePage && !empty)
                shellFirst = true;
        });
    }
    bool shellBeforeLoad = false;
    bool storagePage = false;
    bool empty = false;
    bool shellFirst = false;
    QSize firstSize;
    QObject watching;
};

// A load that ends within the delay goes straight to the shell: the window stays hidden until
// then, and its first frame is the shell's.
TEST_F(AppStart, AQuickLoadShowsTheShellAsTheFirstFrame) {
    AppRun run(dataFolder(), {}, false);
    EXPECT_FALSE(run.session().didLoad());
    EXPECT_FALSE(run.window()->isVisible()) << "nothing to show yet";
    EXPECT_FALSE(run.itemNow(QStringLiteral("storagePage")));
    const FramesSeen frames(run);
    // The shell is made at the window's fitted size: the area it fills never changes width
    // under it before its first frame, which would lay it out again.
    auto* content = run.window()->findChild<QQuickItem*>(QStringLiteral("zaveContent"));
    ASSERT_TRUE(content);
    EXPECT_EQ(content->width(), run.window()->width()) << "laid out at the fitted width before the shell";
    QList<double> widthsUnderShell;
    // Watched only while the list lives: the window outlives both.
    QObject watching;
    QObject::connect(content, &QQuickItem::widthChanged, &watching, [&] {
        if (run.itemNow(QStringLiteral("shell")))
            widthsUnderShell.append(content->width());
    });
    // The virtual clock stands still: the delay never passes.
    ASSERT_TRUE(waitUntil([&] { return run.window()->isExposed(); }));
    ASSERT_TRUE(run.waitForShell());
    EXPECT_TRUE(frames.shellFirst);
    EXPECT_FALSE(frames.storagePage);
    EXPECT_FALSE(frames.empty);
    EXPECT_FALSE(frames.shellBeforeLoad);
    EXPECT_TRUE(run.shows(QStringLiteral("practice.home")));
    EXPECT_EQ(run.window()->size(), frames.firstSize) << "fitted to the screen before its first frame";
    EXPECT_EQ(widthsUnderShell, QList<double>()) << "the shell was made at another width";
    ASSERT_TRUE(waitUntil([&] { return run.session().storageState() == StorageState::saved; }));
    EXPECT_FALSE(saved().isEmpty()) << "the first start saves the music shown";
    run.reportWarnings();
}

// A load still going when the delay passes shows the storage page, reading as loading, until
// the shell is ready.
TEST_F(AppStart, ASlowLoadShowsTheStoragePageThenTheShell) {
    AppRun run(dataFolder(), {}, false);
    // The start task has not finished: nothing has run since the start.
    ASSERT_FALSE(run.session().didLoad());
    run.clock.advance(VeltraneApp::storagePageDelay);
    EXPECT_TRUE(run.window()->isVisible());
    EXPECT_TRUE(run.itemNow(QStringLiteral("storagePage")));
    EXPECT_FALSE(run.itemNow(QStringLiteral("shell")));
    auto textNow = [&](const char* name) {
        QQuickItem* item = run.itemNow(QString::fromUtf8(name));
        return item ? QQmlProperty::read(item, QStringLiteral("text")).toString() : QString();
    };
    EXPECT_EQ(textNow("title"), QStringLiteral("My Music"));
    EXPECT_EQ(textNow("eyebrow"), QStringLiteral("Veltrane"));

    // The shell is never drawn before the session has marked itself loaded.
    const FramesSeen frames(run);
    ASSERT_TRUE(run.waitForShell());
    EXPECT_FALSE(frames.shellBeforeLoad);
    EXPECT_FALSE(frames.empty);
    EXPECT_FALSE(run.shows(QStringLiteral("storagePage")));
    EXPECT_TRUE(run.shows(QStringLiteral("practice.home")));
    run.reportWarnings();
}

// On a display the frames are swapped on the render thread, so the swap of the shell's first
// frame and the next ones can wait in the queue together: the shell is still shown once (its
// warm-up and the remembered faces follow it). Two swaps are queued from another thread as the
// render thread would, after the scene that holds the shell was taken.
TEST_F(AppStart, TheShellIsShownOnceWhenItsFrameSwapsArriveQueuedTogether) {
    AppRun run(dataFolder(), {}, false);
    int shown = 0;
    QObject::connect(run.app.get(), &VeltraneApp::shellShown, run.app.get(), [&] { ++shown; });
    bool queued = false;
    QObject watching;
    QQuickWindow* window = run.window();
    QObject::connect(window, &QQuickWindow::afterAnimating, &watching, [&] {
        if (queued || !window->property("showsShell").toBool())
            return;
        queued = true;
        std::thread renderThread([window] {
            emit window->frameSwapped();
            emit window->frameSwapped();
        });
        renderThread.join();
    });
    ASSERT_TRUE(run.waitForShell());
    ASSERT_TRUE(queued);
    settle();
    run.polish();
    EXPECT_EQ(shown, 1);
}

// Whether an item with this objectName has been made under `from`, shown or not.
bool made(QQuickItem* from, const QString& name) {
    if (!from)
        return false;
    if (from->objectName() == name)
        return true;
    const QList<QQuickItem*> children = from->childItems();
    return std::any_of(children.begin(), children.end(), [&](QQuickItem* child) { return made(child, name); });
}

TEST_F(AppStart, ScreensAreMadeWhenFirstShown) {
    AppRun run(dataFolder());
    ASSERT_TRUE(run.waitForShell());
    QQuickItem* root = run.window()->contentItem();
    EXPECT_TRUE(made(root, QStringLiteral("practice.home")));
    for (const char* name : {"rhythm.view", "harmony.view", "toolSheet", "mixerView", "lessonPreview", "pairing",
                             "sheetLayer", "helpOverlay", "alert", "listening.prompt", "quitQuestion", "titleBand",
                             "leadingCheek"}) {
        EXPECT_FALSE(made(root, QString::fromUtf8(name))) << name << " was made before it was shown";
    }
    // Sheets and menus too: their popups sit outside the item tree, so look through every object.
    for (const char* name : {"teacherLessonSheet", "teacher.studentsSheet", "menu.save.shortcut", "menu.play.shortcut"})
        EXPECT_EQ(run.window()->findChild<QObject*>(QString::fromUtf8(name)), nullptr)
            << name << " was made before it was shown";
    run.tap(QStringLiteral("destination.Rhythm"));
    EXPECT_TRUE(run.shows(QStringLiteral("rhythm.view")));
    EXPECT_FALSE(made(root, QStringLiteral("practice.home"))) << "the page it left goes";
    // The shell's own sheet, not the tool's window.
    run.session().openToolWindow = nullptr;
    run.tap(QStringLiteral("transport.mixer"));
    EXPECT_TRUE(run.shows(QStringLiteral("toolSheet")));
    EXPECT_TRUE(run.shows(QStringLiteral("mixerView")));
    run.tap(QStringLiteral("tool.close"));
    EXPECT_FALSE(made(root, QStringLiteral("toolSheet")));
    run.reportWarnings();
}

using FilesLoaded = testsupport::QmlFilesLoaded;

// The saved destination's page is made once: making it a second time while the shell is made
// threw the first away after paying for it before the first frame.
TEST_F(AppStart, TheSavedDestinationsPageIsMadeOnce) {
    writeSaved(storetest::document().encoded());
    AppRun run(dataFolder());
    ASSERT_TRUE(run.waitForShell());
    ASSERT_TRUE(run.shows(QStringLiteral("practice.home")));
    QQuickItem* page = run.item(QStringLiteral("destinationPage"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->property("pagesMade").toInt(), 1);
    // Another destination makes its page once too.
    run.tap(QStringLiteral("destination.Rhythm"));
    ASSERT_TRUE(run.shows(QStringLiteral("rhythm.view")));
    EXPECT_EQ(page->property("pagesMade").toInt(), 2);
    run.reportWarnings();
}

// What the first frame of a start never shows is not among the types the start waits for:
// each part loads its file when first shown, and works as it did.
TEST_F(AppStart, PartsTheFirstFrameNeverShowsLoadWhenFirstShown) {
    writeSaved(storetest::document().encoded());
    ZaveAppearance::shared()->setSelectedTheme(ZaveConsoleTheme::original);
    FilesLoaded files;
    AppRun run(dataFolder(), {}, true, [&files](QQmlEngine& engine) { engine.addUrlInterceptor(&files); });
    ASSERT_TRUE(run.waitForShell());
    ASSERT_TRUE(run.shows(QStringLiteral("practice.home")));
    for (const char* file : {"ShellScreens/ZaveShell.qml", "ShellScreens/DestinationRail.qml", "TransportScreens/TransportRail.qml"})
        EXPECT_TRUE(files.loaded(file)) << file << ": the watch sees the start's files";
    for (const char* file :
         {"Style/ZaveHelpOverlay.qml", "ShellScreens/internal/ChangeUnavailableAlert.qml", "ShellScreens/internal/ShellAlert.qml",
          "ShellScreens/internal/QuitQuestion.qml", "TransportScreens/internal/SaveAttention.qml", "Style/ZaveConsoleCabinet.qml",
          "Style/ZaveConsoleNavigationFace.qml", "ShellScreens/internal/ConsoleDrumMark.qml",
          "Style/ZaveConsoleTempoDisplay.qml", "Style/internal/ZaveConsoleSlateFace.qml", "Style/ZaveMenuSeparator.qml",
          "MyMusicScreens/ZaveStorageStatus.qml", "Style/ConfirmationDialog.qml"})
        EXPECT_FALSE(files.loaded(file)) << file << " loaded before it was shown";

    // A menu: its line between groups of commands.
    QQuickItem* bar = run.item(QStringLiteral("menuBar"));
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(run.window(), Qt::LeftButton, {}, bar->mapToScene(QPointF(20, bar->height() / 2)).toPoint());
    settle();
    EXPECT_EQ(run.text(QStringLiteral("menu.quit.shortcut")), QStringLiteral("Ctrl+Q"));
    const QList<QQuickItem*> items = run.window()->findChildren<QQuickItem*>();
    EXPECT_EQ(std::count_if(items.begin(), items.end(),
                            [](QQuickItem* item) { return item->inherits("QQuickMenuSeparator") && item->isVisible(); }),
              1);
    QTest::keyClick(run.window(), Qt::Key_Escape);
    settle();

    // Help.
    run.tap(QStringLiteral("practice.help"));
    ASSERT_TRUE(run.shows(QStringLiteral("help.panel")));
    EXPECT_TRUE(files.loaded("Style/ZaveHelpOverlay.qml"));
    EXPECT_EQ(run.text(QStringLiteral("help.title")), QStringLiteral("Veltrane"));
    run.tap(QStringLiteral("help.close"));
    EXPECT_FALSE(run.shows(QStringLiteral("help.panel")));

    // The alert.
    run.session().setErrorMessage(QStringLiteral("The change could not be applied"));
    ASSERT_TRUE(run.shows(QStringLiteral("alert.changeUnavailable")));
    EXPECT_TRUE(files.loaded("ShellScreens/internal/ChangeUnavailableAlert.qml"));
    EXPECT_EQ(run.text(QStringLiteral("alert.title")), QStringLiteral("Change unavailable"));
    EXPECT_EQ(run.text(QStringLiteral("alert.message")), QStringLiteral("The change could not be applied"));
    run.tap(QStringLiteral("alert.ok"));
    EXPECT_FALSE(run.session().errorMessage());
    EXPECT_FALSE(run.shows(QStringLiteral("alert.changeUnavailable")));

    // A console theme, and back.
    ZaveAppearance::shared()->setSelectedTheme(ZaveConsoleTheme::slateConsole);
    EXPECT_TRUE(run.shows(QStringLiteral("leadingCheek")));
    EXPECT_TRUE(run.shows(QStringLiteral("slate")));
    EXPECT_FALSE(run.shows(QStringLiteral("selectionBar")));
    QQuickItem* tempo = run.item(QStringLiteral("transport.tempoDisplay"));
    ASSERT_NE(tempo, nullptr);
    QObject* railModel = run.window()->findChild<QObject*>(QStringLiteral("railModel"));
    ASSERT_NE(railModel, nullptr);
    EXPECT_EQ(tempo->property("bpm").toInt(), railModel->property("tempo").toInt());
    run.tap(QStringLiteral("destination.Rhythm"));
    ASSERT_TRUE(run.shows(QStringLiteral("rhythm.view")));
    // The selected destination's face is lit; the drum takes its button's ink.
    for (const char* name : {"Practice", "Rhythm"}) {
        QQuickItem* button = run.item(QStringLiteral("destination.") + QString::fromUtf8(name));
        ASSERT_NE(button, nullptr) << name;
        QQuickItem* face = visibleItem(button, QStringLiteral("navigationFace"));
        ASSERT_NE(face, nullptr) << name;
        EXPECT_EQ(face->parentItem()->parentItem()->property("selected").toBool(), QString::fromUtf8(name) == "Rhythm")
            << name;
    }
    QQuickItem* rhythm = run.item(QStringLiteral("destination.Rhythm"));
    QQuickItem* drum = visibleItem(rhythm, QStringLiteral("icon"));
    ASSERT_NE(drum, nullptr);
    EXPECT_TRUE(drum->inherits("QQuickCanvasItem"));
    EXPECT_EQ(drum->property("color").value<QColor>(), rhythm->property("foreground").value<QColor>());
    for (const char* file : {"Style/ZaveConsoleCabinet.qml", "Style/ZaveConsoleNavigationFace.qml",
                             "ShellScreens/internal/ConsoleDrumMark.qml", "Style/ZaveConsoleTempoDisplay.qml",
                             "Style/internal/ZaveConsoleSlateFace.qml"})
        EXPECT_TRUE(files.loaded(file)) << file;
    ZaveAppearance::shared()->setSelectedTheme(ZaveConsoleTheme::original);
    EXPECT_FALSE(run.shows(QStringLiteral("leadingCheek")));
    EXPECT_FALSE(run.shows(QStringLiteral("slate")));
    EXPECT_FALSE(run.shows(QStringLiteral("transport.tempoDisplay")));
    EXPECT_TRUE(run.shows(QStringLiteral("selectionBar")));
    EXPECT_TRUE(run.shows(QStringLiteral("transport.tempoNumber")));

    // The storage banner, in the library's own routines.
    run.tap(QStringLiteral("destination.Practice"));
    run.tap(QStringLiteral("practice.shortcut.library"));
    run.tap(QStringLiteral("practice.library.section"));
    QObject* sections = run.item(QStringLiteral("practice.library.section"))->findChild<QObject*>(QStringLiteral("choices"));
    ASSERT_NE(sections, nullptr);
    QQuickItem* mine = visibleItem(sections->property("contentItem").value<QQuickItem*>(), QStringLiteral("choice.2"));
    ASSERT_NE(mine, nullptr);
    testsupport::click(*run.window(), mine);
    run.polish();
    EXPECT_TRUE(files.loaded("MyMusicScreens/ZaveStorageStatus.qml"));
    // It follows the session: the navigation's change is saved.
    ASSERT_TRUE(run.finishSaving());
    QQuickItem* status = run.item(QStringLiteral("storage.status"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->property("text").toString(), QStringLiteral("Saved on this device"));
    EXPECT_GT(status->width(), 100) << "the banner takes the page's width";

    run.reportWarnings();
}

// The destinations' pages, by the names their files have under the app's modules.
const QStringList destinationPages = {
    QStringLiteral("ShellScreens/internal/PracticeDestination.qml"), QStringLiteral("ShellScreens/internal/RhythmDestination.qml"),
    QStringLiteral("ShellScreens/internal/HarmonyDestination.qml"), QStringLiteral("ShellScreens/internal/MyMusicDestination.qml")};

// The page the music was last on, as the settings remember it, loads while the music loads;
// the saved music decides where the shell opens. A page remembered right loads no other page's
// file; a stale, unknown or missing one loads the music's page as well, and is put right.
TEST_F(AppStart, TheRememberedPageLoadsAheadAndTheSavedMusicDecides) {
    const struct {
        VTDestination saved;
        const char* remembered;
        const char* shown;
        QStringList pagesLoaded;
    } cases[] = {
        {VTDestination::harmony, "Harmony", "harmony.view", {destinationPages[2]}},
        {VTDestination::rhythm, "Rhythm", "rhythm.view", {destinationPages[1]}},
        {VTDestination::practice, "Practice", "practice.home", {destinationPages[0]}},
        {VTDestination::harmony, "Rhythm", "harmony.view", {destinationPages[1], destinationPages[2]}},
        {VTDestination::practice, "Harmony", "practice.home", {destinationPages[0], destinationPages[2]}},
        {VTDestination::harmony, "Nowhere", "harmony.view", {destinationPages[0], destinationPages[2]}},
        {VTDestination::rhythm, "", "rhythm.view", {destinationPages[0], destinationPages[1]}},
    };
    int index = 0;
    for (const auto& c : cases) {
        const QString folder = tmp.path() + QStringLiteral("/case") + QString::number(index++);
        SCOPED_TRACE(std::string("saved ") + common::json::rawValue(c.saved).toStdString() + ", remembered \""
                     + c.remembered + "\"");
        ZaveDocument document = storetest::document();
        document.workspace.destination = c.saved;
        QDir().mkpath(folder + QStringLiteral("/Veltrane"));
        QFile file(folder + QStringLiteral("/Veltrane/zave.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(document.encoded());
        file.close();
        AppEnvironment::setLastDestination(folder, QString::fromUtf8(c.remembered));

        FilesLoaded files;
        AppRun run(folder, {}, true, [&files](QQmlEngine& engine) { engine.addUrlInterceptor(&files); });
        ASSERT_TRUE(run.waitForShell());
        EXPECT_TRUE(run.shows(QString::fromUtf8(c.shown)));
        for (const QString& page : destinationPages)
            EXPECT_EQ(files.loaded(page), c.pagesLoaded.contains(page)) << page.toStdString();
        EXPECT_EQ(VeltraneApp::keptLastDestination(), common::json::rawValue(c.saved))
            << "the loaded music's destination is remembered";
        run.reportWarnings();
    }
}

// A new destination is remembered as soon as it is chosen: the next start loads its page alone.
TEST_F(AppStart, TheNextStartLoadsOnlyThePageTheMusicWasLastOn) {
    {
        AppRun first(dataFolder());
        ASSERT_TRUE(first.waitForShell());
        EXPECT_EQ(VeltraneApp::keptLastDestination(), QStringLiteral("Practice"));
        for (const char* destination : {"Harmony", "Rhythm"}) {
            first.tap(QStringLiteral("destination.") + QString::fromUtf8(destination));
            EXPECT_EQ(VeltraneApp::keptLastDestination(), QString::fromUtf8(destination))
                << "before the music is saved";
        }
        ASSERT_TRUE(first.finishSaving());
        first.reportWarnings();
    }
    FilesLoaded files;
    AppRun run(dataFolder(), {}, true, [&files](QQmlEngine& engine) { engine.addUrlInterceptor(&files); });
    ASSERT_TRUE(run.waitForShell());
    EXPECT_TRUE(run.shows(QStringLiteral("rhythm.view")));
    for (const QString& page : destinationPages)
        EXPECT_EQ(files.loaded(page), page.contains(QLatin1String("Rhythm"))) << page.toStdString();
    run.reportWarnings();
}

// The saved music loads while the window is made: the shell shows what was saved, and a
// change made as soon as it shows is the one the next start finds.
TEST_F(AppStart, TheShellShowsTheSavedMusicAndKeepsAChangeMadeAtOnce) {
    ZaveDocument document = storetest::document();
    document.workspace.destination = VTDestination::harmony;
    writeSaved(document.encoded());
    {
        AppRun run(dataFolder());
        ASSERT_TRUE(run.waitForShell());
        EXPECT_TRUE(run.session().didLoad());
        EXPECT_TRUE(run.shows(QStringLiteral("harmony.view")));
        run.tap(QStringLiteral("destination.Rhythm"));
        testsupport::await(run.app->quit());
        run.reportWarnings();
    }
    EXPECT_EQ(ZaveDocument::decoded(saved()).workspace.destination, VTDestination::rhythm);
    AppRun again(dataFolder());
    ASSERT_TRUE(again.waitForShell());
    EXPECT_TRUE(again.shows(QStringLiteral("rhythm.view")));
    EXPECT_FALSE(again.shows(QStringLiteral("harmony.view")));
    again.reportWarnings();
}

TEST_F(AppStart, DamagedSavedMusicKeepsTheStoragePageAndIsNeverWritten) {
    ZaveDocument newer = storetest::document();
    newer.schemaVersion = ZaveDocument::currentSchemaVersion + 1;
    const struct {
        const char* name;
        QByteArray bytes;
        QString message; // empty: the store's own sentence, whatever it is
    } rows[] = {
        {"corrupt", QByteArray("{\"schemaVersion\": 1, \"id\": "),
         QStringLiteral("Saved music could not be opened. No files were replaced.")},
        {"from a newer version", newer.encoded(),
         QStringLiteral("This music was saved by a newer version (%1). Update Veltrane to open it. "
                        "Your files have not been changed.")
             .arg(ZaveDocument::currentSchemaVersion + 1)},
        {"larger than the store reads", QByteArray(33'554'433, ' '), QString()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QDir(dataFolder()).removeRecursively();
        writeSaved(row.bytes);
        AppRun run(dataFolder());
        ASSERT_TRUE(waitUntil([&] { return run.session().storageState() == StorageState::recoveryRequired; }));
        settle();
        EXPECT_TRUE(run.window()->isExposed()) << "the page shows at once, without waiting for the delay";
        EXPECT_TRUE(run.shows(QStringLiteral("storagePage")));
        EXPECT_FALSE(run.shows(QStringLiteral("shell")));
        const QString message = run.session().storageMessage().value_or(QString());
        EXPECT_FALSE(message.isEmpty());
        if (!row.message.isEmpty()) {
            EXPECT_TRUE(message.startsWith(row.message)) << message.toStdString();
        }
        // The page says what is wrong, in the store's own words, and offers to try again;
        // without a previous save there is nothing to restore.
        EXPECT_EQ(run.text(QStringLiteral("storage.status")), QStringLiteral("Saved music needs attention"));
        EXPECT_EQ(run.text(QStringLiteral("storage.message")), message);
        EXPECT_TRUE(run.shows(QStringLiteral("storage.retry")));
        EXPECT_FALSE(run.shows(QStringLiteral("storage.restore")));
        run.tap(QStringLiteral("storage.retry"));
        ASSERT_TRUE(waitUntil([&] { return run.session().storageState() == StorageState::recoveryRequired; }));
        EXPECT_TRUE(run.shows(QStringLiteral("storagePage"))) << "the load ran again and failed again";

        // Nothing the app does writes over the damaged file.
        run.app->sceneStateChanged(Qt::ApplicationInactive);
        run.clock.advance(std::chrono::seconds(5));
        testsupport::await(run.app->quit());
        settle();
        EXPECT_TRUE(run.shows(QStringLiteral("storagePage")));
        EXPECT_EQ(saved(), row.bytes);
        run.reportWarnings();
    }
}

// Destinations are stored by their exact names, as every value of the file is: another spelling
// is a damaged file. The window shows the storage page that says so (never an empty window), and
// starting with empty music opens a shell that works, with the file kept aside unchanged.
TEST_F(AppStart, AMisspelledOrUnknownDestinationOffersAnEmptyStartIntoAWorkingShell) {
    const struct {
        const char* name;
        const char* stored;
    } rows[] = {{"wrong case", "harmony"}, {"unknown", "Studio"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QDir(dataFolder()).removeRecursively();
        QByteArray bytes = storetest::document().encoded();
        ASSERT_TRUE(bytes.contains("\"destination\":\"Practice\""));
        bytes.replace("\"destination\":\"Practice\"", "\"destination\":\"" + QByteArray(row.stored) + '"');
        writeSaved(bytes);

        AppRun run(dataFolder());
        ASSERT_TRUE(waitUntil([&] {
            return run.session().storageState() == StorageState::recoveryRequired && run.session().documentDamaged();
        }));
        EXPECT_TRUE(run.shows(QStringLiteral("storagePage")));
        EXPECT_EQ(run.text(QStringLiteral("storage.status")), QStringLiteral("Saved music needs attention"));
        EXPECT_TRUE(run.text(QStringLiteral("storage.message")).startsWith(QStringLiteral("Saved music could not be opened.")));
        run.tap(QStringLiteral("storage.startEmpty"));
        run.tap(QStringLiteral("storage.startEmpty.confirm"));
        ASSERT_TRUE(run.waitForShell());
        EXPECT_TRUE(run.shows(QStringLiteral("practice.home")));
        run.tap(QStringLiteral("destination.Harmony"));
        EXPECT_TRUE(run.shows(QStringLiteral("harmony.view")));

        const QDir recoveries(dataFolder() + QStringLiteral("/Veltrane/Recoveries"));
        const QStringList kept = recoveries.entryList(QDir::Files);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(testsupport::readFile(recoveries.filePath(kept.front())), bytes);
        run.reportWarnings();
    }
}

TEST_F(AppStart, ScreenshotsOfTheStoragePageInEveryTheme) {
    writeSaved(QByteArray("{ damaged"));
    AppRun run(dataFolder());
    // The page as it settles: the offer to start with empty music follows the failed load.
    ASSERT_TRUE(waitUntil([&] {
        return run.session().storageState() == StorageState::recoveryRequired && run.session().documentDamaged();
    }));
    for (const ZaveConsoleTheme theme : allThemes) {
        ZaveAppearance::shared()->setSelectedTheme(theme);
        run.screenshot(QStringLiteral("storage-%1").arg(QString::fromUtf8(themeName(theme))));
    }
    ZaveAppearance::shared()->setSelectedTheme(ZaveConsoleTheme::original);
    run.reportWarnings();
}

TEST_F(AppStart, RestoringThePreviousSaveOpensTheShell) {
    ZaveDocument previous = storetest::document();
    previous.workspace.destination = VTDestination::harmony;
    writeSaved(QByteArray("{ damaged"));
    {
        QFile f(dataFolder() + QStringLiteral("/Veltrane/zave.previous.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(previous.encoded());
    }
    AppRun run(dataFolder());
    ASSERT_TRUE(waitUntil([&] { return run.shows(QStringLiteral("storage.restore")); }));
    run.tap(QStringLiteral("storage.restore"));
    run.tap(QStringLiteral("storage.restore.confirm"));
    ASSERT_TRUE(run.waitForShell());
    EXPECT_TRUE(run.shows(QStringLiteral("heading.Harmony"))) << "the restored music is shown";
    run.reportWarnings();
}

TEST_F(AppStart, LeavingTheForegroundSavesAtOnceAndComingBackDoesNot) {
    AppRun run(dataFolder());
    ASSERT_TRUE(run.waitForShell());
    ASSERT_TRUE(waitUntil([&] { return run.session().storageState() == StorageState::saved; }));
    const struct {
        Qt::ApplicationState state;
        bool saves;
    } rows[] = {
        {Qt::ApplicationInactive, true},
        {Qt::ApplicationActive, false},
        {Qt::ApplicationInactive, true},
        {Qt::ApplicationHidden, true},
        {Qt::ApplicationHidden, false}, // no change of state
        {Qt::ApplicationActive, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.state);
        const quint64 revision = run.session().revision();
        run.app->sceneStateChanged(row.state);
        ASSERT_TRUE(waitUntil([&] { return run.session().storageState() == StorageState::saved; }));
        EXPECT_EQ(run.session().revision() > revision, row.saves);
    }
    run.reportWarnings();
}

TEST_F(AppStart, LeavingTheForegroundBeforeTheMusicIsLoadedSavesNothing) {
    writeSaved(QByteArray("not json"));
    AppRun run(dataFolder());
    const quint64 revision = run.session().revision();
    run.app->sceneStateChanged(Qt::ApplicationInactive);
    ASSERT_TRUE(waitUntil([&] { return run.session().storageState() == StorageState::recoveryRequired; }));
    EXPECT_EQ(run.session().revision(), revision);
    run.reportWarnings();
}

TEST_F(AppStart, ClosingTheWindowWaitsForTheSaveThenQuits) {
    int quits = 0;
    AppRun run(dataFolder(), [&] { ++quits; });
    ASSERT_TRUE(run.waitForShell());
    ASSERT_TRUE(waitUntil([&] { return run.session().storageState() == StorageState::saved; }));

    // A change still waiting for its debounce.
    run.tap(QStringLiteral("destination.Harmony"));
    EXPECT_EQ(run.session().storageState(), StorageState::saving);
    run.window()->close();
    EXPECT_TRUE(run.window()->isVisible()) << "the window stays until the save is done";
    run.window()->close(); // a second close changes nothing
    ASSERT_TRUE(waitUntil([&] { return quits > 0; }));
    EXPECT_EQ(quits, 1);
    const ZaveDocument document = ZaveDocument::decoded(saved());
    EXPECT_EQ(document.workspace.destination, VTDestination::harmony);
    run.reportWarnings();
}

TEST_F(AppStart, AToolWindowShowsItsToolOrNothing) {
    AppRun run(dataFolder());
    ASSERT_TRUE(run.waitForShell());
    const struct {
        const char* value;
        const char* title; // none: an empty window
    } rows[] = {{"tune", "Tune"}, {"audioWorkspace", "Audio & stems"}, {"Tune", nullptr}, {"", nullptr}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        QQuickWindow* window = run.app->openToolWindow(QString::fromUtf8(row.value));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // A tool window carries its tool's title; an empty one the group's.
        EXPECT_EQ(window->title(), row.title ? QString::fromUtf8(row.title) : QStringLiteral("Veltrane Tool"));
        QQuickItem* sheet = visibleItem(window->contentItem(), QStringLiteral("toolSheet"));
        EXPECT_EQ(sheet != nullptr, row.title != nullptr);
        if (row.title) {
            QQuickItem* title = visibleItem(window->contentItem(), QStringLiteral("tool.title"));
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(QQmlProperty::read(title, QStringLiteral("text")).toString(), QString::fromUtf8(row.title));
            // In a window the button reads "Close" and closes the window.
            QQuickItem* close = visibleItem(window->contentItem(), QStringLiteral("tool.close.label"));
            ASSERT_NE(close, nullptr);
            EXPECT_EQ(QQmlProperty::read(close, QStringLiteral("text")).toString(), QStringLiteral("Close"));
            testsupport::click(*window, visibleItem(window->contentItem(), QStringLiteral("tool.close")));
            settle();
            EXPECT_FALSE(window->isVisible());

            // Escape closes it too, as it closes a sheet.
            QQuickWindow* again = run.app->openToolWindow(QString::fromUtf8(row.value));
            ASSERT_NE(again, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(again));
            again->requestActivate();
            settle();
            QTest::keyClick(again, Qt::Key_Escape);
            settle();
            EXPECT_FALSE(again->isVisible()) << "Escape left the tool window open";
        }
        EXPECT_FALSE(run.session().presentedTool()) << "the main window's sheet stays closed";
    }
    run.reportWarnings();
}

// A tool in a tool window acts in that window: a chart imported and opened from the All Tools
// window's reader opens there, and the main window shows no second copy of the reader.
TEST_F(AppStart, AToolInAToolWindowActsInThatWindow) {
    AppRun run(dataFolder());
    ASSERT_TRUE(run.waitForShell());
    const QString pdf = tmp.path() + QStringLiteral("/chart.pdf");
    {
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 100), QStringLiteral("Verse"));
    }
    QQuickWindow* window = run.app->openToolWindow(QStringLiteral("allTools"));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->requestActivate();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == window; }));
    const auto in = [&](const QString& name) { return visibleItem(window->contentItem(), name); };
    // The tile may lie below the fold: reached with Tab's focus, which scrolls it into view.
    QQuickItem* tile = in(QStringLiteral("tools.entry.reader"));
    ASSERT_NE(tile, nullptr);
    tile->forceActiveFocus(Qt::TabFocusReason);
    settle();
    testsupport::click(*window, tile);
    settle();
    const auto title = [&] { return QQmlProperty::read(in(QStringLiteral("tool.title")), QStringLiteral("text")).toString(); };
    const QString reader = title();
    ASSERT_NE(reader, QStringLiteral("All Tools"));

    // The reader's Import PDF, as its file chooser hands the file over.
    QObject* library = nullptr;
    waitUntil([&] {
        for (QObject* o : window->findChildren<QObject*>())
            if (QByteArray(o->metaObject()->className()).startsWith("ZaveChartLibraryModel"))
                library = o;
        return library != nullptr;
    });
    ASSERT_NE(library, nullptr) << reader.toStdString();
    QMetaObject::invokeMethod(library, "importFile", Q_ARG(QUrl, QUrl::fromLocalFile(pdf)));
    ASSERT_TRUE(waitUntil([&] { return !run.session().chartLibrary().charts.empty() && !run.session().isImportingChart(); }));
    settle();
    EXPECT_FALSE(run.session().presentedTool()) << "the main window shows the reader too";
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(title(), reader) << "the chart opens in the window it was chosen in";
    ASSERT_NE(in(QStringLiteral("tool.back")), nullptr);
    testsupport::click(*window, in(QStringLiteral("tool.back")));
    settle();
    EXPECT_EQ(title(), QStringLiteral("All Tools")) << "one reader, not one for each opening";
    window->close();
    settle();
    run.reportWarnings();
}

// A menu closed with Escape opens again at the next click on its title, and the one after
// closes it.
TEST_F(AppStart, AMenuClosedWithEscapeOpensAtTheNextClick) {
    AppRun run(dataFolder());
    ASSERT_TRUE(run.waitForShell());
    QQuickItem* bar = run.item(QStringLiteral("menuBar"));
    ASSERT_NE(bar, nullptr);
    const QPoint file = bar->mapToScene(QPointF(20, bar->height() / 2)).toPoint();
    const auto menuOpen = [&] { return run.shows(QStringLiteral("menu.quit.shortcut")); };
    QTest::mouseClick(run.window(), Qt::LeftButton, {}, file);
    settle();
    ASSERT_TRUE(menuOpen());
    QTest::keyClick(run.window(), Qt::Key_Escape);
    settle();
    ASSERT_FALSE(menuOpen());
    QTest::mouseClick(run.window(), Qt::LeftButton, {}, file);
    settle();
    EXPECT_TRUE(menuOpen()) << "the click only highlighted the title";
    QTest::mouseClick(run.window(), Qt::LeftButton, {}, file);
    settle();
    EXPECT_FALSE(menuOpen()) << "a click on an open menu's title closes it";
    run.reportWarnings();
}

// A help button in a tool window shows its topic in that window, over the tool, and not in the
// main window; Escape closes it; a topic whose text changes while it shows is shown anew.
TEST_F(AppStart, HelpInAToolWindowShowsInThatWindowAndEscapeClosesIt) {
    AppRun run(dataFolder());
    ASSERT_TRUE(run.waitForShell());
    QQuickWindow* window = run.app->openToolWindow(QStringLiteral("tune"));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->requestActivate();
    settle();
    QQuickItem* help = visibleItem(window->contentItem(), QStringLiteral("tuner.help"));
    ASSERT_NE(help, nullptr);
    testsupport::click(*window, help);
    settle();
    ASSERT_NE(visibleItem(window->contentItem(), QStringLiteral("help.panel")), nullptr) << "not in the tool window";
    EXPECT_FALSE(run.shows(QStringLiteral("help.panel"))) << "shown in the main window instead";
    EXPECT_EQ(QQmlProperty::read(visibleItem(window->contentItem(), QStringLiteral("help.title")), QStringLiteral("text")).toString(),
              help->property("title").toString());

    // The text follows the button's while it shows.
    help->setProperty("detail", QStringLiteral("Now something else."));
    settle();
    EXPECT_EQ(QQmlProperty::read(visibleItem(window->contentItem(), QStringLiteral("help.text")), QStringLiteral("text")).toString(),
              QStringLiteral("Now something else."));

    QTest::keyClick(window, Qt::Key_Escape);
    settle();
    EXPECT_EQ(visibleItem(window->contentItem(), QStringLiteral("help.panel")), nullptr) << "Escape left the help open";
    EXPECT_TRUE(window->isVisible()) << "Escape closes the help, not the window";
    window->close();
    settle();
    run.reportWarnings();
}

// The window's Qt Quick plugins load on a thread of their own while the window's types load:
// the library is the one the engine would find first, named by the module's qmldir.
TEST(AppPlugins, AModulesPluginIsFoundAsTheEngineFindsIt) {
    QTemporaryDir tmp;
    const auto module = [&](const QString& path, const QByteArray& qmldir) {
        const QString folder = tmp.path() + QLatin1Char('/') + path + QStringLiteral("/Some/Module");
        QDir().mkpath(folder);
        QFile f(folder + QStringLiteral("/qmldir"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(qmldir);
        return tmp.path() + QLatin1Char('/') + path;
    };
    const QString plain = module(QStringLiteral("plain"), "module Some.Module\nplugin someplugin\nclassname X\n");
    const QString optional = module(QStringLiteral("optional"), "module Some.Module\noptional plugin other\n");
    const QString within = module(QStringLiteral("within"), "module Some.Module\nplugin inner sub/dir\n");
    const QString none = module(QStringLiteral("none"), "module Some.Module\nSome 1.0 Some.qml\n");
    const QString absent = tmp.path() + QStringLiteral("/absent");
    const QString name = QStringLiteral("Some/Module");
    struct Case {
        QStringList paths;
        QString expected;
    } cases[] = {
        {{absent, plain}, plain + QStringLiteral("/Some/Module/libsomeplugin.so")},
        {{optional, plain}, optional + QStringLiteral("/Some/Module/libother.so")},
        {{within}, within + QStringLiteral("/Some/Module/sub/dir/libinner.so")},
        // The engine stops at the first path with the module, plugin or not.
        {{none, plain}, QString()},
        {{absent, QStringLiteral("qrc:/qt/qml")}, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VeltraneApp::modulePluginFile(c.paths, name), c.expected) << c.paths.join(QLatin1Char(' ')).toStdString();

    // On this machine's Qt the templates the views are built on have a plugin where it is named.
    QQmlEngine engine;
    const QString templates = VeltraneApp::modulePluginFile(engine.importPathList(), QStringLiteral("QtQuick/Templates"));
    EXPECT_TRUE(QFile::exists(templates)) << templates.toStdString();
}

// The plugins load from before the engine is made: Qt's own copy of a module, where a new engine
// finds it, and nothing when a folder the user names holds the module (the engine takes theirs).
TEST(AppPlugins, QtsOwnModulePluginIsFoundBeforeTheEngine) {
    const QString name = QStringLiteral("QtQuick/Templates");
    {
        QQmlEngine engine;
        const QStringList folders = VeltraneApp::moduleFoldersBeforeEngine();
        for (const QString& path : engine.importPathList()) {
            if (!path.startsWith(QLatin1String("qrc:"))) {
                EXPECT_TRUE(folders.contains(path)) << path.toStdString() << " not in " << folders.join(QLatin1Char(' ')).toStdString();
            }
        }
        const QString qts = VeltraneApp::modulePluginFile(engine.importPathList(), name);
        EXPECT_FALSE(qts.isEmpty());
        EXPECT_EQ(VeltraneApp::qtModulePlugin(folders, name), qts);
    }

    QTemporaryDir theirs;
    QDir().mkpath(theirs.path() + QStringLiteral("/QtQuick/Templates"));
    QFile qmldir(theirs.path() + QStringLiteral("/QtQuick/Templates/qmldir"));
    ASSERT_TRUE(qmldir.open(QIODevice::WriteOnly));
    qmldir.write("module QtQuick.Templates\nplugin theirs\n");
    qmldir.close();
    for (const char* variable : {"QML_IMPORT_PATH", "QML2_IMPORT_PATH"}) {
        SCOPED_TRACE(variable);
        const testsupport::ScopedEnvironmentVariable restore(variable);
        qputenv(variable, QFile::encodeName(theirs.path()));
        QQmlEngine engine;
        EXPECT_EQ(VeltraneApp::modulePluginFile(engine.importPathList(), name),
                  theirs.path() + QStringLiteral("/QtQuick/Templates/libtheirs.so"));
        EXPECT_EQ(VeltraneApp::qtModulePlugin(VeltraneApp::moduleFoldersBeforeEngine(), name), QString());
    }
}

// The app links the modules' libraries without their static plugins: Qt reads every static
// plugin's metadata each time it looks a plugin up (an accessibility factory for each new class,
// an import), which cost a start about 8 M instructions. Each module's types still register as
// it is imported, the C++ types too, which only the module's own registration brings in.
TEST(AppPlugins, EveryModuleImportsWithItsTypesAndNoModulePluginIsLinked) {
    for (const QStaticPlugin& plugin : QPluginLoader::staticPlugins()) {
        const QString name = plugin.metaData().value(QStringLiteral("className")).toString();
        EXPECT_FALSE(name.startsWith(QLatin1String("Veltrane_"))) << name.toStdString() << " is linked";
    }
    // A type of C++ from each module.
    const std::pair<const char*, const char*> modules[] = {
        {"Style", "ZaveGlyph"},
        {"ShellScreens", "ToolSheetModel"},
        {"PracticeScreens", "ZavePracticeGate"},
        {"TransportScreens", "ZaveTransportRailModel"},
        {"ChartsScreens", "ZaveChartLibraryModel"},
        {"CloudScreens", "TeacherAccountModel"},
        {"DrumsScreens", "ZaveDrumKitLibraryModel"},
        {"StemsScreens", "ZaveSeparationPanelModel"},
        {"TunerScreens", "ZaveDroneControlsModel"},
        {"GuitarScreens", "ZaveFretboardModel"},
        {"LensesScreens", "HarmonyLensDrawersModel"},
        {"SpeechScreens", "LessonSpeechControlsModel"},
        {"HarmonyScreens", "ZaveCircleDiagram"},
        {"LessonsScreens", "TeacherModeModel"},
        {"MyMusicScreens", "MyMusicModel"},
        {"TeacherScreens", "TeacherBookmarkModel"},
        {"WrapUpsScreens", "LessonWrapUpEditorModel"},
        {"RecordingScreens", "ZaveCaptureModel"},
        {"AudioLibraryScreens", "ZaveAudioItemModel"},
        {"SessionControlsScreens", "ZaveDroneSourceModel"},
    };
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    for (const auto& [module, type] : modules) {
        // Named in a component that is never made: the type must exist, nothing is made of it.
        const QString source = QStringLiteral("import QtQml\nimport Veltrane.%1 as M\n"
                                              "QtObject { property Component c: Component { M.%2 {} } }")
                                   .arg(QLatin1String(module), QLatin1String(type));
        QQmlComponent component(&engine);
        component.setData(source.toUtf8(), QUrl(QStringLiteral("qrc:/plugins-test.qml")));
        EXPECT_TRUE(component.isReady()) << module << ": " << component.errorString().toStdString();
    }
}

// The app's engine compiles fewer of a start's functions to machine code, a setting it reads
// from the environment as it is made; what the app starts later (a browser, the mail app) gets
// the environment as the user had it, their own setting included.
TEST_F(AppStart, WhatTheAppStartsGetsTheEnvironmentAsTheUserHadIt) {
    const char* const name = "QV4_JIT_CALL_THRESHOLD";
    const testsupport::ScopedEnvironmentVariable restore(name);
    for (const std::optional<QByteArray>& users : {std::optional<QByteArray>(), std::optional<QByteArray>("7")}) {
        SCOPED_TRACE(users ? "the user's own setting" : "no setting of the user's");
        testsupport::setEnvironmentVariable(name, users);
        // The engine is made with the app's setting, or the user's.
        QByteArray engineSaw;
        AppRun run(dataFolder(), {}, false, [&](QQmlEngine&) { engineSaw = qgetenv(name); });
        EXPECT_EQ(engineSaw, users.value_or(QByteArray("100")));
        EXPECT_EQ(qEnvironmentVariableIsSet(name), users.has_value());
        EXPECT_EQ(qgetenv(name), users.value_or(QByteArray()));
    }
}

// The command the app is started with starts the program beside it, wherever the two are,
// with the heap settings added to the user's own and every argument as given; without the
// program it says what is missing.
TEST(AppLauncher, StartsTheProgramBesideItWithTheHeapSettingsAndItsArguments) {
    const QString launcher = QStringLiteral(VELTRANE_BINARY_DIR "/Veltrane/veltrane");
    if (!QFile::exists(launcher))
        GTEST_SKIP() << "the app is not built in this tree";
    QTemporaryDir tmp;
    const QString folder = tmp.path() + QStringLiteral("/my apps");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString copy = folder + QStringLiteral("/veltrane");
    ASSERT_TRUE(QFile::copy(launcher, copy));
    // A stand-in for the program that says what it was given.
    QFile program(folder + QStringLiteral("/veltrane-app"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\nprintf '%s\\n' \"$0\" \"$GLIBC_TUNABLES\" \"${VELTRANE_GLIBC_TUNABLES_BEFORE-unset}\" \"$@\"\n");
    program.close();
    program.setPermissions(program.permissions() | QFileDevice::ExeOwner);

    struct Case {
        std::optional<QString> users;
        QString tunables;
        QString before;
    } cases[] = {
        {std::nullopt, QString::fromLatin1(platform::heaptunables::ours), QString()},
        {QStringLiteral("glibc.malloc.top_pad=0"),
         QString::fromLatin1(platform::heaptunables::ours) + QStringLiteral(":glibc.malloc.top_pad=0"),
         QStringLiteral("=glibc.malloc.top_pad=0")},
    };
    for (const Case& c : cases) {
        QProcess started;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("GLIBC_TUNABLES"));
        if (c.users)
            environment.insert(QStringLiteral("GLIBC_TUNABLES"), *c.users);
        started.setProcessEnvironment(environment);
        started.start(copy, {QStringLiteral("zto-veltrane://lesson#a b"), QString(), QStringLiteral("--x")});
        ASSERT_TRUE(started.waitForFinished(30000));
        EXPECT_EQ(started.exitCode(), 0) << started.readAllStandardError().toStdString();
        EXPECT_EQ(QString::fromUtf8(started.readAllStandardOutput()).split(QLatin1Char('\n')),
                  QStringList({program.fileName(), c.tunables, c.before, QStringLiteral("zto-veltrane://lesson#a b"),
                               QString(), QStringLiteral("--x"), QString()}));
    }

    ASSERT_TRUE(program.remove());
    QProcess missing;
    missing.start(copy, {});
    ASSERT_TRUE(missing.waitForFinished(30000));
    EXPECT_EQ(missing.exitCode(), 127);
    EXPECT_EQ(QString::fromUtf8(missing.readAllStandardError()),
              QStringLiteral("veltrane: cannot start %1: No such file or directory\n").arg(program.fileName()));
}

// The media libraries bring about a hundred more with them, the speech recognizer its maths
// libraries, the sound file library its codecs, PortAudio its JACK, Berkeley DB and ALSA, and FFTW
// serves only the features that transform audio; the app opens each when it is first used, so
// none is loaded before its first frame. No C++ uses Qt
// Quick Controls (the views are built on its templates, which QML loads itself).
TEST(AppLibraries, TheAppLoadsNoMediaSpeechSoundFileOrAudioDeviceLibraryWhenItStarts) {
    const QString app = QStringLiteral(VELTRANE_BINARY_DIR "/Veltrane/veltrane-app");
    if (!QFile::exists(app))
        GTEST_SKIP() << "the app is not built in this tree";
    // The dynamic loader lists what the program needs and stops before it runs.
    QProcess loader;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
    loader.setProcessEnvironment(environment);
    loader.start(app, {});
    ASSERT_TRUE(loader.waitForFinished(30000));
    const QString listed = QString::fromLocal8Bit(loader.readAllStandardOutput());
    ASSERT_TRUE(listed.contains(QLatin1String("libQt6Quick.so"))) << listed.toStdString();
    for (const char* library :
         {"libavcodec.so", "libavformat.so", "libavutil.so", "libswresample.so", "libpocketsphinx.so", "libsphinxbase.so",
          "libsndfile.so", "libportaudio.so", "libjack.so", "libdb-", "libasound.so", "libQt6QuickControls2.so",
          "libfftw3.so", "libfftw3f.so"})
        EXPECT_FALSE(listed.contains(QLatin1String(library))) << library << " in\n" << listed.toStdString();
}

} // namespace
