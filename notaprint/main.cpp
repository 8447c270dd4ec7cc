#include "notaprint/Notaprint.h"

#include <QFile>
#include <QGuiApplication>

#include <cstdlib>

namespace {
// Standard error carries exactly one line on failure: our own message, never Qt's chatter.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}
} // namespace

int main(int argc, char** argv) {
    // Our own arguments are file paths; Qt sees only the program name so it never takes
    // one of them for an option of its own.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.push_back(QFile::decodeName(argv[i]));

    // Drawing needs fonts but never a window system.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(quiet);
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    return notaprint::run(args, stderr);
}
