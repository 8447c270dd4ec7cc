// The audio workspace page on a real session: import is offered only while nothing else runs,
// the status line and the split section follow the library, and a selected project switches
// the page between the project and the library.

#include "support/QmlTestSupport.h"
#include "support/TestSupport.h"

#include "AudioScreenSupport.h"

#include "AudioLibrary/EncodedAudio.h"
#include "Common/UuidText.h"
#include "Session/SessionAccess.h"
#include "Session/SessionFixture.h"
#include "Style/StyleTestSupport.h"
#include "Veltrane/Style/ZaveAppearance.h"

#include <QTest>

using namespace sessiontest;

namespace {

// The fixture for the page. showScene gives the root session.get() and importTone works on the
// same session, so each test calls start or startAndLoad before either helper.
class Workspace : public audioscreens::AudioScreenTest {
protected:
    // Imports a mono tone of three seconds (24000 frames at 8000 a second, each 0.3) and returns
    // its id. The id is read from the back of the library's items, so the import has to succeed
    // and append its recording last. The file name matters too: a practice project later takes it
    // as its title.
    QUuid importTone(const QString& name) {
        const long frames = 3 * 8000;
        const QString file = writeOutside(
            name, encodedaudio::floatWav(1, 8000, frames, std::vector<float>(size_t(frames), 0.3f)));
        session->importAudio({file});
        // The library may be read only once the importing flag has dropped; before that the new
        // item need not be there and back() could name another one.
        waitFor([&] { return !session->isImportingAudio(); });
        settle();
        return session->audioLibrary().items.back().id;
    }
    // The shell hands in the separation panel and the project editor; stand-ins here show
    // what the workspace gives them.
    void show() {
        showScene(QStringLiteral("ZaveAudioWorkspaceView {\n"
                                 "  separationPanel: Component { Item { objectName: \"separation.panel\"; "
                                 "property QtObject session; implicitHeight: 20 } }\n"
                                 "  projectEditor: Component { Item { objectName: \"projectEditor\"; "
                                 "property QtObject session; property string projectID; implicitHeight: 20 } }\n"
                                 "}"),
                  QSize(430, 1000));
    }
};

// The running states are set as flags on the session, with no file being copied or separated, so
// each state holds still while the page is checked. Every change is followed by scene->settle() so
// that the page has caught up before it is read.
TEST_F(Workspace, ImportWaitsForTheSavedMusic) {
    start();
    show();
    // enabled adds a failure of its own when the item is not shown, so this passes only for a
    // button that is visible and disabled. tryItem, used below for absent items, returns null
    // without failing.
    EXPECT_FALSE(enabled(QStringLiteral("audio.workspace.import"))) << "not before the saved music has loaded";
    EXPECT_FALSE(enabled(QStringLiteral("audio.workspace.new")));
    testsupport::await(session->loadSavedMusic());
    settle();
    scene->settle();
    EXPECT_TRUE(enabled(QStringLiteral("audio.workspace.import")));
    EXPECT_TRUE(enabled(QStringLiteral("audio.workspace.new")));
    EXPECT_TRUE(tryItem(QStringLiteral("audio.workspace.empty")));
    EXPECT_FALSE(tryItem(QStringLiteral("audio.workspace.browse"))) << "only the help button without a project";
    EXPECT_TRUE(tryItem(QStringLiteral("audio.workspace.help")));

    // While an import runs: import is off, the progress and Cancel show.
    session->setImportingAudio(true);
    scene->settle();
    EXPECT_FALSE(enabled(QStringLiteral("audio.workspace.import")));
    EXPECT_TRUE(tryItem(QStringLiteral("audio.workspace.progress")));
    EXPECT_TRUE(tryItem(QStringLiteral("audio.workspace.cancel")));
    press(QStringLiteral("audio.workspace.cancel"));
    EXPECT_EQ(session->audioImportMessage(), QStringLiteral("Stopping after the current copy · originals retained"));
    // No real import is there to finish after Cancel, so the test lowers the flag itself.
    session->setImportingAudio(false);
    scene->settle();
    EXPECT_FALSE(tryItem(QStringLiteral("audio.workspace.progress")));

    // While a separation runs the split section stays, even with nothing inspected.
    session->setSeparatingAudio(true);
    scene->settle();
    EXPECT_FALSE(enabled(QStringLiteral("audio.workspace.import")));
    EXPECT_TRUE(tryItem(QStringLiteral("audio.workspace.split")));
    session->setSeparatingAudio(false);
    scene->settle();
    // The button has to be enabled again at this point; otherwise the recovery checks below could
    // pass on a state left over from the separation.
    ASSERT_TRUE(enabled(QStringLiteral("audio.workspace.import")));

    // Saved music that needs recovery holds import and a new project back.
    ZaveSessionAccess::requireRecovery(*session);
    scene->settle();
    EXPECT_FALSE(enabled(QStringLiteral("audio.workspace.import")));
    EXPECT_FALSE(enabled(QStringLiteral("audio.workspace.new")));
}

// Follows one recording from import to removal. The page is already open when the file is
// imported, so it has to update from the library's changes and not just from what it found when it
// was built.
TEST_F(Workspace, TheStatusAndSplitSectionFollowTheLibrary) {
    startAndLoad();
    show();
    const QUuid id = importTone(QStringLiteral("song.wav"));
    scene->settle();
    QQuickItem* status = tryItem(QStringLiteral("audio.status"));
    ASSERT_TRUE(status);
    // A session without a message must give an empty status text, which is why the missing value
    // is compared as an empty string.
    EXPECT_EQ(status->property("text").toString(), session->audioImportMessage().value_or(QString()));
    EXPECT_TRUE(tryItem(QStringLiteral("audio.workspace.split")));
    QQuickItem* panel = tryItem(QStringLiteral("separation.panel"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->property("session").value<QObject*>(), session.get());
    EXPECT_FALSE(tryItem(QStringLiteral("audio.workspace.empty")));
    // Rows are named after the recording's id in upper-case text; another spelling of the same id
    // would not be found.
    press(QStringLiteral("audio.item.open.") + common::uuids::upper(id));
    shootEveryTheme(QStringLiteral("audio-workspace"));

    // Nothing inspected and not removed left: the invitation instead.
    session->editAudioItem(id, [](ZaveAudioItem& item) { item.removedAt = QDateTime::currentDateTimeUtc(); });
    scene->settle();
    EXPECT_FALSE(tryItem(QStringLiteral("audio.workspace.split")));
    EXPECT_TRUE(tryItem(QStringLiteral("audio.workspace.empty")));
}

TEST_F(Workspace, ASelectedProjectAndTheLibraryTakeTurns) {
    startAndLoad();
    const QUuid id = importTone(QStringLiteral("song.wav"));
    // The library has no project yet, so assigning the slice creates one and selects it. The page
    // therefore opens on the editor and not on the library.
    session->assignAudioSlice({QUuid::createUuid(), QStringLiteral("Riff"), 0.5, 1.5, std::nullopt}, id,
                              ZaveStemRole::other);
    settle();
    ASSERT_EQ(session->audioLibrary().projects.size(), 1u);
    const QString project = common::uuids::upper(session->audioLibrary().projects[0].id);
    show();
    QQuickItem* editor = tryItem(QStringLiteral("projectEditor"));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->property("projectID").toString(), project);
    EXPECT_EQ(editor->property("session").value<QObject*>(), session.get());
    EXPECT_FALSE(tryItem(QStringLiteral("audio.workspace.import")));
    // This pointer is kept across the presses below, so the test also relies on the same button
    // staying in place and changing its text while the page switches around it.
    QQuickItem* browse = tryItem(QStringLiteral("audio.workspace.browse"));
    ASSERT_TRUE(browse);
    EXPECT_EQ(browse->property("text").toString(), QStringLiteral("Recordings & projects"));

    press(QStringLiteral("audio.workspace.browse"));
    EXPECT_EQ(browse->property("text").toString(), QStringLiteral("Return to project"));
    EXPECT_TRUE(tryItem(QStringLiteral("audio.workspace.import")));
    EXPECT_TRUE(session->audioLibrary().selectedProjectID) << "browsing keeps the project selected";

    // Opening the project from the list shows it again.
    EXPECT_FALSE(tryItem(QStringLiteral("projectEditor")));
    press(QStringLiteral("audio.project.open.") + project);
    EXPECT_TRUE(tryItem(QStringLiteral("projectEditor")));
    EXPECT_EQ(browse->property("text").toString(), QStringLiteral("Recordings & projects"));
}

// "New stems project" makes an empty project; "Open for practice" one on the recording.
TEST_F(Workspace, NewProjectsAreMadeAndShownAtOnce) {
    startAndLoad();
    const QUuid id = importTone(QStringLiteral("song.wav"));
    show();
    press(QStringLiteral("audio.workspace.new"));
    ASSERT_EQ(session->audioLibrary().projects.size(), 1u);
    // A copy, so that later additions to the project list cannot leave the test holding a
    // reference into moved storage.
    const ZaveStemProject empty = session->audioLibrary().projects[0];
    EXPECT_EQ(empty.title, QStringLiteral("Prepared stems"));
    EXPECT_EQ(empty.mode, ZaveStemProject::Mode::stems);
    QQuickItem* editor = tryItem(QStringLiteral("projectEditor"));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->property("projectID").toString(), common::uuids::upper(empty.id));

    // press fails on an item that is not shown, so the order counts: back to the library, open the
    // recording, then start the practice project from it.
    press(QStringLiteral("audio.workspace.browse"));
    press(QStringLiteral("audio.item.open.") + common::uuids::upper(id));
    press(QStringLiteral("audio.item.practice.") + common::uuids::upper(id));
    ASSERT_EQ(session->audioLibrary().projects.size(), 2u);
    const ZaveStemProject practice = session->audioLibrary().projects[1];
    EXPECT_EQ(practice.title, QStringLiteral("song.wav"));
    EXPECT_EQ(practice.mode, ZaveStemProject::Mode::original);
    EXPECT_EQ(practice.originalID, id);
    // The editor is looked up again because the earlier one may have been destroyed when the page
    // went over to the library.
    editor = tryItem(QStringLiteral("projectEditor"));
    ASSERT_TRUE(editor) << "a newly selected project is shown at once";
    EXPECT_EQ(editor->property("projectID").toString(), common::uuids::upper(practice.id));
}

} // namespace
