// Where windows open and what they remember: the placement beside the main window, clamping
// back onto the screen, moving the main window out of the way, and the remembered corners.

#include "support/TestSupport.h"

#include "AppFixture.h"
#include "Veltrane/Shell/ZaveMacWindowConfiguration.h"

#include <QScreen>
#include <QSettings>

#include <cmath>
#include <limits>

namespace {

using namespace zavewindows;
using namespace shelltest;

// Checks window geometry first as plain arithmetic, then through a running app. The early tests
// hand rectangles to placeToolWindow and fitMainWindow and compare what comes back, with no window
// open. The RememberedPositions tests add the settings: a corner is stored and read under the key
// positionKey builds, and a whole app run opens, moves and reopens a tool window. There a position
// goes from the settings through the screen clamp to the window, and back to the settings at a
// poll on the virtual clock, so the clock must advance before a stored corner is checked.
TEST(WindowPlacement, ToolWindowsOpenBesideTheMainWindowClampedIntoTheScreen) {
    // The expected numbers share a gap of 12 between the windows and a margin of 28 at the top:
    // 100 + 900 + 12 = 1012 in the first row, and 22 + 28 = 50 on the screen that starts at 22.
    const struct {
        const char* name;
        QRectF screen;
        QRectF main;
        QSizeF size;
        std::optional<QPointF> stored;
        QRectF tool;
        // Empty when the main window stays put. Otherwise it clears the tool window by the gap:
        // 1200 - 12 - 900 = 288 on the left, or 300 + 620 + 12 = 932 when the left has no room.
        std::optional<QRectF> movedMain;
    } rows[] = {
        {"first time: right of the main window, tops aligned", {0, 0, 2560, 1440}, {100, 50, 900, 700}, {520, 620},
         std::nullopt, {1012, 50, 520, 620}, std::nullopt},
        {"no room on the right: left of the main window", {0, 0, 1600, 1000}, {700, 40, 880, 700}, {520, 620},
         std::nullopt, {168, 40, 520, 620}, std::nullopt},
        {"stored corner from a larger display comes back on screen", {0, 0, 1440, 900}, {40, 40, 820, 700},
         {520, 620}, QPointF(5000, -300), {920, 28, 520, 620}, std::nullopt},
        {"stored corner above the top margin", {0, 22, 2000, 1200}, {1200, 50, 700, 700}, {520, 620},
         QPointF(100, 0), {100, 50, 520, 620}, std::nullopt},
        {"covering the main window with room on the left", {0, 0, 2000, 1200}, {1000, 50, 900, 800}, {620, 740},
         QPointF(1200, 100), {1200, 100, 620, 740}, QRectF(288, 50, 900, 800)},
        {"covering the main window with room only on the right", {0, 0, 2000, 1200}, {100, 50, 900, 800},
         {620, 740}, QPointF(300, 100), {300, 100, 620, 740}, QRectF(932, 50, 900, 800)},
        {"no room on either side: the tool window goes to the nearer edge first", {0, 0, 1500, 1000},
         {200, 50, 900, 800}, {620, 740}, QPointF(500, 100), {880, 100, 620, 740}, QRectF(0, 50, 868, 800)},
        {"a screen too narrow for both keeps the overlap", {0, 0, 1200, 1000}, {200, 50, 900, 800}, {620, 740},
         QPointF(500, 100), {500, 100, 620, 740}, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // 820 is the least width the main window may shrink to: 1500 - 620 - 12 leaves 868, so it
        // shrinks; 1200 - 620 - 12 leaves 568, so the overlap stays.
        const Placement placement = placeToolWindow(row.screen, row.main, false, row.size, row.stored, 820);
        EXPECT_EQ(placement.tool, row.tool);
        EXPECT_EQ(placement.main, row.movedMain);
    }
}

TEST(WindowPlacement, AToolWindowWithoutAMainWindowMovesNothingElse) {
    const Placement placement =
        placeToolWindow({0, 0, 1500, 1000}, {200, 50, 620, 740}, true, {620, 740}, QPointF(210, 60), 820);
    EXPECT_EQ(placement.tool, QRectF(210, 60, 620, 740));
    // The rectangles overlap and there is room on the right (210 + 620 + 12 = 842, ending at
    // 1462), yet the flag keeps the other window where it is.
    EXPECT_FALSE(placement.main);
}

TEST(WindowPlacement, TheMainWindowIsFittedOnceWithinItsScreen) {
    // Width is capped at 952 and at the screen less 24 on each side (900 - 48 = 852); y and height
    // stay. In the last row x is pulled back to 3840 - 24 - 952 = 2864.
    const struct {
        QRectF screen;
        QRectF frame;
        QRectF fitted;
    } rows[] = {
        {{0, 0, 1920, 1080}, {0, 0, 1024, 768}, {24, 0, 952, 768}},
        {{0, 0, 900, 1080}, {500, 10, 1024, 768}, {24, 10, 852, 768}},
        {{1920, 0, 1920, 1080}, {3000, 40, 1024, 768}, {2864, 40, 952, 768}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(fitMainWindow(row.frame, row.screen), row.fitted);
}

class RememberedPositions : public ::testing::Test {
protected:
    void SetUp() override {
        useTemporarySettings();
        // Must follow the switch to temporary settings, since clear() empties whichever store is
        // the default at that moment.
        QSettings().clear();
    }
    void TearDown() override { QSettings().clear(); }
};

TEST_F(RememberedPositions, ACornerRoundTripsAndBadEntriesAreIgnored) {
    const QString key = positionKey(QStringLiteral("tune"));
    EXPECT_EQ(key, QStringLiteral("mac.toolWindow.position.tune"));
    storePosition(key, QPointF(-1200.5, 44));
    EXPECT_EQ(storedPosition(key), QPointF(-1200.5, 44));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        QVariant entry;
    } bad[] = {
        {"not a map", QStringLiteral("10,20")},
        {"no y", QVariantMap{{"x", 10.0}}},
        {"a text number", QVariantMap{{"x", QStringLiteral("10")}, {"y", 20.0}}},
        {"not finite", QVariantMap{{"x", nan}, {"y", 20.0}}},
        {"infinite", QVariantMap{{"x", 10.0}, {"y", inf}}},
        {"a boolean", QVariantMap{{"x", true}, {"y", 20.0}}},
    };
    for (const auto& row : bad) {
        QSettings().setValue(key, row.entry);
        EXPECT_FALSE(storedPosition(key)) << row.name;
    }
}

TEST_F(RememberedPositions, AToolWindowIsFixedInSizeAndRemembersWhereItWasMoved) {
    QTemporaryDir data;
    AppRun run(data.path());
    ASSERT_TRUE(run.waitForShell());
    ASSERT_TRUE(run.session().openToolWindow) << "the main window is on screen";

    const QString key = positionKey(QStringLiteral("mixer"));
    // Written after AppRun is made, because its environment sets up the temporary settings again,
    // and before the window opens, which is when the corner is used.
    QSettings().setValue(key, QVariantMap{{"x", 30.0}, {"y", 90.0}});
    QQuickWindow* window = run.app->openToolWindow(QStringLiteral("mixer"));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    settle();
    EXPECT_EQ(window->title(), QStringLiteral("Mixer"));
    EXPECT_EQ(window->minimumSize(), QSize(640, 740));
    EXPECT_EQ(window->maximumSize(), QSize(640, 740));
    // On the test screen (800 × 800) the window's bottom would leave it: it moves up to fit.
    ASSERT_EQ(window->screen()->availableGeometry(), QRect(0, 0, 800, 800));
    // 90 + 740 would end at 830, so y becomes 800 - 740 = 60; x stays, as 30 + 640 fits.
    EXPECT_EQ(window->position(), QPoint(30, 60));

    // Not moved: nothing is written.
    QSettings().remove(key);
    run.clock.advance(positionPollInterval);
    settle();
    // Erases whatever the first poll wrote, so the check below speaks only for an interval in
    // which the window stood still.
    QSettings().remove(key);
    run.clock.advance(positionPollInterval);
    settle();
    EXPECT_FALSE(QSettings().contains(key));

    window->setPosition(120, 40);
    settle();
    run.clock.advance(positionPollInterval);
    settle();
    EXPECT_EQ(storedPosition(key), QPointF(120, 40));

    // Asking for the same tool again brings the open window forward instead of a second one.
    EXPECT_EQ(run.app->openToolWindow(QStringLiteral("mixer")), window);

    // Closed and opened again: a new window where the last one was left.
    window->close();
    // Lets the close be handled first: a request while the window is still open returns that same
    // window.
    settle();
    QQuickWindow* again = run.app->openToolWindow(QStringLiteral("mixer"));
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(again));
    settle();
    EXPECT_EQ(again->position(), QPoint(120, 40));
    run.reportWarnings();
}

} // namespace
