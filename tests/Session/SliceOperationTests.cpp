// Slices of a library recording: kept on the item up to 128, made into one stem project per
// slice, into one kit per slice, role and bounds, and played alone or in context; every guard
// that fails does nothing.

#include "SessionFixture.h"

#include "AudioLibrary/EncodedAudio.h"
#include "Veltrane/Audio/ZaveStemPlayer.h"

using namespace sessiontest;

namespace {

// A 40-second mono recording at 8 kHz, imported and inspected.
template <class Base>
class WithRecording : public Base {
protected:
    void importRecording() {
        const long frames = 40 * 8000;
        const QString file = this->writeOutside(
            QStringLiteral("groove.wav"),
            encodedaudio::floatWav(1, 8000, frames, std::vector<float>(size_t(frames), 0.3f)));
        this->session->importAudio({file});
        this->waitFor([&] { return !this->session->isImportingAudio(); });
        this->settle();
        ASSERT_EQ(this->session->audioLibrary().items.size(), 1u);
        ASSERT_TRUE(this->session->audioLibrary().items[0].info);
        audioID = this->session->audioLibrary().items[0].id;
    }
    static ZaveAudioRegion slice(double start, double end, const char* name = "Hit") {
        return {QUuid::createUuid(), QString::fromUtf8(name), start, end, std::nullopt};
    }
    const ZaveAudioItem& item() const { return this->session->audioLibrary().items[0]; }

    QUuid audioID;
};

class Slices : public WithRecording<SessionTest> {
protected:
    void SetUp() override {
        startAndLoad();
        importRecording();
    }
    std::vector<ZaveDrumKit> liveKits() const {
        std::vector<ZaveDrumKit> kits;
        for (const ZaveDrumKit& kit : session->drumKits())
            if (kit.sourceSlice)
                kits.push_back(kit);
        return kits;
    }
};

TEST_F(Slices, KeepingReplacesInPlaceAndStopsAt128) {
    ZaveAudioRegion first = slice(1, 2);
    session->keepAudioSlice(first, audioID);
    first.name = QStringLiteral("Renamed");
    first.end = 3;
    session->keepAudioSlice(first, audioID);
    ASSERT_EQ(item().regions.size(), 1u);
    EXPECT_EQ(item().regions[0], first);

    for (int i = 1; i < 128; ++i)
        session->keepAudioSlice(slice(0.1 * i, 0.1 * i + 0.5), audioID);
    ASSERT_EQ(item().regions.size(), 128u);
    const ZaveAudioRegion extra = slice(5, 6);
    session->keepAudioSlice(extra, audioID);
    session->assignAudioSlice(extra, audioID, ZaveStemRole::drums);
    session->useSliceInRhythm(extra, audioID, QStringLiteral("kick"));
    EXPECT_EQ(item().regions.size(), 128u) << "the 129th is not kept";
    EXPECT_TRUE(session->audioLibrary().projects.empty());
    EXPECT_TRUE(liveKits().empty());

    // One of the 128 can still become a project.
    session->assignAudioSlice(first, audioID, ZaveStemRole::bass);
    EXPECT_EQ(session->audioLibrary().projects.size(), 1u);

    // A slice past the end of the recording is never kept.
    session->keepAudioSlice(slice(39.5, 40.5), audioID);
    EXPECT_EQ(item().regions.size(), 128u);
}

TEST_F(Slices, OneProjectPerSliceOpensTheWorkspace) {
    const ZaveAudioRegion hit = slice(2, 4, "Chorus");
    session->assignAudioSlice(hit, audioID, ZaveStemRole::vocals);
    ASSERT_EQ(session->audioLibrary().projects.size(), 1u);
    const ZaveStemProject project = session->audioLibrary().projects[0];
    EXPECT_EQ(project.title, QStringLiteral("Chorus"));
    EXPECT_EQ(project.sourceRegionID, hit.id);
    EXPECT_EQ(project.sourceAudioID, audioID);
    EXPECT_EQ(project.originalID, audioID);
    EXPECT_DOUBLE_EQ(project.masterLevel, 0.8);
    ASSERT_EQ(project.tracks.size(), 1u);
    EXPECT_EQ(project.tracks[0].role, ZaveStemRole::vocals);
    EXPECT_DOUBLE_EQ(project.tracks[0].sourceStart, 2);
    EXPECT_DOUBLE_EQ(project.tracks[0].sourceEnd, 4);
    EXPECT_DOUBLE_EQ(project.tracks[0].level, 0.8);
    EXPECT_EQ(session->audioLibrary().selectedProjectID, project.id);
    EXPECT_EQ(session->presentedTool(), std::optional<ZaveTool>(ZaveTool::audioWorkspace));
    EXPECT_EQ(item().regions[0].role, ZaveStemRole::vocals);

    // Again with another role: the same project, its track's role unchanged; the slice's changes.
    session->assignAudioSlice(hit, audioID, ZaveStemRole::drums);
    EXPECT_EQ(session->audioLibrary().projects.size(), 1u);
    EXPECT_EQ(session->audioLibrary().projects[0].tracks[0].role, ZaveStemRole::vocals);
    EXPECT_EQ(item().regions[0].role, ZaveStemRole::drums);

    // Once that project is removed, a second one is made.
    ZaveAudioLibrary library = session->audioLibrary();
    library.projects[0].removedAt = clock.now();
    library.selectedProjectID.reset();
    session->setAudioLibrary(library);
    session->assignAudioSlice(hit, audioID, ZaveStemRole::drums);
    EXPECT_EQ(session->audioLibrary().projects.size(), 2u);
}

TEST_F(Slices, KitsAreMadeOncePerSliceRoleAndBounds) {
    struct Case {
        const char* name;
        double length;
        const char* role;
        bool makesKit;
    } cases[] = {
        {"30 s", 30.0, "kick", true},     {"30.001 s", 30.001, "kick", false}, {"percussion", 1, "percussion", false},
        {"hat", 1, "hatClosed", true},    {"unknown role", 1, "cowbell", false},
    };
    for (const auto& c : cases) {
        const size_t before = liveKits().size();
        const ZaveAudioRegion s = slice(1, 1 + c.length);
        session->useSliceInRhythm(s, audioID, QString::fromUtf8(c.role));
        ASSERT_EQ(liveKits().size(), before + (c.makesKit ? 1 : 0)) << c.name;
        if (!c.makesKit)
            continue;
        const ZaveDrumKit kit = liveKits().back();
        EXPECT_EQ(kit.format, QStringLiteral("native-audio-slice-v1")) << c.name;
        EXPECT_EQ(kit.name, QStringLiteral("Hit · ") + QString::fromUtf8(c.role)) << c.name;
        EXPECT_EQ(kit.samples, (std::vector<ZaveDrumKit::Sample>{{QStringLiteral("Hit"), QStringLiteral("local audio region"), 0}}));
        ASSERT_EQ(kit.mapping.size(), 1u) << c.name;
        EXPECT_EQ(kit.mapping.begin()->first, QString::fromUtf8(c.role)) << c.name;
        EXPECT_EQ(kit.mapping.begin()->second, std::vector<qint64>(1, 0)) << c.name;
        EXPECT_EQ(kit.variationMode, QStringLiteral("first"));
        EXPECT_EQ(kit.originalAssetID, item().assetID);
        EXPECT_EQ(kit.sourceSlice, (ZaveKitSlice{audioID, s.id, s.start, s.end, QString::fromUtf8(c.role)}));

        // The same slice and role again reuses the kit; another role makes a new one.
        session->useSliceInRhythm(s, audioID, QString::fromUtf8(c.role));
        EXPECT_EQ(liveKits().size(), before + 1) << c.name;
        session->useSliceInRhythm(s, audioID, QStringLiteral("snare"));
        EXPECT_EQ(liveKits().size(), before + 2) << c.name;
    }

    // Busy recorder or open microphone: nothing.
    const size_t before = liveKits().size();
    recorder->current = SessionRecorder::State::recording;
    session->useSliceInRhythm(slice(1, 2), audioID, QStringLiteral("kick"));
    recorder->current = SessionRecorder::State::idle;
    EXPECT_EQ(liveKits().size(), before);
    session->editCore([](VTSessionCore& c) { c.microphoneActive = true; });
    session->useSliceInRhythm(slice(1, 2), audioID, QStringLiteral("kick"));
    session->editCore([](VTSessionCore& c) { c.microphoneActive = false; });
    EXPECT_EQ(liveKits().size(), before);
    // The chosen kit's preparation ends before the session goes: a preparation still waiting
    // on the store when its session is destroyed would reach a decoder that is gone.
    waitFor([&] { return !session->isPreparingKit(); });
    settle();
}

TEST_F(Slices, NothingHappensBeforeTheLoadOrForAnUninspectedItem) {
    ZaveAudioLibrary library = session->audioLibrary();
    library.items[0].info.reset();
    session->setAudioLibrary(library);
    session->assignAudioSlice(slice(0, 0.5), audioID, ZaveStemRole::other);
    session->useSliceInRhythm(slice(0, 0.5), audioID, QStringLiteral("kick"));
    EXPECT_TRUE(item().regions.empty());
    EXPECT_TRUE(session->audioLibrary().projects.empty());
}

TEST_F(Slices, ARemovedItemIsNeitherSlicedForAProjectNorForAKit) {
    ZaveAudioLibrary library = session->audioLibrary();
    library.items[0].removedAt = clock.now();
    session->setAudioLibrary(library);
    session->assignAudioSlice(slice(1, 2), audioID, ZaveStemRole::drums);
    session->useSliceInRhythm(slice(1, 2), audioID, QStringLiteral("kick"));
    EXPECT_TRUE(item().regions.empty());
    EXPECT_TRUE(session->audioLibrary().projects.empty());
    EXPECT_TRUE(liveKits().empty());
    EXPECT_FALSE(session->isPreparingKit());
}

// The playback status line names what is being prepared: the auditioned track, else the
// project; with nothing pending (or a project no longer known) it is the player's own.
TEST_F(Slices, ThePlaybackStatusNamesWhatIsBeingPrepared) {
    session->assignAudioSlice(slice(2, 3, "Kick"), audioID, ZaveStemRole::drums);
    ZaveAudioLibrary library = session->audioLibrary();
    ASSERT_EQ(library.projects.size(), 1u);
    library.projects[0].title = QStringLiteral("Groove practice");
    session->setAudioLibrary(library);
    const QUuid projectID = library.projects[0].id;
    const QUuid trackID = library.projects[0].tracks[0].id;
    const QString idle = session->stemPlayer()->status();
    using Pending = ZaveSession::PendingAudioPlayback;
    const struct {
        const char* name;
        std::optional<Pending> pending;
        QString expected;
    } cases[] = {
        {"nothing pending", std::nullopt, idle},
        {"the project", Pending{projectID, std::nullopt}, QStringLiteral("Preparing · Groove practice")},
        {"a track", Pending{projectID, trackID}, QStringLiteral("Preparing · Kick")},
        {"no such track", Pending{projectID, QUuid::createUuid()}, QStringLiteral("Preparing · Groove practice")},
        {"no such project", Pending{QUuid::createUuid(), std::nullopt}, idle},
    };
    for (const auto& c : cases) {
        session->setPendingAudioPlayback(c.pending);
        EXPECT_EQ(session->importedAudioStatus(), c.expected) << c.name;
    }
}

class SlicePlayback : public WithRecording<EngineSessionTest> {
protected:
    void SetUp() override {
        startOnTheEngine();
        importRecording();
    }
    ZaveStemPlayer& player() { return *session->stemPlayer()->player(); }
};

TEST_F(SlicePlayback, ASlicePlaysThroughTheStemPlayerAndANewerRequestWins) {
    const ZaveAudioRegion first = slice(0.4, 1.5);
    const ZaveAudioRegion second = slice(10, 12);
    // The second starts before the first has its file: the first does nothing.
    auto one = session->playAudioSlice(first, audioID, true);
    auto two = session->playAudioSlice(second, audioID, false);
    testsupport::await(std::move(one));
    testsupport::await(std::move(two));
    settle();
    EXPECT_EQ(player().projectID(), second.id);
    EXPECT_TRUE(player().isPlaying());

    // While a take records, nothing plays.
    session->stop();
    settle();
    recorder->current = SessionRecorder::State::recording;
    testsupport::await(session->playAudioSlice(first, audioID, true));
    settle();
    EXPECT_FALSE(player().isPlaying());
    recorder->current = SessionRecorder::State::idle;
    // Nor while the microphone is held.
    session->editCore([](VTSessionCore& c) { c.microphoneActive = true; });
    testsupport::await(session->playAudioSlice(first, audioID, true));
    settle();
    EXPECT_FALSE(player().isPlaying());
    session->editCore([](VTSessionCore& c) { c.microphoneActive = false; });
    testsupport::await(session->playAudioSlice(first, audioID, true));
    settle();
    EXPECT_EQ(player().projectID(), first.id);
}

// A stop pressed while the play still waits for its file wins; in context, the span is cut at
// both ends of the 40-second recording and still plays.
TEST_F(SlicePlayback, AStopBeforeTheFileArrivesWinsAndTheContextStaysInTheRecording) {
    const ZaveAudioRegion early = slice(0.4, 1.5);
    auto waiting = session->playAudioSlice(early, audioID, false);
    session->stopAudioPreview();
    testsupport::await(std::move(waiting));
    settle();
    EXPECT_FALSE(player().isPlaying()) << "the stop came after the request";

    for (const ZaveAudioRegion& s : {early, slice(38.5, 39.5)}) {
        SCOPED_TRACE(s.start);
        testsupport::await(session->playAudioSlice(s, audioID, true));
        settle();
        EXPECT_TRUE(player().isPlaying()) << player().status().toStdString();
        EXPECT_EQ(player().projectID(), s.id);
        EXPECT_EQ(player().status(), QStringLiteral("Playing · Hear in Context"));
        session->stopAudioPreview();
        settle();
    }
}

// Opening the project of a slice ends what the stem player plays and a play still on its way.
TEST_F(SlicePlayback, AssigningARoleStopsThePreviewAndAPlayOnItsWay) {
    const ZaveAudioRegion hit = slice(2, 3);
    testsupport::await(session->playAudioSlice(hit, audioID, false));
    settle();
    ASSERT_TRUE(player().isPlaying());
    session->assignAudioSlice(hit, audioID, ZaveStemRole::drums);
    settle();
    EXPECT_FALSE(player().isPlaying());

    auto waiting = session->playAudioSlice(hit, audioID, true);
    session->assignAudioSlice(hit, audioID, ZaveStemRole::drums); // the project exists now
    testsupport::await(std::move(waiting));
    settle();
    EXPECT_FALSE(player().isPlaying());
    EXPECT_EQ(session->audioLibrary().projects.size(), 1u);
}

// Choosing another project ends what the stem player plays; choosing the one shown does not.
TEST_F(SlicePlayback, SelectingAnotherProjectStopsThePlayer) {
    const ZaveAudioRegion a = slice(2, 3);
    const ZaveAudioRegion b = slice(5, 6);
    session->assignAudioSlice(a, audioID, ZaveStemRole::drums);
    session->assignAudioSlice(b, audioID, ZaveStemRole::bass);
    settle();
    ASSERT_EQ(session->audioLibrary().projects.size(), 2u);
    const QUuid first = session->audioLibrary().projects[0].id;
    const QUuid second = session->audioLibrary().projects[1].id;
    ASSERT_EQ(session->audioLibrary().selectedProjectID, second);

    testsupport::await(session->playAudioSlice(a, audioID, false));
    settle();
    ASSERT_TRUE(player().isPlaying());
    session->selectAudioProject(second);
    settle();
    EXPECT_TRUE(player().isPlaying()) << "the project already shown";
    session->selectAudioProject(first);
    settle();
    EXPECT_FALSE(player().isPlaying());
    EXPECT_EQ(session->audioLibrary().selectedProjectID, first);
}

} // namespace
