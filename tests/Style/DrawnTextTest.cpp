// The drawn-text reading that screenshot tests assert with: it finds a text too faint for its
// surface, a text that does not fit its box or its holder, and lets a readable one pass; a text
// under a panel drawn over it (not an outline), or on an accent fill, is not judged.

#include "support/DrawnText.h"
#include "support/QmlTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

const testsupport::TextColours kColours{{QColor(0x202020), QColor(0x999999)}, {QColor(0xF0F0F0)}};

testsupport::DrawnTextReading readingOf(const char* qml) {
    testsupport::QmlScene scene(QStringLiteral("import QtQuick\n") + QString::fromUtf8(qml), QSize(200, 120));
    EXPECT_NE(scene.root(), nullptr) << scene.warnings().join(QLatin1Char('\n')).toStdString();
    scene.settle();
    return testsupport::readDrawnText(scene.window(), scene.grab(), kColours);
}

} // namespace

TEST(DrawnText, DarkInkOnALightSurfaceReads) {
    const auto r = readingOf(R"(Rectangle { width: 200; height: 120; color: "#f0f0f0"
        Text { x: 10; y: 10; text: "Readable"; color: "#202020"; font.pixelSize: 14 } })");
    EXPECT_TRUE(r.problems().isEmpty()) << r.problems().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.judged, 1);
}

TEST(DrawnText, AFaintInkIsFound) {
    // #999999 on #f0f0f0 is about 2.5:1.
    const auto r = readingOf(R"(Rectangle { width: 200; height: 120; color: "#f0f0f0"
        Text { x: 10; y: 10; text: "Faint"; color: "#999999"; font.pixelSize: 14 } })");
    ASSERT_EQ(r.contrast.size(), 1);
    EXPECT_TRUE(r.contrast[0].startsWith(QStringLiteral("\"Faint\" has contrast 2."))) << r.contrast[0].toStdString();
}

TEST(DrawnText, ATextThatDoesNotFitIsFound) {
    const auto r = readingOf(R"(Rectangle { width: 200; height: 120; color: "#f0f0f0"
        Item { x: 10; y: 10; width: 40; height: 30
            Text { width: 40; text: "Far too long for its box"; color: "#202020"; font.pixelSize: 14 } } })");
    EXPECT_TRUE(r.problems().filter(QStringLiteral("is wider than its box")).size() == 1)
        << r.problems().join(QLatin1Char('\n')).toStdString();
    const auto out = readingOf(R"(Rectangle { width: 200; height: 120; color: "#f0f0f0"
        Item { x: 10; y: 10; width: 40; height: 20
            Text { x: 30; text: "Outside"; color: "#202020"; font.pixelSize: 14 } } })");
    EXPECT_EQ(out.problems().filter(QStringLiteral("sticks out of the item that holds it")).size(), 1)
        << out.problems().join(QLatin1Char('\n')).toStdString();
}

TEST(DrawnText, TextsUnderAPanelOrOnAnAccentFillAreNotJudged) {
    const auto covered = readingOf(R"(Rectangle { width: 200; height: 120; color: "#f0f0f0"
        Text { x: 10; y: 10; text: "Faint"; color: "#999999"; font.pixelSize: 14 }
        Rectangle { width: 200; height: 120; color: "#f0f0f0" } })");
    EXPECT_TRUE(covered.problems().isEmpty()) << covered.problems().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(covered.judged, 0);
    const auto accent = readingOf(R"(Rectangle { width: 200; height: 120; color: "#f0f0f0"
        Rectangle { x: 5; y: 5; width: 100; height: 30; color: "#cb5227"
            Text { anchors.centerIn: parent; text: "Play"; color: "#999999"; font.pixelSize: 14 } } })");
    EXPECT_TRUE(accent.problems().isEmpty()) << accent.problems().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(accent.judged, 0);
}

// An outline drawn over a panel (a rectangle with no fill, only a border) hides nothing inside
// its border: the faint text within it is judged, as one under a filled panel is not.
TEST(DrawnText, ATextInsideAnOutlineDrawnOverItIsStillJudged) {
    const auto r = readingOf(R"(Rectangle { width: 200; height: 120; color: "#f0f0f0"
        Text { x: 20; y: 20; text: "Faint"; color: "#999999"; font.pixelSize: 14 }
        Rectangle { width: 200; height: 120; radius: 8; color: "transparent"; border.width: 1; border.color: "#202020" } })");
    ASSERT_EQ(r.contrast.size(), 1) << "judged " << r.judged;
    EXPECT_TRUE(r.contrast[0].startsWith(QStringLiteral("\"Faint\" has contrast 2."))) << r.contrast[0].toStdString();
}
