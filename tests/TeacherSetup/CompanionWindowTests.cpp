// The companion's window driven by objectName as a teacher would: the launch with and without
// the engine, the guide, install (asked first), check, test and service start through a runner
// that records what it was asked to start, the connection code (read back to the link), the
// shared file, opening the app with the link, the failures with their words, and screenshots.

#include "support/DrawnText.h"
#include "support/QmlTestSupport.h"
#include "support/TestSupport.h"

#include "SetupTestSupport.h"
#include "Style/StyleTestSupport.h"

#include "Common/Digest.h"
#include "teacher-setup/CompanionRecord.h"
#include "Veltrane/Style/ZaveFolderModel.h"

#include <QQmlComponent>
#include <QSettings>
#include <functional>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QSemaphore>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <sys/stat.h>

// Runs the companion's QML against a Companion whose contacts with the system are replaced: a
// temporary home, a fake process runner, recorded hand-overs and a fixed clock.
// CompanionWindow::show builds both and launches; a test then presses items, lets the fake runner
// answer, and compares the shown status with the recorded calls. Record, engine and app are files
// in the temporary home, which a test may change between presses to see what is read afresh. Two
// further groups leave that fixture: one starts a real child process, the other loads the real
// main window to follow its size.
Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_TeacherSetupPlugin)

using namespace companion;
using namespace setuptest;
using Theme = ZaveConsoleTheme;

namespace {

// Expected from both the check and the test button while no engine is installed.
const QString notInstalled =
    QStringLiteral("The local engine is not installed on this computer yet. Open the setup guide to install it.");
const QString installing = QStringLiteral(
    "Installing the local speech engine. The model download can take several minutes. Existing teacher data will be "
    "preserved.");
// One text for two causes: a record that is not valid, and an app file that is not the expected
// build.
const QString openFailure = QStringLiteral(
    "Open the complete Veltrane computer app and choose Local AI setup there. Install and check the local engine "
    "before connecting.");

using testsupport::findShown;

// Much of what the companion touches is shared by the whole process (HOME, settings, appearance,
// the remembered folder), so it is set in the constructor and put back in the destructor. Without
// that a test's result would depend on which test ran before it.
class CompanionWindow : public ::testing::Test {
protected:
    // The old HOME is read in the initializer list, before the body overwrites it.
    CompanionWindow() : m_home(qgetenv("HOME")) {
        // The chooser opens in the home folder: the test's, never the user's.
        qputenv("HOME", home.dir.path().toUtf8());
        // Held statically, so a folder left by an earlier test would otherwise decide where the
        // chooser opens.
        ZaveFolderModel::rememberFolder(QString());
        styletest::useTemporarySettings();
        // Has to follow useTemporarySettings: before it, the removal would act on the settings in
        // use until then.
        QSettings().remove(Companion::shareFolderKey);
        ZaveAppearance::shared()->setSelectedTheme(Theme::original);
        ZaveAppearance::shared()->setTextSize(zavetextsize::standard);
    }
    ~CompanionWindow() override {
        // The view refers to the companion through a plain pointer, so the view goes first.
        scene.reset();
        companion.reset();
        ZaveAppearance::shared()->setSelectedTheme(Theme::original);
        ZaveAppearance::shared()->setTextSize(zavetextsize::standard);
        ZaveFolderModel::rememberFolder(QString());
        qputenv("HOME", m_home);
    }

    // The companion on the temporary home, its window up and launched.
    void show() {
        Companion::Outside outside;
        outside.paths = home.paths;
        auto fake = std::make_unique<FakeRunner>();
        // Taken before the move, because the companion owns the runner afterwards. The pointer is
        // good until that companion is destroyed; the next show() sets it again.
        runner = fake.get();
        outside.runner = std::move(fake);
        // Environment and app are copied here, so a test has to fill both members before it calls
        // show(). Later changes to them do not reach the companion.
        outside.environment = environment;
        outside.app = app;
        outside.openUrl = [this](const QUrl& url) {
            openedUrls << url;
            return true;
        };
        // Reads the flags through `this` at the time of the call, so holdOpening and appOpens
        // still work when changed after show().
        outside.openApp = [this](const QString& path, const QString& link) {
            if (holdOpening) {
                // Blocks the hand-over until the test lets it go. That works because the hand-over
                // runs off the main thread; on it, the press would not return and the test could
                // not release `leave`.
                entered.release();
                leave.acquire();
            }
            // Recorded before the answer is given, so an opening that is refused counts as well.
            openedApps.push_back({path, link});
            return appOpens;
        };
        // A fixed clock makes the dated name predictable: 1767225600 gives
        // "Veltrane-Teacher-Connect-1767225600.json".
        outside.secondsSince1970 = [] { return qint64(1767225600); };
        // Assigning destroys an earlier companion, so a test that calls show() twice resets the
        // scene and then the companion beforehand.
        companion = std::make_unique<Companion>(std::move(outside));
        scene = std::make_unique<testsupport::QmlScene>(
            QStringLiteral("import QtQuick\nimport Veltrane.TeacherSetup\nTeacherSetupView {}"), QSize(640, 720));
        ASSERT_NE(scene->root(), nullptr) << scene->warnings().join(QLatin1Char('\n')).toStdString();
        // The view is created without a companion and gets it here, before launch(), so that what
        // launch changes shows up in a view already bound to it.
        scene->root()->setProperty("companion", QVariant::fromValue<QObject*>(companion.get()));
        scene->settle();
        companion->launch();
        scene->settle();
    }

    // Returns null when nothing shown has the name, which lets a test assert absence; item() below
    // is for things that must be there and fails the test.
    QQuickItem* tryItem(const QString& name) const { return findShown(scene->window().contentItem(), name); }
    QQuickItem* item(const QString& name) const {
        QQuickItem* found = tryItem(name);
        EXPECT_NE(found, nullptr) << "nothing shown is named " << name.toStdString();
        return found;
    }
    void press(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr);
        // A click on a disabled button does nothing and raises no error, so a disabled target is
        // reported here and not as a puzzling status later.
        ASSERT_TRUE(target->isEnabled()) << name.toStdString() << " is disabled";
        // Controls further down lie outside the visible part, where a click would miss them. The
        // settle lets the scrolled position take effect before the click point is worked out.
        testsupport::scrollIntoView(target);
        scene->settle();
        testsupport::click(*target->window(), target);
        scene->settle();
    }
    // Read from the label on screen and not from the companion, so the binding between them is
    // tested too.
    QString status() const { return item(QStringLiteral("status"))->property("text").toString(); }
    bool enabled(const QString& name) const { return item(name)->isEnabled(); }
    QString text(const QString& name) const { return item(name)->property("text").toString(); }

    // A window of its own, so it is found as a child object and not in the main window's item
    // tree. It exists while hidden, which lets a test check that it did not open.
    QQuickWindow* connectionWindow() const {
        return scene->root()->findChild<QQuickWindow*>(QStringLiteral("connectionWindow"));
    }
    // Gives null both when there is no window and when nothing shown in it has the name.
    QQuickItem* inConnection(const QString& name) const {
        QQuickWindow* window = connectionWindow();
        return window ? findShown(window->contentItem(), name) : nullptr;
    }
    void pressInConnection(const QString& name) {
        QQuickItem* target = inConnection(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        testsupport::click(*connectionWindow(), target);
        scene->settle();
    }
    // A null image stands for a code that is not shown, so callers can test isNull() without
    // looking for the item first.
    QImage shownCode() const {
        QQuickItem* code = inConnection(QStringLiteral("connectionCode"));
        return code ? code->property("image").value<QImage>() : QImage();
    }
    // Select all in the connection window's field and type over it; "\n" presses Return.
    void typeInConnection(const QString& name, const QString& words) {
        QQuickItem* field = inConnection(name);
        ASSERT_NE(field, nullptr) << name.toStdString();
        testsupport::click(*connectionWindow(), field);
        // Selects the old text so that the first typed character replaces it.
        QTest::keyClick(connectionWindow(), Qt::Key_A, Qt::ControlModifier);
        // Each character is sent as text with no particular key, so spaces, slashes and capitals
        // arrive whatever the keyboard layout. "Shared\n" becomes six such events and then a real
        // Return, which the field handles as a key.
        for (const QChar c : words) {
            if (c == QLatin1Char('\n'))
                QTest::keyClick(connectionWindow(), Qt::Key_Return);
            else
                QTest::sendKeyEvent(QTest::Click, connectionWindow(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        scene->settle();
    }
    // A missing item gives an empty string, so a comparison fails with a message where a null
    // pointer would have ended the run.
    static QString text(const QQuickItem* item) { return item ? item->property("text").toString() : QString(); }
    // The save chooser answered with a file no dialog of this computer gives.
    void choose(QObject* dialog, const QUrl& file) {
        // Closes the dialog and emits the picker's signal by hand, which brings the companion a
        // URL that could not be chosen in the dialog itself.
        ASSERT_TRUE(dialog->property("visible").toBool());
        auto* picker = scene->root()->findChild<QQuickItem*>(QStringLiteral("sharePicker"));
        QMetaObject::invokeMethod(dialog, "close");
        QMetaObject::invokeMethod(picker, "picked", Q_ARG(QUrl, file));
        scene->settle();
    }
    // The install question shown, not yet answered.
    void answerInstallLater() {
        press(QStringLiteral("installEngine"));
        auto* dialog = scene->root()->findChild<QObject*>(QStringLiteral("installConfirm"));
        ASSERT_NE(dialog, nullptr);
        // `opened` turns true after the opening transition has ended, while `visible` is already
        // true during it. Measurements and screenshots need the final state.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 30000));
        scene->settle();
    }
    // The install question answered with its button of that name.
    void answerInstall(const QString& button) {
        press(QStringLiteral("installEngine"));
        auto* dialog = scene->root()->findChild<QObject*>(QStringLiteral("installConfirm"));
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->property("opened").toBool() || dialog->property("visible").toBool());
        QQuickItem* target = nullptr;
        auto* contentItem = dialog->property("contentItem").value<QQuickItem*>();
        ASSERT_NE(contentItem, nullptr);
        // Looked up inside the dialog's content, so only a button of the question itself can
        // match.
        target = findShown(contentItem, button);
        ASSERT_NE(target, nullptr) << button.toStdString();
        testsupport::click(scene->window(), target);
        scene->settle();
        // Closing may be animated too, and a question still on screen would be in the way of the
        // next press.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, 30000));
    }

    // The HOME the process started with, kept for the destructor.
    const QByteArray m_home;
    Home home;
    // What the companion passes on to the processes it starts; tests put values here to see which
    // are kept and which are replaced.
    QProcessEnvironment environment;
    // Left at its default unless a test is about opening the app.
    InstalledApp app;
    // The answer the fake hand-over returns: false plays a system that could not open the app.
    bool appOpens = true;
    // With holdOpening, the hand-over waits inside until the test releases `leave`.
    bool holdOpening = false;
    // `entered` tells the test that a hand-over has begun, and `leave` lets it go on. Permits left
    // in `entered` afterwards would mean that a second one had started.
    QSemaphore entered;
    QSemaphore leave;
    // Owned by the companion; usable between show() and the reset of the companion.
    FakeRunner* runner = nullptr;
    QList<QUrl> openedUrls;
    std::vector<std::pair<QString, QString>> openedApps;
    // Declared before the scene, so plain member destruction also ends the view first.
    std::unique_ptr<Companion> companion;
    std::unique_ptr<testsupport::QmlScene> scene;
};

} // namespace

// Starts from an empty home: no engine, no record and no service unit. The guide is therefore
// open, both connect buttons are off and no process is started by the launch.
TEST_F(CompanionWindow, WithoutTheEngineTheGuideShowsAndConnectingWaitsForTheRecord) {
    show();
    EXPECT_EQ(status(), QStringLiteral("Set up this computer using the three steps below."));
    EXPECT_TRUE(tryItem(QStringLiteral("guide")));
    EXPECT_EQ(text(QStringLiteral("guideToggle")), QStringLiteral("Hide setup & repair"));
    // The view asks for 720 with the guide and 350 without; the main window tests below expect the
    // same two heights of the real window.
    EXPECT_EQ(scene->root()->implicitHeight(), 720);
    EXPECT_FALSE(enabled(QStringLiteral("connectComputer")));
    EXPECT_FALSE(enabled(QStringLiteral("connectDevice")));
    EXPECT_TRUE(runner->calls.empty()) << "no check without the engine";

    // The guide alternates with each press, and the window's height with it.
    press(QStringLiteral("guideToggle"));
    EXPECT_FALSE(tryItem(QStringLiteral("guide")));
    EXPECT_EQ(text(QStringLiteral("guideToggle")), QStringLiteral("Setup & repair"));
    EXPECT_EQ(scene->root()->implicitHeight(), 350);
    press(QStringLiteral("guideToggle"));
    EXPECT_TRUE(tryItem(QStringLiteral("guide")));
    EXPECT_EQ(scene->root()->implicitHeight(), 720);

    // Check and test before the engine is installed say so and start nothing.
    press(QStringLiteral("checkConnection"));
    EXPECT_EQ(status(), notInstalled);
    press(QStringLiteral("testWrapUp"));
    EXPECT_EQ(status(), notInstalled);
    // Startup has its own refusal, different from the one for check and test.
    press(QStringLiteral("restartService"));
    EXPECT_EQ(status(), QStringLiteral("Install the local engine before enabling startup."));
    EXPECT_TRUE(runner->calls.empty());

    // The help links open in the browser.
    press(QStringLiteral("getModel"));
    press(QStringLiteral("getNetwork"));
    // The list holds both links in the order of the presses, so a swapped pair would fail as well.
    EXPECT_EQ(openedUrls, (QList<QUrl>{QUrl(QStringLiteral("https://lmstudio.ai/download")),
                                       QUrl(QStringLiteral("https://tailscale.com/download/linux"))}));
}

TEST_F(CompanionWindow, WithTheEngineTheGuideHidesAndTheCheckStartsAtOnce) {
    home.installEngine();
    // Set to "0" on purpose: the call below must carry "1", which shows that the companion
    // overrides an inherited value. HOME next to it must come through unchanged.
    environment.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("0"));
    environment.insert(QStringLiteral("HOME"), home.dir.path());
    show();
    EXPECT_FALSE(tryItem(QStringLiteral("guide")));
    EXPECT_EQ(scene->root()->implicitHeight(), 350);
    EXPECT_EQ(status(), QStringLiteral("Checking the teacher service and local model…"));
    // One call without any press: the launch itself started the check.
    ASSERT_EQ(runner->calls.size(), 1u);
    EXPECT_EQ(runner->calls[0].program, home.paths.enginePython());
    EXPECT_EQ(runner->calls[0].arguments, (QStringList{home.paths.checker(), home.paths.runtime}));
    EXPECT_EQ(runner->calls[0].environment.value(QStringLiteral("PYTHONDONTWRITEBYTECODE")), QStringLiteral("1"));
    EXPECT_EQ(runner->calls[0].environment.value(QStringLiteral("HOME")), home.dir.path());
    EXPECT_TRUE(tryItem(QStringLiteral("activity")));

    // Each chunk replaces the status; the end shows the last two lines.
    emit runner->output("  Looking at the service\n");
    scene->settle();
    EXPECT_EQ(status(), QStringLiteral("Looking at the service"));
    runner->finish("Model ready\n\nService ready\n", true);
    scene->settle();
    // section(…, 1) drops the first of the three lines, so the expected text is "Model
    // ready\nService ready". The earlier output chunk is gone and the blank line between the two
    // is not counted.
    EXPECT_EQ(status(), QStringLiteral("Looking at the service\nModel ready\nService ready").section(QLatin1Char('\n'), 1));
    EXPECT_FALSE(companion->busy());
    EXPECT_FALSE(tryItem(QStringLiteral("activity")));

    // The synthetic test passes its arguments in order; a failure says so with the last lines.
    press(QStringLiteral("guideToggle"));
    press(QStringLiteral("testWrapUp"));
    ASSERT_EQ(runner->calls.size(), 2u);
    EXPECT_EQ(runner->calls[1].arguments,
              (QStringList{home.paths.checker(), home.paths.runtime, QStringLiteral("--test")}));
    runner->finish("Step 1\n\nDone\n", false);
    scene->settle();
    // A failure puts its words in front of the same two-line tail: "Step 1\n\nDone\n" gives "Step
    // 1\nDone" after "Could not finish. ".
    EXPECT_EQ(status(), QStringLiteral("Could not finish. Step 1\nDone"));

    // Nothing printed and a success: an empty status.
    press(QStringLiteral("checkConnection"));
    // Ends with no output, so the text set at the start of the check must not linger.
    runner->finish({}, true);
    scene->settle();
    EXPECT_EQ(status(), QString());

    // A process that cannot start.
    press(QStringLiteral("checkConnection"));
    // Differs from finish(…, false): the process did not start at all, so the system's reason is
    // shown. The companion must stop being busy here too, or no later check could run.
    runner->refuse(QStringLiteral("No such file or directory"));
    scene->settle();
    EXPECT_EQ(status(), QStringLiteral("Could not start the local check: No such file or directory"));
    EXPECT_FALSE(companion->busy());
}

TEST_F(CompanionWindow, InstallAsksFirstThenRunsOneInstallerAndEnablesConnecting) {
    show();
    // Cancel starts nothing and changes no text.
    const QString before = status();
    answerInstall(QStringLiteral("installConfirmCancel"));
    EXPECT_EQ(status(), before);
    EXPECT_TRUE(runner->calls.empty());

    // Without the bundled Python there is nothing to install with.
    answerInstall(QStringLiteral("installConfirmAction"));
    // The question is asked even when the install cannot run; the missing runtime is noticed after
    // the answer.
    EXPECT_EQ(status(), QStringLiteral("Re-download the complete setup app; its bundled runtime is missing."));
    EXPECT_TRUE(runner->calls.empty());

    // Written after the launch, so the bundled Python has to be looked for at the time of the
    // answer. It must be executable to count as something that can be run.
    writeFile(home.paths.resourcePython(), "#!/bin/sh\n", executable);
    answerInstall(QStringLiteral("installConfirmAction"));
    EXPECT_EQ(status(), installing);
    ASSERT_EQ(runner->calls.size(), 1u);
    EXPECT_EQ(runner->calls[0].program, home.paths.resourcePython());
    // The installer script is the only argument, run by the bundled Python since there is no
    // engine yet.
    EXPECT_EQ(runner->calls[0].arguments, QStringList{home.paths.installer()});

    // A second install and a check while it runs set their texts but start nothing.
    answerInstall(QStringLiteral("installConfirmAction"));
    EXPECT_EQ(status(), installing);
    // Without an engine the check would stop at the not-installed text, and the test would not
    // show that it is the running installer that keeps a second process from starting.
    home.installEngine();
    press(QStringLiteral("checkConnection"));
    EXPECT_EQ(status(), QStringLiteral("Checking the teacher service and local model…"));
    // Still one call, although the status now speaks of a check: the text is set before the
    // running process is noticed.
    EXPECT_EQ(runner->calls.size(), 1u);

    // The installer writes the record: the connect buttons come on.
    home.writeRecord();
    runner->finish("Step 1\n\nDone\n", true);
    scene->settle();
    EXPECT_EQ(status(), QStringLiteral("Step 1\nDone"));
    EXPECT_TRUE(enabled(QStringLiteral("connectComputer")));
    EXPECT_TRUE(enabled(QStringLiteral("connectDevice")));

    // A repair runs with the installed engine's Python.
    answerInstall(QStringLiteral("installConfirmAction"));
    ASSERT_EQ(runner->calls.size(), 2u);
    // The bundled Python is still in place, so this shows that an installed engine's own Python is
    // preferred over it.
    EXPECT_EQ(runner->calls[1].program, home.paths.enginePython());
}

// Drives one button through the ways its process can end, and checks that what the process
// printed, or why it did not start, follows the fixed sentence.
TEST_F(CompanionWindow, RestartStartsTheUserServiceAndSaysWhetherItStarted) {
    // The unit file alone makes the restart possible; with neither unit nor engine the button
    // answers with the install text, as the first test shows.
    writeFile(home.paths.serviceUnit, "[Service]\n");
    show();
    const QString requested = QStringLiteral("Teacher service requested. Check this computer to verify it is ready. "
                                             "Your existing per-user startup connection is retained.");
    // Each answer is a function because it needs the call to exist: it runs after the press, when
    // the runner has a process to finish or refuse.
    const struct {
        const char* name;
        std::function<void()> answer;
        QString status;
    } cases[] = {
        {"started", [&] { runner->finish({}, true); }, requested},
        {"systemctl fails", [&] { runner->finish("Failed to connect to bus: No medium found\n", false); },
         QStringLiteral("The teacher service could not be started. Failed to connect to bus: No medium found")},
        {"fails silently", [&] { runner->finish({}, false); }, QStringLiteral("The teacher service could not be started.")},
        {"no systemctl", [&] { runner->refuse(QStringLiteral("No such file or directory")); },
         QStringLiteral("The teacher service could not be started. No such file or directory")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the count of one belongs to that press alone.
        runner->calls.clear();
        press(QStringLiteral("restartService"));
        ASSERT_EQ(runner->calls.size(), 1u);
        EXPECT_EQ(runner->calls[0].program, QStringLiteral("/usr/bin/systemctl"));
        EXPECT_EQ(runner->calls[0].arguments, (QStringList{QStringLiteral("--user"), QStringLiteral("start"),
                                                           QStringLiteral("com.zentorra.veltrane.teacher.service")}));
        c.answer();
        scene->settle();
        // With nothing printed the sentence must end at "started." and carry no trailing space, as
        // in "fails silently".
        EXPECT_EQ(status(), c.status);
    }
}

TEST_F(CompanionWindow, ConnectionCodeShowsTheLinkAndSharesTheFile) {
    // An http endpoint does not count as valid, even on localhost. The file exists all the same,
    // which is enough to enable the button: press() would fail on a disabled one.
    home.writeRecord(record(QStringLiteral("http://localhost:8443")));
    show();
    // A record without a valid endpoint: the not-configured words, no window.
    press(QStringLiteral("connectDevice"));
    EXPECT_EQ(status(), QStringLiteral("The teacher runtime is not configured. Use Install local engine first."));
    ASSERT_NE(connectionWindow(), nullptr);
    EXPECT_FALSE(connectionWindow()->isVisible());

    // Replaced without a new launch, so the record has to be read when the button is pressed.
    home.writeRecord();
    press(QStringLiteral("connectDevice"));
    EXPECT_EQ(status(), QStringLiteral("Save the connection file, import it in Veltrane on your other computer, and confirm "
                                       "the computer. Keep Tailscale connected. This code contains your private connection "
                                       "credential."));
    QQuickWindow* window = connectionWindow();
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->title(), QStringLiteral("Connect a device"));
    // Worked out from the record file apart from the view, which gives the decoded picture
    // something independent to be compared with.
    const QString link = connectionLink(home.paths.recordFile());
    EXPECT_EQ(decodeQr(shownCode()), QStringList{link}) << "the code reads back as the link";
    // Takes the window as drawn, so scaling, margins and colours have to leave the code readable
    // and not just the image behind it.
    EXPECT_EQ(decodeQr(window->grabWindow()), QStringList{link}) << "and so does the window a camera sees";

    // Share: the kit's save dialog above the code window, in the home folder (there is no
    // Documents folder) on the dated name; Save writes the file there.
    pressInConnection(QStringLiteral("shareConnection"));
    auto* picker = scene->root()->findChild<QQuickItem*>(QStringLiteral("sharePicker"));
    ASSERT_NE(picker, nullptr);
    auto* dialog = picker->property("dialog").value<QObject*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->property("visible").toBool());
    EXPECT_EQ(dialog->property("title").toString(), QStringLiteral("Save connection file"));
    // The dialog's parent item tells which window it is drawn in; in the main window it could end
    // up behind the code.
    auto* host = dialog->property("parent").value<QQuickItem*>();
    EXPECT_EQ(host ? host->window() : nullptr, window) << "above the connection-code window";
    EXPECT_EQ(dialog->property("folderPath").toString(), QDir::cleanPath(home.dir.path()));
    EXPECT_EQ(text(inConnection(QStringLiteral("fileDialog.accept"))), QStringLiteral("Save"));
    EXPECT_EQ(text(inConnection(QStringLiteral("fileDialog.name"))), QStringLiteral("Veltrane-Teacher-Connect-1767225600.json"));
    pressInConnection(QStringLiteral("fileDialog.accept"));
    EXPECT_FALSE(dialog->property("visible").toBool());
    EXPECT_EQ(status(), QStringLiteral("Share only with your own devices. Import this dated file in Veltrane → "
                                       "Students & Lessons → Paired computer."));
    const QString destination = home.dir.path() + QStringLiteral("/Veltrane-Teacher-Connect-1767225600.json");
    QFile copy(destination);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // Byte for byte the record on disk, not a rewritten form of it.
    EXPECT_EQ(copy.readAll(), record());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(destination).constData(), &info), 0);
    // The mask keeps the nine permission bits. 0600 means read and write for the owner and nothing
    // for others, since the file holds the connection credential.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The next share opens where the last file went; a typed name gets its ".json".
    QDir(home.dir.path()).mkpath(QStringLiteral("Shared"));
    pressInConnection(QStringLiteral("shareConnection"));
    EXPECT_EQ(text(inConnection(QStringLiteral("fileDialog.name"))), QStringLiteral("Veltrane-Teacher-Connect-1767225600.json"))
        << "the dated name again";
    // Return with a folder's name changes the folder and does not save, so the dialog stays open
    // for the next name.
    typeInConnection(QStringLiteral("fileDialog.name"), QStringLiteral("Shared\n"));
    EXPECT_EQ(dialog->property("folderPath").toString(), home.dir.path() + QStringLiteral("/Shared")) << "a folder's name enters it";
    typeInConnection(QStringLiteral("fileDialog.name"), QStringLiteral("For the laptop"));
    pressInConnection(QStringLiteral("fileDialog.accept"));
    // "For the laptop" in the folder Shared has to arrive as "Shared/For the laptop.json".
    QFile typed(home.dir.path() + QStringLiteral("/Shared/For the laptop.json"));
    ASSERT_TRUE(typed.open(QIODevice::ReadOnly)) << "the typed name is written in the folder shown";
    EXPECT_EQ(typed.readAll(), record());
    pressInConnection(QStringLiteral("shareConnection"));
    EXPECT_EQ(dialog->property("folderPath").toString(), home.dir.path() + QStringLiteral("/Shared"));
    EXPECT_EQ(text(inConnection(QStringLiteral("fileDialog.name"))), QStringLiteral("Veltrane-Teacher-Connect-1767225600.json"))
        << "not the name typed last time";

    // A place that cannot be written: the dialog closes and the status says why.
    writeFile(home.dir.path() + QStringLiteral("/blocked"), "");
    typeInConnection(QStringLiteral("fileDialog.name"), home.dir.path() + QStringLiteral("/blocked/code.json"));
    pressInConnection(QStringLiteral("fileDialog.accept"));
    EXPECT_FALSE(QFileInfo::exists(home.dir.path() + QStringLiteral("/blocked/code.json")));
    // The status names the folder and the system's reason, not the full file path.
    EXPECT_EQ(status(), QStringLiteral("The connection file was not saved in ") + home.dir.path()
                            + QStringLiteral("/blocked: Not a directory"));
    // Only a file on this computer.
    pressInConnection(QStringLiteral("shareConnection"));
    // Bypasses the dialog, because a web address cannot be typed into it as a place to save.
    choose(dialog, QUrl(QStringLiteral("https://example.com/x.json")));
    EXPECT_EQ(status(), QStringLiteral("Choose a file on this computer for the connection file."));
    // The record is read again on Save: one broken while the dialog was open is not copied.
    pressInConnection(QStringLiteral("shareConnection"));
    // Changed after the dialog opened, so a record remembered from that moment would still be
    // written. No file and the not-configured text show that it was read afresh.
    home.writeRecord(record(QStringLiteral("http://localhost:8443")));
    typeInConnection(QStringLiteral("fileDialog.name"), home.dir.path() + QStringLiteral("/Shared/Broken.json"));
    pressInConnection(QStringLiteral("fileDialog.accept"));
    EXPECT_FALSE(QFileInfo::exists(home.dir.path() + QStringLiteral("/Shared/Broken.json")));
    EXPECT_EQ(status(), QStringLiteral("The teacher runtime is not configured. Use Install local engine first."));
    // Puts a valid record back, which the second opening of the code further down needs.
    home.writeRecord();

    // Done clears the picture, closes the window and says so.
    pressInConnection(QStringLiteral("connectionDone"));
    EXPECT_FALSE(window->isVisible());
    // The companion's own copy must go as well, since the picture contains the credential and a
    // hidden window would otherwise still have it.
    EXPECT_TRUE(companion->code().isNull());
    EXPECT_EQ(status(), QStringLiteral("Connection code closed."));

    // Shown again, the same window; its close button clears the picture and leaves the status.
    press(QStringLiteral("connectDevice"));
    // The same pointer as before: the window is hidden and shown again, not created anew.
    EXPECT_EQ(connectionWindow(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(shownCode().isNull());
    // Kept because closing by the window's button, unlike Done, must not write a new status.
    const QString shownStatus = status();
    window->close();
    scene->settle();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(companion->code().isNull());
    EXPECT_EQ(status(), shownStatus);
}

// The folder the connection file last went to is where the chooser opens after the companion
// has been closed and opened again; a folder since removed gives way to the home folder.
TEST_F(CompanionWindow, TheSaveChooserOpensWhereTheLastFileWentAfterARestart) {
    home.writeRecord();
    QDir(home.dir.path()).mkpath(QStringLiteral("Shared"));
    // Uses EXPECT and returns the pointer, because ASSERT can only be used in a function returning
    // void. Each caller asserts on the result before using it.
    const auto shareDialog = [&] {
        press(QStringLiteral("connectDevice"));
        pressInConnection(QStringLiteral("shareConnection"));
        auto* picker = scene->root()->findChild<QQuickItem*>(QStringLiteral("sharePicker"));
        QObject* dialog = picker ? picker->property("dialog").value<QObject*>() : nullptr;
        EXPECT_TRUE(dialog && dialog->property("visible").toBool());
        return dialog;
    };
    show();
    QObject* dialog = shareDialog();
    ASSERT_NE(dialog, nullptr);
    // A full path typed as the name saves into that folder without entering it first, and its
    // folder is the one to be remembered.
    typeInConnection(QStringLiteral("fileDialog.name"), home.dir.path() + QStringLiteral("/Shared/For the laptop.json"));
    pressInConnection(QStringLiteral("fileDialog.accept"));
    ASSERT_TRUE(QFileInfo::exists(home.dir.path() + QStringLiteral("/Shared/For the laptop.json")));

    // `before` runs while no companion exists. The order of the rows matters: the first needs the
    // folder that the second removes.
    const struct {
        const char* name;
        std::function<void()> before;
        QString folder;
    } restarts[] = {
        {"the folder is there", [] {}, home.dir.path() + QStringLiteral("/Shared")},
        {"the folder is gone", [&] { QDir(home.dir.path() + QStringLiteral("/Shared")).removeRecursively(); },
         QDir::cleanPath(home.dir.path())},
    };
    for (const auto& restart : restarts) {
        SCOPED_TRACE(restart.name);
        // Stands for a restart: view and companion are destroyed, view first, while the fixture
        // keeps its home and settings. Only what was stored outside the two objects can bring the
        // folder back.
        scene.reset();
        companion.reset();
        restart.before();
        show();
        dialog = shareDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->property("folderPath").toString(), restart.folder);
    }
}

TEST_F(CompanionWindow, ConnectThisComputerOpensOnlyTheInstalledAppWithTheLink) {
    const QString appPath = home.dir.path() + QStringLiteral("/bin/veltrane");
    const QByteArray appBytes = "#!/bin/sh\necho the app\n";
    writeFile(appPath, appBytes, executable);
    // Path and digest of the same bytes, set before show() because show() copies them.
    app = {appPath, common::digest::sha256Hex(appBytes)};
    home.writeRecord();
    show();
    // The expected link comes from the record file, so the hand-over is compared with what the
    // record says.
    const QString link = connectionLink(home.paths.recordFile());
    const QString handedOver =
        QStringLiteral("Confirm the connection in Veltrane. Then connect any other computer separately.");

    press(QStringLiteral("connectComputer"));
    // The press returns while the work is still going on, so the test runs the event loop until
    // the companion is no longer busy.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !companion->busy(); }, 30000));
    scene->settle();
    EXPECT_EQ(status(), handedOver);
    ASSERT_EQ(openedApps.size(), 1u);
    EXPECT_EQ(openedApps[0], std::make_pair(appPath, link));

    // The system could not open it.
    appOpens = false;
    press(QStringLiteral("connectComputer"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !companion->busy(); }, 30000));
    scene->settle();
    EXPECT_EQ(status(), QStringLiteral("Could not open Veltrane. Open the complete computer app and try again."));
    appOpens = true;

    // A second press while the first is under way changes nothing.
    holdOpening = true;
    press(QStringLiteral("connectComputer"));
    // Once this succeeds the first hand-over is inside the callback and waiting, so the second
    // press is certain to fall in the middle of it.
    ASSERT_TRUE(entered.tryAcquire(1, 30000));
    press(QStringLiteral("connectComputer"));
    EXPECT_EQ(status(), QStringLiteral("Opening the signed Veltrane app…"));
    EXPECT_TRUE(companion->busy());
    // Nor does a check start a process meanwhile.
    home.installEngine();
    press(QStringLiteral("checkConnection"));
    EXPECT_TRUE(runner->calls.empty());
    leave.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !companion->busy(); }, 30000));
    scene->settle();
    EXPECT_EQ(status(), handedOver);
    // Three in all: the first success, the one the system refused and the one held up. The press
    // made during the wait added none.
    EXPECT_EQ(openedApps.size(), 3u);
    EXPECT_EQ(entered.available(), 0) << "one hand-over only";
    holdOpening = false;

    // A record that is not valid: the failure words, nothing opened.
    home.writeRecord(record(QStringLiteral("https://example.com")));
    press(QStringLiteral("connectComputer"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !companion->busy(); }, 30000));
    scene->settle();
    EXPECT_EQ(status(), openFailure);
    EXPECT_EQ(openedApps.size(), 3u);

    // Another build of the app in its place: refused, nothing opened.
    home.writeRecord();
    // Same path and permissions, other bytes. The digest given at show() no longer fits, so the
    // file has to be checked at each hand-over and not once at launch.
    writeFile(appPath, "#!/bin/sh\necho another build\n", executable);
    press(QStringLiteral("connectComputer"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !companion->busy(); }, 30000));
    scene->settle();
    EXPECT_EQ(status(), openFailure);
    EXPECT_EQ(openedApps.size(), 3u);
}

// Tries the check on its own. The refused cases mostly change one thing about a file that would
// pass, so each condition is seen to matter by itself.
TEST(TeacherSetupInstalledApp, OnlyTheFileWithTheBuiltDigestQualifies) {
    Home home;
    const QString appPath = home.dir.path() + QStringLiteral("/bin/veltrane");
    const QByteArray appBytes = "#!/bin/sh\necho the app\n";
    writeFile(appPath, appBytes, executable);
    const QString digest = common::digest::sha256Hex(appBytes);
    EXPECT_TRUE((InstalledApp{appPath, digest}.qualifies()));
    // Hex digits may be in either case.
    EXPECT_TRUE((InstalledApp{appPath, digest.toUpper()}.qualifies()));

    // Another build of the app, a link to it, a folder, a file that cannot run, no digest.
    EXPECT_FALSE((InstalledApp{appPath, common::digest::sha256Hex("another build")}.qualifies()));
    const QString link = home.dir.path() + QStringLiteral("/bin/veltrane-link");
    // The link leads to the very file that passed above, so it is refused for being a link and not
    // for its content.
    ASSERT_TRUE(QFile::link(appPath, link));
    EXPECT_FALSE((InstalledApp{link, digest}.qualifies()));
    EXPECT_FALSE((InstalledApp{home.dir.path(), digest}.qualifies()));
    const QString plain = home.dir.path() + QStringLiteral("/bin/plain");
    // The right bytes without execute permission: a matching digest alone is not enough.
    writeFile(plain, appBytes, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_FALSE((InstalledApp{plain, digest}.qualifies()));
    EXPECT_FALSE((InstalledApp{appPath, QString()}.qualifies()));
    EXPECT_FALSE((InstalledApp{QStringLiteral("veltrane"), digest}.qualifies())) << "a relative path";
}

TEST_F(CompanionWindow, EveryControlIsReachableByTabWithARing) {
    // With a record the two connect buttons are enabled; disabled ones would be passed over by
    // Tab. No engine is installed, so the guide with its buttons is open too.
    home.writeRecord();
    show();
    const QStringList reached = testsupport::tabCycle(*scene);
    // tabCycle reports a control that shows no focus ring under its name with "no ring: " in
    // front, so one prefix test covers all the stops.
    for (const QString& control : reached)
        EXPECT_FALSE(control.startsWith(QStringLiteral("no ring: "))) << control.toStdString();
    for (const char* name : {"connectComputer", "connectDevice", "checkConnection", "guideToggle", "getModel",
                             "getNetwork", "installEngine", "testWrapUp", "restartService"})
        EXPECT_TRUE(reached.contains(QString::fromLatin1(name))) << name << " in " << reached.join(", ").toStdString();
}

// The install question in every theme at both sizes: the whole question reads without scrolling
// and the window shows round it, the largest text size included.
TEST_F(CompanionWindow, TheInstallQuestionReadsWholeAndLeavesTheWindowShowing) {
    home.writeRecord();
    show();
    // The two ends that matter for fit: standard, and the last entry of the list as the largest.
    for (ZaveTextSize size : {zavetextsize::standard, zavetextsize::allCases.back()}) {
        for (Theme theme : {Theme::original, Theme::slateConsole, Theme::darkConsole, Theme::creamConsole}) {
            ZaveAppearance::shared()->setSelectedTheme(theme);
            ZaveAppearance::shared()->setTextSize(size);
            scene->settle();
            answerInstallLater();
            const QString suffix = QString::fromLatin1(styletest::themeName(theme))
                + (size == zavetextsize::standard ? QString() : QStringLiteral("-largest"));
            const std::string where = suffix.toStdString();
            auto* dialog = scene->root()->findChild<QObject*>(QStringLiteral("installConfirm"));
            ASSERT_NE(dialog, nullptr);
            QQuickItem* scroller = item(QStringLiteral("dialogScroller"));
            ASSERT_NE(scroller, nullptr);
            // The scroller takes drags only when its content is higher than itself, so a false
            // value here means that the question fits.
            EXPECT_FALSE(scroller->property("interactive").toBool())
                << where << ": the question is " << scroller->property("contentHeight").toDouble() << " high in "
                << scroller->height();
            // Leaves at least a quarter of the window visible: in a window 720 high the dialog may
            // be 540.
            EXPECT_LE(dialog->property("height").toDouble(), scene->window().height() * 0.75) << where;
            EXPECT_LE(item(QStringLiteral("dialogTitle"))->property("lineCount").toInt(), 2) << where;
            scene->screenshot(QStringLiteral("TeacherSetup"), QStringLiteral("install-question-") + suffix);
            // Closed and waited for in each round, since the next round opens it again by pressing
            // a button underneath.
            press(QStringLiteral("installConfirmCancel"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, 30000));
        }
    }
}

TEST_F(CompanionWindow, ScreenshotsInEveryThemeAtStandardAndLargestText) {
    // Without an engine the guide is open, so the pictures include its steps.
    home.writeRecord();
    show();
    for (ZaveTextSize size : {zavetextsize::standard, zavetextsize::allCases.back()}) {
        ZaveAppearance::shared()->setTextSize(size);
        scene->settle();
        answerInstallLater();
        scene->screenshot(QStringLiteral("TeacherSetup"), QStringLiteral("install-question")
                              + (size == zavetextsize::standard ? QString() : QStringLiteral("-largest")));
        press(QStringLiteral("installConfirmCancel"));
        auto* dialog = scene->root()->findChild<QObject*>(QStringLiteral("installConfirm"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, 30000));
    }
    // Called directly and not through the button. It opens the connection window, which the loop
    // below grabs for each theme and size.
    companion->pair();
    // The presses above scrolled the view to the install button; the pictures start from the top.
    item(QStringLiteral("scroller"))->setProperty("contentY", 0);
    scene->settle();
    for (ZaveTextSize size : {zavetextsize::standard, zavetextsize::allCases.back()}) {
        for (Theme theme : {Theme::original, Theme::slateConsole, Theme::darkConsole, Theme::creamConsole}) {
            ZaveAppearance::shared()->setSelectedTheme(theme);
            ZaveAppearance::shared()->setTextSize(size);
            scene->settle();
            // Shot at the size the main window takes for this text size.
            QQuickItem* view = scene->root();
            const QRect room = scene->window().screen()->availableGeometry();
            // The width is the view's wish, cut to 95 % of the screen but not below 640: on a
            // screen 1920 wide a wish of 2000 gives 1824, and a wish of 500 gives 640. The height
            // works alike, with the companion's own window height as its floor.
            const QSize windowSize(std::max(640, std::min(room.width() * 95 / 100, int(view->implicitWidth()))),
                                   std::max(companion->windowHeight(), std::min(room.height() * 95 / 100, int(view->implicitHeight()))));
            scene->window().resize(windowSize);
            // The view is sized together with the window, so that it fills the picture.
            view->setSize(windowSize);
            scene->settle();
            const QString suffix = QString::fromLatin1(styletest::themeName(theme))
                + (size == zavetextsize::standard ? QString() : QStringLiteral("-largest"));
            scene->screenshot(QStringLiteral("TeacherSetup"), QStringLiteral("companion-") + suffix);
            // The end of the window, where the last step's button is.
            testsupport::scrollIntoView(item(QStringLiteral("restartService")));
            scene->settle();
            scene->screenshot(QStringLiteral("TeacherSetup"), QStringLiteral("companion-end-") + suffix);
            // Back to the top, or the next round's first picture would start at the end.
            item(QStringLiteral("scroller"))->setProperty("contentY", 0);
            const QString dir = testsupport::screenshotFolder(QStringLiteral("TeacherSetup")) + QLatin1Char('/');
            // A separate window that the scene's screenshot does not cover, so it is grabbed and
            // saved here under the same suffix.
            EXPECT_TRUE(connectionWindow()->grabWindow().save(dir + QStringLiteral("connection-") + suffix
                                                              + QStringLiteral(".png")));
        }
    }
}

// Sets no runner, so the companion starts a real process. This covers what the fake cannot:
// arguments, environment, exit status and output passing through the system.
TEST(TeacherSetupProcesses, ARealChildProcessReportsItsLastLinesAndExitStatus) {
    Home home;
    // The engine's "Python" here is a script that shows what it was given.
    writeFile(home.paths.enginePython(),
              "#!/bin/sh\necho 'Step 1'\necho\necho \"Done $PYTHONDONTWRITEBYTECODE $# $3\"\nexit 2\n", executable);
    Companion::Outside outside;
    outside.paths = home.paths;
    // The child must see "1" instead, which the script prints as its first value.
    outside.environment.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("0"));
    outside.environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    Companion setup(std::move(outside));
    setup.test();
    // Busy as soon as test() returns, so the wait below cannot end before the process has begun.
    ASSERT_TRUE(setup.busy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !setup.busy(); }, 30000));
    // The script's last line prints the variable, the argument count and the third argument: 1,
    // then 3 (checker, runtime, --test), then --test. Exit status 2 makes it a failure, and the
    // blank line is left out.
    EXPECT_EQ(setup.status(), QStringLiteral("Could not finish. Step 1\nDone 1 3 --test"));

    // A file that cannot run.
    ASSERT_TRUE(QFile::setPermissions(home.paths.enginePython(), QFile::ReadOwner | QFile::WriteOwner));
    setup.check();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !setup.busy(); }, 30000));
    EXPECT_TRUE(setup.status().startsWith(QStringLiteral("Could not start the local check: "))) << setup.status().toStdString();
    // The reason comes from the system and its words may differ, so the test asks only that
    // something follows the prefix.
    EXPECT_GT(setup.status().size(), QStringLiteral("Could not start the local check: ").size());
}

namespace {

// The companion's main window as the app makes it, launched, with no engine installed.
struct MainWindow {
    // The warning watch is put on the engine before anything loads, so messages from loading are
    // caught as well.
    MainWindow() {
        styletest::useTemporarySettings();
        watch.watch(engine);
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Veltrane/TeacherSetup/TeacherSetupWindow.qml")));
        // Passed as an initial property, so the window's bindings have the companion from their
        // first evaluation and not a null at the start.
        made.reset(component.createWithInitialProperties({{QStringLiteral("companion"), QVariant::fromValue<QObject*>(&setup)}}));
        // Null when loading failed or the root is no window. The constructor goes on regardless
        // and keeps the reason in `error`, so a test must check `window` before using it.
        window = qobject_cast<QQuickWindow*>(made.get());
        error = component.errorString();
        setup.launch();
        // Lets queued changes of bindings and window size happen before a test measures anything.
        QCoreApplication::processEvents();
    }
    // Static because it runs while the members are still being initialized; it depends on nothing
    // but the home passed in.
    static Companion::Outside outsideOf(const Home& home) {
        Companion::Outside outside;
        outside.paths = home.paths;
        outside.runner = std::make_unique<FakeRunner>();
        return outside;
    }
    testsupport::QmlWarningWatch watch;
    // Comes before `setup`, whose initializer reads its paths; members are initialized in the
    // order they are declared.
    Home home;
    // Declared before the engine and the window, so it outlives both and their QML does not lose
    // its companion during teardown.
    Companion setup{outsideOf(home)};
    QQmlEngine engine;
    // After the engine, so the window is destroyed before the engine that made it.
    std::unique_ptr<QObject> made;
    // The same object as `made`, seen as a window; it owns nothing.
    QQuickWindow* window = nullptr;
    QString error;
};

} // namespace

// Toggles the guide on the companion itself and watches the window follow: 720, then 350, then 720
// again. Equal lower and upper bounds keep the user from resizing it, so both must move with each
// change.
TEST(TeacherSetupMainWindow, ItsHeightFollowsTheGuide) {
    MainWindow main;
    ASSERT_NE(main.window, nullptr) << main.error.toStdString();
    QQuickWindow* window = main.window;
    Companion& setup = main.setup;
    EXPECT_EQ(window->title(), QStringLiteral("Veltrane · Local AI"));
    EXPECT_EQ(window->width(), 640);
    EXPECT_EQ(window->height(), 720);
    setup.toggleGuide();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->height(), 350);
    EXPECT_EQ(window->minimumHeight(), 350) << "the floor came down first, so the window could shrink";
    EXPECT_EQ(window->maximumHeight(), 350) << "not resizable";
    // Growing needs the opposite order to shrinking: the upper bound has to rise before the height
    // can pass it.
    setup.toggleGuide();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->height(), 720);
    EXPECT_EQ(window->minimumHeight(), 720);
    EXPECT_EQ(window->maximumHeight(), 720);
}

// At the largest text size the window grows with its text, as far as the screen has room, and
// its buttons' labels grow too, each button holding its label.
TEST(TeacherSetupMainWindow, AtTheLargestTextTheWindowAndItsButtonsGrow) {
    MainWindow main;
    ASSERT_NE(main.window, nullptr) << main.error.toStdString();
    QQuickWindow* window = main.window;
    Companion& setup = main.setup;
    // Gives 0 when the button is not shown, which the assertion on the standard size turns into a
    // clear failure.
    const auto label = [&] {
        QQuickItem* button = testsupport::findShown(window->contentItem(), QStringLiteral("restartService"));
        return button ? button->property("font").value<QFont>().pixelSize() : 0;
    };
    ASSERT_EQ(window->width(), 640);
    ASSERT_EQ(window->height(), 720);
    const int standard = label();
    ASSERT_GT(standard, 0);

    ZaveAppearance::shared()->setTextSize(zavetextsize::allCases.back());
    QCoreApplication::processEvents();
    const QRect room = window->screen()->availableGeometry();
    EXPECT_GT(window->width(), 640);
    // Limited to the screen, but on a screen narrower than 640 the usual width is still allowed.
    EXPECT_LE(window->width(), std::max(640, room.width()));
    EXPECT_GE(window->height(), 720);
    EXPECT_GE(label(), standard * 2) << "the label grows past the xxxLarge stop";
    // Lists the buttons whose text no longer fits, so a failure names them.
    const QStringList outgrown = testsupport::buttonsOutgrownByTheirText(*window);
    EXPECT_TRUE(outgrown.isEmpty()) << outgrown.join(QStringLiteral("\n")).toStdString();
    // The appearance is shared by the process, so the size is put back for later tests; the checks
    // after it also show that the window shrinks to its usual size again.
    ZaveAppearance::shared()->setTextSize(zavetextsize::standard);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->width(), 640);
    EXPECT_EQ(window->height(), 720);
}
