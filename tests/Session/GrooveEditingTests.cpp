// Drum grid editing through the session: painting and clearing cells, unsupported pairs,
// hits between cells, subdivisions, swing, selection, the edit guard, and the one save and
// one audio reconfiguration a burst of edits asks for.

#include "SessionFixture.h"

#include "Veltrane/Drums/ZaveGrooveStyle.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace sessiontest;
using namespace std::chrono_literals;

namespace {

// Finds a grid cell by its exact start tick in the measure as it is divided now. With four cells
// to the pulse there is one at 720; with three the starts are 0, 320 and 640, and 720 is a miss. A
// miss is a nonfatal failure: the test is marked failed but goes on with an empty cell.
VTMeasureCell cellAt(const ZaveSession& s, qint64 start) {
    for (const VTMeasureCell& c : s.wholeMeasure()->cells)
        if (c.startTick == start)
            return c;
    ADD_FAILURE() << "no cell at " << start;
    return {};
}

// The consumer defaults to drums, so a test names it only when it wants a hit addressed to
// somebody else.
VTTimelineEvent drumEvent(const QString& id, const QString& measure, qint64 tick, const QString& reference,
                          VTTimelineConsumer consumer = VTTimelineConsumer::drums) {
    return VTTimelineEvent{id, consumer, VTMusicalPosition{measure, tick}, 0, reference};
}

class GridEditing : public SessionTest {
protected:
    // Edits are ignored until the first load is done, so each test here starts on a loaded
    // session.
    void SetUp() override { startAndLoad(); }
    // The first groove edit turns the first-start timeline into a groove.
    void makeGroove() {
        // Any groove edit would create the groove; 50 is the bottom of the swing range. The
        // assertion below ends only this helper when it fails, not the test that called it.
        session->setSwing(50);
        ASSERT_TRUE(session->groove().has_value());
    }
    // paintCell is not told what to draw: it uses the tool stored in the session, so the tool has
    // to be set first. The cell is looked up again on each call, which keeps it in step with the
    // current subdivisions.
    void paint(DrumLane lane, qint64 tick, ZaveArticulation tool) {
        session->setRhythmArticulationTool(tool);
        session->paintCell(cellAt(*session, tick), lane);
    }
    // A timeline of the fixture's measures with only these events, and no groove.
    void useTimeline(std::vector<VTTimelineEvent> events) {
        // Only the events of the copy are replaced. The measures keep their ids, so an id read
        // through measure1() before this call still fits the events afterwards.
        VTMusicalTimeline t = session->timeline();
        t.events = std::move(events);
        session->setTimeline(t);
        ASSERT_FALSE(session->groove());
    }
    QString measure1() const { return session->timeline().measures.front().id; }
};

TEST_F(GridEditing, PaintingSetsTogglesAndReplacesACell) {
    makeGroove();
    // A pulse is 960 ticks long and starts out with four cells of 240, so 480 is the third cell of
    // the first pulse.
    const qint64 tick = 480;
    paint(DrumLane::snare, tick, ZaveArticulation::ghost);
    EXPECT_EQ(session->articulation(DrumLane::snare, tick), ZaveArticulation::ghost);
    EXPECT_EQ(session->selectedLane(), DrumLane::snare);
    EXPECT_EQ(session->selectedCellTick(), tick);
    // The cell already holds a ghost note. A different tool replaces it in one tap, without
    // clearing it first.
    paint(DrumLane::snare, tick, ZaveArticulation::accent);
    EXPECT_EQ(session->articulation(DrumLane::snare, tick), ZaveArticulation::accent);
    paint(DrumLane::snare, tick, ZaveArticulation::accent);
    EXPECT_EQ(session->articulation(DrumLane::snare, tick), std::nullopt) << "the same tool twice clears";
    // The groove holds it: the cell of pulse 0, index 2.
    paint(DrumLane::hat, 480, ZaveArticulation::open);
    // The groove keeps the hat lane under the cym role and addresses a cell by pulse and index,
    // not by tick: 480 / 240 gives index 2.
    EXPECT_EQ(session->groove()->measures.front().cell(ZaveDrumRole::cym, 0, 2), ZaveArticulation::open);
}

TEST_F(GridEditing, UnsupportedPairsAreRefusedWithTheirName) {
    makeGroove();
    struct Case {
        DrumLane lane;
        ZaveArticulation tool;
        const char* refusedName; // null: accepted
    };
    // The same articulation can be refused on one lane and accepted on another: ride fails on
    // floor and accentCrash on rack, yet both work on hat. The refused name is the text shown to
    // the player, which is why cross appears as "cross-stick".
    const Case cases[] = {
        {DrumLane::kick, ZaveArticulation::open, "open"},
        {DrumLane::hat, ZaveArticulation::cross, "cross-stick"},
        {DrumLane::floor, ZaveArticulation::ride, "ride"},
        {DrumLane::rack, ZaveArticulation::accentCrash, "accentCrash"},
        {DrumLane::snare, ZaveArticulation::cross, nullptr},
        {DrumLane::stick, ZaveArticulation::cross, nullptr},
        {DrumLane::hat, ZaveArticulation::ride, nullptr},
        {DrumLane::hat, ZaveArticulation::accentCrash, nullptr},
    };
    // Each row paints a cell of its own, from 240 up to 1920 for the eighth, so a hit accepted in
    // one row is never toggled or replaced by a later one.
    qint64 tick = 240;
    for (const Case& c : cases) {
        // Cleared for each row, so that a message found after painting belongs to this row and not
        // to a refusal before it.
        session->setErrorMessage(std::nullopt);
        const ZaveGroove before = *session->groove();
        paint(c.lane, tick, c.tool);
        if (c.refusedName) {
            EXPECT_EQ(session->errorMessage(), QStringLiteral("This instrument does not support %1. Choose a supported articulation or another lane.")
                                                   .arg(QLatin1String(c.refusedName)));
            EXPECT_EQ(*session->groove(), before) << c.refusedName;
            // A refusal concerns only the groove. The tap still moves the selection, so the player
            // sees which cell the message is about.
            EXPECT_EQ(session->selectedLane(), c.lane) << "lane and cell stay selected";
            EXPECT_EQ(session->selectedCellTick(), tick);
        } else {
            EXPECT_FALSE(session->errorMessage());
            EXPECT_EQ(session->articulation(c.lane, tick), c.tool);
        }
        tick += 240;
    }
}

TEST_F(GridEditing, TimelineOnlyHitsAreEditedInPlace) {
    const QString m = measure1();
    // Hits come in two spellings. The native-editor form ends in "hit", carries no articulation
    // and reads as normal, with perc answering for the rack lane; the pwa-groove form names its
    // articulation at the end.
    useTimeline({drumEvent(QStringLiteral("a"), m, 0, QStringLiteral("native-editor.drums.perc.hit")),
                 drumEvent(QStringLiteral("b"), m, 0, QStringLiteral("native-editor.drums.floor.hit")),
                 drumEvent(QStringLiteral("c"), m, 300, QStringLiteral("pwa-groove.kick.normal"))});
    EXPECT_EQ(session->articulation(DrumLane::rack, 0), ZaveArticulation::normal);
    EXPECT_EQ(session->articulation(DrumLane::floor, 0), ZaveArticulation::normal);

    paint(DrumLane::rack, 0, ZaveArticulation::accent);
    EXPECT_FALSE(session->groove()) << "cell edits keep timeline-only mode";
    const auto& events = session->timeline().events;
    // Still three: the old perc hit at tick 0 went and the accent was added at the end, written in
    // the pwa-groove form. The floor hit at the same tick belongs to another lane and stays.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events.back().contentReference, QStringLiteral("pwa-groove.rack.accent"));
    EXPECT_EQ(events.back().position, (VTMusicalPosition{m, 0}));

    paint(DrumLane::rack, 0, ZaveArticulation::accent);
    EXPECT_EQ(session->timeline().events.size(), 2u) << "the second tap clears it";

    // A hit at 300 lies inside the cell 240–480 only; a hit on a cell's start is its content.
    EXPECT_EQ(session->hitsInside(DrumLane::kick, cellAt(*session, 240)), 1);
    // Zero for two different reasons: the kick at 300 lies past this cell's end at 240, while the
    // floor hit below sits exactly on its start.
    EXPECT_EQ(session->hitsInside(DrumLane::kick, cellAt(*session, 0)), 0);
    EXPECT_EQ(session->hitsInside(DrumLane::floor, cellAt(*session, 0)), 0);
}

// Both bounds are strict: a hit on a cell's end is the next cell's own content.
TEST_F(GridEditing, AHitOnACellsEndIsNotInsideIt) {
    const QString m = measure1();
    useTimeline({drumEvent(QStringLiteral("a"), m, 239, QStringLiteral("pwa-groove.kick.normal")),
                 drumEvent(QStringLiteral("b"), m, 240, QStringLiteral("pwa-groove.kick.normal")),
                 drumEvent(QStringLiteral("c"), m, 480, QStringLiteral("pwa-groove.kick.normal"))});
    EXPECT_EQ(session->hitsInside(DrumLane::kick, cellAt(*session, 0)), 1) << "239 only";
    EXPECT_EQ(session->hitsInside(DrumLane::kick, cellAt(*session, 240)), 0) << "240 starts it, 480 ends it";
}

TEST_F(GridEditing, SubdivisionsWithAGrooveKeepTheCells) {
    makeGroove();
    paint(DrumLane::kick, 720, ZaveArticulation::normal); // pulse 0, fourth cell
    // The count comes first, then the pulse. Three cells start at 0, 320 and 640, so nothing
    // starts at 720 any more, but the groove keeps the fourth cell's content instead of erasing
    // it.
    session->setBeatSubdivisions(3, 0);
    EXPECT_EQ(session->groove()->measures.front().subdivisions[0], 3);
    EXPECT_EQ(session->articulation(DrumLane::kick, 720), std::nullopt) << "the fourth cell is silent";
    session->setBeatSubdivisions(4, 0);
    EXPECT_EQ(session->articulation(DrumLane::kick, 720), ZaveArticulation::normal) << "and comes back";

    // Changing a pulse also selects its first cell: pulse 2 starts at 2 * 960 = 1920.
    session->setBeatSubdivisions(3, 2);
    EXPECT_EQ(session->selectedCellTick(), 1920);

    // Counts and pulses out of range change nothing and say nothing.
    const ZaveGroove before = *session->groove();
    // Five and one lie outside the accepted counts; -1 and 4 lie outside pulses 0 to 3. Each row
    // has just one bad value, so each check is exercised alone.
    for (auto [count, pulse] : {std::pair<qint64, qint64>{5, 0}, {3, -1}, {3, 4}, {1, 0}}) {
        session->setBeatSubdivisions(count, pulse);
        EXPECT_EQ(*session->groove(), before);
        EXPECT_FALSE(session->errorMessage());
    }

    // Moved off tick 0 first, so that the reset to 0 can be seen. Unlike the call for a single
    // beat, setSubdivisions reports a count it refuses.
    session->setSelectedCellTick(960);
    session->setSubdivisions(5);
    EXPECT_EQ(*session->groove(), before);
    EXPECT_EQ(session->errorMessage(), QStringLiteral("The change could not be applied: Unsupported role or measure shape"));
    EXPECT_EQ(session->selectedCellTick(), 0) << "reset also when refused";

    session->setSubdivisions(2);
    // One count is applied to each of the four pulses, including those that setBeatSubdivisions
    // had set to 3.
    EXPECT_EQ(session->groove()->measures.front().subdivisions, (std::vector<qint64>{2, 2, 2, 2}));
}

TEST_F(GridEditing, SubdivisionsWithoutAGrooveMoveNoHit) {
    const QString m = measure1();
    useTimeline({drumEvent(QStringLiteral("a"), m, 240, QStringLiteral("pwa-groove.snare.normal"))});
    // Without a groove the count is stored in the timeline's measure and the hit keeps its tick.
    // Cells are now 960 / 3 = 320 wide, so the hit at 240, which had been a cell's own content,
    // falls between two starts.
    session->setBeatSubdivisions(3, 0);
    EXPECT_FALSE(session->groove());
    EXPECT_EQ(session->timeline().measures.front().subdivisionsPerPulse[0], 3);
    EXPECT_EQ(session->hitsInside(DrumLane::snare, cellAt(*session, 0)), 1) << "240 lies inside 0–320";
    const VTMusicalTimeline before = session->timeline();
    // The refusal works here as it does with a groove: the timeline stays the same and a message
    // is set.
    session->setSubdivisions(5);
    EXPECT_EQ(session->timeline(), before);
    ASSERT_TRUE(session->errorMessage());
}

TEST_F(GridEditing, SwingIsClampedAndNonFiniteValuesIgnored) {
    makeGroove();
    // The range is 50 to 75: 40 is raised to 50, 90 is cut to 75, and 62.5 passes through. The
    // last row also leaves the value that the next loop expects to find untouched.
    for (auto [given, stored] : {std::pair{40.0, 50.0}, {90.0, 75.0}, {62.5, 62.5}}) {
        session->setSwing(given);
        EXPECT_EQ(session->groove()->swingPercent, stored) << given;
    }
    // Clamping infinity would have given 75, so finding 62.5 shows that the value was dropped and
    // not clamped.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        session->setSwing(bad);
        EXPECT_EQ(session->groove()->swingPercent, 62.5);
    }
}

TEST_F(GridEditing, TitleAndNoteAreStoredAsTypedAtTheTransportTempo) {
    // There is no makeGroove() here: setting the title is the first groove edit and creates the
    // groove, which takes its tempo of 101 from the transport. The tempo must therefore be changed
    // before the title.
    editTempo(101);
    session->setGrooveTitle(QStringLiteral("  Verse  "));
    session->setGrooveNote(QStringLiteral("soft\n"));
    EXPECT_EQ(session->groove()->title, QStringLiteral("  Verse  "));
    EXPECT_EQ(session->groove()->note, QStringLiteral("soft\n"));
    EXPECT_EQ(session->groove()->tempo, 101);
}

TEST_F(GridEditing, SelectionAndFollowing) {
    // Following is switched on first, so that the selection below has something to switch off.
    session->followPlayback();
    ASSERT_TRUE(session->core().selection.followsPlayback);
    const QString second = session->timeline().measures[1].id;
    session->selectMeasure(second);
    EXPECT_EQ(session->core().selection.selectedMeasureID, second);
    EXPECT_FALSE(session->core().selection.followsPlayback) << "choosing a measure stops following";

    // An id that is not in the timeline is refused with a message, and the earlier selection
    // stands.
    session->selectMeasure(QStringLiteral("nowhere"));
    EXPECT_EQ(session->core().selection.selectedMeasureID, second);
    ASSERT_TRUE(session->errorMessage());
    EXPECT_TRUE(session->errorMessage()->startsWith(QStringLiteral("The change could not be applied: ")));

    session->toggleFollowPlayback(); // nothing sounds: following starts, the measure stays
    EXPECT_TRUE(session->core().selection.followsPlayback);
    EXPECT_EQ(session->core().selection.selectedMeasureID, second);
    session->toggleFollowPlayback();
    EXPECT_FALSE(session->core().selection.followsPlayback);
}

// Following again, by either route, takes the measure that sounds now.
TEST_F(GridEditing, FollowingAgainSelectsTheSoundingMeasure) {
    const auto& measures = session->timeline().measures;
    ASSERT_GE(measures.size(), 3u);
    const QString first = measures[0].id;
    const QString third = measures[2].id;
    // The toggle starts following only when following is off, so each pass first selects a measure
    // by hand, which switches it off and also undoes the previous route's selection.
    const std::function<void()> routes[] = {[&] { session->followPlayback(); }, [&] { session->toggleFollowPlayback(); }};
    for (const auto& follow : routes) {
        session->selectMeasure(first);
        ASSERT_FALSE(session->core().selection.followsPlayback);
        // The sounding position is written straight into the core, so no playback has to run. It
        // names the third measure while the first is selected, so the jump can be seen.
        session->editCore([&](VTSessionCore& core) { core.selection.soundingPosition = VTMusicalPosition{third, 0}; });
        follow();
        EXPECT_TRUE(session->core().selection.followsPlayback);
        EXPECT_EQ(session->core().selection.selectedMeasureID, third);
    }
}

TEST_F(GridEditing, UnsupportedHitsOfAnImportAreCounted) {
    const QString m = measure1();
    useTimeline({drumEvent(QStringLiteral("a"), m, 0, QStringLiteral("pwa-groove.kick.ride")),
                 drumEvent(QStringLiteral("b"), m, 240, QStringLiteral("pwa-groove.kick.ride")),
                 drumEvent(QStringLiteral("c"), m, 480, QStringLiteral("pwa-groove.kick.wobble")),
                 drumEvent(QStringLiteral("d"), m, 720, QStringLiteral("pwa-groove.cym.ride")),
                 drumEvent(QStringLiteral("e"), m, 0, QStringLiteral("pwa-groove.kick.open"), VTTimelineConsumer::click)});
    // The three are a, b and e: kick supports neither ride nor open, and e counts although it is
    // addressed to the click. The wobble in c is no known articulation, and ride on cym in d is
    // supported.
    EXPECT_EQ(session->unsupportedGrooveHits(), 3) << "any consumer counts; unknown articulations do not";
}

TEST_F(GridEditing, ABurstOfEditsReconfiguresOnceAndSavesOnce) {
    makeGroove();
    // The work started by creating the groove has to finish before the count is taken, or its
    // reconfiguration would be added to that of the burst.
    settle();
    finishSaving();
    const size_t configurations = audio->configurations.size();
    // Nothing settles between the four edits; that is what makes them one burst.
    for (qint64 tick : {0, 240, 480, 720})
        paint(DrumLane::kick, tick, ZaveArticulation::accent);
    settle();
    EXPECT_EQ(audio->configurations.size(), configurations + 1) << "one reconfiguration for the burst";
    // The single configuration carries the state after the last edit, not after the first.
    EXPECT_EQ(audio->configurations.back().timeline, session->timeline());
    finishSaving();
    EXPECT_EQ(savedDocument().workspace.groove, session->groove());
    EXPECT_EQ(savedDocument().workspace.timeline, session->timeline());
}

TEST_F(GridEditing, ARefusedGrooveEditChangesNothing) {
    makeGroove();
    const ZaveGroove groove = *session->groove();
    const VTMusicalTimeline timeline = session->timeline();
    // A groove whose measure lost its stick lane no longer validates.
    ZaveGroove broken = groove;
    // setGroove stores even this groove, so the swing edit after it starts from a state that
    // cannot be applied.
    broken.measures.front().data.erase(QStringLiteral("stick"));
    session->setGroove(broken);
    session->setSwing(60);
    // Comparing the whole groove covers the swing too: the 60 was not kept when the edit was
    // refused.
    EXPECT_EQ(session->groove(), broken);
    EXPECT_EQ(session->timeline(), timeline);
    EXPECT_EQ(session->errorMessage(), QStringLiteral("The change could not be applied: Unsupported role or measure shape"));
}

// Kept apart from GridEditing, whose SetUp already loads; here start() runs alone.
class GridBeforeLoad : public SessionTest {};

TEST_F(GridBeforeLoad, NothingChangesBeforeTheFirstLoad) {
    start();
    const VTMusicalTimeline timeline = session->timeline();
    session->setRhythmArticulationTool(ZaveArticulation::accent);
    // The cell is built by hand and differs from the expected selection in both respects, snare
    // against kick and 240 against 0, so a selection that moved would show.
    session->paintCell(VTMeasureCell{0, 1, 240, 480, false}, DrumLane::snare);
    session->setSwing(60);
    session->setSubdivisions(3);
    session->addGrooveMeasure();
    EXPECT_EQ(session->selectedLane(), DrumLane::kick);
    EXPECT_EQ(session->selectedCellTick(), 0);
    EXPECT_EQ(session->timeline(), timeline);
    EXPECT_FALSE(session->groove());
    // Edits that come too early are dropped silently, unlike refused edits after the load.
    EXPECT_FALSE(session->errorMessage());
}

} // namespace
