// The My Music page: its sections and their counts, the routine editor, the strum cards and
// the tools the page opens.

#include "MyMusicFixture.h"

#include <QColor>

using namespace mymusictest;
using namespace documenttest;

namespace {

class MyMusicPage : public MyMusicTest {};

// Listed from top to bottom, since the order test walks this array. Audio & stems is among them as
// a header, although pressing it opens a tool instead of a section.
const char* const sectionIDs[] = {
    "library.section.Lesson Notebook", "library.section.Charts / PDFs", "library.section.Practice sessions",
    "library.section.Recordings",      "library.section.Audio & stems", "library.section.savedMusic",
    "library.section.Routines",        "library.section.Grooves & imports", "library.section.Drum kits",
    "library.section.My strums"};

TEST_F(MyMusicPage, ShowsItsTitleTheBannerAndTheSectionsInOrderAllClosed) {
    writeSaved(richDocument());
    startAndLoad();
    showPage();
    EXPECT_EQ(text("heading.My Music"), QStringLiteral("My Music"));
    EXPECT_EQ(text("storage.status"), QStringLiteral("Saved on this device"));
    // Starts from the page heading, so the first section must lie below it, and each further
    // header strictly below the one before.
    double lastY = item("heading.My Music")->mapToScene({0, 0}).y();
    for (const char* id : sectionIDs) {
        QQuickItem* header = item(QString::fromUtf8(id));
        ASSERT_NE(header, nullptr) << id;
        const double y = header->mapToScene({0, 0}).y();
        EXPECT_GT(y, lastY) << id << " is out of order";
        lastY = y;
    }
    EXPECT_FALSE(shown("setup.new.title")) << "a closed section builds none of its content";
}

// The header's count and what a screen reader hears after the title.
struct HeaderCase {
    // The title, not the object name: "Saved music" has the id savedMusic and is translated in the
    // loop below.
    const char* section;
    QString value; // closed
};

TEST_F(MyMusicPage, HeadersCountWhatIsKeptAndLeaveOutWhatWasRemoved) {
    ZaveDocument d = richDocument();
    // The recording and the chart below carry a removal time and are still stored in the document
    // with their assets. Each list therefore holds one entry more than its header may count, which
    // is why Recordings and Charts / PDFs are expected to say 1.
    ZaveRecording removed;
    removed.id = uid(95);
    removed.assetID = uid(97);
    removed.createdAt = at(20);
    removed.duration = 12;
    removed.title = QStringLiteral("Idea");
    removed.removedAt = at(21);
    // The asset's id must be the one the recording names, so that the document's references hold
    // together.
    d.assets.push_back(asset(uid(97), ZaveAssetKind::recording, "caf"));
    d.recordings->push_back(removed);
    ZaveChart removedChart;
    removedChart.assetID = uid(96);
    removedChart.removedAt = at(20);
    d.assets.push_back(asset(uid(96), ZaveAssetKind::document, "pdf"));
    d.chartLibrary->charts.push_back(removedChart);
    writeSaved(d);
    startAndLoad();
    // A document that failed to load would make the counts below meaningless, so the test stops
    // here and shows the storage message.
    ASSERT_TRUE(session->didLoad()) << session->storageMessage().value_or(QString()).toStdString();
    showPage();

    // Sections without a count say just "Collapsed"; the others put the number of items first.
    const HeaderCase cases[] = {
        {"Lesson Notebook", QStringLiteral("Collapsed")},     {"Charts / PDFs", QStringLiteral("1 items, Collapsed")},
        {"Practice sessions", QStringLiteral("Collapsed")},   {"Recordings", QStringLiteral("1 items, Collapsed")},
        {"Saved music", QStringLiteral("1 items, Collapsed")}, {"Routines", QStringLiteral("1 items, Collapsed")},
        {"Grooves & imports", QStringLiteral("Collapsed")},   {"Drum kits", QStringLiteral("Collapsed")},
        {"My strums", QStringLiteral("1 items, Collapsed")},
    };
    for (const HeaderCase& c : cases) {
        const QString id = QStringLiteral("library.section.") +
                           (QLatin1String(c.section) == QLatin1String("Saved music") ? QStringLiteral("savedMusic")
                                                                                        : QString::fromUtf8(c.section));
        QQuickItem* header = item(id);
        ASSERT_NE(header, nullptr) << c.section;
        // The object name sits on the header, while the accessibility value belongs to the section
        // two parents above it. A change to the nesting of the section's QML breaks this step here
        // and in the tests below.
        QQuickItem* section = header->parentItem()->parentItem();
        EXPECT_EQ(section->property("accessibilityValue").toString(), c.value) << c.section;
        // The count item is expected in every header, hidden where there is nothing to count, so
        // its visibility is compared rather than its presence.
        QQuickItem* count = scene->find(QStringLiteral("count"), header);
        EXPECT_EQ(count->isVisible(), c.value.contains(QLatin1String("items"))) << c.section;
    }

    // Counts follow every edit.
    session->saveSetup(QStringLiteral("Second"));
    scene->settle();
    EXPECT_EQ(scene->find(QStringLiteral("count"), item("library.section.savedMusic"))->property("text").toString(),
              QStringLiteral("2"));
}

// Every section, opened, shows its own content.
TEST_F(MyMusicPage, EveryOpenedSectionShowsItsContent) {
    startAndLoad();
    showPage();
    // Audio & stems is left out because its header opens a tool and has no content to unfold. The
    // sections stay open as the loop goes on, so the checks after it can look into all of them at
    // once; an item scrolled out of view still counts as visible.
    for (const char* id : {"library.section.Lesson Notebook", "library.section.Charts / PDFs",
                           "library.section.Practice sessions", "library.section.Recordings",
                           "library.section.savedMusic", "library.section.Routines",
                           "library.section.Grooves & imports", "library.section.Drum kits", "library.section.My strums"}) {
        SCOPED_TRACE(id);
        expand(QString::fromUtf8(id));
        QQuickItem* section = item(QString::fromUtf8(id))->parentItem()->parentItem();
        // The content holder's "item" property is null until the content has been built, so
        // finding the holder alone would not prove that the section shows something.
        QQuickItem* content = scene->tryFind(QStringLiteral("sectionContent"), section);
        ASSERT_NE(content, nullptr);
        EXPECT_NE(content->property("item").value<QQuickItem*>(), nullptr);
    }
    // The notebook holds its pages; the chart, groove and kit sections hold their library
    // pages, the practice section its sessions.
    EXPECT_TRUE(shown(QStringLiteral("notebook.new")));
    EXPECT_TRUE(shown(QStringLiteral("notebook.page.recaps")));
    EXPECT_TRUE(shown(QStringLiteral("chart.import")));
    EXPECT_TRUE(shown(QStringLiteral("practice.sessions.choose")));
    EXPECT_TRUE(shown(QStringLiteral("rhythm.import")));
    EXPECT_TRUE(shown(QStringLiteral("kits.import")));
    // The recordings section holds the recordings library with its record buttons.
    EXPECT_TRUE(shown(QStringLiteral("recordings.none")));
    EXPECT_TRUE(shown(QStringLiteral("recordings.recordIdea")));
}

TEST_F(MyMusicPage, OnlyTheNotebookIsFilledWhileClosedAndSectionsTakeTheAccentOfTheirGroup) {
    startAndLoad();
    showPage();
    auto sectionOf = [&](const char* id) { return item(QString::fromUtf8(id))->parentItem()->parentItem(); };
    // A section counts as filled when its face has some opacity; a fully transparent colour has
    // alpha 0.
    auto filled = [&](const char* id) {
        return scene->find(QStringLiteral("sectionFace"), sectionOf(id))->property("color").value<QColor>().alpha() > 0;
    };
    EXPECT_TRUE(filled("library.section.Lesson Notebook"));
    EXPECT_FALSE(filled("library.section.Routines"));
    expand(QStringLiteral("library.section.Routines"));
    EXPECT_TRUE(filled("library.section.Routines"));
    EXPECT_EQ(sectionOf("library.section.Routines")->property("accessibilityValue").toString(),
              QStringLiteral("0 items, Expanded"));
    EXPECT_EQ(scene->find(QStringLiteral("chevron"), item("library.section.Routines"))->property("name").toString(),
              QStringLiteral("chevron.down"));

    // Accents are read from closed sections as well, so the colour does not depend on a section
    // being open. Charts and saved music share one colour.
    const QColor sage("#638F82"), amber("#DC9C2F"), brick("#CB5227");
    auto accent = [&](const char* id) { return sectionOf(id)->property("accent").value<QColor>(); };
    EXPECT_EQ(accent("library.section.Recordings"), brick);
    EXPECT_EQ(accent("library.section.Charts / PDFs"), amber);
    EXPECT_EQ(accent("library.section.savedMusic"), amber);
    EXPECT_EQ(accent("library.section.Drum kits"), sage);
}

// ---- Routines ----

class Routines : public MyMusicTest {
protected:
    // With rich set to false nothing is saved beforehand, so the session starts without routines.
    // Writing has to come before startAndLoad(), which reads the document.
    void open(bool rich = true) {
        if (rich)
            writeSaved(richDocument());
        startAndLoad();
        showPage();
        expand(QStringLiteral("library.section.Routines"));
    }
    // Opens a routine's or a step's panel.
    void openPanel(const QString& panel) {
        // Routine and step panels use the same header name, so the search is confined to the named
        // panel. A step can be found once its routine is open.
        QQuickItem* header = scene->find(QStringLiteral("disclosureHeader"), item(panel));
        ASSERT_NE(header, nullptr);
        testsupport::click(scene->window(), header);
        scene->settle();
    }
    // Reads what the header displays, which can be a placeholder that differs from the stored
    // title.
    QString panelTitle(const QString& panel) const {
        return scene->find(QStringLiteral("title"), item(panel))->property("text").toString();
    }
};

TEST_F(Routines, AreAddedTrimmedAndTheFieldEmptiesAfterwards) {
    open(false);
    EXPECT_EQ(scene->find(QStringLiteral("count"), item("library.section.Routines"))->property("text").toString(),
              QStringLiteral("0"));
    EXPECT_FALSE(enabled("routine.new.add"));
    // The field does hold text here, four spaces, so the disabled button shows that the name is
    // judged after trimming.
    typeInto("routine.new.title", QStringLiteral("    "));
    EXPECT_FALSE(enabled("routine.new.add")) << "a blank name adds nothing";

    typeInto("routine.new.title", QStringLiteral("  Morning  "));
    press("routine.new.add");
    ASSERT_EQ(session->routines().size(), 1u);
    const ZaveRoutine& added = session->routines()[0];
    EXPECT_EQ(added.title, QStringLiteral("Morning"));
    EXPECT_TRUE(added.steps.empty());
    EXPECT_FALSE(added.sourceTemplateID);
    EXPECT_EQ(text("routine.new.title"), QString());
    EXPECT_FALSE(enabled("routine.new.add"));
    EXPECT_EQ(panelTitle(QStringLiteral("routine.") + idText(added.id)), QStringLiteral("Morning"));

    // Edits show in the session at once, but the file is read back only after the pending save has
    // finished.
    finishSaving();
    ASSERT_EQ(savedDocument().routines.size(), 1u);
    EXPECT_EQ(savedDocument().routines[0].title, QStringLiteral("Morning"));
}

TEST_F(Routines, AnErasedNameShowsUntitledWhileTheFieldStaysEmpty) {
    open();
    const QString routine = QStringLiteral("routine.") + idText(ids::routine);
    openPanel(routine);
    // An empty text makes typeInto() clear the field and type nothing. The placeholder must appear
    // in the header alone: neither the stored title nor the field may take it over.
    typeInto(QStringLiteral("routine.title.") + idText(ids::routine), QString());
    EXPECT_EQ(session->routines()[0].title, QString());
    EXPECT_EQ(panelTitle(routine), QStringLiteral("Untitled routine"));
    EXPECT_EQ(text(QStringLiteral("routine.title.") + idText(ids::routine)), QString());
}

TEST_F(Routines, AddPracticeAddsAFiveMinuteStepAndTheStepperKeepsItsBounds) {
    open();
    const QString routineID = idText(ids::routine);
    openPanel(QStringLiteral("routine.") + routineID);
    press(QStringLiteral("routine.addStep.") + routineID);
    // The saved routine already has two steps, so the new one is the third and has index 2.
    ASSERT_EQ(session->routines()[0].steps.size(), 3u);
    // Taken as a copy, since the presses below change the session's routines. The id stays usable
    // for object names, while added.minutes remains 5 after the stepper has moved to 6.
    const ZaveRoutineStep added = session->routines()[0].steps[2];
    EXPECT_EQ(added.minutes, 5);
    EXPECT_EQ(added.title, QString());
    EXPECT_FALSE(added.setupID);
    const QString step = QStringLiteral("step.") + idText(added.id);
    EXPECT_EQ(panelTitle(step), QStringLiteral("New practice"));
    EXPECT_FALSE(shown(QStringLiteral("step.title.") + idText(added.id))) << "the new step starts closed";

    openPanel(step);
    const QString minutes = QStringLiteral("step.minutes.") + idText(added.id);
    press(minutes, QStringLiteral("plus"));
    EXPECT_EQ(session->routines()[0].steps[2].minutes, 6);

    // The fixture's first step is at the lower bound, its second at the upper one.
    openPanel(QStringLiteral("step.") + idText(ids::step));
    openPanel(QStringLiteral("step.") + idText(ids::guidedStep));
    // At a bound just the button that would cross it is disabled: minus at 1 minute and plus at
    // 720. The other direction must stay usable.
    EXPECT_FALSE(scene->find(QStringLiteral("minus"), item(QStringLiteral("step.minutes.") + idText(ids::step)))->isEnabled());
    EXPECT_TRUE(scene->find(QStringLiteral("plus"), item(QStringLiteral("step.minutes.") + idText(ids::step)))->isEnabled());
    EXPECT_FALSE(scene->find(QStringLiteral("plus"), item(QStringLiteral("step.minutes.") + idText(ids::guidedStep)))->isEnabled());
    // One step in from each bound and back: both bounds themselves are kept.
    const auto minutesOf = [&](const QUuid& id) {
        for (const ZaveRoutineStep& s : session->routines()[0].steps)
            if (s.id == id)
                return s.minutes;
        return qint64(-1);
    };
    // "Inward" moves away from the bound and "outward" returns to it: 1 goes to 2 and back, 720
    // goes to 719 and back. Reaching the bound again must also disable the outward button again.
    const struct {
        QUuid id;
        const char* inward;
        const char* outward;
        qint64 bound;
    } bounds[] = {{ids::step, "plus", "minus", 1}, {ids::guidedStep, "minus", "plus", 720}};
    for (const auto& b : bounds) {
        SCOPED_TRACE(b.bound);
        const QString stepper = QStringLiteral("step.minutes.") + idText(b.id);
        press(stepper, QString::fromUtf8(b.inward));
        EXPECT_EQ(minutesOf(b.id), b.bound == 1 ? 2 : 719);
        press(stepper, QString::fromUtf8(b.outward));
        EXPECT_EQ(minutesOf(b.id), b.bound);
        EXPECT_FALSE(scene->find(QString::fromUtf8(b.outward), item(stepper))->isEnabled());
    }

    typeInto(QStringLiteral("step.title.") + idText(added.id), QStringLiteral("Long tones"));
    EXPECT_EQ(panelTitle(step), QStringLiteral("Long tones"));
    finishSaving();
    EXPECT_EQ(savedDocument().routines[0].steps[2].title, QStringLiteral("Long tones"));
    EXPECT_EQ(savedDocument().routines[0].steps[2].minutes, 6);
}

TEST_F(Routines, TheSetupPickerOffersTheCurrentSettingsFirstAndFollowsADeletedSetup) {
    open();
    openPanel(QStringLiteral("routine.") + idText(ids::routine));
    const QString stepID = idText(ids::step);
    openPanel(QStringLiteral("step.") + stepID);
    // The pointer is used until the end of the test, so the step's row has to survive the deletion
    // and the new setup without being rebuilt.
    QQuickItem* picker = item(QStringLiteral("step.setup.") + stepID);
    EXPECT_EQ(picker->property("model").toStringList(),
              (QStringList{QStringLiteral("Current zave settings"), QStringLiteral("Groove")}));
    EXPECT_EQ(picker->property("currentText").toString(), QStringLiteral("Groove"));

    // The step still refers to this setup when it goes. The picker must then fall back to the
    // first entry instead of showing a name that no longer exists.
    session->deleteSetup(ids::setup);
    scene->settle();
    EXPECT_EQ(picker->property("model").toStringList(), QStringList{QStringLiteral("Current zave settings")});
    EXPECT_EQ(picker->property("currentText").toString(), QStringLiteral("Current zave settings"));

    session->saveSetup(QStringLiteral("Verse"));
    scene->settle();
    // Emits the picker's signal directly, as choosing a row would. Row 0 is the current settings,
    // so row 1 stands for savedSetups()[0], the setup saved just above.
    QMetaObject::invokeMethod(picker, "activated", Q_ARG(int, 1));
    EXPECT_EQ(session->routines()[0].steps[0].setupID, session->savedSetups()[0].id);
    EXPECT_EQ(picker->property("currentText").toString(), QStringLiteral("Verse"));
}

TEST_F(Routines, PractisingAStepStartsItsRunAndOpensThePracticeTool) {
    open();
    openPanel(QStringLiteral("routine.") + idText(ids::routine));
    openPanel(QStringLiteral("step.") + idText(ids::step));
    press(QStringLiteral("step.practice.") + idText(ids::step));
    const auto run = session->selectedPracticeRun();
    // The result is optional, so the test stops here when no run was started.
    ASSERT_TRUE(run);
    // The run remembers both the step it came from and that step's setup, which ties it to the
    // routine.
    EXPECT_EQ(run->sourceStepID, ids::step);
    EXPECT_EQ(run->setupID, ids::setup);
    EXPECT_EQ(session->presentedTool(), ZaveTool::practiceIdea);
    finishSaving();
    // Compares the whole journal with the session's own, so the new run has to be in the file too.
    EXPECT_EQ(savedDocument().practiceJournal, session->practiceJournal());
}

TEST_F(Routines, NothingCanBeEditedWhileTheDocumentNeedsRecovery) {
    writeSaved(richDocument());
    // An empty array is valid JSON but not a document. It replaces the saved file before loading,
    // which is what puts the session into recovery.
    common::files::writeAtomically(path(QStringLiteral("zave.json")), QByteArray("[]"));
    startAndLoad();
    ASSERT_EQ(session->storageState(), StorageState::recoveryRequired);
    // Loading gave the session no usable document, so the routines are set in memory. Otherwise
    // there would be no panels to open and no fields to check.
    session->setRoutines(richDocument().routines);
    showPage();
    expand(QStringLiteral("library.section.Routines"));
    // The name is not blank, so the button can be disabled here only because of the recovery
    // state. The field itself still takes text, and the panels below still open.
    typeInto("routine.new.title", QStringLiteral("Evening"));
    EXPECT_FALSE(enabled("routine.new.add"));
    openPanel(QStringLiteral("routine.") + idText(ids::routine));
    EXPECT_FALSE(enabled(QStringLiteral("routine.title.") + idText(ids::routine)));
    EXPECT_FALSE(enabled(QStringLiteral("routine.addStep.") + idText(ids::routine)));
    openPanel(QStringLiteral("step.") + idText(ids::step));
    EXPECT_FALSE(enabled(QStringLiteral("step.practice.") + idText(ids::step)));
}

// ---- Strums and tools ----

TEST_F(MyMusicPage, AStrumCardMakesThatStrumCurrentAndOpensTheStrumTool) {
    writeSaved(richDocument());
    startAndLoad();
    // The panel is switched on first, so that finding it off at the end is the effect of the
    // press.
    session->setShowsStudentPanel(true);
    showPage();
    expand(QStringLiteral("library.section.My strums"));
    // Kept as a copy to compare whole: the composition must take over the complete pattern, not
    // just its id.
    const ZaveStrumPattern saved = session->strumLibrary()[0];
    press(QStringLiteral("strum.") + idText(saved.id));
    EXPECT_EQ(session->composition().strum, saved);
    EXPECT_EQ(session->presentedTool(), ZaveTool::strum);
    EXPECT_FALSE(session->showsStudentPanel());
}

TEST_F(MyMusicPage, OpenStrumAndAudioAndStemsOpenTheirToolsWithoutChangingTheMusic) {
    startAndLoad();
    showPage();
    expand(QStringLiteral("library.section.My strums"));
    EXPECT_EQ(scene->find(QStringLiteral("count"), item("library.section.My strums"))->property("text").toString(),
              QStringLiteral("0"));
    // A copy taken before the press, so that any change to the composition shows up in the
    // comparison below.
    const ZaveComposition before = session->composition();
    // An empty preview is enough, since the check is just whether one is still set afterwards.
    session->setProgressionPreview(ZaveProgressionPreview{});
    press("strum.open");
    EXPECT_EQ(session->presentedTool(), ZaveTool::strum);
    EXPECT_EQ(session->composition(), before);
    EXPECT_FALSE(session->progressionPreview()) << "a tried progression step is dropped before the sheet opens";

    // Dismisses the strum tool, so the next press starts from the page with no tool presented.
    session->setPresentedTool(std::nullopt);
    press("library.section.Audio & stems");
    EXPECT_EQ(session->presentedTool(), ZaveTool::audioWorkspace);
}

TEST_F(MyMusicPage, ToolsWithoutAWindowOfTheirOwnOpenAsSheetsEvenWhereWindowsOpen) {
    startAndLoad();
    std::vector<ZaveTool> windows;
    // With this hook set, the session has a way to open tools in windows. It records the tool
    // instead of opening anything, so an empty list proves that it was not called.
    session->openToolWindow = [&](ZaveTool tool) { windows.push_back(tool); };
    showPage();
    press("library.section.Audio & stems");
    // The audio workspace does not use a Mac window, so it must be presented in the page's session
    // even though the hook is there.
    EXPECT_EQ(session->presentedTool(), ZaveTool::audioWorkspace) << "the workspace has no window of its own";
    EXPECT_TRUE(windows.empty());
}

} // namespace
