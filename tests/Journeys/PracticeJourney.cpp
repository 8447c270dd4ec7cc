// A practice session walked in the real window: a chart imported, an idea picked from the
// practice home, the timer run, a take recorded from the microphone in the practice editor,
// the chart attached and resumed in the reader, next tasks kept, the session finished; My
// Music lists the session and its take, and after a quit and a new start all of it is back.

#include "JourneyFixture.h"

#include "Veltrane/Practice/ZavePracticeIdea.h"
#include "Veltrane/Session/ZaveSession.h"

#include <QAccessible>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>

using namespace journey;
using namespace std::chrono_literals;

namespace {

// Walks one practice session through the window in steps that build on each other: chart, idea,
// timer, take, reader, tasks, finish, and then the same facts again after a restart. The fixture
// methods give the test its hands: they wait until pages stand still, open folds, choose from
// menus and answer the file dialog. The ids, elapsed time and title gathered on the way are kept
// outside the step blocks, because the listing check and the restart check compare against them.
// No step can be moved or run alone: the take needs a begun session, and the reader needs the
// imported chart.
class PracticeJourney : public Journey {
protected:
    // A page that scrolls by itself (to a new editor, animated) is let finish first, as the
    // user's eye does before the next click.
    void waitForScrolling() {
        // The animations live beside the items they move, in the items' own children.
        std::function<bool(QQuickItem*)> scrolling = [&](QQuickItem* at) {
            // Two trees are walked here: children() is the QObject tree, where an animation is
            // found, and childItems() is the visual tree, which leads on to the next items. Only a
            // running animation of contentY counts, so a fade or a spinner elsewhere does not hold
            // the test up.
            for (QObject* child : at->children())
                if (child->inherits("QQuickPropertyAnimation") && child->property("running").toBool() &&
                    child->property("property").toString() == QLatin1String("contentY"))
                    return true;
            const QList<QQuickItem*> items = at->childItems();
            // An item without child items gives false here, which ends the recursion. The lambda
            // is held in a std::function because it has to call itself by name.
            return std::any_of(items.begin(), items.end(), scrolling);
        };
        // The windows are asked for again on each poll, so one that opens or closes during the
        // wait is taken into account.
        const auto anyScrolling = [&] {
            const QList<QQuickWindow*> all = windows();
            return std::any_of(all.begin(), all.end(), [&](QQuickWindow* w) { return scrolling(w->contentItem()); });
        };
        // A failed assertion leaves only this method, not the test, which is why the callers wrap
        // it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(shelltest::waitUntil([&] { return !anyScrolling(); })) << "a page never stopped scrolling";
        polish();
    }
    // Takes the place of the base click for plain calls in this class and its test. A target that
    // moves between being found and being pressed would be missed, so the page must stand still
    // first. The qualified call reaches the base version; without the qualifier the method would
    // call itself.
    void click(const QString& name) {
        ASSERT_NO_FATAL_FAILURE(waitForScrolling());
        ASSERT_NO_FATAL_FAILURE(Journey::click(name));
    }
    // Waits for the same reason as click: the field has to stay where it was found until it has
    // been pressed.
    void typeInto(const QString& name, const QString& typed) {
        ASSERT_NO_FATAL_FAILURE(waitForScrolling());
        ASSERT_NO_FATAL_FAILURE(Journey::typeInto(name, typed));
    }
    // Opens a fold by its header unless it is open already.
    void unfold(const QString& fold) {
        ASSERT_NO_FATAL_FAILURE(waitForScrolling());
        QQuickItem* panel = item(fold);
        ASSERT_NE(panel, nullptr) << "nothing named " << fold.toStdString() << " is on screen";
        // The early return makes the call repeatable. The tasks step asks for practice.materials
        // again, though the take step had opened it, and need not know whether it stayed open when
        // the editor was left and entered again.
        if (panel->property("expanded").toBool())
            return;
        // The same objectName is looked for whichever fold is passed, so the search starts at this
        // panel and not at the window.
        QQuickItem* header = visibleItem(panel, QStringLiteral("disclosureHeader"));
        ASSERT_NE(header, nullptr) << fold.toStdString() << " has no header";
        // The header may lie beyond the visible part of the page, where a click would not land on
        // it. The click comes after the scroll and the polish, so that it uses the final position.
        AppRun::scrollIntoView(header);
        polish();
        testsupport::click(*header->window(), header);
        polish();
        ASSERT_TRUE(item(fold)->property("expanded").toBool()) << fold.toStdString() << " did not open";
    }
    // A menu: opens it and takes the row at the index.
    void choose(const QString& menu, int index) {
        // The index counts rows from 0 and becomes part of the row's name: choose(menu, 1) clicks
        // choice.1.
        ASSERT_NO_FATAL_FAILURE(click(menu));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("choice.%1").arg(index)));
    }
    // The file dialog, answered as the user answers it: this file, then Open.
    void pick(const QString& dialogName, const QString& file) {
        // The dialog is searched for in each window in turn, and the assignment inside the
        // condition ends the loop at the first match. With no match the pointer stays null, and
        // the assertion names the missing dialog.
        QObject* dialog = nullptr;
        for (QQuickWindow* w : windows())
            if ((dialog = testsupport::findPopup(w->contentItem(), dialogName)))
                break;
        ASSERT_NE(dialog, nullptr) << "no " << dialogName.toStdString() << " opened";
        // The click that led here has already opened the dialog. It is dismissed first, so that
        // folder and file are set while it is closed, and then opened again with them in place.
        // The folder goes before the file, and accept comes last because it takes whatever is
        // selected at that moment.
        QMetaObject::invokeMethod(dialog, "reject");
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
        dialog->setProperty("selectedFile", QUrl::fromLocalFile(file));
        QMetaObject::invokeMethod(dialog, "open");
        settle();
        QMetaObject::invokeMethod(dialog, "accept");
        settle();
    }
    // Finds the selected session, or gives null when nothing is selected or the selected id is not
    // in the journal. The pointer leads into the journal's own list, so the test calls this again
    // for each check and does not keep the result across a change.
    const ZavePracticeRun* practice() const {
        const ZavePracticeJournal& journal = run->session().practiceJournal();
        for (const ZavePracticeRun& r : journal.sessions)
            if (journal.selectedID && r.id == *journal.selectedID)
                return &r;
        return nullptr;
    }
    // The item names differ in letter case: takes, tasks and session cards carry the id in lower
    // case, recording cards in upper case. QUuid writes lower case itself, so only the other form
    // needs converting.
    static QString lower(const QUuid& id) { return id.toString(QUuid::WithoutBraces); }
    static QString upper(const QUuid& id) { return lower(id).toUpper(); }

    // A two-page chart drawn for the journey, outside the data folder.
    QString writeChart() const {
        const QString path = tmp.path() + QStringLiteral("/Etude.pdf");
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A5));
        // At 72 dots per inch one pixel is one point, so the 120 pixel digit stands large on an A5
        // page of about 420 by 595 points. Size and resolution are set before the painter starts
        // on the writer.
        writer.setResolution(72);
        QPainter painter(&writer);
        for (int page = 1; page <= 2; ++page) {
            // The writer begins with a page already open, so a new one is asked for only before
            // page 2. Asking on each pass would give three pages, and the reader would not show "1
            // / 2".
            if (page > 1)
                writer.newPage();
            QFont font = painter.font();
            font.setPixelSize(120);
            painter.setFont(font);
            painter.drawText(painter.viewport(), Qt::AlignCenter, QString::number(page));
        }
        // Ending the painter completes the PDF, which has to be whole before the import reads it.
        painter.end();
        return path;
    }
};

TEST_F(PracticeJourney, ASessionWithATakeAChartAndNextTasksIsKeptAndListed) {
    const QString chartFile = writeChart();
    {
        Step step(*this, "first start on the practice home");
        ASSERT_NO_FATAL_FAILURE(start());
        // A steady 330 Hz tone takes the place of the microphone. It is set before any recording
        // starts, so the take has input from its beginning.
        platform::NullAudioBackend::NullInput tone;
        tone.frequency = 330;
        tone.amplitude = 0.4;
        run->nullAudioBackend()->setInput(tone);
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("destination.Practice")));
        ASSERT_TRUE(shows(QStringLiteral("practice.home")));
    }
    QUuid chartID;
    {
        Step step(*this, "a chart imported from the practice home's Charts");
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("practice.shortcut.charts")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("chart.import")));
        ASSERT_NO_FATAL_FAILURE(pick(QStringLiteral("chart.picker.dialog"), chartFile));
        // Both conditions are needed: before the import has begun the importing flag may already
        // be false, and only a chart in the library shows that it is done. The library started
        // empty, so front() below is the imported chart.
        ASSERT_TRUE(shelltest::waitUntil([&] {
            return !run->session().isImportingChart() && !run->session().chartLibrary().charts.empty();
        })) << text(QStringLiteral("chart.importError")).toStdString();
        chartID = run->session().chartLibrary().charts.front().assetID;
        ASSERT_TRUE(shelltest::waitUntil([&] { return text(QStringLiteral("chart.page")) == QStringLiteral("1 / 2"); }))
            << "the reader opens on it: " << text(QStringLiteral("chart.page")).toStdString();
        EXPECT_EQ(text(QStringLiteral("chart.title")), QStringLiteral("Etude.pdf"));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("tool.close")));
        EXPECT_FALSE(shows(QStringLiteral("chart.title")));
    }
    // The idea comes from the app's own catalog, so the question and the guide are compared with
    // their source and not with wording copied into the test.
    const ZavePracticeIdea idea = *ZavePracticeIdea::inCatalog(QStringLiteral("three-notes"));
    QUuid practiceID;
    {
        Step step(*this, "pick an idea from the practice home");
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("practice.shortcut.library")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("practice.idea.") + idea.id));
        ASSERT_TRUE(shows(QStringLiteral("practice.ideaPreview")));
        EXPECT_EQ(text(QStringLiteral("practice.guide.question")), idea.question);
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("practice.idea.begin")));
        // The result is checked before it is used, as practice() is null until a session is
        // selected.
        ASSERT_NE(practice(), nullptr);
        practiceID = practice()->id;
        EXPECT_EQ(practice()->guide, idea.guide());
        ASSERT_TRUE(shelltest::waitUntil([&] { return shows(QStringLiteral("practice.timer.toggle")); }));
        EXPECT_EQ(text(QStringLiteral("practice.timer.toggle")), QStringLiteral("Start"));
    }
    {
        Step step(*this, "start the timer");
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("practice.timer.toggle")));
        EXPECT_EQ(run->session().runningPracticeID(), practiceID);
        EXPECT_EQ(text(QStringLiteral("practice.timer.toggle")), QStringLiteral("Pause"));
        EXPECT_EQ(text(QStringLiteral("practice.timer.state")), QStringLiteral("Practicing"));
        // The clock is moved by hand, so 90 seconds of practice cost no waiting. The timer goes on
        // running through the next steps, which is why the finish step asks for at least 90 and
        // not exactly 90.
        run->clock.advance(90s);
        settle();
    }
    QUuid recordingID;
    {
        Step step(*this, "record a take in the editor");
        // A fold that is not on screen fails in unfold, so practice.materials is opened first,
        // here and again before practice.tasks.
        ASSERT_NO_FATAL_FAILURE(unfold(QStringLiteral("practice.materials")));
        ASSERT_NO_FATAL_FAILURE(unfold(QStringLiteral("practice.takes")));
        ASSERT_NO_FATAL_FAILURE(unfold(QStringLiteral("practice.takes.record")));
        const size_t before = run->session().recordings().size();
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("capture.record")));
        ASSERT_TRUE(shelltest::waitUntil([&] { return shows(QStringLiteral("capture.stopSave")); }));
        // Half a second more than the 1.0 that the duration check demands. Shortening this pause
        // means lowering that bound too.
        pass(1500ms);
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("capture.stopSave")));
        ASSERT_TRUE(shelltest::waitUntil([&] { return run->session().recordings().size() == before + 1; }));
        // The recording reaching the library and the take reaching the session are two separate
        // results, so each gets its own wait.
        ASSERT_TRUE(shelltest::waitUntil([&] { return practice() && practice()->takes.size() == 1; }))
            << "the take is the session's";
        recordingID = run->session().recordings().back().id;
        EXPECT_EQ(practice()->takes[0].recordingID, recordingID);
        EXPECT_EQ(run->session().recordings().back().title, practice()->displayTitle());
        EXPECT_GT(run->session().recordings().back().duration, 1.0) << "the take holds what was played";
        EXPECT_EQ(text(QStringLiteral("capture.status")), QStringLiteral("Audio saved on this device"));
        // A take has an id of its own besides the recording's, and its play button is named by the
        // take's id.
        EXPECT_EQ(text(QStringLiteral("practice.take.play.") + lower(practice()->takes[0].id)),
                  QStringLiteral("Play · ") + practice()->displayTitle());
    }
    {
        Step step(*this, "attach the chart and resume it in the reader");
        ASSERT_NO_FATAL_FAILURE(unfold(QStringLiteral("practice.references")));
        // One chart has been imported and row 1 selects it, so row 0 is something other than that
        // chart.
        ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("practice.chart"), 1));
        EXPECT_EQ(practice()->chartID, chartID);
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("practice.chart.resume")));
        EXPECT_EQ(run->session().presentedTool(), ZaveTool::reader);
        EXPECT_EQ(run->session().chartLibrary().selectedChartID, chartID);
        ASSERT_TRUE(shelltest::waitUntil([&] { return text(QStringLiteral("chart.page")) == QStringLiteral("1 / 2"); }));
        EXPECT_EQ(text(QStringLiteral("chart.title")), QStringLiteral("Etude.pdf"));
        // The reader takes the sheet; the running session waits on the practice home.
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("tool.close")));
        EXPECT_EQ(text(QStringLiteral("practice.sessionRow.open")), QStringLiteral("Session running"));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("practice.sessionRow.open")));
        ASSERT_TRUE(shelltest::waitUntil([&] { return shows(QStringLiteral("practice.timer.toggle")); }))
            << "back in the practice editor";
        EXPECT_EQ(practice()->id, practiceID);
    }
    {
        Step step(*this, "add next tasks");
        ASSERT_NO_FATAL_FAILURE(unfold(QStringLiteral("practice.materials")));
        ASSERT_NO_FATAL_FAILURE(unfold(QStringLiteral("practice.tasks")));
        for (const QString& task : {QStringLiteral("Slower on the turn"), QStringLiteral("Try it in D")}) {
            // The count taken before the click shows that exactly one task was added, so back() is
            // the new one. Its id then names the text field and the Keep button of that row.
            const size_t before = practice()->nextTasks.size();
            ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("practice.tasks.add")));
            ASSERT_EQ(practice()->nextTasks.size(), before + 1);
            const QString id = lower(practice()->nextTasks.back().id);
            ASSERT_NO_FATAL_FAILURE(typeInto(QStringLiteral("practice.task.text.") + id, task));
            ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("practice.task.keep.") + id));
            EXPECT_EQ(text(QStringLiteral("practice.task.keep.") + id), QStringLiteral("Kept"));
            ASSERT_TRUE(finishSaving());
            // Kept tasks are read from the session's own list, apart from the nextTasks of this
            // practice, so this proves that Keep carried the text over.
            EXPECT_EQ(run->session().practiceTasks().back().text, task);
        }
    }
    qint64 elapsed = 0;
    QString title;
    {
        Step step(*this, "finish");
        ASSERT_NO_FATAL_FAILURE(clickAtLowerEdge(QStringLiteral("practice.finish")));
        ASSERT_TRUE(finishSaving());
        // Finishing does not clear the selection, so practice() still finds the session here.
        EXPECT_TRUE(practice()->finishedAt);
        EXPECT_FALSE(run->session().runningPracticeID()) << "the timer stops with the session";
        EXPECT_EQ(text(QStringLiteral("practice.message")), QStringLiteral("Practice session saved on this device"));
        EXPECT_EQ(text(QStringLiteral("practice.timer.state")), QStringLiteral("Finished"));
        // The fraction is cut off: 92.7 seconds become 92. The check after the restart cuts the
        // same way, so whole seconds are compared.
        elapsed = qint64(practice()->elapsedSeconds);
        title = practice()->displayTitle();
        EXPECT_GE(elapsed, 90) << "the time the timer ran";
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("tool.close")));
    }
    // Run once after finishing and once after the restart, against the same title, elapsed time
    // and ids. It returns nothing, as the ASSERT macros require, so its callers have to check for
    // a fatal failure themselves.
    const auto listed = [&] {
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("destination.My Music")));
        // The section is clicked only when the card is not already in view, so the check holds
        // whichever part of the page is showing.
        if (!shows(QStringLiteral("practice.session.open.") + lower(practiceID))) {
            ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("library.section.Practice sessions")));
        }
        const QString card = QStringLiteral("practice.session.open.") + lower(practiceID);
        ASSERT_TRUE(shows(card)) << "the session is listed";
        // The card is read through accessibility, so these are the name and description that a
        // screen reader is given.
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(item(card));
        ASSERT_NE(access, nullptr);
        EXPECT_EQ(access->text(QAccessible::Name), title);
        const QString detail = access->text(QAccessible::Description);
        EXPECT_TRUE(detail.endsWith(QStringLiteral(" · Finished"))) << detail.toStdString();
        // Minutes are plain and seconds are padded to two digits: 92 seconds give 1:32, and 605
        // give 10:05. The separators on both sides keep 1:32 from matching inside 11:32.
        EXPECT_TRUE(detail.contains(QStringLiteral(" · %1:%2 · ").arg(elapsed / 60).arg(elapsed % 60, 2, 10, QLatin1Char('0'))))
            << detail.toStdString() << " shows the time practised";
        if (!shows(QStringLiteral("recordings.card.") + upper(recordingID))) {
            ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("library.section.Recordings")));
        }
        EXPECT_TRUE(shows(QStringLiteral("recordings.card.") + upper(recordingID))) << "its take is listed";
    };
    {
        Step step(*this, "My Music lists the session and its take");
        ASSERT_NO_FATAL_FAILURE(listed());
    }
    {
        Step step(*this, "quit and start again");
        ASSERT_NO_FATAL_FAILURE(restart());
    }
    {
        Step step(*this, "everything is back");
        // The journal is fetched from the new run, and the session is searched for by id, so the
        // check does not depend on the selection having survived the restart.
        const ZavePracticeJournal& journal = run->session().practiceJournal();
        const auto found = std::find_if(journal.sessions.begin(), journal.sessions.end(),
                                        [&](const ZavePracticeRun& r) { return r.id == practiceID; });
        ASSERT_NE(found, journal.sessions.end());
        EXPECT_TRUE(found->finishedAt);
        EXPECT_EQ(qint64(found->elapsedSeconds), elapsed);
        EXPECT_EQ(found->chartID, chartID);
        ASSERT_EQ(found->takes.size(), 1u);
        EXPECT_EQ(found->takes[0].recordingID, recordingID);
        ASSERT_EQ(found->nextTasks.size(), 2u);
        EXPECT_EQ(found->nextTasks[0].text, QStringLiteral("Slower on the turn"));
        EXPECT_EQ(found->nextTasks[1].text, QStringLiteral("Try it in D"));
        ASSERT_NO_FATAL_FAILURE(listed());
    }
    run->reportWarnings();
}

} // namespace
