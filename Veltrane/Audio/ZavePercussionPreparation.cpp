/*
 * Runs each build on the object's own pool and resumes the awaiting coroutine with its result. A
 * token asks an overtaken build to stop, while a request number decides whether a finished one
 * still counts.
 */
#include "Veltrane/Audio/ZavePercussionPreparation.h"

#include "Common/Worker.h"

#include <QPointer>

ZavePercussionPreparation::ZavePercussionPreparation(QObject* parent) : QObject(parent) {}

ZavePercussionPreparation::~ZavePercussionPreparation() {
    // Cancelling first lets a build that checks its token end early instead of holding up the
    // wait.
    m_cancel.cancel();
    m_pool.waitForDone();
}

void ZavePercussionPreparation::cancel() {
    m_cancel.cancel();
    // A build may finish despite the cancelled token; the changed number makes prepare() drop its
    // result.
    ++m_request;
}

QCoro::Task<std::optional<ZavePercussionBank>> ZavePercussionPreparation::prepare(ZaveBuiltInDrumKit kit,
                                                                                   double sampleRate, Builder build) {
    if (!build)
        build = [](ZaveBuiltInDrumKit k, double rate, const ZaveCancelToken& cancel) {
            return ZavePercussionBank::make(k, rate, cancel);
        };
    cancel();
    const quint64 request = m_request;
    const ZaveCancelToken token;
    m_cancel = token;
    // The object can be destroyed while the coroutine is suspended, so this must be tested before
    // m_request is read.
    const QPointer<ZavePercussionPreparation> self(this);
    auto work = [kit, sampleRate, token, build = std::move(build)] { return build(kit, sampleRate, token); };
    std::optional<ZavePercussionBank> bank;
    std::exception_ptr failure;
    try {
        bank = co_await common::runOn(&m_pool, std::move(work));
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
