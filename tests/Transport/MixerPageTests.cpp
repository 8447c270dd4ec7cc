// The mixer page: which channels it shows and in what order, the width that decides the
// console's arrangement, the remembered layout and the audio shortcut.

#include "TransportFixture.h"

#include <QSettings>

using namespace transporttest;

namespace {

class MixerPage : public TransportTest {
protected:
    void SetUp() override {
        QSettings().remove(QStringLiteral("veltrane.mixerLargeControls"));
        startAndLoad();
    }
    void TearDown() override { QSettings().remove(QStringLiteral("veltrane.mixerLargeControls")); }
    void showPage(QSize size) { show("MixerView {}", size); }
    QStringList stripOrder() const {
        QStringList ids;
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
    EXPECT_EQ(scene->tryFind(QStringLiteral("mixer.edit.keyboard")), nullptr) << "the keyboard has no channel here";
}

TEST_F(MixerPage, WidthDecidesTheStatusRowAndTheStripsArrangement) {
    struct Case {
        QSize size;
        bool wide;
        double faderHeight;
    };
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
    EXPECT_TRUE(QSettings().value(QStringLiteral("veltrane.mixerLargeControls")).toBool());
    showPage(QSize(420, 900));
    EXPECT_TRUE(scene->root()->findChild<QObject*>(QStringLiteral("mixerModel"))->property("largeControls").toBool());
}

TEST_F(MixerPage, AudioShortcutOpensTheAudioWorkspace) {
    showPage(QSize(420, 900));
    click(QStringLiteral("mixer.audioShortcut"));
    EXPECT_EQ(session->presentedTool(), std::optional(ZaveTool::audioWorkspace));
}

TEST_F(MixerPage, Screenshots) {
    session->toggleLayer(QStringLiteral("Drums"), &VTAudioLayer::soloed);
    session->setLayerLevel(QStringLiteral("Drone"), 0.4);
    showPage(QSize(420, 760));
    shootEveryTheme(QStringLiteral("mixer-narrow"));
    showPage(QSize(640, 700));
    shootEveryTheme(QStringLiteral("mixer-wide"));
}

} // namespace
