// The menu bar's commands: what each does to the session and when it is disabled.

#include "support/TestSupport.h"

#include "Session/SessionFixture.h"
#include "Veltrane/Shell/screens/ZaveIncomingLinks.h"
#include "Veltrane/Shell/screens/ZaveMenuCommands.h"

using namespace sessiontest;

namespace {

// Calls the menu's commands directly, without a menu bar or window, and reads their effect from
// the session, the fixture's counting audio double and the files on disk. Each test first brings
// the session to a state (started, loaded, or damaged) and then calls makeMenu(), which needs the
// session to exist. The enabled flags are checked together with the commands themselves, so a
// command that is reported as disabled must also do nothing when called.
class MenuCommands : public SessionTest {
protected:
    // The teacher callbacks are stubs: a pairing is ignored and the yes-or-no callback answers
    // false, so no teacher store is needed. The links object is made first because the menu is
    // given a pointer to it.
    void makeMenu() {
        incoming = std::make_unique<ZaveIncomingLinks>(
            *session, ZaveIncomingLinks::Teacher{[](TeacherPairing) {}, [] { return false; }});
        menu = std::make_unique<ZaveMenuCommands>(*session, incoming.get());
    }
    // Declared before the menu so that it is destroyed after it: members go in reverse order, and
    // the menu holds a plain pointer to this object.
    std::unique_ptr<ZaveIncomingLinks> incoming;
    std::unique_ptr<ZaveMenuCommands> menu;
};

TEST_F(MenuCommands, BeforeTheMusicIsLoadedOnlySaveAndStopAct) {
    // Starts the session without loading, unlike startAndLoad() in the other tests, which leaves
    // it in the state before the first load.
    start();
    makeMenu();
    EXPECT_FALSE(menu->playEnabled());
    EXPECT_FALSE(menu->navigationEnabled());
    const VTDestination before = session->core().destination;
    menu->navigate(QStringLiteral("rhythm"));
    menu->openTool(QStringLiteral("audioWorkspace"));
    menu->play();
    EXPECT_EQ(session->core().destination, before);
    EXPECT_FALSE(session->presentedTool());
    EXPECT_EQ(audio->plays, 0);
    const int stopsBefore = audio->stops;
    menu->stopAll();
    // Compared with the count taken just before, not with a fixed number, since stops may already
    // have been counted and one stopAll() may stop more than once.
    EXPECT_GT(audio->stops, stopsBefore) << "stop always stops";
    menu->saveMyMusic();
    settle();
    EXPECT_FALSE(exists(QStringLiteral("zave.json"))) << "a save before the first load writes nothing";
}

TEST_F(MenuCommands, AStoreNeedingRecoveryDisablesPlayAndNavigation) {
    writeSaved(ZaveDocument{});
    QByteArray damaged = savedBytes();
    // Cutting a valid saved file in half leaves a document that exists but can't be read whole. It
    // is written before the session starts, so the load itself meets the damage.
    damaged.chop(damaged.size() / 2);
    common::files::writeAtomically(path(QStringLiteral("zave.json")), damaged);
    startAndLoad();
    ASSERT_EQ(session->storageState(), StorageState::recoveryRequired);
    makeMenu();
    EXPECT_FALSE(menu->playEnabled());
    EXPECT_FALSE(menu->navigationEnabled());
}

TEST_F(MenuCommands, DestinationsAndToolsActOnceLoaded) {
    startAndLoad();
    makeMenu();
    ASSERT_TRUE(menu->navigationEnabled());
    ASSERT_TRUE(menu->playEnabled());
    // The musical layers, with the practice backing kept.
    session->setPracticeBacking(ZaveSession::StandaloneSound::click);
    menu->play();
    EXPECT_EQ(audio->plays, 1);
    // Playing from the menu must leave the practice backing as it was set, here the click.
    EXPECT_EQ(session->practiceBacking(), ZaveSession::StandaloneSound::click);

    const struct {
        const char* name;
        VTDestination destination;
    } destinations[] = {{"rhythm", VTDestination::rhythm},
                        {"harmony", VTDestination::harmony},
                        {"myMusic", VTDestination::myMusic},
                        {"practice", VTDestination::practice}};
    for (const auto& row : destinations) {
        menu->navigate(QString::fromUtf8(row.name));
        EXPECT_EQ(session->core().destination, row.destination) << row.name;
    }

    // Without a window opener every tool opens as the sheet, and the students panel closes first.
    const struct {
        const char* raw;
        ZaveTool tool;
    } tools[] = {{"audioWorkspace", ZaveTool::audioWorkspace},
                 {"reader", ZaveTool::reader},
                 {"tune", ZaveTool::tune},
                 {"mixer", ZaveTool::mixer}};
    for (const auto& row : tools) {
        SCOPED_TRACE(row.raw);
        // The panel is opened again for each tool, so every pass shows that openTool() closes it
        // and not that an earlier pass did.
        session->setShowsStudentPanel(true);
        menu->openTool(QString::fromUtf8(row.raw));
        EXPECT_EQ(session->presentedTool(), row.tool);
        EXPECT_FALSE(session->showsStudentPanel());
        session->didDismissTool();
        session->setPresentedTool(std::nullopt);
    }
}

TEST_F(MenuCommands, ToolsWithAWindowOpenInItOnceTheOpenerIsInstalled) {
    startAndLoad();
    makeMenu();
    std::vector<ZaveTool> windows;
    // Installed after the menu was made, so the menu can't have settled at construction whether
    // windows are available.
    session->openToolWindow = [&](ZaveTool tool) { windows.push_back(tool); };
    const struct {
        const char* raw;
        bool window;
    } rows[] = {{"tune", true}, {"mixer", true}, {"audioWorkspace", false}, {"reader", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.raw);
        windows.clear();
        menu->openTool(QString::fromUtf8(row.raw));
        EXPECT_EQ(windows.size(), row.window ? 1u : 0u);
        // A tool goes to exactly one place: for "tune" the opener is called once and no sheet is
        // presented, for "reader" the opener isn't called and the sheet is.
        EXPECT_EQ(session->presentedTool().has_value(), !row.window);
        session->setPresentedTool(std::nullopt);
    }
}

TEST_F(MenuCommands, AnOpenSheetOrReceivedLessonDisablesNavigationButNotTransport) {
    startAndLoad();
    makeMenu();
    int changes = 0;
    QObject::connect(menu.get(), &ZaveMenuCommands::enabledChanged, [&] { ++changes; });

    session->setPresentedTool(ZaveTool::tempo);
    // There is no settle() between the change and this check, so the signal has to arrive during
    // the call itself.
    EXPECT_GT(changes, 0) << "the menu is re-evaluated at once";
    EXPECT_FALSE(menu->navigationEnabled());
    EXPECT_TRUE(menu->playEnabled());
    menu->navigate(QStringLiteral("harmony"));
    EXPECT_NE(session->core().destination, VTDestination::harmony);
    session->setPresentedTool(std::nullopt);
    EXPECT_TRUE(menu->navigationEnabled());

    ZaveSharedLesson lesson;
    lesson.id = QUuid::createUuid();
    lesson.title = QStringLiteral("Week 3");
    lesson.recap = QStringLiteral("Ghost notes");
    // The lesson comes in as a link, the way one handed to the app on its command line would, and
    // needs settle() before it is held as incoming.
    incoming->openArgument(lesson.link());
    settle();
    ASSERT_TRUE(incoming->hasIncomingLesson());
    EXPECT_FALSE(menu->navigationEnabled());
    EXPECT_TRUE(menu->playEnabled());
    incoming->dismissIncomingLesson();
    EXPECT_TRUE(menu->navigationEnabled());
}

} // namespace
