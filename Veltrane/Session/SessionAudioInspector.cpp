#include "Veltrane/Session/SessionAudioInspector.h"

#include <QMetaObject>

SessionEngineAudioInspector::SessionEngineAudioInspector() : m_mainThread(std::make_unique<QObject>()) {}

SessionEngineAudioInspector::~SessionEngineAudioInspector() { m_closing->store(true); }

QCoro::Task<ZaveWaveform> SessionEngineAudioInspector::inspect(QString url, ZaveAsset asset,
                                                               std::function<void(double)> progress,
                                                               ZaveCancelToken cancel) {
    // The report is posted, not waited for: a decoding never holds the main thread's
    // shutdown up behind a report it cannot deliver.
    QObject* context = m_mainThread.get();
    std::function<void(double)> report = [context, progress](double fraction) {
        if (progress)
            QMetaObject::invokeMethod(context, [progress, fraction] { progress(fraction); }, Qt::QueuedConnection);
    };
    auto closing = m_closing;
    std::function<bool()> isCancelled = [cancel, closing] { return cancel.isCancelled() || closing->load(); };
    auto inspection = m_inspector.inspect(url, asset, report, isCancelled);
    co_return co_await std::move(inspection);
}
