// Tool screens as they open in their windows: nothing lies over anything else. A screen made
// before its window had given it a width wrapped its texts at a few letters a line, and a
// layout kept the rows it measured then: the transport's "First measure" picker sat under
// "Last measure", and the recorder's caption ran over its source buttons.

#include "support/DrawnText.h"
#include "support/TestSupport.h"

#include "AppFixture.h"

#include <QSettings>

namespace {

using namespace shelltest;

QRectF sceneRect(const QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

std::string describe(const QRectF& r) {
    return QStringLiteral("(%1, %2 %3×%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

class ToolScreenLayout : public ::testing::TestWithParam<ZaveTextSize> {
protected:
    void SetUp() override {
        useTemporarySettings();
        QSettings().clear();
        ZaveAppearance::shared()->setTextSize(GetParam());
        run = std::make_unique<AppRun>(data.path());
        ASSERT_TRUE(run->waitForShell());
        ASSERT_TRUE(run->session().openToolWindow) << "the main window is on screen";
    }
    void TearDown() override {
        run.reset();
        ZaveAppearance::shared()->setTextSize(zavetextsize::standard);
    }
    QQuickWindow* open(const char* tool) {
        QQuickWindow* window = run->app->openToolWindow(QString::fromUtf8(tool));
        EXPECT_NE(window, nullptr) << tool;
        if (window) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
            polish(window);
        }
        return window;
    }
    // The transport has no window of its own: a student reaches it through All Tools' tile.
    QQuickWindow* openTransportFromAllTools() {
        QQuickWindow* window = open("allTools");
        QQuickItem* tile = window ? find(window, "tools.entry.transport") : nullptr;
        EXPECT_NE(tile, nullptr) << "the transport's tile";
        if (!tile)
            return nullptr;
        AppRun::scrollIntoView(tile);
        testsupport::click(*window, tile);
        polish(window);
        return window;
    }
    static void polish(QQuickWindow* window) {
        settle();
        window->grabWindow();
        settle();
    }
    static QQuickItem* find(QQuickWindow* window, const char* name) {
        return visibleItem(window->contentItem(), QString::fromUtf8(name));
    }
    // The item lies inside the row that placed it.
    static void expectInsideItsRow(const QQuickItem* item) {
        const QRectF row = sceneRect(item->parentItem()).adjusted(-0.5, -0.5, 0.5, 0.5);
        EXPECT_TRUE(row.contains(sceneRect(item))) << item->objectName().toStdString() << " at "
                                                   << describe(sceneRect(item)) << " outside its row at "
                                                   << describe(row);
    }

    QTemporaryDir data;
    std::unique_ptr<AppRun> run;
};

TEST_P(ToolScreenLayout, TheTransportsMeasurePickersEachStayInTheirOwnRow) {
    const auto& measures = run->session().timeline().measures;
    ASSERT_GE(measures.size(), 2u);
    run->session().setLoop(measures.front().id, measures.back().id);
    QQuickWindow* window = openTransportFromAllTools();
    ASSERT_NE(window, nullptr);
    QQuickItem* first = find(window, "transport.firstMeasure");
    QQuickItem* last = find(window, "transport.lastMeasure");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_FALSE(sceneRect(first).intersects(sceneRect(last)))
        << describe(sceneRect(first)) << " over " << describe(sceneRect(last));
    expectInsideItsRow(first);
    expectInsideItsRow(last);
    EXPECT_LT(sceneRect(first).bottom(), sceneRect(last->parentItem()).top() + 0.5) << "the first row ends above the last";
    run->reportWarnings();
}

// In All Tools' own window, narrower than the main one, the bar of a tool opened from it keeps
// its back key's "All Tools" whole (at the largest size on two lines), the title and Close too,
// each inside the bar.
TEST_P(ToolScreenLayout, TheBarKeepsItsBackKeyTitleAndCloseWholeInANarrowWindow) {
    QQuickWindow* window = openTransportFromAllTools();
    ASSERT_NE(window, nullptr);
    QQuickItem* bar = find(window, "tool.bar");
    ASSERT_NE(bar, nullptr);
    QQuickItem* back = find(window, "tool.back");
    ASSERT_NE(back, nullptr) << "the transport opened from All Tools has a way back";
    QQuickItem* label = find(window, "tool.back.label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->property("text").toString(), QStringLiteral("All Tools"));
    EXPECT_EQ(testsupport::textsCutShort(*window, bar), QStringList());
    for (const char* name : {"tool.back", "tool.title", "tool.close"}) {
        QQuickItem* part = find(window, name);
        ASSERT_NE(part, nullptr) << name;
        expectInsideItsRow(part);
    }
    EXPECT_FALSE(sceneRect(back).intersects(sceneRect(find(window, "tool.title")))) << "the back key runs under the title";
    run->reportWarnings();
}

TEST_P(ToolScreenLayout, TheRecordersCaptionStaysBelowItsSourceButtons) {
    QQuickWindow* window = open("recorder");
    ASSERT_NE(window, nullptr);
    QQuickItem* caption = find(window, "capture.sourceExplanation");
    ASSERT_NE(caption, nullptr);
    ASSERT_FALSE(caption->property("text").toString().isEmpty());
    for (const char* name : {"capture.source.microphone", "capture.source.appAudio"}) {
        QQuickItem* button = find(window, name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(sceneRect(button).intersects(sceneRect(caption)))
            << name << " at " << describe(sceneRect(button)) << ", the caption at "
            << describe(sceneRect(caption));
        expectInsideItsRow(button);
    }
    run->reportWarnings();
}

INSTANTIATE_TEST_SUITE_P(TextSizes, ToolScreenLayout,
                         ::testing::Values(zavetextsize::standard, ZaveTextSize::accessibility5),
                         [](const auto& info) { return std::string(zavetextsize::name(info.param).toUtf8().constData()); });

} // namespace
