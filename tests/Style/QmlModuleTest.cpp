/*
 * Loads small QML scenes from inline source to check that a binding to the style singleton follows
 * a theme change, and that a scene with a faulty binding or property fails its test.
 */
#include "support/QmlTestSupport.h"
#include "support/TestSupport.h"
#include "Style/StyleTestSupport.h"

#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest-spi.h>

// Pulls in the statically linked plugin, so that the scene's import of Veltrane.Style finds its
// types.
Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)

using styletest::AppearanceTest;

TEST_F(AppearanceTest, StyleSingletonFollowsTheThemeInQml) {
    testsupport::QmlScene scene(R"(
        import QtQuick
        import Veltrane.Style
        Rectangle { objectName: "face"; color: ZaveStyle.gold; width: 10; height: 10 }
    )");
    auto* face = scene.find("face");
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->property("color").value<QColor>().name().toUpper(), "#DC9C2F");
    // The scene is not reloaded: the same item must change colour through its binding.
    ZaveAppearance::shared()->setSelectedTheme(ZaveConsoleTheme::slateConsole);
    EXPECT_EQ(face->property("color").value<QColor>().name().toUpper(), "#C79B50");
}

TEST(QmlScene, AnyQmlWarningFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(
        { testsupport::QmlScene scene("import QtQuick\nItem { width: undefinedName.width }"); },
        "QML warning");
    EXPECT_NONFATAL_FAILURE({ testsupport::QmlScene scene("import QtQuick\nItem { nonsense: 1 }"); },
                            "QML warning");
}
