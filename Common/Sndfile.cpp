/*
 * Forwards calls to the sound file library through a table of function pointers filled on first
 * use. A single macro list drives both the table's members and their lookup, and library() holds
 * the one table that the wrappers share. Opening and format checks test `ok` first; the calls that
 * take an open file rely on that earlier success.
 */
#include "Common/Sndfile.h"

#include "Common/Logging.h"
#include "Common/SharedLibrary.h"

#include <QByteArray>

// A function added here gets its pointer and its lookup from the list, but still needs a wrapper
// below and a declaration in the header.
#define VELTRANE_SNDFILE_FUNCTIONS(X)                                                                             \
    X(sf_open)                                                                                                   \
    X(sf_open_fd)                                                                                                \
    X(sf_open_virtual)                                                                                           \
    X(sf_format_check)                                                                                           \
    X(sf_strerror)                                                                                               \
    X(sf_close)                                                                                                  \
    X(sf_command)                                                                                                \
    X(sf_readf_float)                                                                                            \
    X(sf_writef_float)                                                                                           \
    X(sf_writef_short)                                                                                           \
    X(sf_write_short)

namespace common::sndfile {
namespace {

struct Library {
// The pointer type comes from the library header's own declaration, so a wrapper that passes the
// wrong arguments does not compile.
#define VELTRANE_SNDFILE_MEMBER(function) decltype(&::function) function = nullptr;
    VELTRANE_SNDFILE_FUNCTIONS(VELTRANE_SNDFILE_MEMBER)
#undef VELTRANE_SNDFILE_MEMBER
    QByteArray reason;
    bool ok = false;
};

// Goes through the whole list even when the library did not open: each lookup then gives null and
// the first reason is kept. One missing function is enough to leave `ok` false.
Library open() {
    namespace shared = common::sharedlibrary;
    Library out;
    QString reason;
    void* const library = shared::open(VELTRANE_SNDFILE_LIBRARY, reason);
#define VELTRANE_SNDFILE_RESOLVE(function)                                                                        \
    out.function = reinterpret_cast<decltype(&::function)>(                                                     \
        shared::symbol(library, #function, VELTRANE_SNDFILE_LIBRARY, reason));
    VELTRANE_SNDFILE_FUNCTIONS(VELTRANE_SNDFILE_RESOLVE)
#undef VELTRANE_SNDFILE_RESOLVE
    if (!reason.isEmpty()) {
        qCWarning(lcAudio) << "The sound file library could not be opened:" << reason;
        out.reason = "The sound file library could not be opened: " + reason.toUtf8();
        return out;
    }
    out.ok = true;
    return out;
}

// Opened once, on the first call from any thread; later calls only read.
const Library& library() {
    // A static local is initialised once even when threads race for it. A failure is kept as well,
    // so the open is not tried again in this process.
    static const Library opened = open();
    return opened;
}

} // namespace

SNDFILE* sf_open(const char* path, int mode, SF_INFO* info) {
    return library().ok ? library().sf_open(path, mode, info) : nullptr;
}

SNDFILE* sf_open_fd(int fd, int mode, SF_INFO* info, int closeDescriptor) {
    return library().ok ? library().sf_open_fd(fd, mode, info, closeDescriptor) : nullptr;
}

SNDFILE* sf_open_virtual(SF_VIRTUAL_IO* io, int mode, SF_INFO* info, void* userData) {
    return library().ok ? library().sf_open_virtual(io, mode, info, userData) : nullptr;
}

// 0 is the library's own answer for a format it does not accept.
int sf_format_check(const SF_INFO* info) { return library().ok ? library().sf_format_check(info) : 0; }

// Without the library, `file` is ignored. The returned text outlives the call because it belongs
// to the static table.
const char* sf_strerror(SNDFILE* file) {
    return library().ok ? library().sf_strerror(file) : library().reason.constData();
}

// No check of `ok` from here on: a file handle can only come from an open that succeeded, and
// without one these pointers may be null.
int sf_close(SNDFILE* file) { return library().sf_close(file); }

int sf_command(SNDFILE* file, int command, void* data, int size) {
    return library().sf_command(file, command, data, size);
}

sf_count_t sf_readf_float(SNDFILE* file, float* frames, sf_count_t count) {
    return library().sf_readf_float(file, frames, count);
}

sf_count_t sf_writef_float(SNDFILE* file, const float* frames, sf_count_t count) {
    return library().sf_writef_float(file, frames, count);
}

sf_count_t sf_writef_short(SNDFILE* file, const short* frames, sf_count_t count) {
    return library().sf_writef_short(file, frames, count);
}

// Counts single samples, where the writef calls count frames: 100 stereo frames are 200 here.
sf_count_t sf_write_short(SNDFILE* file, const short* samples, sf_count_t count) {
    return library().sf_write_short(file, samples, count);
}

} // namespace common::sndfile
