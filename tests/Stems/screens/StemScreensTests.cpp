// The stem screens on a real session: the separation panel unavailable and running with the
// tests' own mask model, the stem project editor and its track cards, driven by objectName as
// a user would; screenshots in every theme at the standard and the largest text size.

#include "support/QmlTestSupport.h"
#include "support/TestSupport.h"

#include "AudioLibrary/EncodedAudio.h"
#include "AudioLibrary/screens/AudioScreenSupport.h"
#include "Common/UuidText.h"
#include "Session/SessionAccess.h"
#include "Session/SessionFixture.h"
#include "Stems/TestMaskModel.h"
#include "Style/EveryLook.h"
#include "Style/StyleTestSupport.h"
#include "Veltrane/Audio/ZaveStemPlayer.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Style/ZaveAppearance.h"

#include <QAccessible>
#include <QSemaphore>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <cmath>
#include <numbers>

// Drives the separation panel, the audio workspace and the stem project editor with synthetic
// clicks and keys, then compares what the session stored with what the screen shows. StemScreens
// starts a session on a silent output, builds a scene from a QML snippet and has the helpers that
// import, pick, type and open groups. StemEditors builds on it with two recordings and an empty
// project open in the editor. A test finds a control by objectName, acts on it, lets scene and
// session settle, and reads the result back through project(). The session has to exist before a
// scene is shown, and the scene has to go before the session.
Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_TransportScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_AudioLibraryScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_StemsScreensPlugin)

using namespace sessiontest;

namespace {

class StemScreens : public audioscreens::AudioScreenTest {
protected:
    // Members of a base class are destroyed after the members declared here. Left to the base, the
    // session would outlive audioSession and runtime, to which its engines hold pointers. The
    // scene goes first because its root holds the session as a property.
    ~StemScreens() override {
        scene.reset();
        session.reset();
    }
    // A loaded session on a silent output; with a model where the tests' runtime finds one.
    void startSession(bool withModel) {
        SessionEngines engines;
        engines.audioSession = &audioSession;
        if (withModel) {
            // Nothing is written into this directory. It only gives the separator a path that
            // exists, while the model itself comes from the tests' runtime.
            QDir().mkpath(tmp.path() + QStringLiteral("/Model.mlmodelc"));
            // The separator gets a pointer to runtime and a lambda that captures this fixture, so
            // it must not be used once the fixture's own members are gone.
            engines.separator = std::make_unique<ZaveSeparationFiles>(ZaveSeparationFiles::Options{
                &runtime, [this] { return std::optional<QString>(tmp.path() + QStringLiteral("/Model.mlmodelc")); }, {}});
        }
        start(std::move(engines));
        // The saved music is awaited before a test touches the library, so imports and new
        // projects go into a session that has finished loading.
        testsupport::await(session->loadSavedMusic());
        settle();
    }
    // Puts the imports in front of the snippet and hands the session to its root. The root has to
    // declare a session property, by alias or by itself: setProperty on an undeclared name merely
    // adds a dynamic property that no binding in the snippet sees.
    void showStems(const QString& qml, QSize size = QSize(430, 1100)) {
        scene = std::make_unique<testsupport::QmlScene>(
            QStringLiteral("import QtQuick\nimport Veltrane.Style\nimport Veltrane.AudioLibraryScreens\n"
                           "import Veltrane.StemsScreens\n") + qml, size);
        // A snippet that does not compile has no root, so the QML warnings are printed as the
        // reason for the failure.
        ASSERT_NE(scene->root(), nullptr) << scene->warnings().join(QLatin1Char('\n')).toStdString();
        scene->root()->setProperty("session", QVariant::fromValue<QObject*>(session.get()));
        scene->settle();
    }
    // Writes a stereo file with a quiet 440 Hz tone and short spikes, imports it and returns the
    // library's newest item. The returned item is a copy: later edits in the session do not reach
    // it, so the tests use it mainly for its id.
    ZaveAudioItem importSong(const QString& name, double seconds = 2) {
        const long frames = long(seconds * 44100);
        std::vector<float> x(size_t(2 * frames));
        for (long j = 0; j < frames; ++j) {
            float v = float(0.3 * std::sin(2 * std::numbers::pi * 440 * double(j) / 44100));
            // One sample in every quarter of a second is raised. The first is frame 5512, at about
            // 0.125 s, and a two-second file has eight. The tone passes close to zero at these
            // frames, so a spike stands at about 0.79.
            if (j % 11025 == 5512)
                v += 0.8f;
            // Samples are interleaved, so frame j fills the places 2j and 2j + 1, here with the
            // same value left and right.
            x[size_t(2 * j)] = x[size_t(2 * j + 1)] = v;
        }
        session->importAudio({writeOutside(name, encodedaudio::floatWav(2, 44100, frames, x))});
        // The import ends after importAudio has returned, so back() may be read only once the
        // session reports that no import is running.
        waitFor([&] { return !session->isImportingAudio(); });
        settle();
        return session->audioLibrary().items.back();
    }
    // Opens a picker and clicks a row by its position. In the audio pickers row 0 is the empty
    // choice, so the first recording is row 1; in the role picker of Add a track row 0 is Vocals,
    // row 1 drums and row 2 bass.
    void choose(const QString& picker, int index) {
        press(picker);
        QQuickItem* row = tryItem(QStringLiteral("choice.%1").arg(index));
        ASSERT_TRUE(row) << picker.toStdString() << " " << index;
        testsupport::click(scene->window(), row);
        // The scene settles on both sides of the session: first so that the click takes effect,
        // and again so that the screen shows what the session has stored.
        scene->settle();
        settle();
        scene->settle();
    }
    // Replaces the whole text of a field. With commit the typing ends in Return, which the time
    // fields and the track name are given; without it the test checks a field that stores its text
    // while it is typed.
    void typeInto(const QString& field, const QString& text, bool commit = true) {
        QQuickItem* target = item(field);
        ASSERT_NE(target, nullptr);
        testsupport::scrollIntoView(target);
        scene->settle();
        testsupport::click(scene->window(), target);
        // Selecting everything first makes the first typed character replace the old text; without
        // it the new text would be inserted into what the field already shows.
        QTest::keyClick(&scene->window(), Qt::Key_A, Qt::ControlModifier);
        // Only Latin-1 text can be typed this way, as toLatin1 gives 0 for any other character.
        for (const QChar c : text)
            QTest::keyClick(&scene->window(), c.toLatin1());
        if (commit)
            QTest::keyClick(&scene->window(), Qt::Key_Return);
        scene->settle();
        settle();
        scene->settle();
    }
    // Opens a collapsible group by its header, as a tap does.
    void openGroup(const QString& group) {
        QQuickItem* shown = item(group);
        ASSERT_TRUE(shown);
        // The header is looked for inside the group, because its objectName says nothing about
        // which group it belongs to.
        QQuickItem* header = scene->tryFind(QStringLiteral("disclosureHeader"), shown);
        ASSERT_TRUE(header);
        testsupport::scrollIntoView(header);
        scene->settle();
        testsupport::click(scene->window(), header);
        scene->settle();
    }
    // The first project in the library, removed or not. There has to be one, as front() on an
    // empty list is undefined. The reference shows the session's current state, so a test that
    // compares before and after takes a copy.
    const ZaveStemProject& project() const { return session->audioLibrary().projects.front(); }
    // The track's id in the upper-case form that ends the objectNames of its controls, as in
    // "stem.mute." followed by the key. The index has to be that of an existing track.
    QString trackKey(size_t i) const { return common::uuids::upper(project().tracks[i].id); }

    platform::AudioSession audioSession{std::make_unique<platform::NullAudioBackend>(48000, clock), clock};
    testsupport::TestModelRuntime runtime;
};

TEST_F(StemScreens, ThePanelSaysSeparationIsUnavailableWithoutAVerifiedModel) {
    startSession(false);
    // With a recording to split, the missing model is the one thing that keeps the panel's
    // controls away.
    importSong(QStringLiteral("song.wav"));
    showStems(QStringLiteral("ZavePage { property alias session: panel.session\n"
                             "  ZaveSeparationContractView { id: panel } }"),
              QSize(430, 300));
    EXPECT_EQ(text(QStringLiteral("separation.status")), QStringLiteral("Separation unavailable · no verified model installed"));
    // Without a model the controls are absent altogether, not shown disabled.
    EXPECT_FALSE(tryItem(QStringLiteral("separation.make")));
    EXPECT_FALSE(tryItem(QStringLiteral("separation.audio")));
    EXPECT_FALSE(tryItem(QStringLiteral("separation.stop")));
    shootEveryTheme(QStringLiteral("separation-unavailable"));
}

// Follows the panel from no recordings, through a run that is stopped half-way, to a run that
// completes. The steps build on each other: the choice made before the first run is the one the
// second run splits and the one removed at the end.
TEST_F(StemScreens, ThePanelRunsASeparationWithTheTestModel) {
    startSession(true);
    showStems(QStringLiteral("ZavePage { property alias session: panel.session\n"
                             "  ZaveSeparationContractView { id: panel } }"),
              QSize(430, 400));
    EXPECT_EQ(text(QStringLiteral("separation.status")), QStringLiteral("Local separation · vocals / drums / bass / other"));
    EXPECT_FALSE(enabled(QStringLiteral("separation.make"))) << "nothing to split yet";
    EXPECT_EQ(item(QStringLiteral("separation.audio"))->property("currentText").toString(), QStringLiteral("Choose audio"));

    const ZaveAudioItem first = importSong(QStringLiteral("first.wav"), 15);
    importSong(QStringLiteral("second.wav"));
    scene->settle();
    // The first recording to arrive was chosen by itself, and the second did not take its place.
    EXPECT_EQ(item(QStringLiteral("separation.audio"))->property("currentText").toString(), QStringLiteral("first.wav"));
    choose(QStringLiteral("separation.audio"), 2);
    EXPECT_EQ(item(QStringLiteral("separation.audio"))->property("currentText").toString(), QStringLiteral("second.wav"));
    // Row 0 takes the choice back, so there is nothing to split although two recordings are
    // present.
    choose(QStringLiteral("separation.audio"), 0);
    EXPECT_FALSE(enabled(QStringLiteral("separation.make")));
    choose(QStringLiteral("separation.audio"), 1);

    // These hold the run inside a prediction: the hook reports through reached and then waits on
    // release. It has to run on another thread than the test, or acquire would block the very code
    // that is to release it. The hook refers to these locals, so the run must be over before they
    // go out of scope.
    QSemaphore reached, release;
    runtime.configure = [&](testsupport::TestMaskModel& m) {
        m.beforePredict = [&] {
            reached.release();
            release.acquire();
        };
    };
    press(QStringLiteral("separation.make"));
    // From here the run is known to be inside a prediction and cannot end, so the checks and
    // screenshots of the running state do not depend on timing.
    waitFor([&] { return reached.available() > 0; });
    scene->settle();
    EXPECT_TRUE(tryItem(QStringLiteral("separation.progress")));
    EXPECT_FALSE(enabled(QStringLiteral("separation.make")));
    shootEveryTheme(QStringLiteral("separation-running"));
    // Stop is only a request. The held prediction has not returned, so the session still counts as
    // separating and reports that it is stopping.
    press(QStringLiteral("separation.stop"));
    EXPECT_EQ(session->audioImportMessage(), QStringLiteral("Stopping separation · original preserved"));
    EXPECT_TRUE(tryItem(QStringLiteral("separation.stop"))) << "the row stays until the run has ended";
    // One permit frees the held prediction. The other three let further predictions pass if the
    // run makes some before it notices the stop, where a single permit could leave it waiting.
    release.release(4);
    waitFor([&] { return !session->isSeparatingAudio(); });
    scene->settle();
    EXPECT_FALSE(tryItem(QStringLiteral("separation.stop")));
    EXPECT_TRUE(enabled(QStringLiteral("separation.make")));

    // A whole run: four stems and a project.
    runtime.configure = {};
    // The configuration is empty by now, so a model set up for this run gets no hook to wait in.
    press(QStringLiteral("separation.make"));
    waitFor([&] { return !session->isSeparatingAudio(); });
    settle();
    EXPECT_EQ(session->audioImportMessage(), QStringLiteral("Four stems ready · original preserved"));
    ASSERT_EQ(session->audioLibrary().projects.size(), 1u);
    EXPECT_EQ(project().title, QStringLiteral("first.wav · stems"));

    // Removing the chosen recording moves the choice on.
    session->editAudioItem(first.id, [&](ZaveAudioItem& item) { item.removedAt = clock.now(); });
    scene->settle();
    EXPECT_EQ(item(QStringLiteral("separation.audio"))->property("currentText").toString(), QStringLiteral("second.wav"));
}

// The panel keeps its choice when another recording arrives, offers recordings of up to half an
// hour, and waits for a running import and for the saved music's recovery.
TEST_F(StemScreens, ThePanelKeepsItsChoiceOffersHalfAnHourAndWaitsForImportsAndRecovery) {
    startSession(true);
    showStems(QStringLiteral("ZavePage { property alias session: panel.session\n"
                             "  ZaveSeparationContractView { id: panel } }"),
              QSize(430, 400));
    importSong(QStringLiteral("first.wav"));
    const ZaveAudioItem second = importSong(QStringLiteral("second.wav"));
    scene->settle();
    // Row 2 is second.wav. It is not the panel's own first choice, so keeping it can be told apart
    // from falling back to the default.
    choose(QStringLiteral("separation.audio"), 2);
    const auto chosen = [&] { return item(QStringLiteral("separation.audio"))->property("currentText").toString(); };
    importSong(QStringLiteral("third.wav"));
    scene->settle();
    EXPECT_EQ(chosen(), QStringLiteral("second.wav")) << "a new recording keeps the choice";

    // The limit is inclusive: 1800 s at 44100 Hz is 79,380,000 frames, which is still offered,
    // while one frame more is not. Once second.wav drops out of the list, the choice falls back to
    // first.wav.
    for (const auto& [frames, offered] : {std::pair{qint64(1800) * 44100, true}, std::pair{qint64(1800) * 44100 + 1, false}}) {
        // Only the stored frame count changes, so no half-hour file is needed. The import has
        // filled info, which is dereferenced here without a check.
        session->editAudioItem(second.id, [frames](ZaveAudioItem& item) { item.info->frameCount = frames; });
        settle();
        scene->settle();
        EXPECT_EQ(chosen(), offered ? QStringLiteral("second.wav") : QStringLiteral("first.wav")) << frames;
    }

    // The button is seen enabled before each hold, so the hold alone explains why it is disabled
    // afterwards.
    ASSERT_TRUE(enabled(QStringLiteral("separation.make")));
    session->setImportingAudio(true);
    scene->settle();
    EXPECT_FALSE(enabled(QStringLiteral("separation.make"))) << "while an import runs";
    session->setImportingAudio(false);
    scene->settle();
    ASSERT_TRUE(enabled(QStringLiteral("separation.make")));
    // This comes last because the test does not lift the need for recovery again.
    ZaveSessionAccess::requireRecovery(*session);
    scene->settle();
    EXPECT_FALSE(enabled(QStringLiteral("separation.make"))) << "while the saved music needs recovery";
}

// The audio workspace as the shell builds it: a recording split with the tests' model on the
// null output, its project opened and mixed while it plays, removed and restored.
TEST_F(StemScreens, TheWorkspaceSplitsARecordingAndEditsRemovesAndRestoresItsProject) {
    startSession(true);
    importSong(QStringLiteral("song.wav"), 3);
    // The panel and the editor are passed as components without a session. Only the root is given
    // one, so the checks below also show that the workspace hands it on to both.
    showStems(QStringLiteral("ZaveAudioWorkspaceView {\n"
                             "  separationPanel: Component { ZaveSeparationContractView {} }\n"
                             "  projectEditor: Component { ZaveStemProjectEditor {} }\n"
                             "}"),
              QSize(430, 2400));
    EXPECT_EQ(text(QStringLiteral("separation.status")), QStringLiteral("Local separation · vocals / drums / bass / other"));
    EXPECT_EQ(item(QStringLiteral("separation.audio"))->property("currentText").toString(), QStringLiteral("song.wav"));
    press(QStringLiteral("separation.make"));
    waitFor([&] { return !session->isSeparatingAudio(); });
    settle();
    scene->settle();
    EXPECT_EQ(session->audioImportMessage(), QStringLiteral("Four stems ready · original preserved"));
    ASSERT_EQ(session->audioLibrary().projects.size(), 1u);
    // The key is taken once and used after the project is removed and restored, which works
    // because its id stays the same.
    const QString projectKey = common::uuids::upper(project().id);

    // The new project is selected and shown in the editor with its four tracks.
    EXPECT_EQ(text(QStringLiteral("audio.project.title")), QStringLiteral("song.wav · stems"));
    EXPECT_EQ(text(QStringLiteral("audio.project.tracks")), QStringLiteral("4 tracks"));
    EXPECT_FALSE(tryItem(QStringLiteral("audio.workspace.import"))) << "the library waits behind the project";
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(tryItem(QStringLiteral("stem.mute.") + trackKey(i))) << i;

    // The mix is edited while the player runs, so playback must have begun before the first edit;
    // otherwise the later check that it still plays would prove nothing.
    press(QStringLiteral("audio.project.play"));
    waitFor([&] { return session->stemPlayer()->isPlaying(); });
    scene->settle();
    press(QStringLiteral("stem.mute.") + trackKey(0));
    press(QStringLiteral("stem.solo.") + trackKey(1));
    QQuickItem* level = item(QStringLiteral("stem.level.") + trackKey(2));
    ASSERT_TRUE(level);
    testsupport::scrollIntoView(level);
    scene->settle();
    // Focus is given directly, since a click on the slider could itself move the level. The one
    // arrow key is then the only change.
    level->forceActiveFocus();
    QTest::keyClick(&scene->window(), Qt::Key_Right);
    scene->settle();
    EXPECT_TRUE(project().tracks[0].muted);
    EXPECT_TRUE(project().tracks[1].soloed);
    // A track starts at 0.8 and an arrow key moves it by 0.01, which gives 0.81. The comparison
    // has a tolerance because such decimal steps are not exact in binary.
    EXPECT_NEAR(project().tracks[2].level, 0.81, 1e-9);
    EXPECT_TRUE(session->stemPlayer()->isPlaying()) << "mix edits keep the project playing";
    EXPECT_EQ(text(QStringLiteral("stem.mute.") + trackKey(0)), QStringLiteral("Muted"));
    EXPECT_EQ(text(QStringLiteral("stem.solo.") + trackKey(1)), QStringLiteral("Solo on"));
    // Reads the value a screen reader would announce. An item without an accessible interface
    // gives an empty string, which fails the comparison instead of dereferencing null.
    const auto value = [&](const QString& name) {
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(item(name));
        return access ? access->text(QAccessible::Value) : QString();
    };
    EXPECT_EQ(value(QStringLiteral("stem.mute.") + trackKey(0)), QStringLiteral("On"));
    EXPECT_EQ(value(QStringLiteral("stem.mute.") + trackKey(1)), QStringLiteral("Off"));
    EXPECT_EQ(value(QStringLiteral("stem.solo.") + trackKey(1)), QStringLiteral("On"));
    shootEveryTheme(QStringLiteral("workspace-stem-project"));

    // Removing it stops it and brings the library back; restoring it shows it again.
    press(QStringLiteral("audio.project.remove"));
    // Removal takes two presses; the first only brings up the confirmation.
    press(QStringLiteral("audio.project.removeConfirm"));
    // The project stays in the library with a date of removal, which is why project() can still be
    // read here and why it can be restored.
    EXPECT_TRUE(project().removedAt);
    EXPECT_FALSE(session->stemPlayer()->isPlaying());
    EXPECT_FALSE(tryItem(QStringLiteral("audio.project.title")));
    EXPECT_TRUE(tryItem(QStringLiteral("audio.workspace.import")));
    // It has also left the list of projects that can be opened, and is found only in the recovery
    // group opened next.
    EXPECT_FALSE(tryItem(QStringLiteral("audio.project.open.") + projectKey));
    openGroup(QStringLiteral("audio.recovery"));
    EXPECT_EQ(text(QStringLiteral("audio.project.removed.") + projectKey), QStringLiteral("song.wav · stems"));
    EXPECT_EQ(text(QStringLiteral("audio.project.restore.") + projectKey), QStringLiteral("Restore project"));
    // Restoring clears the date and selects the project again, so its title is back in the editor
    // without opening it from the list.
    press(QStringLiteral("audio.project.restore.") + projectKey);
    EXPECT_FALSE(project().removedAt);
    EXPECT_TRUE(project().tracks[0].muted) << "a restored project keeps its mix";
    EXPECT_EQ(text(QStringLiteral("audio.project.title")), QStringLiteral("song.wav · stems"));

    // Browsing and opening it from the list.
    press(QStringLiteral("audio.workspace.browse"));
    EXPECT_FALSE(tryItem(QStringLiteral("audio.project.title")));
    press(QStringLiteral("audio.project.open.") + projectKey);
    EXPECT_EQ(text(QStringLiteral("audio.project.tracks")), QStringLiteral("4 tracks"));
}

// Starts each test with two four-second recordings and an empty project shown in the editor. No
// model is needed, as tracks are added from the recordings and not made by a separation. Tests
// that need a track call addVocals; the others work on the empty project.
class StemEditors : public StemScreens {
protected:
    void SetUp() override {
        startSession(false);
        song = importSong(QStringLiteral("song.wav"), 4);
        second = importSong(QStringLiteral("bass.wav"), 4);
        session->newAudioProject(std::nullopt);
        settle();
        showStems(QStringLiteral("ZavePage { property alias session: editor.session\n"
                                 "  property alias projectID: editor.projectID\n"
                                 "  ZaveStemProjectEditor { id: editor } }"),
                  QSize(430, 1600));
        // The editor is told its project by the upper-case text of the id, which can only be set
        // once the project exists and the scene has been built.
        scene->root()->setProperty("projectID", common::uuids::upper(project().id));
        scene->settle();
    }
    // The song added to the project as its vocals track, shown; that track's key.
    QString addVocals() {
        // Adds the track through the session and not with the editor's own controls. The key
        // returned below is that of track 0, so it belongs to the new track only when the project
        // had none before.
        session->addAudioTrack(project().id, song.id, ZaveStemRole::vocals);
        settle();
        scene->settle();
        return trackKey(0);
    }
    ZaveAudioItem song;
    ZaveAudioItem second;
};

// Adds two tracks through the editor and then changes them while the project plays. The two take
// different roles, so a role left over from the first choice would show.
TEST_F(StemEditors, AddingTracksAndEditingTheMix) {
    EXPECT_EQ(text(QStringLiteral("audio.project.tracks")), QStringLiteral("0 tracks"));
    EXPECT_TRUE(tryItem(QStringLiteral("audio.project.addAudio"))) << "an empty project opens Add a track";
    openGroup(QStringLiteral("audio.project.addGroup"));
    EXPECT_TRUE(tryItem(QStringLiteral("audio.project.addAudio"))) << "and keeps it open";
    EXPECT_FALSE(enabled(QStringLiteral("audio.project.addTrack")));
    EXPECT_FALSE(enabled(QStringLiteral("audio.project.play"))) << "nothing to play";
    // Row 1 is song.wav, and role row 1 is drums.
    choose(QStringLiteral("audio.project.addAudio"), 1);
    choose(QStringLiteral("audio.project.addRole"), 1);
    press(QStringLiteral("audio.project.addTrack"));
    EXPECT_FALSE(tryItem(QStringLiteral("audio.project.addAudio"))) << "with a track, Add a track closes unless opened";
    openGroup(QStringLiteral("audio.project.addGroup"));
    EXPECT_EQ(item(QStringLiteral("audio.project.addAudio"))->property("currentText").toString(), QStringLiteral("song.wav"))
        << "the choices stay as they were";
    // Row 2 is bass.wav and role row 2 is bass. Both pickers still show the first track's choices,
    // so both are set again.
    choose(QStringLiteral("audio.project.addAudio"), 2);
    choose(QStringLiteral("audio.project.addRole"), 2);
    press(QStringLiteral("audio.project.addTrack"));
    ASSERT_EQ(project().tracks.size(), 2u);
    EXPECT_EQ(project().tracks[0].role, ZaveStemRole::drums);
    EXPECT_EQ(project().tracks[1].role, ZaveStemRole::bass);
    EXPECT_EQ(text(QStringLiteral("audio.project.tracks")), QStringLiteral("2 tracks"));
    EXPECT_EQ(text(QStringLiteral("stem.name.") + trackKey(0)), QStringLiteral("song.wav"));

    // Mute, solo and level are mix edits: a playing project keeps playing.
    press(QStringLiteral("audio.project.play"));
    waitFor([&] { return session->stemPlayer()->isPlaying(); });
    scene->settle();
    EXPECT_TRUE(enabled(QStringLiteral("audio.project.stop")));
    press(QStringLiteral("stem.mute.") + trackKey(0));
    EXPECT_TRUE(project().tracks[0].muted);
    EXPECT_EQ(text(QStringLiteral("stem.mute.") + trackKey(0)), QStringLiteral("Muted"));
    // Solo is pressed on, off and on again, so that both changes of the label are seen. The track
    // is left soloed.
    press(QStringLiteral("stem.solo.") + trackKey(1));
    EXPECT_TRUE(project().tracks[1].soloed);
    press(QStringLiteral("stem.solo.") + trackKey(1));
    EXPECT_FALSE(project().tracks[1].soloed) << "Solo toggles";
    EXPECT_EQ(text(QStringLiteral("stem.solo.") + trackKey(1)), QStringLiteral("Solo"));
    press(QStringLiteral("stem.solo.") + trackKey(1));
    EXPECT_TRUE(project().tracks[1].soloed);
    EXPECT_EQ(text(QStringLiteral("stem.solo.") + trackKey(1)), QStringLiteral("Solo on"));
    QQuickItem* level = item(QStringLiteral("stem.level.") + trackKey(1));
    testsupport::scrollIntoView(level);
    scene->settle();
    level->forceActiveFocus();
    // One step down from 0.8 gives 0.79.
    QTest::keyClick(&scene->window(), Qt::Key_Left);
    scene->settle();
    EXPECT_NEAR(project().tracks[1].level, 0.79, 1e-9);
    EXPECT_TRUE(session->stemPlayer()->isPlaying());

    // Renaming is a full edit: the playback stops.
    openGroup(QStringLiteral("stem.settings.") + trackKey(1));
    // The Return typed at the end commits the name. A full edit like this one stops the player,
    // which the mix edits above left running.
    typeInto(QStringLiteral("stem.rename.") + trackKey(1), QStringLiteral("Bass DI"));
    EXPECT_EQ(project().tracks[1].name, QStringLiteral("Bass DI"));
    EXPECT_FALSE(session->stemPlayer()->isPlaying());
    shootEveryTheme(QStringLiteral("stem-project-editor"));
}

// Types times inside and outside their limits and checks what the project keeps. A value out of
// range is moved to the nearest one allowed, not refused. The steps depend on each other, since
// the end of the source limits its start.
TEST_F(StemEditors, TrimmingOffsetAndDetaching) {
    const QString key = addVocals();
    openGroup(QStringLiteral("stem.settings.") + key);

    // The source keeps at least 0.1 s. With its end at 4 s the latest start is 3.9 s, so 3.95
    // becomes 3.9.
    typeInto(QStringLiteral("stem.sourceStart.") + key + QStringLiteral(".field"), QStringLiteral("3.95"));
    EXPECT_DOUBLE_EQ(project().tracks[0].sourceStart, 3.9);
    typeInto(QStringLiteral("stem.sourceStart.") + key + QStringLiteral(".field"), QStringLiteral("-1"));
    EXPECT_DOUBLE_EQ(project().tracks[0].sourceStart, 0);
    typeInto(QStringLiteral("stem.sourceEnd.") + key + QStringLiteral(".field"), QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(project().tracks[0].sourceEnd, 3);
    typeInto(QStringLiteral("stem.sourceEnd.") + key + QStringLiteral(".field"), QStringLiteral("9"));
    EXPECT_DOUBLE_EQ(project().tracks[0].sourceEnd, 4) << "no further than the recording";
    // The offset is limited to one day, 86,400 s.
    typeInto(QStringLiteral("stem.offset.") + key + QStringLiteral(".field"), QStringLiteral("100000"));
    EXPECT_DOUBLE_EQ(project().tracks[0].offset, 86400);
    typeInto(QStringLiteral("stem.offset.") + key + QStringLiteral(".field"), QStringLiteral("1.5"));
    EXPECT_DOUBLE_EQ(project().tracks[0].offset, 1.5);
    // Row 4 of the track's role picker is the custom role.
    choose(QStringLiteral("stem.role.") + key, 4);
    EXPECT_EQ(project().tracks[0].role, ZaveStemRole::custom);
    shootEveryTheme(QStringLiteral("stem-track-editor"));

    press(QStringLiteral("stem.detach.") + key);
    press(QStringLiteral("stem.detachConfirm.") + key);
    // Detaching the last track leaves the project without any, so the key and index 0 must not be
    // used after this.
    waitFor([&] { return project().tracks.empty(); });
    scene->settle();
    EXPECT_TRUE(tryItem(QStringLiteral("audio.project.addAudio"))) << "the last track gone, Add a track is open";
}

// Goes through the life of a practice range: made by typing, saved, split, selected, cleared and
// dropped on a change of mode. The expected names and times follow from the order of these steps.
TEST_F(StemEditors, PracticeRangeRegionsModeAndRemoval) {
    addVocals();
    openGroup(QStringLiteral("audio.project.range"));
    // With no range set, the end field shows the end of the project. The expected text is built
    // with the same locale and three decimals, so the test does not depend on the decimal sign of
    // the machine.
    EXPECT_EQ(item(QStringLiteral("audio.project.end.field"))->property("text").toString(),
              QLocale().toString(4.0, 'f', 3));

    // Typing a start alone is enough to make a range. Its end is taken from the project, so it
    // runs from 1 s to 4 s.
    typeInto(QStringLiteral("audio.project.start.field"), QStringLiteral("1"));
    ASSERT_TRUE(project().region);
    EXPECT_EQ(project().region->name, QStringLiteral("Selection"));
    EXPECT_DOUBLE_EQ(project().region->start, 1);
    EXPECT_DOUBLE_EQ(project().region->end, 4);
    // A range is at least 0.1 s long, so with its start at 1 s an end of 1.05 becomes 1.1.
    typeInto(QStringLiteral("audio.project.end.field"), QStringLiteral("1.05"));
    EXPECT_DOUBLE_EQ(project().region->end, 1.1);

    typeInto(QStringLiteral("audio.project.end.field"), QStringLiteral("3"));
    // The range is now 1 s to 3 s. Saving stores it as Region 1, and the split adds its halves, 1
    // to 2 and 2 to 3, as two more regions. Their numbers carry on from the regions already there,
    // hence Slice 2 and Slice 3.
    press(QStringLiteral("audio.project.saveRegion"));
    press(QStringLiteral("audio.project.split"));
    ASSERT_EQ(project().regions.size(), 3u);
    EXPECT_EQ(project().regions[0].name, QStringLiteral("Region 1"));
    EXPECT_EQ(project().regions[1].name, QStringLiteral("Slice 2"));
    EXPECT_DOUBLE_EQ(project().regions[1].end, 2);
    EXPECT_EQ(project().regions[2].name, QStringLiteral("Slice 3"));
    EXPECT_DOUBLE_EQ(project().region->start, 1) << "the range itself stays";

    press(QStringLiteral("audio.region.select.") + common::uuids::upper(project().regions[2].id));
    // Selecting makes the saved region itself the practice range, where typing makes one named
    // Selection.
    EXPECT_EQ(project().region, project().regions[2]);
    press(QStringLiteral("audio.project.mode.stems"));
    EXPECT_EQ(project().mode, ZaveStemProject::Mode::stems);
    EXPECT_FALSE(project().region) << "pressing the mode already chosen still clears the range";
    // A range is selected again first, so that the next press has something to clear.
    press(QStringLiteral("audio.region.select.") + common::uuids::upper(project().regions[1].id));
    EXPECT_EQ(project().region, project().regions[1]);
    press(QStringLiteral("audio.project.all"));
    EXPECT_FALSE(project().region);

    press(QStringLiteral("audio.project.loop"));
    EXPECT_TRUE(project().loop);
    EXPECT_EQ(text(QStringLiteral("audio.project.loop")), QStringLiteral("Loop on"));

    press(QStringLiteral("audio.project.mode.original"));
    EXPECT_EQ(project().mode, ZaveStemProject::Mode::original);
    EXPECT_TRUE(tryItem(QStringLiteral("audio.project.original")));
    // In this mode the editor shows the original recording in place of the track cards.
    EXPECT_FALSE(tryItem(QStringLiteral("stem.mute.") + trackKey(0)));
    choose(QStringLiteral("audio.project.original"), 1);
    EXPECT_EQ(project().originalID, song.id);
    EXPECT_TRUE(tryItem(QStringLiteral("audio.project.waveform")));

    press(QStringLiteral("audio.project.remove"));
    press(QStringLiteral("audio.project.removeConfirm"));
    EXPECT_TRUE(project().removedAt);
}

// Another original recording is another time line, so a range set on the first one goes.
TEST_F(StemEditors, ChoosingAnotherOriginalClearsThePracticeRange) {
    press(QStringLiteral("audio.project.mode.original"));
    choose(QStringLiteral("audio.project.original"), 1);
    ASSERT_EQ(project().originalID, song.id);
    openGroup(QStringLiteral("audio.project.range"));
    typeInto(QStringLiteral("audio.project.start.field"), QStringLiteral("1"));
    ASSERT_TRUE(project().region);

    // Row 2 is bass.wav. It is also four seconds long, so the range of 1 s to 4 s would still fit;
    // it is cleared because the recording changed, not because it ran past the end.
    choose(QStringLiteral("audio.project.original"), 2);
    EXPECT_EQ(project().originalID, second.id);
    EXPECT_FALSE(project().region) << "the range of the first recording does not carry over";
}

// A saved region that no longer fits the project cannot be selected; one ending at its end can.
TEST_F(StemEditors, ASavedRegionPastTheProjectsEndCannotBeSelected) {
    addVocals();
    openGroup(QStringLiteral("audio.project.range"));
    press(QStringLiteral("audio.project.saveRegion")); // 0 to 4 s
    typeInto(QStringLiteral("audio.project.start.field"), QStringLiteral("1"));
    typeInto(QStringLiteral("audio.project.end.field"), QStringLiteral("2"));
    press(QStringLiteral("audio.project.saveRegion")); // 1 to 2 s
    ASSERT_EQ(project().regions.size(), 2u);
    // Cuts the only track to two seconds, and with it the project. The first region ends at 4 s
    // and no longer fits, while the second ends at 2 s, exactly at the new end.
    session->editAudioProject(project().id, false, [](ZaveStemProject& p) { p.tracks[0].sourceEnd = 2; });
    settle();
    scene->settle();
    ASSERT_DOUBLE_EQ(project().duration(session->audioLibrary().items), 2);
    EXPECT_FALSE(enabled(QStringLiteral("audio.region.select.") + common::uuids::upper(project().regions[0].id)));
    const QString fits = QStringLiteral("audio.region.select.") + common::uuids::upper(project().regions[1].id);
    EXPECT_TRUE(enabled(fits)) << "a region ending at the project's end still fits";
}

// A project of a tenth of a second plays and has a practice range; anything shorter neither.
TEST_F(StemEditors, PlayAndThePracticeRangeNeedATenthOfASecond) {
    addVocals();
    const struct {
        double length;
        bool playable;
    } rows[] = {{0.1, true}, {0.09, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.length);
        // The only track starts at 0 with no offset, so the end of its source is also the length
        // of the project.
        session->editAudioProject(project().id, false, [&](ZaveStemProject& p) { p.tracks[0].sourceEnd = row.length; });
        settle();
        scene->settle();
        ASSERT_DOUBLE_EQ(project().duration(session->audioLibrary().items), row.length);
        EXPECT_EQ(enabled(QStringLiteral("audio.project.play")), row.playable);
        // The range group is missing altogether when the project is too short, whereas Play stays
        // in view and is disabled.
        EXPECT_EQ(tryItem(QStringLiteral("audio.project.range")) != nullptr, row.playable);
    }
}

// Types names without Return and checks that each stroke has reached the project, spaces included.
// It also checks that a name goes to its own field and nowhere else.
TEST_F(StemEditors, TheTitleAndARegionNameChangeOnlyThemselvesAsTyped) {
    addVocals();
    // No Return is sent, so the text can only have been stored while it was typed.
    typeInto(QStringLiteral("audio.project.title"), QStringLiteral(" Verse mix "), false);
    EXPECT_EQ(project().title, QStringLiteral(" Verse mix ")) << "stored as typed";

    openGroup(QStringLiteral("audio.project.range"));
    // Saving the same range twice gives two separate regions. They share their times, so only the
    // id in the objectName tells which one is renamed.
    press(QStringLiteral("audio.project.saveRegion"));
    press(QStringLiteral("audio.project.saveRegion"));
    ASSERT_EQ(project().regions.size(), 2u);
    typeInto(QStringLiteral("audio.region.name.") + common::uuids::upper(project().regions[1].id),
             QStringLiteral("Chorus "), false);
    EXPECT_EQ(project().regions[1].name, QStringLiteral("Chorus "));
    EXPECT_EQ(project().regions[0].name, QStringLiteral("Region 1")) << "the other region keeps its name";
    EXPECT_EQ(project().title, QStringLiteral(" Verse mix "));
    EXPECT_FALSE(project().region) << "naming a saved region leaves the practice range alone";
}

// A time typed past its limit shows what was kept, also when it was kept already (the
// project then does not change, and nothing else tells the field).
TEST_F(StemEditors, ATimeTypedPastItsLimitShowsWhatIsKept) {
    const QString key = addVocals();
    openGroup(QStringLiteral("stem.settings.") + key);
    openGroup(QStringLiteral("audio.project.range"));
    const auto shown = [&](const QString& field) { return item(field)->property("text").toString(); };
    const auto seconds = [](double v) { return QLocale().toString(v, 'f', 3); };
    // Each case has a field, a value past its limit, a way to read what the project keeps, and the
    // limit itself. The order matters: an offset of 86,400 s would end the four-second track at
    // 86,404 s, and an end of 9 s would then be within the project.
    const struct {
        QString field;
        const char* typed;
        // The value is read when called, so it reflects the edit just made. For the range fields
        // -1 means that no range exists, which is unlike any of the limits.
        std::function<double()> kept;
        double limit;
    } cases[] = {
        // The range before the offset, which lengthens the project.
        {QStringLiteral("audio.project.end.field"), "9", [&] { return project().region ? project().region->end : -1; }, 4},
        {QStringLiteral("audio.project.start.field"), "-1", [&] { return project().region ? project().region->start : -1; }, 0},
        {QStringLiteral("stem.sourceEnd.") + key + QStringLiteral(".field"), "9", [&] { return project().tracks[0].sourceEnd; }, 4},
        {QStringLiteral("stem.sourceStart.") + key + QStringLiteral(".field"), "-1", [&] { return project().tracks[0].sourceStart; }, 0},
        {QStringLiteral("stem.offset.") + key + QStringLiteral(".field"), "100000", [&] { return project().tracks[0].offset; }, 86400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        // The first time changes the project to its limit. The second time the limit is already
        // stored, so the project stays as it is and the field has to put its own text right.
        for (int time = 0; time < 2; ++time) {
            typeInto(c.field, QString::fromUtf8(c.typed));
            EXPECT_DOUBLE_EQ(c.kept(), c.limit) << "typed " << time + 1 << " times";
            EXPECT_EQ(shown(c.field), seconds(c.limit)) << "typed " << time + 1 << " times";
        }
    }
}

// A full edit made from a track editor clears the project's practice range; mute and solo are
// mix edits and keep it.
TEST_F(StemEditors, TrackEditsThatReshapeTheProjectClearThePracticeRange) {
    const QString key = addVocals();
    openGroup(QStringLiteral("stem.settings.") + key);
    // Gives names such as "stem.offset." with the key and ".field" added. The name is filled in
    // before the key is appended, so arg only sees the fixed pattern.
    const auto field = [&](const char* name) { return QStringLiteral("stem.%1.").arg(QLatin1String(name)) + key + QStringLiteral(".field"); };
    // Each edit has a value that differs from the current one, for example role row 2, bass, on a
    // vocals track. The rows run in order on one project, so what an earlier row changed stays
    // changed.
    const struct {
        const char* edit;
        bool clears;
        std::function<void()> make;
    } rows[] = {
        {"mute", false, [&] { press(QStringLiteral("stem.mute.") + key); }},
        {"solo", false, [&] { press(QStringLiteral("stem.solo.") + key); }},
        {"rename", true, [&] { typeInto(QStringLiteral("stem.rename.") + key, QStringLiteral("Lead")); }},
        {"role", true, [&] { choose(QStringLiteral("stem.role.") + key, 2); }},
        {"source start", true, [&] { typeInto(field("sourceStart"), QStringLiteral("0.5")); }},
        {"source end", true, [&] { typeInto(field("sourceEnd"), QStringLiteral("3.5")); }},
        {"offset", true, [&] { typeInto(field("offset"), QStringLiteral("0.25")); }},
        // Last: the track goes.
        {"detach", true, [&] {
             press(QStringLiteral("stem.detach.") + key);
             press(QStringLiteral("stem.detachConfirm.") + key);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.edit);
        // The range is put back before each row, since a row that clears it would leave the next
        // one nothing to clear or keep.
        session->editAudioProject(project().id, false, [](ZaveStemProject& p) {
            p.region = ZaveAudioRegion{QUuid::createUuid(), QStringLiteral("Selection"), 1, 2, std::nullopt};
        });
        settle();
        scene->settle();
        ASSERT_TRUE(project().region);
        // A copy is needed here. A reference would follow the session, and the project would be
        // compared with itself.
        const ZaveStemProject before = project();
        row.make();
        // Without this check mute and solo would pass even if the press did nothing, because the
        // range would be kept in that case too.
        ASSERT_NE(project(), before) << "the edit was made";
        EXPECT_EQ(project().region.has_value(), !row.clears);
    }
}

// Audition waits for the microphone and the recorder; "Stop audition" never does.
TEST_F(StemEditors, AuditionWaitsForTheMicrophoneButItsStopNever) {
    const QString key = addVocals();
    const QString audition = QStringLiteral("stem.audition.") + key;
    const auto value = [&] {
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(item(audition));
        return access ? access->text(QAccessible::Value) : QString();
    };
    // The session's core is copied, changed and set again as a whole, so the rest of its state is
    // kept.
    const auto holdMicrophone = [&](bool held) {
        VTSessionCore core = session->core();
        core.microphoneActive = held;
        session->setCore(core);
        scene->settle();
    };
    // Writing the recorder's state tells nobody, so the signal is sent by hand to make the session
    // and the screen read it again.
    const auto holdRecorder = [&](bool held) {
        recorder->current = held ? SessionRecorder::State::recording : SessionRecorder::State::idle;
        emit recorder->changed();
        scene->settle();
    };
    EXPECT_EQ(value(), QStringLiteral("Stopped"));
    holdMicrophone(true);
    EXPECT_FALSE(enabled(audition));
    holdMicrophone(false);
    holdRecorder(true);
    EXPECT_FALSE(enabled(audition));
    holdRecorder(false);

    press(audition);
    // The track counts as auditioning as soon as it is pressed, before the player has started, so
    // playback is awaited separately.
    EXPECT_TRUE(session->isAudioTrackAuditioning(project().id, project().tracks[0].id));
    waitFor([&] { return session->stemPlayer()->isPlaying(); });
    scene->settle();
    EXPECT_EQ(value(), QStringLiteral("Playing"));
    // Both holds are put on while the audition plays. Either one would disable a start, so the
    // press below shows that the same button is still usable as a stop.
    holdMicrophone(true);
    holdRecorder(true);
    EXPECT_EQ(text(audition), QStringLiteral("Stop audition"));
    press(audition);
    EXPECT_FALSE(session->isAudioTrackAuditioning(project().id, project().tracks[0].id));
    EXPECT_FALSE(session->stemPlayer()->isPlaying());
    holdRecorder(false);
    holdMicrophone(false);
}

// While an audition is asked for but not yet playing, its value reads "Preparing".
TEST_F(StemEditors, AnAuditionAskedForButNotStartedReadsPreparing) {
    const QString key = addVocals();
    // The request is set by hand and no playback follows it, so the state in between holds still
    // long enough to be read.
    session->setPendingAudioPlayback(ZaveSession::PendingAudioPlayback{project().id, project().tracks[0].id});
    scene->settle();
    ASSERT_TRUE(session->isAudioTrackAuditioning(project().id, project().tracks[0].id));
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(item(QStringLiteral("stem.audition.") + key));
    ASSERT_TRUE(access);
    EXPECT_EQ(access->text(QAccessible::Value), QStringLiteral("Preparing"));
    // Taken back by the test itself, as no playback was started that could end the request.
    session->setPendingAudioPlayback(std::nullopt);
}

// "Play audio" waits for the microphone, the recorder and a playback being prepared.
TEST_F(StemEditors, PlayWaitsForTheMicrophoneTheRecorderAndAPlaybackBeingPrepared) {
    addVocals();
    const QString play = QStringLiteral("audio.project.play");
    // Each hold can be put on and lifted. Seeing the button enabled again after each row shows
    // that this hold had disabled it and that nothing is carried into the next row.
    const struct {
        const char* holder;
        std::function<void(bool)> hold;
    } rows[] = {
        {"microphone", [&](bool held) {
             VTSessionCore core = session->core();
             core.microphoneActive = held;
             session->setCore(core);
         }},
        {"recorder", [&](bool held) {
             recorder->current = held ? SessionRecorder::State::recording : SessionRecorder::State::idle;
             emit recorder->changed();
         }},
        {"pending playback", [&](bool held) {
             // The pending playback names a project that is not in the library, so Play waits for
             // any playback being prepared and not just for one of its own project.
             session->setPendingAudioPlayback(held ? std::optional(ZaveSession::PendingAudioPlayback{QUuid::createUuid(), std::nullopt})
                                                   : std::nullopt);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.holder);
        row.hold(true);
        scene->settle();
        EXPECT_FALSE(enabled(play));
        row.hold(false);
        scene->settle();
        EXPECT_TRUE(enabled(play));
    }
    press(play);
    waitFor([&] { return session->stemPlayer()->isPlaying(); });
    EXPECT_TRUE(session->stemPlayer()->isPlaying());
}

// While the project plays, the master level is a mix edit that plays on; the loop, the title
// and the mode are full edits that stop it (the mode also clears the practice range).
TEST_F(StemEditors, OnlyTheMasterLevelLeavesAPlayingProjectPlaying) {
    addVocals();
    // Pairs each edit with whether it stops the player. All of them are made through the editor's
    // controls, as the control decides which kind of edit it asks for.
    const struct {
        const char* edit;
        bool stops;
        std::function<void()> make;
    } rows[] = {
        {"master level", false, [&] {
             QQuickItem* master = item(QStringLiteral("audio.project.master"));
             testsupport::scrollIntoView(master);
             scene->settle();
             master->forceActiveFocus();
             QTest::keyClick(&scene->window(), Qt::Key_Left);
             scene->settle();
         }},
        {"loop", true, [&] { press(QStringLiteral("audio.project.loop")); }},
        {"title", true, [&] { typeInto(QStringLiteral("audio.project.title"), QStringLiteral("Take two"), false); }},
        {"mode", true, [&] { press(QStringLiteral("audio.project.mode.original")); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.edit);
        // Both the range and the playback are set up anew for each row, because the edit of the
        // row before may have ended either.
        session->editAudioProject(project().id, false, [](ZaveStemProject& p) {
            p.region = ZaveAudioRegion{QUuid::createUuid(), QStringLiteral("Selection"), 1, 3, std::nullopt};
        });
        settle();
        scene->settle();
        press(QStringLiteral("audio.project.play"));
        waitFor([&] { return session->stemPlayer()->isPlaying(); });
        ASSERT_TRUE(session->stemPlayer()->isPlaying());
        // Taken after playback has begun, so that the difference checked below comes from the edit
        // alone.
        const ZaveStemProject before = project();
        row.make();
        settle();
        ASSERT_NE(project(), before) << "the edit was made";
        EXPECT_EQ(session->stemPlayer()->isPlaying(), !row.stops);
        if (QLatin1String(row.edit) == QLatin1String("mode"))
            EXPECT_FALSE(project().region) << "a mode button clears the practice range";
        // The master level leaves the player running. Stopping it here makes each row start its
        // own playback, not find one already going.
        session->stopAudioPreview();
        settle();
        scene->settle();
    }
}

// "Split in two" takes a range of 0.2 s, not less; "Add prepared track" stops at 16 tracks.
TEST_F(StemEditors, SplitAndAddStopAtTheirLimits) {
    addVocals();
    openGroup(QStringLiteral("audio.project.range"));
    // 0.45 - 0.25 is 0.2 exactly in binary.
    for (const auto& [end, splits] : {std::pair{0.45, true}, std::pair{0.44, false}}) {
        // From 0.25 s, an end of 0.45 s gives the 0.2 s that is allowed, and 0.44 s gives 0.19 s,
        // which is too short.
        session->editAudioProject(project().id, false, [end](ZaveStemProject& p) {
            p.region = ZaveAudioRegion{QUuid::createUuid(), QStringLiteral("Selection"), 0.25, end, std::nullopt};
        });
        settle();
        scene->settle();
        EXPECT_EQ(enabled(QStringLiteral("audio.project.split")), splits) << end;
    }

    // Fourteen tracks join the vocals track, which makes 15. They are added through the session,
    // so that only the 16th goes through the button under test.
    for (int i = 1; i < 15; ++i)
        session->addAudioTrack(project().id, second.id, ZaveStemRole::bass);
    settle();
    scene->settle();
    ASSERT_EQ(project().tracks.size(), 15u);
    openGroup(QStringLiteral("audio.project.addGroup"));
    choose(QStringLiteral("audio.project.addAudio"), 1);
    press(QStringLiteral("audio.project.addTrack"));
    ASSERT_EQ(project().tracks.size(), 16u) << "the 16th is added";
    // The group may have closed after the track was added. It is opened only when its button is
    // missing, since a click on an open group could close it.
    if (!tryItem(QStringLiteral("audio.project.addTrack")))
        openGroup(QStringLiteral("audio.project.addGroup"));
    // With audio chosen, the number of tracks is the only thing left that can disable the button.
    choose(QStringLiteral("audio.project.addAudio"), 1);
    EXPECT_FALSE(enabled(QStringLiteral("audio.project.addTrack"))) << "no 17th";
}

// Moved to another project, the editor's own choices start afresh: no audio chosen to add.
TEST_F(StemEditors, AnotherProjectStartsWithNoAudioChosen) {
    choose(QStringLiteral("audio.project.addAudio"), 1);
    choose(QStringLiteral("audio.project.addRole"), 2);
    // The choices are shown to count here, so that finding them gone in the other project means
    // something.
    ASSERT_TRUE(enabled(QStringLiteral("audio.project.addTrack")));
    const QUuid first = project().id;
    session->newAudioProject(std::nullopt);
    settle();
    // The new project is found by its id, so the test does not rely on where the library puts it.
    QUuid other;
    for (const ZaveStemProject& p : session->audioLibrary().projects)
        if (p.id != first)
            other = p.id;
    ASSERT_FALSE(other.isNull());
    // The same editor stays in the scene and only its projectID changes. Choices held in the
    // editor would therefore carry over unless it resets them.
    scene->root()->setProperty("projectID", common::uuids::upper(other));
    scene->settle();
    EXPECT_EQ(item(QStringLiteral("audio.project.addAudio"))->property("currentText").toString(), QStringLiteral("Choose audio"));
    EXPECT_EQ(item(QStringLiteral("audio.project.addRole"))->property("currentText").toString(), QStringLiteral("Vocals"));
    EXPECT_FALSE(enabled(QStringLiteral("audio.project.addTrack")));
}

// Walks the focus through the editor with Tab and collects the names it reaches. Both groups are
// opened first, as the controls inside a closed group cannot take the focus.
TEST_F(StemEditors, EveryControlIsReachableByTabAndShowsItsFocus) {
    const QString key = addVocals();
    openGroup(QStringLiteral("stem.settings.") + key);
    openGroup(QStringLiteral("audio.project.range"));
    const QStringList reached = testsupport::tabCycle(*scene, 120);
    for (const QString& control :
         {QStringLiteral("audio.project.title"), QStringLiteral("audio.project.mode.original"),
          QStringLiteral("audio.project.mode.stems"), QStringLiteral("audio.project.play"),
          QStringLiteral("audio.project.loop"), QStringLiteral("audio.project.master"),
          QStringLiteral("audio.project.start.field"), QStringLiteral("audio.project.start.slider"),
          QStringLiteral("audio.project.end.field"), QStringLiteral("audio.project.saveRegion"),
          QStringLiteral("stem.audition.") + key, QStringLiteral("stem.mute.") + key, QStringLiteral("stem.solo.") + key,
          QStringLiteral("stem.rename.") + key, QStringLiteral("stem.role.") + key,
          QStringLiteral("stem.sourceStart.") + key + QStringLiteral(".field"), QStringLiteral("stem.offset.") + key + QStringLiteral(".field"),
          QStringLiteral("stem.detach.") + key, QStringLiteral("stem.level.") + key, QStringLiteral("audio.project.remove")})
        EXPECT_TRUE(reached.contains(control)) << control.toStdString() << " in " << reached.join(QStringLiteral(", ")).toStdString();
    // A name with this prefix marks an item that took the focus without showing it. All items
    // reached are checked, also those not listed above.
    for (const QString& control : reached)
        EXPECT_FALSE(control.startsWith(QStringLiteral("no ring: "))) << control.toStdString();
}

} // namespace

// Every key of the playback row keeps its label on one line in every theme at both sizes,
// through a change of its text (Loop off to Loop on and back).
TEST_F(StemEditors, PlaybackKeysKeepTheirLabelsOnOneLine) {
    addVocals();
    styletest::inEveryLook(*scene, [&](ZaveConsoleTheme theme, ZaveTextSize size) {
        // Three passes see both texts of the loop key and the change back. Each pass ends with a
        // press, so the loop is flipped an odd number of times per look: the first look measures
        // off, on, off and the second on, off, on.
        for (int toggle = 0; toggle < 3; ++toggle) {
            for (const char* name : {"audio.project.play", "audio.project.stop", "audio.project.loop"}) {
                QQuickItem* key = item(QString::fromLatin1(name));
                ASSERT_NE(key, nullptr) << name;
                // The label is looked for inside the key, as the three keys use the same
                // objectName for it.
                QQuickItem* label = scene->find(QStringLiteral("label"), key);
                ASSERT_NE(label, nullptr) << name;
                // A label that is too wide would wrap to a second line. The message gives the
                // label's width beside the width it needs on one line, which shows how much room
                // is lacking.
                EXPECT_EQ(label->property("lineCount").toInt(), 1)
                    << name << " \"" << key->property("text").toString().toStdString() << "\" in "
                    << styletest::themeName(theme) << (size == zavetextsize::standard ? "" : " largest")
                    << ": label " << label->width() << " wide (" << label->implicitWidth() << " on one line), key "
                    << key->width() << " of " << key->implicitWidth();
            }
            press(QStringLiteral("audio.project.loop"));
        }
    });
}
