// Strum and gate walked in the real window: strokes painted on the Rhythm page's own section, a
// gate step set, the strum editor reached again from the mixer's Strum key, the strum shared as
// a code; after a restart all is back, and the code pasted into the app on a second data folder
// gives the same pattern, kept there too across a restart.

#include "JourneyFixture.h"

#include "Veltrane/Session/ZaveSession.h"

#include <QClipboard>

using namespace journey;

namespace {

// Follows one strum pattern from the clicks that paint it to a text code, through the clipboard,
// and into the app running on another data folder. The fixture opens the right part of the Rhythm
// page and reads strum and gate straight from the session, so each click is checked against the
// model as well as the window. The painted pattern, the gate steps and the code are copied out as
// they are made, because the app they came from is gone when they are compared. The second folder
// must start without the pattern, or finding it there would prove nothing.
class StrumJourney : public Journey {
protected:
    // Clicks the child with this objectName inside the named item (a segment, a fold's header).
    void clickIn(const QString& parent, const QString& child) {
        QQuickItem* outer = item(parent);
        ASSERT_NE(outer, nullptr) << "nothing named " << parent.toStdString() << " is on screen";
        // Names such as segment.0 and disclosureHeader are not tied to one place, so the child is
        // searched for inside its parent and not in the whole window.
        QQuickItem* inner = visibleItem(outer, child);
        ASSERT_NE(inner, nullptr) << parent.toStdString() << " shows no " << child.toStdString();
        AppRun::scrollIntoView(inner);
        polish();
        testsupport::click(*inner->window(), inner);
        polish();
    }
    // Opens a fold by its header unless what it holds already shows.
    void unfold(const QString& fold, const QString& inside) {
        // Whether a fold is open is judged by its content being on screen. A fold that already
        // shows it is left alone, since another click on its header could close it.
        if (!shows(inside)) {
            ASSERT_NO_FATAL_FAILURE(clickIn(fold, QStringLiteral("disclosureHeader")));
        }
        ASSERT_TRUE(shows(inside)) << fold.toStdString() << " opened without " << inside.toStdString();
    }
    // The Rhythm page with the strum and gate section open on the strum.
    void openStrum() {
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("destination.Rhythm")));
        // The page may take a moment to appear after the click, so its section is waited for
        // before anything on it is judged open or closed.
        ASSERT_TRUE(shelltest::waitUntil([&] { return shows(QStringLiteral("rhythm.strumGateDisclosure")); }));
        if (!shows(QStringLiteral("rhythm.workspace"))) {
            ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("rhythm.strumGateDisclosure")));
        }
        // The section can be open on the gate instead, so the first segment is chosen each time.
        // Segment 1, used further down, is the gate.
        ASSERT_NO_FATAL_FAILURE(clickIn(QStringLiteral("rhythm.workspace"), QStringLiteral("segment.0")));
        ASSERT_TRUE(shows(QStringLiteral("strumEditor")));
    }
    // Both give references into the session of the current run, so anything that must outlive a
    // restart has to be copied.
    const ZaveStrumPattern& strum() const { return run->session().composition().strum; }
    const ZaveRhythmGate& gate() const { return run->session().composition().gate; }
};

// What a pasted pattern must carry over: its strokes, their touches, the chain and the grid.
void expectSamePattern(const ZaveStrumPattern& got, const ZaveStrumPattern& want) {
    // Field by field and not with ==, so a pasted pattern may differ in what is not listed, such
    // as which side is current. After a plain restart the test compares the whole pattern.
    EXPECT_EQ(got.A, want.A);
    EXPECT_EQ(got.B, want.B);
    EXPECT_EQ(got.articulationA, want.articulationA);
    EXPECT_EQ(got.articulationB, want.articulationB);
    EXPECT_EQ(got.chain, want.chain);
    EXPECT_EQ(got.subdivision, want.subdivision);
}

TEST_F(StrumJourney, AStrumPaintedAndSharedAsACodeArrivesInAnotherFolder) {
    {
        Step step(*this, "first start, then the Rhythm page's strum section");
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(openStrum());
        EXPECT_EQ(run->session().rhythmPane(), QStringLiteral("strum"));
    }
    {
        Step step(*this, "paint a muted stroke on A and a plain one on B");
        // With eighths only every other slot can be clicked. The steps used in this test, 2, 6 and
        // 10, are all even, so they are on the grid.
        ASSERT_EQ(strum().subdivision, QStringLiteral("eighth")) << "the grid shows every other slot";
        const int before = strum().A[2];
        // The touch is picked before the step, because the click on the step applies the touch
        // chosen at that time.
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("strum.touch.muted")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("strum.step.2")));
        // The slot has to end up as 1 whatever it held before, so the old value only serves the
        // failure message.
        EXPECT_EQ(strum().A[2], 1) << "was " << before;
        EXPECT_EQ(strum().articulation(2, QStringLiteral("A")), QStringLiteral("muted"));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("strum.touch.normal")));
        const int beforeB = strum().B[6];
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("strum.B.step.6")));
        // Only a change is asked for, as the starting value of this slot is not fixed by the test.
        EXPECT_NE(strum().B[6], beforeB);
        // Painting on a side also makes it the current one. The palm-muted stroke painted later
        // turns it back to A.
        EXPECT_EQ(strum().current, QStringLiteral("B"));
    }
    // Held outside the block, as the gate is compared again after the restart.
    std::vector<int> gatePattern;
    {
        Step step(*this, "the gate: one step more");
        ASSERT_NO_FATAL_FAILURE(clickIn(QStringLiteral("rhythm.workspace"), QStringLiteral("segment.1")));
        ASSERT_TRUE(shows(QStringLiteral("gateEditor")));
        EXPECT_EQ(run->session().rhythmPane(), QStringLiteral("gate"));
        const int before = gate().pattern[3];
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("gate.step.3")));
        EXPECT_NE(gate().pattern[3], before);
        gatePattern = gate().pattern;
    }
    {
        Step step(*this, "the mixer's Strum key opens the strum editor");
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("transport.mixer")));
        ASSERT_TRUE(shelltest::waitUntil([&] { return shows(QStringLiteral("mixerView")); }));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("mixer.edit.strum")));
        ASSERT_TRUE(shelltest::waitUntil([&] { return shows(QStringLiteral("strumEditor")); }));
        // The gate pane was the last one open, so finding strum here shows that the mixer key
        // switched panes and did not just return to the page.
        EXPECT_EQ(run->session().rhythmPane(), QStringLiteral("strum"));
        EXPECT_EQ(strum().articulation(2, QStringLiteral("A")), QStringLiteral("muted")) << "the same strum";
        // A palm-muted stroke painted there reaches the same strum.
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("strum.touch.palm")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("strum.step.10")));
        EXPECT_EQ(strum().A[10], 1);
        EXPECT_EQ(strum().articulation(10, QStringLiteral("A")), QStringLiteral("palm"));
        EXPECT_EQ(strum().current, QStringLiteral("A"));
    }
    // A copy and not a reference: the session behind strum() is replaced by the restart and again
    // by the second folder.
    const ZaveStrumPattern painted = strum();
    QString code;
    {
        Step step(*this, "share it as a code");
        ASSERT_NO_FATAL_FAILURE(unfold(QStringLiteral("strum.sharePanel"), QStringLiteral("strum.shareCode")));
        // The code is not on screen before the click, so its showing up afterwards is the work of
        // the share key.
        EXPECT_FALSE(shows(QStringLiteral("strum.shareCodeText")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("strum.shareCode")));
        ASSERT_TRUE(shows(QStringLiteral("strum.shareCodeText")));
        code = text(QStringLiteral("strum.shareCodeText"));
        EXPECT_FALSE(code.isEmpty());
        EXPECT_EQ(QGuiApplication::clipboard()->text(), code) << "the code is copied";
        ASSERT_TRUE(finishSaving());
    }
    {
        Step step(*this, "quit and start again: the strum and the gate are back");
        ASSERT_NO_FATAL_FAILURE(restart());
        EXPECT_EQ(strum(), painted);
        EXPECT_EQ(gate().pattern, gatePattern);
    }
    {
        Step step(*this, "the app on a second data folder");
        // The first app quits before data changes, and data changes before the start, so each run
        // keeps to one folder. The new folder lies in the same temporary directory and has nothing
        // in it from the first.
        ASSERT_NO_FATAL_FAILURE(quit());
        data = tmp.path() + QStringLiteral("/other");
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(openStrum());
        EXPECT_NE(strum().A, painted.A) << "a new folder starts with its own strum";
        // With an empty library to begin with, a size of 1 after the import means that the one
        // entry is the pasted pattern.
        EXPECT_TRUE(run->session().strumLibrary().empty());
    }
    {
        Step step(*this, "paste the code and import it");
        // The import group is reached through the share panel, so the panel has to be open before
        // the header of the group can be found.
        ASSERT_NO_FATAL_FAILURE(unfold(QStringLiteral("strum.sharePanel"), QStringLiteral("strum.importGroup")));
        ASSERT_NO_FATAL_FAILURE(unfold(QStringLiteral("strum.importGroup"), QStringLiteral("strum.importText")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("strum.importText")));
        // The clipboard still holds the code that the first app copied. The click before this puts
        // the keyboard focus in the field that the paste goes to.
        key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(text(QStringLiteral("strum.importText")), code);
        ASSERT_NO_FATAL_FAILURE(clickAtLowerEdge(QStringLiteral("strum.import")));
        ASSERT_TRUE(shelltest::waitUntil([&] { return run->session().strumLibrary().size() == 1; }));
        // The import is looked for in the library. The working strum is compared only in the next
        // step, once the saved pattern has been loaded.
        expectSamePattern(run->session().strumLibrary().front(), painted);
    }
    {
        Step step(*this, "load it: the same pattern");
        ASSERT_NO_FATAL_FAILURE(unfold(QStringLiteral("strum.myStrumPanel"), QStringLiteral("strum.loadSaved")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("strum.loadSaved")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("strum.saved.0")));
        expectSamePattern(strum(), painted);
        EXPECT_EQ(strum().articulation(2, QStringLiteral("A")), QStringLiteral("muted"));
        EXPECT_EQ(strum().articulation(10, QStringLiteral("A")), QStringLiteral("palm"));
        ASSERT_TRUE(finishSaving());
    }
    {
        Step step(*this, "quit and start again on the second folder: the pattern is still there");
        ASSERT_NO_FATAL_FAILURE(restart());
        // The working strum and the library entry are checked apart, so losing either one over the
        // restart would show.
        expectSamePattern(strum(), painted);
        ASSERT_EQ(run->session().strumLibrary().size(), 1u);
        expectSamePattern(run->session().strumLibrary().front(), painted);
    }
    run->reportWarnings();
}

} // namespace
