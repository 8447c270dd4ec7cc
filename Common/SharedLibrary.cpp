/*
 * Wraps the dynamic linker so that a run of lookups can share one `reason`, in which the first
 * failure is kept.
 */
#include "Common/SharedLibrary.h"

#include "Common/Logging.h"

#include <dlfcn.h>

namespace common::sharedlibrary {

void* open(const char* fileName, QString& reason) {
    void* handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!handle && reason.isEmpty())
        reason = QString::fromLocal8Bit(dlerror());
    return handle;
}

void* symbol(void* library, const char* name, const char* libraryName, QString& reason) {
    // A null library skips dlsym(), which may read a null handle as a search of everything loaded;
    // the reason open() left then stands.
    void* address = library ? dlsym(library, name) : nullptr;
    if (!address && reason.isEmpty())
        reason = QStringLiteral("%1 is missing from %2").arg(QLatin1String(name), QLatin1String(libraryName));
    return address;
}

void warnUnavailable(const char* what, bool librariesOpened, const QString& reason) {
    qCWarning(lcAudio) << what << (librariesOpened ? "could not be used:" : "could not be opened:") << reason;
}

} // namespace common::sharedlibrary
