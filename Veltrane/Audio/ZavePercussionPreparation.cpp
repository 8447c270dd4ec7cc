#include "Veltrane/Audio/ZavePercussionPreparation.h"

#include "Common/Worker.h"

#include <QPointer>

ZavePercussionPreparation::ZavePercussionPreparation(QObject* parent) : QObject(parent) {}

ZavePercussionPreparation::~ZavePercussionPreparation() {
    m_cancel.cancel();
    m_pool.waitForDone();
}

void ZavePercussionPreparation::cancel() {
    m_cancel.cancel();
    ++m_request;
}

QCoro::Task<std::optional<ZavePercussionBank>> ZavePercussionPreparation::prepare(ZaveBuiltInDrumKit kit,
                                                                                   double sampleRate) {
    cancel();
    const quint64 request = m_request;
    const ZaveCancelToken token;
    m_cancel = token;
    const QPointer<ZavePercussionPreparation> self(this);
    std::optional<ZavePercussionBank> bank;
    std::exception_ptr failure;
    try {
        bank = co_await common::runOn(&m_pool, [kit, sampleRate, token] {
            return ZavePercussionBank::make(kit, sampleRate, token);
        });
    } catch (const common::CancellationError&) {
        co_return std::nullopt;
    } catch (...) {
        failure = std::current_exception();
    }
    // A request that was overtaken meanwhile hands back nothing, not even its failure.
    if (!self || request != m_request)
        co_return std::nullopt;
    if (failure)
        std::rethrow_exception(failure);
    co_return bank;
}
