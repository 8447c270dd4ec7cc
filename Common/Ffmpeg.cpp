/*
 * Opens the four media libraries and fills the table of function pointers that callers use. The
 * public functions all ask one shared FunctionTable, which is handed resolve as the way to fill
 * it.
 */
#include "Common/Ffmpeg.h"

#include "Common/SharedLibrary.h"

namespace common::ffmpeg {
namespace {

#define VELTRANE_FFMPEG_TEXT(x) #x
// The second macro lets the version expand before it is quoted: a major version of 59 gives
// "libavutil.so.59" rather than the macro's name.
#define VELTRANE_FFMPEG_SONAME(name, major) "lib" #name ".so." VELTRANE_FFMPEG_TEXT(major)

bool resolve(Api& api, QString& reason) {
    namespace shared = common::sharedlibrary;
    // Each by the major version of its headers, so the functions' types match.
    void* const avutil = shared::open(VELTRANE_FFMPEG_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR), reason);
    void* const swresample = shared::open(VELTRANE_FFMPEG_SONAME(swresample, LIBSWRESAMPLE_VERSION_MAJOR), reason);
    void* const avcodec = shared::open(VELTRANE_FFMPEG_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR), reason);
    void* const avformat = shared::open(VELTRANE_FFMPEG_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR), reason);
    if (!avutil || !swresample || !avcodec || !avformat)
        return false;
// The library argument is also the name of a local handle above, so those variables must keep the
// names used in the function list.
#define VELTRANE_FFMPEG_RESOLVE(library, function)                                                                \
    api.function =                                                                                               \
        reinterpret_cast<decltype(&::function)>(shared::symbol(library, #function, "lib" #library, reason));
    VELTRANE_FFMPEG_FUNCTIONS(VELTRANE_FFMPEG_RESOLVE)
#undef VELTRANE_FFMPEG_RESOLVE
    return true;
}

common::sharedlibrary::FunctionTable<Api>& table() {
    // Built on the first call, once even when threads race.
    static common::sharedlibrary::FunctionTable<Api> functions("The media libraries", &resolve);
    return functions;
}

} // namespace

const Api* api() { return table().api(); }

QString unavailableReason() { return table().unavailableReason(); }

bool isLoaded() { return table().isLoaded(); }

} // namespace common::ffmpeg
