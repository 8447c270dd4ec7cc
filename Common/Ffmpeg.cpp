#include "Common/Ffmpeg.h"

#include "Common/Logging.h"

#include <dlfcn.h>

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

// Each library by the major version of its headers, so the functions' types match.
void* openLibrary(const char* soname, QString& reason) {
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle && reason.isEmpty())
        reason = QString::fromLocal8Bit(dlerror());
    return handle;
}

Libraries open() {
    Libraries out;
    // Kept open for the life of the process: decoders may run until it ends.
    void* const avutil = openLibrary(VELTRANE_FFMPEG_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR), out.reason);
    void* const swresample =
        openLibrary(VELTRANE_FFMPEG_SONAME(swresample, LIBSWRESAMPLE_VERSION_MAJOR), out.reason);
    void* const avcodec = openLibrary(VELTRANE_FFMPEG_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR), out.reason);
    void* const avformat = openLibrary(VELTRANE_FFMPEG_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR), out.reason);
    if (!avutil || !swresample || !avcodec || !avformat) {
        qCWarning(lcAudio) << "The media libraries could not be opened:" << out.reason;
        return out;
    }
    bool complete = true;
#define VELTRANE_FFMPEG_RESOLVE(library, function)                                                                \
    out.api.function = reinterpret_cast<decltype(&::function)>(dlsym(library, #function));                       \
    if (!out.api.function) {                                                                                     \
        complete = false;                                                                                        \
        if (out.reason.isEmpty())                                                                                \
            out.reason = QStringLiteral("%1 is missing from lib%2").arg(QLatin1String(#function),                \
                                                                        QLatin1String(#library));               \
    }
    VELTRANE_FFMPEG_FUNCTIONS(VELTRANE_FFMPEG_RESOLVE)
#undef VELTRANE_FFMPEG_RESOLVE
    if (!complete) {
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
