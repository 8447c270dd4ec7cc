#pragma once

// Which side of the audio graph the current thread is on: rendering (a device's callback, or
// an offline render while it runs) or control (every other thread). Debug builds check it at
// the top of each function of either side; release builds compile the checks out.

#include <QtGlobal>

namespace audio::thread {

bool isRendering() noexcept;

// Marks the current thread as rendering while it lives (debug builds only make one: the
// audio thread touches no thread-local storage in a release build).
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

#define VT_ASSERT_RENDERING() Q_ASSERT_X(audio::thread::isRendering(), Q_FUNC_INFO, "runs on the audio thread only")
#define VT_ASSERT_CONTROL() Q_ASSERT_X(!audio::thread::isRendering(), Q_FUNC_INFO, "never runs on the audio thread")
