// The practice home page on a real session, driven through objectNames as a student would:
// the starting points, the lesson summary and teacher mode, the quick tools and shortcuts,
// the session row, the chart to resume and the practice list; screenshots in every theme at
// the standard and the largest text size.

#include "PracticeScreenFixture.h"

#include "Veltrane/Practice/screens/ZavePracticeHomeModel.h"
#include "Veltrane/Teacher/TeacherExperience.h"

#include <QSettings>

namespace {

using namespace practicescreens;

// The helpers read the live session on each call, so a test can compare what the page shows with
// what the session holds at that moment.
class PracticeHome : public PracticeScreen {
protected:
    void showHome(QSize size = QSize(430, 2200)) { showScreen(QStringLiteral("ZavePracticeHomeView"), size); }
    // Returns a copy, so a result stays usable after an edit changes the session's list. An id
    // that is not in the list gives nullopt; the tests dereference the result directly and so must
    // ask for an item they know is there.
    std::optional<ZavePracticeTask> task(const QUuid& id) const {
        for (const ZavePracticeTask& t : session->practiceTasks())
            if (t.id == id)
                return t;
        return std::nullopt;
    }
    // Gives false both for a drum layer that is switched off and for a mixer without a layer
    // called "Drums". A test that wants to show the drums coming on therefore needs the later true
    // result as well as the first false one.
    bool drumsEnabled() const {
        for (const VTAudioLayer& layer : session->core().mixer.layers)
            if (layer.id == QLatin1String("Drums"))
                return layer.enabled;
        return false;
    }
    // The list rows and routine rows carry the id in their objectName in capitals and without
    // braces. QUuid writes lower case, so without toUpper() the lookup would miss the row.
    static QString upper(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }
};

TEST_F(PracticeHome, EverySectionShowsInEveryTheme) {
    load();
    // The session row exists just for a selected session that is not finished, so one is begun
    // before the page is shown. Its title is also what the row has to repeat further down.
    session->beginPracticeIdea(std::nullopt, QStringLiteral("Arpeggios in thirds"));
    showHome();
    for (const char* name : {"practice.artworkHeader", "Practice.title", "practice.primaryActions",
                             "practice.entry.waveform", "practice.entry.circle", "practice.entry.mic", "teacher.home",
                             "student.home.summary", "practice.quickTools", "practice.tool.tune", "practice.tool.tempo",
                             "practice.tool.drums", "practice.tool.recorder", "practice.help", "practice.startingPoints",
                             "practice.sessionRow", "practice.resumeChart", "practice.listPanel", "practice.audio"})
        EXPECT_TRUE(tryItem(QString::fromUtf8(name))) << name;
    EXPECT_EQ(text(QStringLiteral("practice.sessionRow.title")), QStringLiteral("Arpeggios in thirds"));
    // The list is unfolded before the pictures are taken, so that its content is in them too.
    unfold(QStringLiteral("practice.listPanel"));
    shootEveryTheme(QStringLiteral("home"));
}

TEST_F(PracticeHome, TabRunsThroughThePageInReadingOrderWithFocusRings) {
    load();
    session->beginPracticeIdea(std::nullopt, QStringLiteral("Arpeggios in thirds"));
    // No tool may be presented here, so that the Tab key runs through the page itself.
    session->setPresentedTool(std::nullopt);
    showHome();
    // The walk may take 40 steps while the expected list has 16 stops, so an additional stop on
    // the page shows up as a difference. Items without an objectName are reported by a general
    // name: the three QQuickButton entries after practice.help fix how many stops lie there, not
    // which is which.
    const QStringList reached = testsupport::tabCycle(*scene, 40);
    // The shortcuts' and the list panel's keys are unnamed inner buttons; every stop has its ring.
    EXPECT_EQ(reached, (QStringList{"practice.entry.waveform", "practice.entry.circle", "practice.entry.mic", "teacher.home",
                                    "practice.tool.tune", "practice.tool.tempo", "practice.tool.drums", "practice.tool.recorder",
                                    "practice.help", "QQuickButton", "QQuickButton", "QQuickButton", "practice.sessionRow.open",
                                    "practice.resumeChart", "disclosureHeader", "QQuickButton"}));
}

TEST_F(PracticeHome, QuickToolsGridHasTwoColumnsAtAccessibilitySizes) {
    load();
    showHome();
    // One grid item is read at all three sizes. The column count therefore has to change on the
    // living item; a page that rebuilt its grid for a new text size would leave this pointer
    // dangling.
    QQuickItem* grid = item(QStringLiteral("practice.quickTools"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->property("columns").toInt(), 4);
    ZaveAppearance::shared()->setTextSize(ZaveTextSize::accessibility1);
    scene->settle();
    EXPECT_EQ(grid->property("columns").toInt(), 2);
    // Going back from an accessibility size shows that the switch works in both directions: 4
    // columns, then 2, then 4 again.
    ZaveAppearance::shared()->setTextSize(ZaveTextSize::xxxLarge);
    scene->settle();
    EXPECT_EQ(grid->property("columns").toInt(), 4) << "xxxLarge is not an accessibility size";
}

TEST_F(PracticeHome, TheTileSubtitlesAndTheLessonLabelGrowWithTheTextSize) {
    load();
    showHome();
    // Looks for the part inside its own control, because three tiles each have a label called
    // "subtitle". A label that is missing fails the check here and yields 0; without that check
    // the comparison with twice the standard size could pass on a 0 from the first round.
    const auto sizeOf = [&](const char* control, const char* part) {
        QQuickItem* outer = item(QString::fromUtf8(control));
        QQuickItem* label = outer ? findShown(outer, QString::fromUtf8(part)) : nullptr;
        EXPECT_NE(label, nullptr) << control << " " << part;
        return label ? label->property("font").value<QFont>().pixelSize() : 0;
    };
    const std::pair<const char*, const char*> labels[] = {
        {"practice.entry.waveform", "subtitle"}, {"practice.entry.circle", "subtitle"},
        {"practice.entry.mic", "subtitle"},      {"teacher.home", "teacher.home.label"},
        {"teacher.home", "student.home.summary"},
    };
    // The standard sizes are taken before the text size changes and in the order of labels, so
    // standard[i] belongs to labels[i] in the loop below.
    std::vector<int> standard;
    for (const auto& [control, part] : labels)
        standard.push_back(sizeOf(control, part));
    EXPECT_EQ(standard[0], sizeOf("teacher.home", "student.home.summary")) << "a subtitle is a caption";
    ZaveAppearance::shared()->setTextSize(ZaveTextSize::accessibility5);
    scene->settle();
    // The comparison is strict: a label of 12 pixels at the standard size has to come out at 25 or
    // more.
    for (std::size_t i = 0; i < std::size(labels); ++i)
        EXPECT_GT(sizeOf(labels[i].first, labels[i].second), 2 * standard[i]) << labels[i].first << " " << labels[i].second;
    // The tile subtitle and the lesson summary were equal at the standard size and have to stay
    // equal at the largest one, so both must scale by the same rule.
    EXPECT_EQ(sizeOf("practice.entry.mic", "subtitle"), sizeOf("teacher.home", "student.home.summary"));
}

TEST_F(PracticeHome, TheLessonSummaryJoinsTheSettingsThatAreSet) {
    // A null column means that the key is missing, an empty string that it is stored but empty;
    // both are left out of the summary. "Not set" is dropped as a day in exactly this spelling, so
    // "Ms Ortega", "Not set", "16:30" gives "Ms Ortega · 16:30", while "not set" is shown like any
    // other day. Nothing is trimmed: a teacher of two spaces gives a summary of two spaces.
    const struct {
        const char* teacher;
        const char* day;
        const char* time;
        const char* summary;
    } rows[] = {
        {nullptr, nullptr, nullptr, ""},
        {"", "Not set", "", ""},
        {"Ms Ortega", "Not set", "16:30", "Ms Ortega · 16:30"},
        {"Ms Ortega", "not set", "", "Ms Ortega · not set"},
        {"", "Tuesday", "16:30", "Tuesday · 16:30"},
        {"  ", "", "", "  "},
        {"Ms Ortega", "Tuesday", "16:30", "Ms Ortega · Tuesday · 16:30"},
    };
    load();
    showHome();
    for (const auto& row : rows) {
        // All three keys are removed first. Otherwise a null column would keep the value of the
        // row before, and the row would test a different combination from the one it lists.
        QSettings settings;
        settings.remove(QLatin1String(ZavePracticeHomeModel::teacherNameKey));
        settings.remove(QLatin1String(ZavePracticeHomeModel::lessonDayKey));
        settings.remove(QLatin1String(ZavePracticeHomeModel::lessonTimeKey));
        if (row.teacher)
            settings.setValue(QLatin1String(ZavePracticeHomeModel::teacherNameKey), QString::fromUtf8(row.teacher));
        if (row.day)
            settings.setValue(QLatin1String(ZavePracticeHomeModel::lessonDayKey), QString::fromUtf8(row.day));
        if (row.time)
            settings.setValue(QLatin1String(ZavePracticeHomeModel::lessonTimeKey), QString::fromUtf8(row.time));
        // Writes the values out before the page, which has its own access to the settings, reads
        // them again.
        settings.sync();
        // The page reads the settings again whenever the lesson sheet closes.
        press(QStringLiteral("teacher.home"));
        EXPECT_TRUE(tryItem(QStringLiteral("practice.lesson")));
        press(QStringLiteral("practice.lesson.done"));
        EXPECT_FALSE(tryItem(QStringLiteral("practice.lesson")));
        // The columns may be null in the message: GoogleTest prints a null pointer as (null) and
        // does not read through it.
        EXPECT_EQ(text(QStringLiteral("student.home.summary")), QString::fromUtf8(row.summary))
            << row.teacher << " / " << row.day << " / " << row.time;
    }
}

// Teacher mode switched on while the lesson sheet shows closes the sheet, quietly; switched off
// again, the page reads the settings once more.
TEST_F(PracticeHome, TeacherModeSwitchedInTheLessonSheetClosesItWithoutABindingLoop) {
    load();
    showHome();
    press(QStringLiteral("teacher.home"));
    ASSERT_TRUE(tryItem(QStringLiteral("practice.lesson")));
    // Warnings from loading and from opening the sheet are dropped, so the lists compared below
    // hold just what the mode switch causes.
    scene->clearWarnings();
    TeacherExperience::setTeacherMode(true);
    scene->settle();
    EXPECT_FALSE(tryItem(QStringLiteral("practice.lesson")));
    // The button that opened the sheet goes together with it, so the sheet has to close while its
    // own opener is being removed.
    EXPECT_FALSE(tryItem(QStringLiteral("teacher.home")));
    EXPECT_EQ(scene->warnings(), QStringList());
    TeacherExperience::setTeacherMode(false);
    scene->settle();
    EXPECT_TRUE(tryItem(QStringLiteral("teacher.home")));
    // The warnings were not cleared between the two switches, so this covers both directions.
    EXPECT_EQ(scene->warnings(), QStringList());
}

TEST_F(PracticeHome, TeacherModeRemovesOnlyTheLessonButton) {
    load();
    // Here the mode is set before the page is built, so the page has to read it at the start and
    // not just react to a change.
    TeacherExperience::setTeacherMode(true);
    showHome();
    EXPECT_FALSE(tryItem(QStringLiteral("teacher.home")));
    EXPECT_TRUE(tryItem(QStringLiteral("practice.primaryActions")));
    EXPECT_TRUE(tryItem(QStringLiteral("practice.quickTools")));
    // The mode is set through a static function and does not belong to this session, so it is
    // switched back here. That also shows the button returning on a page that is already up.
    TeacherExperience::setTeacherMode(false);
    scene->settle();
    EXPECT_TRUE(tryItem(QStringLiteral("teacher.home")));
}

TEST_F(PracticeHome, EachToolAndShortcutOpensWhereItSays) {
    // A row with a tool expects it to be presented while the destination stays at practice. A row
    // with nullopt expects a change of destination and no tool.
    const struct {
        const char* control;
        std::optional<ZaveTool> tool;
        VTDestination destination;
    } rows[] = {
        {"practice.entry.mic", ZaveTool::recorder, VTDestination::practice},
        {"practice.tool.tune", ZaveTool::tune, VTDestination::practice},
        {"practice.tool.tempo", ZaveTool::tempo, VTDestination::practice},
        {"practice.tool.recorder", ZaveTool::recorder, VTDestination::practice},
        {"practice.tool.drums", std::nullopt, VTDestination::rhythm},
        {"practice.shortcut.harmony", std::nullopt, VTDestination::harmony},
        {"practice.shortcut.charts", ZaveTool::reader, VTDestination::practice},
        {"practice.audio", ZaveTool::audioWorkspace, VTDestination::practice},
    };
    load();
    for (const auto& row : rows) {
        // Each round starts from the same state, because the rows would otherwise affect each
        // other. The charts row, for example, follows the harmony row and would start on the
        // harmony destination, where it expects practice. The student panel is shown on purpose,
        // so that its closing can be seen.
        session->setPresentedTool(std::nullopt);
        session->navigate(VTDestination::practice);
        session->setShowsStudentPanel(true);
        showHome();
        press(QString::fromUtf8(row.control));
        EXPECT_EQ(session->presentedTool(), row.tool) << row.control;
        EXPECT_EQ(session->core().destination, row.destination) << row.control;
        // The panel is checked just for the rows that present a tool; for the two that change the
        // destination nothing is laid down about it.
        if (row.tool) {
            EXPECT_FALSE(session->showsStudentPanel()) << row.control;
        }
    }
}

TEST_F(PracticeHome, ToolsWithAWindowOfTheirOwnOpenThereWhenTheShellOffersOne) {
    load();
    std::vector<ZaveTool> windows;
    // Setting this hook is what tells the session that tools can have windows. It notes the tools
    // in order and opens nothing. It refers to the local vector, so it must not be called after
    // this test body has ended.
    session->openToolWindow = [&](ZaveTool tool) { windows.push_back(tool); };
    showHome();
    for (const char* control : {"practice.tool.tune", "practice.tool.tempo", "practice.tool.recorder",
                                "practice.entry.mic", "practice.shortcut.charts", "practice.audio"})
        press(QString::fromUtf8(control));
    // Six controls are pressed but four windows asked for. The recorder comes twice, once from its
    // quick tool and once from the microphone tile.
    EXPECT_EQ(windows, (std::vector<ZaveTool>{ZaveTool::tune, ZaveTool::tempo, ZaveTool::recorder, ZaveTool::recorder}));
    // Charts and audio are the last two presses and both go to presentedTool, so the one still
    // seen here is audio.
    EXPECT_EQ(session->presentedTool(), ZaveTool::audioWorkspace) << "charts and audio always open as sheets";
}

TEST_F(PracticeHome, FreeExplorationBeginsAPracticeSessionAndFindTheBeatSwitchesTheDrumsOn) {
    load();
    // The core is copied, changed and handed back through setCore(), so the session learns of the
    // change; the copy alone has no effect on it.
    VTSessionCore core = session->core();
    for (VTAudioLayer& layer : core.mixer.layers)
        if (layer.id == QLatin1String("Drums"))
            layer.enabled = false;
    session->setCore(core);
    // Makes sure the drums really start off. With them on already, the check after the press would
    // prove nothing.
    ASSERT_FALSE(drumsEnabled());
    showHome();
    press(QStringLiteral("practice.entry.circle"));
    EXPECT_TRUE(drumsEnabled());
    EXPECT_EQ(session->core().destination, VTDestination::rhythm);

    // The first tile has moved the session to the rhythm destination, so the test goes back and
    // shows the page again before it tries the other tile.
    session->navigate(VTDestination::practice);
    showHome();
    // The saved document may already hold sessions, so the test counts from what is there instead
    // of expecting one in all.
    const std::size_t before = session->practiceJournal().sessions.size();
    press(QStringLiteral("practice.entry.waveform"));
    ASSERT_EQ(session->practiceJournal().sessions.size(), before + 1);
    EXPECT_EQ(selected().ideaID, QStringLiteral("free"));
    EXPECT_EQ(session->presentedTool(), ZaveTool::practiceIdea);
}

TEST_F(PracticeHome, TheSessionRowFollowsTheSelectedSessionAndItsTimer) {
    load();
    showHome();
    // The session begins after the page is shown, so the row has to appear through a change notice
    // and not just when the page is built.
    session->beginPracticeIdea(std::nullopt, QStringLiteral("Scales"));
    const QUuid scales = selected().id;
    session->setPresentedTool(std::nullopt);
    scene->settle();
    EXPECT_EQ(text(QStringLiteral("practice.sessionRow.open")), QStringLiteral("Open session"));

    session->setRunningPracticeID(scales);
    scene->settle();
    EXPECT_EQ(text(QStringLiteral("practice.sessionRow.open")), QStringLiteral("Session running"));
    // A timer that runs for some other session must not mark this one. The row therefore has to
    // compare the ids; asking whether any timer runs would show "Session running" here.
    session->setRunningPracticeID(QUuid::createUuid());
    scene->settle();
    EXPECT_EQ(text(QStringLiteral("practice.sessionRow.open")), QStringLiteral("Open session"));
    session->setRunningPracticeID(std::nullopt);

    press(QStringLiteral("practice.sessionRow.open"));
    EXPECT_EQ(session->presentedTool(), ZaveTool::practiceIdea);
    EXPECT_EQ(session->practiceJournal().selectedID, scales);

    // The row has to go as soon as finishedAt is set, while the run itself is taken out of the
    // journal only in the next step.
    session->editPracticeRun(scales, [&](ZavePracticeRun& run) { run.finishedAt = clock.now(); });
    scene->settle();
    EXPECT_FALSE(tryItem(QStringLiteral("practice.sessionRow"))) << "a finished session has no row";
    session->removePracticeRun(scales);
    scene->settle();
    EXPECT_FALSE(tryItem(QStringLiteral("practice.sessionRow")));
}

TEST_F(PracticeHome, TheResumeCardNamesTheChartAndItsPageAndOpensIt) {
    load();
    // The saved document has to hold a chart that can be resumed; without one the rest of the test
    // has nothing to look at, so it stops here.
    const auto chart = session->resumableChart();
    ASSERT_TRUE(chart);
    showHome();
    const auto asset = session->chartAsset(*chart);
    // Follows the rule the card has to keep: the name of the stored file when there is one,
    // otherwise "PDF".
    const QString name = asset ? asset->displayName : QStringLiteral("PDF");
    EXPECT_EQ(text(QStringLiteral("practice.resumeChart.name")), name);
    // pageIndex counts from 0 and the label from 1, so index 0 reads "p. 1".
    EXPECT_EQ(text(QStringLiteral("practice.resumeChart.page")), QStringLiteral("p. %1").arg(chart->pageIndex + 1));
    press(QStringLiteral("practice.resumeChart"));
    EXPECT_EQ(session->presentedTool(), ZaveTool::reader);
    EXPECT_EQ(session->chartLibrary().selectedChartID, chart->assetID);

    // A chart whose stored file is gone is still offered, as "PDF".
    std::vector<ZaveAsset> kept;
    // Takes out just the chart's own file and leaves the other assets and the chart's place in the
    // library alone.
    for (const ZaveAsset& a : session->assets())
        if (a.id != chart->assetID)
            kept.push_back(a);
    session->setAssets(std::move(kept));
    scene->settle();
    // Confirms that the lookup now fails, so the "PDF" below comes from the fallback and not from
    // a file of that name.
    ASSERT_FALSE(session->chartAsset(*chart));
    EXPECT_EQ(text(QStringLiteral("practice.resumeChart.name")), QStringLiteral("PDF"));
}

// ---- the practice list ----

TEST_F(PracticeHome, TheListAddsTrimmedItemsAtTheEndAndRefusesBlankText) {
    load();
    showHome();
    unfold(QStringLiteral("practice.listPanel"));
    // New items go to the end, so the old length is also the index of the first new item.
    const std::size_t before = session->practiceTasks().size();
    EXPECT_FALSE(enabled(QStringLiteral("practice.list.add")));
    type(QStringLiteral("practice.list.new"), QStringLiteral("   "));
    EXPECT_FALSE(enabled(QStringLiteral("practice.list.add"))) << "spaces only";
    EXPECT_TRUE(tryItem(QStringLiteral("practice.list.keyboardDone"))) << "shown while the add field has focus";

    // The same text is added twice on purpose. Equal items are not merged: each press makes its
    // own item with its own id, and the add field is empty again after each one.
    for (int copy = 0; copy < 2; ++copy) {
        type(QStringLiteral("practice.list.new"), QStringLiteral("  Blues in G  "));
        press(QStringLiteral("practice.list.add"));
        EXPECT_EQ(text(QStringLiteral("practice.list.new")), QString());
    }
    ASSERT_EQ(session->practiceTasks().size(), before + 2);
    const ZavePracticeTask first = session->practiceTasks()[before];
    const ZavePracticeTask second = session->practiceTasks()[before + 1];
    EXPECT_EQ(first.text, QStringLiteral("Blues in G"));
    EXPECT_EQ(second.text, QStringLiteral("Blues in G"));
    EXPECT_NE(first.id, second.id);
    EXPECT_FALSE(first.isDone);
    EXPECT_FALSE(tryItem(QStringLiteral("practice.list.keyboardDone"))) << "adding closes the keyboard";
    EXPECT_TRUE(tryItem(QStringLiteral("practice.list.text.") + upper(first.id)));
}

TEST_F(PracticeHome, InnerLineBreaksAreKeptAndOnlyTheEndsTrimmed) {
    load();
    showHome();
    unfold(QStringLiteral("practice.listPanel"));
    QQuickItem* field = item(QStringLiteral("practice.list.new"));
    ASSERT_NE(field, nullptr);
    // The keys are sent one at a time to the focused field, because the Return presses themselves
    // are what is tested: they have to arrive as line breaks and not submit the item.
    testsupport::click(scene->window(), field);
    // The field ends up holding a break, "Verse", a break, "Chorus" and a last break. The outer
    // two are trimmed when the item is added, the middle one stays.
    QTest::keyClick(&scene->window(), Qt::Key_Return);
    for (const QChar c : QStringLiteral("Verse"))
        QTest::keyClick(&scene->window(), c.toLatin1());
    QTest::keyClick(&scene->window(), Qt::Key_Return);
    for (const QChar c : QStringLiteral("Chorus"))
        QTest::keyClick(&scene->window(), c.toLatin1());
    QTest::keyClick(&scene->window(), Qt::Key_Return);
    scene->settle();
    press(QStringLiteral("practice.list.add"));
    EXPECT_EQ(session->practiceTasks().back().text, QStringLiteral("Verse\nChorus"));
}

TEST_F(PracticeHome, ItemsAreTickedAndEditedInPlaceAndPractisedWithoutChange) {
    load();
    showHome();
    unfold(QStringLiteral("practice.listPanel"));
    const QString id = upper(ids::task);
    press(QStringLiteral("practice.list.done.") + id);
    EXPECT_TRUE(task(ids::task)->isDone);
    EXPECT_EQ(session->practiceTasks().front().id, ids::task) << "a ticked item stays where it is";

    // Typing replaces the whole text, and the session has it at once; there is no separate step to
    // confirm an edit. The keyboard button just ends the editing.
    type(QStringLiteral("practice.list.text.") + id, QStringLiteral("Metronome at 90"));
    EXPECT_EQ(task(ids::task)->text, QStringLiteral("Metronome at 90"));
    EXPECT_TRUE(tryItem(QStringLiteral("practice.list.keyboardDone")));
    press(QStringLiteral("practice.list.keyboardDone"));
    EXPECT_FALSE(tryItem(QStringLiteral("practice.list.keyboardDone")));

    // Emptying an item is allowed, although the add field refuses blank text. The row must not
    // vanish under the student while the words are being replaced.
    type(QStringLiteral("practice.list.text.") + id, QString());
    EXPECT_EQ(task(ids::task)->text, QString()) << "an emptied item stays in the list";

    // The item gets a text again, because the session started from it takes its title from there.
    type(QStringLiteral("practice.list.text.") + id, QStringLiteral("Shuffle"));
    press(QStringLiteral("practice.list.practice.") + id);
    EXPECT_EQ(selected().title, QStringLiteral("Shuffle"));
    // The session remembers which item it came from, apart from the copied title, so a later
    // change of the text does not break the link.
    EXPECT_EQ(selected().sourceTaskID, ids::task);
    EXPECT_TRUE(task(ids::task)->isDone) << "practising leaves a done item done";
    EXPECT_EQ(session->presentedTool(), ZaveTool::practiceIdea);
}

TEST_F(PracticeHome, TwoCopiesOfTheListShowTheSameItems) {
    load();
    // The column receives the session and passes it on to both lists when it changes, so the two
    // share one session but nothing else.
    showSource(QStringLiteral("Column { width: 430; property QtObject session; onSessionChanged: { a.session = session; b.session = session }\n"
                              "ZavePracticeListContent { id: a; width: 430 }\n"
                              "ZavePracticeListContent { id: b; width: 430 } }"),
               QSize(430, 800));
    QQuickItem* column = scene->root();
    ASSERT_NE(column, nullptr);
    const auto lists = column->childItems();
    ASSERT_EQ(lists.size(), 2);
    // Both lists hold a row with this same objectName, so the search has to start at each list in
    // turn; a search from the column could return the same box twice.
    const QString done = QStringLiteral("practice.list.done.") + upper(ids::task);
    QQuickItem* first = findShown(lists[0], done);
    QQuickItem* second = findShown(lists[1], done);
    ASSERT_TRUE(first && second);
    // Just the first list is clicked. The second can show the tick only by following the session,
    // which is what keeps two open copies from drifting apart.
    testsupport::click(scene->window(), first);
    scene->settle();
    EXPECT_TRUE(task(ids::task)->isDone);
    EXPECT_TRUE(second->property("checked").toBool());
}

} // namespace
