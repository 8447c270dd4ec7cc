#include "notaprint/Notaprint.h"

#include <QFile>
#include <QGuiApplication>

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Standard error carries exactly one line on failure: our own message, never Qt's chatter.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// The page draws only with the faces bundled in the drum library, which register
// themselves on first use. An empty font configuration, made current before Qt starts,
// spares every run the reading of the system's font configuration and caches.
void useBundledFontsOnly() {
    FcConfig* empty = FcConfigCreate();
    if (!empty)
        return;
    FcConfigSetCurrent(empty);
    FcConfigDestroy(empty); // the current configuration keeps its own reference
}

} // namespace

int main(int argc, char** argv) {
    // Our own arguments are file paths; Qt sees only the program name so it never takes
    // one of them for an option of its own.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.push_back(QFile::decodeName(argv[i]));

    // Drawing needs fonts but no window system and no event loop: the smallest platform
    // with its font database, and the plain event dispatcher instead of GLib's.
    ::setenv("QT_QPA_PLATFORM", "minimal:enable_fonts", 1);
    ::setenv("QT_NO_GLIB", "1", 1);
    useBundledFontsOnly();
    qInstallMessageHandler(quiet);
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    const int status = notaprint::run(args, stderr);
    // The page is on disk and any message on standard error by now; taking Qt's font database
    // and plugins apart again would only keep the caller waiting.
    std::fflush(nullptr);
    std::_Exit(status);
}
