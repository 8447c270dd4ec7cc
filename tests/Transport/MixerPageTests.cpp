// The mixer page: which channels it shows and in what order, the width that decides the
// console's arrangement, the remembered layout and the audio shortcut.

#include "TransportFixture.h"

#include <QSettings>

using namespace transporttest;

namespace {

// Shows the whole mixer page at chosen sizes and checks its strips, its arrangement and what it
// passes to the session. The choice of large controls lives in QSettings, outside the session and
// the scene, so it is removed before each test starts and again when it ends. The derived
// LargeControls fixture stores that choice before it shows the page, which replaces the strips by
// rows with labels and switches. Items are looked up again after each showPage.
class MixerPage : public TransportTest {
protected:
    void SetUp() override {
        // Comes before the session starts, so that a choice left in the settings cannot decide
        // which arrangement the test sees.
        QSettings().remove(QStringLiteral("veltrane.mixerLargeControls"));
        startAndLoad();
    }
    void TearDown() override { QSettings().remove(QStringLiteral("veltrane.mixerLargeControls")); }
    void showPage(QSize size) { show("MixerView {}", size); }
    QStringList stripOrder() const {
        QStringList ids;
        // The order is that of the console's child items; no x positions are compared. The name
        // prefix leaves out children that are not strips.
        for (QQuickItem* child : item(QStringLiteral("mixer.console"))->childItems())
            if (child->objectName().startsWith(QLatin1String("mixer.strip.")))
                ids.push_back(child->property("layerId").toString());
        return ids;
    }
};

TEST_F(MixerPage, ShowsThePracticeChannelsInOrderAndNothingElse) {
    showPage(QSize(420, 900));
    EXPECT_EQ(stripOrder(), (QStringList{QStringLiteral("Drums"), QStringLiteral("Click"), QStringLiteral("Drone"),
                                         QStringLiteral("Progression"), QStringLiteral("Strum")}));
    // tryFind is used because finding nothing is the expected result here.
    EXPECT_EQ(scene->tryFind(QStringLiteral("mixer.edit.keyboard")), nullptr) << "the keyboard has no channel here";
}

TEST_F(MixerPage, WidthDecidesTheStatusRowAndTheStripsArrangement) {
    struct Case {
        QSize size;
        bool wide;
        double faderHeight;
    };
    // 499 and 500 stand on either side of the width limit. The fader height goes with the page
    // height: among the wide pages, 500 gives 120, 545 gives 125 and 900 gives 132, and the narrow
    // page 900 tall gets 132 as well.
    const Case cases[] = {{{499, 900}, false, 132}, {{500, 500}, true, 120}, {{500, 545}, true, 125}, {{600, 900}, true, 132}};
    for (const auto& c : cases) {
        showPage(c.size);
        auto* status = item(QStringLiteral("mixer.status"));
        EXPECT_EQ(status->isVisible(), !c.wide) << c.size.width();
        auto* strip = item(QStringLiteral("mixer.strip.Drums"));
        EXPECT_EQ(strip->property("wideConsole").toBool(), c.wide) << c.size.width();
        EXPECT_DOUBLE_EQ(strip->property("faderHeight").toDouble(), c.faderHeight) << c.size.height();
    }
}

TEST_F(MixerPage, TheLayoutChoiceIsRemembered) {
    showPage(QSize(420, 900));
    auto* model = scene->root()->findChild<QObject*>(QStringLiteral("mixerModel"));
    ASSERT_NE(model, nullptr);
    model->setProperty("largeControls", true);
    // The choice has to be in the settings at once, with no closing of the page or explicit save.
    EXPECT_TRUE(QSettings().value(QStringLiteral("veltrane.mixerLargeControls")).toBool());
    showPage(QSize(420, 900));
    // The model is looked up afresh after the second showPage, so the value is the one the newly
    // shown page works with.
    EXPECT_TRUE(scene->root()->findChild<QObject*>(QStringLiteral("mixerModel"))->property("largeControls").toBool());
}

TEST_F(MixerPage, AudioShortcutOpensTheAudioWorkspace) {
    showPage(QSize(420, 900));
    click(QStringLiteral("mixer.audioShortcut"));
    // Comparing with a filled optional checks in one step that a tool is presented and that it is
    // the right one.
    EXPECT_EQ(session->presentedTool(), std::optional(ZaveTool::audioWorkspace));
}

TEST_F(MixerPage, Screenshots) {
    session->toggleLayer(QStringLiteral("Drums"), &VTAudioLayer::soloed);
    session->setLayerLevel(QStringLiteral("Drone"), 0.4);
    // 420 and 640 lie on either side of the 500 limit, so the two sets of pictures cover both
    // arrangements with the same solo and level.
    showPage(QSize(420, 760));
    shootEveryTheme(QStringLiteral("mixer-narrow"));
    showPage(QSize(640, 700));
    shootEveryTheme(QStringLiteral("mixer-wide"));
}

} // namespace

namespace {

class LargeControls : public MixerPage {
protected:
    void SetUp() override {
        // The order matters: the base class removes the setting, so storing it earlier would be
        // undone, and the page must be shown after it is stored to come up with large controls.
        MixerPage::SetUp();
        QSettings().setValue(QStringLiteral("veltrane.mixerLargeControls"), true);
        showPage(QSize(420, 1400));
    }
    QString readout(const QString& objectName) const {
        auto* row = item(objectName);
        // A missing row or value gives an empty string, which matches none of the expected texts,
        // so the comparison fails without a crash.
        auto* value = row ? row->findChild<QQuickItem*>(QStringLiteral("value")) : nullptr;
        return value ? value->property("text").toString() : QString();
    }
};

TEST_F(LargeControls, ReadoutsFollowTheLayer) {
    // No strip in the scene confirms that the large arrangement is the one being tested.
    EXPECT_EQ(scene->tryFind(QStringLiteral("mixer.strip.Drums")), nullptr);
    // 0.755 shows that the percentage is cut off: rounding 75.5 would give 76%.
    const std::pair<double, const char*> levels[] = {{0.755, "75%"}, {1.0, "100%"}, {0.0, "0%"}};
    for (const auto& [level, shown] : levels) {
        session->setLayerLevel(QStringLiteral("Drums"), level);
        scene->settle();
        EXPECT_EQ(readout(QStringLiteral("mixer.levelLabel.drums")), QString::fromUtf8(shown)) << level;
    }
    // "Open" includes both of its limits, 0.48 and 0.52; a thousandth beyond either one already
    // names a filter.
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
    // The starting value is read, not assumed. A click that toggled twice would end where it began
    // and fail here.
    EXPECT_EQ(layer(QStringLiteral("Drone")).enabled, !enabled);
    EXPECT_EQ(text(QStringLiteral("mixer.enabled.drone")), enabled ? QStringLiteral("Off") : QStringLiteral("On"));
    click(QStringLiteral("mixer.mute.progression"));
    EXPECT_TRUE(layer(QStringLiteral("Progression")).muted);
    click(QStringLiteral("mixer.solo.drone"));
    EXPECT_TRUE(layer(QStringLiteral("Drone")).soloed);
    // Mute and solo are set on different channels, so this catches a solo that clears another
    // channel's mute.
    EXPECT_TRUE(layer(QStringLiteral("Progression")).muted) << "switches never change each other here";
}

TEST_F(LargeControls, Screenshots) { shootEveryTheme(QStringLiteral("mixer-large")); }

} // namespace
