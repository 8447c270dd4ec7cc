#pragma once

// What the session and screen benchmarks share: a loaded session on the app's own engines over
// a null output device and virtual time; the app's window with one QML engine, where a page is
// made and timed to the first frame that shows it; the process's resident memory; and a main
// that runs offscreen where no display exists.

#include "AwaitTask.h"
#include "BenchMain.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Store/ZaveStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <optional>
#include <memory>
#include <unistd.h>

namespace benchsupport {

// A session loaded from an empty data folder; `engines` may bring more engines (the teacher
// store), the null output device is added to them.
struct LoadedSession {
    explicit LoadedSession(SessionEngines engines = {})
        : audioSession(std::make_unique<platform::NullAudioBackend>(48000, clock), clock),
          store(dir.path() + QStringLiteral("/Veltrane")),
          session(store, withDevice(std::move(engines), audioSession), clock) {
        common::Clock::install(&clock);
        awaitTask(session.loadSavedMusic());
    }
    ~LoadedSession() { common::Clock::install(nullptr); }
    LoadedSession(const LoadedSession&) = delete;
    LoadedSession& operator=(const LoadedSession&) = delete;

    // Moves virtual time on by the wall time since the last call, as the app's clock would
    // move, so the debounced saves and the other timers of a benchmark's loop run.
    void keepTime() {
        const auto now = std::chrono::steady_clock::now();
        if (lastTick)
            clock.advance(std::chrono::duration_cast<common::Clock::Duration>(now - *lastTick));
        lastTick = now;
    }

    static SessionEngines withDevice(SessionEngines engines, platform::AudioSession& audioSession) {
        engines.audioSession = &audioSession;
        return engines;
    }

    QTemporaryDir dir;
    common::VirtualClock clock;
    platform::AudioSession audioSession;
    ZaveStore store;
    ZaveSession session;
    std::optional<std::chrono::steady_clock::time_point> lastTick;
};

inline double residentMB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// The item named `name` at or under `from`.
inline QQuickItem* findItem(QQuickItem* from, const QString& name) {
    if (from->objectName() == name)
        return from;
    for (QQuickItem* child : from->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

// Runs `change` (by default, asks for a new frame), then the event loop until the window has
// swapped the frame after it.
inline void waitForFrame(QQuickWindow& window, const std::function<void()>& change = {}) {
    bool drawn = false;
    const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { drawn = true; });
    if (change)
        change();
    else
        window.requestUpdate();
    while (!drawn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    QObject::disconnect(connection);
}

inline void addAppImports(QQmlEngine& engine) { engine.addImportPath(QStringLiteral("qrc:/qt/qml")); }

// The app's window, shown, with the QML engine its pages are made by: a screen opens inside it,
// at the window's size.
struct AppWindow {
    explicit AppWindow(QSize size) {
        addAppImports(engine);
        window.resize(size);
        window.show();
    }

    // The page made from `qml` in the window, `session` given; null (and the errors logged) when
    // it cannot be made.
    std::unique_ptr<QQuickItem> make(QObject* session, const char* qml) {
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(QStringLiteral("file:///bench.qml")));
        std::unique_ptr<QQuickItem> page(qobject_cast<QQuickItem*>(component.create()));
        if (!page) {
            qWarning().noquote() << component.errorString();
            return page;
        }
        page->setProperty("session", QVariant::fromValue(session));
        page->setParentItem(window.contentItem());
        page->setSize(window.size());
        return page;
    }

    // Milliseconds from making the page to the frame that shows it; -1 when it never drew or
    // has no item named `mustShow`. The page goes after the frame, or into `keep`.
    double open(QObject* session, const char* qml, const QString& mustShow,
                std::unique_ptr<QQuickItem>* keep = nullptr) {
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<QQuickItem> page = make(session, qml);
        if (!page || (!mustShow.isEmpty() && !findItem(page.get(), mustShow)))
            return -1;
        waitForFrame(window);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (keep)
            *keep = std::move(page);
        page.reset();
        QCoreApplication::processEvents();
        return ms;
    }

    QQmlEngine engine;
    QQuickWindow window;
};

// Times opening `qml` for each iteration, reporting the milliseconds as the iteration's time.
inline void timeOpening(benchmark::State& state, AppWindow& app, QObject* session, const char* qml,
                        const QString& mustShow, const char* neverDrew = "the page never drew") {
    CountedBody counted(state);
    for (auto _ : state) {
        const double ms = app.open(session, qml, mustShow);
        if (ms < 0) {
            state.SkipWithError(neverDrew);
            break;
        }
        state.SetIterationTime(ms / 1000);
    }
}

// The floor of any screen on this machine: a plain face with nothing on it, made and drawn the
// way a page is.
constexpr const char* emptyPage = "import QtQuick\nimport Veltrane.Style\n"
                                  "Rectangle { color: ZaveStyle.panelFace; property QtObject session }";

} // namespace benchsupport
