// Start to first frame: from the app's entry (VeltraneApp, after the application object) to
// the first frame the main window draws of a usable shell, on an empty data folder. The first
// run of the process is reported apart ("first_ms"): it also loads the fonts, the QML types
// and the audio back end. Runs offscreen where no display exists.

#include "Veltrane/Shell/VeltraneApp.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_MyMusicPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_DrumsScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_HarmonyScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_GuitarScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_SessionControlsPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_PracticeScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_LessonsScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_RecordingScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_AudioLibraryScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_ShellPlugin)

namespace {

// Milliseconds from the entry to the shell's first frame, or a negative value when it never came.
double startOnce() {
    QTemporaryDir data;
    qputenv("VELTRANE_DATA_DIR", QFile::encodeName(data.path()));
    QElapsedTimer clock;
    clock.start();
    VeltraneApp::Options options;
    options.quit = [] {};
    VeltraneApp app(std::move(options));
    bool shown = false;
    QObject::connect(&app, &VeltraneApp::shellShown, [&] { shown = true; });
    app.start();
    QDeadlineTimer deadline(30000);
    while (!shown && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return shown ? double(clock.nsecsElapsed()) / 1e6 : -1;
}

void BM_StartToFirstShellFrame(benchmark::State& state) {
    static const double first = startOnce();
    state.counters["first_ms"] = first;
    for (auto _ : state) {
        const double ms = startOnce();
        if (ms < 0) {
            state.SkipWithError("the shell never drew a frame");
            break;
        }
        state.SetIterationTime(ms / 1000);
    }
}

} // namespace

BENCHMARK(BM_StartToFirstShellFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The settings of this run only: a new user's.
    QTemporaryDir settings;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
