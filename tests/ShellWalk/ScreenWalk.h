// Every screen a student can reach in the running app, walked the way a student would (the
// destinations and My Music's sections and questions, the menus, the rail, All Tools and its
// tiles, help, About, the guide, the lesson and students sheets, the alerts, the tool windows
// and the storage page), in every theme at the standard and the largest text size.
// Any warning or error Qt or QML logs on the way fails the walk, named with the screen and
// the source that logged it. Each screen is written to <build>/screenshots/ScreenWalk/.
//
// One app serves the whole walk, and each look is set once for all of its parts: a switch of
// look restyles every window, and costs more than most screens do. The walk runs as two
// executables beside the shell's tests, the standard text size (ShellWalk) and the largest
// (ShellWalkLargest), so that each stays short enough to run in parallel. Include this once per
// executable: it holds the walk's tests.

#pragma once

#include "Shell/screens/AppFixture.h"

#include "Store/DocumentFixture.h"
#include "support/DrawnText.h"

#include "Common/Base64.h"
#include "Common/Json.h"
#include "Common/UuidText.h"
#include "Veltrane/Model/ZaveTool.h"
#include "Veltrane/Shell/screens/ZaveIncomingLinks.h"
#include "Veltrane/Style/ZaveHelpState.h"

#include <QGuiApplication>
#include <QMutex>


using namespace shelltest;

namespace {

// Every warning, critical or fatal message of the process while it lives, with where it came
// from; the platform plugin's own notes about the offscreen screen are not the app's.
class LoggedMessages {
public:
    LoggedMessages() {
        QMutexLocker lock(&mutex());
        sink() = this;
        m_previous = qInstallMessageHandler(&LoggedMessages::handle);
    }
    ~LoggedMessages() {
        QMutexLocker lock(&mutex());
        qInstallMessageHandler(m_previous);
        sink() = nullptr;
    }
    LoggedMessages(const LoggedMessages&) = delete;
    LoggedMessages& operator=(const LoggedMessages&) = delete;

    QStringList take() {
        QMutexLocker lock(&mutex());
        QStringList seen = std::exchange(m_seen, {});
        seen.removeDuplicates();
        return seen;
    }

private:
    static QMutex& mutex() {
        static QMutex m;
        return m;
    }
    static LoggedMessages*& sink() {
        static LoggedMessages* s = nullptr;
        return s;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        QtMessageHandler previous = nullptr;
        {
            QMutexLocker lock(&mutex());
            LoggedMessages* self = sink();
            if (!self)
                return;
            previous = self->m_previous;
            const QLatin1String category(context.category ? context.category : "");
            const bool platformNote = category.startsWith(QLatin1String("qt.qpa")) ||
                                      message.startsWith(QLatin1String("This plugin does not support"));
            if (type != QtDebugMsg && type != QtInfoMsg && !platformNote) {
                QString where = context.file ? QStringLiteral("%1:%2").arg(QString::fromUtf8(context.file)).arg(context.line)
                                             : QStringLiteral("(no source)");
                self->m_seen.append(QStringLiteral("[%1] %2: %3").arg(category, where, message));
            }
        }
        if (previous)
            previous(type, context, message);
    }

    QtMessageHandler m_previous = nullptr;
    QStringList m_seen;
};

struct Look {
    ZaveConsoleTheme theme;
    ZaveTextSize size;
};

std::string lookName(const Look& look) {
    return std::string(themeName(look.theme)) + "-" + zavetextsize::name(look.size).toStdString();
}

class ScreenWalk : public ::testing::TestWithParam<Look> {
protected:
    static void SetUpTestSuite() {
        data = std::make_unique<QTemporaryDir>();
        run = std::make_unique<AppRun>(data->path());
        ASSERT_TRUE(run->waitForShell());
        windowOpener = run->session().openToolWindow;
    }
    static void TearDownTestSuite() {
        run.reset();
        data.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(run);
        ASSERT_TRUE(windowOpener) << "the app opens no tool windows";
        m_messages = std::make_unique<LoggedMessages>();
        ZaveAppearance::shared()->setSelectedTheme(GetParam().theme);
        ZaveAppearance::shared()->setTextSize(GetParam().size);
        reset();
        check("start");
    }
    // One part of the walk, from the Practice page with nothing open; a failed assertion ends
    // that part only.
    void walk(const char* name, void (ScreenWalk::*part)()) {
        SCOPED_TRACE(name);
        m_framed = false;
        (this->*part)();
        reset();
        check(QString::fromUtf8(name) + QStringLiteral(" (after)"));
    }
    void TearDown() override {
        reset();
        ZaveAppearance::shared()->setSelectedTheme(ZaveConsoleTheme::original);
        ZaveAppearance::shared()->setTextSize(zavetextsize::standard);
        check("end");
        m_messages.reset();
        // Everything was reported above with its source.
        run->takeWarnings();
    }
    static void reset() {
        ZaveHelpState::shared()->clear();
        run->shell().setTeacherMode(false);
        run->session().openToolWindow = nullptr;
        run->session().setPresentedTool(std::nullopt);
        run->session().setShowsStudentPanel(false);
        run->session().setErrorMessage(std::nullopt);
        run->session().setListeningCue(std::nullopt);
        run->session().navigate(VTDestination::practice);
        settle();
    }

    // Fails for every message logged since the last check, naming the screen.
    void check(const QString& screen) {
        for (const QString& message : m_messages->take())
            ADD_FAILURE() << lookName(GetParam()) << " / " << screen.toStdString() << ": " << message.toStdString();
    }
    // The main window as it is now, then the check.
    void shoot(const QString& screen) {
        save(run->window(), screen);
        check(screen);
    }
    void save(QQuickWindow* window, const QString& screen) {
        flush();
        const QString dir = testsupport::screenshotFolder(QStringLiteral("ScreenWalk/") + QString::fromStdString(lookName(GetParam())));
        const QString path = dir + QLatin1Char('/') + screen + QStringLiteral(".png");
        EXPECT_TRUE(testsupport::writePng(window->grabWindow(), path)) << path.toStdString();
        const QStringList outgrown = testsupport::buttonsOutgrownByTheirText(*window);
        EXPECT_TRUE(outgrown.isEmpty()) << lookName(GetParam()) << " / " << screen.toStdString() << ":\n  "
                                        << outgrown.join(QStringLiteral("\n  ")).toStdString();
        m_framed = window == run->window();
    }
    // A click on the item's centre after one frame has placed every layout; the frame the
    // screenshot draws comes after the click.
    // Each action of the alert on screen lies inside the window with its whole label, so even
    // at the largest text size every choice can be read and made.
    void expectActionsInReach(std::initializer_list<const char*> actions) {
        const QRectF window(QPointF(), run->window()->size());
        for (const char* action : actions) {
            QQuickItem* button = run->item(QString::fromUtf8(action));
            ASSERT_NE(button, nullptr) << lookName(GetParam()) << ": no " << action;
            EXPECT_TRUE(window.contains(button->mapRectToScene(QRectF(0, 0, button->width(), button->height()))))
                << lookName(GetParam()) << ": " << action << " lies outside the window";
            auto* label = button->property("contentItem").value<QQuickItem*>();
            ASSERT_NE(label, nullptr);
            // A text's laid-out width; any other label's natural one.
            const QVariant laidOut = label->property("contentWidth");
            EXPECT_LE(laidOut.isValid() ? laidOut.toReal() : label->implicitWidth(), label->width() + 0.5)
                << lookName(GetParam()) << ": the label of " << action << " is wider than its room";
        }
    }
    void tap(const QString& name) {
        // A screenshot just drew the window: nothing has moved since.
        if (!std::exchange(m_framed, false))
            run->polish();
        QQuickItem* target = run->itemNow(name);
        ASSERT_NE(target, nullptr) << lookName(GetParam()) << ": nothing named " << name.toStdString() << " is on screen";
        AppRun::scrollIntoView(target, false);
        testsupport::click(*run->window(), target);
        flush();
    }
    bool shows(const QString& name) { return run->shows(name); }
    // The tool bar's back key, title and Done: none cut short, each inside the bar.
    void expectToolBarWhole(QQuickWindow& window) {
        QQuickItem* bar = visibleItem(window.contentItem(), QStringLiteral("tool.bar"));
        ASSERT_NE(bar, nullptr) << lookName(GetParam());
        EXPECT_EQ(testsupport::textsCutShort(window, bar), QStringList()) << lookName(GetParam());
        const QRectF barBox = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height())).adjusted(-0.5, -0.5, 0.5, 0.5);
        for (const char* name : {"tool.back", "tool.title", "tool.close"})
            if (QQuickItem* part = visibleItem(bar, QString::fromUtf8(name)))
                EXPECT_TRUE(barBox.contains(part->mapRectToScene(QRectF(0, 0, part->width(), part->height()))))
                    << lookName(GetParam()) << ": " << name << " runs out of the bar";
    }
    // What is waiting now (a deferred call included), without waiting for timers.
    static void flush() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

public:
    // The parts of the walk.
    void destinationsAndWhatTheShellShowsOverThem();
    void theMenus();
    void everyToolFromAllTools();
    void allToolsSectionTitlesKeepTheirLinesThroughALiveSwitch();
    void allToolsHelpGuideAndLessonSheets();
    void toolWindows();
    void aLessonLinkAndTheAlertsOfLinks();

protected:
    static inline std::unique_ptr<QTemporaryDir> data;
    static inline std::unique_ptr<AppRun> run;
    static inline std::function<void(ZaveTool)> windowOpener;

private:
    std::unique_ptr<LoggedMessages> m_messages;
    bool m_framed = false;
};

const QString destinations[] = {QStringLiteral("Practice"), QStringLiteral("Rhythm"), QStringLiteral("Harmony"),
                                QStringLiteral("My Music")};

void ScreenWalk::destinationsAndWhatTheShellShowsOverThem() {
    for (const QString& destination : destinations) {
        tap(QStringLiteral("destination.") + destination);
        EXPECT_EQ(run->shell().destination(), destination);
        shoot(QStringLiteral("destination-") + destination);
    }
    // Every section of My Music, opened.
    for (const char* section : {"Lesson Notebook", "Charts / PDFs", "Practice sessions", "Recordings", "savedMusic",
                                "Routines", "Grooves & imports", "Drum kits", "My strums"}) {
        const QString name = QStringLiteral("library.section.") + QString::fromUtf8(section);
        tap(name);
        shoot(QStringLiteral("mymusic-") + QString::fromUtf8(section).replace(QLatin1Char('/'), QLatin1Char('-')));
        tap(name);
    }
    // A saved setup's rename sheet and the question before deleting it.
    if (run->session().savedSetups().empty())
        run->session().saveSetup(QStringLiteral("Ghost-note groove with a long name"));
    const QString setup = common::uuids::upper(run->session().savedSetups().front().id);
    tap(QStringLiteral("library.section.savedMusic"));
    tap(QStringLiteral("setup.rename.") + setup);
    shoot(QStringLiteral("mymusic-rename"));
    tap(QStringLiteral("setup.rename.done"));
    tap(QStringLiteral("setup.delete.") + setup);
    shoot(QStringLiteral("mymusic-delete"));
    expectActionsInReach({"setup.delete.cancel", "setup.delete.confirm"});
    tap(QStringLiteral("setup.delete.cancel"));
    EXPECT_EQ(run->session().savedSetups().size(), 1u);
    tap(QStringLiteral("library.section.savedMusic"));
    tap(QStringLiteral("destination.Practice"));

    // The practice home's lesson sheet shows the student's lesson screen, whose Done closes it.
    tap(QStringLiteral("teacher.home"));
    run->polish();
    ASSERT_TRUE(shows(QStringLiteral("student.myLesson")));
    EXPECT_EQ(run->text(QStringLiteral("sheet.title")), QStringLiteral("My Lesson"));
    EXPECT_FALSE(shows(QStringLiteral("practice.lesson.done"))) << "one bar, the lesson screen's own";
    shoot(QStringLiteral("my-lesson"));
    tap(QStringLiteral("sheet.done"));
    EXPECT_FALSE(shows(QStringLiteral("practice.lesson")));

    // The prompt, its help and the alert a failed change raises.
    run->session().setListeningCue(QStringLiteral("The major third above the drone"));
    tap(QStringLiteral("listening.help"));
    shoot(QStringLiteral("listening-help"));
    tap(QStringLiteral("help.move"));
    shoot(QStringLiteral("listening-help-top"));
    tap(QStringLiteral("help.close"));
    tap(QStringLiteral("listening.dismiss"));
    run->session().setErrorMessage(QStringLiteral("The change could not be applied: Invalid Harmony state"));
    shoot(QStringLiteral("alert-change-unavailable"));
    expectActionsInReach({"alert.ok"});
    tap(QStringLiteral("alert.ok"));
    EXPECT_FALSE(shows(QStringLiteral("alert.changeUnavailable")));

    // In teacher mode the rail's shortcut opens the students panel above the destinations.
    run->shell().setTeacherMode(true);
    tap(QStringLiteral("teacher.shortcut"));
    ASSERT_TRUE(shows(QStringLiteral("studentPanel")));
    shoot(QStringLiteral("students-panel"));
    tap(QStringLiteral("teacher.done"));
    EXPECT_FALSE(shows(QStringLiteral("studentPanel")));
}

void ScreenWalk::theMenus() {
    QQuickItem* bar = run->item(QStringLiteral("menuBar"));
    ASSERT_NE(bar, nullptr);
    const QList<QQuickItem*> menus = bar->property("contentItem").value<QQuickItem*>()->childItems();
    int shown = 0;
    for (QQuickItem* menu : menus) {
        if (!menu->inherits("QQuickMenuBarItem"))
            continue;
        const QString title = menu->property("text").toString();
        testsupport::click(*run->window(), menu);
        shoot(QStringLiteral("menu-") + title);
        // Titles and commands read on what they are drawn on: the stock bar and menus are white
        // in every theme, under the theme's ink.
        const QImage drawn = run->window()->grabWindow();
        const auto readable = [&](QQuickItem* item, QQuickItem* label) {
            const QPointF face = item->mapToScene(QPointF(2, item->height() / 2)) * run->window()->devicePixelRatio();
            const QColor ink = label->property("color").value<QColor>();
            EXPECT_GE(testsupport::contrastRatio(drawn.pixelColor(face.toPoint()), ink), 4.5)
                << lookName(GetParam()) << ": " << label->property("text").toString().toStdString();
        };
        readable(menu, menu->property("contentItem").value<QQuickItem*>());
        // Every command reads whole: none is narrower than its text.
        auto* popup = menu->property("menu").value<QObject*>();
        ASSERT_NE(popup, nullptr);
        for (int i = 0; i < popup->property("count").toInt(); ++i) {
            QQuickItem* command = nullptr;
            QMetaObject::invokeMethod(popup, "itemAt", Q_RETURN_ARG(QQuickItem*, command), Q_ARG(int, i));
            ASSERT_NE(command, nullptr);
            EXPECT_GE(command->width() + 0.5, command->implicitWidth())
                << lookName(GetParam()) << ": " << command->property("text").toString().toStdString() << " is cut short";
            if (command->inherits("QQuickMenuItem")) {
                const auto labels = command->property("contentItem").value<QQuickItem*>()->childItems();
                ASSERT_FALSE(labels.isEmpty());
                readable(command, labels.first());
            }
        }
        ++shown;
        QTest::keyClick(run->window(), Qt::Key_Escape);
        flush();
    }
    EXPECT_GE(shown, 2) << "the File and Veltrane menus";
}

void ScreenWalk::everyToolFromAllTools() {
    for (int i = 0; i <= int(ZaveTool::scaleLens); ++i) {
        const QString tool = zavetools::rawValue(ZaveTool(i));
        if (tool == QLatin1String("allTools"))
            continue;
        SCOPED_TRACE(tool.toStdString());
        if (!run->itemNow(QStringLiteral("allTools")))
            tap(QStringLiteral("transport.allTools"));
        tap(QStringLiteral("tools.entry.") + tool);
        shoot(QStringLiteral("tool-") + tool);
        QQuickItem* title = run->itemNow(QStringLiteral("tool.title"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->property("text").toString(), run->shell().toolTitle(tool));
        EXPECT_FALSE(title->property("truncated").toBool()) << "the bar's title is cut short";
        // The back key's "All Tools" and Done whole too, inside the bar.
        expectToolBarWhole(*run->window());
        // A tool with a window of its own replaces the sheet; the others sit on All Tools.
        tap(run->itemNow(QStringLiteral("tool.back")) ? QStringLiteral("tool.back") : QStringLiteral("tool.close"));
    }
    if (run->itemNow(QStringLiteral("tool.close")))
        tap(QStringLiteral("tool.close"));
    EXPECT_FALSE(run->session().presentedTool());
}

// All Tools' section titles lay out on one or two lines in this look and after a live switch
// to every other theme and text size: a switch left them wrapped a few letters wide.
void ScreenWalk::allToolsSectionTitlesKeepTheirLinesThroughALiveSwitch() {
    tap(QStringLiteral("transport.allTools"));
    const auto expectWhole = [&](const std::string& when) {
        flush();
        for (const char* section : {"section.Your zave", "section.Sound & rhythm", "section.Harmony & listening",
                                    "section.Record & practice"}) {
            QQuickItem* title = run->itemNow(QString::fromUtf8(section));
            title = title ? visibleItem(title, QStringLiteral("title")) : nullptr;
            ASSERT_NE(title, nullptr) << section;
            EXPECT_LE(title->property("lineCount").toInt(), 2) << when << ": " << section;
            // Words are never broken: the title is at least as wide as its longest word.
            EXPECT_GE(title->width() + 1, title->property("contentWidth").toDouble()) << when << ": " << section;
            EXPECT_GE(title->width(), 0.5 * title->parentItem()->width()) << when << ": " << section << " is squeezed";
        }
    };
    expectWhole(lookName(GetParam()));
    for (auto size : {zavetextsize::standard, ZaveTextSize::accessibility5}) {
        for (auto theme : zavethemes::allCases) {
            ZaveAppearance::shared()->setTextSize(size);
            ZaveAppearance::shared()->setSelectedTheme(theme);
            expectWhole(lookName(GetParam()) + " switched to " + lookName(Look{theme, size}));
        }
    }
    ZaveAppearance::shared()->setSelectedTheme(GetParam().theme);
    ZaveAppearance::shared()->setTextSize(GetParam().size);
    shoot(QStringLiteral("alltools-after-switch"));
}

void ScreenWalk::allToolsHelpGuideAndLessonSheets() {
    tap(QStringLiteral("transport.allTools"));
    shoot(QStringLiteral("alltools"));
    tap(QStringLiteral("allTools.help"));
    shoot(QStringLiteral("alltools-help"));
    tap(QStringLiteral("help.close"));

    tap(QStringLiteral("guide.open"));
    shoot(QStringLiteral("guide"));
    // Each teacher link opens the teacher's own guide inside the guide.
    for (const auto& [link, page] : {std::pair{"guide.materials", "teacher.guide.materials"},
                                     std::pair{"guide.teacher", "teacher.guide.quickStart"}}) {
        tap(QString::fromUtf8(link));
        EXPECT_TRUE(shows(QString::fromUtf8(page) + QStringLiteral(".section.0"))) << link;
        shoot(QStringLiteral("guide-") + QString::fromUtf8(link));
        tap(QStringLiteral("sheet.back"));
    }
    tap(QStringLiteral("sheet.done"));
    EXPECT_FALSE(shows(QStringLiteral("guide")));

    for (const bool teacher : {false, true}) {
        run->shell().setTeacherMode(teacher);
        tap(QStringLiteral("teacher.open"));
        shoot(teacher ? QStringLiteral("teacher-sheet") : QStringLiteral("lesson-sheet"));
        tap(teacher ? QStringLiteral("teacher.done") : QStringLiteral("sheet.done"));
    }
    tap(QStringLiteral("tool.close"));

    // On a sheet's rail the teacher's shortcut opens the students sheet over it.
    tap(QStringLiteral("transport.allTools"));
    tap(QStringLiteral("teacher.shortcut"));
    shoot(QStringLiteral("students-sheet"));
    tap(QStringLiteral("teacher.done"));
    run->shell().setTeacherMode(false);
    tap(QStringLiteral("tool.close"));
}

void ScreenWalk::toolWindows() {
    run->session().openToolWindow = windowOpener;
    const struct {
        const char* key;
        const char* tool;
    } keys[] = {{"transport.allTools", "allTools"}, {"transport.mixer", "mixer"}, {"transport.tempo", "tempo"},
                {"transport.tune", "tune"}, {"transport.record", "recorder"}};
    for (const auto& key : keys) {
        SCOPED_TRACE(key.tool);
        tap(QString::fromUtf8(key.key));
        EXPECT_FALSE(run->session().presentedTool()) << "opened in a window, not a sheet";
        // The window the key opened, brought to the front again.
        QQuickWindow* window = run->app->openToolWindow(QString::fromUtf8(key.tool));
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        save(window, QStringLiteral("window-") + QString::fromUtf8(key.tool));
        // The window is narrow: the bar's title still reads whole.
        QQuickItem* title = visibleItem(window->contentItem(), QStringLiteral("tool.title"));
        ASSERT_NE(title, nullptr);
        EXPECT_FALSE(title->property("truncated").toBool()) << "the bar's title is cut short";
        expectToolBarWhole(*window);
        check(QStringLiteral("window-") + QString::fromUtf8(key.tool));
        window->close();
        settle();
    }
}

void ScreenWalk::aLessonLinkAndTheAlertsOfLinks() {
    ZaveSharedLesson lesson;
    lesson.id = QUuid::createUuid();
    lesson.title = QStringLiteral("Week 3");
    lesson.recap = QStringLiteral("Ghost notes on the snare");
    lesson.tasks = {QStringLiteral("Play it at 80"), QStringLiteral("Record one take")};
    run->app->open(lesson.link());
    settle();
    shoot(QStringLiteral("incoming-lesson"));
    run->app->incoming().dismissIncomingLesson();
    run->app->open(QStringLiteral("zto-veltrane://lesson#garbage"));
    shoot(QStringLiteral("incoming-lesson-error"));
    expectActionsInReach({"lessonError.cancel"});
    run->app->incoming().dismissLessonImportError();
    run->app->open(QStringLiteral("zto-veltrane://pair#a@b"));
    shoot(QStringLiteral("incoming-pairing-error"));
    run->app->incoming().dismissLessonImportError();
    const QByteArray pairing = common::json::writeBytes(
        common::json::Value{{"version", 1},
                            {"endpoint", "https://studio-mac.local:8443"},
                            {"token", std::string(40, 't')},
                            {"certificateSHA256", std::string(64, 'a')}});
    run->app->open(QStringLiteral("zto-veltrane://pair#") +
                   QString::fromLatin1(common::base64::encodeURL(pairing)));
    ASSERT_TRUE(shows(QStringLiteral("pairing")));
    shoot(QStringLiteral("incoming-pairing"));
    expectActionsInReach({"pairing.connect", "pairing.cancel"});
    run->app->incoming().cancelPairing();
    settle();
    check(QStringLiteral("incoming-closed"));
}

TEST_P(ScreenWalk, EveryScreenInThisLook) {
    walk("destinations and what the shell shows over them", &ScreenWalk::destinationsAndWhatTheShellShowsOverThem);
    walk("the menus", &ScreenWalk::theMenus);
    walk("every tool from All Tools", &ScreenWalk::everyToolFromAllTools);
    walk("All Tools' section titles through a live switch", &ScreenWalk::allToolsSectionTitlesKeepTheirLinesThroughALiveSwitch);
    walk("All Tools, help, the guide and the lesson sheets", &ScreenWalk::allToolsHelpGuideAndLessonSheets);
    walk("tool windows", &ScreenWalk::toolWindows);
    walk("a lesson link and the alerts of links", &ScreenWalk::aLessonLinkAndTheAlertsOfLinks);
}

std::string lookTestName(const ::testing::TestParamInfo<Look>& info) {
    std::string name = lookName(info.param);
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

} // namespace
