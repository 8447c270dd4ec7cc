/*
 * Runs one import through the session and works out its outcome by comparing the number of import
 * records before and after the await.
 */
#include "Veltrane/Drums/screens/OriginalImportOutcome.h"

#include "Veltrane/Session/ZaveSession.h"

#include <QFileInfo>

namespace {

const QString notConverted = QStringLiteral("Original preserved \u00B7 ");

// Parameters are taken by value so the coroutine frame keeps them after importOriginal() has
// returned.
QCoro::Task<> importAndReport(QPointer<ZaveSession> session, QPointer<QObject> page, QString path,
                              std::function<void(QString)> report) {
    const std::size_t recordsBefore = session->imports().size();
    // If another import was already running, the record count says nothing certain about this
    // file, so nothing is reported.
    const bool wasImporting = session->isImportingRhythm();
    co_await session->preservePWAImport(path);
    if (!session || !page || wasImporting)
        co_return;
    if (session->imports().size() == recordsBefore) {
        report(session->errorMessage().value_or(QStringLiteral("The file could not be imported. Try again.")));
        co_return;
    }
    const ZaveImportRecord& record = session->imports().back();
    report(record.conversionState.startsWith(notConverted)
               ? QFileInfo(path).fileName() + QStringLiteral(": ") + record.conversionState
               : QString());
}

} // namespace

void importOriginal(ZaveSession* session, QObject* page, const QString& path, std::function<void(QString)> report) {
    if (!session)
        return;
    importAndReport(session, page, path, std::move(report));
}
