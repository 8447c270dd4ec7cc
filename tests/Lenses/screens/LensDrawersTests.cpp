// The Harmony page's lens drawers and the playable keyboard beside them, driven by mouse: at
// most one drawer open, each tap silencing a preview, the chord drawer aiming the chord lens
// at the selected chord and the scale drawer editing nothing, the page told one turn after a
// drawer opened; and the keys sound chosen on the keyboard section, released keys first.

#include "support/QmlTestSupport.h"
#include "support/ScreenTest.h"
#include "support/TestSupport.h"

#include "LensScreenSupport.h"
#include "Session/SessionFixture.h"
#include "Style/StyleTestSupport.h"
#include "Veltrane/Harmony/ZaveHarmony.h"

#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickWindow>
#include <QTest>

using namespace sessiontest;

namespace {

using lenstest::findShown;

// Fixture that mounts the drawers and a keyboard surface on one page over a loaded session. The
// tests act through mouse clicks and read results back from the items, the session and the audio
// double.
class LensDrawers : public testsupport::ScreenTest<SessionTest> {
protected:
    void show() {
        startAndLoad();
        // The page counts each opened signal in its own opens property. Its session is an alias of
        // the drawers' one, and the keyboard surface binds to the same property, so the single
        // assignment below reaches both.
        scene = std::make_unique<testsupport::QmlScene>(
            QStringLiteral("import QtQuick\nimport Veltrane.Style\nimport Veltrane.LensesScreens\n"
                           "ZavePage { property alias session: drawers.session; property int opens: 0\n"
                           "  HarmonyLensDrawers { id: drawers; onOpened: opens++ }\n"
                           "  KeyboardSurface { session: drawers.session; placement: \"harmony\" } }"),
            QSize(430, 1400));
        ASSERT_NE(scene->root(), nullptr) << scene->warnings().join(QLatin1Char('\n')).toStdString();
        scene->root()->setProperty("session", QVariant::fromValue<QObject*>(session.get()));
        scene->settle();
    }
    bool shown(const QString& name) const { return findShown(scene->window().contentItem(), name) != nullptr; }
    // Scrolls the target into view and settles before pressing, because scrolling changes where
    // the item lies. The settle after the press lets the opened signal, which comes a turn later,
    // be counted before a test reads opens(). With no target nothing is pressed.
    void click(const QString& name) {
        QQuickItem* target = item(name);
        if (!target)
            return;
        testsupport::scrollIntoView(target);
        scene->settle();
        testsupport::click(scene->window(), target);
        scene->settle();
    }
    // Accessible is an attached type, so the property name resolves only with the item's own QML
    // context. A missing item gives an empty string, which matches neither Expanded nor Collapsed.
    QString state(const QString& drawer) const {
        QQuickItem* found = item(drawer);
        return found ? QQmlProperty(found, QStringLiteral("Accessible.description"), qmlContext(found)).read().toString()
                     : QString();
    }
    int opens() const { return scene->root()->property("opens").toInt(); }
};

TEST_F(LensDrawers, AtMostOneDrawerIsOpenAndEachOpeningIsToldOnce) {
    show();
    EXPECT_FALSE(shown("harmony.chordDrawer"));
    EXPECT_FALSE(shown("harmony.scaleDrawer"));
    struct Step {
        const char* tap;
        const char* chord;
        const char* scale;
        int opens;
    };
    // Each row starts from the state the row before it left, so their order matters. The count is
    // cumulative: 1 for the chord drawer, 2 on switching to the scale drawer, still 2 on closing
    // it, 3 on opening it again.
    const Step steps[] = {
        {"harmony.quickLens", "Expanded", "Collapsed", 1},
        {"harmony.scaleLens", "Collapsed", "Expanded", 2}, // straight from one to the other
        {"harmony.scaleLens", "Collapsed", "Collapsed", 2}, // closing tells nothing
        {"harmony.scaleLens", "Collapsed", "Expanded", 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.tap);
        // Taken anew before each tap, so stops made earlier cannot satisfy the check.
        const int stops = audio->previewStops;
        click(QString::fromUtf8(s.tap));
        EXPECT_GT(audio->previewStops, stops) << "every tap silences a preview";
        EXPECT_EQ(state("harmony.quickLens"), QString::fromUtf8(s.chord));
        EXPECT_EQ(state("harmony.scaleLens"), QString::fromUtf8(s.scale));
        EXPECT_EQ(shown("harmony.chordDrawer"), QString::fromUtf8(s.chord) == QLatin1String("Expanded"));
        EXPECT_EQ(shown("scaleLens.panel"), QString::fromUtf8(s.scale) == QLatin1String("Expanded"));
        EXPECT_EQ(opens(), s.opens);
    }
}

TEST_F(LensDrawers, TheChordDrawerAimsTheLensAtTheSelectedChordAndTheScaleDrawerEditsNothing) {
    show();
    // The lens starts on C minor, away from the selected chord, so that aiming it makes a visible
    // change.
    session->editComposition([](ZaveComposition& c) {
        c.harmony.keyPc = 2;
        c.harmony.selectedDegree = 4; // A major in D
        c.harmony.lens = ZaveChord{0, ZaveChordQuality::minor};
    });
    scene->settle();
    // Taken after the edit: it is both what the scale drawer must leave untouched and the base for
    // the expected lens.
    const ZaveComposition before = session->composition();
    click("harmony.scaleLens");
    EXPECT_TRUE(session->composition() == before);

    click("harmony.quickLens");
    // The model's own rule, run on a copy, gives the expected lens. The literal root checked after
    // it is independent of that rule: D is 2, degree 4 counted from zero lies 7 semitones up, and
    // 2 + 7 = 9.
    ZaveHarmony expected = before.harmony;
    expected.chooseLensFromSelection();
    EXPECT_EQ(session->composition().harmony.lens, expected.lens);
    EXPECT_EQ(session->composition().harmony.lens.root, 9);
    EXPECT_TRUE(shown("lens.chordName"));
    // A reopened scale drawer starts afresh on the major collection.
    click("harmony.scaleLens");
    auto* panel = item("scaleLens.panel");
    ASSERT_NE(panel, nullptr);
    // The model is reached as a plain QObject, so its collection is read by property name.
    EXPECT_EQ(panel->property("model").value<QObject*>()->property("collection").toString(), QStringLiteral("Major"));
}

TEST_F(LensDrawers, TheKeysSoundIsChosenAfterTheHeldKeysAreLetGo) {
    show();
    // The notes are put straight into the session with no mouse button down, so no release event
    // can clear them later.
    session->editCore([](VTSessionCore& core) { core.keyboard.heldNotes = {60, 64}; });
    scene->settle();
    // Without this, the later check for no held notes could pass with nothing ever held.
    ASSERT_FALSE(session->core().keyboard.heldNotes.empty());
    QQuickItem* picker = item("keyboard.sound");
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->property("selectedTitle").toString(), QStringLiteral("Warm piano"));
    click("keyboard.sound");
    click("keyboard.sound.choice.1");
    EXPECT_TRUE(session->core().keyboard.heldNotes.empty());
    // Checked in the composition and then in the picker's title, so the choice must reach the
    // model and show on screen.
    EXPECT_EQ(session->composition().keyboardTone, ZaveKeyboardTone::electricPiano);
    EXPECT_EQ(item("keyboard.sound")->property("selectedTitle").toString(), QStringLiteral("Electric piano"));
}

} // namespace
