// The main window's menu bar and its answers to links from outside, driven through the
// running app: shortcuts, the commands' enabled states, the pairing question, the lesson sheet
// and the "Cannot open lesson" alert.

#include "support/TestSupport.h"

#include "AppFixture.h"
#include "Lessons/LessonTestSupport.h"
#include "Common/Base64.h"
#include "Common/Json.h"
#include "Veltrane/Shell/screens/ZaveIncomingLinks.h"
#include "Veltrane/Style/ZaveAppearance.h"

#include <QQmlComponent>

namespace {

using namespace shelltest;

// Drives a running app with key presses, menu commands, incoming links and taps, and reads the
// outcome from the session, the shared appearance or the items on screen. The fixture's tests
// share one app through "run", so what a test changes stays for the next one unless it is put
// back. TearDown closes whatever may still be presented; text size and theme are restored by the
// tests that change them. Links enter through the app's open call and end in the pairing question,
// the lesson preview or the error alert. The transport test builds an app of its own.
class DesktopWindow : public SuiteAppTest<false> {
protected:
    // Runs even when an ASSERT ended the test early, so every kind of sheet, alert or question is
    // dismissed here whether or not it is open. Warnings are reported last, after the closing has
    // settled, so that those it causes count too.
    void TearDown() override {
        run->session().setPresentedTool(std::nullopt);
        run->app->incoming().dismissIncomingLesson();
        run->app->incoming().dismissLessonImportError();
        run->app->incoming().cancelPairing();
        settle();
        run->reportWarnings();
    }
    // Shortcuts go to the active window, so it is activated before each key; settling afterwards
    // lets the command take effect before the caller checks.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        run->window()->requestActivate();
        QTest::keyClick(run->window(), key, modifiers);
        settle();
    }
    // Looks up the command object by name, not its menu item. A missing command returns false but
    // also records a failure, so callers that expect "disabled" do not pass on a misspelt name.
    static bool commandEnabled(const char* name) {
        QObject* action = run->window()->findChild<QObject*>(QString::fromUtf8(name));
        EXPECT_NE(action, nullptr) << name;
        return action && action->property("enabled").toBool();
    }

};

TEST_F(DesktopWindow, ShortcutsReachTheCommandsAndASheetDisablesNavigation) {
    // No menu has been opened: the shortcuts belong to the commands, not to the menus' items.
    ASSERT_EQ(run->window()->findChild<QObject*>(QStringLiteral("menu.rhythm.shortcut")), nullptr);
    press(Qt::Key_2);
    EXPECT_EQ(run->session().core().destination, VTDestination::rhythm);
    press(Qt::Key_4);
    EXPECT_EQ(run->session().core().destination, VTDestination::myMusic);
    // Ends on practice, which the check with the open sheet further down relies on.
    press(Qt::Key_1);
    EXPECT_EQ(run->session().core().destination, VTDestination::practice);
    // The changes wait for their debounce on the stopped virtual clock; Ctrl+S saves at once.
    ASSERT_EQ(run->session().storageState(), ZaveSession::StorageState::saving);
    press(Qt::Key_S);
    // The save finishes in its own time after the key, hence the wait.
    EXPECT_TRUE(waitUntil([] { return run->session().storageState() == ZaveSession::StorageState::saved; }));

    press(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(run->session().presentedTool(), ZaveTool::audioWorkspace);
    // With the sheet open, navigation and every tool command are off, including the one that
    // opened it; saving and the transport stay available.
    for (const char* name : {"menu.practice", "menu.rhythm", "menu.harmony", "menu.myMusic", "menu.audioWorkspace",
                             "menu.reader", "menu.tune", "menu.mixer"})
        EXPECT_FALSE(commandEnabled(name)) << name;
    for (const char* name : {"menu.save", "menu.play", "menu.stop"})
        EXPECT_TRUE(commandEnabled(name)) << name;
    // Practice is the current destination, so a shortcut that got through would show as a move to
    // harmony.
    press(Qt::Key_3);
    EXPECT_EQ(run->session().core().destination, VTDestination::practice) << "disabled while the sheet is open";

    run->session().setPresentedTool(std::nullopt);
    settle();
    EXPECT_TRUE(commandEnabled("menu.harmony"));
}

// Each shortcut of the Veltrane menu reaches its own command: every destination from
// another one, then play and stop.
TEST_F(DesktopWindow, EachShortcutReachesItsOwnCommand) {
    const struct {
        Qt::Key key;
        VTDestination from;
        VTDestination to;
    } destinations[] = {{Qt::Key_1, VTDestination::rhythm, VTDestination::practice},
                        {Qt::Key_2, VTDestination::harmony, VTDestination::rhythm},
                        {Qt::Key_3, VTDestination::rhythm, VTDestination::harmony},
                        {Qt::Key_4, VTDestination::harmony, VTDestination::myMusic}};
    for (const auto& row : destinations) {
        SCOPED_TRACE(static_cast<int>(row.key));
        run->session().navigate(row.from);
        settle();
        press(row.key);
        EXPECT_EQ(run->session().core().destination, row.to);
    }
}

// Ctrl+Return plays the musical layers and Ctrl+. stops them, on an app that can sound.
TEST(DesktopWindowSounding, PlayAndStopShortcutsStartAndStopTheTransport) {
    QTemporaryDir data;
    AppRun app(data.path(), {}, true, std::function<void(QQmlEngine&)>{}, true);
    ASSERT_TRUE(app.waitForShell());
    // The fixture's press works on the shared app, so this test needs one for its own window.
    const auto press = [&](Qt::Key key) {
        app.window()->requestActivate();
        QTest::keyClick(app.window(), key, Qt::ControlModifier);
        settle();
    };
    // Checked first, so that a transport already running cannot pass for a working play shortcut.
    ASSERT_FALSE(app.session().core().transport.isRunning);
    press(Qt::Key_Return);
    EXPECT_TRUE(app.session().core().transport.isRunning) << "Ctrl+Return plays";
    press(Qt::Key_Period);
    EXPECT_FALSE(app.session().core().transport.isRunning) << "Ctrl+. stops";
    app.reportWarnings();
}

// The menu's tools open the tool each one names: the audio workspace and the reader as the
// sheet, the tuner and the mixer in a window of their own.
TEST_F(DesktopWindow, TheMenusToolsOpenTheirOwnTool) {
    std::vector<ZaveTool> windows;
    run->session().openToolWindow = [&](ZaveTool tool) { windows.push_back(tool); };
    const struct {
        const char* command;
        ZaveTool tool;
        // Selects the expected route: a request through openToolWindow when true, the session's
        // presented tool when false.
        bool inWindow;
    } cases[] = {{"menu.audioWorkspace", ZaveTool::audioWorkspace, false},
                 {"menu.reader", ZaveTool::reader, false},
                 {"menu.tune", ZaveTool::tune, true},
                 {"menu.mixer", ZaveTool::mixer, true}};
    for (const auto& c : cases) {
        windows.clear();
        QObject* action = run->window()->findChild<QObject*>(QString::fromUtf8(c.command));
        ASSERT_NE(action, nullptr) << c.command;
        // Triggers the command itself, so no menu has to be opened.
        ASSERT_TRUE(QMetaObject::invokeMethod(action, "trigger"));
        settle();
        // Each branch also checks that the other route stayed unused, so a tool opened both ways
        // fails.
        if (c.inWindow) {
            EXPECT_EQ(windows, std::vector<ZaveTool>{c.tool}) << c.command;
            EXPECT_EQ(run->session().presentedTool(), std::nullopt) << c.command;
        } else {
            EXPECT_TRUE(windows.empty()) << c.command;
            EXPECT_EQ(run->session().presentedTool(), c.tool) << c.command;
        }
        // An open sheet disables the tool commands, so it has to be gone before the next one is
        // triggered.
        run->session().setPresentedTool(std::nullopt);
        settle();
    }
}

// View › Larger Text (Ctrl++, or Ctrl+= without Shift) and Smaller Text (Ctrl+-) step the
// one text size, kept in the settings, and stop at the ends.
TEST_F(DesktopWindow, TextSizeStepsFromTheViewMenu) {
    auto* appearance = ZaveAppearance::shared();
    // The steps below are counted from here: up to xLarge and xxLarge, then two down to standard
    // again.
    appearance->setTextSize(zavetextsize::standard);
    settle();
    // The window system reports Ctrl and Shift with "=" as Ctrl with "+".
    press(Qt::Key_Plus);
    EXPECT_EQ(appearance->textSize(), ZaveTextSize::xLarge);
    press(Qt::Key_Equal);
    EXPECT_EQ(appearance->textSize(), ZaveTextSize::xxLarge);
    // Reads the stored value and not the live object, which shows that the step reached the
    // settings.
    EXPECT_EQ(ZaveAppearance::storedTextSize(), ZaveTextSize::xxLarge);
    press(Qt::Key_Minus);
    press(Qt::Key_Minus);
    EXPECT_EQ(appearance->textSize(), zavetextsize::standard);
    for (int i = 0; i < 5; ++i)
        press(Qt::Key_Minus);
    EXPECT_EQ(appearance->textSize(), ZaveTextSize::xSmall);
    // At the lower end only the command that would go further down is disabled.
    EXPECT_FALSE(commandEnabled("menu.smallerText"));
    EXPECT_TRUE(commandEnabled("menu.largerText"));
    // The appearance is shared and TearDown leaves it alone, so the size is put back here.
    appearance->setTextSize(zavetextsize::standard);
    settle();
}

TEST_F(DesktopWindow, APairingLinkAsksBeforeAnythingIsKept) {
    // The payload is JSON in URL-safe base64, carried after the "#" of the link. The 64 characters
    // match the length of a SHA-256 written in hex.
    const QByteArray json = common::json::writeBytes(
        common::json::Value{{"version", 1},
                            {"endpoint", "https://studio-mac.local:8443"},
                            {"token", std::string(40, 't')},
                            {"certificateSHA256", std::string(64, 'a')}});
    run->app->open(QStringLiteral("zto-veltrane://pair#") + QString::fromLatin1(common::base64::encodeURL(json)));
    ASSERT_TRUE(run->shows(QStringLiteral("pairing")));
    EXPECT_EQ(run->text(QStringLiteral("pairing.title")), QStringLiteral("Connect to your teacher computer?"));
    // The address from the link comes first in the message, so the user sees which computer is
    // asking before connecting.
    EXPECT_TRUE(run->text(QStringLiteral("pairing.message")).startsWith(QStringLiteral("https://studio-mac.local:8443")));
    EXPECT_TRUE(run->shows(QStringLiteral("pairing.connect")));
    run->screenshot(QStringLiteral("pairing-question"));
    run->tap(QStringLiteral("pairing.cancel"));
    EXPECT_FALSE(run->shows(QStringLiteral("pairing")));
    // Cancelling must drop the request itself, not only hide the question.
    EXPECT_FALSE(run->app->incoming().pendingTeacherPairing());
}

TEST_F(DesktopWindow, UnreadableInputShowsOneAlertAndALessonOpensItsSheet) {
    // "@" is not in the URL-safe base64 alphabet, so this code cannot be decoded.
    run->app->open(QStringLiteral("zto-veltrane://pair#a@b"));
    ASSERT_TRUE(run->shows(QStringLiteral("lessonError")));
    EXPECT_EQ(run->text(QStringLiteral("lessonError.title")), QStringLiteral("Cannot open lesson"));
    EXPECT_EQ(run->text(QStringLiteral("lessonError.message")), QStringLiteral("This computer connection code is invalid."));
    run->tap(QStringLiteral("lessonError.cancel"));
    EXPECT_FALSE(run->shows(QStringLiteral("lessonError")));

    // A web address is read as a lesson link handed over from a web page.
    run->app->open(QStringLiteral("https://example.com/lesson#abc"));
    EXPECT_EQ(run->text(QStringLiteral("lessonError.message")),
              QStringLiteral("This lesson link is invalid, too large, or uses an unsupported version."));
    run->tap(QStringLiteral("lessonError.cancel"));

    // The id is kept in the lesson so that the notebook's copy can be matched with it at the end.
    ZaveSharedLesson lesson;
    lesson.id = QUuid::createUuid();
    lesson.title = QStringLiteral("Week 3: ghost notes");
    lesson.recap = QStringLiteral("Keep the ghost notes soft and even.");
    lesson.tasks = {QStringLiteral("Play the groove at 80 BPM"), QStringLiteral("Record one take")};
    // Something the window presents closes first.
    QQmlComponent component(&run->app->engine());
    component.setData("import QtQuick.Templates as T\nT.Popup { width: 200; height: 100 }", QUrl());
    // The initial property sets the visual parent the popup opens in; its QObject parent is a
    // separate thing, set below.
    QObject* popup = component.createWithInitialProperties({{"parent", QVariant::fromValue(run->window()->contentItem())}});
    ASSERT_NE(popup, nullptr) << component.errorString().toStdString();
    popup->setParent(run->window()->contentItem()); // as a popup declared in a view is
    QMetaObject::invokeMethod(popup, "open");
    settle();
    // The popup must really be open here, or finding it closed after the link would prove nothing.
    ASSERT_TRUE(popup->property("opened").toBool());

    run->app->open(lesson.link());
    ASSERT_TRUE(waitUntil([&] { return run->shows(QStringLiteral("lessonPreview")); }));
    EXPECT_FALSE(popup->property("visible").toBool());
    // The content item owns the popup and outlives this test, so it is deleted here and does not
    // linger in the shared window.
    delete popup;
    EXPECT_FALSE(commandEnabled("menu.rhythm")) << "the received lesson is in the way";
    run->screenshot(QStringLiteral("lesson-preview"));
    run->tap(QStringLiteral("lessonPreview.cancel"));
    EXPECT_FALSE(run->shows(QStringLiteral("lessonPreview")));
    EXPECT_TRUE(commandEnabled("menu.rhythm"));
    // Cancelling the preview keeps nothing. This needs a notebook that no earlier test on the
    // shared app has added to.
    EXPECT_TRUE(run->session().keptLessons().empty());

    // Received again and added: the notebook keeps it and the preview closes.
    run->app->open(lesson.link());
    ASSERT_TRUE(waitUntil([&] { return run->shows(QStringLiteral("lessonPreview")); }));
    run->tap(QStringLiteral("lesson.import.add"));
    ASSERT_TRUE(waitUntil([&] { return !run->shows(QStringLiteral("lessonPreview")); }));
    // Exactly one: the cancelled preview left nothing behind, and adding stored the lesson once.
    ASSERT_EQ(run->session().keptLessons().size(), 1u);
    EXPECT_EQ(run->session().keptLessons().front().id, lesson.id);
}

// Each kind of material opens its tool in the material sheet, on the material.
TEST_F(DesktopWindow, AReceivedLessonsMaterialOpensInTheToolThatPlaysIt) {
    const struct {
        const char* kind;
        const char* shown; // an item of the tool's screen
    } rows[] = {
        {"groove", "rhythm.view"},       {"strum", "strumEditor"},   {"chord", "lens.page"},
        {"scale", "scaleLens.panel"},    {"circle", "circle.view"}, {"progression", "harmony.page"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        const QString kind = QString::fromUtf8(row.kind);
        ZaveLessonMaterial material = lessontest::ofKind(row.kind);
        if (kind == QLatin1String("scale")) {
            // Set on the material so that the checks below can tell the lesson's view from the
            // lens's own starting state.
            material.keyboard = true;
            material.octave = 5;
        }
        if (kind == QLatin1String("circle") || kind == QLatin1String("progression")) {
            ZaveHarmony harmony;
            // Two different keys, because both rows use the same session: the progression row
            // cannot pass on the 9 that the circle row left there.
            harmony.keyPc = kind == QLatin1String("circle") ? 9 : 7;
            material.harmony = harmony;
        }
        ZaveSharedLesson lesson =
            ZaveSharedLesson::withMaterial(QStringLiteral("Lesson material"), material, QUuid::createUuid());
        run->app->open(lesson.link());
        ASSERT_TRUE(waitUntil([&] { return run->shows(QStringLiteral("lessonPreview")); }));
        run->tap(QStringLiteral("lesson.openMaterial"));
        ASSERT_TRUE(waitUntil([&] { return run->shows(QString::fromUtf8(row.shown)); }));
        // The checks through "run" search the whole window; looking inside this item shows that
        // the tool sits in the material sheet and not on a page behind it.
        QQuickItem* content = run->item(QStringLiteral("lesson.material.content"));
        ASSERT_NE(content, nullptr);
        EXPECT_NE(visibleItem(content, QString::fromUtf8(row.shown)), nullptr) << "inside the material sheet";
        if (kind == QLatin1String("scale")) {
            // The lens starts on the lesson's view, not on the session's key.
            QObject* lens = run->item(QStringLiteral("scaleLens.panel"))->property("model").value<QObject*>();
            ASSERT_NE(lens, nullptr);
            // Root, mode and collection must agree with the scale material that lessontest::ofKind
            // builds, while the keyboard and octave 5 are set above; change either side together
            // with these checks.
            EXPECT_EQ(lens->property("root").toInt(), 2);
            EXPECT_EQ(lens->property("modeIndex").toInt(), 1);
            EXPECT_EQ(lens->property("collection").toString(), QStringLiteral("Major"));
            EXPECT_TRUE(lens->property("showsKeyboard").toBool());
            EXPECT_EQ(lens->property("octave").toInt(), 5);
            // The label is checked as well as the model, so a value that never reaches the screen
            // is noticed.
            EXPECT_EQ(run->text(QStringLiteral("scaleLens.octave")), QStringLiteral("Octave 5"));
        }
        if (kind == QLatin1String("circle") || kind == QLatin1String("progression"))
            EXPECT_EQ(run->session().composition().harmony.keyPc, material.harmony->keyPc)
                << "the material's harmony is the session's";
        if (kind == QLatin1String("progression")) {
            // The session's key was checked above; this reads the object behind the page, which
            // has to follow it.
            QObject* page = run->item(QStringLiteral("harmony.page"))->property("harmony").value<QObject*>();
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->property("keyPc").toInt(), 7) << "the editor shows the material's key";
        }
        if (kind == QLatin1String("groove")) {
            // The page as on the destination: its strum editor and its save control.
            run->tap(QStringLiteral("rhythm.strumGateDisclosure"));
            EXPECT_TRUE(run->shows(QStringLiteral("rhythm.paneEditor")));
            // Either editor counts: the check is that the opened pane holds one of them.
            EXPECT_TRUE(run->shows(QStringLiteral("strumEditor")) || run->shows(QStringLiteral("gateEditor")));
            EXPECT_TRUE(run->shows(QStringLiteral("rhythm.savePanel")));
        }
        // The sheet stays open while the theme changes, so each theme is applied to a live screen.
        // One screenshot is written for each pair of kind and theme.
        for (const ZaveConsoleTheme theme : allThemes) {
            ZaveAppearance::shared()->setSelectedTheme(theme);
            // Brings the layout up to date with the new theme before the check and the picture.
            run->polish();
            EXPECT_TRUE(run->shows(QString::fromUtf8(row.shown))) << themeName(theme);
            run->screenshot(QStringLiteral("lesson-material-") + kind + QLatin1Char('-') + QString::fromLatin1(themeName(theme)));
        }
        // Put back because the fixture does not reset the theme, and the next row would otherwise
        // start with the last one in the list.
        ZaveAppearance::shared()->setSelectedTheme(ZaveConsoleTheme::original);
        // Done closes only the material and returns to the preview beneath it; the cancel below
        // closes that too, so the next row's link starts from a clear window.
        run->tap(QStringLiteral("lesson.material.done"));
        EXPECT_FALSE(run->shows(QStringLiteral("lesson.material")));
        EXPECT_TRUE(run->shows(QStringLiteral("lessonPreview")));
        run->tap(QStringLiteral("lessonPreview.cancel"));
        // Reported once per row, while the row's trace is still in scope, as well as in TearDown.
        run->reportWarnings();
    }
}

} // namespace
