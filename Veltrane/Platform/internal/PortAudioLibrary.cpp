/*
 * Opens PortAudio at run time and fills a table with its functions, so that callers go through
 * `api` instead of linking to the library. open() does this for any file name, while system()
 * keeps one result for the whole process and isLoaded() reports on it without causing an open.
 */
#include "Veltrane/Platform/internal/PortAudioLibrary.h"

#include "Common/Logging.h"
#include "Common/SharedLibrary.h"

#include <atomic>

namespace platform::portaudio {

namespace portaudiolibrary {

std::atomic<bool> loaded{false};

} // namespace portaudiolibrary

Library open(const char* fileName) {
    namespace shared = common::sharedlibrary;
    Library out;
    out.handle = shared::open(fileName, out.reason);
// The pointer types come from portaudio.h. All lookups share one `reason`, so a single missing
// function is enough to leave `ok` false.
#define VELTRANE_PORTAUDIO_RESOLVE(function)                                                                      \
    out.api.function =                                                                                           \
        reinterpret_cast<decltype(&::function)>(shared::symbol(out.handle, #function, fileName, out.reason));
    VELTRANE_PORTAUDIO_FUNCTIONS(VELTRANE_PORTAUDIO_RESOLVE)
#undef VELTRANE_PORTAUDIO_RESOLVE
    if (!out.reason.isEmpty()) {
        out.reason = QStringLiteral("the PortAudio library could not be opened (%1)").arg(out.reason);
        return out;
    }
    out.ok = true;
    return out;
}

const Library& system() {
    // Initialised once even when threads race to it. A failure is kept too: later calls return the
    // same failed result and do not try again.
    static const Library opened = [] {
        Library library = open(VELTRANE_PORTAUDIO_LIBRARY);
        if (library.ok)
            portaudiolibrary::loaded.store(true, std::memory_order_release);
        else
            qCWarning(lcAudio) << "No audio output:" << library.reason;
        return library;
    }();
    return opened;
}

bool isLoaded() { return portaudiolibrary::loaded.load(std::memory_order_acquire); }

} // namespace platform::portaudio
