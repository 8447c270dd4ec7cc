// The chart library's operations: a PDF copied in as a new chart, opening, the one validated
// edit path of a chart, page-to-bar links, soft removal and restore, and the lookups the chart
// screens and practice pages read. Views never change the library themselves.

#include "Veltrane/Session/ZaveSession.h"

#include "Common/Error.h"
#include "Common/Files.h"
#include "Common/UuidText.h"
#include "Common/Worker.h"
#include "Veltrane/Store/ZaveStore.h"

#include <QFileInfo>
#include <QPdfDocument>

#include <algorithm>

namespace {

// Limits the links of one chart. With 128 stored, linkChartPage can still move an existing link to
// another page but adds no new one.
constexpr std::size_t kMaximumChartLinks = 128;

// Points into the library passed in, so callers edit their own copy and then publish it. Removed
// charts are found as well: restoreChart depends on that, and updateChart tests removedAt itself.
ZaveChart* sessionChartNamed(ZaveChartLibrary& library, const QUuid& id) {
    const auto it = std::find_if(library.charts.begin(), library.charts.end(),
                                 [&](const ZaveChart& c) { return c.assetID == id; });
    return it == library.charts.end() ? nullptr : &*it;
}

const QString unreadablePdfText =
    QStringLiteral("This file is not a PDF that can be read, so it was not imported. The original file has not been changed.");

// Whether the file opens as a PDF with at least one page; a PDF locked by a password counts, as
// the reader asks for it. Runs on a worker thread: a large file must not hold up the window.
bool readablePdf(const QString& path) {
    // Never a pipe or a device, which could hold the reading thread; the store refuses a link.
    if (!common::files::openRegularFile(path).isOpen())
        return true; // the store's copy says why, in its own words
    // Created inside the worker's call, so this QObject lives and dies on the thread that uses it.
    QPdfDocument document;
    const QPdfDocument::Error opened = document.load(path);
    if (opened == QPdfDocument::Error::IncorrectPassword)
        return true;
    // A document that opens but has no pages is refused as well.
    return opened == QPdfDocument::Error::None && document.pageCount() > 0;
}

} // namespace

// Checks the file, copies it into the store, then adds, selects and saves the chart. The id
// returned is the asset's, which is also the key every chart lookup here uses; nullopt means
// nothing was added.
QCoro::Task<std::optional<QUuid>> ZaveSession::importChart(QString path) {
    if (!documentEditable() || m_isImportingChart)
        co_return std::nullopt;
    // Compares the name alone, in lower case, so "Song.PDF" passes; the contents are checked
    // further down.
    if (QFileInfo(path).suffix().toLower() != QLatin1String("pdf")) {
        setErrorMessage(QStringLiteral("Choose a PDF chart. The original file has not been changed."));
        co_return std::nullopt;
    }
    setImportingChart(true);
    QPointer<ZaveSession> self(this);
    ZaveStore* store = &m_store;

    // A file that only carries the name is refused before anything is kept.
    auto check = [path] { return readablePdf(path); };
    const bool readable = co_await common::runOn(QThreadPool::globalInstance(), std::move(check));
    if (!self)
        co_return std::nullopt;
    if (!readable) {
        setErrorMessage(unreadablePdfText);
        setImportingChart(false);
        co_return std::nullopt;
    }

    std::optional<ZaveAsset> copied;
    std::exception_ptr failure;
    try {
        copied = co_await store->importFile(path, ZaveAssetKind::document);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return std::nullopt;
    if (failure || !copied) {
        setErrorMessage(common::errorSentence(failure));
        setImportingChart(false);
        co_return std::nullopt;
    }
    const ZaveAsset asset = *copied;

    // One save for the whole batch.
    m_isRestoring = true;
    // The asset goes in before the chart, which refers to it by id.
    std::vector<ZaveAsset> assets = m_assets;
    assets.push_back(asset);
    setAssets(std::move(assets));
    ZaveChartLibrary library = m_chartLibrary;
    ZaveChart chart;
    chart.assetID = asset.id;
    library.charts.push_back(chart);
    // Published before the two ids below are set, so neither ever names a chart that the library
    // does not hold yet.
    setChartLibrary(library);
    library.selectedChartID = asset.id;
    setChartLibrary(library);
    library.lastOpenedChartID = asset.id;
    setChartLibrary(std::move(library));
    m_isRestoring = false;

    // The id is returned whether or not this succeeds, because the chart is already in the live
    // library.
    if (!co_await saveAndAcknowledgeImport(asset.id))
        co_return asset.id;
    setImportingChart(false);
    co_return asset.id;
}

void ZaveSession::openChart(const QUuid& id) {
    if (!documentEditable())
        return;
    // Only visible charts can be opened, so an id kept from before a removal does nothing.
    const auto visible = m_chartLibrary.visibleCharts();
    if (std::none_of(visible.begin(), visible.end(), [&](const ZaveChart& c) { return c.assetID == id; }))
        return;
    ZaveChartLibrary library = m_chartLibrary;
    library.lastOpenedChartID = id;
    setChartLibrary(library);
    library.selectedChartID = id;
    setChartLibrary(std::move(library));
    presentTool(ZaveTool::reader);
}

// The change is applied to a copy of the chart, so a result that fails validation never touches
// the stored one. Removed charts cannot be edited until they are restored.
void ZaveSession::updateChart(const QUuid& id, const std::function<void(ZaveChart&)>& change) {
    if (!documentEditable())
        return;
    ZaveChartLibrary library = m_chartLibrary;
    ZaveChart* stored = sessionChartNamed(library, id);
    if (!stored || stored->removedAt)
        return;
    ZaveChart copy = *stored;
    change(copy);
    try {
        copy.validate();
    } catch (const std::exception&) {
        return; // refused quietly: the stored chart stays
    }
    // An edit that changes nothing ends here and does not publish the library again.
    if (copy == *stored)
        return;
    *stored = std::move(copy);
    setChartLibrary(std::move(library));
}

// Links a bar to a page, or moves its link if one still matches the timeline. Linking a bar to
// page index 2 and then 4 leaves one link, at 4. If the timeline has changed so that the old link
// no longer matches, that link stays and a second is added.
void ZaveSession::linkChartPage(const QUuid& id, qint64 page, const QString& measureID) {
    const VTMusicalTimeline timeline = m_timeline;
    const auto measure = std::find_if(timeline.measures.begin(), timeline.measures.end(),
                                      [&](const VTMeasure& m) { return m.id == measureID; });
    if (measure == timeline.measures.end() || page < 0)
        return;
    ZaveChartAnchor link;
    link.id = common::uuids::make();
    link.pageIndex = page;
    link.measureID = measureID;
    // The link records the ids of all bars and this bar's meter as they stand now, not just the
    // bar it points to.
    for (const VTMeasure& m : timeline.measures)
        link.measureIDs.push_back(m.id);
    link.numerator = measure->meter.numerator;
    link.denominator = measure->meter.denominator;

    updateChart(id, [&](ZaveChart& chart) {
        std::vector<ZaveChartAnchor> links = chart.anchors.value_or(std::vector<ZaveChartAnchor>{});
        const auto applying = std::find_if(links.begin(), links.end(), [&](const ZaveChartAnchor& a) {
            return a.measureID == measureID && a.matches(timeline);
        });
        if (applying != links.end())
            applying->pageIndex = page;
        else if (links.size() < kMaximumChartLinks)
            links.push_back(link);
        // When the limit stops a new link, the list is the same as before, and updateChart drops
        // the edit as unchanged.
        chart.anchors = std::move(links);
    });
}

// Removal only stamps removedAt; the chart, its links and its asset stay, which is what lets
// restoreChart bring it back.
void ZaveSession::removeChart(const QUuid& id) {
    if (!documentEditable())
        return;
    ZaveChartLibrary library = m_chartLibrary;
    ZaveChart* chart = sessionChartNamed(library, id);
    if (!chart)
        return;
    // Holds back saving while the library is set up to twice; the one save is scheduled after the
    // flag drops.
    m_isRestoring = true;
    chart->removedAt = m_clock.now();
    setChartLibrary(library);
    // A removed chart must not stay selected. lastOpenedChartID is left alone, so resumableChart
    // offers the chart again once it is restored.
    if (library.selectedChartID == id) {
        library.selectedChartID.reset();
        setChartLibrary(std::move(library));
    }
    m_isRestoring = false;
    schedulePersistence();
}

// Only clears the removal stamp: a chart that was selected when removed comes back unselected.
void ZaveSession::restoreChart(const QUuid& id) {
    if (!documentEditable())
        return;
    ZaveChartLibrary library = m_chartLibrary;
    ZaveChart* chart = sessionChartNamed(library, id);
    if (!chart)
        return;
    chart->removedAt.reset();
    setChartLibrary(std::move(library));
}

std::optional<ZaveAsset> ZaveSession::chartAsset(const ZaveChart& chart) const {
    const auto it = std::find_if(m_assets.begin(), m_assets.end(), [&](const ZaveAsset& a) { return a.id == chart.assetID; });
    if (it == m_assets.end())
        return std::nullopt;
    return *it;
}

// Returns a copy, and nullopt if the selected id names a removed or unknown chart.
std::optional<ZaveChart> ZaveSession::selectedChart() const {
    if (!m_chartLibrary.selectedChartID)
        return std::nullopt;
    for (const ZaveChart& c : m_chartLibrary.charts)
        if (!c.removedAt && c.assetID == *m_chartLibrary.selectedChartID)
            return c;
    return std::nullopt;
}

// The selected chart is used only when no last opened id is recorded. If chart A was opened last
// and has been removed, the result is nullopt, even with another chart selected.
std::optional<ZaveChart> ZaveSession::resumableChart() const {
    const std::optional<QUuid> target =
        m_chartLibrary.lastOpenedChartID ? m_chartLibrary.lastOpenedChartID : m_chartLibrary.selectedChartID;
    if (!target)
        return std::nullopt;
    for (const ZaveChart& c : m_chartLibrary.charts)
        if (!c.removedAt && c.assetID == *target)
            return c;
    return std::nullopt;
}
