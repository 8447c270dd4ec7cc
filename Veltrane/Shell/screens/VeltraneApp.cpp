#include "Veltrane/Shell/screens/VeltraneApp.h"

#include "Common/Logging.h"
#include "Veltrane/Shell/screens/ZaveCreditsModel.h"
#include "Veltrane/Shell/screens/ZaveMacWindowConfiguration.h"
#include "Veltrane/Shell/screens/ZaveMenuCommands.h"
#include "Veltrane/Shell/screens/ZaveShellModel.h"
#include "Veltrane/Store/ZaveStore.h"
#include "Veltrane/Style/ZaveGlyph.h"
#include "Veltrane/Style/ZaveNativeAppearanceBinder.h"
#include "Veltrane/Style/ZaveStyle.h"
#include "Veltrane/Cloud/TeacherCloud.h"
#include "Veltrane/Teacher/TeacherExperience.h"
#include "Veltrane/Teacher/TeacherPairedWork.h"
#include "Veltrane/Teacher/TeacherStore.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QPluginLoader>
#include <QQuickWindow>
#include <QSettings>
#include <QTimer>

#include <array>

namespace veltraneapp {
const QString moduleBase = QStringLiteral("qrc:/qt/qml/Veltrane/ShellScreens/");

// The modules with plugins of their own that the window's types import (Qt Quick imports the
// worker script module).
constexpr std::array windowPluginModules{"QtQuick/Templates", "QtQuick/Layouts", "QtQml/WorkerScript"};

// The engine compiles a JavaScript function to machine code from its third call. A start runs
// each of thousands of bindings only a few times (one per control made), and compiling those
// cost the start more than it saved (about 5 ms); a function run a hundred times (a drag, a
// meter, a list scrolled) is still compiled. The engine reads the setting from the environment
// as it is made, and what the app starts later gets the environment as it was. The environment
// is changed only while no thread of the app's reads it other than through Qt, which locks it:
// the setting goes in before any thread of the app's own starts and comes out once the fonts
// thread (fontconfig reads the environment as it starts) has ended, before the session's
// threads start. A setting of the user's own is kept. Returns whether it was set.
constexpr char jitThreshold[] = "QV4_JIT_CALL_THRESHOLD";

bool setJitThreshold() {
    if (qEnvironmentVariableIsSet(jitThreshold))
        return false;
    qputenv(jitThreshold, "100");
    return true;
}

// The loader thread hands over what it has loaded, and asks for what only this thread may do,
// in posted events of this one type: delivering only those lets the load go on while nothing
// else of the app runs before its window is made.
void deliverLoaderRequests() { QCoreApplication::sendPostedEvents(nullptr, QEvent::User); }

} // namespace veltraneapp

VeltraneApp::VeltraneApp(Options options)
    : m_options(std::move(options)), m_applicationState(QGuiApplication::applicationState()) {
    QCoreApplication::setApplicationVersion(QStringLiteral(VELTRANE_VERSION));
    qApp->setProperty(ZaveCreditsModel::bundleVersionProperty, QStringLiteral(VELTRANE_BUILD_NUMBER));
    // Both before any window exists.
    TeacherExperience::migrate(m_options.teacherLibraryInUse);
    // Lessons the teacher sends to the cloud go through the cloud client, which sits above the
    // teacher library.
    TeacherPairedWork::installCloudPrepare(
        [](TeacherLesson lesson) { return TeacherCloud::shared().prepare(std::move(lesson)); });
    // Before any thread of the app's own starts: see setJitThreshold().
    const bool jitThresholdSet = veltraneapp::setJitThreshold();
    // Loading and linking a module's plugin library is most of what importing it costs the
    // loader thread, which has the window's types to load before the window can be made: the
    // libraries load here from before the engine is made (which takes as long as loading them),
    // and the loader finds them loaded. Started later, the loader and the session's making
    // waited for the libraries' loading instead. The thread only loads libraries.
    m_pluginsAhead = std::thread([folders = moduleFoldersBeforeEngine()] {
        for (const char* module : veltraneapp::windowPluginModules)
            if (const QString file = qtModulePlugin(folders, QLatin1String(module)); !file.isEmpty())
                QPluginLoader(file).load();
    });
    // The fonts register while the engine is made: the text faces the shell needs are then made
    // while its types load, not as it is made.
    m_fonts = ZaveStyle::prepareFontsAhead();
    m_engine = std::make_unique<QQmlEngine>();
    ZaveNativeAppearanceBinder::configure(nullptr);

    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    if (m_options.engineMade)
        m_options.engineMade(*m_engine);
    // The main window's types, then the shell's and those of the page the music was last on,
    // load on the engine's loader thread while the fonts finish and the session is made; the
    // window is made from them once they are ready.
    m_lastDestination = keptLastDestination();
    QStringList ahead{QStringLiteral("VeltraneMainWindow.qml"), QStringLiteral("ZaveShell.qml")};
    if (const auto last = common::json::fromRawValue<VTDestination>(m_lastDestination))
        ahead.append(ZaveShellModel::destinationPage(*last));
    for (const QString& file : ahead)
        m_typesAhead.push_back(std::make_unique<QQmlComponent>(m_engine.get(), QUrl(veltraneapp::moduleBase + file),
                                                               QQmlComponent::Asynchronous));
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &VeltraneApp::sceneStateChanged);
    // The engine has read the threshold: the environment is put back once the fonts thread has
    // ended. The window's types load meanwhile, and the loader's requests to this thread are
    // served as it waits: blocked, it held the loader back.
    if (jitThresholdSet) {
        while (!ZaveStyle::fontsRegistered(std::chrono::microseconds(100)))
            veltraneapp::deliverLoaderRequests();
        m_fonts.join();
        qunsetenv(veltraneapp::jitThreshold);
    }
}

VeltraneApp::~VeltraneApp() {
    // Windows first: their views read the session to the end.
    for (const auto& window : m_toolWindows)
        delete window.data();
    delete m_mainWindow.data();
    m_typesAhead.clear();
    m_engine.reset();
    if (m_fonts.joinable())
        m_fonts.join();
    if (m_fallbacks.joinable())
        m_fallbacks.join();
    if (m_pluginsAhead.joinable())
        m_pluginsAhead.join();
    m_menu.reset();
    m_incoming.reset();
    m_shell.reset();
    m_session.reset();
    m_store.reset();
}

QString VeltraneApp::modulePluginFile(const QStringList& importPaths, const QString& module) {
    for (const QString& path : importPaths) {
        const QString folder = path + QLatin1Char('/') + module;
        QFile qmldir(folder + QStringLiteral("/qmldir"));
        if (!qmldir.open(QIODevice::ReadOnly))
            continue;
        // "plugin <name> [<path>]", or "optional plugin <name>".
        while (!qmldir.atEnd()) {
            const QList<QByteArray> words = qmldir.readLine().simplified().split(' ');
            const qsizetype at = words.indexOf("plugin");
            if (at < 0 || at + 1 >= words.size())
                continue;
            const QString in = at + 2 < words.size() ? folder + QLatin1Char('/') + QString::fromUtf8(words[at + 2]) : folder;
            return in + QStringLiteral("/lib") + QString::fromUtf8(words[at + 1]) + QStringLiteral(".so");
        }
        return {};
    }
    return {};
}

QQuickWindow* VeltraneApp::mainWindow() const { return m_mainWindow; }

QStringList VeltraneApp::moduleFoldersBeforeEngine() {
    QStringList folders{QCoreApplication::applicationDirPath()};
    for (const char* variable : {"QML2_IMPORT_PATH", "QML_IMPORT_PATH"})
        folders += qEnvironmentVariable(variable).split(QDir::listSeparator(), Qt::SkipEmptyParts);
    folders.append(QLibraryInfo::path(QLibraryInfo::QmlImportsPath));
    return folders;
}

QString VeltraneApp::qtModulePlugin(const QStringList& folders, const QString& module) {
    // The engine orders the folders ahead of Qt's its own way: a module one of them holds is
    // left to it.
    const QString file = modulePluginFile(folders, module);
    const QString qtCopy = QLibraryInfo::path(QLibraryInfo::QmlImportsPath) + QLatin1Char('/') + module + QLatin1Char('/');
    return file.startsWith(qtCopy) ? file : QString();
}

void VeltraneApp::start() {
    if (m_session)
        return;
    // Nothing is loaded and nothing can be written yet: the store refuses every save until a
    // load has succeeded.
    m_store = std::make_unique<ZaveStore>(m_options.storeRoot);
    // A lesson recording holds the microphone: takes, the tuner and the players step aside.
    SessionEngines& engines = m_options.engines;
    TeacherStore* teacher = engines.teacherStore; // none: the app's store, made on first use
    engines.teacher.lessonRecording = [teacher] {
        return (teacher ? *teacher : TeacherStore::shared()).recordingID().has_value();
    };
    engines.teacher.lessonMicrophoneIsRecording = [teacher] {
        return (teacher ? *teacher : TeacherStore::shared()).lessonMicrophoneIsRecording();
    };
    // Lessons record from the app's own audio session when it was given one, not the system's.
    if (engines.audioSession)
        (teacher ? *teacher : TeacherStore::shared()).setAudioSession(engines.audioSession);
    m_session = std::make_unique<ZaveSession>(*m_store, std::move(m_options.engines), clock());
    m_shell = std::make_unique<ZaveShellModel>(*m_session);
    m_shell->setRememberedDestination(common::json::fromRawValue<VTDestination>(m_lastDestination));
    m_incoming = std::make_unique<ZaveIncomingLinks>(*m_session, m_options.teacher);
    m_menu = std::make_unique<ZaveMenuCommands>(*m_session, m_incoming.get());
    connect(m_session.get(), &ZaveSession::didLoadChanged, this, &VeltraneApp::rememberDestination);
    connect(m_shell.get(), &ZaveShellModel::destinationChanged, this, &VeltraneApp::rememberDestination);
    m_menu->quitHandler = [this](bool withoutSaving) {
        if (withoutSaving)
            quitWithoutSaving();
        else
            quit();
    };

    // The start task reads the saved music on the store's thread while the window is made; it
    // finishes on this thread, after start() returns. The window shows no shell until then.
    m_session->loadSavedMusic();

    // The window's types are still loading on the engine's loader thread: this thread makes the
    // text faces the shell showed last time meanwhile, instead of waiting idle.
    makeFacesWhileLoading(*m_typesAhead.front());
    m_mainWindow = createWindow(QStringLiteral("VeltraneMainWindow.qml"),
                                {{QStringLiteral("incoming"), QVariant::fromValue(m_incoming.get())},
                                 {QStringLiteral("menu"), QVariant::fromValue(m_menu.get())}});
    // The window holds the types it needs from here on.
    m_typesAhead.clear();
    if (m_mainWindow) {
        m_mainWindow->installEventFilter(this);
        watchFirstShellFrame();
        // The audio system opens after the shell's first frame, in a turn of its own.
        connect(this, &VeltraneApp::shellShown, this, [this] {
            QTimer::singleShot(0, m_session.get(), [session = m_session.get()] { session->warmUpAudio(); });
        });
        auto* configuration = new ZaveMacWindowConfiguration(m_mainWindow, mainTitle, QSize(820, 640), std::nullopt,
                                                             std::nullopt, clock());
        configuration->configure();
        installToolWindowOpener();
        bringSheetsForward();
        makeFacesUntilWindowShows();
        m_incoming->dismissPresented = [window = m_mainWindow] {
            if (!window)
                return;
            for (QObject* popup : window->findChildren<QObject*>())
                if (popup->inherits("QQuickPopup") && popup->property("opened").toBool())
                    QMetaObject::invokeMethod(popup, "close");
        };
        showStoragePageWhenDue();
        // Shown once it has something to show, so its first frame is the shell or the page.
        QQmlProperty(m_mainWindow, QStringLiteral("shows")).connectNotifySignal(this, SLOT(mainWindowContentChosen()));
        mainWindowContentChosen();
    }
    for (const QString& argument : std::exchange(m_pendingArguments, {}))
        if (!argument.isEmpty())
            openNow(argument);
}

// A web address reaches the app the way a web page hands its link over; everything else is a
// URL or file opened with the app.
void VeltraneApp::openNow(const QString& argument) {
    if (argument.startsWith(QLatin1String("https://")))
        m_incoming->continueWebActivity(QUrl(argument, QUrl::StrictMode));
    else
        m_incoming->openArgument(argument);
}

void VeltraneApp::open(const QString& argument) {
    if (!m_incoming) {
        m_pendingArguments.append(argument);
        return;
    }
    // An empty argument: a later start without a link, which only brings the window forward.
    if (!argument.isEmpty())
        openNow(argument);
    // Before it has anything to show, the window comes forward when it first shows.
    if (m_mainWindow && m_mainWindowShown) {
        m_mainWindow->show();
        m_mainWindow->raise();
        m_mainWindow->requestActivate();
    }
}

QQuickWindow* VeltraneApp::createWindow(const QString& file, const QVariantMap& properties) {
    QQmlComponent component(m_engine.get(), QUrl(veltraneapp::moduleBase + file));
    if (component.isError()) {
        // Making an object from a broken component would crash: say what is wrong instead.
        qCCritical(lcShell).noquote() << "the window" << file << "could not be made:" << component.errorString();
        return nullptr;
    }
    // The fonts load on a thread of their own while the window's types load; registering one
    // redraws every window's text, so the first window is made after the last one.
    ZaveStyle::useTextFaceByDefault();
    QVariantMap initial = properties;
    initial.insert(QStringLiteral("shell"), QVariant::fromValue(m_shell.get()));
    QObject* made = component.createWithInitialProperties(initial);
    auto* window = qobject_cast<QQuickWindow*>(made);
    if (!window) {
        qCCritical(lcShell).noquote() << "the window" << file << "could not be made:" << component.errorString();
        delete made;
        return nullptr;
    }
    return window;
}

void VeltraneApp::showStoragePageWhenDue() {
    // A load that needs recovery shows the page at once; one still going after the delay shows
    // it while it goes on.
    connect(m_session.get(), &ZaveSession::storageStateChanged, m_mainWindow, [this] {
        if (m_session->storageState() == ZaveSession::StorageState::recoveryRequired)
            m_mainWindow->setProperty("storagePageDue", true);
    });
    [](QPointer<QQuickWindow> window, common::Clock& clock) -> QCoro::Task<> {
        co_await clock.sleep(storagePageDelay);
        if (window)
            window->setProperty("storagePageDue", true);
    }(m_mainWindow, clock());
}

void VeltraneApp::mainWindowContentChosen() {
    if (m_mainWindowShown || !m_mainWindow || !m_options.showWindow
        || m_mainWindow->property("shows").toString().isEmpty())
        return;
    m_mainWindowShown = true;
    m_mainWindow->show();
}

void VeltraneApp::watchFirstShellFrame() {
    // The window shows the shell once the saved music is loaded and the shell's types are
    // ready: the first frame whose scene was taken after that is the shell's.
    // On a display the swaps come from the render thread: the next frames' swaps can be queued
    // before the first is handled, and a disconnect does not take them back, so the first frame
    // is marked shown.
    struct FirstFrame {
        bool shellInScene = false;
        bool shown = false;
        std::array<QMetaObject::Connection, 2> connections;
    };
    QQuickWindow* window = m_mainWindow;
    auto first = std::make_shared<FirstFrame>();
    first->connections[0] = connect(window, &QQuickWindow::afterAnimating, this, [window, first] {
        first->shellInScene = window->property("showsShell").toBool();
    });
    first->connections[1] = connect(window, &QQuickWindow::frameSwapped, this, [this, first] {
        if (!first->shellInScene || first->shown)
            return;
        first->shown = true;
        for (const auto& connection : first->connections)
            disconnect(connection);
        // The faces this frame used, for the next start to make while it waits for its types.
        rememberShownFaces();
        // The fallbacks later screens draw signs from, now that no first frame waits behind them.
        if (!m_fallbacks.joinable())
            m_fallbacks = ZaveStyle::prepareFallbacksAhead();
        emit shellShown();
    });
}

bool VeltraneApp::makeNextFace() {
    if (m_facesMade >= m_faces.size())
        return false;
    const ZaveTextFaces::Face& face = m_faces[m_facesMade++];
    ZaveTextFaces::make(face);
    if (m_options.textFaceMade)
        m_options.textFaceMade(face);
    return true;
}

void VeltraneApp::makeFacesWhileLoading(const QQmlComponent& types) {
    using namespace std::chrono_literals;
    m_faces = ZaveTextFaces::remembered();
    // Until the types are ready: then the window is made at once, and the faces left wait for
    // the next wait. The remembered text faces first, then those symbols and signs are drawn
    // from, which no text item remembers.
    bool glyphFacesMade = false;
    while (types.isLoading() && !glyphFacesMade) {
        // A face needs the bundled fonts, which the fonts thread may still be registering.
        if (ZaveStyle::fontsRegistered(500us) && !makeNextFace()) {
            ZaveGlyph::makeFacesAhead();
            glyphFacesMade = true;
        }
        veltraneapp::deliverLoaderRequests();
    }
}

void VeltraneApp::makeFacesUntilWindowShows() {
    if (m_facesMade >= m_faces.size())
        return;
    // One face a turn while the window waits for what it shows (the shell's types, the saved
    // music): the loader's and the load's events are delivered between faces.
    auto* turn = new QTimer(this);
    turn->setInterval(0);
    connect(turn, &QTimer::timeout, this, [this, turn] {
        const QQuickWindow* window = m_mainWindow;
        const bool shows = !window || !window->property("shows").toString().isEmpty();
        if (shows || !makeNextFace()) {
            // The shell makes the faces still left as it needs them.
            m_facesMade = m_faces.size();
            turn->stop();
            turn->deleteLater();
        }
    });
    turn->start();
}

void VeltraneApp::rememberShownFaces() {
    if (!m_mainWindow)
        return;
    const QList<ZaveTextFaces::Face> used = ZaveTextFaces::usedUnder(m_mainWindow->contentItem());
    if (used != m_faces && !ZaveTextFaces::remember(used))
        qCWarning(lcShell).noquote() << "the text faces could not be kept in" << ZaveTextFaces::filePath();
}

void VeltraneApp::rememberDestination() {
    // Only the loaded music's: the destination before the load is nobody's.
    if (!m_session->didLoad())
        return;
    const QString destination = m_shell->destination();
    if (destination == m_lastDestination)
        return;
    m_lastDestination = destination;
    if (!keepLastDestination(destination))
        qCWarning(lcShell).noquote() << "the destination could not be kept in" << lastDestinationFile();
}

QString VeltraneApp::lastDestinationFile() {
    return QFileInfo(QSettings().fileName()).absolutePath() + QStringLiteral("/LastDestination");
}

QString VeltraneApp::keptLastDestination() {
    QFile file(lastDestinationFile());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.read(64)).trimmed() : QString();
}

bool VeltraneApp::keepLastDestination(const QString& destination) {
    // A hint, like the text faces: written in place, without the wait for the disk a settings
    // write makes on every change of destination; a file cut short reads as no hint.
    QFile file(lastDestinationFile());
    if (destination.isEmpty())
        return !file.exists() || file.remove();
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QByteArray value = destination.toUtf8();
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(value) == value.size();
}

common::Clock& VeltraneApp::clock() const { return m_options.clock ? *m_options.clock : common::Clock::shared(); }

void VeltraneApp::bringSheetsForward() {
    // A sheet opened from a tool window (the mixer's "Drum sounds & kits") shows on the main
    // window: bring that window in front of the tool window, or the sheet opens unseen.
    connect(m_session.get(), &ZaveSession::presentedToolChanged, this, [this] {
        if (!m_session->presentedTool() || !m_mainWindow || !m_mainWindow->isVisible())
            return;
        m_mainWindow->raise();
        m_mainWindow->requestActivate();
    });
}

void VeltraneApp::installToolWindowOpener() {
    // Once the main window is on screen, tools that have a window of their own open in it.
    auto install = [this] {
        if (!m_mainWindow || !m_mainWindow->isVisible() || !m_session)
            return;
        m_session->openToolWindow = [this](ZaveTool tool) { openToolWindow(zavetools::rawValue(tool)); };
        m_session->showToolInUsedWindow = [this](ZaveTool tool) { return showInUsedToolWindow(zavetools::rawValue(tool)); };
    };
    connect(m_mainWindow, &QWindow::visibleChanged, this, install);
    install();
}

QQuickWindow* VeltraneApp::openToolWindow(const QString& value) {
    // One window per tool: asking again brings the open one to the front.
    for (const auto& open : m_toolWindows) {
        if (open && open->isVisible() && open->property("value").toString() == value) {
            open->raise();
            open->requestActivate();
            return open;
        }
    }
    m_toolWindows.removeAll(nullptr);
    QQuickWindow* window = createWindow(QStringLiteral("VeltraneToolWindow.qml"), {{QStringLiteral("value"), value}});
    if (!window)
        return nullptr;
    m_toolWindows.append(window);
    // A closed window goes with its screen, so what the screen holds ends when the user closes
    // it (the tuner gives back the microphone); opening the tool again places a new one.
    connect(window, &QWindow::visibleChanged, this, [this, window](bool visible) {
        if (visible)
            return;
        m_toolWindows.removeAll(window);
        window->deleteLater();
    });
    if (const auto tool = zavetools::fromRawValue(value)) {
        const QSize size = zavewindows::toolWindowSize(*tool);
        auto* configuration =
            new ZaveMacWindowConfiguration(window, zavetools::title(*tool), size, size, value, clock());
        configuration->setGrows(zavewindows::toolWindowGrows(*tool));
        configuration->configure();
    }
    if (m_options.showWindow)
        window->show();
    return window;
}

bool VeltraneApp::showInUsedToolWindow(const QString& value) {
    // The window the user works in is the one with the keyboard focus.
    const QWindow* used = QGuiApplication::focusWindow();
    for (const auto& window : m_toolWindows) {
        if (!window || window != used || !window->isVisible())
            continue;
        QVariant shown;
        QMetaObject::invokeMethod(window, "showTool", Q_RETURN_ARG(QVariant, shown), Q_ARG(QVariant, value));
        return shown.toBool();
    }
    return false;
}

void VeltraneApp::sceneStateChanged(Qt::ApplicationState state) {
    const Qt::ApplicationState before = m_applicationState;
    m_applicationState = state;
    // Leaving the foreground saves at once; coming back does nothing. Before the first load
    // the session's save does nothing.
    if (state == before || state == Qt::ApplicationActive || !m_session)
        return;
    m_session->saveNow();
}

bool VeltraneApp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_mainWindow && event->type() == QEvent::Close && !m_mayClose) {
        // The window stays until the save has finished; closing again meanwhile changes nothing.
        event->ignore();
        quit();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QCoro::Task<> VeltraneApp::quit() { return quit(true); }

QCoro::Task<> VeltraneApp::quitWithoutSaving() { return quit(false); }

QCoro::Task<> VeltraneApp::quit(bool save) {
    if (m_quitting || m_mayClose)
        co_return;
    m_quitting = true;
    QPointer<VeltraneApp> self(this);
    if (save && m_session) {
        co_await m_session->prepareToQuit();
        if (!self)
            co_return;
        // A change the store refused would be lost without a word: ask instead.
        if (m_session->didLoad() && m_session->storageState() == ZaveSession::StorageState::failed) {
            m_quitting = false;
            if (m_menu)
                m_menu->askBeforeQuit(m_session->storageMessage().value_or(QString()));
            if (m_mainWindow && m_options.showWindow) {
                m_mainWindow->show();
                m_mainWindow->raise();
                m_mainWindow->requestActivate();
            }
            co_return;
        }
    }
    endRun();
}

void VeltraneApp::endRun() {
    m_mayClose = true;
    if (m_options.quit)
        m_options.quit();
    else
        QCoreApplication::quit();
}
