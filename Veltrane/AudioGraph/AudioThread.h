#pragma once

// Which side of the audio graph the current thread is on: rendering (a device's callback, or
// an offline render while it runs) or control (every other thread). Each function of either
// side checks it at its top where thread checks are compiled in (Common/ThreadCheck.h: debug
// builds and the test build); the app's release build compiles them out.

#include "Common/ThreadCheck.h"

namespace audio::thread {

bool isRendering() noexcept;

// Marks the current thread as rendering while it lives (made only where thread checks are
// compiled in: the app's audio thread touches no thread-local storage).
class RenderingScope {
public:
    RenderingScope() noexcept;
    ~RenderingScope();
    RenderingScope(const RenderingScope&) = delete;
    RenderingScope& operator=(const RenderingScope&) = delete;

private:
    bool m_was;
};

} // namespace audio::thread

#define VT_ASSERT_RENDERING() VT_CHECK_THREAD(audio::thread::isRendering(), "runs on the audio thread only")
#define VT_ASSERT_CONTROL() VT_CHECK_THREAD(!audio::thread::isRendering(), "never runs on the audio thread")
