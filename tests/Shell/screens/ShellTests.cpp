// The shell of a running app, driven by objectName: the four destinations, tools opened and
// dismissed from the rail and from All Tools, help, the guide, About, the listening prompt
// and the "Change unavailable" alert. The walk (ScreenWalkTests) writes every screen in every
// theme.
//
// One app serves every test of the suite; each test starts from the Practice page with no
// sheet, no help topic and the original look.

#include "AppFixture.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>

#include "Veltrane/Style/ZaveAppearance.h"
#include "Veltrane/Style/ZaveHelpState.h"
#include "Veltrane/Style/ZaveSymbols.h"
#include "Common/UuidText.h"
#include "Veltrane/Teacher/TeacherStore.h"

#include <algorithm>
#include <tuple>

using namespace shelltest;

namespace {

// These tests drive the tool sheets; the tool windows have tests of their own.
class Shell : public SuiteAppTest<true> {
protected:
    // The app outlives each test, so a test clears what may be left before it starts, and TearDown
    // clears again after it. The run is checked first because reset() uses it.
    void SetUp() override {
        ASSERT_TRUE(run);
        reset();
    }
    // Warnings are reported after the reset, so those raised while sheets and prompts close are
    // included.
    void TearDown() override {
        reset();
        run->reportWarnings();
    }
    // Text size, teacher mode and the window's size are not put back here. A test that changes one
    // of them has to restore it before it ends, or the tests after it start from a different app.
    static void reset() {
        ZaveAppearance::shared()->setSelectedTheme(ZaveConsoleTheme::original);
        ZaveHelpState::shared()->clear();
        ZaveHelpState::shared()->setAtTop(false);
        run->session().setPresentedTool(std::nullopt);
        run->session().setErrorMessage(std::nullopt);
        run->session().setListeningCue(std::nullopt);
        run->session().navigate(VTDestination::practice);
        // One settle() after all the changes lets the QML catch up before a test looks for items.
        settle();
    }

    ZaveSession& session() const { return run->session(); }
    std::optional<ZaveTool> presented() const { return session().presentedTool(); }
    QString barTitle() const { return run->text(QStringLiteral("tool.title")); }
    void tap(const char* name) const { run->tap(QString::fromUtf8(name)); }
    bool shows(const char* name) const { return run->shows(QString::fromUtf8(name)); }

};

TEST_F(Shell, TheRailNavigatesTheFourDestinations) {
    // Practice comes twice on purpose: the second tap chooses the destination already shown, which
    // must keep its page and still clear the cue.
    for (const char* destination : {"Rhythm", "Harmony", "My Music", "Practice", "Practice"}) {
        SCOPED_TRACE(destination);
        // Set anew in every round, because the tap before has cleared it and the check below would
        // otherwise pass without proving anything.
        session().setListeningCue(QStringLiteral("the third"));
        run->tap(QStringLiteral("destination.") + QString::fromUtf8(destination));
        EXPECT_EQ(common::json::rawValue(session().core().destination), QString::fromUtf8(destination));
        // The practice home page has a header of its own instead of a page title.
        const QString page = QString::fromUtf8(destination) == QLatin1String("Practice")
                                 ? QStringLiteral("practice.home")
                                 : QStringLiteral("heading.") + QString::fromUtf8(destination);
        EXPECT_TRUE(run->shows(page));
        // The name is wrapped in a string_view because comparing two char pointers would compare
        // addresses, not letters.
        EXPECT_EQ(run->shows(QStringLiteral("harmony.page")), std::string_view(destination) == "Harmony");
        EXPECT_FALSE(session().listeningCue()) << "choosing a destination clears the cue";
        QQuickItem* button = run->item(QStringLiteral("destination.") + QString::fromUtf8(destination));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(QQmlProperty::read(button, QStringLiteral("selected")).toBool());
    }
}

// The rail belongs to the window, once: a tool's sheet opens below it, carries no rail of its
// own, and the window's rail stays in sight with its warnings (the tuner, which has no rail,
// covers it).
TEST_F(Shell, TheRailOpensToolsAsSheetsBelowItThatCloseWithDone) {
    const struct {
        const char* key;
        ZaveTool tool;
        const char* title;
        bool belowTheRail;
        const char* page; // the tool's page, where it has one yet
    } rows[] = {
        {"transport.mixer", ZaveTool::mixer, "Mixer", true, "mixerView"},
        {"transport.record", ZaveTool::recorder, "Record", true, "recorder.page"},
        {"transport.tempo", ZaveTool::tempo, "Metronome", true, "tempoView"},
        {"transport.tune", ZaveTool::tune, "Tune", false, nullptr},
        {"transport.allTools", ZaveTool::allTools, "All Tools", true, nullptr},
    };
    // Looked up once, before any sheet opens. The same item is measured and read in every row, so
    // the rail has to stay in place while sheets come and go.
    QQuickItem* rail = run->item(QStringLiteral("transportRail"));
    ASSERT_NE(rail, nullptr);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        tap(row.key);
        EXPECT_EQ(presented(), row.tool);
        EXPECT_EQ(barTitle(), QString::fromUtf8(row.title));
        EXPECT_FALSE(shows("sheetTransportRail")) << "no second rail";
        // Rows without a page name are judged by title and position alone.
        if (row.page) {
            EXPECT_TRUE(shows(row.page));
        }
        QQuickItem* layer = run->item(QStringLiteral("sheetLayer"));
        ASSERT_NE(layer, nullptr);
        const double railBottom = rail->mapToScene(QPointF(0, rail->height())).y();
        // Both edges are taken in scene coordinates, with half a unit allowed for rounding: with
        // the rail ending at 60, a layer starting at 59.6 counts as below it and one at 0 does
        // not. The tuner's row expects false, so a tuner that left the rail uncovered would fail.
        EXPECT_EQ(layer->mapToScene(QPointF(0, 0)).y() >= railBottom - 0.5, row.belowTheRail)
            << "the sheet's layer starts at " << layer->mapToScene(QPointF(0, 0)).y() << ", the rail ends at " << railBottom;
        EXPECT_TRUE(QQmlProperty::read(rail, QStringLiteral("showsVerification")).toBool());
        // The rail marks the presented tool by its raw value, and the mark has to be an empty
        // string again once the sheet is closed.
        EXPECT_EQ(QQmlProperty::read(rail, QStringLiteral("currentTool")).toString(), zavetools::rawValue(row.tool));
        EXPECT_EQ(run->text(QStringLiteral("tool.close.label")), QStringLiteral("Done"));

        tap("tool.close");
        EXPECT_FALSE(presented());
        EXPECT_FALSE(shows("toolSheet"));
        EXPECT_EQ(QQmlProperty::read(rail, QStringLiteral("currentTool")).toString(), QString());
    }
}

// The window's rail over a sheet takes clicks: a key of another tool opens that tool in place
// of the sheet, as the sheet's own rail did.
TEST_F(Shell, TheWindowsRailWorksWhileASheetIsUp) {
    // Starts two levels deep, with the Chord Lens pushed on All Tools, so there is a path that the
    // next sheet could wrongly inherit.
    tap("transport.allTools");
    tap("tools.entry.lenses");
    ASSERT_EQ(barTitle(), QStringLiteral("Chord Lens"));
    QQuickItem* rail = run->item(QStringLiteral("transportRail"));
    ASSERT_NE(rail, nullptr);
    for (const auto& [key, tool, title] : {std::tuple{"transport.tempo", ZaveTool::tempo, "Metronome"},
                                           std::tuple{"transport.mixer", ZaveTool::mixer, "Mixer"}}) {
        // The key is searched for under the window's rail, so the click cannot land on an item of
        // the same name elsewhere. The first round replaces All Tools, the second replaces the
        // metronome that the first one opened.
        QQuickItem* target = visibleItem(rail, QString::fromUtf8(key));
        ASSERT_NE(target, nullptr) << key;
        testsupport::click(*run->window(), target);
        settle();
        EXPECT_EQ(presented(), tool) << key;
        EXPECT_EQ(barTitle(), QString::fromUtf8(title));
        EXPECT_FALSE(shows("tool.back")) << "a new sheet starts with its root alone";
    }
}

TEST_F(Shell, AToolKeyOnTheToolsOwnPageDoesNothing) {
    tap("transport.mixer");
    // Read once the mixer is up, so that whatever opening it did to the token is left out. As in
    // the tool sheet's model, an unchanged token shows that nothing was prepared or dismissed.
    const quint64 token = session().keyboardResetToken();
    QQuickItem* rail = run->item(QStringLiteral("transportRail"));
    ASSERT_NE(rail, nullptr);
    testsupport::click(*run->window(), visibleItem(rail, QStringLiteral("transport.mixer")));
    settle();
    EXPECT_EQ(session().keyboardResetToken(), token) << "not prepared again";
    EXPECT_EQ(barTitle(), QStringLiteral("Mixer"));
    EXPECT_FALSE(shows("tool.back")) << "nothing was pushed";
}

TEST_F(Shell, EscapeClosesTheSheet) {
    tap("transport.allTools");
    // The key goes to the window and not to a named item, so what has the focus decides who
    // handles it. It does not go through the run's own tap(), so settle() follows before the state
    // is read.
    QTest::keyClick(run->window(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(presented());
}

// A tool opened from a tool's sheet (the practice session's audio) closes back to that sheet,
// by Done and by Escape; closed there, the sheet goes. A practice session begun and left with
// nothing in it is not listed.
TEST_F(Shell, AToolOpenedFromASheetClosesBackToIt) {
    // The name is built at each call from the run selected at that moment. A run must be selected,
    // which the assertion in the loop makes sure of before the first call.
    const auto listed = [&] {
        return run->shows(QStringLiteral("practice.session.open.")
                          + session().selectedPracticeRun()->id.toString(QUuid::WithoutBraces));
    };
    // Key_unknown only stands for the Done button here; it is not sent to the window.
    for (const Qt::Key closing : {Qt::Key_unknown, Qt::Key_Escape}) {
        SCOPED_TRACE(closing == Qt::Key_Escape ? "Escape" : "Done");
        const auto close = [&] {
            if (closing == Qt::Key_Escape) {
                QTest::keyClick(run->window(), Qt::Key_Escape);
                settle();
            } else {
                tap("tool.close");
            }
        };
        // Each round begins a practice session of its own. The one from the first round has notes
        // by then and is listed, but listed() asks for the selected one alone.
        session().beginPracticeIdea(QStringLiteral("free"), QString());
        settle();
        ASSERT_EQ(presented(), ZaveTool::practiceIdea);
        ASSERT_TRUE(session().selectedPracticeRun());
        // From here two sheets have to be closed: the first close must lead back to the practice
        // session, and only the second leaves no tool presented.
        tap("practice.backing.audio");
        EXPECT_EQ(presented(), ZaveTool::audioWorkspace);
        close();
        EXPECT_EQ(presented(), ZaveTool::practiceIdea) << "back in the practice session";
        EXPECT_TRUE(shows("practice.backing.audio"));
        close();
        EXPECT_FALSE(presented());
        session().navigate(VTDestination::myMusic);
        settle();
        // My Music's practice sessions, unfolded.
        QQuickItem* section = run->item(QStringLiteral("library.section.Practice sessions"));
        ASSERT_NE(section, nullptr);
        // The name belongs to an item inside the section, so the loop climbs the visual parents to
        // the nearest one that has an "expanded" property. If none has it the pointer ends as
        // null, and the assertion below stops the test.
        while (section && !section->property("expanded").isValid())
            section = section->parentItem();
        ASSERT_NE(section, nullptr);
        // Set directly instead of by a click, so the section ends up open whatever its state was;
        // a click on an open one could fold it.
        section->setProperty("expanded", true);
        settle();
        ASSERT_TRUE(shows("practice.sessions.choose")) << "the list is not in view";
        EXPECT_FALSE(listed()) << "an empty practice session is listed";
        // Once something is in it, it is.
        session().editPracticeRun(session().selectedPracticeRun()->id,
                                  [](ZavePracticeRun& r) { r.notes = QStringLiteral("Slow first"); });
        settle();
        EXPECT_TRUE(listed());
        // Back to the page that the first round started from, so that both ways of closing are
        // tried under the same conditions.
        session().navigate(VTDestination::practice);
        settle();
    }
}

TEST_F(Shell, AllToolsPushesToolsWithoutAWindowOntoItsSheet) {
    tap("transport.allTools");
    tap("tools.entry.lenses");
    EXPECT_EQ(barTitle(), QStringLiteral("Chord Lens"));
    // A pushed tool changes the title while the session still presents All Tools. The recorder
    // below changes both, which is how the two ways of opening are told apart.
    EXPECT_EQ(presented(), ZaveTool::allTools) << "the same sheet";
    EXPECT_TRUE(shows("tool.back"));

    // The window's rail opens the recorder on its own sheet, in place of this one.
    tap("transport.record");
    EXPECT_EQ(presented(), ZaveTool::recorder);
    EXPECT_EQ(barTitle(), QStringLiteral("Record"));
    EXPECT_FALSE(shows("tool.back")) << "a new sheet starts with its root alone";

    tap("tool.close");
    tap("transport.allTools");
    tap("tools.entry.circle");
    // Back removes the pushed tool and uncovers the root, with no new sheet presented.
    tap("tool.back");
    EXPECT_EQ(barTitle(), QStringLiteral("All Tools"));
    EXPECT_TRUE(shows("allTools"));
}

TEST_F(Shell, AllToolsOpensToolsWithAWindowInPlaceOfItsSheet) {
    // The counterpart of the test above: for these four the session's presented tool changes, and
    // there is no back key because the tool is the root of its sheet.
    const struct {
        const char* tile;
        ZaveTool tool;
        const char* title;
    } rows[] = {
        {"tools.entry.tune", ZaveTool::tune, "Tune"},
        {"tools.entry.recorder", ZaveTool::recorder, "Record"},
        {"tools.entry.mixer", ZaveTool::mixer, "Mixer"},
        {"tools.entry.tempo", ZaveTool::tempo, "Metronome"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tile);
        // Opened again in every round, because the tile's tool took the place of the All Tools
        // sheet.
        tap("transport.allTools");
        tap(row.tile);
        EXPECT_EQ(presented(), row.tool);
        EXPECT_EQ(barTitle(), QString::fromUtf8(row.title));
        EXPECT_FALSE(shows("tool.back"));
        tap("tool.close");
    }
}

TEST_F(Shell, AllToolsTilesCarryTheirOwnTitles) {
    tap("transport.allTools");
    // A tile's title may differ from the title in the bar of the tool it opens: the tile says
    // "Tuner" and the bar "Tune", the tile "Record an Idea" and the bar "Record". Changing one
    // does not call for changing the other.
    const struct {
        const char* tile;
        const char* title;
    } rows[] = {
        {"tools.entry.handoff", "Drum kits & handoff"}, {"tools.entry.tune", "Tuner"},
        {"tools.entry.recorder", "Record an Idea"},     {"tools.entry.reader", "Charts / PDFs"},
        {"tools.entry.ear", "Listen first"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tile);
        QQuickItem* tile = run->item(QString::fromUtf8(row.tile));
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(QQmlProperty::read(tile, QStringLiteral("title")).toString(), QString::fromUtf8(row.title));
    }
    // The All Tools page and About are never tiles of their own.
    EXPECT_FALSE(shows("tools.entry.allTools"));
    EXPECT_TRUE(shows("tools.entry.about"));
}

TEST_F(Shell, YourZaveShortcutsCloseThePageAndSwitchTheDestination) {
    const struct {
        const char* shortcut;
        VTDestination destination;
    } rows[] = {
        {"yourZave.rhythm", VTDestination::rhythm},
        {"yourZave.harmony", VTDestination::harmony},
        {"yourZave.myMusic", VTDestination::myMusic},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shortcut);
        tap("transport.allTools");
        tap(row.shortcut);
        EXPECT_FALSE(presented());
        EXPECT_EQ(session().core().destination, row.destination);
        // The heading's name uses the destination's raw value, so myMusic is looked up as
        // "heading.My Music".
        EXPECT_TRUE(run->shows(QStringLiteral("heading.") + common::json::rawValue(row.destination)));
    }
}

TEST_F(Shell, TheWrapUpEntryOpensTheEditorOfTheActiveDraft) {
    // The wrap-up tool shows the editor of the active draft; a new session's own empty draft
    // is that draft, so opening the tool twice makes no other.
    ASSERT_TRUE(run->finishSaving());
    // Counted once saving has finished, and before the tool is first opened. Both rounds compare
    // with this number, so a draft added by either opening fails.
    const std::size_t drafts = session().lessonDrafts().size();
    for (int click = 0; click < 2; ++click) {
        tap("transport.allTools");
        tap("tools.entry.wrapUp");
        EXPECT_EQ(barTitle(), QStringLiteral("Lesson Wrap-up"));
        EXPECT_TRUE(shows("lesson.editor"));
        EXPECT_TRUE(shows("lesson.questions")) << "the questions for the next lesson sit in the editor";
        EXPECT_TRUE(shows("questions"));
        EXPECT_EQ(session().lessonDrafts().size(), drafts);
        // Cleared through the session, so the next round opens the tool anew and does not find it
        // still up.
        run->session().setPresentedTool(std::nullopt);
        settle();
    }
}

TEST_F(Shell, FreeExplorationOpensThePracticePageOnANewSession) {
    tap("transport.allTools");
    tap("yourZave.free");
    EXPECT_EQ(barTitle(), QStringLiteral("Practice Idea"));
    EXPECT_TRUE(shows("practice.page"));
    // The begun session is read from the model as well as from the page, so a page left showing
    // some earlier session would not pass.
    const auto begun = session().selectedPracticeRun();
    ASSERT_TRUE(begun);
    EXPECT_EQ(begun->title, QStringLiteral("My Free Exploration"));
    EXPECT_TRUE(shows("practice.timer.readout"));
    run->session().setPresentedTool(std::nullopt);
    settle();
}

TEST_F(Shell, TheAudioWorkspaceToolShowsItsScreen) {
    tap("transport.allTools");
    tap("tools.entry.audioWorkspace");
    EXPECT_EQ(barTitle(), QStringLiteral("Audio & stems"));
    EXPECT_TRUE(shows("audio.workspace"));
    // A new project opens in the stem project editor.
    tap("audio.workspace.new");
    EXPECT_TRUE(shows("audio.project.title"));
    // A project just made has no tracks, and the count in words shows that the editor opened on it
    // and not on one with content.
    EXPECT_EQ(run->text(QStringLiteral("audio.project.tracks")), QStringLiteral("0 tracks"));
    EXPECT_TRUE(shows("audio.project.addAudio")) << "an empty project offers Add a track";
    run->session().setPresentedTool(std::nullopt);
    settle();
}

TEST_F(Shell, TheRecorderCarriesThePlayableKeyboard) {
    tap("transport.allTools");
    tap("tools.entry.recorder");
    EXPECT_TRUE(shows("recorder.page"));
    // The keyboard is looked for while the recorder is the only tool opened, so it has to be part
    // of the recorder's own page.
    EXPECT_TRUE(shows("recorder.keyboard"));
    run->session().setPresentedTool(std::nullopt);
    settle();
}

// Every tile, and the About entry, opens the screen of the tool it names.
TEST_F(Shell, EveryToolEntryShowsItsOwnToolsScreen) {
    // Title and page are checked together because neither is enough alone: Voicings and the Chord
    // Lens share "lens.page" and differ only in the title.
    const struct {
        const char* entry;
        const char* title;
        const char* page;
    } rows[] = {
        {"tools.entry.keyboard", "Keyboard", "keyboard.page"},
        {"tools.entry.handoff", "Batterlo handoff", "handoff.drumSounds"},
        {"tools.entry.voicings", "Voicings", "lens.page"},
        {"tools.entry.lenses", "Chord Lens", "lens.page"},
        {"tools.entry.circle", "Circle", "circle.view"},
        {"tools.entry.scaleLens", "Scale Lens", "scaleLens.page"},
        {"tools.entry.mixer", "Mixer", "mixerView"},
        {"tools.entry.tempo", "Metronome", "tempoView"},
        {"tools.entry.transport", "Transport", "transportView"},
        {"tools.entry.strum", "Strum", "strumView"},
        {"tools.entry.gate", "Gate", "gateView"},
        {"tools.entry.ear", "Listen first", "earView"},
        {"tools.entry.tune", "Tune", "tunerView"},
        {"tools.entry.reader", "Charts / PDFs", "chart.readerPage"},
        {"tools.entry.practiceIdea", "Practice Idea", "practice.page"},
        {"tools.entry.about", "About & privacy", "about"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.entry);
        tap("transport.allTools");
        tap(row.entry);
        EXPECT_EQ(barTitle(), QString::fromUtf8(row.title));
        EXPECT_TRUE(shows(row.page));
        // Some of these tools are pushed onto All Tools and some take its place. Clearing the
        // presented tool closes both kinds, so the loop need not know which it opened.
        run->session().setPresentedTool(std::nullopt);
        settle();
    }
}

TEST_F(Shell, TheLessonEntryFollowsTeacherMode) {
    tap("transport.allTools");
    // The mode goes on and off again, so the texts have to follow in both directions. Ending with
    // false also gives the "My Lesson" title expected below and leaves the mode off for later
    // tests.
    for (const bool teacher : {false, true, false}) {
        SCOPED_TRACE(teacher);
        run->shell().setTeacherMode(teacher);
        settle();
        EXPECT_EQ(run->text(QStringLiteral("teacher.title")),
                  teacher ? QStringLiteral("Students & Lessons") : QStringLiteral("My Lesson"));
        EXPECT_EQ(run->text(QStringLiteral("teacher.subtitle")),
                  teacher ? QStringLiteral("Teaching schedule, students and lesson recordings")
                          : QStringLiteral("Your lesson time, notebook and practice assignments"));
    }
    tap("teacher.open");
    EXPECT_EQ(run->text(QStringLiteral("sheet.title")), QStringLiteral("My Lesson"));
    tap("sheet.done");
    EXPECT_FALSE(shows("sheet.title"));
    // Done takes away the lesson's sheet alone, and All Tools is still there beneath it.
    EXPECT_TRUE(shows("allTools"));
}

TEST_F(Shell, TheGuideOpensOverAllToolsAndItsTeacherLinksStayInside) {
    tap("transport.allTools");
    tap("guide.open");
    EXPECT_EQ(run->text(QStringLiteral("sheet.title")), QStringLiteral("Veltrane guide"));
    // The guide leaves the sheet's rail uncovered.
    QQuickItem* guide = run->item(QStringLiteral("guide"));
    QQuickItem* rail = run->item(QStringLiteral("transport.railColumn"));
    ASSERT_TRUE(guide && rail);
    // The guide's top edge may not lie above the rail's bottom edge, both in scene coordinates,
    // with half a unit allowed for rounding.
    EXPECT_GE(guide->mapToScene(QPointF(0, 0)).y(), rail->mapToScene(QPointF(0, rail->height())).y() - 0.5)
        << "the guide covers the rail";
    // Its sections in their fixed order, top to bottom.
    QList<QQuickItem*> headings = guide->findChildren<QQuickItem*>(QStringLiteral("guide.heading"));
    // findChildren() returns items in the order of the object tree, which need not be their order
    // on the screen. Sorting by height in the scene makes the comparison below about what a reader
    // sees.
    std::sort(headings.begin(), headings.end(), [](QQuickItem* a, QQuickItem* b) {
        return a->mapToScene(QPointF(0, 0)).y() < b->mapToScene(QPointF(0, 0)).y();
    });
    QStringList order;
    for (QQuickItem* heading : headings)
        order << QQmlProperty::read(heading, QStringLiteral("text")).toString();
    EXPECT_EQ(order, (QStringList{QStringLiteral("Start here"), QStringLiteral("Everyday tools"), QStringLiteral("Rhythm"),
                                  QStringLiteral("Harmony"), QStringLiteral("Record and keep your music"),
                                  QStringLiteral("Teaching"), QStringLiteral("Appearance and help")}));
    tap("guide.materials");
    // The sheet's title is that of the page on top, so it changes with each link, and going back
    // brings the guide's own title again.
    EXPECT_EQ(run->text(QStringLiteral("sheet.title")), QStringLiteral("Add lesson materials"));
    EXPECT_EQ(run->text(QStringLiteral("teacher.guide.materials.title")), QStringLiteral("Add lesson materials"));
    EXPECT_TRUE(shows("teacher.guide.materials.section.0")) << "the teacher's materials guide";
    tap("sheet.back");
    tap("guide.teacher");
    EXPECT_EQ(run->text(QStringLiteral("sheet.title")), QStringLiteral("Teacher guide"));
    EXPECT_TRUE(shows("teacher.guide.quickStart.section.0")) << "the teacher's quick-start guide";
    // The materials page was left by the back key, so it must not linger under the page opened
    // after it.
    EXPECT_FALSE(shows("teacher.guide.materials"));
    tap("sheet.back");
    EXPECT_EQ(run->text(QStringLiteral("sheet.title")), QStringLiteral("Veltrane guide"));
    // Done is pressed one page deep on purpose: the reopening that follows then shows that the
    // page reached before is not remembered.
    tap("guide.materials");
    tap("sheet.done");
    EXPECT_FALSE(shows("guide"));
    EXPECT_EQ(presented(), ZaveTool::allTools);

    // Opened again, the guide starts at its list.
    tap("guide.open");
    EXPECT_EQ(run->text(QStringLiteral("sheet.title")), QStringLiteral("Veltrane guide"));
    // Two layers are up, the guide and All Tools, and one Escape may take only the upper one.
    QTest::keyClick(run->window(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(shows("guide"));
    EXPECT_EQ(presented(), ZaveTool::allTools) << "Escape closed the guide only";
}

TEST_F(Shell, HelpOpensMovesAndClosesOverTheSheet) {
    tap("transport.allTools");
    tap("allTools.help");
    ASSERT_TRUE(shows("help.panel"));
    EXPECT_EQ(run->text(QStringLiteral("help.title")), QStringLiteral("All Tools"));
    EXPECT_TRUE(run->text(QStringLiteral("help.text")).startsWith(QStringLiteral("Choose a tool for what you want to do")));

    // The key's name is read through the accessibility interface, where a screen reader finds it,
    // since the key itself shows a symbol. Without an interface the result is an empty string, and
    // the comparison fails instead of crashing.
    const auto moveName = [&] {
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(run->item(QStringLiteral("help.move")));
        return access ? access->text(QAccessible::Name) : QString();
    };
    EXPECT_EQ(moveName(), QStringLiteral("Move help to top"));
    EXPECT_EQ(run->text(QStringLiteral("help.move.symbol")), zavesymbols::glyph(QStringLiteral("arrow.up")));
    // Measured before the move. The y coordinate grows downwards, so a smaller value afterwards
    // means that the panel really went up and did not just change its symbol.
    const qreal bottomY = run->item(QStringLiteral("help.panel"))->y();
    tap("help.move");
    EXPECT_TRUE(ZaveHelpState::shared()->atTop());
    EXPECT_LT(run->item(QStringLiteral("help.panel"))->y(), bottomY);
    EXPECT_EQ(run->text(QStringLiteral("help.move.symbol")), zavesymbols::glyph(QStringLiteral("arrow.down")));
    EXPECT_EQ(moveName(), QStringLiteral("Move help to bottom"));

    // The same "?" again closes it; the position is kept for the next topic.
    tap("allTools.help");
    EXPECT_FALSE(shows("help.panel"));
    tap("allTools.help");
    // Closing and opening again keeps the top position. The fixture's reset puts it back to the
    // bottom, or the next test would begin with the panel moved.
    EXPECT_TRUE(ZaveHelpState::shared()->atTop());
    tap("help.close");
    EXPECT_FALSE(shows("help.panel"));
}

TEST_F(Shell, ALongHelpTextScrollsInsideThePanel) {
    QString detail;
    // Sixty sentences of 32 characters make 1920, meant to be far more than the panel can show at
    // once.
    for (int i = 0; i < 60; ++i)
        detail += QStringLiteral("A long line of help that wraps. ");
    // Shown through the shared help state, so the test does not depend on any real topic being
    // long enough.
    ZaveHelpState::shared()->show(QStringLiteral("Long"), detail);
    settle();
    QQuickItem* scroller = run->item(QStringLiteral("help.scroller"));
    ASSERT_NE(scroller, nullptr);
    // The two checks belong together: the visible part stays within 180 while the text is taller
    // than that, so the rest can be reached only by scrolling.
    EXPECT_LE(scroller->height(), 180);
    EXPECT_GT(QQmlProperty::read(scroller, QStringLiteral("contentHeight")).toReal(), 180);
}

TEST_F(Shell, AboutShowsVersionAndCollapsedLicences) {
    tap("transport.allTools");
    tap("tools.entry.about");
    EXPECT_EQ(barTitle(), QStringLiteral("About & privacy"));
    // The text is fixed here, so it has to change together with the app's version or build number.
    EXPECT_EQ(run->text(QStringLiteral("about.version")), QStringLiteral("Version 0.1.0 (1)"));
    ASSERT_TRUE(shows("licence.fonts-inter"));
    EXPECT_FALSE(shows("licence.text")) << "every licence starts collapsed";
    QQuickItem* panel = run->item(QStringLiteral("licence.fonts-inter"));
    // A click needs its target inside the window, and the licences may lie below the visible part
    // of the page. The panel is therefore scrolled into view and the layout brought up to date
    // before the header is clicked.
    AppRun::scrollIntoView(panel);
    run->polish();
    // The header is searched for inside this panel, so that the header of another licence is not
    // opened by mistake.
    testsupport::click(*run->window(), visibleItem(panel, QStringLiteral("disclosureHeader")));
    settle();
    EXPECT_TRUE(run->text(QStringLiteral("licence.text")).contains(QStringLiteral("Open Font License")));
    EXPECT_TRUE(shows("licence.fluid-soundfont-gm"));
}

// All Tools offers the text size beside the theme: every size from the smallest, the current
// one shown; a choice redraws at once and is kept.
TEST_F(Shell, AllToolsChoosesTheTextSize) {
    auto* appearance = ZaveAppearance::shared();
    // The appearance is shared and its text size is kept, so the starting size is set here instead
    // of assumed.
    appearance->setTextSize(zavetextsize::standard);
    tap("transport.allTools");
    QQuickItem* picker = run->item(QStringLiteral("zave.textSize"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(visibleItem(picker, QStringLiteral("value"))->property("text").toString(), QStringLiteral("Standard"));
    tap("zave.textSize");
    // The menu's entries are named by position. The label is checked before the click, so adding
    // or moving a size fails here and does not quietly choose a different one.
    QQuickItem* largest = run->item(QStringLiteral("choice.11"));
    ASSERT_NE(largest, nullptr) << "the sizes' menu is open";
    EXPECT_EQ(largest->property("text").toString(), QStringLiteral("Accessibility 5"));
    testsupport::click(*run->window(), largest);
    settle();
    EXPECT_EQ(appearance->textSize(), ZaveTextSize::accessibility5);
    // The live value and the stored one are read separately, because a choice could redraw the
    // window and still be lost at the next start.
    EXPECT_EQ(ZaveAppearance::storedTextSize(), ZaveTextSize::accessibility5);
    run->screenshot(QStringLiteral("alltools-largest-text"));
    // The fixture's reset leaves the text size alone, so without this the tests that follow would
    // run at the largest size.
    appearance->setTextSize(zavetextsize::standard);
    settle();
}

// "Contact support" needs a mail program; the address shows beside a key that copies it.
TEST_F(Shell, AboutShowsTheSupportAddressWithACopyKey) {
    tap("transport.allTools");
    tap("tools.entry.about");
    EXPECT_EQ(run->text(QStringLiteral("about.supportAddress")), QStringLiteral("support@ztoutilities.com"));
    // Emptied first, so that text already on the clipboard cannot satisfy the check.
    QGuiApplication::clipboard()->clear();
    tap("about.copyAddress");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("support@ztoutilities.com"));
    // The key's own label confirms the copy, which otherwise would change nothing on the page.
    EXPECT_EQ(run->text(QStringLiteral("about.copyAddress")), QStringLiteral("Copied"));
    run->screenshot(QStringLiteral("about-support"));
}

TEST_F(Shell, TheListeningPromptShowsTheCueUntilDismissed) {
    EXPECT_FALSE(shows("listening.prompt"));
    session().setListeningCue(QStringLiteral("The major third above the drone"));
    settle();
    ASSERT_TRUE(shows("listening.prompt"));
    // The prompt's help key passes the cue itself to the help panel, so the panel has to show the
    // same words that were set on the session.
    tap("listening.help");
    EXPECT_EQ(run->text(QStringLiteral("help.text")), QStringLiteral("The major third above the drone"));
    tap("listening.dismiss");
    // Dismissing clears the cue in the session and does not merely hide the prompt; a cue left
    // there could bring the prompt back.
    EXPECT_FALSE(session().listeningCue());
    EXPECT_FALSE(shows("listening.prompt"));
}

TEST_F(Shell, AFailedChangeRaisesTheAlertUntilOK) {
    // The message is set directly on the session, so the alert is tested without having to provoke
    // a failing change. The title is fixed, and the message appears word for word.
    session().setErrorMessage(QStringLiteral("The change could not be applied: Invalid Harmony state"));
    settle();
    ASSERT_TRUE(shows("alert.changeUnavailable"));
    EXPECT_EQ(run->text(QStringLiteral("alert.title")), QStringLiteral("Change unavailable"));
    EXPECT_EQ(run->text(QStringLiteral("alert.message")),
              QStringLiteral("The change could not be applied: Invalid Harmony state"));
    tap("alert.ok");
    // OK has to clear the message at its source as well as close the alert, since the session's
    // message is what raised it.
    EXPECT_FALSE(session().errorMessage());
    EXPECT_FALSE(shows("alert.changeUnavailable"));
}

TEST_F(Shell, ConsoleThemesShowTheTitleBandAndTheOriginalLookDoesNot) {
    for (const ZaveConsoleTheme theme : allThemes) {
        SCOPED_TRACE(themeName(theme));
        ZaveAppearance::shared()->setSelectedTheme(theme);
        settle();
        // The title band and the selection bar exclude each other: a theme shows one or the other,
        // and only the original look has the bar.
        EXPECT_EQ(shows("titleBand"), theme != ZaveConsoleTheme::original);
        EXPECT_EQ(shows("selectionBar"), theme == ZaveConsoleTheme::original);
        EXPECT_TRUE(shows("destination.My Music")) << "identifiers stay in every look";
    }
}

TEST_F(Shell, TheStudentsPanelSitsAboveTheDestinationRailUntilClosed) {
    run->shell().setShowsStudentPanel(true);
    settle();
    QQuickItem* panel = run->item(QStringLiteral("studentPanel"));
    QQuickItem* rail = run->item(QStringLiteral("navigation.destinations"));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(rail, nullptr);
    // The panel's bottom edge may reach the rail's top edge but not pass it, apart from half a
    // unit for rounding.
    EXPECT_LE(panel->mapToScene(QPointF(0, panel->height())).y(), rail->mapToScene(QPointF(0, 0)).y() + 0.5);
    // The panel is 0.55 of the column left above it, and grows with the window.
    const auto viewport = [&] {
        // Read again at every call, because the window is resized between the two uses. A viewport
        // of 800 asks for a panel of 440, give or take 1.
        return QQmlProperty::read(run->item(QStringLiteral("shell")), QStringLiteral("viewportHeight")).toReal();
    };
    EXPECT_NEAR(panel->height(), 0.55 * viewport(), 1);
    const QSize before = run->window()->size();
    run->window()->resize(before.width(), 1400);
    settle();
    EXPECT_NEAR(panel->height(), 0.55 * viewport(), 1);
    // At 0.55 of the viewport, 420 is passed once the viewport is taller than about 764, which the
    // 1400 window is meant to give. A panel with a fixed upper limit of 420 would fail here.
    EXPECT_GT(panel->height(), 420) << "a tall window gives the panel more room";
    // The window is shared by the whole suite, so its size is put back before anything else is
    // checked.
    run->window()->resize(before);
    settle();
    // Opening it moves the keyboard focus into it.
    QQuickItem* focused = run->window()->activeFocusItem();
    ASSERT_NE(focused, nullptr);
    bool inside = false;
    // Climbs from the focused item through its visual parents. The panel counts whether it has the
    // focus itself or holds the item that has it.
    for (QQuickItem* at = focused; at; at = at->parentItem())
        inside = inside || at == panel;
    EXPECT_TRUE(inside) << focused->objectName().toStdString();
    tap("teacher.done");
    // The panel was opened through the shell, and closing it has to reach the session's own flag.
    EXPECT_FALSE(session().showsStudentPanel());
    EXPECT_TRUE(shows("navigation.destinations"));
}

// A teacher's saved lesson chosen in My Music's notebook opens its wrap-up over the window; the
// sheet is made when first chosen, and Done and Escape close it.
TEST_F(Shell, ATeachersSavedLessonOpensItsWrapUpInASheet) {
    TeacherStore& library = TeacherStore::shared();
    // The run's own library, whichever test made the app's first.
    EXPECT_EQ(library.disk().root(), data->path() + QStringLiteral("/VeltraneTeacher"));
    TeacherStudent student;
    student.id = common::uuids::make();
    student.name = QStringLiteral("Ada Lovelace");
    const QUuid lessonID = library.newLesson(student).id;
    // A new lesson is turned into a finished one in a single change. The result has to be assigned
    // before its wrap-up text is written, because there is nothing to write into until then.
    library.change(lessonID, [](TeacherLesson& lesson) {
        lesson.state = teacherstate::saved;
        lesson.result = TeacherResult{};
        lesson.result->wrapUp = QStringLiteral("Kept the groove steady.");
    });
    run->shell().setTeacherMode(true);
    session().navigate(VTDestination::myMusic);
    settle();
    tap("library.section.Lesson Notebook");
    // This row's name takes the id in upper case, unlike the practice session rows, which use the
    // lower-case form that QUuid writes.
    const QString row = QStringLiteral("notebook.teacherHistory.") + common::uuids::upper(lessonID);
    // Searches the object tree and not the screen, so a sheet that was made early but kept hidden
    // fails too.
    EXPECT_EQ(run->window()->findChild<QObject*>(QStringLiteral("teacherLessonSheet")), nullptr)
        << "the sheet was made before it was chosen";
    // The first round makes the sheet and closes it with Done; the second chooses the same row
    // again and closes with Escape, so reopening is covered as well.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Done");
        run->tap(row);
        EXPECT_EQ(run->text(QStringLiteral("sheet.title")), QStringLiteral("Lesson wrap-up"));
        EXPECT_TRUE(shows("teacher.lessonDetail"));
        if (escape)
            QTest::keyClick(run->window(), Qt::Key_Escape);
        else
            tap("sheet.done");
        settle();
        EXPECT_FALSE(shows("teacher.lessonDetail"));
        EXPECT_FALSE(shows("sheet.title"));
    }
    // The teacher's library and the mode are shared with later tests, and the fixture's reset
    // touches neither, so the lesson is archived and the mode turned off here.
    library.archiveLesson(lessonID, false);
    run->shell().setTeacherMode(false);
}

TEST_F(Shell, AtTheLargestTextSizesTheTitleBandStepsAsideAndGridsShowOneColumn) {
    // The original look has no title band at any size, so a console theme is needed for its
    // absence to mean anything.
    ZaveAppearance::shared()->setSelectedTheme(ZaveConsoleTheme::darkConsole);
    tap("transport.allTools");
    // The first two sizes stand on either side of the step: xxLarge still has the band and two
    // columns, xxxLarge has neither. The third shows that the larger layout holds further up.
    for (const auto& [size, large] : {std::pair{ZaveTextSize::xxLarge, false}, std::pair{ZaveTextSize::xxxLarge, true},
                                      std::pair{ZaveTextSize::accessibility3, true}}) {
        SCOPED_TRACE(zavetextsize::name(size).toStdString());
        ZaveAppearance::shared()->setTextSize(size);
        settle();
        EXPECT_EQ(shows("titleBand"), !large);
        QQuickItem* mixer = run->item(QStringLiteral("tools.entry.mixer"));
        QQuickItem* tempo = run->item(QStringLiteral("tools.entry.tempo"));
        ASSERT_TRUE(mixer && tempo);
        // Side by side in two columns, one above the other in one.
        EXPECT_EQ(mixer->mapToScene(QPointF()).y() == tempo->mapToScene(QPointF()).y(), !large);
    }
    // Put back by hand, since the fixture restores the theme but not the text size.
    ZaveAppearance::shared()->setTextSize(zavetextsize::standard);
}

} // namespace
