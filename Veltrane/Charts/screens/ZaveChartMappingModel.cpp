/*
 * Backs the editor that ties pages of a PDF chart to measures of the timeline. The getters
 * recompute from the session, the reader and four stored choices on each call, and one changed()
 * signal tells bindings to read them all again. The links come out of the session's chart library
 * through chartLinks(), are tested by inSetup(), and are edited through the session. A loop can be
 * set once its first and last measures both have links that apply.
 */
#include "Veltrane/Charts/screens/ZaveChartMappingModel.h"

#include "Common/UuidText.h"
#include "Veltrane/Charts/screens/ZavePDFReaderModel.h"
#include "Veltrane/Session/CoreSlice.h"
#include "Veltrane/Session/ZaveSession.h"

#include <algorithm>
#include <set>

ZaveChartMappingModel::ZaveChartMappingModel(QObject* parent) : SessionViewModel(parent) {}

void ZaveChartMappingModel::follow(ZaveSession* session) {
    if (session) {
        for (auto signal : {&ZaveSession::chartLibraryChanged, &ZaveSession::timelineChanged})
            connect(session, signal, this, &ZaveChartMappingModel::changed);
        coreslice::follow(this, session, coreslice::playingParts, [this] { emit changed(); });
    }
    // Emitted for a null session too: the getters then return empty lists, -1 or false, and
    // bindings must read those values.
    emit changed();
}

void ZaveChartMappingModel::setChartID(const QString& id) {
    if (id == m_chartID)
        return;
    m_chartID = id;
    emit changed();
}

void ZaveChartMappingModel::setReader(ZavePDFReaderModel* reader) {
    if (reader == m_reader)
        return;
    // Drops every connection from the old reader to this model, so its page turns no longer raise
    // changed(). m_reader is a QPointer, so a reader that was destroyed meanwhile reads as null
    // here.
    if (m_reader)
        m_reader->disconnect(this);
    m_reader = reader;
    if (reader)
        for (auto signal : {&ZavePDFReaderModel::stateChanged, &ZavePDFReaderModel::pageIndexChanged,
                            &ZavePDFReaderModel::pageCountChanged})
            connect(reader, signal, this, &ZaveChartMappingModel::changed);
    emit changed();
}

void ZaveChartMappingModel::setMeasureID(const QString& id) {
    if (id == m_measureID)
        return;
    m_measureID = id;
    emit changed();
}

void ZaveChartMappingModel::setLoopEnd(const QString& id) {
    if (id == m_loopEnd)
        return;
    m_loopEnd = id;
    emit changed();
}

// Sets the fields directly rather than through the setters, so both choices move together and
// changed() is emitted once. Without a session the earlier choices stay.
void ZaveChartMappingModel::start() {
    if (const ZaveSession* s = session()) {
        const QString selected = s->core().selection.selectedMeasureID;
        m_measureID = selected;
        m_loopEnd = selected;
        emit changed();
    }
}

// Returns a copy, so callers can loop over it while the session changes its library, but editing
// it stores nothing. An ID that doesn't parse, a chart that isn't in the library and a chart
// without anchors all give an empty list.
std::vector<ZaveChartAnchor> ZaveChartMappingModel::chartLinks() const {
    const ZaveSession* s = session();
    const auto id = common::uuids::parse(m_chartID);
    if (!s || !id)
        return {};
    for (const ZaveChart& chart : s->chartLibrary().charts)
        if (chart.assetID == *id)
            return chart.anchors.value_or(std::vector<ZaveChartAnchor>{});
    return {};
}

// Page indexes count from zero: with a four-page document, indexes 0 to 3 pass and 4 fails. The
// link must also match the present timeline.
bool ZaveChartMappingModel::inSetup(const ZaveChartAnchor& link) const {
    const ZaveSession* s = session();
    return s && m_reader && link.matches(s->timeline()) && link.pageIndex < m_reader->pageCount();
}

// Zero-based position in the timeline, or -1 when there is no session or the measure is not found.
// canUseLoop() relies on that -1 to refuse a measure that is gone.
int ZaveChartMappingModel::positionOf(const QString& measureID) const {
    const ZaveSession* s = session();
    if (!s)
        return -1;
    const auto& measures = s->timeline().measures;
    const auto it = std::find_if(measures.begin(), measures.end(), [&](const VTMeasure& m) { return m.id == measureID; });
    return it == measures.end() ? -1 : static_cast<int>(it - measures.begin());
}

QString ZaveChartMappingModel::pageText() const {
    return QStringLiteral("Page %1").arg((m_reader ? m_reader->pageIndex() : 0) + 1);
}

QVariantList ZaveChartMappingModel::measures() const {
    QVariantList out;
    if (const ZaveSession* s = session()) {
        int position = 0;
        for (const VTMeasure& m : s->timeline().measures) {
            // Titles count from one while positionOf() counts from zero, so the row at index 1
            // reads "Measure 2".
            ++position;
            out.append(QVariantMap{
                {QStringLiteral("measureID"), m.id},
                {QStringLiteral("title"),
                 QStringLiteral("Measure %1 \u00B7 %2/%3").arg(position).arg(m.meter.numerator).arg(m.meter.denominator)},
                {QStringLiteral("shortTitle"), QStringLiteral("Measure %1").arg(position)}});
        }
    }
    return out;
}

int ZaveChartMappingModel::measureIndex() const { return positionOf(m_measureID); }

int ZaveChartMappingModel::loopEndIndex() const { return positionOf(m_loopEnd); }

QVariantList ZaveChartMappingModel::links() const {
    QVariantList out;
    for (const ZaveChartAnchor& link : chartLinks()) {
        // The bar as it was when the link was made, whatever the timeline is now.
        const auto at = std::find(link.measureIDs.begin(), link.measureIDs.end(), link.measureID);
        // With stored measures a, b, c and a link to b, the offset is 1 and the bar is 2. A link
        // whose own measure is not in its list falls back to bar 1.
        const qint64 bar = at == link.measureIDs.end() ? 1 : (at - link.measureIDs.begin()) + 1;
        // Looser than inSetup(): a link made for another timeline can still have its page shown,
        // as long as the document has that page.
        const bool pageExists = m_reader && link.pageIndex < m_reader->pageCount();
        out.append(QVariantMap{{QStringLiteral("linkID"), common::uuids::upper(link.id)},
                               {QStringLiteral("title"), QStringLiteral("Page %1 \u00B7 bar %2").arg(link.pageIndex + 1).arg(bar)},
                               {QStringLiteral("inSetup"), inSetup(link)},
                               {QStringLiteral("canShowPage"), pageExists}});
    }
    return out;
}

bool ZaveChartMappingModel::canLink() const {
    return m_reader && m_reader->stateKind() == ZavePDFReaderModel::Kind::ready && !m_measureID.isEmpty();
}

// The two ends must each carry a link that applies in this setup; measures between them need none.
// An empty choice fails here unless a link with an empty measure ID applies.
bool ZaveChartMappingModel::canUseLoop() const {
    std::set<QString> linked;
    for (const ZaveChartAnchor& link : chartLinks())
        if (inSetup(link))
            linked.insert(link.measureID);
    if (!linked.count(m_measureID) || !linked.count(m_loopEnd))
        return false;
    const int first = positionOf(m_measureID);
    const int last = positionOf(m_loopEnd);
    // Positions 2 and 5 pass, 5 and 2 fail, and equal positions give a loop of one measure.
    return first >= 0 && last >= first;
}

void ZaveChartMappingModel::linkPage() {
    ZaveSession* s = session();
    const auto id = common::uuids::parse(m_chartID);
    // canLink() has already checked that m_reader is set, so the page index can be read without
    // another test.
    if (s && id && canLink())
        s->linkChartPage(*id, m_reader->pageIndex(), m_measureID);
}

void ZaveChartMappingModel::showPage(const QString& linkID) {
    if (!m_reader)
        return;
    for (const ZaveChartAnchor& link : chartLinks())
        if (common::uuids::upper(link.id) == linkID && link.pageIndex < m_reader->pageCount())
            m_reader->goToPage(static_cast<int>(link.pageIndex));
}

void ZaveChartMappingModel::removeLink(const QString& linkID) {
    ZaveSession* s = session();
    const auto id = common::uuids::parse(m_chartID);
    const auto link = common::uuids::parse(linkID);
    if (!s || !id || !link)
        return;
    // The edit goes through updateChart() because chartLinks() hands out a copy. Links are matched
    // by parsed ID, so the letter case of the text passed in doesn't matter, and an ID that
    // matches nothing leaves the list unchanged.
    s->updateChart(*id, [&](ZaveChart& chart) {
        if (!chart.anchors)
            return;
        std::erase_if(*chart.anchors, [&](const ZaveChartAnchor& a) { return a.id == *link; });
    });
}

void ZaveChartMappingModel::useLoop() {
    if (ZaveSession* s = session(); s && canUseLoop())
        s->setLoop(m_measureID, m_loopEnd);
}

void ZaveChartMappingModel::play() {
    if (ZaveSession* s = session())
        s->play(false);
}

void ZaveChartMappingModel::stop() {
    if (ZaveSession* s = session())
        s->stop();
}
