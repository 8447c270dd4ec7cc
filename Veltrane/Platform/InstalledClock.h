#pragma once

// The clock installed now, asked afresh at every call. The process-wide audio session outlives
// whatever clock was installed when it was first made (a test's clock ends with the test), so
// it must never keep that one.

#include "Common/Clock.h"

namespace platform {

class InstalledClock final : public common::Clock {
public:
    Duration continuous() const override { return common::Clock::shared().continuous(); }
    Duration uptime() const override { return common::Clock::shared().uptime(); }
    QDateTime now() const override { return common::Clock::shared().now(); }
    QCoro::Task<> sleep(Duration d) override { co_await common::Clock::shared().sleep(d); }
    QCoro::Task<bool> sleepUnless(Duration d, std::shared_ptr<common::SleepCancel> cancel) override {
        co_return co_await common::Clock::shared().sleepUnless(d, std::move(cancel));
    }

    // True when `clock` runs on the system's time now: the system clock itself, or this one
    // while no test has installed another.
    static bool isSystemTime(const common::Clock& clock) {
        if (dynamic_cast<const common::SystemClock*>(&clock))
            return true;
        return dynamic_cast<const InstalledClock*>(&clock) &&
               dynamic_cast<const common::SystemClock*>(&common::Clock::shared());
    }
};

} // namespace platform
