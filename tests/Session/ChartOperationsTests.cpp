// The chart library's operations: importing a PDF (refused names, store refusals, one at a
// time, the saved batch and its journal), opening, the validated edit path, page-to-bar links
// against a changing timeline, soft removal and restore, and the lookups.

#include "SessionFixture.h"

#include "Charts/screens/ChartPdfs.h"
#include "Common/UuidText.h"

#include <QDir>

using namespace sessiontest;

namespace {

// Names that do not end in .pdf get this text, while a file with the right name whose content does
// not open gets the one below. The table of refused imports compares both in full, so a change of
// wording in the library has to be repeated here.
const QString pdfMessage = QStringLiteral("Choose a PDF chart. The original file has not been changed.");
const QString unreadableMessage =
    QStringLiteral("This file is not a PDF that can be read, so it was not imported. The original file has not been changed.");

// Each test starts from a session that has finished loading, because imports and opening do
// nothing before that. Only the one-at-a-time test replaces it with a session that is not loaded.
class ChartOperations : public SessionTest {
protected:
    void SetUp() override { startAndLoad(); }

    // Gives the id of the new chart, or nothing when the import is refused. The default bytes form
    // a readable PDF, so a test that passes only a name is testing the name.
    std::optional<QUuid> import(const QString& name, const QByteArray& bytes = chartpdfs::pages(1)) {
        const auto id = testsupport::await(session->importChart(writeOutside(name, bytes)));
        settle();
        return id;
    }
    // For tests that need a chart to work on. EXPECT_TRUE does not end the test, so a failed
    // import hands back a null id and the lookups that follow report their own failures too.
    QUuid imported(const QString& name = QStringLiteral("Score.pdf")) {
        const auto id = import(name);
        EXPECT_TRUE(id);
        return id.value_or(QUuid());
    }
    // Searches the library afresh and returns a copy, so a value held from before an edit does not
    // show that edit; call it again after each step. Removed charts are found as well. ADD_FAILURE
    // is used because the ASSERT macros cannot be used in a function that returns a value.
    ZaveChart chart(const QUuid& id) const {
        for (const ZaveChart& c : session->chartLibrary().charts)
            if (c.assetID == id)
                return c;
        ADD_FAILURE() << "no chart";
        return {};
    }
    // The journal keeps one file per import, named by the asset id in lower case:
    // FileImports/<id>.json. The file is there until the import is acknowledged.
    bool journalled(const QUuid& assetID) const {
        return exists(QStringLiteral("FileImports/") + common::uuids::lower(assetID) + QStringLiteral(".json"));
    }
    // at() throws when the index is past the end, so a timeline that is too short fails the test
    // instead of reading stray memory.
    QString measureID(std::size_t index) const { return session->timeline().measures.at(index).id; }
};

} // namespace

TEST_F(ChartOperations, AnImportIsCopiedSelectedSavedAndAcknowledged) {
    // The capitals are deliberate: the check of the extension must ignore case. This chart also
    // gives the second import something to be appended after.
    const QUuid first = imported(QStringLiteral("Score.PDF"));
    const QUuid id = imported(QStringLiteral("Etude.pdf"));
    EXPECT_NE(first, id);
    ASSERT_EQ(session->chartLibrary().charts.size(), 2u);
    // This refers into the session's own vector, so it must be taken after both imports; another
    // one could move the elements and leave it dangling.
    const ZaveChart& made = session->chartLibrary().charts.back();
    EXPECT_EQ(made.assetID, id) << "appended after the existing charts";
    EXPECT_EQ(made.pageIndex, 0);
    EXPECT_EQ(made.mode, ZaveChartReadingMode::scroll);
    EXPECT_EQ(made.appearance, ZaveChartAppearance::paper);
    EXPECT_EQ(made.pointsPerSecond, 18.0);
    EXPECT_FALSE(made.removedAt);
    EXPECT_FALSE(made.anchors);
    // An import selects its chart and also records it as last opened, so the resume line and the
    // selection both lead to the second chart although nothing called openChart.
    EXPECT_EQ(session->chartLibrary().selectedChartID, id);
    EXPECT_EQ(session->chartLibrary().lastOpenedChartID, id);
    EXPECT_EQ(session->resumableChart()->assetID, id);
    EXPECT_EQ(session->selectedChart()->assetID, id);
    const auto asset = session->chartAsset(made);
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->displayName, QStringLiteral("Etude.pdf"));
    EXPECT_EQ(asset->kind, ZaveAssetKind::document);
    EXPECT_EQ(asset->fileExtension, QStringLiteral("pdf"));
    EXPECT_FALSE(session->isImportingChart());
    EXPECT_EQ(session->storageState(), StorageState::saved);
    EXPECT_EQ(savedDocument().chartLibrary, session->chartLibrary());
    EXPECT_FALSE(journalled(id)) << "acknowledged once the save held it";
    EXPECT_FALSE(session->errorMessage());
}

TEST_F(ChartOperations, RefusedImportsShowTheirMessageAndStoreNothing) {
    const QByteArray whole = chartpdfs::pages(2);
    // Rows that give no bytes fall back to a readable one-page PDF, so the first three can only be
    // refused for their names. The later rows have an acceptable name and are refused for their
    // content.
    const struct {
        const char* name;
        bool folder;
        std::optional<QString> message; // none: the store's own sentence
        QByteArray bytes = chartpdfs::pages(1);
    } cases[] = {
        {"score.pdf.txt", false, pdfMessage},
        {"score", false, pdfMessage},
        {"notes.png", false, pdfMessage},
        {"folder.pdf", true, std::nullopt},
        // Named as a PDF, but not one that opens: nothing of it is kept.
        {"words.pdf", false, unreadableMessage, QByteArray("just some words, not a PDF at all")},
        {"empty.pdf", false, unreadableMessage, QByteArray()},
        {"zeros.pdf", false, unreadableMessage, QByteArray(4 << 20, '\0')},
        {"truncated.pdf", false, unreadableMessage, whole.left(whole.size() / 2)},
        {"damaged.pdf", false, unreadableMessage, chartpdfs::damaged()},
        {"no pages.pdf", false, unreadableMessage, chartpdfs::withoutPages()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each row, otherwise the message left by the row before would satisfy the
        // check below even if this import said nothing.
        session->setErrorMessage(std::nullopt);
        std::optional<QUuid> id;
        // A folder called folder.pdf gets past the check of the name and is refused further on, so
        // the row asks only that some message appears and does not fix its text.
        if (c.folder) {
            QDir().mkpath(tmp.path() + QStringLiteral("/picked/") + QString::fromUtf8(c.name));
            id = testsupport::await(session->importChart(tmp.path() + QStringLiteral("/picked/") + QString::fromUtf8(c.name)));
        } else {
            id = import(QString::fromUtf8(c.name), c.bytes);
        }
        EXPECT_FALSE(id);
        // Has to be an ASSERT, since the comparison below dereferences the optional.
        ASSERT_TRUE(session->errorMessage());
        if (c.message) {
            EXPECT_EQ(*session->errorMessage(), *c.message);
        }
        EXPECT_TRUE(session->assets().empty());
        EXPECT_TRUE(session->chartLibrary().charts.empty());
        EXPECT_FALSE(session->isImportingChart());
    }
    // The session's lists being empty does not prove that the disk is clean, so the folders are
    // read too: no copied file and no journal entry may remain from any row. A folder that was
    // never created also lists as empty.
    EXPECT_TRUE(QDir(path(QStringLiteral("Assets"))).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(path(QStringLiteral("FileImports"))).entryList(QDir::Files).isEmpty());
}

// A PDF locked with a password is a chart: the reader asks for the password when it opens.
TEST_F(ChartOperations, ALockedPdfImports) {
    const auto id = import(QStringLiteral("Locked.pdf"), chartpdfs::locked());
    ASSERT_TRUE(id);
    EXPECT_EQ(session->chartLibrary().charts.size(), 1u);
    EXPECT_FALSE(session->errorMessage());
}

TEST_F(ChartOperations, ALinkedPdfIsRefusedAndItsTargetLeftAlone) {
    const QString target = writeOutside(QStringLiteral("real.pdf"), chartpdfs::pages(1));
    const QString link = tmp.path() + QStringLiteral("/picked/link.pdf");
    ASSERT_TRUE(QFile::link(target, link));
    // The link's name ends in .pdf and its target is a readable PDF, so being a link is the only
    // ground left for refusing it.
    EXPECT_FALSE(testsupport::await(session->importChart(link)));
    EXPECT_TRUE(session->errorMessage());
    EXPECT_TRUE(session->chartLibrary().charts.empty());
}

TEST_F(ChartOperations, OneImportAtATimeAndNoneBeforeTheLoad) {
    // Kept without waiting for it, so that the second import arrives while this one is under way.
    // The importing flag must already be set when the call returns.
    auto running = session->importChart(writeOutside(QStringLiteral("a.pdf"), chartpdfs::pages(1)));
    EXPECT_TRUE(session->isImportingChart());
    EXPECT_FALSE(testsupport::await(session->importChart(writeOutside(QStringLiteral("b.pdf"), QByteArray("%PDF")))));
    EXPECT_FALSE(session->errorMessage()) << "the second is refused without a message";
    EXPECT_TRUE(testsupport::await(std::move(running)));
    settle();
    EXPECT_EQ(session->chartLibrary().charts.size(), 1u);

    // The old session is destroyed before start() builds another one in the fixture.
    session.reset();
    start(); // not loaded: nothing runs, nothing is said
    // In a loaded session a .txt file would bring up the message about choosing a PDF. Silence
    // here shows that the check for a finished load comes before the check of the name.
    EXPECT_FALSE(testsupport::await(session->importChart(writeOutside(QStringLiteral("c.txt"), QByteArray("x")))));
    EXPECT_FALSE(session->errorMessage());
    session->openChart(QUuid::createUuid());
    EXPECT_FALSE(session->presentedTool());
}

TEST_F(ChartOperations, OpeningSelectsAVisibleChartAndBringsUpTheReader) {
    const QUuid a = imported(QStringLiteral("A.pdf"));
    const QUuid b = imported(QStringLiteral("B.pdf"));
    // B was imported last and is therefore selected, so opening A has to change the selection for
    // the next checks to pass.
    session->openChart(a);
    EXPECT_EQ(session->chartLibrary().selectedChartID, a);
    EXPECT_EQ(session->chartLibrary().lastOpenedChartID, a);
    EXPECT_EQ(session->presentedTool(), ZaveTool::reader);
    EXPECT_FALSE(session->showsStudentPanel());

    // The reader is still up from opening A. Without clearing it, a refused open could not be told
    // from one that worked.
    session->setPresentedTool(std::nullopt);
    session->removeChart(b);
    session->openChart(b);
    EXPECT_EQ(session->chartLibrary().selectedChartID, a) << "a removed chart does not open";
    EXPECT_FALSE(session->presentedTool());
    session->restoreChart(b);
    EXPECT_EQ(session->chartLibrary().selectedChartID, a) << "restoring does not select";
    EXPECT_FALSE(session->chartLibrary().charts.back().removedAt);
}

TEST_F(ChartOperations, EditsAreValidatedAndRemovedChartsNeverChange) {
    const QUuid id = imported();
    // The import's own save must be finished before the bytes are read, or it would later look
    // like a save caused by the edits below.
    finishSaving();
    const QByteArray before = savedBytes();
    // A speed of 2 is refused, so the chart keeps its 18, and the refusal shows no message.
    session->updateChart(id, [](ZaveChart& c) { c.pointsPerSecond = 2; });
    EXPECT_EQ(chart(id).pointsPerSecond, 18.0);
    EXPECT_FALSE(session->errorMessage());
    session->updateChart(id, [](ZaveChart&) {});
    finishSaving();
    EXPECT_EQ(savedBytes(), before) << "an unchanged chart schedules no save";

    // Both fields change in one edit and are kept together. Page 4 is accepted although the file
    // was made with a single page, so an edit does not compare the index with the PDF's page
    // count.
    session->updateChart(id, [](ZaveChart& c) {
        c.pageIndex = 4;
        c.appearance = ZaveChartAppearance::dark;
    });
    EXPECT_EQ(chart(id).pageIndex, 4);
    finishSaving();
    EXPECT_EQ(savedDocument().chartLibrary->charts.front().appearance, ZaveChartAppearance::dark);

    // An unknown id changes nothing. Neither does an edit after removal: the page stays at 4 and
    // never becomes 1 or 7.
    session->updateChart(QUuid::createUuid(), [](ZaveChart& c) { c.pageIndex = 1; });
    session->removeChart(id);
    session->updateChart(id, [](ZaveChart& c) { c.pageIndex = 7; });
    EXPECT_EQ(chart(id).pageIndex, 4);
}

TEST_F(ChartOperations, LinksMoveWithTheirMeasureAndStayWhenTheTimelineChanges) {
    const QUuid id = imported();
    session->addGrooveMeasure();
    ASSERT_GE(session->timeline().measures.size(), 2u);
    const QString first = measureID(0);
    const QString second = measureID(1);

    session->linkChartPage(id, 2, first);
    ASSERT_TRUE(chart(id).anchors);
    ASSERT_EQ(chart(id).anchors->size(), 1u);
    // A copy, because the next calls change the list it comes from and its id is compared
    // afterwards.
    const ZaveChartAnchor made = chart(id).anchors->front();
    EXPECT_EQ(made.pageIndex, 2);
    EXPECT_EQ(made.measureID, first);
    // A link records the ids of all the measures in the timeline, not just its own. That is why
    // adding a measure later is enough to stop it applying.
    EXPECT_EQ(made.measureIDs.size(), session->timeline().measures.size());
    EXPECT_EQ(made.numerator, session->timeline().measures.front().meter.numerator);

    // Same measure, unchanged timeline: the existing link goes from page 2 to page 3 and keeps its
    // id, so the count stays at 1.
    session->linkChartPage(id, 3, first);
    ASSERT_EQ(chart(id).anchors->size(), 1u);
    EXPECT_EQ(chart(id).anchors->front().id, made.id) << "the applying link is moved";
    EXPECT_EQ(chart(id).anchors->front().pageIndex, 3);

    // Links are told apart by measure and not by page, so page 3 now has two of them.
    session->linkChartPage(id, 3, second);
    EXPECT_EQ(chart(id).anchors->size(), 2u) << "a page may carry several measures";

    // Refused: a negative page, an unknown measure.
    session->linkChartPage(id, -1, first);
    session->linkChartPage(id, 1, QStringLiteral("no such measure"));
    EXPECT_EQ(chart(id).anchors->size(), 2u);
    EXPECT_EQ(chart(id).anchors->front().pageIndex, 3);

    // After the timeline changes the old link stops applying and a new one joins it.
    session->addGrooveMeasure();
    // The list now holds the old link to the first measure (page 3), the second measure's link
    // (page 3) and the new one (page 5). New links go to the end, which the indexes below rely on.
    session->linkChartPage(id, 5, first);
    ASSERT_EQ(chart(id).anchors->size(), 3u);
    EXPECT_EQ(chart(id).anchors->at(0).pageIndex, 3);
    EXPECT_EQ(chart(id).anchors->at(2).pageIndex, 5);
    EXPECT_EQ(chart(id).anchors->at(2).measureID, first);
}

// The fingerprint holds the meter of the measure linked, not of the timeline's first.
TEST_F(ChartOperations, ALinkKeepsTheMeterOfItsOwnMeasure) {
    const QUuid id = imported();
    session->addGrooveMeasure();
    VTMusicalTimeline t = session->timeline();
    ASSERT_GE(t.measures.size(), 2u);
    // If the first measure already had 3 beats, a link that wrongly took its meter would pass
    // unnoticed.
    ASSERT_NE(t.measures[0].meter.numerator, 3);
    t.measures[1].meter.numerator = 3;
    t.measures[1].meter.denominator = 8;
    // The changed timeline must be in place before linking, because the link copies the meter at
    // that moment.
    session->setTimeline(t);

    session->linkChartPage(id, 1, measureID(1));
    ASSERT_TRUE(chart(id).anchors);
    ASSERT_EQ(chart(id).anchors->size(), 1u);
    const ZaveChartAnchor made = chart(id).anchors->front();
    EXPECT_EQ(made.numerator, 3);
    EXPECT_EQ(made.denominator, 8);
    EXPECT_TRUE(made.matches(session->timeline()));
}

TEST_F(ChartOperations, AFullChartGainsNoLinkButItsLinksStillMove) {
    const QUuid id = imported();
    const QString first = measureID(0);
    // These 127 links name a measure that is not in the timeline, so none of them applies and none
    // can be moved. They only take up room, leaving one place below the limit of 128.
    session->updateChart(id, [&](ZaveChart& c) {
        std::vector<ZaveChartAnchor> links;
        for (int i = 0; i < 127; ++i)
            links.push_back({QUuid::createUuid(), i, QStringLiteral("gone"), {QStringLiteral("gone")}, 4, 4});
        c.anchors = links;
    });
    session->linkChartPage(id, 200, first);
    ASSERT_EQ(chart(id).anchors->size(), 128u);
    // The added measure gives measureID(1) something to find, and it also stops the link on page
    // 200 from applying. Both calls below would therefore need a new link, and a full chart gets
    // none.
    session->addGrooveMeasure();
    session->linkChartPage(id, 201, measureID(1));
    EXPECT_EQ(chart(id).anchors->size(), 128u);
    session->linkChartPage(id, 9, measureID(0));
    EXPECT_EQ(chart(id).anchors->size(), 128u);
    EXPECT_EQ(chart(id).anchors->back().pageIndex, 200) << "the old link no longer applies";
}

TEST_F(ChartOperations, RemovingClearsTheSelectionAndTheResumeLine) {
    const QUuid a = imported(QStringLiteral("A.pdf"));
    const QUuid b = imported(QStringLiteral("B.pdf"));
    session->removeChart(b);
    const QDateTime first = *chart(b).removedAt;
    // B was selected and last opened, being the latest import. Removal clears the selection but
    // keeps the last-opened id, and that id is what holds back the resume line.
    EXPECT_FALSE(session->chartLibrary().selectedChartID);
    EXPECT_EQ(session->chartLibrary().lastOpenedChartID, b);
    EXPECT_FALSE(session->selectedChart());
    EXPECT_FALSE(session->resumableChart()) << "no fall-back although A is visible";
    EXPECT_EQ(session->chartLibrary().visibleCharts().size(), 1u);

    // A visible chart selected beside the removed last-opened one: still no resume line; only
    // without a last-opened chart does the selection stand in.
    ZaveChartLibrary library = session->chartLibrary();
    library.selectedChartID = a;
    session->setChartLibrary(library);
    ASSERT_TRUE(session->selectedChart());
    EXPECT_FALSE(session->resumableChart()) << "the last-opened chart decides, removed or not";
    library.lastOpenedChartID.reset();
    session->setChartLibrary(library);
    ASSERT_TRUE(session->resumableChart());
    EXPECT_EQ(session->resumableChart()->assetID, a);
    // Puts back the state that the removal left, so the saved library compared further down is the
    // one a user would have.
    library.selectedChartID.reset();
    library.lastOpenedChartID = b;
    session->setChartLibrary(library);

    // The removal date comes from the test clock, so without this step the second date could equal
    // the first.
    advance(std::chrono::minutes(2));
    session->removeChart(b);
    EXPECT_GT(*chart(b).removedAt, first) << "a second removal moves the date";
    finishSaving();
    EXPECT_EQ(savedDocument().chartLibrary, session->chartLibrary());
    EXPECT_EQ(savedDocument().assets.size(), 2u) << "the asset stays";

    // A chart whose asset id matches no stored asset finds nothing, and the lookup reports that
    // with an empty result.
    ZaveChart orphan;
    orphan.assetID = QUuid::createUuid();
    EXPECT_FALSE(session->chartAsset(orphan));
    EXPECT_TRUE(session->chartAsset(chart(a)));
}
