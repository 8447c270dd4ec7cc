#include "Common/Ffmpeg.h"

#include "Common/Logging.h"
#include "Common/SharedLibrary.h"

#include <atomic>

namespace common::ffmpeg {
namespace {

#define VELTRANE_FFMPEG_TEXT(x) #x
#define VELTRANE_FFMPEG_SONAME(name, major) "lib" #name ".so." VELTRANE_FFMPEG_TEXT(major)

struct Libraries {
    Api api;
    QString reason;
    bool ok = false;
};

std::atomic<bool> loaded{false};

Libraries open() {
    namespace shared = common::sharedlibrary;
    Libraries out;
    // Each by the major version of its headers, so the functions' types match.
    void* const avutil = shared::open(VELTRANE_FFMPEG_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR), out.reason);
    void* const swresample = shared::open(VELTRANE_FFMPEG_SONAME(swresample, LIBSWRESAMPLE_VERSION_MAJOR), out.reason);
    void* const avcodec = shared::open(VELTRANE_FFMPEG_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR), out.reason);
    void* const avformat = shared::open(VELTRANE_FFMPEG_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR), out.reason);
    if (!avutil || !swresample || !avcodec || !avformat) {
        qCWarning(lcAudio) << "The media libraries could not be opened:" << out.reason;
        return out;
    }
#define VELTRANE_FFMPEG_RESOLVE(library, function)                                                                \
    out.api.function =                                                                                           \
        reinterpret_cast<decltype(&::function)>(shared::symbol(library, #function, "lib" #library, out.reason));
    VELTRANE_FFMPEG_FUNCTIONS(VELTRANE_FFMPEG_RESOLVE)
#undef VELTRANE_FFMPEG_RESOLVE
    if (!out.reason.isEmpty()) {
        qCWarning(lcAudio) << "The media libraries could not be used:" << out.reason;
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

} // namespace common::ffmpeg
