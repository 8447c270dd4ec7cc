// The Harmony destination as a whole, driven by objectName: the lens drawers inside the harmony
// editor (one open at a time, each tap silencing a preview, the chord drawer aimed at the
// chosen chord), the page scrolling to them when one opens and to an editor another screen
// asked for, the playable keyboard under the editor and the reflection fold that each new page
// starts closed; screenshots of both drawers open in every theme.

#include "HarmonySceneSupport.h"
#include "support/TestSupport.h"

#include "Veltrane/Harmony/ZaveHarmony.h"

#include <QQmlContext>
#include <QQmlProperty>
#include <QSignalSpy>
#include <QTest>

using namespace sessiontest;

namespace {

class HarmonyLensPage : public harmonytest::HarmonyScene<SessionTest> {
protected:
    void SetUp() override {
        startAndLoad();
        session->navigate(VTDestination::harmony);
        settle();
    }
    void showView(QSize size = QSize(430, 900)) {
        showScene(QStringLiteral("import QtQuick\nimport Veltrane.HarmonyScreens\nHarmonyView { }"), size);
    }
    QQuickItem* flickable() const { return scene->find(QStringLiteral("scroller")); }
    double scrollY() const { return flickable()->property("contentY").toDouble(); }
    // Where the page's scroll puts this item at the top edge (as far as the page reaches).
    double topOf(const QString& name) const {
        QQuickItem* f = flickable();
        QQuickItem* content = f->property("contentItem").value<QQuickItem*>();
        const double y = item(name)->mapToItem(content, QPointF(0, 0)).y();
        const double most = std::max(0.0, f->property("contentHeight").toDouble() - f->height());
        return std::clamp(y, 0.0, most);
    }
    QObject* scrollAnimation() const {
        return scene->root()->findChild<QObject*>(QStringLiteral("harmony.scrollAnimation"));
    }
    // Clicks where the control is now, without scrolling the page first.
    void tapInPlace(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        testsupport::click(scene->window(), target);
        scene->settle();
    }
    void waitForScroll() {
        QObject* animation = scrollAnimation();
        ASSERT_NE(animation, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !animation->property("running").toBool(); }, 5000));
        scene->settle();
    }
    QString drawerState(const QString& drawer) const {
        QQuickItem* found = item(drawer);
        return found ? QQmlProperty(found, QStringLiteral("Accessible.description"), qmlContext(found)).read().toString()
                     : QString();
    }
};

TEST_F(HarmonyLensPage, TheDrawersSitInTheEditorOneOpenAtATimeEachTapSilencingAPreview) {
    showView();
    // Both closed: only the row of two buttons, inside the editor.
    QQuickItem* editor = item(QStringLiteral("harmony.page"));
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(scene->tryFind(QStringLiteral("harmony.lensTop"), editor), nullptr);
    EXPECT_FALSE(tryItem(QStringLiteral("harmony.chordDrawer")));
    EXPECT_FALSE(tryItem(QStringLiteral("scaleLens.panel")));
    const struct {
        const char* tap;
        const char* chord;
        const char* scale;
    } steps[] = {
        {"harmony.scaleLens", "Collapsed", "Expanded"},
        {"harmony.quickLens", "Expanded", "Collapsed"}, // straight from one drawer to the other
        {"harmony.quickLens", "Collapsed", "Collapsed"}, // closing silences too
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.tap);
        audio->scalePreview = true;
        const int stops = audio->previewStops;
        press(QString::fromUtf8(s.tap));
        waitForScroll();
        EXPECT_GT(audio->previewStops, stops);
        EXPECT_FALSE(audio->scalePreview);
        EXPECT_EQ(drawerState(QStringLiteral("harmony.quickLens")), QString::fromUtf8(s.chord));
        EXPECT_EQ(drawerState(QStringLiteral("harmony.scaleLens")), QString::fromUtf8(s.scale));
        EXPECT_EQ(bool(tryItem(QStringLiteral("harmony.chordDrawer"))), std::string_view(s.chord) == "Expanded");
        EXPECT_EQ(bool(tryItem(QStringLiteral("scaleLens.panel"))), std::string_view(s.scale) == "Expanded");
    }
}

TEST_F(HarmonyLensPage, TheChordDrawerOpensOnThePadChosenOnThePageAndTheScaleDrawerEditsNothing) {
    showView();
    press(QStringLiteral("harmony.degree.4")); // G in C major
    ASSERT_EQ(harmony().selectedDegree, 4);
    const ZaveComposition before = session->composition();
    press(QStringLiteral("harmony.scaleLens"));
    EXPECT_TRUE(session->composition() == before) << "opening the scale drawer edits nothing";
    QQuickItem* panel = item(QStringLiteral("scaleLens.panel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->property("model").value<QObject*>()->property("collection").toString(), QStringLiteral("Major"));

    press(QStringLiteral("harmony.quickLens"));
    ZaveHarmony expected = before.harmony;
    expected.chooseLensFromSelection();
    EXPECT_EQ(harmony().lens, expected.lens);
    EXPECT_EQ(harmony().lens.root, 7);
    EXPECT_TRUE(tryItem(QStringLiteral("lens.chordName")));

    // Each opening aims again: another pad, close and reopen.
    press(QStringLiteral("harmony.quickLens"));
    press(QStringLiteral("harmony.degree.1")); // D minor
    press(QStringLiteral("harmony.quickLens"));
    EXPECT_EQ(harmony().lens.root, 2);
    EXPECT_EQ(harmony().lens.quality, ZaveChordQuality::minor);
}

// Voicings is another view of the one lens: opened after the student chose a chord in the lens,
// it shows that chord (not the pad's); only a pad chosen since moves the lens again.
TEST_F(HarmonyLensPage, VoicingsShowTheChordChosenInTheLensUntilAnotherPadIsChosen) {
    showView();
    press(QStringLiteral("harmony.degree.0")); // C major
    press(QStringLiteral("harmony.quickLens"));
    waitForScroll(); // the drawer scrolls itself to the top, animated
    ASSERT_EQ(harmony().lensLabel(), QStringLiteral("C"));
    press(QStringLiteral("lens.root"));
    press(QStringLiteral("option.2"));
    press(QStringLiteral("lens.quality"));
    press(QStringLiteral("option.m7"));
    ASSERT_EQ(harmony().lensLabel(), QStringLiteral("Dm7"));

    const auto openVoicings = [&] {
        session->setPresentedTool(std::nullopt);
        scene->settle();
        press(QStringLiteral("harmony.moreTools"));
        press(QStringLiteral("option.voicings"));
        EXPECT_EQ(session->presentedTool(), std::optional(ZaveTool::voicings));
    };
    const auto voicingsShow = [&] {
        testsupport::QmlScene voicings(QStringLiteral("import QtQuick\nimport Veltrane.LensesScreens\nZaveLensView {}"),
                                       QSize(430, 900));
        if (!voicings.root())
            return QStringLiteral("(no page)");
        voicings.root()->setProperty("session", QVariant::fromValue<QObject*>(session.get()));
        voicings.settle();
        QQuickItem* name = voicings.tryFind(QStringLiteral("lens.chordName"));
        return name ? name->property("text").toString() : QStringLiteral("(no chord name)");
    };
    { SCOPED_TRACE("first"); openVoicings(); }
    EXPECT_EQ(harmony().lensLabel(), QStringLiteral("Dm7")) << "the lens's own choice, not the pad's C";
    EXPECT_EQ(voicingsShow(), QStringLiteral("Dm7"));
    // Closed and opened again: still the lens's chord.
    { SCOPED_TRACE("again"); openVoicings(); }
    EXPECT_EQ(harmony().lensLabel(), QStringLiteral("Dm7"));

    // A pad chosen since: the lens and Voicings follow it.
    session->setPresentedTool(std::nullopt);
    press(QStringLiteral("harmony.degree.4")); // G
    { SCOPED_TRACE("after a pad"); openVoicings(); }
    EXPECT_EQ(harmony().lensLabel(), QStringLiteral("G"));
    EXPECT_EQ(voicingsShow(), QStringLiteral("G"));
}

TEST_F(HarmonyLensPage, OpeningADrawerScrollsItToTheTopAnimatedAndClosingLeavesTheScrollAlone) {
    showView();
    QObject* animation = scrollAnimation();
    ASSERT_NE(animation, nullptr);
    QSignalSpy animated(animation, SIGNAL(runningChanged(bool)));
    for (const char* drawer : {"harmony.scaleLens", "harmony.quickLens"}) {
        SCOPED_TRACE(drawer);
        flickable()->setProperty("contentY", 0.0);
        const int runs = int(animated.size());
        tapInPlace(QString::fromUtf8(drawer));
        waitForScroll();
        EXPECT_GT(animated.size(), runs) << "the page moves there animated";
        EXPECT_NEAR(scrollY(), topOf(QStringLiteral("harmony.lensTop")), 1.0);
        EXPECT_GT(scrollY(), 0.0);
    }
    // Scrolled a little further by the student, closing the open drawer moves nothing.
    const double there = scrollY() + 10;
    flickable()->setProperty("contentY", there);
    const int runs = int(animated.size());
    tapInPlace(QStringLiteral("harmony.quickLens"));
    // A scroll would start with the tap itself.
    EXPECT_FALSE(scrollAnimation()->property("running").toBool());
    EXPECT_EQ(drawerState(QStringLiteral("harmony.quickLens")), QStringLiteral("Collapsed"));
    EXPECT_EQ(animated.size(), runs);
    EXPECT_DOUBLE_EQ(scrollY(), there);
}

TEST_F(HarmonyLensPage, AnEditorAskedForIsScrolledToAtOnce) {
    showView();
    QObject* animation = scrollAnimation();
    ASSERT_NE(animation, nullptr);
    QSignalSpy animated(animation, SIGNAL(runningChanged(bool)));
    press(QStringLiteral("harmony.mode.progression"));
    flickable()->setProperty("contentY", 0.0);
    tapInPlace(QStringLiteral("harmony.progression.expand"));
    EXPECT_EQ(animated.size(), 0) << "no animation for an editor";
    EXPECT_NEAR(scrollY(), topOf(QStringLiteral("harmony.progressionSection")), 1.0);
    EXPECT_GT(scrollY(), 0.0);
}

TEST_F(HarmonyLensPage, TheKeyboardStandsUnderTheEditorOpenAtTheHarmonyPlacementUntilThePageGoes) {
    showView(QSize(430, 2400));
    QQuickItem* keyboard = item(QStringLiteral("keyboard.surface"));
    ASSERT_NE(keyboard, nullptr);
    EXPECT_GT(keyboard->mapToScene(QPointF()).y(), item(QStringLiteral("harmony.lensTop"))->mapToScene(QPointF()).y());
    EXPECT_LT(keyboard->mapToScene(QPointF()).y(),
              item(QStringLiteral("harmony.reflection.expand"))->mapToScene(QPointF()).y());
    EXPECT_EQ(session->core().keyboard.placement, VTKeyboardPlacement::harmony);
    EXPECT_TRUE(session->core().keyboard.isOpen);
    ASSERT_FALSE(audio->keyboardPreparations.empty());
    const std::optional<QUuid> owner = audio->keyboardPreparations.back().second;
    ASSERT_TRUE(owner);

    // Redrawing the page (a theme change) keeps the one owner.
    ZaveAppearance::shared()->setSelectedTheme(harmonytest::Theme::darkConsole);
    scene->settle();
    for (const auto& [octave, who] : audio->keyboardPreparations) {
        if (who) {
            EXPECT_EQ(who, owner);
        }
    }

    session->editCore([](VTSessionCore& core) { core.keyboard.heldNotes = {60, 64}; });
    scene.reset();
    EXPECT_TRUE(session->core().keyboard.heldNotes.empty()) << "leaving the page lets go of the keys";
    ASSERT_FALSE(audio->heldNotes.empty());
    EXPECT_TRUE(audio->heldNotes.back().empty());
}

TEST_F(HarmonyLensPage, EachNewPageStartsWithTheReflectionClosed) {
    showView(QSize(430, 2400));
    EXPECT_FALSE(tryItem(QStringLiteral("harmony.reflection.ownWord")));
    press(QStringLiteral("harmony.reflection.expand"));
    EXPECT_TRUE(tryItem(QStringLiteral("harmony.reflection.ownWord")));
    const ZaveComposition before = session->composition();
    showView(QSize(430, 2400));
    EXPECT_FALSE(tryItem(QStringLiteral("harmony.reflection.ownWord")));
    EXPECT_TRUE(session->composition() == before);
}

// Both drawers in every look; at the largest text size too every text fits its box and its
// holder (the fingering line, the Hear key, the scale lens's menus and fret column grew out).
TEST_F(HarmonyLensPage, Screenshots) {
    showView(QSize(430, 900));
    press(QStringLiteral("harmony.scaleLens"));
    waitForScroll();
    EXPECT_GT(shootAndCheckEveryTheme(QStringLiteral("harmony-scale-drawer"), {}, true), 0) << "no body text was judged";
    press(QStringLiteral("harmony.quickLens"));
    waitForScroll();
    EXPECT_GT(shootAndCheckEveryTheme(QStringLiteral("harmony-chord-drawer"), {}, true), 0) << "no body text was judged";
}

} // namespace
