#pragma once

// The cancellation flag of one request, shared by whoever asked for the work and the
// worker doing it. A default token is never cancelled.

#include "Common/Error.h"

#include <atomic>
#include <memory>

class ZaveCancelToken {
public:
    void cancel() const { m_flag->store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return m_flag->load(std::memory_order_relaxed); }
    // Throws common::CancellationError once cancelled.
    void check() const {
        if (isCancelled())
            throw common::CancellationError();
    }

private:
    std::shared_ptr<std::atomic<bool>> m_flag = std::make_shared<std::atomic<bool>>(false);
};
