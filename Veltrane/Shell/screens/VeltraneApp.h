#pragma once

// The app: every run begins here. It settles the start-up settings, then, when the first
// scene is built, creates the store (writing nothing until a load succeeds) and the one
// session, makes the main window and runs the start task that loads the saved music. The
// window shows the shell once the music is loaded and the shell's screens are ready; when that
// takes longer than a moment, or the load needs recovery, it shows the storage page until then.
// Leaving the foreground saves at once; quitting waits for that save.

#include "Common/Clock.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Shell/screens/ZaveIncomingLinks.h"
#include "Veltrane/Style/ZaveTextFaces.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class QQmlComponent;
class QQmlEngine;
class QQuickWindow;
class ZaveMenuCommands;
class ZaveShellModel;
class ZaveStore;

class VeltraneApp : public QObject {
    Q_OBJECT
public:
    struct Options {
        // The store's folder; none: its default folder in the app's data folder.
        std::optional<QString> storeRoot;
        // Engines the session should use instead of its own.
        SessionEngines engines;
        common::Clock* clock = nullptr;
        // Whether the teacher library is in use; none: the app's teacher store answers.
        std::function<bool()> teacherLibraryInUse;
        // What quitting does once the save is done; none: the event loop ends.
        std::function<void()> quit;
        bool showWindow = true;
        // Where a confirmed pairing goes; none: the app's teacher store.
        ZaveIncomingLinks::Teacher teacher;
        // Called once the engine is made, before any QML file loads (tests watch what loads).
        std::function<void(QQmlEngine&)> engineMade;
        // Told of each text face the start makes ahead of the shell, as it is made.
        std::function<void(const ZaveTextFaces::Face&)> textFaceMade;
    };

    explicit VeltraneApp(Options options);
    VeltraneApp() : VeltraneApp(Options{}) {}
    ~VeltraneApp() override;

    // The first scene: the store, the session and the main window, then the start task.
    void start();

    QQmlEngine& engine() const { return *m_engine; }
    QQuickWindow* mainWindow() const;
    ZaveSession& session() const { return *m_session; }
    ZaveStore& store() const { return *m_store; }
    ZaveShellModel& shell() const { return *m_shell; }
    ZaveIncomingLinks& incoming() const { return *m_incoming; }
    ZaveMenuCommands& menu() const { return *m_menu; }

    // A link or file handed to the app (at start or by a later start): a URL, or an absolute
    // file path. Before the first scene it waits for it.
    void open(const QString& argument);

    // A window of the tool-window group for a presented value: the tool's screen when the
    // value is a tool's raw value, an empty window otherwise. It shares the session and has
    // no start task and no save of its own.
    QQuickWindow* openToolWindow(const QString& value);
    // Shows a tool in the tool window that has the keyboard focus, as a screen of that window
    // opening it would; false when no tool window has it.
    bool showInUsedToolWindow(const QString& value);

    // Saves at once, then ends the run. When the save fails the run goes on and the main
    // window asks: retry, quit without saving, or cancel.
    QCoro::Task<> quit();
    // Ends the run without the last save (the user chose to, after a failed one).
    QCoro::Task<> quitWithoutSaving();
    // The application moved to another state: leaving the foreground (for any state but
    // active) saves at once. The application's state changes arrive here.
    void sceneStateChanged(Qt::ApplicationState state);

    // The window group's title and the tool-window group's.
    static inline const QString mainTitle = QStringLiteral("Veltrane");
    static inline const QString toolWindowTitle = QStringLiteral("Veltrane Tool");
    // How long the main window waits, unseen, for the shell before it shows the storage page:
    // a quick load goes straight to the shell instead of flashing the page.
    static constexpr std::chrono::milliseconds storagePageDelay{500};
    // The destination (its raw value) the loaded music was last on, kept in a file beside the
    // settings. The next start loads that page's types while the music loads; the music still
    // decides. "": none kept. Keeping "" removes the file.
    static QString lastDestinationFile();
    static QString keptLastDestination();
    static bool keepLastDestination(const QString& destination);
    // The plugin library a QML module's qmldir names ("QtQuick/Templates"), in the first of
    // `importPaths` that has the module, as the engine finds it; empty when there is none.
    static QString modulePluginFile(const QStringList& importPaths, const QString& module);
    // Before an engine exists: the folders a new one searches for modules (the program's, those
    // the user names, then Qt's own), and a module's plugin library there when the engine would
    // take Qt's own copy (empty when one of the other folders holds the module: the engine
    // orders those its own way).
    static QStringList moduleFoldersBeforeEngine();
    static QString qtModulePlugin(const QStringList& folders, const QString& module);

signals:
    // The main window has drawn a frame of the shell (not the storage page) for the first time.
    void shellShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void mainWindowContentChosen();

private:
    void showStoragePageWhenDue();
    QQuickWindow* createWindow(const QString& file, const QVariantMap& properties);
    common::Clock& clock() const;
    void installToolWindowOpener();
    void bringSheetsForward();
    void openNow(const QString& argument);
    void watchFirstShellFrame();
    bool makeNextFace();
    void makeFacesWhileLoading(const QQmlComponent& types);
    void makeFacesUntilWindowShows();
    void rememberShownFaces();
    void rememberDestination();
    QCoro::Task<> quit(bool save);
    void endRun();

    Options m_options;
    std::thread m_fonts;
    std::thread m_fallbacks;
    std::thread m_pluginsAhead;
    std::unique_ptr<QQmlEngine> m_engine;
    std::vector<std::unique_ptr<QQmlComponent>> m_typesAhead;
    // The faces the shell used at the last start, and how many of them this start has made (or
    // leaves to the shell).
    QList<ZaveTextFaces::Face> m_faces;
    // The destination the settings hold.
    QString m_lastDestination;
    qsizetype m_facesMade = 0;
    std::unique_ptr<ZaveStore> m_store;
    std::unique_ptr<ZaveSession> m_session;
    std::unique_ptr<ZaveShellModel> m_shell;
    std::unique_ptr<ZaveIncomingLinks> m_incoming;
    std::unique_ptr<ZaveMenuCommands> m_menu;
    QStringList m_pendingArguments;
    QPointer<QQuickWindow> m_mainWindow;
    QList<QPointer<QQuickWindow>> m_toolWindows;
    Qt::ApplicationState m_applicationState;
    bool m_mainWindowShown = false;
    bool m_quitting = false;
    bool m_mayClose = false;
};
