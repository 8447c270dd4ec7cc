// The Harmony page walked in the real window: a key, a progression built chord by chord and
// edited, played with the playing mark following the engine, the chord and scale lenses opened
// from the page and a chord heard; after a quit and a new start the progression is back.

#include "JourneyFixture.h"

#include "Veltrane/Audio/ZaveAudioEngine.h"
#include "Veltrane/Harmony/ZaveHarmony.h"
#include "Veltrane/Session/ZaveSession.h"

#include <QAccessible>

#include <set>

using namespace journey;
using namespace std::chrono_literals;

namespace {

using Q = ZaveProgressionQuality;

// The helpers assert, and a failed assertion returns from the helper alone, so callers wrap them
// in ASSERT_NO_FATAL_FAILURE to end the test as well. The readers below look the app up through
// run at each call, which keeps them usable after restart() has replaced it.
class HarmonyJourney : public Journey {
protected:
    // A menu field of the progression editor: opens its sheet and takes the choice at the index;
    // a choice that was already made leaves the sheet open, which Done then closes.
    void choose(const QString& field, int index) {
        // The field name is the stem of the sheet's item names: "progression.popover.root.0" with
        // index 7 clicks "progression.popover.root.0.choice.7".
        ASSERT_NO_FATAL_FAILURE(click(field));
        ASSERT_NO_FATAL_FAILURE(click(field + QStringLiteral(".choice.") + QString::number(index)));
        if (shows(field + QStringLiteral(".done"))) {
            ASSERT_NO_FATAL_FAILURE(click(field + QStringLiteral(".done")));
        }
    }
    // Opening a lens drawer scrolls the page to it, animated: the next click waits for it.
    void openDrawer(const QString& name) {
        // Two waits follow the click, because click() ends with a drawn frame but not with a
        // finished scroll: first the animation has to stop, then the page is laid out at its final
        // place.
        ASSERT_NO_FATAL_FAILURE(click(name));
        QQuickItem* view = item(QStringLiteral("harmony.view"));
        ASSERT_NE(view, nullptr);
        QObject* animation = view->findChild<QObject*>(QStringLiteral("harmony.scrollAnimation"));
        ASSERT_NE(animation, nullptr);
        // An animation that has already ended, or had no distance to run, passes at once.
        ASSERT_TRUE(shelltest::waitUntil([&] { return !animation->property("running").toBool(); }));
        polish();
    }
    // A reference into the running session: copy what has to outlive a restart, as the test does
    // with the built steps.
    const ZaveHarmony& harmony() const { return run->session().composition().harmony; }
    // Read from the model, not from the screen, so a wrong label here points at the harmony and
    // not at the drawing.
    std::vector<QString> labels() const {
        std::vector<QString> out;
        for (int i = 0; i < int(harmony().progressionSteps.size()); ++i)
            out.push_back(harmony().stepChord(i).label);
        return out;
    }
    // What a screen reader would be told. A missing item or one without an accessible interface
    // gives an empty string, which fails the prefix checks rather than crashing.
    QString accessibleName(const QString& name) const {
        QQuickItem* found = item(name);
        QAccessibleInterface* access = found ? QAccessible::queryAccessibleInterface(found) : nullptr;
        return access ? access->text(QAccessible::Name) : QString();
    }
    // Null when the session's audio is some other class, so the test asserts on it once before
    // playing.
    ZaveAudioEngine* engine() const { return qobject_cast<ZaveAudioEngine*>(run->session().audio()); }
    // The steps drawn as sounding: the speaker mark shown and the outline in gold.
    std::set<int> markedSteps() const {
        // One frame for the whole reading: the cells are then looked up directly with visibleItem,
        // where item() would draw the windows anew for each name.
        polish();
        std::set<int> out;
        for (int i = 0; i < int(harmony().progressionSteps.size()); ++i) {
            QQuickItem* cell = visibleItem(run->window()->contentItem(), QStringLiteral("harmony.progression.step.%1").arg(i));
            QQuickItem* marker = cell ? visibleItem(cell, QStringLiteral("playingMarker")) : nullptr;
            QQuickItem* outline = cell ? visibleItem(cell, QStringLiteral("playingOutline")) : nullptr;
            // The mark counts from half opacity up, so a mark that is fading in or out falls on
            // one side or the other.
            const bool marked = marker && marker->opacity() > 0.5;
            const bool outlined = outline && outline->property("sounding").toBool();
            // A half-drawn step gets a number no real step has: step 2 with its mark but no
            // outline goes in as -102, so the set can't equal {2}. The offset of 100 keeps step 0
            // apart too, as a bare minus sign would leave it 0.
            if (marked || outlined)
                out.insert(marked && outlined ? i : -100 - i); // one without the other is a fault of its own
        }
        return out;
    }
};

// The blocks build on one another's state and can't be reordered: the lens block needs the chords
// built earlier, and the last block compares with what stood before the restart. Each block's
// braces end its Step, whose destructor reports the windows as that step left them.
TEST_F(HarmonyJourney, AProgressionBuiltEditedPlayedAndHeardIsBackAfterARestart) {
    {
        Step step(*this, "first start, then Harmony");
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("destination.Harmony")));
        ASSERT_TRUE(shows(QStringLiteral("harmony.view")));
    }
    {
        Step step(*this, "pick the key of G");
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("harmony.keyChoice")));
        // Pitch classes count semitones up from C at 0, so G is 7; the menu's options carry the
        // same numbers.
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("option.7")));
        EXPECT_EQ(harmony().keyPc, 7);
    }
    {
        Step step(*this, "over a progression, down to one chord");
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("harmony.mode.progression")));
        EXPECT_EQ(harmony().view, QStringLiteral("progression"));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("harmony.progression.expand")));
        ASSERT_TRUE(shows(QStringLiteral("progression.addChord"))) << "the editor is open";
        // Starts from whatever progression the app opens with, so its length doesn't matter here.
        while (harmony().progressionSteps.size() > 1) {
            const size_t before = harmony().progressionSteps.size();
            ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("progression.sequenceMenu")));
            ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("progression.sequenceMenu.remove")));
            // Also what ends the loop when a removal has no effect: without it the size would stay
            // above one and the loop would run forever.
            ASSERT_EQ(harmony().progressionSteps.size(), before - 1);
        }
        EXPECT_FALSE(shows(QStringLiteral("harmony.progression.step.1")));
    }
    // G, then Em, C and D: each added chord repeats the selected one and takes its own root and quality.
    const int roots[] = {7, 4, 0, 2};
    // The values are passed on as choice indexes, so the quality sheet has to list its choices in
    // the order of the enum.
    const Q qualities[] = {Q::major, Q::minor, Q::major, Q::major};
    {
        Step step(*this, "build four chords");
        // Only the root is chosen for the first chord. Its quality is the one the remaining chord
        // already had, and the label check below expects that to be major.
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("harmony.progression.step.0")));
        ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("progression.popover.root.0"), roots[0]));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("progression.popover.done.0")));
        for (int i = 1; i < 4; ++i) {
            ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("progression.addChord")));
            // Checked before the new cell is clicked: with i at 1 the progression must hold two
            // chords, or "step.1" would not be there to open.
            ASSERT_EQ(harmony().progressionSteps.size(), size_t(i + 1));
            ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("harmony.progression.step.%1").arg(i)));
            ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("progression.popover.root.%1").arg(i), roots[i]));
            // Needed even for the major chords: C is added after Em and would otherwise stay
            // minor.
            ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("progression.popover.quality.%1").arg(i), int(qualities[i])));
            ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("progression.popover.done.%1").arg(i)));
        }
        EXPECT_EQ(labels(), (std::vector<QString>{QStringLiteral("G"), QStringLiteral("Em"), QStringLiteral("C"),
                                                  QStringLiteral("D")}));
    }
    {
        Step step(*this, "the last chord a dominant seventh over its fifth in the bass");
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("harmony.progression.step.3")));
        ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("progression.popover.quality.3"), int(Q::dominant7)));
        EXPECT_EQ(harmony().stepChord(3).label, QStringLiteral("D7"));
        // Index 0 of the bass sheet is not a pitch class, so the notes start at 1 and A, pitch
        // class 9, is choice 10. A is the fifth of D: 2 + 7 = 9.
        ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("progression.popover.bass.3"), 1 + 9));
        EXPECT_EQ(harmony().progressionSteps[3].bassPitchClass, std::optional(9));
        // The title counts from one, so step 3 is "Chord 4", and it names the bass after the
        // slash.
        EXPECT_EQ(text(QStringLiteral("progression.popover.title.3")), QStringLiteral("Chord 4 · D7/A"));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("progression.popover.done.3")));
        EXPECT_FALSE(shows(QStringLiteral("progression.popover.done.3")));
        ASSERT_TRUE(finishSaving());
    }
    {
        Step step(*this, "play it: the playing mark follows the sounding chord");
        ASSERT_NE(engine(), nullptr);
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("transport.primary")));
        ASSERT_TRUE(engine()->isTransportRunning());
        // Four times a second: the chord the engine plays and the one drawn with the mark.
        std::set<int> sounded;
        std::set<std::set<int>> marks;
        int looks = 0, mismatches = 0, steps = 0;
        // 8000 ms in steps of 5 ms make 1600 calls, of which every 50th looks: 32 looks, 250 ms
        // apart. Looking at each call would draw all windows 1600 times.
        pass(8000ms, [&] {
            if (++steps % 50)
                return;
            // Moments without a sounding step count neither as a look nor as a mismatch, which is
            // why the number of looks has a lower bound of its own below.
            const auto sounding = engine()->soundingProgressionStep();
            if (!sounding)
                return;
            const std::set<int> marked = markedSteps();
            ++looks;
            sounded.insert(*sounding);
            marks.insert(marked);
            // Compared as whole sets, so a missing mark, a second mark and a half-drawn one all
            // count as mismatches.
            if (marked != std::set<int>{*sounding})
                ++mismatches;
        });
        // Leaves room for 12 of the 32 looks to find nothing sounding, yet keeps the zero
        // mismatches from passing on an engine that stayed silent.
        EXPECT_GE(looks, 20);
        EXPECT_EQ(mismatches, 0) << "the mark and the outline stand on the sounding chord alone";
        EXPECT_EQ(sounded, (std::set<int>{0, 1, 2, 3})) << "the engine plays through the four chords";
        EXPECT_GE(marks.size(), 2u) << "the mark moves";
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("transport.primary")));
        EXPECT_FALSE(engine()->isTransportRunning());
        // Twenty more steps of virtual time, so a mark on its way out can drop below half opacity
        // before it is read.
        pass(100ms);
        EXPECT_EQ(markedSteps(), std::set<int>{}) << "no mark once stopped";
    }
    {
        Step step(*this, "the chord lens from the page, and a chord heard");
        // Opening a step's popover and closing it again leaves that step selected, and the lens
        // then takes its chord from the selection.
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("harmony.progression.step.1")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("progression.popover.done.1")));
        ASSERT_NO_FATAL_FAILURE(openDrawer(QStringLiteral("harmony.quickLens")));
        ASSERT_TRUE(shows(QStringLiteral("harmony.chordDrawer")));
        EXPECT_EQ(harmony().lens.root, 4) << "the lens opens on the chosen chord, Em";
        EXPECT_EQ(harmony().lens.quality, ZaveChordQuality::minor);
        EXPECT_TRUE(text(QStringLiteral("lens.chordName")).startsWith(QStringLiteral("E")));
        // Makes sure the sound awaited below comes from the click and was not there before.
        EXPECT_FALSE(engine()->isAuditioning());
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("lens.hearVoicing")));
        EXPECT_TRUE(shelltest::waitUntil([&] { return engine()->isAuditioning(); })) << "the chord sounds";
    }
    {
        Step step(*this, "the scale lens from the page");
        // Follows straight on the chord heard above, without stopping it first, so that opening
        // this drawer is what has to silence it.
        ASSERT_NO_FATAL_FAILURE(openDrawer(QStringLiteral("harmony.scaleLens")));
        ASSERT_TRUE(shows(QStringLiteral("scaleLens.panel")));
        EXPECT_FALSE(shows(QStringLiteral("harmony.chordDrawer"))) << "one drawer open at a time";
        EXPECT_TRUE(shelltest::waitUntil([&] { return !engine()->isAuditioning(); }))
            << "opening a drawer silences the chord still sounding";
    }
    // A copy, not a reference: the restart destroys the session these steps live in.
    const std::vector<ZaveProgressionStep> built = harmony().progressionSteps;
    // Matched as a prefix, since the accessible name may go on after the chords.
    const QString score = QStringLiteral("Progression: G, Em, C, D7/A");
    {
        Step step(*this, "done editing: the summary shows the four chords");
        // The control that opened the editor closes it again, and the summary takes its place.
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("harmony.progression.expand")));
        EXPECT_EQ(text(QStringLiteral("harmony.progression.summaryHeading")), QStringLiteral("Chord sequence · 4"));
        EXPECT_TRUE(accessibleName(QStringLiteral("harmony.progression.chords")).startsWith(score))
            << accessibleName(QStringLiteral("harmony.progression.chords")).toStdString();
    }
    {
        Step step(*this, "quit and start again");
        ASSERT_NO_FATAL_FAILURE(restart());
    }
    {
        Step step(*this, "everything is back");
        EXPECT_TRUE(shows(QStringLiteral("harmony.view"))) << "the app opens where it was left";
        EXPECT_EQ(harmony().keyPc, 7);
        EXPECT_EQ(harmony().view, QStringLiteral("progression"));
        // Compares whole steps, so whatever their equality covers has to survive the save, not
        // just the names drawn.
        EXPECT_EQ(harmony().progressionSteps, built);
        // The last label now carries its bass, where it read plain "D7" before one was chosen.
        EXPECT_EQ(labels(), (std::vector<QString>{QStringLiteral("G"), QStringLiteral("Em"), QStringLiteral("C"),
                                                  QStringLiteral("D7/A")}));
        EXPECT_EQ(text(QStringLiteral("harmony.progression.summaryHeading")), QStringLiteral("Chord sequence · 4"));
        EXPECT_TRUE(accessibleName(QStringLiteral("harmony.progression.chords")).startsWith(score));
    }
    run->reportWarnings();
}

} // namespace
