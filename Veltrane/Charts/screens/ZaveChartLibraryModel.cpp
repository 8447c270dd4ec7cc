/*
 * Turns the session's chart library into ready-made rows for the page and passes the page's
 * actions back to the session. Rows are cached and rebuilt as a whole on library or asset changes,
 * while the import state is read live from the session. Importing runs as a coroutine that may
 * outlast the page, so it holds guarded pointers and reports failure through a callback. Chart ids
 * travel to the page as text and are parsed again when an action returns.
 */
#include "Veltrane/Charts/screens/ZaveChartLibraryModel.h"

#include "Common/UuidText.h"
#include "Veltrane/Session/ZaveSession.h"

#include <QPointer>

namespace {

// Returns nullopt when the session has no asset for the chart, leaving the fallback wording to the
// caller: a row title uses "PDF", its remove label "chart".
std::optional<QString> chartName(const ZaveSession& session, const ZaveChart& chart) {
    const auto asset = session.chartAsset(chart);
    return asset ? std::optional<QString>(asset->displayName) : std::nullopt;
}

// The parameters are taken by value because they must live in the coroutine frame after the caller
// has returned. The session has to be alive on entry, since it is used before the first check.
QCoro::Task<> importAndOpen(QPointer<ZaveSession> session, QPointer<ZaveChartLibraryModel> model, QString path,
                            std::function<void(std::optional<QString>)> report) {
    const std::optional<QUuid> id = co_await session->importChart(path);
    // Either object may have been destroyed during the wait, which turns its QPointer null. If the
    // page's model is gone, the new chart is not opened either.
    if (!session || !model)
        co_return;
    if (id) {
        session->openChart(*id);
        co_return;
    }
    // The session's own message is preferred, and the general sentence is used only when it has
    // none.
    report(session->errorMessage() ? session->errorMessage()
                                   : std::optional<QString>(QStringLiteral("The PDF could not be imported. Try again.")));
}

} // namespace

ZaveChartLibraryModel::ZaveChartLibraryModel(QObject* parent) : SessionViewModel(parent) {}

void ZaveChartLibraryModel::follow(ZaveSession* session) {
    if (session) {
        connect(session, &ZaveSession::chartLibraryChanged, this, &ZaveChartLibraryModel::refresh);
        // Titles come from the asset records, so an asset change can alter rows even when the
        // chart library itself is unchanged.
        connect(session, &ZaveSession::assetsChanged, this, &ZaveChartLibraryModel::refresh);
        for (auto signal : {&ZaveSession::isImportingChartChanged, &ZaveSession::didLoadChanged,
                            &ZaveSession::storageStateChanged})
            connect(session, signal, this, &ZaveChartLibraryModel::importStateChanged);
    }
    // Runs for a null session too, which empties the rows instead of leaving those of the previous
    // session on the page.
    refresh();
    emit importStateChanged();
}

void ZaveChartLibraryModel::refresh() {
    // Clearing comes first so that a missing session or no resumable chart leaves empty values
    // behind. One signal at the end then announces the lists and the resume line together.
    m_charts.clear();
    m_removed.clear();
    m_resumeText.clear();
    m_resumeID.clear();
    if (const ZaveSession* s = session()) {
        for (const ZaveChart& chart : s->chartLibrary().visibleCharts()) {
            const auto name = chartName(*s, chart);
            m_charts.append(QVariantMap{{QStringLiteral("chartID"), common::uuids::upper(chart.assetID)},
                                        {QStringLiteral("title"), name.value_or(QStringLiteral("PDF"))},
                                        {QStringLiteral("detail"), QStringLiteral("Page %1").arg(chart.pageIndex + 1)},
                                        {QStringLiteral("removeName"),
                                         QStringLiteral("Remove ") + name.value_or(QStringLiteral("chart"))}});
        }
        for (const ZaveChart& chart : s->chartLibrary().removedCharts())
            m_removed.append(QVariantMap{{QStringLiteral("chartID"), common::uuids::upper(chart.assetID)},
                                         {QStringLiteral("title"), chartName(*s, chart).value_or(QStringLiteral("PDF"))}});
        if (const auto resume = s->resumableChart()) {
            m_resumeID = common::uuids::upper(resume->assetID);
            m_resumeText = QStringLiteral("Resume \u00B7 %1 \u00B7 page %2")
                               .arg(chartName(*s, *resume).value_or(QStringLiteral("PDF")))
                               .arg(resume->pageIndex + 1);
        }
    }
    emit chartsChanged();
}

bool ZaveChartLibraryModel::isImporting() const {
    const ZaveSession* s = session();
    return s && s->isImportingChart();
}

// Needs a loaded session that is not awaiting recovery and has no import running, so a second
// import is not offered during the first.
bool ZaveChartLibraryModel::canImport() const {
    const ZaveSession* s = session();
    return s && s->didLoad() && s->storageState() != ZaveSession::StorageState::recoveryRequired
           && !s->isImportingChart();
}

void ZaveChartLibraryModel::setImportError(std::optional<QString> error) {
    // Setting the same error again emits nothing. No error and an empty error text count as
    // different here, although importError returns an empty string for both.
    if (m_importError == error)
        return;
    m_importError = std::move(error);
    emit importErrorChanged();
}

void ZaveChartLibraryModel::importFile(const QUrl& file) {
    ZaveSession* s = session();
    if (!s)
        return;
    // Cleared before the import starts, so an old failure does not stand beside a running attempt.
    setImportError(std::nullopt);
    QPointer<ZaveChartLibraryModel> self(this);
    // Captures a guarded pointer rather than this, because the coroutine may call it after the
    // model has been deleted.
    auto report = [self](std::optional<QString> error) {
        if (self)
            self->setImportError(std::move(error));
    };
    // The returned task is not kept. QCoro starts the coroutine at once and lets it run on after
    // the task object is gone.
    importAndOpen(QPointer<ZaveSession>(s), self, file.isLocalFile() ? file.toLocalFile() : file.toString(),
                  std::move(report));
}

void ZaveChartLibraryModel::pickerFailed(const QString& description) {
    setImportError(QStringLiteral("The PDF could not be imported. ") + description);
}

void ZaveChartLibraryModel::openChart(const QString& chartID) {
    if (ZaveSession* s = session())
        if (const auto id = common::uuids::parse(chartID))
            s->openChart(*id);
}

void ZaveChartLibraryModel::removeChart(const QString& chartID) {
    if (ZaveSession* s = session())
        if (const auto id = common::uuids::parse(chartID))
            s->removeChart(*id);
}

void ZaveChartLibraryModel::restoreChart(const QString& chartID) {
    if (ZaveSession* s = session())
        if (const auto id = common::uuids::parse(chartID))
            s->restoreChart(*id);
}

QString ZaveChartLibraryModel::removalTitle(const QString& chartID) const {
    const ZaveSession* s = session();
    const auto id = common::uuids::parse(chartID);
    if (s && id)
        for (const ZaveChart& chart : s->chartLibrary().charts)
            if (chart.assetID == *id)
                if (const auto name = chartName(*s, chart))
                    return QStringLiteral("Remove ") + *name + QLatin1Char('?');
    return QStringLiteral("Remove this chart?");
}
