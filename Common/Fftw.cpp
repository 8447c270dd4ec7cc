#include "Common/Fftw.h"

#include "Common/Logging.h"
#include "Common/SharedLibrary.h"

#include <atomic>

namespace common {

std::mutex& fftwPlannerMutex() {
    static std::mutex m;
    return m;
}

namespace fftw {
namespace {

struct Libraries {
    Api api;
    QString reason;
    bool ok = false;
};

std::atomic<bool> loaded{false};

Libraries open() {
    namespace shared = common::sharedlibrary;
    Libraries out;
    // By the versioned names the build's links point at, so the functions' types match.
    void* const fftw3 = shared::open(VELTRANE_FFTW3_LIBRARY, out.reason);
    void* const fftw3f = shared::open(VELTRANE_FFTW3F_LIBRARY, out.reason);
    if (!fftw3 || !fftw3f) {
        qCWarning(lcAudio) << "The FFT libraries could not be opened:" << out.reason;
        return out;
    }
#define VELTRANE_FFTW_RESOLVE(library, function)                                                                  \
    out.api.function =                                                                                           \
        reinterpret_cast<decltype(&::function)>(shared::symbol(library, #function, "lib" #library, out.reason));
    VELTRANE_FFTW_FUNCTIONS(VELTRANE_FFTW_RESOLVE)
#undef VELTRANE_FFTW_RESOLVE
    if (!out.reason.isEmpty()) {
        qCWarning(lcAudio) << "The FFT libraries could not be used:" << out.reason;
        return out;
    }
    out.ok = true;
    loaded.store(true, std::memory_order_release);
    return out;
}

const Libraries& libraries() {
    static const Libraries opened = open();
    return opened;
}

} // namespace

const Api* api() {
    const Libraries& opened = libraries();
    return opened.ok ? &opened.api : nullptr;
}

QString unavailableReason() { return libraries().reason; }

bool isLoaded() { return loaded.load(std::memory_order_acquire); }

} // namespace fftw

} // namespace common
