// The PDF reader model on real stored copies: each way an opening ends (ready on the
// remembered page, missing copy, store refusal, unreadable, no pages, locked and unlocked),
// superseded openings, page requests and close.

#include "support/TestSupport.h"

#include "ChartPdfs.h"
#include "Session/SessionFixture.h"
#include "Veltrane/Charts/screens/ZavePDFReaderModel.h"

#include <QFile>
#include <QSemaphore>

using namespace sessiontest;
using Kind = ZavePDFReaderModel::Kind;

namespace {

// Puts one reader model through openings, unlocks, page requests and closes, and checks the state
// it is left in. Chart bytes become a chart of a real session; the chart's asset is looked up
// there and handed with the chart to the reader, which gets the copy through the session's store.
// Loading answers later, so the helper waits for the answer before the checks run. The reader
// lives for a whole test, so a second load starts from what the first one left, and several checks
// depend on that.
class PDFReaderModel : public SessionTest {
protected:
    void SetUp() override { startAndLoad(); }

    // A chart of the session holding these bytes.
    ZaveChart chartOf(const QByteArray& bytes, qint64 page = 0, const QString& name = QStringLiteral("Chart.pdf")) {
        const auto id = testsupport::await(session->importChart(writeOutside(name, bytes)));
        settle();
        EXPECT_TRUE(id);
        session->updateChart(*id, [&](ZaveChart& c) { c.pageIndex = page; });
        // The import is relied on to leave the new chart selected. The copy is taken after the
        // page is stored, so it carries the remembered page that the reader opens on.
        return *session->selectedChart();
    }
    ZaveAsset assetOf(const ZaveChart& chart) const { return *session->chartAsset(chart); }
    // Returns once the opening has ended, so the checks after it see a final state and not the
    // loading one. Without force, a document of the same asset that is ready or waiting for its
    // password is kept.
    void load(const ZaveChart& chart, bool force = false) {
        testsupport::await(reader.load(assetOf(chart), chart, *store, force));
    }

    ZavePDFReaderModel reader;
};

} // namespace

TEST_F(PDFReaderModel, OpensOnTheRememberedPageClampedIntoTheDocument) {
    const struct {
        qint64 remembered;
        // Five pages have the indexes 0 to 4, so -3 is raised to 0 and 12 is lowered to 4.
        int opened;
    } cases[] = {{0, 0}, {3, 3}, {-3, 0}, {12, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remembered);
        const ZaveChart chart = chartOf(chartpdfs::pages(5), c.remembered);
        // Taken before the load because the page index alone can't show a request: opening on page
        // 0 may leave the index as it was, while the ID still changes.
        const QUuid before = reader.pageRequestID();
        load(chart);
        EXPECT_EQ(reader.state(), (ZavePDFReaderModel::State{Kind::ready, {}}));
        EXPECT_EQ(reader.pageCount(), 5);
        EXPECT_EQ(reader.pageIndex(), c.opened);
        EXPECT_EQ(reader.requestedPage(), c.opened);
        EXPECT_NE(reader.pageRequestID(), before) << "the canvas is sent to the page";
        EXPECT_EQ(reader.loadedAssetID(), chart.assetID);
        ASSERT_NE(reader.document(), nullptr);
    }
}

TEST_F(PDFReaderModel, EachRefusedFileEndsFailedWithItsSentence) {
    const struct {
        const char* name;
        QByteArray bytes;
        QString text;
        // Only the file without pages opens as a document, so it alone still holds a document and
        // an asset ID although its state is failed.
        bool keepsDocument;
    } cases[] = {
        {"damaged", chartpdfs::damaged(), ZavePDFReaderModel::unreadableText, false},
        {"not a PDF", QByteArray("just some words, not a PDF at all"), ZavePDFReaderModel::unreadableText, false},
        {"empty", QByteArray(), ZavePDFReaderModel::unreadableText, false},
        {"no pages", chartpdfs::withoutPages(), ZavePDFReaderModel::noPagesText, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Kept by an earlier version or damaged since: the import refuses such files.
        const QUuid id = keepChartAsIs(QStringLiteral("Chart.pdf"), c.bytes);
        const ZaveChart chart = *session->selectedChart();
        ASSERT_EQ(chart.assetID, id);
        load(chart);
        EXPECT_EQ(reader.stateKind(), Kind::failed);
        EXPECT_EQ(reader.failureText(), c.text);
        EXPECT_EQ(reader.pageCount(), 0);
        EXPECT_EQ(reader.document() != nullptr, c.keepsDocument);
        EXPECT_EQ(reader.loadedAssetID().has_value(), c.keepsDocument);
        // A failed opening is tried again, even unforced.
        load(chart);
        EXPECT_EQ(reader.stateKind(), Kind::failed);
    }
    // Each of the four cases keeps one chart, and the eight loads neither add nor remove any.
    EXPECT_EQ(session->chartLibrary().charts.size(), 4u) << "the reader never writes the library";
}

TEST_F(PDFReaderModel, AMissingOrChangedCopyIsReportedAndNothingIsHeld) {
    const ZaveChart chart = chartOf(chartpdfs::pages(2));
    // The path of the stored copy lets the test change the file itself while the chart and its
    // asset record stay as they were.
    const QString file = testsupport::await(store->assetURL(assetOf(chart)));
    // The record still holds the full byte count, so the store refuses the 10 bytes that are left,
    // and the reader passes on the store's own description.
    QFile(file).resize(10);
    load(chart);
    EXPECT_EQ(reader.stateKind(), Kind::failed);
    EXPECT_EQ(reader.failureText(), ZaveStoreError::invalidDocument(QStringLiteral("Original asset size changed")).description());

    ASSERT_TRUE(QFile::remove(file));
    load(chart);
    EXPECT_EQ(reader.failureText(), ZavePDFReaderModel::missingCopyText);
    EXPECT_EQ(reader.document(), nullptr);
    EXPECT_FALSE(reader.loadedAssetID());
}

TEST_F(PDFReaderModel, ALockedPdfWaitsForItsPassword) {
    // Remembering index 1, the second of two pages, shows later that unlocking goes to the
    // remembered page and not to the first.
    const ZaveChart chart = chartOf(chartpdfs::locked(), 1);
    reader.unlock(chartpdfs::lockedPassword, chart); // not locked yet: nothing
    EXPECT_EQ(reader.stateKind(), Kind::idle);
    load(chart);
    EXPECT_EQ(reader.stateKind(), Kind::locked);
    EXPECT_EQ(reader.pageCount(), 0);
    // Waiting for a password keeps the document, unlike a damaged file, though its page count is
    // still 0.
    EXPECT_NE(reader.document(), nullptr);
    EXPECT_FALSE(reader.passwordError());

    reader.unlock(QStringLiteral("guess"), chart);
    EXPECT_EQ(reader.stateKind(), Kind::locked);
    EXPECT_EQ(reader.passwordError(), ZavePDFReaderModel::wrongPasswordText);
    load(chart); // the same asset, unforced: keeps waiting
    EXPECT_EQ(reader.passwordError(), ZavePDFReaderModel::wrongPasswordText);

    reader.unlock(chartpdfs::lockedPassword, chart);
    EXPECT_EQ(reader.stateKind(), Kind::ready);
    EXPECT_FALSE(reader.passwordError());
    EXPECT_EQ(reader.pageCount(), 2);
    EXPECT_EQ(reader.pageIndex(), 1);
    reader.unlock(QStringLiteral("guess"), chart); // ready: nothing
    EXPECT_FALSE(reader.passwordError());
}

TEST_F(PDFReaderModel, AReadyDocumentIsKeptUnlessForced) {
    const ZaveChart chart = chartOf(chartpdfs::pages(3), 2);
    load(chart);
    QPdfDocument* open = reader.documentObject();
    // Moves off the remembered page 2, so the two loads below can be told apart: a kept document
    // stays on 0, a reopened one returns to 2.
    reader.setPageIndex(0);
    const QUuid request = reader.pageRequestID();
    load(chart);
    EXPECT_EQ(reader.documentObject(), open);
    EXPECT_EQ(reader.pageRequestID(), request) << "no page request";
    EXPECT_EQ(reader.pageIndex(), 0);
    load(chart, true);
    EXPECT_NE(reader.pageRequestID(), request);
    EXPECT_EQ(reader.pageIndex(), 2) << "back on the remembered page";
}

TEST_F(PDFReaderModel, ANewerOpeningOrACloseDropsTheOlderResult) {
    // The two charts differ in page count and remembered page (2 and 1 against 4 and 3), so the
    // final numbers tell which opening won.
    const ZaveChart a = chartOf(chartpdfs::pages(2), 1, QStringLiteral("A.pdf"));
    const ZaveChart b = chartOf(chartpdfs::pages(4), 3, QStringLiteral("B.pdf"));
    // The store's one thread is held, so the first opening is surely still waiting when the
    // second one starts.
    QSemaphore gate;
    // The task blocks the store's thread until the gate is released. It holds the gate by
    // reference, so it has to be finished before the test leaves this scope.
    auto held = store->run([&gate](ZaveStoreCore&) {
        gate.acquire();
        return true;
    });
    auto first = reader.load(assetOf(a), a, *store, false);
    EXPECT_EQ(reader.stateKind(), Kind::loading);
    auto second = reader.load(assetOf(b), b, *store, false);
    // Released only after both loads are queued; waiting for any of the results before this would
    // never end.
    gate.release();
    testsupport::await(std::move(held));
    // The superseded opening still completes its result, so a caller waiting for it is not left
    // hanging.
    testsupport::await(std::move(first));
    testsupport::await(std::move(second));
    EXPECT_EQ(reader.loadedAssetID(), b.assetID);
    EXPECT_EQ(reader.pageCount(), 4);
    EXPECT_EQ(reader.pageIndex(), 3);

    auto late = reader.load(assetOf(a), a, *store, true);
    // Nothing waits between the load and the close, so the result is collected only after the
    // close and must not bring the document back.
    reader.close();
    testsupport::await(std::move(late));
    EXPECT_EQ(reader.stateKind(), Kind::idle);
    EXPECT_EQ(reader.document(), nullptr);
    EXPECT_FALSE(reader.loadedAssetID());
}

TEST_F(PDFReaderModel, PageRequestsOnlyWithinAReadyDocument) {
    const ZaveChart chart = chartOf(chartpdfs::pages(5));
    reader.setAutoScrolling(true);
    reader.goToPage(1); // idle
    EXPECT_TRUE(reader.isAutoScrolling());
    load(chart);
    // Set again after the load, so the refused requests below start with auto-scroll running
    // whatever the opening did to it.
    reader.setAutoScrolling(true);
    // The nearest indexes outside five pages, one on each side.
    for (int refused : {-1, 5}) {
        const QUuid request = reader.pageRequestID();
        reader.goToPage(refused);
        EXPECT_EQ(reader.pageRequestID(), request);
        EXPECT_TRUE(reader.isAutoScrolling());
    }
    reader.goToPage(0); // the page shown: still a new request, and auto-scroll stops
    const QUuid first = reader.pageRequestID();
    EXPECT_FALSE(reader.isAutoScrolling());
    reader.goToPage(0);
    EXPECT_NE(reader.pageRequestID(), first);
    reader.goToPage(4);
    EXPECT_EQ(reader.requestedPage(), 4);
    EXPECT_EQ(reader.pageIndex(), 0) << "the page follows what the canvas reports";

    reader.setAutoScrolling(true);
    // Holds 4, while the page shown is 0. Closing resets the page shown but leaves the last
    // request alone.
    const int requested = reader.requestedPage();
    reader.close();
    EXPECT_FALSE(reader.isAutoScrolling());
    EXPECT_EQ(reader.pageIndex(), 0);
    EXPECT_EQ(reader.requestedPage(), requested);
    EXPECT_EQ(reader.pageCount(), 0);
}
