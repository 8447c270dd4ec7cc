// The mixer page: which channels it shows and in what order, the width that decides the
// console's arrangement, the remembered layout and the audio shortcut.

#include "TransportFixture.h"

#include <QAccessible>
#include <QSettings>
#include <QTest>

using namespace transporttest;

namespace {

// Shows the mixer page over a loaded session at chosen window sizes and checks its channels,
// layout, menu, focus order and accessible state. The choice between the console and the large
// controls is kept in QSettings, outside both the page and the session, so the fixture clears it
// before and after a test. Tests either choose a layout in the menu or write the setting before
// showing the page, then compare the items on screen with the session's layers. The theme and the
// text size are shared in the same way and are put back by the tests that change them.
class MixerPage : public TransportTest {
protected:
    void SetUp() override {
        // Settings outlive a test, so a layout stored earlier would otherwise decide which
        // controls appear here.
        QSettings().remove(QStringLiteral("veltrane.mixerLargeControls"));
        startAndLoad();
    }
    void TearDown() override { QSettings().remove(QStringLiteral("veltrane.mixerLargeControls")); }
    void showPage(QSize size) { show("MixerView {}", size); }
    // Gives the layer ids in the order of the console's child items, passing over children whose
    // name lacks the strip prefix.
    QStringList stripOrder() const {
        QStringList ids;
        for (QQuickItem* child : item(QStringLiteral("mixer.console"))->childItems())
            if (child->objectName().startsWith(QLatin1String("mixer.strip.")))
                ids.push_back(child->property("layerId").toString());
        return ids;
    }
};

TEST_F(MixerPage, ShowsThePracticeChannelsInOrderAndNothingElse) {
    // At 420 wide the page is in its narrow form, and with no stored choice it shows the console.
    showPage(QSize(420, 900));
    EXPECT_EQ(stripOrder(), (QStringList{QStringLiteral("Drums"), QStringLiteral("Click"), QStringLiteral("Drone"),
                                         QStringLiteral("Progression"), QStringLiteral("Strum")}));
    EXPECT_EQ(scene->tryFind(QStringLiteral("mixer.edit.keyboard")), nullptr) << "the keyboard has no channel here";
}

TEST_F(MixerPage, WidthDecidesTheStatusRowAndTheStripsArrangement) {
    struct Case {
        QSize size;
        bool wide;
        double faderHeight;
    };
    // 499 and 500 sit on either side of the width limit. On a wide console the fader's height
    // follows the window's: 120 at 500, 125 at 545 and 132 at 900.
    const Case cases[] = {{{499, 900}, false, 132}, {{500, 500}, true, 120}, {{500, 545}, true, 125}, {{600, 900}, true, 132}};
    for (const auto& c : cases) {
        showPage(c.size);
        auto* status = item(QStringLiteral("mixer.status"));
        // The status row shows on the narrow page only.
        EXPECT_EQ(status->isVisible(), !c.wide) << c.size.width();
        auto* strip = item(QStringLiteral("mixer.strip.Drums"));
        EXPECT_EQ(strip->property("wideConsole").toBool(), c.wide) << c.size.width();
        EXPECT_DOUBLE_EQ(strip->property("faderHeight").toDouble(), c.faderHeight) << c.size.height();
    }
}

// The Layout key opens the themed menu with a check on the current layout; a choice there
// switches the layout and is remembered.
TEST_F(MixerPage, TheLayoutChoiceIsMadeInItsMenuAndRemembered) {
    showPage(QSize(420, 900));
    // Opens the menu with its key before looking for the row. A missing row records a failure and
    // leaves the lambda, not the whole test.
    const auto choose = [&](const char* row) {
        click(QStringLiteral("mixer.layout"));
        auto* found = menuRow(QStringLiteral("mixer.layoutMenu"), QString::fromUtf8(row));
        ASSERT_NE(found, nullptr);
        testsupport::click(scene->window(), found);
        scene->settle();
    };
    // A row that cannot be found counts as unchecked, so the row expected to be on is tested along
    // with the one expected to be off.
    const auto checked = [&](const char* row) {
        auto* found = menuRow(QStringLiteral("mixer.layoutMenu"), QString::fromUtf8(row));
        return found && found->property("checked").toBool();
    };
    EXPECT_TRUE(checked("mixer.layout.console"));
    EXPECT_FALSE(checked("mixer.layout.large"));
    choose("mixer.layout.large");
    EXPECT_TRUE(item(QStringLiteral("mixer.large"))->isVisible());
    // The choice has to reach the settings, not just the page that is open.
    EXPECT_TRUE(QSettings().value(QStringLiteral("veltrane.mixerLargeControls")).toBool());
    EXPECT_TRUE(checked("mixer.layout.large"));
    EXPECT_FALSE(checked("mixer.layout.console"));
    // Shows the page anew, so its layout can come only from the stored choice.
    showPage(QSize(420, 900));
    EXPECT_TRUE(item(QStringLiteral("mixer.large"))->isVisible());
    choose("mixer.layout.console");
    EXPECT_FALSE(item(QStringLiteral("mixer.large"))->isVisible());
    EXPECT_FALSE(QSettings().value(QStringLiteral("veltrane.mixerLargeControls")).toBool());
}

// Two mixer pages open at once (a sheet and a window) show the one stored layout: a choice on
// one switches the other at once, without reopening it.
TEST_F(MixerPage, TheLayoutChoiceReachesEveryOpenMixerAtOnce) {
    show("Row { MixerView { objectName: \"sheet\"; width: 420; height: 900 } "
         "MixerView { objectName: \"window\"; width: 420; height: 900 } }",
         QSize(840, 900));
    // Both pages contain items of the same names, so the search starts from the named page.
    const auto largeShown = [&](const char* page) {
        auto* large = scene->tryFind(QStringLiteral("mixer.large"), item(QString::fromUtf8(page)));
        return large && large->isVisible();
    };
    // Both must begin on the console, or the later checks would prove no change.
    ASSERT_FALSE(largeShown("sheet"));
    ASSERT_FALSE(largeShown("window"));
    auto* layoutKey = scene->tryFind(QStringLiteral("mixer.layout"), item(QStringLiteral("sheet")));
    ASSERT_NE(layoutKey, nullptr);
    testsupport::click(scene->window(), layoutKey);
    scene->settle();
    // The page's name is passed along because each page has its own layout menu.
    auto* large = menuRow(QStringLiteral("mixer.layoutMenu"), QStringLiteral("mixer.layout.large"), QStringLiteral("sheet"));
    ASSERT_NE(large, nullptr);
    testsupport::click(scene->window(), large);
    scene->settle();
    EXPECT_TRUE(largeShown("sheet"));
    EXPECT_TRUE(largeShown("window")) << "the other open mixer keeps the old layout";
    // Asks through Qt's accessibility interface, as a screen reader would, on the page that was
    // not clicked.
    QAccessibleInterface* other = QAccessible::queryAccessibleInterface(
        scene->tryFind(QStringLiteral("mixer.layout"), item(QStringLiteral("window"))));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->text(QAccessible::Value), QStringLiteral("Large controls")) << "its layout menu reads the new choice";
}

// The Layout menu is drawn in the theme (its panel colour, its ink), not the stock white popup.
TEST_F(MixerPage, TheLayoutMenuWearsTheTheme) {
    showPage(QSize(420, 900));
    for (Theme theme : everyTheme) {
        ZaveAppearance::shared()->setSelectedTheme(theme);
        click(QStringLiteral("mixer.layout"));
        // Looked up as a QObject: a Qt Quick popup is not an item, so a search for items would
        // miss it.
        auto* menu = scene->root()->findChild<QObject*>(QStringLiteral("mixer.layoutMenu"));
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->property("visible").toBool());
        auto* background = menu->property("background").value<QQuickItem*>();
        ASSERT_NE(background, nullptr);
        QColor face;
        // The colour of the last child wins, the one stacked on top unless a z value says
        // otherwise.
        for (QQuickItem* child : background->childItems())
            face = child->property("color").value<QColor>();
        EXPECT_EQ(face.name(), ZaveStyle::colour(ZaveStyle::Colour::panelFace, theme).name()) << styletest::themeName(theme);
        // Closes the menu, so that the click in the next pass opens it again under the next theme.
        QTest::keyClick(&scene->window(), Qt::Key_Escape);
        scene->settle();
    }
    ZaveAppearance::shared()->setSelectedTheme(Theme::original);
}

TEST_F(MixerPage, AudioShortcutOpensTheAudioWorkspace) {
    showPage(QSize(420, 900));
    click(QStringLiteral("mixer.audioShortcut"));
    // The session records which tool is presented, so the shortcut is checked there and not in the
    // scene.
    EXPECT_EQ(session->presentedTool(), std::optional(ZaveTool::audioWorkspace));
}

// On, Mute and Solo tell a screen reader they are selected while on, in both layouts.
TEST_F(MixerPage, SwitchesExposeTheirSelectedState) {
    // Gives whether the control can be checked and whether it is. The first tells a switch that is
    // off from a control that reports no such state.
    const auto selected = [&](const char* name) {
        auto* found = item(QString::fromUtf8(name));
        if (!found)
            return std::pair(false, false);
        if (QObject* attached = testsupport::accessibleOf(found))
            return std::pair(attached->property("checkable").toBool(), attached->property("checked").toBool());
        // Records the failure under the control's name and lets the other checks go on.
        ADD_FAILURE() << name << " has no accessible state";
        return std::pair(false, false);
    };
    for (bool large : {false, true}) {
        // Written before the page is shown, so the page opens in the layout under test.
        QSettings().setValue(QStringLiteral("veltrane.mixerLargeControls"), large);
        showPage(QSize(420, 1400));
        // The on/off key has a different name in each layout, while mute and solo keep theirs.
        const char* enabledKey = large ? "mixer.enabled.drums" : "mixer.enabledKey.drums";
        // The starting state is read from the session, so the check holds whether the drums begin
        // on or off.
        const bool on = layer(QStringLiteral("Drums")).enabled;
        EXPECT_EQ(selected(enabledKey), std::pair(true, on)) << large;
        EXPECT_EQ(selected("mixer.mute.drums"), std::pair(true, false)) << large;
        click(QStringLiteral("mixer.mute.drums"));
        EXPECT_EQ(selected("mixer.mute.drums"), std::pair(true, true)) << large;
        click(QString::fromUtf8(enabledKey));
        EXPECT_EQ(selected(enabledKey), std::pair(true, !on)) << large;
        click(QStringLiteral("mixer.solo.drums"));
        EXPECT_EQ(selected("mixer.solo.drums"), std::pair(true, true)) << large;
        click(QStringLiteral("mixer.solo.drums"));
        EXPECT_EQ(selected("mixer.solo.drums"), std::pair(true, false)) << large;
        // Mute and on/off are switched back because the session outlives the page: the second pass
        // expects an unmuted layer again. Solo was already undone by its second click.
        click(QStringLiteral("mixer.mute.drums"));
        click(QString::fromUtf8(enabledKey));
    }
}

// Tab reaches every control of the console page in order, each with its focus ring.
TEST_F(MixerPage, TabReachesEveryControlInOrderWithAFocusRing) {
    showPage(QSize(420, 1200));
    // The names of the controls in the order Tab reaches them; one without a focus ring comes with
    // the prefix "no ring".
    const QStringList reached = tabCycle();
    for (const QString& name : reached)
        EXPECT_FALSE(name.startsWith(QLatin1String("no ring"))) << name.toStdString();
    // The layout key, then six controls for each of five channels: 31 names, going through one
    // strip before the next.
    QStringList expected{QStringLiteral("mixer.layout")};
    for (const char* kind : {"drums", "click", "drone", "progression", "strum"})
        for (const char* control : {"mixer.edit.", "mixer.enabledKey.", "mixer.tone.", "mixer.level.", "mixer.mute.", "mixer.solo."})
            expected << QString::fromUtf8(control) + QString::fromUtf8(kind);
    // The named controls come in this order; the panels below follow them.
    QStringList named;
    // Keeps the reached order and any repeats, so a control that is missing, out of place or
    // reached twice makes the lists differ.
    for (const QString& name : reached)
        if (expected.contains(name))
            named << name;
    EXPECT_EQ(named, expected) << reached.join(QLatin1Char(' ')).toStdString();
}

// The strips' labels grow with the text size (to xxxLarge, where keys stop): at the largest
// size they stood at the 8 to 11 pixels of the standard size.
TEST_F(MixerPage, StripLabelsGrowWithTheTextSize) {
    // A label that is not found gives 0, which fails both the exact check and the later minimum.
    const auto pixels = [&](const char* control, const char* label) {
        auto* found = scene->tryFind(QString::fromUtf8(label), item(QString::fromUtf8(control)));
        return found ? found->property("font").value<QFont>().pixelSize() : 0;
    };
    showPage(QSize(640, 900));
    const int name = pixels("mixer.edit.drums", "name"), mute = pixels("mixer.mute.drums", "title");
    EXPECT_EQ(name, 11);
    EXPECT_EQ(mute, 11);
    // The page stays open, so its labels must follow the change without being built again.
    ZaveAppearance::shared()->setTextSize(ZaveTextSize::accessibility5);
    scene->settle();
    EXPECT_GE(pixels("mixer.edit.drums", "name"), 16);
    EXPECT_GE(pixels("mixer.mute.drums", "title"), 16);
    // The text size is shared, and the pixel sizes expected at the start of this test hold at the
    // standard size.
    ZaveAppearance::shared()->setTextSize(zavetextsize::standard);
}

TEST_F(MixerPage, Screenshots) {
    // A solo and a lowered fader give the pictures more than the starting state to show.
    session->toggleLayer(QStringLiteral("Drums"), &VTAudioLayer::soloed);
    session->setLayerLevel(QStringLiteral("Drone"), 0.4);
    showPage(QSize(420, 760));
    EXPECT_GT(shootEveryTheme(QStringLiteral("mixer-narrow")), 0) << "no body text was judged";
    showPage(QSize(640, 700));
    EXPECT_GT(shootEveryTheme(QStringLiteral("mixer-wide")), 0) << "no body text was judged";
    ZaveAppearance::shared()->setTextSize(ZaveTextSize::accessibility5);
    showPage(QSize(640, 900));
    EXPECT_GT(shootEveryTheme(QStringLiteral("mixer-wide-largest")), 0) << "no body text was judged";
    // The menu is left open, so the last set of pictures shows it at the largest text size.
    click(QStringLiteral("mixer.layout"));
    EXPECT_GT(shootEveryTheme(QStringLiteral("mixer-layout-menu-largest")), 0) << "no body text was judged";
    ZaveAppearance::shared()->setTextSize(zavetextsize::standard);
}

} // namespace

namespace {

class LargeControls : public MixerPage {
protected:
    void SetUp() override {
        // The base clears the stored layout and loads the session, so it has to run before the
        // setting is written; the other way round it would wipe the choice. The inherited TearDown
        // removes it again.
        MixerPage::SetUp();
        QSettings().setValue(QStringLiteral("veltrane.mixerLargeControls"), true);
        showPage(QSize(420, 1400));
    }
    // A missing row or value label gives a null string, which fails the comparison without a
    // crash.
    QString readout(const QString& objectName) const {
        auto* row = item(objectName);
        auto* value = row ? row->findChild<QQuickItem*>(QStringLiteral("value")) : nullptr;
        return value ? value->property("text").toString() : QString();
    }
};

TEST_F(LargeControls, ReadoutsFollowTheLayer) {
    // The console's strips are not just hidden here: they cannot be found at all.
    EXPECT_EQ(scene->tryFind(QStringLiteral("mixer.strip.Drums")), nullptr);
    // 0.755 shows 75% because the fraction is cut off; rounding would show 76%.
    const std::pair<double, const char*> levels[] = {{0.755, "75%"}, {1.0, "100%"}, {0.0, "0%"}};
    for (const auto& [level, shown] : levels) {
        session->setLayerLevel(QStringLiteral("Drums"), level);
        scene->settle();
        EXPECT_EQ(readout(QStringLiteral("mixer.levelLabel.drums")), QString::fromUtf8(shown)) << level;
    }
    // The values at and just beyond both edges: 0.48 and 0.52 are open, 0.479 and 0.521 are not.
    const std::pair<double, const char*> tones[] = {{0.48, "Open"}, {0.52, "Open"}, {0.479, "Low-pass"}, {0.521, "High-pass"}};
    for (const auto& [tone, shown] : tones) {
        session->setLayerTone(QStringLiteral("Progression"), tone);
        scene->settle();
        EXPECT_EQ(readout(QStringLiteral("mixer.toneLabel.progression")), QString::fromUtf8(shown)) << tone;
    }
}

TEST_F(LargeControls, SwitchesToggleTheirFieldOnce) {
    const bool enabled = layer(QStringLiteral("Drone")).enabled;
    click(QStringLiteral("mixer.enabled.drone"));
    // One click must flip the field once; a switch that fired twice would end where it began.
    EXPECT_EQ(layer(QStringLiteral("Drone")).enabled, !enabled);
    // Enabled holds the state from before the click, so the label is expected to read the
    // opposite.
    EXPECT_EQ(text(QStringLiteral("mixer.enabled.drone")), enabled ? QStringLiteral("Off") : QStringLiteral("On"));
    click(QStringLiteral("mixer.mute.progression"));
    EXPECT_TRUE(layer(QStringLiteral("Progression")).muted);
    click(QStringLiteral("mixer.solo.drone"));
    EXPECT_TRUE(layer(QStringLiteral("Drone")).soloed);
    // The solo on the drone must leave the mute set on another channel as it was.
    EXPECT_TRUE(layer(QStringLiteral("Progression")).muted) << "switches never change each other here";
}

TEST_F(LargeControls, Screenshots) {
    EXPECT_GT(shootEveryTheme(QStringLiteral("mixer-large")), 0) << "no body text was judged";
    ZaveAppearance::shared()->setTextSize(ZaveTextSize::accessibility5);
    // The page is shown again after the size change, so these pictures come from a layout built at
    // the largest text.
    showPage(QSize(420, 1400));
    EXPECT_GT(shootEveryTheme(QStringLiteral("mixer-large-largest")), 0) << "no body text was judged";
    ZaveAppearance::shared()->setTextSize(zavetextsize::standard);
}

} // namespace
