// Start to a usable shell, against a bare Qt Quick window started the same way in the same run.
//
// The process benchmarks start this executable again as the app (the plugins, settings and
// data folder of the app's entry), and time from the start of the process to the first frame
// of the shell (not the storage page). The floor is a bare Qt Quick window in a program that
// links Qt Quick alone (bench_qt_bare_window): "x_bare" is the ratio of the medians. The same
// bare window shown by this executable ("here_bare_ms", "x_here_bare") adds what loading this
// program's libraries costs. The same program's labelled window ("labelled_ms", "x_labelled"),
// one templates button with a word on it, adds what any window that shows text on a control
// pays once: reading the system's fonts and loading the templates. Each iteration starts one
// of each, so a busy machine slows all alike. "new user": an empty data folder and no settings. "warm": the data folder and settings
// a first start left. "on Harmony"/"on Rhythm": a warm start whose saved page is that one (the
// first start goes to it and saves before it ends).
//
// The app's starts are given the heap settings its launcher (`veltrane`) gives the program.
//
// BM_StartToFirstShellFrame times VeltraneApp alone inside this process (the QML types and the
// fonts are loaded once for the whole process; "first_ms" is the first run, which loads them).
// Runs offscreen where no display exists.
//
// Instructions: bench/count-instructions --whole build/bench/bench_startup --benchmark_filter=Warm
// counts each started process from its start to its first frame (two starts of each under
// callgrind).

#include "BareWindow.h"
#include "BenchMain.h"
#include "Common/DataFolder.h"
#include "Common/Json.h"
#include "Veltrane/Platform/HeapTunables.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Shell/screens/VeltraneApp.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

const char* const appMode = "--start-app";
const char* const bareMode = "--start-bare-window";

using benchsupport::useOffscreenWithoutDisplay;

// As the app's entry does, less the one-app-per-user socket. A destination after the mode
// ("Harmony", "Rhythm") is gone to once the shell is up, and saved, before the child ends.
int runApp(int argc, char** argv) {
    platform::heaptunables::restore();
    const std::optional<VTDestination> destination =
        argc > 2 ? common::json::fromRawValue<VTDestination>(QString::fromLatin1(argv[2])) : std::nullopt;
    if (argc > 2 && !destination)
        return EXIT_FAILURE;
    QGuiApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Veltrane"));
    QCoreApplication::setApplicationName(QStringLiteral("Veltrane"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Veltrane"));
    common::datafolder::keepSettingsBesideData();
    VeltraneApp::Options options;
    options.quit = [] {};
    VeltraneApp app(std::move(options));
    // The first start writes the music it shows; the warm starts read it back.
    QObject::connect(&app, &VeltraneApp::shellShown, &app, [&app, destination] {
        const qint64 shown = barewindow::monotonicNanoseconds();
        callgrindmarks::dumpStartedProcess();
        QDeadlineTimer deadline(30000);
        const auto waitForSave = [&] {
            while (app.session().storageState() != ZaveSession::StorageState::saved && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        };
        waitForSave();
        if (destination && app.session().core().destination != *destination) {
            app.session().navigate(*destination);
            waitForSave();
        }
        std::printf("%lld\n", static_cast<long long>(shown));
        std::fflush(stdout);
        std::_Exit(EXIT_SUCCESS);
    });
    app.start();
    return application.exec();
}

// What a start runs: this executable as the app or as a bare window, or the Qt-only program's
// bare or labelled window.
enum class Start { app, hereBare, bare, labelled };

// Milliseconds from the start of the child process to its first frame, or a negative value.
// `counted`: what the child's instructions are dumped as under callgrind.
double startProcess(Start start, const QString& dataFolder, const char* destination = nullptr,
                    const QString& counted = {}) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELTRANE_DATA_DIR"), dataFolder);
    if (!counted.isEmpty()) {
        static const char* const names[] = {"app", "here bare window", "bare window", "labelled window"};
        environment.insert(QStringLiteral("VELTRANE_BENCH_COUNT_LABEL"),
                           counted + QStringLiteral(": ") + QLatin1String(names[int(start)]));
    }
    if (start == Start::app) {
        // As the launcher starts the program.
        namespace heap = platform::heaptunables;
        char value[heap::longest];
        char saved[heap::longest];
        if (heap::forProgram(std::getenv(heap::variable), value, sizeof value, saved, sizeof saved)) {
            environment.insert(QString::fromLatin1(heap::variable), QString::fromLocal8Bit(value));
            environment.insert(QString::fromLatin1(heap::before), QString::fromLocal8Bit(saved));
        }
    }
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 started = barewindow::monotonicNanoseconds();
    switch (start) {
    case Start::app: {
        QStringList arguments{QString::fromLatin1(appMode)};
        if (destination)
            arguments.push_back(QString::fromLatin1(destination));
        child.start(QCoreApplication::applicationFilePath(), arguments);
        break;
    }
    case Start::hereBare:
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(bareMode)});
        break;
    case Start::bare:
        child.start(QStringLiteral(QT_BARE_WINDOW_PATH), {});
        break;
    case Start::labelled:
        child.start(QStringLiteral(QT_BARE_WINDOW_PATH), {QString::fromLatin1(barewindow::labelledMode)});
        break;
    }
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        return -1;
    bool ok = false;
    const qint64 shown = child.readAllStandardOutput().trimmed().toLongLong(&ok);
    return ok ? double(shown - started) / 1e6 : -1;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One start of the app and one of each floor window per iteration. `destination`: the page
// the first start leaves saved for the warm ones.
void startAgainstBareWindow(benchmark::State& state, bool warm, const char* destination = nullptr) {
    const QString counted = !warm ? QStringLiteral("new user")
                            : destination ? QStringLiteral("warm on ") + QLatin1String(destination)
                                          : QStringLiteral("warm");
    QTemporaryDir shared;
    if (warm && startProcess(Start::app, shared.path(), destination) < 0) {
        state.SkipWithError("the first start never drew the shell");
        return;
    }
    std::vector<double> app, bare, hereBare, labelled;
    for (auto _ : state) {
        QTemporaryDir fresh;
        const double bareMs = startProcess(Start::bare, fresh.path(), nullptr, counted);
        const double hereBareMs = startProcess(Start::hereBare, fresh.path(), nullptr, counted);
        const double labelledMs = startProcess(Start::labelled, fresh.path(), nullptr, counted);
        const double appMs = startProcess(Start::app, warm ? shared.path() : fresh.path(), nullptr, counted);
        if (appMs < 0 || bareMs < 0 || hereBareMs < 0 || labelledMs < 0) {
            state.SkipWithError("a start never drew its first frame");
            return;
        }
        app.push_back(appMs);
        bare.push_back(bareMs);
        hereBare.push_back(hereBareMs);
        labelled.push_back(labelledMs);
        state.SetIterationTime(appMs / 1000);
    }
    state.counters["app_median_ms"] = median(app);
    state.counters["bare_median_ms"] = median(bare);
    state.counters["x_bare"] = median(app) / median(bare);
    state.counters["here_bare_ms"] = median(hereBare);
    state.counters["x_here_bare"] = median(app) / median(hereBare);
    state.counters["labelled_ms"] = median(labelled);
    state.counters["x_labelled"] = median(app) / median(labelled);
}

void BM_NewUserStartVsBareWindow(benchmark::State& state) { startAgainstBareWindow(state, false); }
void BM_WarmStartVsBareWindow(benchmark::State& state) { startAgainstBareWindow(state, true); }
void BM_WarmStartOnHarmonyVsBareWindow(benchmark::State& state) { startAgainstBareWindow(state, true, "Harmony"); }
void BM_WarmStartOnRhythmVsBareWindow(benchmark::State& state) { startAgainstBareWindow(state, true, "Rhythm"); }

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

BENCHMARK(BM_WarmStartVsBareWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(benchsupport::iterationsOutsideCallgrind(10));
BENCHMARK(BM_WarmStartOnHarmonyVsBareWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(benchsupport::iterationsOutsideCallgrind(10));
BENCHMARK(BM_WarmStartOnRhythmVsBareWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(benchsupport::iterationsOutsideCallgrind(10));
BENCHMARK(BM_NewUserStartVsBareWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(benchsupport::iterationsOutsideCallgrind(10));
BENCHMARK(BM_StartToFirstShellFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(benchsupport::iterationsOutsideCallgrind(10));

int main(int argc, char** argv) {
    useOffscreenWithoutDisplay();
    if (argc > 1 && std::strcmp(argv[1], appMode) == 0)
        return runApp(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], bareMode) == 0)
        return barewindow::show(argc, argv);

    QGuiApplication app(argc, argv);
    // The settings of this run only: a new user's.
    QTemporaryDir settings;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    return benchsupport::runPlainBenchmarks(argc, argv);
}
