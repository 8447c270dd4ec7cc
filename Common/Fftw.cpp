/*
 * Opens the double and single precision FFTW libraries, fills their shared table of function
 * pointers and provides the process-wide planner lock. The lock is separate from the table:
 * getting the table doesn't take it.
 */
#include "Common/Fftw.h"

#include "Common/SharedLibrary.h"

namespace common {

std::mutex& fftwPlannerMutex() {
    // Created on first use, so it is ready even for a caller that runs during static
    // initialisation.
    static std::mutex m;
    return m;
}

namespace fftw {
namespace {

bool resolve(Api& api, QString& reason) {
    namespace shared = common::sharedlibrary;
    // By the versioned names the build's links point at, so the functions' types match.
    void* const fftw3 = shared::open(VELTRANE_FFTW3_LIBRARY, reason);
    // Tried even when the first library failed to open; both are needed before any function is
    // looked up.
    void* const fftw3f = shared::open(VELTRANE_FFTW3F_LIBRARY, reason);
    if (!fftw3 || !fftw3f)
        return false;
// The library argument selects the local handle of that name.
#define VELTRANE_FFTW_RESOLVE(library, function)                                                                  \
    api.function =                                                                                               \
        reinterpret_cast<decltype(&::function)>(shared::symbol(library, #function, "lib" #library, reason));
    VELTRANE_FFTW_FUNCTIONS(VELTRANE_FFTW_RESOLVE)
#undef VELTRANE_FFTW_RESOLVE
    return true;
}

common::sharedlibrary::FunctionTable<Api>& table() {
    static common::sharedlibrary::FunctionTable<Api> functions("The FFT libraries", &resolve);
    return functions;
}

} // namespace

const Api* api() { return table().api(); }

QString unavailableReason() { return table().unavailableReason(); }

bool isLoaded() { return table().isLoaded(); }

} // namespace fftw

} // namespace common
