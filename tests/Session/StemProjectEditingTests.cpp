// Stem projects through the session: the one validated edit path (mix edits keep a playback
// going and reach it, other edits stop it first, refused edits say why), new projects and
// tracks, and playing or auditioning through the app's stem player, where the newest request
// wins.

#include "SessionFixture.h"

#include "Audio/StemTestSupport.h"
#include "AudioLibrary/EncodedAudio.h"
#include "Veltrane/Audio/ZaveStemPlayer.h"
#include "Veltrane/Platform/AudioSession.h"

#include <QDir>

#include <cmath>
#include <numbers>

using namespace sessiontest;

namespace {

// Runs project edits and playback requests through the session, and checks the outcome in three
// places: the library for what was kept, the player for what sounds, and the import message for
// what was refused.
class StemProjects : public SessionTest {
protected:
    // The output the session plays through; a fixture that listens to it gives its own.
    virtual platform::AudioSession& output() { return audioSession; }
    // The virtual `output()` is called here and not in a constructor, so a derived fixture's
    // override is in force and its members already exist.
    void SetUp() override {
        SessionEngines engines;
        engines.audioSession = &output();
        start(std::move(engines));
        testsupport::await(session->loadSavedMusic());
        settle();
        player = session->stemPlayer()->player();
        ASSERT_NE(player, nullptr);
    }
    // Runs before any member is destroyed, so the session is gone before either this fixture's
    // output or one that a derived fixture supplies.
    void TearDown() override { session.reset(); }

    // Writes a mono 330 Hz tone and imports it as a user's file would be; 2 seconds make 88200
    // frames at 44100 Hz. The item returned is a copy of the library's last one, taken after the
    // import has finished, so later edits to the library do not show in it.
    ZaveAudioItem importTone(const QString& name, double seconds = 2) {
        const long frames = long(seconds * 44100);
        std::vector<float> x(static_cast<size_t>(frames));
        for (long j = 0; j < frames; ++j)
            x[size_t(j)] = float(0.2 * std::sin(2 * std::numbers::pi * 330 * double(j) / 44100));
        const QString picked = writeOutside(name, encodedaudio::floatWav(1, 44100, frames, x));
        session->importAudio({picked});
        waitFor([&] { return !session->isImportingAudio(); });
        settle();
        return session->audioLibrary().items.back();
    }
    // A new stems project holding one track of each item.
    QUuid projectWith(const std::vector<ZaveAudioItem>& items) {
        // A new project becomes the selected one, which is how its id is found. Calling this
        // helper therefore also changes the selection.
        session->newAudioProject(std::nullopt);
        const QUuid id = *session->audioLibrary().selectedProjectID;
        for (const ZaveAudioItem& item : items)
            session->addAudioTrack(id, item.id, ZaveStemRole::drums);
        return id;
    }
    // The result refers into the library, so a test that compares across an edit copies it first.
    // An unknown id fails the test but still returns a valid reference, because the empty project
    // is static.
    const ZaveStemProject& project(const QUuid& id) const {
        for (const ZaveStemProject& p : session->audioLibrary().projects)
            if (p.id == id)
                return p;
        static const ZaveStemProject none;
        ADD_FAILURE() << "no project";
        return none;
    }
    // Awaiting ends the request itself; settling then lets the events it queued run before the
    // player is examined.
    void playAndWait(const QUuid& id, std::optional<QUuid> audition = std::nullopt) {
        testsupport::await(session->playAudioProject(id, audition));
        settle();
    }
    QString message() const { return session->audioImportMessage().value_or(QString()); }

    platform::AudioSession audioSession{std::make_unique<platform::NullAudioBackend>(48000, clock), clock};
    ZaveStemPlayer* player = nullptr;
};

TEST_F(StemProjects, NewProjectsAndTracks) {
    session->newAudioProject(std::nullopt);
    ASSERT_EQ(session->audioLibrary().projects.size(), 1u);
    // A copy, because the library's project list grows further down while `empty.id` is still
    // needed.
    const ZaveStemProject empty = session->audioLibrary().projects[0];
    EXPECT_EQ(empty.title, QStringLiteral("Prepared stems"));
    EXPECT_EQ(empty.mode, ZaveStemProject::Mode::stems);
    EXPECT_FALSE(empty.originalID);
    EXPECT_DOUBLE_EQ(empty.masterLevel, 0.8);
    EXPECT_EQ(session->selectedAudioProject(), empty);
    EXPECT_EQ(session->presentedTool(), ZaveTool::audioWorkspace);

    const ZaveAudioItem tone = importTone(QStringLiteral("tone.wav"));
    session->newAudioProject(tone.id);
    const ZaveStemProject original = *session->selectedAudioProject();
    EXPECT_EQ(original.title, QStringLiteral("tone.wav"));
    EXPECT_EQ(original.mode, ZaveStemProject::Mode::original);
    EXPECT_EQ(original.originalID, tone.id);

    session->addAudioTrack(empty.id, tone.id, ZaveStemRole::bass);
    // A reference, read before the next edit changes the project.
    const ZaveStemProject& withTrack = project(empty.id);
    ASSERT_EQ(withTrack.tracks.size(), 1u);
    EXPECT_EQ(withTrack.tracks[0].name, QStringLiteral("tone.wav"));
    EXPECT_EQ(withTrack.tracks[0].role, ZaveStemRole::bass);
    // The new track spans the whole recording: 88200 frames at 44100 Hz are 2 seconds.
    EXPECT_DOUBLE_EQ(withTrack.tracks[0].sourceEnd, 2.0);
    EXPECT_DOUBLE_EQ(withTrack.tracks[0].level, 0.8);

    // A practice range only fits a project that has length, so it is set once a track is in.
    session->editAudioProject(empty.id, false, [](ZaveStemProject& p) {
        p.region = ZaveAudioRegion{QUuid::createUuid(), QStringLiteral("Selection"), 0, 0.5, std::nullopt};
    });
    ASSERT_TRUE(project(empty.id).region);
    session->addAudioTrack(empty.id, tone.id, ZaveStemRole::drums);
    EXPECT_EQ(project(empty.id).tracks.size(), 2u);
    EXPECT_FALSE(project(empty.id).region) << "a new track reshapes the project, so its range goes";

    // Two tracks are in already, so 14 more reach the limit of 16 exactly.
    for (int i = 0; i < 14; ++i)
        session->addAudioTrack(empty.id, tone.id, ZaveStemRole::other);
    ASSERT_EQ(project(empty.id).tracks.size(), 16u);
    const QString before = message();
    session->addAudioTrack(empty.id, tone.id, ZaveStemRole::other);
    EXPECT_EQ(project(empty.id).tracks.size(), 16u);
    EXPECT_EQ(message(), before) << "a 17th track is simply not added: no refusal is reported";

    // An item without audio facts is no original: the project is made as if none was named.
    ZaveAudioItem broken = importTone(QStringLiteral("broken.wav"));
    session->editAudioItem(broken.id, [](ZaveAudioItem& item) { item.info.reset(); });
    ASSERT_FALSE(session->audioLibrary().items.back().info);
    session->newAudioProject(broken.id);
    const ZaveStemProject unnamed = *session->selectedAudioProject();
    EXPECT_EQ(unnamed.title, QStringLiteral("Prepared stems"));
    EXPECT_EQ(unnamed.mode, ZaveStemProject::Mode::stems);
    EXPECT_FALSE(unnamed.originalID);
    const QString said = message();
    session->addAudioTrack(unnamed.id, broken.id, ZaveStemRole::vocals);
    EXPECT_TRUE(project(unnamed.id).tracks.empty());
    EXPECT_EQ(message(), said) << "an uninspected item is not offered as a track, and nothing is refused";

    // The tone still has its audio facts, so being removed is what keeps it from becoming a track
    // of the new, empty project.
    session->editAudioItem(tone.id, [&](ZaveAudioItem& item) { item.removedAt = clock.now(); });
    const QUuid third = projectWith({});
    session->addAudioTrack(third, tone.id, ZaveStemRole::vocals);
    EXPECT_TRUE(project(third).tracks.empty());
}

TEST_F(StemProjects, RefusedAndUnchangedEditsChangeNothing) {
    const ZaveAudioItem tone = importTone(QStringLiteral("tone.wav"));
    const QUuid id = projectWith({tone});
    // Lets the saves from the setup finish, so that the bytes read below are not changed by a
    // write still on its way.
    finishSaving();
    const ZaveStemProject before = project(id);

    // Being a mix edit does not exempt this from validation: 1.5 is refused, and so is the track
    // level of -0.1 below.
    session->editAudioProject(id, true, [](ZaveStemProject& p) { p.masterLevel = 1.5; });
    EXPECT_EQ(message(), QStringLiteral("Saved music could not be read: Invalid audio project references. Your files have not been changed."));
    session->editAudioProject(id, true, [](ZaveStemProject& p) { p.tracks[0].level = -0.1; });
    // The tone lasts 2 seconds, so a track ending at 2.5 would run past its recording. The
    // comparison that follows covers all three refused edits together.
    session->editAudioProject(id, false, [](ZaveStemProject& p) { p.tracks[0].sourceEnd = 2.5; });
    EXPECT_EQ(project(id), before);

    const QByteArray saved = savedBytes();
    // The edited project equals the old one, so the file must hold the same bytes even after
    // saving has been given time to finish.
    session->editAudioProject(id, false, [](ZaveStemProject& p) { p.title = p.title; });
    finishSaving();
    EXPECT_EQ(savedBytes(), saved);

    // A removed project can be restored, though it is removed.
    session->editAudioProject(id, false, [&](ZaveStemProject& p) { p.removedAt = clock.now(); });
    // A removed project is no longer offered as the selected one, yet the edit path still finds it
    // by id, which is what lets the next edit restore it.
    EXPECT_EQ(session->selectedAudioProject(), std::nullopt);
    session->editAudioProject(id, false, [](ZaveStemProject& p) { p.removedAt.reset(); });
    EXPECT_FALSE(project(id).removedAt);
    session->editAudioProject(QUuid::createUuid(), false, [](ZaveStemProject& p) { p.title = "x"; });
}

TEST_F(StemProjects, MixEditsKeepPlayingAndOtherEditsStop) {
    const ZaveAudioItem a = importTone(QStringLiteral("a.wav"));
    const ZaveAudioItem b = importTone(QStringLiteral("b.wav"));
    const QUuid id = projectWith({a, b});
    playAndWait(id);
    ASSERT_TRUE(player->isPlaying());
    EXPECT_EQ(player->projectID(), id);
    EXPECT_TRUE(session->isAudioProjectActive(id));
    EXPECT_FALSE(session->pendingAudioPlayback());

    const quint64 unchanged = session->audioPlayRequest();
    // Flipping twice ends where it began. The edit is passed as a non-mix one, which would stop
    // the player if the result differed, so the outcome is compared and not the fact that the
    // function wrote to the project.
    session->editAudioProject(id, false, [](ZaveStemProject& p) { p.loop = !p.loop; p.loop = !p.loop; });
    EXPECT_TRUE(player->isPlaying()) << "an edit that changes nothing stops nothing";
    EXPECT_EQ(session->audioPlayRequest(), unchanged);

    session->editAudioProject(id, true, [](ZaveStemProject& p) { p.masterLevel = 0.3; });
    // Both edits pass `true`, marking them as mix edits; the player goes on through a level change
    // and a muted track alike.
    session->editAudioProject(id, true, [](ZaveStemProject& p) { p.tracks[1].muted = true; });
    EXPECT_TRUE(player->isPlaying());
    EXPECT_DOUBLE_EQ(project(id).masterLevel, 0.3);

    const quint64 request = session->audioPlayRequest();
    session->editAudioProject(id, false, [](ZaveStemProject& p) { p.title = QStringLiteral("Renamed"); });
    EXPECT_FALSE(player->isPlaying());
    // The stop also raises the request number, whereas the edit without effect above left it as it
    // was.
    EXPECT_GT(session->audioPlayRequest(), request);
    EXPECT_FALSE(session->isAudioProjectActive(id));

    // Editing another project leaves this one playing.
    playAndWait(id);
    // Creating this project selects it as well, and neither that nor the non-mix edit after it may
    // disturb the project that is playing.
    const QUuid other = projectWith({a});
    session->editAudioProject(other, false, [](ZaveStemProject& p) { p.loop = true; });
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->projectID(), id);
}

TEST_F(StemProjects, APendingPlaybackIsOvertakenByAnEditOrANewerRequest) {
    const ZaveAudioItem a = importTone(QStringLiteral("a.wav"));
    const QUuid first = projectWith({a});
    const QUuid second = projectWith({a});

    // The request is held and not awaited, so the edit lands while the playback is still pending.
    // The project already counts as active at that point, though nothing sounds yet.
    auto pending = session->playAudioProject(first, std::nullopt);
    EXPECT_TRUE(session->isAudioProjectActive(first));
    session->editAudioProject(first, false, [](ZaveStemProject& p) { p.loop = true; });
    // Checked before anything is awaited: the edit itself clears the pending playback. Awaiting
    // the old request afterwards shows that it does not start the player late.
    EXPECT_FALSE(session->pendingAudioPlayback());
    testsupport::await(std::move(pending));
    settle();
    EXPECT_FALSE(player->isPlaying());

    // Both requests are made before either is awaited. The first is awaited first, so it has its
    // chance to start and must give way to the second.
    auto one = session->playAudioProject(first, std::nullopt);
    auto two = session->playAudioProject(second, std::nullopt);
    testsupport::await(std::move(one));
    testsupport::await(std::move(two));
    settle();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->projectID(), second);

    // A stop while the files are fetched: nothing starts.
    auto three = session->playAudioProject(first, std::nullopt);
    session->stop();
    testsupport::await(std::move(three));
    settle();
    EXPECT_FALSE(player->isPlaying());
}

// An audition plays one track of a project. The session reports it per track, so the neighbouring
// track of the same project must not count as auditioned.
TEST_F(StemProjects, AuditionsToggleAndNeedStemsMode) {
    const ZaveAudioItem a = importTone(QStringLiteral("a.wav"));
    const ZaveAudioItem b = importTone(QStringLiteral("b.wav"));
    const QUuid id = projectWith({a, b});
    const QUuid track = project(id).tracks[1].id;
    playAndWait(id, track);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->auditionID(), track);
    EXPECT_TRUE(session->isAudioTrackAuditioning(id, track));
    EXPECT_FALSE(session->isAudioTrackAuditioning(id, project(id).tracks[0].id));

    playAndWait(id, track); // asked again: off
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(session->isAudioTrackAuditioning(id, track));

    session->newAudioProject(a.id); // original mode
    const QUuid original = *session->audioLibrary().selectedProjectID;
    playAndWait(original, track);
    EXPECT_FALSE(player->isPlaying());
    // An id that matches no track plays nothing; it does not fall back to the whole project.
    playAndWait(id, QUuid::createUuid());
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(StemProjects, PlaybackIsRefusedWhileRecordingAndReportsMissingFiles) {
    const ZaveAudioItem a = importTone(QStringLiteral("a.wav"));
    const QUuid id = projectWith({a});
    recorder->current = SessionRecorder::State::recording;
    playAndWait(id);
    EXPECT_FALSE(player->isPlaying());
    // A refused request must leave nothing pending, or the status would go on naming a project as
    // being prepared.
    EXPECT_FALSE(session->pendingAudioPlayback());
    recorder->current = SessionRecorder::State::idle;

    // The track's recording leaves the document: the asset list loses its file.
    std::vector<ZaveAsset> assets;
    // The library item and the project's track stay as they are; with an empty asset list, the
    // track's asset can no longer be resolved to a file. The failure is reported in the message
    // and the pending playback is cleared.
    session->setAssets(assets);
    playAndWait(id);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(message(), QStringLiteral("The original file is missing. Your other music has not been changed."));
    EXPECT_FALSE(session->pendingAudioPlayback());
}

} // namespace

namespace {

// The stem projects fixture over an output that keeps what it played.
class HeardStemProjects : public StemProjects {
protected:
    platform::AudioSession& output() override { return heardSession; }
    // Time moves only when the test advances the clock. Steps of 5 ms, each followed by event
    // processing, let the output and the player take turns as they would live; 0.5 seconds take
    // about 100 steps.
    void run(double seconds) {
        for (double t = 0; t < seconds; t += 0.005) {
            clock.advance(5ms);
            QCoreApplication::processEvents();
        }
    }
    // Declared before the output, whose backend writes into it: members are built in this order
    // and destroyed in reverse, so the buffer outlives its writer.
    stemtest::Heard heard;
    platform::AudioSession heardSession{std::make_unique<stemtest::RecordingBackend>(44100, clock, heard), clock};
};

} // namespace

// A mix edit reaches the playing project at once: the master level is heard without a restart.
TEST_F(HeardStemProjects, TheMasterLevelOfThePlayingProjectIsHeardAtOnce) {
    const ZaveAudioItem tone = importTone(QStringLiteral("tone.wav"), 4);
    const QUuid id = projectWith({tone});
    // Both levels start at 0.8; setting them to 1 beforehand makes the later master level of 0.25
    // the whole expected ratio.
    session->editAudioProject(id, true, [](ZaveStemProject& p) { p.masterLevel = 1; p.tracks[0].level = 1; });
    playAndWait(id);
    ASSERT_TRUE(player->isPlaying());
    run(0.5);
    // Marks where the loud stretch begins, after half a second that keeps the start of playback
    // out of the measurement.
    const std::size_t before = heard.left.size();
    run(0.3);
    const std::vector<float> loud(heard.left.begin() + long(before), heard.left.end());
    session->editAudioProject(id, true, [](ZaveStemProject& p) { p.masterLevel = 0.25; });
    // Leaves out the stretch around the change, where sound from the old level may still be on its
    // way. The four runs add up to 1.3 seconds, well inside the 4-second tone.
    run(0.2);
    const std::size_t after = heard.left.size();
    run(0.3);
    const std::vector<float> quiet(heard.left.begin() + long(after), heard.left.end());
    ASSERT_TRUE(player->isPlaying());
    const double a = stemtest::amplitudeAt(loud, 330, heard.rate);
    // Guards the division below and rules out a pass on silence.
    ASSERT_GT(a, 0.1);
    // Dividing by the loud amplitude cancels any gain common to both stretches. A ratio from 0.22
    // to 0.28 passes; an edit that never reached the player would give about 1.
    EXPECT_NEAR(stemtest::amplitudeAt(quiet, 330, heard.rate) / a, 0.25, 0.03);
}
