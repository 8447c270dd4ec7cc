// The chart reader tool driven by objectName as a student would: the library (import through
// the picker, resume, remove and restore), the reader (page moves and the page jump, reading
// modes, zoom, appearances, auto-scroll on the virtual clock, the password prompt, a failed
// opening and its retry, full screen) and the page-to-bar links editor following playback.
// Screenshots of the reader in each appearance and theme, at standard and largest text.

#include "support/QmlTestSupport.h"
#include "support/ScreenTest.h"
#include "support/TestSupport.h"

#include "ChartPdfs.h"
#include "Common/UuidText.h"
#include "Session/SessionFixture.h"
#include "Style/EveryLook.h"
#include "Style/StyleTestSupport.h"
#include "Veltrane/Charts/screens/ZaveChartMappingModel.h"
#include "Veltrane/Charts/screens/ZaveChartReaderModel.h"
#include "Veltrane/Charts/screens/ZavePDFCanvas.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Shows the chart reader in a window over a real session, works it with clicks, keys and drags,
// and checks both the screen and what the session stored. The session is loaded first, then the
// tool is shown, and only then is a chart opened, because the reader waited for belongs to the
// view. Model, reader and canvas are looked up in the scene at each use. Work that crosses threads
// is waited for with a deadline, while auto-scroll advances with the steps given to the virtual
// clock. These imports link the static QML plugins whose modules the scene needs.
Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_TransportScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_ChartsScreensPlugin)

using namespace sessiontest;
using Theme = ZaveConsoleTheme;

namespace {

using testsupport::findPopup;
using testsupport::findShown;

QObject* findDialog(QQuickItem* start, const QString& name) {
    if (auto* found = start->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return found;
    for (QQuickItem* child : start->childItems())
        if (auto* found = findDialog(child, name))
            return found;
    return nullptr;
}

class ChartReader : public testsupport::ScreenTest<SessionTest> {
protected:
    // The tool shown over the loaded music with two measures added; returns its measures.
    std::vector<VTMeasure> twoMoreMeasuresOnTheTool() {
        startAndLoad();
        // Added before the tool is shown, so the view finds all measures from the start.
        session->addGrooveMeasure();
        session->addGrooveMeasure();
        showTool(QSize(430, 900));
        // A copy: its measure IDs stay usable in a test that later changes the timeline.
        return session->timeline().measures;
    }
    void showTool(QSize size = QSize(430, 760)) {
        scene = std::make_unique<testsupport::QmlScene>(
            QStringLiteral("import QtQuick\nimport Veltrane.ChartsScreens\nZaveChartReaderView {}"), size);
        // A null root means the QML did not load; the scene's warnings then give the reason in the
        // test output.
        ASSERT_NE(scene->root(), nullptr) << scene->warnings().join(QLatin1Char('\n')).toStdString();
        // The view is built first and gets its session afterwards, so the settling that follows
        // lets its bindings take up the session's content.
        scene->root()->setProperty("session", QVariant::fromValue<QObject*>(session.get()));
        scene->settle();
    }
    ZaveChartReaderModel* model() const { return scene->root()->property("model").value<ZaveChartReaderModel*>(); }
    ZavePDFReaderModel* reader() const { return model()->reader(); }
    ZavePDFCanvas* canvas() const { return qobject_cast<ZavePDFCanvas*>(item(QStringLiteral("chart.canvas"))); }
    // Scrolls and settles before the click, because the click lands at a place in the window and
    // the item has to be there by then. A disabled control fails here, since a click on it would
    // do nothing and the failure would show up only in a later check. The assertions leave this
    // helper, not the test that called it.
    void press(QQuickItem* target, const QString& what) {
        ASSERT_NE(target, nullptr) << what.toStdString();
        testsupport::scrollIntoView(target);
        scene->settle();
        ASSERT_TRUE(target->isEnabled()) << what.toStdString() << " is disabled";
        testsupport::click(scene->window(), target);
        scene->settle();
    }
    void press(const QString& name) { press(item(name), name); }
    QString accessibleName(const QString& name) const {
        QQuickItem* found = item(name);
        return found ? testsupport::accessibleText(found, name) : QString();
    }
    // Opens a menu picker and chooses the row at `index`.
    void choose(const QString& picker, int index) {
        press(picker);
        // Rows are named by their zero-based place, so index 1 is "choice.1", the second row.
        QQuickItem* row = tryItem(QStringLiteral("choice.%1").arg(index)); // in the menu just opened
        press(row, picker + QStringLiteral(" choice"));
    }
    void typeText(const QString& typed) {
        // Each character is sent as one Latin-1 key, so the typed texts have to stay within
        // Latin-1.
        for (QChar c : typed)
            QTest::keyClick(&scene->window(), c.toLatin1());
    }
    void type(const QString& field, const QString& typed) {
        // The click gives the field the focus; the keys go to the window and reach whatever item
        // has it.
        press(field);
        typeText(typed);
        scene->settle();
    }
    void pick(const QString& file) {
        QObject* dialog = findPopup(scene->window().contentItem(), QStringLiteral("chart.picker.dialog"));
        ASSERT_NE(dialog, nullptr);
        // The import button has already opened the dialog. It is closed, given its folder and
        // file, opened again and accepted, so the view receives the file as a choice made in the
        // dialog without any click in a file list.
        QMetaObject::invokeMethod(dialog, "reject");
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
        dialog->setProperty("selectedFile", QUrl::fromLocalFile(file));
        QMetaObject::invokeMethod(dialog, "open");
        scene->settle();
        QMetaObject::invokeMethod(dialog, "accept");
        scene->settle();
    }
    // A chart of the session, opened in the tool.
    QUuid openChart(const QByteArray& bytes, const QString& name = QStringLiteral("Score.pdf")) {
        // Goes through the real import, so the bytes must be a PDF that the import accepts. A
        // locked file passes; damaged bytes have to be stored with keepChartAsIs instead.
        const auto id = testsupport::await(session->importChart(writeOutside(name, bytes)));
        EXPECT_TRUE(id);
        session->openChart(*id);
        waitUntilReaderSettles();
        return id.value_or(QUuid());
    }
    // Rendering and store replies cross threads; a busy machine gets time.
    void waitLong(const std::function<bool()>& done) {
        // Handles events in slices of up to 5 ms for at most 30 seconds. The condition is asked
        // once more after the loop, so one that comes true just at the deadline still passes.
        QDeadlineTimer deadline(30000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_TRUE(done());
    }
    void waitUntilReaderSettles() {
        waitLong([&] {
            scene->settle();
            const auto kind = reader()->stateKind();
            // Idle counts as unsettled too; otherwise a wait begun before the view has reacted to
            // the new selection would end at once. Ready, locked and failed all end it, so the
            // caller checks which one came.
            return kind != ZavePDFReaderModel::Kind::loading && kind != ZavePDFReaderModel::Kind::idle;
        });
        scene->settle();
    }
    void waitUntilDrawn() {
        waitLong([&] {
            scene->settle();
            // A canvas that is not there yet counts as not drawn, so the wait may begin before the
            // reader page exists.
            return canvas() && canvas()->isShowingRenderedPages();
        });
    }
    // Read anew from the session on each call, so a chart kept in a variable does not follow later
    // changes. Removed charts are found as well; an unknown ID gives a default chart.
    ZaveChart chart(const QUuid& id) const {
        for (const ZaveChart& c : session->chartLibrary().charts)
            if (c.assetID == id)
                return c;
        return {};
    }
    // One frame of the window after the clock moved.
    void frameAfter(std::chrono::milliseconds step) {
        // The clock moves before the frame is asked for, so that frame sees the new time. A step
        // of 0 draws a frame in which no time has passed.
        clock.advance(step);
        scene->window().update();
        scene->settle();
    }
};

} // namespace

// ---- The library ----

TEST_F(ChartReader, AnEmptyLibraryShowsItsHeadingAndImportsAPickedPdf) {
    startAndLoad();
    showTool();
    EXPECT_TRUE(tryItem(QStringLiteral("chart.libraryPage")));
    EXPECT_EQ(text(QStringLiteral("chart.empty")), QStringLiteral("No charts yet"));
    EXPECT_FALSE(tryItem(QStringLiteral("chart.resume")));
    EXPECT_FALSE(tryItem(QStringLiteral("chart.removed")));
    EXPECT_EQ(reader()->stateKind(), ZavePDFReaderModel::Kind::idle);
    scene->screenshot(QStringLiteral("ChartsScreens"), QStringLiteral("library-empty"));

    // A file that is not a PDF by its name: the session's sentence under the list.
    press(QStringLiteral("chart.import"));
    pick(writeOutside(QStringLiteral("notes.txt"), QByteArray("words")));
    // The view is settled inside the condition, so the error text has a chance to appear before
    // each look.
    waitLong([&] { scene->settle(); return tryItem(QStringLiteral("chart.importError")) != nullptr; });
    EXPECT_EQ(text(QStringLiteral("chart.importError")),
              QStringLiteral("Choose a PDF chart. The original file has not been changed."));
    EXPECT_TRUE(session->chartLibrary().charts.empty());

    // Named as a PDF but not one: refused where it was chosen, and nothing of it kept.
    for (const auto& [name, bytes] : {std::pair{"Fake.pdf", QByteArray("words, not a PDF")},
                                      std::pair{"Cut.pdf", chartpdfs::pages(3).left(400)}}) {
        // "Cut.pdf" is the first 400 bytes of a three-page file: it begins like a PDF but lacks
        // the end, where the cross-reference table is. A check of the name or the first bytes
        // alone would let it in.
        SCOPED_TRACE(name);
        press(QStringLiteral("chart.import"));
        pick(writeOutside(QString::fromUtf8(name), bytes));
        // Waits for the import to end as well as for the text, so the checks for leftovers below
        // do not run while a copy is still being handled.
        waitLong([&] { scene->settle(); return !session->isImportingChart() && tryItem(QStringLiteral("chart.importError")); });
        EXPECT_EQ(text(QStringLiteral("chart.importError")),
                  QStringLiteral("This file is not a PDF that can be read, so it was not imported. The original file has not been changed."));
        EXPECT_TRUE(session->chartLibrary().charts.empty());
        EXPECT_TRUE(session->assets().empty());
        // The folder is read directly, because a stray copy on disk would not show in the
        // session's lists.
        EXPECT_TRUE(QDir(path(QStringLiteral("Assets"))).entryList(QDir::Files).isEmpty());
    }

    press(QStringLiteral("chart.import"));
    pick(writeOutside(QStringLiteral("Score.pdf"), chartpdfs::pages(3)));
    // Checked before waiting for the import, so it is the choice and not the finished import that
    // clears the text.
    EXPECT_FALSE(tryItem(QStringLiteral("chart.importError"))) << "choosing a file clears the error";
    waitLong([&] { scene->settle(); return !session->isImportingChart() && !session->chartLibrary().charts.empty(); });
    EXPECT_EQ(session->presentedTool(), ZaveTool::reader);
    waitUntilReaderSettles();
    EXPECT_EQ(reader()->stateKind(), ZavePDFReaderModel::Kind::ready);
    EXPECT_EQ(text(QStringLiteral("chart.title")), QStringLiteral("Score.pdf"));
    EXPECT_EQ(text(QStringLiteral("chart.page")), QStringLiteral("1 / 3"));

    press(QStringLiteral("chart.library"));
    EXPECT_FALSE(session->chartLibrary().selectedChartID);
    // Clearing the selection keeps the chart on offer, with its page counted from one: index 0
    // reads "page 1".
    EXPECT_EQ(text(QStringLiteral("chart.resume")), QStringLiteral("Resume \u00B7 Score.pdf \u00B7 page 1"));
    EXPECT_EQ(reader()->stateKind(), ZavePDFReaderModel::Kind::idle) << "the reader closes with the selection";
}

TEST_F(ChartReader, RemovingAsksFirstAndRestoringPutsTheChartBack) {
    startAndLoad();
    const QUuid id = testsupport::await(session->importChart(writeOutside(QStringLiteral("Score.pdf"), chartpdfs::pages(5))))
                         .value_or(QUuid());
    session->updateChart(id, [](ZaveChart& c) { c.pageIndex = 4; });
    ZaveChartLibrary library = session->chartLibrary();
    // A selected chart would open the reader; without a selection the tool starts on the library
    // page, where the remove buttons are.
    library.selectedChartID.reset();
    session->setChartLibrary(library);
    showTool();
    // Buttons of a chart's row end their names in its ID in upper case, so the key has to be
    // written the same way.
    const QString key = common::uuids::upper(id);
    EXPECT_EQ(text(QStringLiteral("chart.resume")), QStringLiteral("Resume \u00B7 Score.pdf \u00B7 page 5"));

    press(QStringLiteral("chart.remove.") + key);
    EXPECT_EQ(accessibleName(QStringLiteral("chart.remove.") + key), QStringLiteral("Remove Score.pdf"));
    // Looked for from the window's content item, because a dialog is not among the view's own
    // items.
    QQuickItem* title = scene->tryFind(QStringLiteral("dialogTitle"), scene->window().contentItem());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Remove Score.pdf?"));
    press(scene->tryFind(QStringLiteral("chart.removal.cancel"), scene->window().contentItem()), QStringLiteral("cancel"));
    EXPECT_FALSE(chart(id).removedAt);

    press(QStringLiteral("chart.remove.") + key);
    press(scene->tryFind(QStringLiteral("chart.removal.confirm"), scene->window().contentItem()), QStringLiteral("confirm"));
    // Removing only sets a time on the chart. It is still found by its ID, which is what makes
    // restoring possible.
    EXPECT_TRUE(chart(id).removedAt);
    EXPECT_EQ(text(QStringLiteral("chart.empty")), QStringLiteral("No charts yet"));
    EXPECT_FALSE(tryItem(QStringLiteral("chart.resume")));
    // The removed charts sit behind this header, so it has to be opened before their restore
    // buttons can be pressed.
    press(scene->find(QStringLiteral("disclosureHeader"), item(QStringLiteral("chart.removed"))), QStringLiteral("Recently removed"));
    press(QStringLiteral("chart.restore.") + key);
    EXPECT_FALSE(chart(id).removedAt);
    EXPECT_FALSE(session->chartLibrary().selectedChartID) << "restoring does not select";
}

// ---- The reader ----

TEST_F(ChartReader, PagesMoveByButtonsAndThePageJumpAndAreRemembered) {
    startAndLoad();
    showTool();
    const QUuid id = openChart(chartpdfs::pages(12));
    waitUntilDrawn();
    EXPECT_EQ(text(QStringLiteral("chart.page")), QStringLiteral("1 / 12"));
    EXPECT_EQ(accessibleName(QStringLiteral("chart.page")), QStringLiteral("Page 1 of 12. Go to page"));
    EXPECT_FALSE(enabled(QStringLiteral("chart.previous")));

    press(QStringLiteral("chart.next"));
    EXPECT_EQ(reader()->pageIndex(), 1);
    // Both sides are compared: the button sends a request, the canvas moves, and the reader's page
    // follows what the canvas reports.
    EXPECT_EQ(canvas()->visiblePage(), 1);
    EXPECT_EQ(chart(id).pageIndex, 1) << "the page turned to is stored in the chart";

    const struct {
        const char* typed;
        int page; // one-based; 0: nothing happens
    } jumps[] = {{"12", 12}, {"13", 0}, {"0", 0}, {"-2", 0}, {" 5", 0}, {"5a", 0}, {"+7", 7}, {"", 0}};
    for (const auto& jump : jumps) {
        SCOPED_TRACE(jump.typed);
        // Read in every round, since an accepted jump moves the starting point: index 1 at first,
        // 11 after "12", and 6 after "+7".
        const int before = reader()->pageIndex();
        press(QStringLiteral("chart.page"));
        QQuickItem* field = item(QStringLiteral("chart.jump.field"));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->property("text").toString(), QString::number(before + 1)) << "offers the page shown";
        // Emptied first, or the typed digits would join the number on offer: "13" added to "12"
        // would no longer test page 13.
        field->setProperty("text", QString());
        typeText(QString::fromUtf8(jump.typed));
        scene->settle();
        press(QStringLiteral("chart.jump.go"));
        // "12" gives index 11. "13" is past the last page, so 11 stays; the other refused texts
        // leave it too, until "+7" gives 6.
        EXPECT_EQ(reader()->pageIndex(), jump.page ? jump.page - 1 : before);
    }
    EXPECT_EQ(chart(id).pageIndex, 6);
    press(QStringLiteral("chart.page"));
    press(QStringLiteral("chart.jump.field"));
    // The key goes to the number field and the jump is then cancelled; neither may move the page
    // away from index 6.
    QTest::keyClick(&scene->window(), Qt::Key_End);
    press(QStringLiteral("chart.jump.cancel"));
    EXPECT_EQ(reader()->pageIndex(), 6);

    // Reopened later, the chart opens on its page.
    press(QStringLiteral("chart.library"));
    // Opened by its ID alone, so the page can only come from the chart as stored.
    session->openChart(id);
    waitUntilReaderSettles();
    EXPECT_EQ(text(QStringLiteral("chart.page")), QStringLiteral("7 / 12"));
}

// Moving to another chart closes the first one, and the close's page 0 belongs to neither:
// a chart that then waits for its password or cannot be read keeps its own page.
TEST_F(ChartReader, AChartThatDoesNotOpenKeepsItsRememberedPage) {
    startAndLoad();
    showTool();
    const QUuid first = openChart(chartpdfs::pages(4));
    press(QStringLiteral("chart.next"));
    press(QStringLiteral("chart.next"));
    // Two presses lead from index 0 to 2. The rounds below compare with this number, so the test
    // stops here if it is wrong.
    ASSERT_EQ(chart(first).pageIndex, 2);

    const struct {
        const char* name;
        QByteArray bytes;
        ZavePDFReaderModel::Kind kind;
    } others[] = {{"Locked.pdf", chartpdfs::locked(), ZavePDFReaderModel::Kind::locked},
                  {"Broken.pdf", chartpdfs::damaged(), ZavePDFReaderModel::Kind::failed}};
    for (const auto& other : others) {
        SCOPED_TRACE(other.name);
        // Stored without the import's check, because the import would refuse the damaged bytes.
        const QUuid id = keepChartAsIs(QString::fromUtf8(other.name), other.bytes);
        // Index 1 differs from the 0 that a close reports and from the first chart's 2, so a page
        // written to the wrong chart shows up at once.
        session->updateChart(id, [](ZaveChart& c) { c.pageIndex = 1; });
        // Every round begins with the first chart open, so that opening the other one really
        // closes a ready document.
        session->openChart(first);
        waitUntilReaderSettles();
        ASSERT_EQ(reader()->pageIndex(), 2);
        session->openChart(id);
        waitUntilReaderSettles();
        EXPECT_EQ(reader()->stateKind(), other.kind);
        EXPECT_EQ(chart(id).pageIndex, 1) << "the close of the chart before is not stored in this one";
        EXPECT_EQ(chart(first).pageIndex, 2);
    }
}

TEST_F(ChartReader, ModesZoomAndSwipesKeepThePage) {
    startAndLoad();
    showTool();
    const QUuid id = openChart(chartpdfs::pages(4));
    press(QStringLiteral("chart.next"));
    // The controls stay open for the rest of the test, so later choices need not open them again.
    press(QStringLiteral("chart.controls"));
    choose(QStringLiteral("chart.readingMode"), 1);
    EXPECT_EQ(chart(id).mode, ZaveChartReadingMode::swipe);
    EXPECT_EQ(canvas()->mode(), QStringLiteral("Swipe"));
    EXPECT_EQ(canvas()->visiblePage(), 1) << "the page shown stays";
    EXPECT_EQ(accessibleName(QStringLiteral("chart.readingMode")), QStringLiteral("Reading mode: Swipe"));

    // A swipe to the left turns to the next page; past the last page nothing happens.
    ZavePDFCanvas* view = canvas();
    // Mouse events are sent to the window, so the middle of the canvas is turned into scene
    // coordinates.
    const QPoint middle = view->mapToScene(QPointF(view->width() / 2, view->height() / 2)).toPoint();
    auto swipe = [&](int dx) {
        QTest::mousePress(&scene->window(), Qt::LeftButton, {}, middle);
        // Four moves between press and release make a drag of it: for -120 they lie at -30, -60,
        // -90 and -120.
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(&scene->window(), middle + QPoint(dx * step / 4, 0));
        QTest::mouseRelease(&scene->window(), Qt::LeftButton, {}, middle + QPoint(dx, 0));
        scene->settle();
    };
    swipe(-120);
    EXPECT_EQ(reader()->pageIndex(), 2);
    // This swipe reaches index 3, the last of four pages; the next one has nowhere to go and
    // leaves it there.
    swipe(-120);
    swipe(-120);
    EXPECT_EQ(reader()->pageIndex(), 3);
    swipe(120);
    EXPECT_EQ(reader()->pageIndex(), 2);

    // Zoomed past the reading width, a swipe pans instead of turning.
    view->forceActiveFocus();
    // The canvas was given the focus just before, because key presses go only to the item that has
    // it.
    QTest::keyClick(&scene->window(), Qt::Key_Plus);
    scene->settle();
    // Makes sure the zoom took hold; at the plain reading width the same swipe would turn the
    // page.
    EXPECT_GT(view->zoom(), 1.02);
    swipe(-120);
    EXPECT_EQ(reader()->pageIndex(), 2);
    QTest::keyClick(&scene->window(), Qt::Key_Minus);
    scene->settle();
    // An exact comparison: zooming out once has to undo zooming in once without a remainder, or
    // swipes would go on panning.
    EXPECT_EQ(view->zoom(), 1.0);

    // Back to scrolling: one column, the same page at the top.
    choose(QStringLiteral("chart.readingMode"), 0);
    EXPECT_EQ(canvas()->mode(), QStringLiteral("Scroll"));
    EXPECT_EQ(canvas()->visiblePage(), 2);
    // Two pages lie above index 2 in the single column, so a view still at the top would show the
    // wrong page.
    EXPECT_GT(canvas()->contentY(), 0);
}

TEST_F(ChartReader, AutoScrollMovesWithTheFrameClockAndStopsAtTheEnd) {
    startAndLoad();
    showTool();
    const QUuid id = openChart(chartpdfs::pages(3));
    // Starts in Swipe on purpose, so the auto-scroll button has to change the mode itself. The
    // speed of 40 points a second gives the distances checked below.
    session->updateChart(id, [](ZaveChart& c) {
        c.mode = ZaveChartReadingMode::swipe;
        c.pointsPerSecond = 40;
    });
    scene->settle();
    press(QStringLiteral("chart.controls"));
    EXPECT_EQ(accessibleName(QStringLiteral("chart.autoScroll")), QStringLiteral("Start auto-scroll"));
    press(QStringLiteral("chart.autoScroll"));
    EXPECT_EQ(chart(id).mode, ZaveChartReadingMode::scroll) << "auto-scroll reads in Scroll mode";
    EXPECT_TRUE(reader()->isAutoScrolling());
    EXPECT_EQ(accessibleName(QStringLiteral("chart.autoScroll")), QStringLiteral("Pause auto-scroll"));
    ZavePDFCanvas* view = canvas();
    // The clock stands still during this wait, so however many frames it takes, none of them uses
    // up scrolling time.
    waitLong([&] { frameAfter(std::chrono::milliseconds(0)); return view->isAutoScrollRunning(); });
    frameAfter(std::chrono::milliseconds(0));

    const double start = view->contentY();
    // Twenty steps of 50 ms are 1000 ms, which at 40 points a second is 40 points. The tolerance
    // leaves room for rounding.
    for (int i = 0; i < 20; ++i)
        frameAfter(std::chrono::milliseconds(50));
    EXPECT_NEAR(view->contentY() - start, 40.0, 2.5) << "one second of frames moves 40 points";

    // A stalled frame moves at most a tenth of a second's worth.
    const double beforeStall = view->contentY();
    // Two seconds at full speed would be 80 points. The step is cut to 0.1 seconds, so at most 4
    // points pass and the reader doesn't lose their place after a stall.
    frameAfter(std::chrono::seconds(2));
    EXPECT_LE(view->contentY() - beforeStall, 4.0 + 0.01);

    // Choosing an appearance keeps scrolling; choosing a mode stops it.
    choose(QStringLiteral("chart.appearance"), 2);
    EXPECT_EQ(chart(id).appearance, ZaveChartAppearance::dark);
    EXPECT_TRUE(reader()->isAutoScrolling());
    // Row 0 is Scroll, the mode already in use: making the choice stops auto-scroll even though
    // the mode does not change.
    choose(QStringLiteral("chart.readingMode"), 0);
    EXPECT_FALSE(reader()->isAutoScrolling());

    // Running to the bottom switches itself off.
    press(QStringLiteral("chart.autoScroll"));
    session->updateChart(id, [](ZaveChart& c) { c.pointsPerSecond = 80; });
    // At 80 points a second each 100 ms frame moves up to 8 points. The limit of 4000 frames makes
    // a scroll that never ends fail instead of hanging the test.
    for (int i = 0; i < 4000 && reader()->isAutoScrolling(); ++i)
        frameAfter(std::chrono::milliseconds(100));
    EXPECT_FALSE(reader()->isAutoScrolling());
    // The content offset is that of the view's upper edge, so at the bottom it equals the content
    // height less the view's height.
    EXPECT_NEAR(view->contentY(), view->contentHeight() - view->height(), 0.2);
    EXPECT_EQ(reader()->pageIndex(), 2) << "the pages scrolled past were reported";
}

TEST_F(ChartReader, ALockedChartOpensWithItsPassword) {
    startAndLoad();
    showTool();
    openChart(chartpdfs::locked(), QStringLiteral("Locked.pdf"));
    EXPECT_EQ(reader()->stateKind(), ZavePDFReaderModel::Kind::locked);
    // With nothing typed there is no password to try, so the button stays off.
    EXPECT_FALSE(enabled(QStringLiteral("chart.openPDF")));
    // A locked document reports no pages, so a dash takes the place of numbers such as "1 / 2".
    EXPECT_EQ(text(QStringLiteral("chart.page")), QStringLiteral("\u2014"));
    EXPECT_EQ(accessibleName(QStringLiteral("chart.page")), QStringLiteral("No page"));
    EXPECT_FALSE(enabled(QStringLiteral("chart.next")));

    type(QStringLiteral("chart.password"), QStringLiteral("guess"));
    press(QStringLiteral("chart.openPDF"));
    EXPECT_EQ(text(QStringLiteral("chart.passwordError")), ZavePDFReaderModel::wrongPasswordText);
    EXPECT_EQ(item(QStringLiteral("chart.password"))->property("text").toString(), QString()) << "emptied each try";
    scene->screenshot(QStringLiteral("ChartsScreens"), QStringLiteral("reader-locked"));

    // The failed try emptied the field, so the right password is typed into it alone. Return then
    // submits it, as the button did before.
    type(QStringLiteral("chart.password"), chartpdfs::lockedPassword);
    QTest::keyClick(&scene->window(), Qt::Key_Return);
    scene->settle();
    EXPECT_EQ(reader()->stateKind(), ZavePDFReaderModel::Kind::ready);
    EXPECT_EQ(text(QStringLiteral("chart.page")), QStringLiteral("1 / 2"));
}

TEST_F(ChartReader, AnUnreadableChartSaysSoAndRetries) {
    startAndLoad();
    showTool();
    // Damaged after it was kept: the import refuses such a file.
    const QUuid id = keepChartAsIs(QStringLiteral("Broken.pdf"), chartpdfs::damaged());
    session->openChart(id);
    waitUntilReaderSettles();
    EXPECT_EQ(text(QStringLiteral("chart.failure")), ZavePDFReaderModel::unreadableText);
    // Without an open document there is no page to jump to.
    EXPECT_FALSE(enabled(QStringLiteral("chart.page")));
    scene->screenshot(QStringLiteral("ChartsScreens"), QStringLiteral("reader-failed"));
    // Mended behind the reader's back: Retry opens it.
    const QString file = testsupport::await(store->assetURL(*session->chartAsset(chart(id))));
    const QByteArray good = chartpdfs::pages(2);
    // The stored copy is overwritten in place, so the chart and its asset keep their IDs and Retry
    // finds the same file.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(good);
    f.close();
    ZaveAsset fixed = *session->chartAsset(chart(id));
    // The recorded size has to change with the file: the store compares the two and would
    // otherwise refuse the good copy because its size changed.
    fixed.byteCount = good.size();
    // The session takes the whole list, so the one changed record is put into a copy and the
    // others go back as they were.
    std::vector<ZaveAsset> assets = session->assets();
    for (ZaveAsset& a : assets)
        if (a.id == fixed.id)
            a = fixed;
    session->setAssets(assets);
    press(QStringLiteral("chart.retry"));
    waitUntilReaderSettles();
    EXPECT_EQ(reader()->stateKind(), ZavePDFReaderModel::Kind::ready);
}

TEST_F(ChartReader, FullScreenShowsTheSamePageWithPlayAndStop) {
    startAndLoad();
    showTool();
    openChart(chartpdfs::pages(5));
    press(QStringLiteral("chart.next"));
    press(QStringLiteral("chart.next"));
    // Kept to compare later: the same pointer in full screen shows that the document was carried
    // over, without a second load or a second password prompt.
    QPdfDocument* open = reader()->documentObject();
    EXPECT_FALSE(tryItem(QStringLiteral("transport.primary")));
    // Switched on directly, so that entering full screen has something to stop.
    reader()->setAutoScrolling(true);
    press(QStringLiteral("chart.fullScreen"));
    EXPECT_FALSE(reader()->isAutoScrolling());
    EXPECT_TRUE(tryItem(QStringLiteral("chart.fullScreenSurface")));
    EXPECT_FALSE(tryItem(QStringLiteral("chart.library")));
    EXPECT_EQ(reader()->documentObject(), open) << "nothing is reopened";
    // Two presses of Next led to index 2; the full-screen canvas has to start there and not at the
    // top.
    EXPECT_EQ(canvas()->visiblePage(), 2);
    EXPECT_EQ(accessibleName(QStringLiteral("transport.primary")), QStringLiteral("Play music"));
    press(QStringLiteral("transport.primary"));
    EXPECT_EQ(audio->plays, 1);
    EXPECT_EQ(accessibleName(QStringLiteral("transport.primary")), QStringLiteral("Pause music"));
    press(QStringLiteral("chart.stop"));
    // One stop or more is enough; unlike the plays, the exact number is not checked.
    EXPECT_GE(audio->stops, 1);
    press(QStringLiteral("chart.fullScreen"));
    EXPECT_FALSE(tryItem(QStringLiteral("chart.fullScreenSurface")));
    // Leaving full screen has to hand the page back too: index 2 is "3 / 5" in the header.
    EXPECT_EQ(canvas()->visiblePage(), 2);
    EXPECT_EQ(text(QStringLiteral("chart.page")), QStringLiteral("3 / 5"));
}

TEST_F(ChartReader, EveryAppearanceInEveryTheme) {
    startAndLoad();
    showTool(QSize(430, 700));
    const QUuid id = openChart(chartpdfs::pages(3));
    press(QStringLiteral("chart.controls"));
    for (auto [appearance, name] : {std::pair{ZaveChartAppearance::paper, "paper"}, {ZaveChartAppearance::dim, "dim"},
                                    {ZaveChartAppearance::dark, "dark"}}) {
        // Changed through the session and not the picker, so the view has to follow the stored
        // chart.
        session->updateChart(id, [appearance](ZaveChart& c) { c.appearance = appearance; });
        scene->settle();
        // The pages have to be drawn before the picture is taken, or the colour could come from a
        // canvas still waiting for them.
        waitUntilDrawn();
        const QImage shot = scene->grab();
        const QPointF inside = canvas()->mapToScene(QPointF(canvas()->width() / 2, 30));
        // Lightness runs from 0 for black to 255 for white. Dark has to fall below 40 and paper
        // has to stay above 240, while dim needs only to be visibly below white.
        const QColor paper = shot.pixelColor(inside.toPoint());
        if (appearance == ZaveChartAppearance::dark)
            EXPECT_LT(paper.lightness(), 40) << "white paper reads dark";
        else if (appearance == ZaveChartAppearance::dim)
            EXPECT_LT(paper.lightness(), 220);
        else
            EXPECT_GT(paper.lightness(), 240);
        shootEveryTheme(QStringLiteral("reader-") + QString::fromUtf8(name));
    }
}

// ---- Page-to-bar links ----

TEST_F(ChartReader, LinksAreMadeShownRemovedAndFollowedDuringPlayback) {
    const auto measures = twoMoreMeasuresOnTheTool();
    // The test uses the indexes 0 to 2, so fewer than three measures would make the accesses below
    // invalid.
    ASSERT_GE(measures.size(), 3u);
    const QUuid id = openChart(chartpdfs::pages(6));
    press(QStringLiteral("chart.controls"));
    // Following needs at least one link that applies to the present timeline, and none has been
    // made.
    EXPECT_FALSE(enabled(QStringLiteral("chart.follow"))) << "no usable link yet";
    press(QStringLiteral("chart.links"));
    ASSERT_TRUE(tryItem(QStringLiteral("chart.mapping")));
    EXPECT_FALSE(enabled(QStringLiteral("chart.mapping.useLoop")));

    // Page 1 to measure 1; then page 4 to measure 3.
    choose(QStringLiteral("chart.mapping.measure"), 0);
    // Links the page now shown, index 0, with the measure chosen in the picker; neither is typed
    // in here.
    press(QStringLiteral("chart.mapping.link"));
    reader()->goToPage(3);
    // Lets the canvas report the new page first, because the link takes the page shown and not the
    // one requested.
    scene->settle();
    EXPECT_EQ(text(QStringLiteral("chart.mapping.page")), QStringLiteral("Page 4"));
    choose(QStringLiteral("chart.mapping.measure"), 2);
    press(QStringLiteral("chart.mapping.link"));
    // The list is optional and unset until a first link is made, so its presence is checked before
    // its size.
    ASSERT_TRUE(chart(id).anchors);
    ASSERT_EQ(chart(id).anchors->size(), 2u);
    const ZaveChartAnchor second = chart(id).anchors->at(1);
    EXPECT_EQ(second.pageIndex, 3);
    EXPECT_EQ(second.measureID, measures[2].id);
    const QString card = QStringLiteral("chart.link.") + common::uuids::upper(second.id);
    // Looked up inside its own card, since every card uses the same name for its title.
    EXPECT_EQ(scene->find(QStringLiteral("chart.link.title"), item(card))->property("text").toString(),
              QStringLiteral("Page 4 \u00B7 bar 3"));
    scene->screenshot(QStringLiteral("ChartsScreens"), QStringLiteral("links"));

    // The mapped loop: measure 1 to 3, both linked; a last measure before the first cannot be used.
    choose(QStringLiteral("chart.mapping.measure"), 0);
    choose(QStringLiteral("chart.mapping.loopEnd"), 2);
    // Only the two ends need a link: measure 2 lies between them and has none.
    EXPECT_TRUE(enabled(QStringLiteral("chart.mapping.useLoop")));
    press(QStringLiteral("chart.mapping.useLoop"));
    EXPECT_EQ(session->loopLabel(), QStringLiteral("Loop \u00B7 measures 1\u20133"));
    choose(QStringLiteral("chart.mapping.measure"), 2);
    choose(QStringLiteral("chart.mapping.loopEnd"), 0);
    // Both measures are linked, so it is the reversed order, 3 to 1, that switches the button off.
    EXPECT_FALSE(enabled(QStringLiteral("chart.mapping.useLoop")));
    // The same measure first and last is a one-measure loop.
    choose(QStringLiteral("chart.mapping.loopEnd"), 2);
    EXPECT_TRUE(enabled(QStringLiteral("chart.mapping.useLoop")));
    press(QStringLiteral("chart.mapping.useLoop"));
    EXPECT_EQ(session->loopLabel(), QStringLiteral("Loop \u00B7 measures 3\u20133"));

    // "Page" shows the linked page.
    reader()->goToPage(0);
    scene->settle();
    // The reader was sent to index 0 just before, so arriving at 3 can only be the work of this
    // button.
    press(QStringLiteral("chart.link.page.") + common::uuids::upper(second.id));
    EXPECT_EQ(reader()->pageIndex(), 3);

    // Removing asks first; Cancel keeps the link.
    const QString first = common::uuids::upper(chart(id).anchors->at(0).id);
    press(QStringLiteral("chart.link.remove.") + first);
    press(scene->tryFind(QStringLiteral("chart.link.removal.cancel"), scene->window().contentItem()), QStringLiteral("cancel"));
    EXPECT_EQ(chart(id).anchors->size(), 2u);
    press(QStringLiteral("chart.mapping.done"));
    EXPECT_FALSE(tryItem(QStringLiteral("chart.mapping")));

    // Following: the sounding measure from the engine turns to its linked page.
    EXPECT_TRUE(enabled(QStringLiteral("chart.follow")));
    press(QStringLiteral("chart.follow"));
    EXPECT_EQ(text(QStringLiteral("chart.follow")), QStringLiteral("Following pages"));
    // Index 1 is linked to neither measure, so each of the page turns below is a visible change.
    reader()->goToPage(1);
    scene->settle();
    // Calls the session's own callback on the test's audio engine, so a measure can sound without
    // any music being played.
    audio->callbacks.onPosition(true, VTMusicalPosition{measures[2].id, 0});
    scene->settle();
    EXPECT_EQ(reader()->pageIndex(), 3);
    audio->callbacks.onPosition(true, VTMusicalPosition{measures[0].id, 0});
    scene->settle();
    EXPECT_EQ(reader()->pageIndex(), 0);

    // A link that no longer matches the timeline stops applying.
    session->addGrooveMeasure();
    scene->settle();
    // Both links were made against the timeline as it was before the added measure, so neither
    // applies any more and the button goes off.
    EXPECT_FALSE(enabled(QStringLiteral("chart.follow")));
    // Following itself is still on. The unmoved page below is therefore due to the outdated link,
    // which would have led to index 3.
    ASSERT_TRUE(model()->followsMappedPages());
    audio->callbacks.onPosition(true, VTMusicalPosition{measures[2].id, 0});
    scene->settle();
    EXPECT_EQ(reader()->pageIndex(), 0) << "the link made before the new measure is not followed";

    // Two applying links of one measure: the first stored one decides, even when it points at
    // the page already shown.
    session->linkChartPage(id, 2, measures[1].id);
    // Copies the newest link, so the copy belongs to the same measure and applies to the same
    // timeline. Its own ID keeps the two apart, and being added at the end makes it the later one.
    session->updateChart(id, [](ZaveChart& c) {
        ZaveChartAnchor later = c.anchors->back();
        later.id = QUuid::createUuid();
        later.pageIndex = 5;
        c.anchors->push_back(later);
    });
    // Two outdated links and two that apply: outdated ones are kept in the chart, not deleted.
    ASSERT_EQ(chart(id).anchors->size(), 4u);
    audio->callbacks.onPosition(true, VTMusicalPosition{measures[1].id, 0});
    scene->settle();
    EXPECT_EQ(reader()->pageIndex(), 2);
    // This measure has only an outdated link, so the page stays at 2. It also gives the next call
    // a change of measure to react to.
    audio->callbacks.onPosition(true, VTMusicalPosition{measures[0].id, 0});
    scene->settle();
    audio->callbacks.onPosition(true, VTMusicalPosition{measures[1].id, 0});
    // Page 2 is already shown when the measure sounds again. A search that skipped a link to the
    // page shown would go on to the second one and turn to index 5.
    scene->settle();
    EXPECT_EQ(reader()->pageIndex(), 2) << "the later link of the measure is never looked at";
}

// A link to a page the open document does not have is not in this setup, even on the timeline
// it was made against: it says so, cannot show its page, and does not count for the loop.
TEST_F(ChartReader, ALinkPastTheLastPageCountsForNothingButCanBeRemoved) {
    startAndLoad();
    session->addGrooveMeasure();
    const auto measures = session->timeline().measures;
    ASSERT_GE(measures.size(), 2u);
    showTool(QSize(430, 900));
    const QUuid id = openChart(chartpdfs::pages(6));
    session->linkChartPage(id, 5, measures[0].id);
    // Six pages have the indexes 0 to 5, so 6 is one past the end. The session stores it all the
    // same; it is the links page that tells the two apart.
    session->linkChartPage(id, 6, measures[1].id);
    ASSERT_TRUE(chart(id).anchors);
    ASSERT_EQ(chart(id).anchors->size(), 2u);
    press(QStringLiteral("chart.controls"));
    press(QStringLiteral("chart.links"));

    const struct {
        size_t link;
        bool inSetup;
    } cards[] = {{0, true}, {1, false}}; // page 6 is the last page; page 7 is one past it
    for (const auto& row : cards) {
        SCOPED_TRACE(row.link);
        // Links are taken in the order they were stored: 0 points to index 5 and 1 to index 6.
        const QString key = common::uuids::upper(chart(id).anchors->at(row.link).id);
        QQuickItem* notice = scene->find(QStringLiteral("chart.link.otherSetup"), item(QStringLiteral("chart.link.") + key));
        ASSERT_NE(notice, nullptr);
        // The notice is present in both cards and only its visibility differs, so finding it would
        // prove nothing.
        EXPECT_EQ(notice->isVisible(), !row.inSetup);
        EXPECT_EQ(enabled(QStringLiteral("chart.link.page.") + key), row.inSetup);
    }

    choose(QStringLiteral("chart.mapping.measure"), 0);
    // Row 0 at both ends gives the loop from measure 1 to measure 1, which needs only the link
    // that has a page.
    choose(QStringLiteral("chart.mapping.loopEnd"), 0);
    EXPECT_TRUE(enabled(QStringLiteral("chart.mapping.useLoop"))) << "measure 1 is linked to a page that exists";
    choose(QStringLiteral("chart.mapping.loopEnd"), 1);
    EXPECT_FALSE(enabled(QStringLiteral("chart.mapping.useLoop"))) << "measure 2 is linked past the last page";

    // Noted before the removal, because positions in the list shift once a link is gone.
    const QUuid far = chart(id).anchors->at(1).id;
    press(QStringLiteral("chart.link.remove.") + common::uuids::upper(far));
    press(scene->tryFind(QStringLiteral("chart.link.removal.confirm"), scene->window().contentItem()), QStringLiteral("confirm"));
    ASSERT_EQ(chart(id).anchors->size(), 1u);
    EXPECT_EQ(chart(id).anchors->at(0).measureID, measures[0].id) << "exactly the link whose card was used goes";
}

// The page opens on the session's selected measure as both ends of the loop.
TEST_F(ChartReader, TheLinksPageStartsOnTheSelectedMeasureAsAOneMeasureLoop) {
    const auto measures = twoMoreMeasuresOnTheTool();
    ASSERT_GE(measures.size(), 3u);
    const QUuid id = openChart(chartpdfs::pages(4));
    // Only measure 2 gets a link, so the loop can be used without any choice only if both ends
    // start on that measure.
    session->linkChartPage(id, 1, measures[1].id);
    // Selected before the links page is opened, as the page takes its starting measure from the
    // selection at that moment.
    session->selectMeasure(measures[1].id);
    press(QStringLiteral("chart.controls"));
    press(QStringLiteral("chart.links"));
    ASSERT_TRUE(tryItem(QStringLiteral("chart.mapping")));
    // The press fails on a disabled button, so reaching the label check already shows that the
    // loop was usable.
    press(QStringLiteral("chart.mapping.useLoop"));
    EXPECT_EQ(session->loopLabel(), QStringLiteral("Loop \u00B7 measures 2\u20132"));
}

// The links editor behind a reader that is not ready (a locked chart): no page can be linked.
TEST_F(ChartReader, NoPageIsLinkedWhileTheDocumentIsNotReady) {
    startAndLoad();
    showTool();
    const QUuid id = openChart(chartpdfs::locked(), QStringLiteral("Locked.pdf"));
    ASSERT_EQ(reader()->stateKind(), ZavePDFReaderModel::Kind::locked);
    session->selectMeasure(session->timeline().measures.front().id);

    // The model is used without its page, so the refusal is tested in the model and not through a
    // disabled button. Session, chart and reader are all set before it starts.
    ZaveChartMappingModel mapping;
    mapping.setSession(session.get());
    mapping.setChartID(common::uuids::upper(id));
    mapping.setReader(reader());
    mapping.start();
    // With a measure chosen, the reader that is not ready is what remains to prevent the link.
    ASSERT_FALSE(mapping.measureID().isEmpty());
    EXPECT_FALSE(mapping.canLink());
    // Called although linking is not offered: the method has to refuse by itself and leave the
    // chart without a list of links.
    mapping.linkPage();
    EXPECT_FALSE(chart(id).anchors) << "nothing is linked to a page that is not shown";
}
