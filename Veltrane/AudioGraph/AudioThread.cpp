/*
 * Keeps one flag per thread, raised while a scope lives.
 */
#include "Veltrane/AudioGraph/AudioThread.h"

namespace {
thread_local bool rendering = false;
}

namespace audio::thread {

bool isRendering() noexcept { return rendering; }

RenderingScope::RenderingScope() noexcept : m_was(rendering) { rendering = true; }

// Writing false here instead would end an enclosing scope's mark early.
RenderingScope::~RenderingScope() { rendering = m_was; }

} // namespace audio::thread
