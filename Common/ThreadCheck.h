#pragma once

// Checks of which thread may run a function (the audio graph's rendering and control sides,
// the scheduler's queue). Debug builds and the test build (VELTRANE_THREAD_CHECKS) keep them
// in every library, so a call on the wrong thread stops the test that made it; the app's
// release build compiles them out. A check that holds reads one flag: it allocates, locks and
// logs nothing, so the audio thread may make it.

#include <QtGlobal>

#if defined(VELTRANE_THREAD_CHECKS) || !defined(QT_NO_DEBUG)
#define VT_THREAD_CHECKS 1
#else
#define VT_THREAD_CHECKS 0
#endif

namespace common::threadcheck {

// Writes "<where>: <rule>" to the standard error and aborts.
[[noreturn]] void failed(const char* where, const char* rule) noexcept;

} // namespace common::threadcheck

#if VT_THREAD_CHECKS
#define VT_CHECK_THREAD(holds, rule) ((holds) ? void() : common::threadcheck::failed(Q_FUNC_INFO, rule))
#else
#define VT_CHECK_THREAD(holds, rule) void()
#endif
