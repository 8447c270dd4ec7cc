// Where windows open and what they remember: the placement beside the main window on a screen
// where the window fits, clamping back onto a screen, and the remembered corners.

#include "support/TestSupport.h"

#include "AppFixture.h"
#include "Veltrane/Shell/screens/ZaveMacWindowConfiguration.h"

#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSettings>

#include <cmath>
#include <limits>

namespace {

using namespace zavewindows;
using namespace shelltest;

// placeToolWindow tries the places in an order these rows fix: the stored corner first, then
// beside the main window on its own screen, right before left, then beside it on another screen,
// and last the far side of its own screen. A change to that order shows up here as a different
// rectangle.
TEST(WindowPlacement, ToolWindowsOpenBesideTheMainWindowOnAScreenWhereTheyFit) {
    const QRectF laptop(0, 0, 1440, 900);
    const QRectF desk(0, 0, 1920, 1080);
    const QRectF second(1440, 0, 1920, 1080);
    // Its right edge is 24 + 952 = 976 and the gap is 12, so a tool beside it starts at x 988. On
    // the desk a 640 wide tool then ends at 1628 and fits; on the laptop only 464 are left of the
    // 1440, which rules that side out.
    const QRectF fittedMain(24, 0, 952, 768);
    // Windows beside the main one step down by 28, and eight places are tried: the last is 7 × 28
    // = 196, though a 300 high window would still have room below it. On the far side the step
    // goes inward as well as down. A 620 wide tool on the laptop would start at 1440 - 620 = 820,
    // 40; with another window at 800, 40 it lands at 792, 68, so a corner that is merely close
    // counts as taken too.
    const struct {
        const char* name;
        QList<QRectF> screens;
        QRectF main;
        QSizeF size;
        std::optional<QPointF> stored;
        QList<QRectF> others;
        QRectF tool;
    } rows[] = {
        {"room on the right: beside the main window, tops aligned", {desk}, fittedMain, {640, 740}, std::nullopt, {},
         {988, 0, 640, 740}},
        {"a second tool window steps down past the first", {desk}, fittedMain, {620, 740}, std::nullopt,
         {{988, 0, 640, 740}}, {988, 28, 620, 740}},
        {"the eighth tool window still steps down beside it", {desk}, fittedMain, {620, 300}, std::nullopt,
         {{988, 0, 620, 300}, {988, 28, 620, 300}, {988, 56, 620, 300}, {988, 84, 620, 300}, {988, 112, 620, 300},
          {988, 140, 620, 300}, {988, 168, 620, 300}},
         {988, 196, 620, 300}},
        {"a ninth goes to the far side: the steps beside it are used up", {desk}, fittedMain, {620, 300}, std::nullopt,
         {{988, 0, 620, 300}, {988, 28, 620, 300}, {988, 56, 620, 300}, {988, 84, 620, 300}, {988, 112, 620, 300},
          {988, 140, 620, 300}, {988, 168, 620, 300}, {988, 196, 620, 300}},
         {1300, 40, 620, 300}},
        {"no room on the right: left of the main window", {desk}, {900, 50, 952, 800}, {620, 740}, std::nullopt, {},
         {268, 50, 620, 740}},
        {"no room beside it on a 1440 screen: the far side, below the menu bar", {laptop}, fittedMain, {640, 740},
         std::nullopt, {}, {800, 40, 640, 740}},
        {"the same for a second window: never on the first one's corner", {laptop}, fittedMain, {620, 740},
         std::nullopt, {{800, 40, 640, 740}}, {792, 68, 620, 740}},
        {"a main window on the right half: the far side is the left", {laptop}, {464, 0, 952, 768}, {640, 740},
         std::nullopt, {}, {0, 40, 640, 740}},
        {"no room beside it here: beside it on the other screen", {laptop, second}, fittedMain, {640, 740},
         std::nullopt, {}, {1452, 12, 640, 740}},
        {"where the user left it, on the other screen", {laptop, second}, fittedMain, {640, 740}, QPointF(2000, 100),
         {}, {2000, 100, 640, 740}},
        {"a corner from a screen that is gone comes back onto the main window's", {laptop}, fittedMain, {520, 620},
         QPointF(5000, -300), {}, {920, 0, 520, 620}},
        {"a corner half off its screen is pulled in", {desk}, fittedMain, {620, 740}, QPointF(1500, 600), {},
         {1300, 340, 620, 740}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ToolWindowRequest request;
        request.screens = row.screens;
        request.main = row.main;
        // The far-side rows take their top from this value, which is why they start at y 40, or 68
        // after one step.
        request.mainMenuBottom = 40;
        request.size = row.size;
        request.stored = row.stored;
        request.others = row.others;
        const QRectF tool = placeToolWindow(request);
        // Stored corners are clamped by the tool's own size: 1500, 600 on the desk becomes 1920 -
        // 620 = 1300 and 1080 - 740 = 340.
        EXPECT_EQ(tool, row.tool);
        // Never off a screen, and never over the main window's menu bar unless the user put it there.
        EXPECT_TRUE(std::any_of(row.screens.begin(), row.screens.end(), [&](const QRectF& s) { return s.contains(tool); }));
        // A remembered corner may cover the menus. The one pulled back to 920, 0 does: it starts
        // left of the main window's right edge at 976 and lies within the top 40.
        if (!row.stored) {
            EXPECT_FALSE(tool.intersects(QRectF(row.main.left(), row.main.top(), row.main.width(), 40)));
        }
    }
}

// The width is at most 952 and leaves 24 free at each side of the screen, while the height is left
// alone. On the 900 wide screen that gives 900 - 48 = 852. At x 3000 on the second screen the left
// edge moves to 3840 - 24 - 952 = 2864. Vertically there is no margin: a top of 600 moves up to 24
// + 876 - 790 = 110, just enough for the bottom to meet the screen's.
TEST(WindowPlacement, TheMainWindowIsFittedOnceWithinItsScreen) {
    const struct {
        QRectF screen;
        QRectF frame;
        QRectF fitted;
    } rows[] = {
        {{0, 0, 1920, 1080}, {0, 0, 1024, 768}, {24, 0, 952, 768}},
        {{0, 0, 900, 1080}, {500, 10, 1024, 768}, {24, 10, 852, 768}},
        {{1920, 0, 1920, 1080}, {3000, 40, 1024, 768}, {2864, 40, 952, 768}},
        // A title bar above the screen comes down where it can be dragged.
        {{0, 0, 1440, 900}, {0, -22, 1024, 790}, {24, 0, 952, 790}},
        {{0, 24, 1440, 876}, {100, 600, 1024, 790}, {100, 110, 952, 790}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(fitMainWindow(row.frame, row.screen), row.fitted);
}

// Positions live in QSettings, which outlasts a single test, so each test here starts and ends
// with none stored. A corner left behind by one test would otherwise decide where the next one's
// window opens.
class RememberedPositions : public ::testing::Test {
protected:
    void SetUp() override {
        // The redirect has to come before the clear, because a default QSettings object works on
        // whichever store is set up at that moment.
        useTemporarySettings();
        QSettings().clear();
    }
    void TearDown() override { QSettings().clear(); }
};

TEST_F(RememberedPositions, ACornerRoundTripsAndBadEntriesAreIgnored) {
    const QString key = positionKey(QStringLiteral("tune"));
    EXPECT_EQ(key, QStringLiteral("mac.toolWindow.position.tune"));
    // A negative x is an ordinary corner on a screen to the left of the primary one, and the half
    // checks that nothing is rounded on the way.
    storePosition(key, QPointF(-1200.5, 44));
    EXPECT_EQ(storedPosition(key), QPointF(-1200.5, 44));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Reading the numbers with QVariant's own conversion would not be enough: it turns the text
    // "10" into 10 and true into 1. The entry's type has to be checked, and then that the number
    // is finite, since NaN or infinity would spoil the clamping arithmetic.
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
        // Each entry replaces the one before under the same key, so the good corner stored above
        // cannot be what is read back.
        QSettings().setValue(key, row.entry);
        EXPECT_FALSE(storedPosition(key)) << row.name;
    }
}

// Moves are noticed by polling, not at once: the window's corner reaches the settings only after
// the test's clock has advanced by positionPollInterval. Every check of the stored corner
// therefore follows an advance and a settle.
TEST_F(RememberedPositions, AToolWindowIsFixedInSizeAndRemembersWhereItWasMoved) {
    QTemporaryDir data;
    AppRun run(data.path());
    ASSERT_TRUE(run.waitForShell());
    ASSERT_TRUE(run.session().openToolWindow) << "the main window is on screen";

    const QString key = positionKey(QStringLiteral("mixer"));
    // Seeded before the window opens, as the corner is used at opening. With a height of at least
    // 740, a top of 90 would put the bottom at 830 or lower on the 800 high screen.
    QSettings().setValue(key, QVariantMap{{"x", 30.0}, {"y", 90.0}});
    QQuickWindow* window = run.app->openToolWindow(QStringLiteral("mixer"));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    settle();
    EXPECT_EQ(window->title(), QStringLiteral("Mixer"));
    EXPECT_EQ(window->minimumSize(), QSize(640, 740));
    EXPECT_EQ(window->maximumSize(), QSize(640, 740));
    // On the test screen (800 × 800) the window's bottom would leave it: it moves up to fit,
    // frame and all (the remembered corner is the frame's).
    ASSERT_EQ(window->screen()->availableGeometry(), QRect(0, 0, 800, 800));
    EXPECT_EQ(window->framePosition(), QPoint(30, 800 - window->frameGeometry().height()));

    // Not moved: nothing is written.
    QSettings().remove(key);
    // The first poll after opening may still write the corner, so its result is removed and only
    // the second poll has to leave the key absent.
    run.clock.advance(positionPollInterval);
    settle();
    QSettings().remove(key);
    run.clock.advance(positionPollInterval);
    settle();
    EXPECT_FALSE(QSettings().contains(key));

    // This corner fits the test screen without clamping (120 + 640 = 760 across), so the reopened
    // window can be expected at exactly the same place.
    window->setFramePosition(QPoint(120, 40));
    settle();
    run.clock.advance(positionPollInterval);
    settle();
    EXPECT_EQ(storedPosition(key), QPointF(120, 40));

    // Asking for the same tool again brings the open window forward instead of a second one.
    EXPECT_EQ(run.app->openToolWindow(QStringLiteral("mixer")), window);

    // Closed and opened again: a new window where the last one was left.
    window->close();
    // The close has to be dealt with before the tool is asked for again, since a request for a
    // tool that is still open returns the existing window.
    settle();
    QQuickWindow* again = run.app->openToolWindow(QStringLiteral("mixer"));
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(again));
    settle();
    EXPECT_EQ(again->framePosition(), QPoint(120, 40));
    run.reportWarnings();
}

// Each tool's window is fixed at that tool's own size.
TEST_F(RememberedPositions, EachToolWindowIsFixedAtItsToolsSize) {
    QTemporaryDir data;
    AppRun run(data.path());
    ASSERT_TRUE(run.waitForShell());
    const struct {
        const char* tool;
        QSize size;
    } rows[] = {{"tune", {520, 620}},     {"recorder", {620, 740}}, {"mixer", {640, 740}},
                {"tempo", {480, 680}},    {"reader", {620, 740}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tool);
        QQuickWindow* window = run.app->openToolWindow(QString::fromUtf8(row.tool));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        settle();
        // Equal minimum and maximum sizes are what make the window fixed; checking only one of
        // them would still allow resizing in one direction.
        EXPECT_EQ(window->minimumSize(), row.size);
        EXPECT_EQ(window->maximumSize(), row.size);
        window->close();
        settle();
    }
    run.reportWarnings();
}

// All Tools opens at its size and can be made larger: its tiles widen with the window; at the
// largest text size its smallest window still holds every tile whole across its width.
TEST_F(RememberedPositions, TheAllToolsWindowGrowsAndItsTilesWidenWithIt) {
    QTemporaryDir data;
    AppRun run(data.path());
    ASSERT_TRUE(run.waitForShell());
    QQuickWindow* window = run.app->openToolWindow(QStringLiteral("allTools"));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    settle();
    EXPECT_EQ(window->size(), QSize(620, 740)) << "it opens at its size";
    EXPECT_EQ(window->minimumSize(), QSize(620, 740));
    EXPECT_GT(window->maximumWidth(), 2000);
    EXPECT_GT(window->maximumHeight(), 2000);
    // Looked up afresh at each use, so that no pointer is held across a resize that may rebuild
    // the tiles.
    const auto tile = [&] { return visibleItem(window->contentItem(), QStringLiteral("tools.entry.mixer")); };
    ASSERT_NE(tile(), nullptr);
    const qreal narrow = tile()->width();
    window->resize(800, 790);
    settle();
    // If the resize were not honoured, the comparison of tile widths below would say nothing about
    // the tiles.
    ASSERT_EQ(window->size(), QSize(800, 790));
    ASSERT_NE(tile(), nullptr);
    // The window gained 800 - 620 = 180, and a tile has to take more than 60 of that, so a small
    // rounding difference does not pass as growth.
    EXPECT_GT(tile()->width(), narrow + 60) << "the tiles fill the wider window";
    window->grabWindow().save(testsupport::screenshotFolder(QStringLiteral("ShellScreens")) + QStringLiteral("/alltools-window-wide.png"));

    // The hardest case for the width: the narrowest window the user can make, together with the
    // largest text.
    window->resize(window->minimumSize());
    ZaveAppearance::shared()->setTextSize(ZaveTextSize::accessibility5);
    settle();
    for (const char* name : {"tools.entry.mixer", "tools.entry.practiceIdea", "yourZave.myMusic", "teacher.open"}) {
        QQuickItem* entry = visibleItem(window->contentItem(), QString::fromUtf8(name));
        ASSERT_NE(entry, nullptr) << name;
        // Scene coordinates are the window's own, so the box compares directly with 0 and the
        // window's width. Only left and right are checked, as the page may run on below.
        const QRectF box = entry->mapRectToScene(QRectF(0, 0, entry->width(), entry->height()));
        EXPECT_GE(box.left(), 0) << name;
        EXPECT_LE(box.right(), window->width()) << name << " runs past the window";
    }
    window->grabWindow().save(testsupport::screenshotFolder(QStringLiteral("ShellScreens")) + QStringLiteral("/alltools-window-smallest-largest.png"));
    // The appearance object is shared by the whole process, so the size is put back for the tests
    // that follow.
    ZaveAppearance::shared()->setTextSize(zavetextsize::standard);
    settle();
    run.reportWarnings();
}

TEST_F(RememberedPositions, TheMixerWindowShowsTheMixerAloneAndItsKitsOpenInFront) {
    QTemporaryDir data;
    AppRun run(data.path());
    ASSERT_TRUE(run.waitForShell());
    QQuickWindow* window = run.app->openToolWindow(QStringLiteral("mixer"));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    settle();
    const auto find = [&](const char* name) { return visibleItem(window->contentItem(), QString::fromUtf8(name)); };
    EXPECT_EQ(find("sheetTransportRail"), nullptr) << "the mixer alone, no transport rail above it";
    ASSERT_NE(find("tool.close"), nullptr);
    EXPECT_EQ(QQmlProperty::read(find("tool.close.label"), QStringLiteral("text")).toString(), QStringLiteral("Close"));
    ASSERT_NE(find("mixerView"), nullptr);

    // "Drum sounds & kits" opens its sheet on the main window, brought in front of the mixer.
    window->requestActivate();
    settle();
    QQuickItem* panel = find("mixer.soundRhythm");
    ASSERT_NE(panel, nullptr);
    // Searched for inside the panel, because the name says nothing about which panel a header
    // belongs to.
    QQuickItem* header = visibleItem(panel, QStringLiteral("disclosureHeader"));
    ASSERT_NE(header, nullptr);
    AppRun::scrollIntoView(header);
    testsupport::click(*window, header);
    settle();
    QQuickItem* kits = find("mixer.jump.handoff");
    ASSERT_NE(kits, nullptr);
    // The key sits below the window's fold; its press is what a click gives.
    QMetaObject::invokeMethod(kits, "clicked");
    settle();
    EXPECT_EQ(run.session().presentedTool(), ZaveTool::handoff);
    EXPECT_EQ(QGuiApplication::focusWindow(), run.window()) << "the sheet is not left behind the mixer";
    EXPECT_EQ(run.text(QStringLiteral("tool.title")), QStringLiteral("Batterlo handoff"));
    run.session().setPresentedTool(std::nullopt);
    window->close();
    settle();
    run.reportWarnings();
}

// The app on a real screen size, in a process of its own (the screen is fixed at start): this
// runs the test binary again on a 1440 × 900 and a 1920 × 1080 screen.
TEST(WindowPlacement, OnLaptopAndDesktopScreensEveryWindowStaysUsable) {
    // The child process inherits this variable, so a run already on a given screen does not start
    // further processes.
    if (qEnvironmentVariableIsSet("VELTRANE_TEST_SCREEN"))
        GTEST_SKIP() << "this is the run on one screen";
    for (const QSize screen : {QSize(1440, 900), QSize(1920, 1080)}) {
        SCOPED_TRACE(screen.width());
        QTemporaryDir dir;
        QFile config(dir.filePath(QStringLiteral("screens.json")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": %1, "height": %2,
            "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                         .arg(screen.width())
                         .arg(screen.height())
                         .toUtf8());
        // Closing flushes the file; the child reads it as it starts and could otherwise find it
        // empty.
        config.close();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Qt picks its platform and reads the screens while the application object is constructed,
        // so they are passed through the environment and not set from inside the test.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config.fileName());
        env.insert(QStringLiteral("VELTRANE_TEST_SCREEN"), QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=WindowsOnOneScreen.*")});
        ASSERT_TRUE(child.waitForFinished(180000));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // The exit code alone is not enough: a skipped test, or a filter that matches nothing,
        // also ends with 0 but reports 0 tests passed. The count is part of the text, so a second
        // test in WindowsOnOneScreen would need it changed.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    }
}

TEST(WindowsOnOneScreen, ToolWindowsOpenBesideOrBelowTheMenusNeverStackedOrOffScreen) {
    const QString screenName = qEnvironmentVariable("VELTRANE_TEST_SCREEN");
    if (screenName.isEmpty())
        GTEST_SKIP() << "runs in a process of its own on a given screen";
    // This test has no fixture, so it sets up the settings itself and clears them at its end.
    useTemporarySettings();
    QSettings().clear();
    QTemporaryDir data;
    AppRun run(data.path());
    ASSERT_TRUE(run.waitForShell());
    settle();
    QQuickWindow* main = run.window();
    const QRect screen = main->screen()->availableGeometry();
    // Proves that the child got the screen it was asked for; on another size the checks below
    // would pass or fail for the wrong reason.
    ASSERT_EQ(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()), screenName);
    ASSERT_TRUE(run.session().openToolWindow);

    // The main window: on screen with its title bar, and free to fill the screen.
    const QRect mainFrame = main->frameGeometry();
    EXPECT_TRUE(screen.contains(mainFrame)) << mainFrame.x() << "," << mainFrame.y();
    EXPECT_GE(main->maximumWidth(), screen.width()) << "maximising fills the screen";

    QList<QQuickWindow*> tools;
    // The mixer comes first because the check for wide screens below reads it as tools[0].
    for (const char* tool : {"mixer", "allTools", "tune"}) {
        QQuickWindow* window = run.app->openToolWindow(QString::fromUtf8(tool));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        settle();
        tools.append(window);
    }
    QQuickItem* bar = run.item(QStringLiteral("menuBar"));
    ASSERT_NE(bar, nullptr);
    // The strip to keep clear runs from the top of the frame through the title bar, which is the
    // distance from frame top to content top, and on through the menu bar.
    const QRectF menus(mainFrame.left(), mainFrame.top(), mainFrame.width(),
                       main->geometry().top() - mainFrame.top() + bar->height());
    for (int i = 0; i < tools.size(); ++i) {
        const QRect frame = tools[i]->frameGeometry();
        SCOPED_TRACE(tools[i]->title().toStdString());
        EXPECT_TRUE(screen.contains(frame)) << "never off screen";
        EXPECT_FALSE(QRectF(frame).intersects(menus)) << "never over the main window's menu bar";
        // Comparing with the earlier windows alone covers each pair once. Overlap is allowed; only
        // an identical corner, which would hide a window's title bar behind another's, is not.
        for (int j = 0; j < i; ++j)
            EXPECT_NE(frame.topLeft(), tools[j]->frameGeometry().topLeft()) << "never stacked on another";
    }
    if (screen.width() >= 1920) {
        EXPECT_FALSE(tools[0]->frameGeometry().intersects(mainFrame)) << "the mixer fits beside the main window";
    }
    EXPECT_EQ(main->frameGeometry(), mainFrame) << "the main window is not pushed aside";

    // What the screen looks like, windows drawn where they are, the main window at the back.
    QImage picture(screen.size(), QImage::Format_RGB32);
    picture.fill(QColor(60, 64, 72));
    QPainter painter(&picture);
    // The list order is the painting order: the main window goes first so that the tools are drawn
    // over it.
    for (QQuickWindow* window : QList<QQuickWindow*>{main} + tools) {
        // grabWindow returns the content without the frame, so the image goes at the content's
        // position and the frame is outlined separately. Subtracting the screen's corner turns
        // desktop positions into picture positions.
        painter.drawImage(window->geometry().topLeft() - screen.topLeft(), window->grabWindow());
        painter.setPen(QPen(Qt::yellow, 2));
        painter.drawRect(window->frameGeometry().translated(-screen.topLeft()));
    }
    // The painter has to let go of the image before it is written out.
    painter.end();
    const QString dir = testsupport::screenshotFolder(QStringLiteral("ShellScreens"));
    EXPECT_TRUE(testsupport::writePng(picture, dir + QStringLiteral("/windows-") + screenName + QStringLiteral(".png")));

    // The main window maximises to the whole screen.
    main->showMaximized();
    settle();
    EXPECT_EQ(main->frameGeometry().width(), screen.width());
    run.reportWarnings();
    QSettings().clear();
}

} // namespace
