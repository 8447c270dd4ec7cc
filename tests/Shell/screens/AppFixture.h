#pragma once

// The real app (store, session, shell and windows) on a data folder of its own, offscreen and
// on virtual time, driven through its windows by objectName.

#include "support/QmlTestSupport.h"
#include "support/TestSupport.h"
#include "Style/StyleTestSupport.h"

#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Shell/screens/VeltraneApp.h"
#include "Veltrane/Shell/screens/ZaveShellModel.h"
#include "Veltrane/Store/ZaveStore.h"
#include "Veltrane/Style/ZaveAppearance.h"
#include "Veltrane/Teacher/TeacherStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace shelltest {

using styletest::useTemporarySettings;
using styletest::themeName;

inline void settle() {
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Runs the event loop until `done` holds (store replies cross a thread), at most 30 s.
inline bool waitUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(30000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// The item with this objectName that is on screen and drawn on top of any other: searched
// depth first under `from`, later siblings (drawn over earlier ones) first.
inline QQuickItem* visibleItem(QQuickItem* from, const QString& name) {
    if (!from || !from->isVisible())
        return nullptr;
    if (from->objectName() == name)
        return from;
    const QList<QQuickItem*> children = from->childItems();
    for (auto it = children.crbegin(); it != children.crend(); ++it)
        if (QQuickItem* found = visibleItem(*it, name))
            return found;
    return nullptr;
}

// What one run of the app stands on while it lives: the test's own settings (with the
// destination the last run on its data folder remembered), its data folder as
// VELTRANE_DATA_DIR, the virtual clock and a teacher library of its own. The app's teacher
// library is made once per process: each run has its own, in its own data folder, so no test
// sees the library of one that ran before it.
class AppEnvironment {
public:
    explicit AppEnvironment(const QString& dataFolder) : m_dataFolder(dataFolder) {
        useTemporarySettings();
        VeltraneApp::keepLastDestination(lastDestinations().value(dataFolder));
        m_previousDataDir = qgetenv("VELTRANE_DATA_DIR");
        qputenv("VELTRANE_DATA_DIR", QFile::encodeName(dataFolder));
        common::Clock::install(&clock);
        m_teacher = std::make_unique<TeacherStore>(TeacherDisk(TeacherDisk::defaultRoot()));
        TeacherStore::install(m_teacher.get());
    }
    // After the app is gone.
    ~AppEnvironment() {
        setLastDestination(m_dataFolder, VeltraneApp::keptLastDestination());
        VeltraneApp::keepLastDestination(QString());
        TeacherStore::install(nullptr);
        m_teacher.reset();
        common::Clock::install(nullptr);
        if (m_previousDataDir.isEmpty())
            qunsetenv("VELTRANE_DATA_DIR");
        else
            qputenv("VELTRANE_DATA_DIR", m_previousDataDir);
    }
    AppEnvironment(const AppEnvironment&) = delete;
    AppEnvironment& operator=(const AppEnvironment&) = delete;

    common::VirtualClock clock{QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC)};

    // The destination the app keeps beside its settings, which every run of this process
    // shares: each data folder keeps its own, as the app's settings beside its data folder do,
    // so a run finds what the last run on the same folder left ("": nothing) and nothing of
    // another test's.
    static void setLastDestination(const QString& dataFolder, const QString& destination) {
        if (destination.isEmpty())
            lastDestinations().remove(dataFolder);
        else
            lastDestinations().insert(dataFolder, destination);
    }

private:
    static QHash<QString, QString>& lastDestinations() {
        static QHash<QString, QString> kept;
        return kept;
    }

    QString m_dataFolder;
    QByteArray m_previousDataDir;
    std::unique_ptr<TeacherStore> m_teacher;
};

// One run of the app. Its data folder is VELTRANE_DATA_DIR while it lives.
class AppRun {
    // First made and last undone.
    AppEnvironment m_environment;
    // The app's audio session when it runs on the null devices: made before the app, gone after it.
    platform::NullAudioBackend* m_nullBackend = nullptr;
    std::unique_ptr<platform::AudioSession> m_nullAudio;

public:
    // Without `waitForWindow` nothing runs between the start and the constructor's return: the
    // start task has not finished.
    // `engineMade` sees the app's engine before any QML file loads. With `nullAudio` the app
    // plays and listens through the null devices on the run's clock (nullAudioBackend()).
    explicit AppRun(const QString& dataFolder, std::function<void()> quit = {}, bool waitForWindow = true,
                    std::function<void(QQmlEngine&)> engineMade = {}, bool nullAudio = false)
        : m_environment(dataFolder) {
        VeltraneApp::Options options;
        if (nullAudio) {
            m_nullBackend = new platform::NullAudioBackend(48000, m_environment.clock);
            m_nullAudio = std::make_unique<platform::AudioSession>(std::unique_ptr<platform::AudioBackend>(m_nullBackend),
                                                                   m_environment.clock);
            options.engines.audioSession = m_nullAudio.get();
        }
        options.clock = &clock;
        options.teacherLibraryInUse = [] { return false; };
        options.quit = quit ? std::move(quit) : [] {};
        options.engineMade = std::move(engineMade);
        app = std::make_unique<VeltraneApp>(std::move(options));
        app->start();
        m_watch.watch(app->engine());
        // The window shows once the shell (or the storage page) is ready: on a busy machine
        // that can take a while.
        if (window() && waitForWindow) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window(), 30000));
        }
    }
    ~AppRun() { app.reset(); }

    QQuickWindow* window() const { return app->mainWindow(); }
    ZaveSession& session() const { return app->session(); }
    ZaveShellModel& shell() const { return app->shell(); }
    // The null devices' backend (its stand-in microphone); null unless made with `nullAudio`.
    platform::NullAudioBackend* nullAudioBackend() const { return m_nullBackend; }

    QQuickItem* item(const QString& name) const {
        polish();
        return itemNow(name);
    }
    // Without running any event first.
    QQuickItem* itemNow(const QString& name) const { return visibleItem(window()->contentItem(), name); }
    // Runs pending events, then draws a frame, so every layout has placed its items.
    void polish() const {
        settle();
        window()->grabWindow();
        QCoreApplication::processEvents();
    }
    bool shows(const QString& name) const { return item(name) != nullptr; }
    // Clicks the item's centre, scrolled into view first; fails the test when it is not on screen.
    void tap(const QString& name) const {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr) << "nothing named " << name.toStdString() << " is on screen";
        scrollIntoView(target);
        polish();
        testsupport::click(*window(), target);
        polish();
    }
    // Moves every scrolling view around the item so that its centre is inside the view.
    static void scrollIntoView(QQuickItem* target, bool thenSettle = true) {
        for (QQuickItem* view = target->parentItem(); view; view = view->parentItem()) {
            if (!view->inherits("QQuickFlickable"))
                continue;
            QQuickItem* content = view->property("contentItem").value<QQuickItem*>();
            if (!content)
                continue;
            const QPointF centre = target->mapToItem(content, QPointF(target->width() / 2, target->height() / 2));
            const qreal maxY = std::max(0.0, view->property("contentHeight").toReal() - view->height());
            view->setProperty("contentY", std::clamp(centre.y() - view->height() / 2, 0.0, maxY));
        }
        if (thenSettle)
            settle();
    }
    QString text(const QString& name) const {
        QQuickItem* target = item(name);
        return target ? QQmlProperty::read(target, QStringLiteral("text")).toString() : QStringLiteral("(not shown)");
    }
    bool waitForShell() const { return waitUntil([&] { return shows(QStringLiteral("shell")); }); }
    // Lets a debounced save run to its end.
    bool finishSaving() {
        clock.advance(ZaveSession::persistenceDelay);
        return waitUntil([&] { return session().storageState() != ZaveSession::StorageState::saving; });
    }
    // The QML warnings seen so far; each fails the test that sees them.
    void reportWarnings() {
        for (const auto& w : takeWarnings())
            ADD_FAILURE() << "QML warning: " << w.toStdString();
    }
    // The QML warnings seen so far, forgotten (for a test that reports them itself).
    QStringList takeWarnings() { return m_watch.take(); }
    QString screenshot(const QString& name) {
        settle();
        const QString dir = testsupport::screenshotFolder(QStringLiteral("ShellScreens"));
        const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
        EXPECT_TRUE(testsupport::writePng(window()->grabWindow(), path)) << path.toStdString();
        return path;
    }

    common::VirtualClock& clock = m_environment.clock;
    std::unique_ptr<VeltraneApp> app;

private:
    testsupport::QmlWarningWatch m_watch;
};

// One app for a whole suite of tests, on a data folder of its own. With `ToolsAsSheets` the
// tool-window opener is taken away, so every tool opens as a sheet of the main window.
template <bool ToolsAsSheets>
class SuiteAppTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        data = std::make_unique<QTemporaryDir>();
        run = std::make_unique<AppRun>(data->path());
        ASSERT_TRUE(run->waitForShell());
        if constexpr (ToolsAsSheets)
            run->session().openToolWindow = nullptr;
    }
    static void TearDownTestSuite() {
        run.reset();
        data.reset();
    }

    static inline std::unique_ptr<QTemporaryDir> data;
    static inline std::unique_ptr<AppRun> run;
};

inline const ZaveConsoleTheme allThemes[] = {ZaveConsoleTheme::original, ZaveConsoleTheme::slateConsole,
                                             ZaveConsoleTheme::darkConsole, ZaveConsoleTheme::creamConsole};

} // namespace shelltest
