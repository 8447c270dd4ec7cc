// Changes the disk refuses (a full disk, a folder that cannot be written): every screen says
// so on the transport rail, and quitting asks first, with the system's reason, instead of
// losing them without a word. File › Quit (Ctrl+Q) goes the same way.

#include "support/TestSupport.h"

#include "AppFixture.h"
#include "Common/Files.h"

#include <cerrno>

namespace {

using namespace shelltest;
using common::files::FileCall;
using common::files::InjectedFaults;

// Every write into the data folder fails as on a full disk.
std::unique_ptr<InjectedFaults> fillTheDisk(const QString& folder) {
    return std::make_unique<InjectedFaults>([folder](FileCall call, const QString& path) {
        const bool writes = call == FileCall::open || call == FileCall::write || call == FileCall::rename;
        return writes && path.startsWith(folder) ? ENOSPC : 0;
    });
}

class UnsavedChanges : public ::testing::Test {
protected:
    void SetUp() override {
        run = std::make_unique<AppRun>(data.path(), [this] { ++quits; });
        ASSERT_TRUE(run->waitForShell());
        run->session().openToolWindow = nullptr;
    }
    void TearDown() override {
        faults.reset();
        if (run)
            run->reportWarnings();
        run.reset();
    }
    // A change, then a save that the full disk refuses.
    void failASave() {
        faults = fillTheDisk(data.path());
        run->session().editCore([](VTSessionCore& core) { core.transport.tempoBPM = 133; });
        run->session().saveNow();
        ASSERT_TRUE(waitUntil([&] { return run->session().storageState() == ZaveSession::StorageState::failed; }));
        settle();
    }
    void quitWithTheKeys() {
        run->window()->requestActivate();
        QTest::keyClick(run->window(), Qt::Key_Q, Qt::ControlModifier);
        settle();
    }
    bool asks() { return waitUntil([&] { return run->shows(QStringLiteral("quitQuestion")); }); }

    QTemporaryDir data;
    std::unique_ptr<AppRun> run;
    std::unique_ptr<InjectedFaults> faults;
    int quits = 0;
};

TEST_F(UnsavedChanges, EveryScreenShowsThemOnTheRailWithRetry) {
    EXPECT_FALSE(run->shows(QStringLiteral("transport.saveAttention")));
    failASave();
    for (const char* destination : {"destination.Rhythm", "destination.Harmony", "destination.Practice"}) {
        SCOPED_TRACE(destination);
        run->tap(QString::fromUtf8(destination));
        EXPECT_TRUE(run->shows(QStringLiteral("transport.saveAttention")));
    }
    // Over a tool's sheet too, on the window's rail above it.
    run->tap(QStringLiteral("transport.allTools"));
    ASSERT_TRUE(run->shows(QStringLiteral("sheetLayer")));
    QQuickItem* rail = run->item(QStringLiteral("transportRail"));
    ASSERT_NE(rail, nullptr);
    EXPECT_NE(visibleItem(rail, QStringLiteral("transport.saveAttention")), nullptr);
    const QString reason =
        QQmlProperty::read(run->item(QStringLiteral("transport.saveAttentionHelp")), QStringLiteral("detail")).toString();
    EXPECT_TRUE(reason.contains(qt_error_string(ENOSPC))) << reason.toStdString();
    run->session().setPresentedTool(std::nullopt);
    settle();

    // Room again: Retry saves and the strip goes.
    faults.reset();
    run->tap(QStringLiteral("transport.saveRetry"));
    ASSERT_TRUE(waitUntil([&] { return run->session().storageState() == ZaveSession::StorageState::saved; }));
    settle();
    EXPECT_FALSE(run->shows(QStringLiteral("transport.saveAttention")));
}

TEST_F(UnsavedChanges, QuittingAsksFirstWithTheReasonAndRetries) {
    failASave();
    quitWithTheKeys();
    ASSERT_TRUE(asks());
    EXPECT_EQ(quits, 0) << "nothing is lost without a word";
    EXPECT_EQ(run->text(QStringLiteral("quitQuestion.title")), QStringLiteral("Your latest changes are not saved"));
    EXPECT_TRUE(run->text(QStringLiteral("quitQuestion.message")).contains(qt_error_string(ENOSPC)));

    run->tap(QStringLiteral("quitQuestion.cancel"));
    EXPECT_FALSE(run->shows(QStringLiteral("quitQuestion")));
    EXPECT_EQ(quits, 0);

    // Closing the window asks the same; a retry that fails again asks again.
    run->window()->close();
    ASSERT_TRUE(asks());
    run->tap(QStringLiteral("quitQuestion.retry"));
    ASSERT_TRUE(asks());
    EXPECT_EQ(quits, 0);

    // Room again: the retry saves, then the app quits.
    faults.reset();
    run->tap(QStringLiteral("quitQuestion.retry"));
    ASSERT_TRUE(waitUntil([&] { return quits == 1; }));
    EXPECT_EQ(run->session().storageState(), ZaveSession::StorageState::saved);
}

TEST_F(UnsavedChanges, QuitWithoutSavingQuitsAtOnce) {
    failASave();
    run->tap(QStringLiteral("transport.allTools")); // the question comes over a sheet too
    quitWithTheKeys();
    ASSERT_TRUE(asks());
    run->tap(QStringLiteral("quitQuestion.quitWithoutSaving"));
    EXPECT_TRUE(waitUntil([&] { return quits == 1; }));
}

TEST_F(UnsavedChanges, WithEverythingSavedQuitQuitsWithoutAQuestion) {
    quitWithTheKeys();
    ASSERT_TRUE(waitUntil([&] { return quits == 1; }));
    EXPECT_FALSE(run->shows(QStringLiteral("quitQuestion")));
}

TEST_F(UnsavedChanges, TheMenusShowShortcutsAndOfferQuitAndAbout) {
    const struct {
        const char* action;
        const char* text;
        const char* shortcut;
    } rows[] = {
        {"menu.save", "Save My Music", "Ctrl+S"},
        {"menu.quit", "Quit Veltrane", "Ctrl+Q"},
        {"menu.about", "About Veltrane", ""},
        {"menu.play", "Play musical layers", "Ctrl+Return"},
        {"menu.stop", "Stop / release all", "Ctrl+."},
        {"menu.practice", "Practice", "Ctrl+1"},
        {"menu.rhythm", "Rhythm", "Ctrl+2"},
        {"menu.harmony", "Harmony", "Ctrl+3"},
        {"menu.myMusic", "My Music", "Ctrl+4"},
        // "&&" is how a menu shows one "&".
        {"menu.audioWorkspace", "Audio && stems\u2026", "Ctrl+Shift+O"},
        {"menu.reader", "Charts / PDFs\u2026", ""},
        {"menu.tune", "Tuner\u2026", ""},
        {"menu.mixer", "Mixer\u2026", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.action);
        QObject* action = run->window()->findChild<QObject*>(QString::fromUtf8(row.action));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->property("text").toString(), QString::fromUtf8(row.text));
        EXPECT_EQ(action->property("shortcut").toString(), QString::fromUtf8(row.shortcut));
    }
    // The File menu, opened as a user would, shows the hint beside each command.
    QQuickItem* bar = run->item(QStringLiteral("menuBar"));
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(run->window(), Qt::LeftButton, {}, bar->mapToScene(QPointF(20, bar->height() / 2)).toPoint());
    settle();
    EXPECT_EQ(run->text(QStringLiteral("menu.quit.shortcut")), QStringLiteral("Ctrl+Q"));
    EXPECT_EQ(run->text(QStringLiteral("menu.save.shortcut")), QStringLiteral("Ctrl+S"));
    run->screenshot(QStringLiteral("file-menu"));
    QTest::keyClick(run->window(), Qt::Key_Escape);
    settle();

    // About opens the About page.
    QMetaObject::invokeMethod(run->window()->findChild<QObject*>(QStringLiteral("menu.about")), "trigger");
    settle();
    EXPECT_EQ(run->session().presentedTool(), ZaveTool::about);
}

} // namespace
