// The modal transport over a sheet: tool keys close the sheet before the tool opens, through
// the host when it says how; Play leaves the sheet open.

#include "TransportFixture.h"

#include "Veltrane/Teacher/TeacherExperience.h"

#include <QSettings>

#include <functional>

using namespace transporttest;

namespace {

// Puts a transport inside a sheet and checks what a key press does to the sheet, the session and
// the host. The sheet's visibility hangs on the root property sheetOpen, which only the scene's
// close function clears, so a test can tell whether the transport asked for a close. Both
// callbacks also append to order, and navigateTool records the tool it was given in handed. With
// hostNavigates false navigateTool is null, and the tool goes to the session instead.
const char* const sheetScene = R"(
Item {
    id: root
    property QtObject session
    property bool sheetOpen: true
    property bool hostNavigates: false
    property var handed: []
    property var order: []
    Rectangle {
        objectName: "sheet"
        anchors.fill: parent
        visible: root.sheetOpen
        color: "white"
        ZaveModalTransport {
            width: parent.width
            session: root.session
            close: function () { root.sheetOpen = false; root.order = root.order.concat(["close"]) }
            navigateTool: root.hostNavigates ? function (tool) {
                root.handed = root.handed.concat([tool]); root.order = root.order.concat(["navigate"]) } : null
        }
    }
}
)";

class ModalTransport : public TransportTest {
protected:
    void SetUp() override {
        startAndLoad();
        show(sheetScene, QSize(560, 300));
    }
    // Reads the scene's own flag rather than the item's visibility, so it turns false only when
    // close was called.
    bool sheetOpen() const { return scene->root()->property("sheetOpen").toBool(); }
};

TEST_F(ModalTransport, AToolKeyClosesTheSheetThenPresentsTheTool) {
    // Both an absent key and a hidden one will do, hence tryFind with a null check before
    // isVisible.
    auto* allTools = scene->tryFind(QStringLiteral("transport.allTools"));
    EXPECT_TRUE(!allTools || !allTools->isVisible()) << "no Tune or All Tools over a sheet";
    // Opened first, so that the closed panel checked below is an effect of presenting the tool and
    // not its starting state.
    session->setShowsStudentPanel(true);
    click(QStringLiteral("transport.record"));
    EXPECT_FALSE(sheetOpen());
    EXPECT_EQ(session->presentedTool(), std::optional(ZaveTool::recorder));
    EXPECT_FALSE(session->showsStudentPanel());
}

TEST_F(ModalTransport, AHostThatNavigatesGetsTheToolAfterTheClose) {
    // Turns the navigateTool binding from null into a function while the scene is already up.
    scene->root()->setProperty("hostNavigates", true);
    session->setShowsStudentPanel(true);
    click(QStringLiteral("transport.mixer"));
    EXPECT_EQ(scene->root()->property("order").toStringList(),
              (QStringList{QStringLiteral("close"), QStringLiteral("navigate")}));
    EXPECT_EQ(scene->root()->property("handed").toStringList(), QStringList{QStringLiteral("mixer")});
    // The host has taken over: unlike in the test above, the session presents no tool and its
    // student panel stays open.
    EXPECT_FALSE(session->presentedTool().has_value());
    EXPECT_TRUE(session->showsStudentPanel());
}

TEST_F(ModalTransport, PlayLeavesTheSheetOpen) {
    click(QStringLiteral("transport.primary"));
    EXPECT_TRUE(audio->running);
    EXPECT_TRUE(sheetOpen());
}

TEST_F(ModalTransport, StudentsAndLessonsOpensItsOwnSheetAndLeavesTheSheetBelowOpen) {
    QSettings().setValue(TeacherExperience::teacherModeKey, true);
    // SetUp built its scene before teacher mode was stored, so the scene is shown again with the
    // setting in place.
    show(sheetScene, QSize(560, 300));
    click(QStringLiteral("teacher.shortcut"));
    auto* sheet = item(QStringLiteral("teacher.studentsSheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(session->showsStudentPanel()) << "the shell's panel is never toggled from a sheet";
    EXPECT_TRUE(sheetOpen());
}

// Under a window that shows its rail the sheet carries no second one: one Play key on screen.
TEST_F(ModalTransport, UnderTheWindowsRailTheSheetCarriesNoRailOfItsOwn) {
    show(R"(
Item {
    id: root
    property QtObject session
    TransportRail { objectName: "windowRail"; width: parent.width; session: root.session }
    Rectangle {
        objectName: "sheet"
        y: 120
        width: parent.width
        height: 180
        color: "white"
        ZaveModalTransport { objectName: "sheetTransport"; width: parent.width; session: root.session }
    }
}
)", QSize(560, 300));
    int playKeys = 0;
    // Held in a std::function because the lambda calls itself. Leaving at a hidden item skips its
    // whole subtree, so a rail kept in the scene but hidden does not count. The walk starts at the
    // window's content item and therefore covers both the window's rail and the sheet.
    const std::function<void(QQuickItem*)> count = [&](QQuickItem* at) {
        if (!at->isVisible())
            return;
        if (at->objectName() == QStringLiteral("transport.primary"))
            ++playKeys;
        for (QQuickItem* child : at->childItems())
            count(child);
    };
    count(scene->window().contentItem());
    EXPECT_EQ(playKeys, 1) << "a second rail in the sheet";
    // Hiding the rail is not enough: a hidden item can keep its height and leave an empty strip in
    // the sheet.
    EXPECT_EQ(item(QStringLiteral("sheetTransport"))->height(), 0) << "the sheet keeps room for a rail it does not show";
}

} // namespace
