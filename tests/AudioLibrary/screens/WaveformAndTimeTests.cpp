// The waveform plot and the time field: bars, selection and play head drawn where the plot
// time says, taps reported as plot times at the edges too, the missing-cache text, and the
// time field's locale text, unclamped typing, slider and keyboard-close button.

#include "support/QmlTestSupport.h"
#include "support/ScreenTest.h"
#include "support/TestSupport.h"

#include "Style/StyleTestSupport.h"
#include "Veltrane/AudioLibrary/screens/ZaveWaveformCanvas.h"
#include "Veltrane/Style/ZaveAppearance.h"

#include <QLocale>
#include <QPainter>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Tests the waveform plot at two levels and the time field in a scene. The canvas's drawing
// function paints into a plain image, where bars, selection and play head are found by counting
// coloured pixels, with no window involved. The plot and the time field are then built from QML
// snippets, clicked and typed into, and their results read from properties of the snippet's root,
// which holds the value and takes the edits. The static QML plugins have to be imported here for
// those snippets to find their modules.
Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_AudioLibraryScreensPlugin)

namespace {

// Ten seconds at 100 Hz with one peak per second.
ZaveWaveform tenPeaks(std::vector<float> peaks) {
    ZaveWaveform w;
    w.assetID = QUuid::createUuid();
    // A thousand frames at 100 Hz last ten seconds, so ten peaks give one second each. An empty
    // list makes a waveform that exists but has no peaks, which the plot treats differently from
    // having no waveform.
    w.info = {100, 1000, 1};
    w.peaks = std::move(peaks);
    return w;
}

// Pure green and pure red on black keep the two apart by channel: bars are looked for in green
// alone, selection and play head in red alone.
const QColor barColour(0, 255, 0);
const QColor markColour(255, 0, 0);

// At the usual width of 100 a ten-second layout has 10 pixels to the second, so expected columns
// can be read straight off the times.
QImage drawn(const std::optional<ZaveWaveform>& w, const ZaveWaveformCanvas::Layout& layout, QSize size = {100, 64}) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    ZaveWaveformCanvas::draw(painter, QSizeF(size), w, layout, barColour, markColour);
    return image;
}

// The rows of column x that carry the bar colour.
int barRows(const QImage& image, int x) {
    // The threshold of 200 counts only rows painted at nearly full green, so a faintly covered
    // edge row is left out.
    int rows = 0;
    for (int y = 0; y < image.height(); ++y)
        rows += QColor(image.pixel(x, y)).green() > 200 ? 1 : 0;
    return rows;
}

// Columns holding any bar pixel.
std::vector<int> barColumns(const QImage& image) {
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x)
        if (barRows(image, x) > 0)
            columns.push_back(x);
    return columns;
}

TEST(WaveformDrawing, BarsSitAtTheirPlotTime) {
    // A layout begins with the seconds shown across the width and ends with the time at the left
    // edge. The source end takes in the peak that starts exactly there, so an end of 3.0 still
    // draws second 3 at x = 30. In the zoomed row 100 pixels cover 2 s: seconds 5 and 6 fall at 0
    // and 50, and second 7 would be at 100, just outside the image.
    struct Case {
        const char* name;
        ZaveWaveformCanvas::Layout layout;
        std::vector<int> columns;
    } cases[] = {
        {"whole file", {10, 0, {}, 0, {}, {}, 0}, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
        // Source second 4 onwards, moved to plot time 2: second 4 lands at x = 20.
        {"source start and offset", {10, 4, {}, 2, {}, {}, 0}, {20, 30, 40, 50, 60, 70}},
        {"source end", {10, 0, 3.0, 0, {}, {}, 0}, {0, 10, 20, 30}},
        // Zoomed to seconds 5…7 over the full width: bars every 50 points.
        {"zoomed", {2, 0, {}, 0, {}, {}, 5}, {0, 50}},
    };
    for (const Case& c : cases) {
        const QImage image = drawn(tenPeaks(std::vector<float>(10, 0.5f)), c.layout);
        EXPECT_EQ(barColumns(image), c.columns) << c.name;
    }
}

TEST(WaveformDrawing, PeakHeightsAndEmptyForms) {
    const ZaveWaveformCanvas::Layout whole{10, 0, {}, 0, {}, {}, 0};
    // The image is 100 high so that rows read as per cent: a peak of 1 covers 92 rows and a peak
    // of 0.5 covers 46, give or take one for rounding.
    const QImage image = drawn(tenPeaks({0, 1, 0.5f, 0, 0, 0, 0, 0, 0, 0}), whole, {100, 100});
    EXPECT_EQ(barRows(image, 0), 1) << "a silent peak still leaves a mark";
    EXPECT_NEAR(barRows(image, 10), 92, 1) << "a full peak spans 92 % of the height";
    EXPECT_NEAR(barRows(image, 20), 46, 1);

    // No peaks, no waveform and no duration must each draw nothing. With a duration of 0 there is
    // no scale to place bars by, even though the peaks are there.
    EXPECT_TRUE(barColumns(drawn(tenPeaks({}), whole)).empty());
    EXPECT_TRUE(barColumns(drawn(std::nullopt, whole)).empty());
    ZaveWaveformCanvas::Layout none = whole;
    none.duration = 0;
    EXPECT_TRUE(barColumns(drawn(tenPeaks(std::vector<float>(10, 1)), none)).empty());
}

TEST(WaveformDrawing, SelectionAndPlayHead) {
    ZaveWaveformCanvas::Layout layout{10, 0, {}, 5, std::pair(2.0, 4.0), 7.0, 1};
    // There is no waveform here: selection and play head are drawn without one. Both are placed
    // from the left edge at 1 s, so 2 s gives (2 - 1) x 10 = 10 and 7 s gives 60, and the offset
    // of 5 shifts neither.
    const QImage image = drawn(std::nullopt, layout);
    // Selection 2…4 s with the left edge at 1 s: x 10…30, faint; the offset does not move it.
    const QColor inside(image.pixel(15, 32));
    // The selection is the mark colour laid on thinly: visible over black, but far from the full
    // 255 of the play head.
    EXPECT_GT(inside.red(), 20);
    EXPECT_LT(inside.red(), 60);
    EXPECT_EQ(QColor(image.pixel(5, 32)).red(), 0);
    EXPECT_EQ(QColor(image.pixel(35, 32)).red(), 0);
    // Play head at 7 s: its left edge at x = 60, two points wide, full colour.
    EXPECT_EQ(QColor(image.pixel(60, 10)).red(), 255);
    EXPECT_EQ(QColor(image.pixel(61, 10)).red(), 255);
    EXPECT_EQ(QColor(image.pixel(59, 10)).red(), 0);
    EXPECT_EQ(QColor(image.pixel(62, 10)).red(), 0);
}

// Shows a QML snippet and works it by mouse and keys. Each call of show replaces the scene, so
// item pointers from before it must not be used afterwards.
class PlotScene : public testsupport::ScreenTest<::testing::Test> {
protected:
    // The default locale belongs to the whole process, so it is put back to C for the tests that
    // follow. The scene goes first, so that no item is alive when the locale changes.
    ~PlotScene() override {
        scene.reset();
        QLocale::setDefault(QLocale::c());
    }
    void show(const QString& qml, QSize size = QSize(400, 300)) {
        // The imports are put in front of every snippet, so a snippet starts at its root item. On
        // a failure the scene's warnings give the reason, such as a type that was not found.
        scene = std::make_unique<testsupport::QmlScene>(
            QStringLiteral("import QtQuick\nimport Veltrane.AudioLibraryScreens\n") + qml, size);
        ASSERT_NE(scene->root(), nullptr) << scene->warnings().join(QLatin1Char('\n')).toStdString();
        scene->settle();
    }
    void clickAt(const QString& name, QPointF local) {
        QQuickItem* target = scene->find(name);
        ASSERT_NE(target, nullptr);
        // The point is given in the item's own coordinates and mapped to the window, then rounded
        // to whole pixels.
        const QPoint p = target->mapToScene(local).toPoint();
        QTest::mouseClick(&scene->window(), Qt::LeftButton, Qt::NoModifier, p);
        scene->settle();
    }
    void typeInto(const QString& name, const QString& text) {
        QQuickItem* field = scene->find(name);
        ASSERT_NE(field, nullptr);
        testsupport::click(scene->window(), field);
        // Selecting everything first makes the typed text replace the old; Return then commits it.
        QTest::keyClick(&scene->window(), Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : text)
            QTest::keyClick(&scene->window(), c.toLatin1());
        QTest::keyClick(&scene->window(), Qt::Key_Return);
        scene->settle();
    }
    double rootValue(const char* name) const { return scene->root()->property(name).toDouble(); }
};

TEST_F(PlotScene, TapsReportPlotTimesAcrossTheStrip) {
    show(QStringLiteral(R"(Item {
        property real tapped: -1
        property real taps: 0
        property real duration: 8
        ZaveWaveformPlot {
            objectName: "plot"
            x: 0; y: 0; width: 400
            duration: parent.duration
            displayStart: 3
            selectTime: function (t) { parent.tapped = t; parent.taps += 1 }
        }
        ZaveWaveformPlot { objectName: "still"; y: 100; width: 400; duration: 8 }
    })"));
    // A tap at x means displayStart + x / width x duration: 200 of 400 at 8 s gives 3 + 4 = 7, and
    // the last pixel 399 gives 10.98. With a duration of 0 any tap gives the left edge, 3.
    struct Case {
        double x;
        double duration;
        double expected;
    } cases[] = {{0, 8, 3}, {399, 8, 3 + 399.0 / 400 * 8}, {200, 8, 7}, {100, 0, 3}};
    for (const Case& c : cases) {
        scene->root()->setProperty("duration", c.duration);
        scene->settle();
        clickAt(QStringLiteral("plot"), {c.x, 32});
        EXPECT_NEAR(rootValue("tapped"), c.expected, 0.01) << c.x << " at duration " << c.duration;
    }
    // One call for each of the four taps: the count would show a tap that was reported twice,
    // which the time alone cannot.
    EXPECT_EQ(rootValue("taps"), 4);
    clickAt(QStringLiteral("still"), {200, 32});
    EXPECT_EQ(rootValue("taps"), 4) << "a plot without selectTime ignores taps";

    QQuickItem* plot = scene->find(QStringLiteral("plot"));
    scene->root()->setProperty("duration", 187);
    scene->settle();
    // The search is limited to the first plot because the other one holds an item of the same
    // name.
    EXPECT_TRUE(scene->find(QStringLiteral("waveformNotCached"), plot)->isVisible());
}

TEST_F(PlotScene, TheMissingCacheTextShowsOnlyWithoutAWaveform) {
    // The cache property starts out undefined, which the plot takes as no waveform. The 187 s are
    // spoken as 3:07, three minutes and seven seconds.
    show(QStringLiteral(R"(Item {
        property var cache
        ZaveWaveformPlot { objectName: "plot"; width: 300; duration: 187; waveform: parent.cache }
    })"));
    QQuickItem* plot = scene->find(QStringLiteral("plot"));
    QQuickItem* text = scene->find(QStringLiteral("waveformNotCached"), plot);
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(scene->find(QStringLiteral("waveformCanvas"), plot)->property("accessibleLabel").toString(),
              QStringLiteral("Audio waveform, 3:07"));
    scene->root()->setProperty("cache", QVariant::fromValue(tenPeaks({})));
    scene->settle();
    EXPECT_FALSE(text->isVisible()) << "empty peaks are a cached waveform";
    // The snippet sets no height, so 64 is the plot's own.
    EXPECT_EQ(plot->height(), 64);
}

TEST_F(PlotScene, TheTimeFieldShowsThreeDigitsInTheUsersLocale) {
    // The typed text is read in the same locale it is shown in, so the German row needs a comma
    // both ways. Text that is no number leaves the value at 1 and the field goes back to 1.000.
    struct Case {
        QLocale locale;
        const char* typed;
        double value;
        const char* shown;
    } cases[] = {
        {QLocale::c(), "12.5", 12.5, "12.500"},
        {QLocale(QLocale::German, QLocale::Germany), "12,5", 12.5, "12,500"},
        // Typing is not clamped to the slider's range.
        {QLocale::c(), "99", 99, "99.000"},
        {QLocale::c(), "nonsense", 1, "1.000"},
    };
    for (const Case& c : cases) {
        // Set before the scene is built, so the field is created under the locale of its row.
        QLocale::setDefault(c.locale);
        show(QStringLiteral(R"(Item {
            property real seconds: 1
            ZaveAudioTimeField {
                objectName: "start"; width: 380
                title: "Start"; value: parent.seconds; from: 0; to: 10; showSlider: true
                onValueEdited: function (v) { parent.seconds = v }
            }
        })"));
        typeInto(QStringLiteral("start.field"), QString::fromUtf8(c.typed));
        EXPECT_DOUBLE_EQ(rootValue("seconds"), c.value) << c.typed;
        EXPECT_EQ(scene->find(QStringLiteral("start.field"))->property("text").toString(), QString::fromUtf8(c.shown));
    }
}

TEST_F(PlotScene, SliderKeyboardButtonAndLayout) {
    show(QStringLiteral(R"(Item {
        property real seconds: 2
        property real upper: 10
        ZaveAudioTimeField {
            objectName: "end"; width: 380
            title: "End"; value: parent.seconds; from: 0; to: parent.upper; showSlider: true
            onValueEdited: function (v) { parent.seconds = v }
        }
        ZaveAudioTimeField { objectName: "plain"; y: 200; width: 380; title: "Plain"; value: 1; from: 0; to: 5 }
    })"));
    QQuickItem* slider = scene->find(QStringLiteral("end.slider"));
    EXPECT_TRUE(slider->isVisible());
    EXPECT_FALSE(scene->find(QStringLiteral("plain.slider"))->isVisible()) << "no slider unless asked";
    // The slider moves by keys within its range.
    slider->forceActiveFocus();
    QTest::keyClick(&scene->window(), Qt::Key_Right);
    scene->settle();
    // A key press moves the slider by a tenth of a second.
    EXPECT_NEAR(rootValue("seconds"), 2.1, 1e-9);
    // From 9.95 one step would reach 10.05, so the first press stops at 10 and the second has to
    // stay there.
    scene->root()->setProperty("seconds", 9.95);
    scene->settle();
    QTest::keyClick(&scene->window(), Qt::Key_Right);
    QTest::keyClick(&scene->window(), Qt::Key_Right);
    scene->settle();
    EXPECT_DOUBLE_EQ(rootValue("seconds"), 10.0) << "the slider stops at its range";
    // From and to are now both 0, which leaves the slider no range. The value stays at 10, outside
    // these bounds.
    scene->root()->setProperty("upper", 0.0);
    scene->settle();
    EXPECT_FALSE(slider->isVisible()) << "equal bounds hide the slider";

    // "Done typing" shows only while the field has focus and leaves the value as it was.
    QQuickItem* done = scene->tryFind(QStringLiteral("audio.time.keyboardDone"));
    ASSERT_NE(done, nullptr);
    EXPECT_FALSE(done->isVisible());
    QQuickItem* field = scene->find(QStringLiteral("end.field"));
    testsupport::click(scene->window(), field);
    scene->settle();
    EXPECT_TRUE(done->isVisible());
    testsupport::click(scene->window(), done);
    scene->settle();
    EXPECT_FALSE(field->hasActiveFocus());
    EXPECT_FALSE(done->isVisible());
    // The bounds are still 0 to 0 at this point, so this also shows that closing the keyboard does
    // not pull the value into the range.
    EXPECT_DOUBLE_EQ(rootValue("seconds"), 10.0);
}

TEST_F(PlotScene, TheEntryRowStacksAtTheLargestTextSizes) {
    struct Case {
        ZaveTextSize size;
        bool stacked;
    } cases[] = {{zavetextsize::standard, false}, {ZaveTextSize::accessibility5, true}};
    for (const Case& c : cases) {
        // The text size is set on the shared appearance before the snippet is built, so the row is
        // laid out at that size from the start.
        ZaveAppearance::shared()->setTextSize(c.size);
        show(QStringLiteral(R"(ZaveAudioTimeField { objectName: "start"; width: 380; title: "Start"; value: 3 })"));
        QQuickItem* field = scene->find(QStringLiteral("start.field"));
        // Beside its title the field sits near the top of the row; stacked, it is pushed down
        // below the title, so a y above 10 tells the two layouts apart.
        EXPECT_EQ(field->y() > 10, c.stacked) << "field at " << field->y();
    }
}

} // namespace
