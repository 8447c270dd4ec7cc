// The drone source control at every text size and theme: its menu stays inside the panel that
// holds it, shows its whole choice, and its caption keeps to one line when there is room.

#include "HarmonySceneSupport.h"
#include "support/TestSupport.h"

using namespace sessiontest;
using harmonytest::Theme;

namespace {

// Puts a loaded session on the Harmony destination, shows the editor in a bare page, picks a drone
// source through the menu itself, then measures the menu in eight looks: two text sizes times four
// themes. Text size and theme are set on the shared ZaveAppearance, so the scene has to settle
// after a change before a width means anything.
class DroneSourceFit : public harmonytest::HarmonyScene<SessionTest> {
protected:
    void SetUp() override {
        startAndLoad();
        session->navigate(VTDestination::harmony);
        settle();
    }
};

TEST_F(DroneSourceFit, TheMenuStaysInItsPanelAndShowsTheWholeChoice) {
    showScene(QStringLiteral("import QtQuick\nimport Veltrane.Style\nimport Veltrane.HarmonyScreens\n"
                             "ZavePage { property alias session: page.session\n"
                             "  ZaveHarmonyEditor { id: page } }"),
              QSize(430, 1100));
    press(QStringLiteral("harmony.sound.expand"));
    press(QStringLiteral("harmony.drone.source"));
    press(QStringLiteral("choice.1"));
    // Pins the text being measured: a menu left on another choice could fit while this one does
    // not, so the test stops here if the pick failed.
    ASSERT_EQ(item(QStringLiteral("harmony.drone.source"))->property("currentText").toString(),
              QStringLiteral("Follow progression"));

    for (auto size : {zavetextsize::standard, ZaveTextSize::accessibility5}) {
        ZaveAppearance::shared()->setTextSize(size);
        for (Theme theme : {Theme::original, Theme::slateConsole, Theme::darkConsole, Theme::creamConsole}) {
            ZaveAppearance::shared()->setSelectedTheme(theme);
            scene->settle();
            const std::string where = std::string(styletest::themeName(theme))
                + (size == zavetextsize::standard ? "" : " largest");
            // Looked up again in each pass, so no item pointer is carried across a change of theme
            // or text size.
            QQuickItem* menu = item(QStringLiteral("harmony.drone.source"));
            QQuickItem* control = item(QStringLiteral("harmony.drone.sourceControl"));
            ASSERT_TRUE(menu && control);
            QQuickItem* panel = control->parentItem();
            // Maps the menu into the coordinates of the control's parent, where the panel runs
            // from 0 to its width; the half point allowed on the right absorbs fractional layout.
            const QRectF inPanel = menu->mapRectToItem(panel, QRectF(0, 0, menu->width(), menu->height()));
            EXPECT_GE(inPanel.left(), 0) << where;
            EXPECT_LE(inPanel.right(), panel->width() + 0.5)
                << where << ": the menu is " << menu->width() << " wide in a panel " << panel->width() << " wide";
            EXPECT_FALSE(scene->find(QStringLiteral("value"), menu)->property("truncated").toBool()) << where;
            EXPECT_EQ(item(QStringLiteral("harmony.drone.source.caption"))->property("lineCount").toInt(), 1) << where;
            testsupport::scrollIntoView(menu);
            scene->settle();
            scene->screenshot(
                QStringLiteral("HarmonyScreens"),
                QStringLiteral("drone-source-") + QString::fromUtf8(styletest::themeName(theme))
                    + (size == zavetextsize::standard ? QString() : QStringLiteral("-largest")));
        }
    }
}

} // namespace
