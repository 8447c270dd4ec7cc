// The console mixer's channel strips over a real session: every control writes through the
// session's layer operations and the strip redraws what the session publishes.

#include "TransportFixture.h"

#include <QColor>

using namespace transporttest;

namespace {

// The scene puts one strip for each of the model's layer ids in a row, all bound to one mixer
// model and through it to the session. The tests click or drag parts found by objectName, then
// read the result from the session's layer, from the item's own properties and, for the fader,
// from the mix handed to the audio engine. Where a test changes the session or the root item
// directly, it settles the scene before reading an item, so that the bindings have caught up.
const char* const stripsScene = R"(
Item {
    id: root
    property QtObject session
    property bool wide: false
    ZaveMixerModel { id: mixerModel; objectName: "mixerModel"; session: root.session }
    Rectangle { anchors.fill: parent; color: ZaveStyle.pageFace }
    Row {
        objectName: "strips"
        Repeater {
            model: mixerModel.layerIds
            MixerChannelStrip {
                required property string modelData
                objectName: "strip." + kindKey
                width: 76
                mixer: mixerModel
                layerId: modelData
                wideConsole: root.wide
                faderHeight: 120
            }
        }
    }
}
)";

class ChannelStrip : public TransportTest {
protected:
    void SetUp() override {
        startAndLoad();
        // Wide enough for six strips of 76 side by side, 456 in all.
        show(stripsScene, QSize(6 * 76, 520));
    }
    // The accessible name, read back from the item's attached Accessible object.
    QString accessibleName(const QString& objectName) const {
        auto* found = item(objectName);
        if (!found)
            return {};
        // Qt keeps the attached Accessible object as a child of the item. Its class is private to
        // Qt Quick, so it is recognised by its class name and read through the property system.
        for (QObject* child : found->children())
            if (QByteArray(child->metaObject()->className()).contains("QQuickAccessibleAttached"))
                return child->property("name").toString();
        ADD_FAILURE() << objectName.toStdString() << " has no accessible name";
        return {};
    }
    // The kind must have a strip in the scene and that strip a stripTopBar, as both lookups are
    // used without a null check.
    QColor topBar(const char* kind) const {
        return item(QStringLiteral("strip.") + QString::fromUtf8(kind))
            ->findChild<QQuickItem*>(QStringLiteral("stripTopBar"))
            ->property("color")
            .value<QColor>();
    }
};

TEST_F(ChannelStrip, TheKeysStripIsLabelledForAssistiveTechnology) {
    // The layer whose controls end in "progression" is spoken of as "Keys". The labels also
    // include the current state, so this table relies on the layer starting enabled, not muted and
    // not soloed.
    const std::pair<const char*, const char*> labels[] = {
        {"mixer.edit.progression", "Edit keys"},
        {"mixer.enabledKey.progression", "Keys, enabled"},
        {"mixer.tone.progression", "Keys tone, low-pass to high-pass"},
        {"mixer.level.progression", "Keys level"},
        {"mixer.mute.progression", "Keys mute, off"},
        {"mixer.solo.progression", "Keys solo, off"},
    };
    for (const auto& [name, label] : labels)
        EXPECT_EQ(accessibleName(QString::fromUtf8(name)), QString::fromUtf8(label)) << name;
}

TEST_F(ChannelStrip, FaderDragAndDialTurnChangeTheSessionsLayer) {
    // A fader 120 tall has 100 points of travel.
    drag(QStringLiteral("mixer.level.drums"), QPointF(30, 110), QPointF(30, 35));
    // The pointer moves up from 110 to 35, which is 75 of the 100 points of travel, hence 0.75.
    EXPECT_NEAR(layer(QStringLiteral("Drums")).level, 0.75, 1e-9);
    EXPECT_EQ(text(QStringLiteral("mixer.levelReadout.drums")), QStringLiteral("75"));
    EXPECT_EQ(item(QStringLiteral("mixer.level.drums"))->property("accessibleValue").toString(),
              QStringLiteral("75 percent"));

    // The dial is checked against its starting value, because a turn adds to the tone: 30 points
    // upwards add 0.25, whatever the tone was before.
    const double tone = layer(QStringLiteral("Click")).tone;
    drag(QStringLiteral("mixer.tone.click"), QPointF(30, 30), QPointF(30, 0));
    EXPECT_NEAR(layer(QStringLiteral("Click")).tone, tone + 0.25, 1e-9);
    EXPECT_NEAR(item(QStringLiteral("mixer.tone.click"))->property("value").toDouble(), tone + 0.25, 1e-9);
    // The engine is handed the new mix.
    waitFor([&] { return !audio->configurations.empty(); });
    // The wait above ends at the first configuration, which may be older than the last change.
    // Settling lets later ones arrive, so that the last entry carries the new level.
    settle();
    const VTMixer& heard = audio->configurations.back().mixer;
    const auto drums = std::find_if(heard.layers.begin(), heard.layers.end(),
                                    [](const VTAudioLayer& l) { return l.id == QLatin1String("Drums"); });
    // Stops here if the layer is missing, since the next line dereferences the iterator.
    ASSERT_NE(drums, heard.layers.end());
    EXPECT_NEAR(drums->level, 0.75, 1e-9);
}

TEST_F(ChannelStrip, ReadoutTruncatesTheLevel) {
    // 0.29 is the telling case: as a double, 0.29 * 100 is slightly below 29, so cutting off the
    // fraction gives 28 where rounding would give 29.
    const std::pair<double, const char*> cases[] = {{0.75, "75"}, {0.29, "28"}, {1.0, "100"}, {0.0, "0"}};
    for (const auto& [level, shown] : cases) {
        session->setLayerLevel(QStringLiteral("Drone"), level);
        scene->settle();
        EXPECT_EQ(text(QStringLiteral("mixer.levelReadout.drone")), QString::fromUtf8(shown)) << level;
    }
}

TEST_F(ChannelStrip, MuteSoloAndOnOffKeysToggleTheLayer) {
    // Taken before the first click, as the colour of a strip that is on and not muted. The later
    // checks compare with it, including the one on the click strip.
    const QColor green = topBar("drums");
    click(QStringLiteral("mixer.mute.drums"));
    EXPECT_TRUE(layer(QStringLiteral("Drums")).muted);
    EXPECT_EQ(accessibleName(QStringLiteral("mixer.mute.drums")), QStringLiteral("Drums mute, on"));
    EXPECT_NE(topBar("drums"), green) << "a muted strip's bar is the rule colour";
    // Muting and switching off are separate fields: a muted layer still reads ON.
    EXPECT_EQ(text(QStringLiteral("mixer.enabledKey.drums")), QStringLiteral("ON"));
    click(QStringLiteral("mixer.mute.drums"));
    EXPECT_FALSE(layer(QStringLiteral("Drums")).muted);

    click(QStringLiteral("mixer.solo.drums"));
    // The mute was taken back first, so the bar colour checked below depends on solo alone.
    EXPECT_TRUE(layer(QStringLiteral("Drums")).soloed);
    EXPECT_EQ(accessibleName(QStringLiteral("mixer.solo.drums")), QStringLiteral("Drums solo, on"));
    EXPECT_EQ(topBar("drums"), green) << "solo leaves the bar alone";

    // The key toggles, so the expected OFF relies on the click layer starting enabled.
    click(QStringLiteral("mixer.enabledKey.click"));
    EXPECT_EQ(layer(QStringLiteral("Click")).enabled, false);
    EXPECT_EQ(text(QStringLiteral("mixer.enabledKey.click")), QStringLiteral("OFF"));
    EXPECT_EQ(accessibleName(QStringLiteral("mixer.enabledKey.click")), QStringLiteral("Click, off"));
    EXPECT_NE(topBar("click"), green);
}

TEST_F(ChannelStrip, NameKeyOpensTheEditorOfItsChannel) {
    click(QStringLiteral("mixer.edit.drone"));
    ASSERT_TRUE(session->editorJump().has_value());
    EXPECT_EQ(session->editorJump()->target, ZaveEditorTarget::drone);
    // The keyboard layer has no editor of its own, and shows its own name.
    const auto jump = session->editorJump();
    click(QStringLiteral("mixer.edit.keyboard"));
    EXPECT_EQ(session->editorJump(), jump);
    EXPECT_EQ(accessibleName(QStringLiteral("mixer.edit.keyboard")), QStringLiteral("Edit keyboard"));
}

TEST_F(ChannelStrip, MuteAndSoloShareARowOnlyOnAWideConsole) {
    auto* mute = item(QStringLiteral("mixer.mute.drums"));
    auto* solo = item(QStringLiteral("mixer.solo.drums"));
    // Scene y grows downwards, so a greater y means that solo sits below mute. mapToScene({}) maps
    // each item's top left corner.
    EXPECT_GT(solo->mapToScene({}).y(), mute->mapToScene({}).y());
    // The root property feeds every strip's wideConsole. The two pointers taken above are used
    // again afterwards, so the change has to move the same items and not create new ones.
    scene->root()->setProperty("wide", true);
    scene->settle();
    EXPECT_EQ(solo->mapToScene({}).y(), mute->mapToScene({}).y());
    EXPECT_GT(solo->mapToScene({}).x(), mute->mapToScene({}).x());
}

TEST_F(ChannelStrip, Screenshots) {
    // Brings the differing looks into one picture: a muted, a soloed and a switched-off strip, and
    // one dial towards each end. The toggles flip the starting values, so the picture depends on
    // the loaded defaults.
    session->toggleLayer(QStringLiteral("Drums"), &VTAudioLayer::muted);
    session->toggleLayer(QStringLiteral("Strum"), &VTAudioLayer::soloed);
    session->toggleLayer(QStringLiteral("Click"), &VTAudioLayer::enabled);
    session->setLayerTone(QStringLiteral("Drone"), 0.85);
    session->setLayerTone(QStringLiteral("Progression"), 0.1);
    scene->settle();
    shootEveryTheme(QStringLiteral("strips"));
}

} // namespace
