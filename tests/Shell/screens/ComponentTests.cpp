// The shell's components on their own: the home entry tile and the page title.

#include "AppFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QQmlProperty>
#include <QSettings>

namespace {

// The component tests build a small QML scene from text, find items in it by name and check
// visibility, height or line count for a given symbol, text size or window height. tileScene makes
// the tile's scene, whose root counts clicks in "taps" so that a test can see one arrive. Theme
// and text size live in one shared appearance object, so the Components fixture resets them around
// each test. The two tests after the fixture's need no scene: they cover the PNG writer and the
// choice of the folder that screenshots go to.
QString tileScene(const char* symbol) {
    return QStringLiteral(R"(
import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.ShellScreens
ColumnLayout {
    property int taps: 0
    width: 360
    ZaveSleeveAction {
        title: "Start a practice run"
        subtitle: "Timer, goal and notes"
        number: "No. 1"
        color: ZaveStyle.gold
        symbol: "%1"
        onClicked: parent.taps += 1
    }
})").arg(QString::fromUtf8(symbol));
}

class Components : public ::testing::Test {
protected:
    // Reset runs on both sides of a test: before it, against whatever an earlier suite left in the
    // shared appearance, and after it, so that a large text size does not leak into the next one.
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        // The settings are switched before the setters run, because the text size is also kept in
        // the settings.
        shelltest::useTemporarySettings();
        ZaveAppearance::shared()->setSelectedTheme(ZaveConsoleTheme::original);
        ZaveAppearance::shared()->setTextSize(zavetextsize::standard);
    }
};

TEST_F(Components, ASleeveTileNamedCircleDrawsTheRecordMark) {
    for (const char* symbol : {"circle", "metronome"}) {
        SCOPED_TRACE(symbol);
        testsupport::QmlScene scene(tileScene(symbol), QSize(360, 100));
        // The tile's name is built from its symbol, for example "practice.entry.circle", so a new
        // symbol in the list changes what is searched for as well.
        const QString id = QStringLiteral("practice.entry.") + QString::fromUtf8(symbol);
        QQuickItem* tile = scene.find(id);
        ASSERT_NE(tile, nullptr);
        // Wrapped in a QByteArray to compare the characters; comparing the two pointers would test
        // addresses.
        const bool circle = QByteArray(symbol) == "circle";
        EXPECT_EQ(scene.find(QStringLiteral("recordMark"), tile)->isVisible(), circle);
        EXPECT_EQ(scene.find(QStringLiteral("symbol"), tile)->isVisible(), !circle);
        EXPECT_GE(tile->height(), 64);
        testsupport::click(scene.window(), tile);
        // The count is 1 in both passes because each pass builds a scene of its own.
        EXPECT_EQ(scene.root()->property("taps").toInt(), 1);
    }
}

TEST_F(Components, AtAccessibilitySizesTheTileKeepsOnlyItsText) {
    // The pairs bracket the change of layout: xxxLarge still shows the badge and number,
    // accessibility1 drops them.
    for (const auto& [size, large] : {std::pair{zavetextsize::standard, false},
                                      std::pair{ZaveTextSize::xxxLarge, false},
                                      std::pair{ZaveTextSize::accessibility1, true}}) {
        SCOPED_TRACE(zavetextsize::name(size).toStdString());
        // Set before the scene is built, so the tile is laid out at this size from the start.
        ZaveAppearance::shared()->setTextSize(size);
        testsupport::QmlScene scene(tileScene("mic"), QSize(360, 160));
        EXPECT_EQ(scene.find(QStringLiteral("badge"))->isVisible(), !large);
        EXPECT_EQ(scene.find(QStringLiteral("numberColumn"))->isVisible(), !large);
        // Compares two booleans: at ordinary sizes the limit must be 2 lines or fewer, at
        // accessibility sizes more than 2.
        EXPECT_EQ(QQmlProperty::read(scene.find(QStringLiteral("title")), QStringLiteral("maximumLineCount")).toInt() > 2,
                  large);
    }
}

TEST_F(Components, APageTitleStepsAsideInAShortWindow) {
    const QString qml = QStringLiteral(R"(
import QtQuick
import QtQuick.Layouts
import Veltrane.Style
ColumnLayout {
    ZavePageTitle { title: "My Music"; Layout.fillWidth: true }
    Rectangle { implicitHeight: 10; Layout.fillWidth: true }
})");
    // The title is there at 700 and gone at 360; the exact height of the switch is left open
    // between them.
    for (const auto& [height, shown] : {std::pair{700, true}, std::pair{360, false}}) {
        SCOPED_TRACE(height);
        testsupport::QmlScene scene(qml, QSize(400, height));
        QQuickItem* title = scene.find(QStringLiteral("heading.My Music"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->isVisible(), shown);
        if (!shown) {
            // The 10 is the rectangle's own height. A title that was only transparent would still
            // add its height to the layout.
            EXPECT_EQ(scene.root()->implicitHeight(), 10) << "it takes no space";
        }
    }
}

TEST_F(Components, ALongPageTitleShrinksThenTruncatesOnOneLine) {
    testsupport::QmlScene scene(QStringLiteral(R"(
import QtQuick
import Veltrane.Style
ZavePageTitle { width: 120; title: "A page title far too long to fit in the width it is given" }
)"), QSize(400, 700));
    // The title is the root here, with its own width of 120, so the 400 wide window does not give
    // it more room.
    QQuickItem* title = scene.root();
    EXPECT_EQ(QQmlProperty::read(title, QStringLiteral("lineCount")).toInt(), 1);
    EXPECT_TRUE(QQmlProperty::read(title, QStringLiteral("truncated")).toBool());
}

// The screenshots' writer: what it writes reads back pixel for pixel, opaque or not.
TEST(ScreenshotFile, ReadsBackPixelForPixel) {
    QTemporaryDir dir;
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
        SCOPED_TRACE(int(format));
        QImage image(37, 23, format);
        // Each channel varies by position, so swapped channels or shifted rows show up. Alpha
        // falls from 255 at x = 0 to 147 at x = 36, never reaching zero; blue wraps, as 36 * 22 =
        // 792 gives 24.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixelColor(x, y, QColor(x * 7 % 256, y * 11 % 256, (x * y) % 256, 255 - x * 3));
        // Both passes use one path, so the second one also has to replace an existing file.
        const QString path = dir.filePath(QStringLiteral("shot.png"));
        ASSERT_TRUE(testsupport::writePng(image, path));
        QImage back(path);
        ASSERT_FALSE(back.isNull());
        // Checked before the conversion below, which gives both images an alpha channel and would
        // hide a lost or added one.
        EXPECT_EQ(back.hasAlphaChannel(), image.hasAlphaChannel());
        // Images of different formats do not compare equal, so both are brought to ARGB32 first.
        EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), image.convertToFormat(QImage::Format_ARGB32));
    }
    // A null image has nothing to write and must be reported as a failure.
    EXPECT_FALSE(testsupport::writePng(QImage(), dir.filePath(QStringLiteral("none.png"))));
}

// Two runs of one test executable at once: the second writes its screenshots beside the first's.
TEST(ScreenshotFolder, ARunBesideAnotherWritesToAFolderOfItsOwn) {
    // Names of their own each time the test repeats: a run keeps its folder once taken, and
    // this test removes the folders it made.
    static int repeat = 0;
    const QString round = QString::number(++repeat);
    const QString root = QStringLiteral(VELTRANE_BINARY_DIR "/screenshots/");
    const QString alone = testsupport::screenshotFolder(QStringLiteral("FolderCheck-alone") + round);
    EXPECT_EQ(alone, root + QStringLiteral("FolderCheck-alone") + round);
    EXPECT_EQ(testsupport::screenshotFolder(QStringLiteral("FolderCheck-alone") + round), alone)
        << "the same folder for the whole run";
    {
        // Holding the lock here plays the part of the other run. The lock file sits next to the
        // folders, with a leading dot, as in ".FolderCheck-busy1.lock"; the first folder request
        // above has already created the root it needs.
        QLockFile otherRun(root + QStringLiteral(".FolderCheck-busy") + round + QStringLiteral(".lock"));
        ASSERT_TRUE(otherRun.tryLock(0));
        const QString beside = testsupport::screenshotFolder(QStringLiteral("FolderCheck-busy") + round);
        // The process id sets the second run apart: with id 4242 in round 1 the folder is
        // "FolderCheck-busy1.4242".
        EXPECT_EQ(beside, root + QStringLiteral("FolderCheck-busy") + round + QLatin1Char('.')
                              + QString::number(QCoreApplication::applicationPid()));
        EXPECT_TRUE(QFileInfo(beside).isDir());
        QDir(beside).removeRecursively();
    }
    EXPECT_TRUE(QFileInfo(alone).isDir());
    QDir(alone).removeRecursively();
}

} // namespace
