/*
 * Keeps a PDF reader in step with the chart selected in the session and turns the surface's
 * controls into session edits. Session signals lead to refreshChart(), which renews the local copy
 * m_chart and, when another chart is selected, has loadSelected() open it. Page turns travel the
 * other way: rememberPage() writes the reader's index into the chart. Settings are stored through
 * updateChart() and read back from m_chart, so a getter shows a new value after the next refresh.
 * Auto-scroll and following linked pages exclude each other, since the toggle for one ends the
 * other.
 */
#include "Veltrane/Charts/screens/ZaveChartReaderModel.h"

#include "Common/UuidText.h"
#include "Veltrane/Session/CoreSlice.h"
#include "Veltrane/Session/ZaveSession.h"

#include <QRegularExpression>

#include <cmath>

ZaveChartReaderModel::ZaveChartReaderModel(QObject* parent)
    : SessionViewModel(parent), m_reader(new ZavePDFReaderModel(this)) {
    connect(m_reader, &ZavePDFReaderModel::stateChanged, this, &ZaveChartReaderModel::pageChanged);
    connect(m_reader, &ZavePDFReaderModel::pageCountChanged, this, &ZaveChartReaderModel::pageChanged);
    // The page count decides whether a link's page exists, so hasUsableLink must be read again as
    // well as the page texts.
    connect(m_reader, &ZavePDFReaderModel::pageCountChanged, this, &ZaveChartReaderModel::linksChanged);
    connect(m_reader, &ZavePDFReaderModel::pageIndexChanged, this, &ZaveChartReaderModel::pageChanged);
    connect(m_reader, &ZavePDFReaderModel::pageIndexChanged, this, &ZaveChartReaderModel::rememberPage);
}

void ZaveChartReaderModel::follow(ZaveSession* session) {
    if (session) {
        connect(session, &ZaveSession::chartLibraryChanged, this, &ZaveChartReaderModel::refreshChart);
        connect(session, &ZaveSession::assetsChanged, this, &ZaveChartReaderModel::refreshChart);
        connect(session, &ZaveSession::timelineChanged, this, &ZaveChartReaderModel::linksChanged);
        connect(session, &ZaveSession::coreChanged, this, &ZaveChartReaderModel::soundingMeasureChanged);
        connect(session, &ZaveSession::storageStateChanged, this, &ZaveChartReaderModel::storageChanged);
        connect(session, &ZaveSession::enginesChanged, this, &ZaveChartReaderModel::transportChanged);
        // A start or stop also moves the sounding position.
        coreslice::follow(
            this, session,
            [](const VTSessionCore& core) {
                // The key holds just whether a sounding position exists, not which one, so moving
                // from one measure to the next doesn't alter this half of the pair.
                return std::pair(coreslice::without(core, coreslice::playingParts),
                                 core.selection.soundingPosition.has_value());
            },
            [this] { emit transportChanged(); });
        // Takes the present measure as the starting point, so the first coreChanged after
        // attaching turns no page unless the measure really differs.
        const auto& sounding = session->core().selection.soundingPosition;
        m_soundingMeasure = sounding ? std::optional<QString>(sounding->measureID) : std::nullopt;
    }
    // Forgetting the last ID makes a chart selected in the new session count as another chart even
    // when the ID is the same, which also ends page following.
    m_loadingFor.reset();
    refreshChart();
    // With no chart selected, refreshChart() finds no difference from the reset ID and loads
    // nothing; this call is then what closes the reader.
    loadSelected();
    emit storageChanged();
    emit transportChanged();
}

void ZaveChartReaderModel::refreshChart() {
    ZaveSession* s = session();
    const std::optional<ZaveChart> chart = s ? s->selectedChart() : std::nullopt;
    // Compares by asset ID, with no chart as a value of its own, so selecting, switching and
    // clearing all count as a change. An edit to the same chart, such as a new speed, renews
    // m_chart without opening the document again.
    const bool otherChart = (chart ? std::optional<QUuid>(chart->assetID) : std::nullopt) != m_loadingFor;
    // Replaced before the signals go out, because the getters that bindings call in response read
    // m_chart.
    m_chart = chart;
    emit chartChanged();
    emit linksChanged();
    if (otherChart) {
        setFollowsMappedPages(false);
        loadSelected();
    }
}

void ZaveChartReaderModel::loadSelected() {
    ZaveSession* s = session();
    m_loadingFor = m_chart ? std::optional<QUuid>(m_chart->assetID) : std::nullopt;
    const std::optional<ZaveAsset> asset = s && m_chart ? s->chartAsset(*m_chart) : std::nullopt;
    if (!asset) {
        m_reader->close();
        return;
    }
    // Runs on by itself; the reader drops what a newer opening replaced.
    m_reader->load(*asset, *m_chart, s->store(), false);
}

// Runs on each page index change of the reader. The page is captured by value, so the edit stores
// the index read here.
void ZaveChartReaderModel::rememberPage() {
    ZaveSession* s = session();
    // Only a page of this chart's own open document: the close before another chart opens
    // resets the page while the state still reads ready.
    if (!s || !m_chart || m_reader->stateKind() != ZavePDFReaderModel::Kind::ready
        || m_reader->loadedAssetID() != m_chart->assetID)
        return;
    const int page = m_reader->pageIndex();
    s->updateChart(m_chart->assetID, [page](ZaveChart& c) { c.pageIndex = page; });
}

QString ZaveChartReaderModel::chartID() const { return m_chart ? common::uuids::upper(m_chart->assetID) : QString(); }

QString ZaveChartReaderModel::title() const {
    const ZaveSession* s = session();
    if (!s || !m_chart)
        return QString();
    // A chart whose asset can't be found still gets a title, "PDF"; the empty title is kept for no
    // chart at all.
    const auto asset = s->chartAsset(*m_chart);
    return asset ? asset->displayName : QStringLiteral("PDF");
}

// The returned words are the ones chooseMode() takes and the canvas compares with. No chart reads
// as "Scroll".
QString ZaveChartReaderModel::mode() const {
    return m_chart && m_chart->mode == ZaveChartReadingMode::swipe ? QStringLiteral("Swipe") : QStringLiteral("Scroll");
}

QString ZaveChartReaderModel::appearance() const {
    if (!m_chart)
        return QStringLiteral("Paper");
    switch (m_chart->appearance) {
    case ZaveChartAppearance::dim: return QStringLiteral("Dim");
    case ZaveChartAppearance::dark: return QStringLiteral("Dark");
    case ZaveChartAppearance::paper: break;
    }
    return QStringLiteral("Paper");
}

double ZaveChartReaderModel::pointsPerSecond() const {
    return m_chart ? m_chart->pointsPerSecond : ZaveChart::defaultPointsPerSecond;
}

// Both tests are needed: a link may fit the timeline but point past the end of the document, or
// the reverse. Index 3 needs at least four pages.
bool ZaveChartReaderModel::linkApplies(const ZaveChartAnchor& link) const {
    const ZaveSession* s = session();
    return s && link.matches(s->timeline()) && link.pageIndex < m_reader->pageCount();
}

bool ZaveChartReaderModel::hasUsableLink() const {
    if (!m_chart || !m_chart->anchors)
        return false;
    return std::any_of(m_chart->anchors->begin(), m_chart->anchors->end(),
                       [this](const ZaveChartAnchor& a) { return linkApplies(a); });
}

void ZaveChartReaderModel::setFollowsMappedPages(bool follows) {
    if (m_follows == follows)
        return;
    m_follows = follows;
    emit followsMappedPagesChanged();
}

bool ZaveChartReaderModel::isReady() const { return m_reader->stateKind() == ZavePDFReaderModel::Kind::ready; }

QString ZaveChartReaderModel::pageLabel() const {
    if (!isReady())
        return QStringLiteral("\u2014");
    return QStringLiteral("%1 / %2").arg(m_reader->pageIndex() + 1).arg(m_reader->pageCount());
}

QString ZaveChartReaderModel::pageAccessibleName() const {
    if (!isReady())
        return QStringLiteral("No page");
    return QStringLiteral("Page %1 of %2. Go to page").arg(m_reader->pageIndex() + 1).arg(m_reader->pageCount());
}

QString ZaveChartReaderModel::pageAccessibleValue() const {
    return isReady() ? QString::number(m_reader->pageIndex() + 1) : QString();
}

QString ZaveChartReaderModel::pageRangeText() const { return QStringLiteral("1\u2013%1").arg(m_reader->pageCount()); }

// Indexes count from zero: in a three-page document, index 0 can't go back, index 1 can go both
// ways and index 2 can't go forward.
bool ZaveChartReaderModel::canGoPrevious() const { return isReady() && m_reader->pageIndex() >= 1; }

bool ZaveChartReaderModel::canGoNext() const { return isReady() && m_reader->pageIndex() + 1 < m_reader->pageCount(); }

bool ZaveChartReaderModel::showsStorageStatus() const {
    const ZaveSession* s = session();
    return s
           && (s->storageState() == ZaveSession::StorageState::failed
               || s->storageState() == ZaveSession::StorageState::recoveryRequired);
}

bool ZaveChartReaderModel::isTransportRunning() const {
    const ZaveSession* s = session();
    return s && s->isTransportRunning();
}

// "7" and "+7" both give 7 in a ten-page document, while "2.5" and "7a" fail the pattern. "-3"
// passes the pattern and is refused by the range below. The result counts from one.
std::optional<int> ZaveChartReaderModel::jumpTarget(const QString& text, int pageCount) {
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    if (text.isEmpty() || !whole.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok, 10);
    // The pattern puts no limit on the number of digits, so a number too long for 64 bits is
    // caught here.
    if (!ok)
        return std::nullopt;
    // A count of 0 or 1 still accepts page 1. The upper bound is an int, so the cast at the end
    // can't lose digits.
    const int upper = pageCount < 2 ? 1 : pageCount;
    if (number < 1 || number > upper)
        return std::nullopt;
    return static_cast<int>(number);
}

// Auto-scroll stops before the mode is stored, even when there is no chart to store it in. Any
// text other than "Swipe" means scroll.
void ZaveChartReaderModel::chooseMode(const QString& mode) {
    m_reader->setAutoScrolling(false);
    if (ZaveSession* s = session(); s && m_chart) {
        const auto chosen = mode == QLatin1String("Swipe") ? ZaveChartReadingMode::swipe : ZaveChartReadingMode::scroll;
        s->updateChart(m_chart->assetID, [chosen](ZaveChart& c) { c.mode = chosen; });
    }
}

void ZaveChartReaderModel::chooseAppearance(const QString& appearance) {
    ZaveSession* s = session();
    if (!s || !m_chart)
        return;
    // Text that is neither "Dark" nor "Dim" selects paper, which is also what appearance() reports
    // without a chart.
    const auto chosen = appearance == QLatin1String("Dark")  ? ZaveChartAppearance::dark
                        : appearance == QLatin1String("Dim") ? ZaveChartAppearance::dim
                                                             : ZaveChartAppearance::paper;
    s->updateChart(m_chart->assetID, [chosen](ZaveChart& c) { c.appearance = chosen; });
}

void ZaveChartReaderModel::setSpeed(double pointsPerSecond) {
    ZaveSession* s = session();
    // NaN and infinity would pass through std::round() unchanged and be stored in the chart, so
    // they are turned away first.
    if (!s || !m_chart || !std::isfinite(pointsPerSecond))
        return;
    // Whole numbers are stored: 23.6 becomes 24.
    const double speed = std::round(pointsPerSecond);
    s->updateChart(m_chart->assetID, [speed](ZaveChart& c) { c.pointsPerSecond = speed; });
}

void ZaveChartReaderModel::toggleAutoScroll() {
    if (!isReady())
        return;
    // Following is switched off whether auto-scroll is about to start or stop, so that only one of
    // them moves the page.
    setFollowsMappedPages(false);
    if (m_reader->isAutoScrolling()) {
        m_reader->setAutoScrolling(false);
        return;
    }
    // The scroll mode is stored before auto-scroll starts, because the canvas doesn't run
    // auto-scroll in swipe mode.
    if (ZaveSession* s = session(); s && m_chart)
        s->updateChart(m_chart->assetID, [](ZaveChart& c) { c.mode = ZaveChartReadingMode::scroll; });
    m_reader->setAutoScrolling(true);
}

// Auto-scroll stops in both directions of the toggle, the counterpart of toggleAutoScroll() ending
// the following.
void ZaveChartReaderModel::toggleFollow() {
    m_reader->setAutoScrolling(false);
    setFollowsMappedPages(!m_follows);
}

void ZaveChartReaderModel::stopAutoScroll() { m_reader->setAutoScrolling(false); }

void ZaveChartReaderModel::previousPage() {
    if (canGoPrevious())
        m_reader->goToPage(m_reader->pageIndex() - 1);
}

void ZaveChartReaderModel::nextPage() {
    if (canGoNext())
        m_reader->goToPage(m_reader->pageIndex() + 1);
}

void ZaveChartReaderModel::jumpTo(const QString& text) {
    // Typed pages count from one and the reader's from zero, so "3" goes to index 2. Text that
    // jumpTarget() refuses changes nothing.
    if (const auto page = jumpTarget(text, m_reader->pageCount()))
        m_reader->goToPage(*page - 1);
}

void ZaveChartReaderModel::unlock(const QString& password) {
    if (m_chart)
        m_reader->unlock(password, *m_chart);
}

void ZaveChartReaderModel::retry() {
    ZaveSession* s = session();
    if (!s || !m_chart)
        return;
    // Unlike loadSelected(), a missing asset leaves the reader as it is instead of closing it.
    if (const auto asset = s->chartAsset(*m_chart))
        m_reader->load(*asset, *m_chart, s->store(), true);
}

void ZaveChartReaderModel::showLibrary() {
    m_reader->setAutoScrolling(false);
    ZaveSession* s = session();
    if (!s)
        return;
    // Works on a copy and hands the whole library back, so the cleared selection goes in through
    // the session's setter.
    ZaveChartLibrary library = s->chartLibrary();
    library.selectedChartID.reset();
    s->setChartLibrary(std::move(library));
}

// Asks the session for its current selection rather than using m_chart, so a late report from the
// canvas about a chart that has been left can't move the page of the next one.
void ZaveChartReaderModel::canvasShowsPage(const QString& chartID, int page) {
    const ZaveSession* s = session();
    if (!s)
        return;
    const auto selected = s->selectedChart();
    if (selected && common::uuids::upper(selected->assetID) == chartID)
        m_reader->setPageIndex(page);
}

void ZaveChartReaderModel::play() {
    if (ZaveSession* s = session())
        s->play(false);
}

void ZaveChartReaderModel::stop() {
    if (ZaveSession* s = session())
        s->stop();
}

// coreChanged can come for reasons other than a new measure, so the measure is compared with the
// last one seen. A page is turned at most once on entering a measure, and a student who turns away
// within it is not pulled back.
void ZaveChartReaderModel::soundingMeasureChanged() {
    const ZaveSession* s = session();
    if (!s)
        return;
    const auto& position = s->core().selection.soundingPosition;
    const std::optional<QString> sounding = position ? std::optional<QString>(position->measureID) : std::nullopt;
    if (sounding == m_soundingMeasure)
        return;
    // Stored before the checks for following, so switching it on in the middle of a measure waits
    // for the next measure instead of turning at once.
    m_soundingMeasure = sounding;
    if (!m_follows || !isReady() || !sounding || !m_chart || !m_chart->anchors)
        return;
    // The first applying link of the sounding measure decides; later ones are not looked at.
    for (const ZaveChartAnchor& link : *m_chart->anchors) {
        if (link.measureID != *sounding || !link.matches(s->timeline()))
            continue;
        // When the linked page is already shown, nothing is touched. A link past the end of the
        // document turns no page, yet still ends the search.
        if (link.pageIndex < m_reader->pageCount() && link.pageIndex != m_reader->pageIndex()) {
            m_reader->setAutoScrolling(false);
            m_reader->goToPage(static_cast<int>(link.pageIndex));
        }
        return;
    }
}
