// The console mixer's channel strips over a real session: every control writes through the
// session's layer operations and the strip redraws what the session publishes.

#include "TransportFixture.h"

#include "Audio/SchedulerTestSupport.h"

#include <QColor>

using namespace transporttest;

namespace {

// Builds a row of channel strips from the mixer model's layer ids, for tests that drag and click
// them and then compare the session's layers with what the strips show. A strip is named after its
// kindKey, which is how topBar() finds it, and root.wide switches the strips' arrangement from
// outside. The first fixture checks the mix handed to the audio side as configuration. The second
// renders sound, records it through a tap and measures how its loudness and tone change. Both load
// or start the session before the scene that binds to it.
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
        // Room for six strips of 76, 456 in all: the five channels with an editor and the
        // keyboard.
        show(stripsScene, QSize(6 * 76, 520));
    }
    // Takes the kind as the strip's kindKey spells it, in lower case, such as "drums"; layer ids
    // such as "Drums" are capitalised.
    QColor topBar(const char* kind) const {
        return item(QStringLiteral("strip.") + QString::fromUtf8(kind))
            ->findChild<QQuickItem*>(QStringLiteral("stripTopBar"))
            ->property("color")
            .value<QColor>();
    }
};

TEST_F(ChannelStrip, TheKeysStripIsLabelledForAssistiveTechnology) {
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
    // The travel runs from y = 10 to y = 110, so letting go at y = 35 gives (110 - 35) / 100 =
    // 0.75.
    EXPECT_NEAR(layer(QStringLiteral("Drums")).level, 0.75, 1e-9);
    EXPECT_EQ(text(QStringLiteral("mixer.levelReadout.drums")), QStringLiteral("75"));
    EXPECT_EQ(item(QStringLiteral("mixer.level.drums"))->property("accessibleValue").toString(),
              QStringLiteral("75 percent"));

    // A dial drag adds to the value it starts from, so the starting tone is read first. 30 points
    // up add 30 / 120 = 0.25.
    const double tone = layer(QStringLiteral("Click")).tone;
    drag(QStringLiteral("mixer.tone.click"), QPointF(30, 30), QPointF(30, 0));
    EXPECT_NEAR(layer(QStringLiteral("Click")).tone, tone + 0.25, 1e-9);
    EXPECT_NEAR(item(QStringLiteral("mixer.tone.click"))->property("value").toDouble(), tone + 0.25, 1e-9);
    // The engine is handed the new mix.
    waitFor([&] { return !audio->configurations.empty(); });
    settle();
    // Configurations pile up as the mix changes, so the last one is read, after settling.
    const VTMixer& heard = audio->configurations.back().mixer;
    // Found by id, so the test does not depend on the order of the layers in the mix.
    const auto drums = std::find_if(heard.layers.begin(), heard.layers.end(),
                                    [](const VTAudioLayer& l) { return l.id == QLatin1String("Drums"); });
    ASSERT_NE(drums, heard.layers.end());
    EXPECT_NEAR(drums->level, 0.75, 1e-9);
}

TEST_F(ChannelStrip, ReadoutTruncatesTheLevel) {
    // 0.29 tells truncation from rounding: in doubles 0.29 * 100 falls just below 29, so it shows
    // 28.
    const std::pair<double, const char*> cases[] = {{0.75, "75"}, {0.29, "28"}, {1.0, "100"}, {0.0, "0"}};
    for (const auto& [level, shown] : cases) {
        session->setLayerLevel(QStringLiteral("Drone"), level);
        scene->settle();
        EXPECT_EQ(text(QStringLiteral("mixer.levelReadout.drone")), QString::fromUtf8(shown)) << level;
    }
}

TEST_F(ChannelStrip, MuteSoloAndOnOffKeysToggleTheLayer) {
    // Taken while the drums are neither muted nor off; later colours are compared with this one.
    const QColor green = topBar("drums");
    click(QStringLiteral("mixer.mute.drums"));
    EXPECT_TRUE(layer(QStringLiteral("Drums")).muted);
    EXPECT_EQ(accessibleName(QStringLiteral("mixer.mute.drums")), QStringLiteral("Drums mute, on"));
    EXPECT_NE(topBar("drums"), green) << "a muted strip's bar is the rule colour";
    // Muting leaves the on/off state alone, so the key still reads ON.
    EXPECT_EQ(text(QStringLiteral("mixer.enabledKey.drums")), QStringLiteral("ON"));
    // The mute is lifted before solo is tried, so the bar comparison below concerns solo alone.
    click(QStringLiteral("mixer.mute.drums"));
    EXPECT_FALSE(layer(QStringLiteral("Drums")).muted);

    click(QStringLiteral("mixer.solo.drums"));
    EXPECT_TRUE(layer(QStringLiteral("Drums")).soloed);
    EXPECT_EQ(accessibleName(QStringLiteral("mixer.solo.drums")), QStringLiteral("Drums solo, on"));
    EXPECT_EQ(topBar("drums"), green) << "solo leaves the bar alone";

    click(QStringLiteral("mixer.enabledKey.click"));
    EXPECT_EQ(layer(QStringLiteral("Click")).enabled, false);
    EXPECT_EQ(text(QStringLiteral("mixer.enabledKey.click")), QStringLiteral("OFF"));
    EXPECT_EQ(accessibleName(QStringLiteral("mixer.enabledKey.click")), QStringLiteral("Click, off"));
    // The bar of a channel that is off is compared with the green taken from the drums.
    EXPECT_NE(topBar("click"), green);
}

TEST_F(ChannelStrip, NameKeyOpensTheEditorOfItsChannel) {
    const struct {
        const char* kind;
        ZaveEditorTarget target;
    } channels[] = {{"drums", ZaveEditorTarget::drums},
                    {"click", ZaveEditorTarget::click},
                    {"progression", ZaveEditorTarget::progression},
                    {"strum", ZaveEditorTarget::strum},
                    {"drone", ZaveEditorTarget::drone}};
    for (const auto& channel : channels) {
        SCOPED_TRACE(channel.kind);
        const auto before = session->editorJump();
        click(QStringLiteral("mixer.edit.") + QString::fromLatin1(channel.kind));
        // The optional must hold a jump before its target is read below.
        ASSERT_TRUE(session->editorJump().has_value());
        EXPECT_EQ(session->editorJump()->target, channel.target);
        EXPECT_NE(session->editorJump(), before) << "a fresh jump each press";
    }
    // The keyboard layer has no editor of its own, and shows its own name.
    const auto jump = session->editorJump();
    // The last jump, the one to the drone, must still stand after this press.
    click(QStringLiteral("mixer.edit.keyboard"));
    EXPECT_EQ(session->editorJump(), jump);
    EXPECT_EQ(accessibleName(QStringLiteral("mixer.edit.keyboard")), QStringLiteral("Edit keyboard"));
}

TEST_F(ChannelStrip, MuteAndSoloShareARowOnlyOnAWideConsole) {
    // The two items are looked up once and kept: the wide console rearranges these same keys.
    auto* mute = item(QStringLiteral("mixer.mute.drums"));
    auto* solo = item(QStringLiteral("mixer.solo.drums"));
    // Scene y grows downward, so solo stands below mute. Scene coordinates make the two comparable
    // whatever parents they have.
    EXPECT_GT(solo->mapToScene({}).y(), mute->mapToScene({}).y());
    scene->root()->setProperty("wide", true);
    // The new positions can be read once the layout has run.
    scene->settle();
    EXPECT_EQ(solo->mapToScene({}).y(), mute->mapToScene({}).y());
    EXPECT_GT(solo->mapToScene({}).x(), mute->mapToScene({}).x());
}

TEST_F(ChannelStrip, Screenshots) {
    // Puts the strips into different states, so that one picture shows a mute, a solo, a switched
    // on/off key and tones near both ends of the dial.
    session->toggleLayer(QStringLiteral("Drums"), &VTAudioLayer::muted);
    session->toggleLayer(QStringLiteral("Strum"), &VTAudioLayer::soloed);
    session->toggleLayer(QStringLiteral("Click"), &VTAudioLayer::enabled);
    session->setLayerTone(QStringLiteral("Drone"), 0.85);
    session->setLayerTone(QStringLiteral("Progression"), 0.1);
    scene->settle();
    // A count above zero is required, or the run would pass without having judged any text.
    EXPECT_GT(shootEveryTheme(QStringLiteral("strips")), 0) << "no body text was judged";
}

// The strips over a session on the app's own engine, rendering on the null device: what the
// controls do is heard in the output mix.
class ChannelStripOnTheEngine : public TransportTest {
protected:
    // What a stretch of the output holds: its energy, and how much of it lies in the highs
    // (the energy of the sample-to-sample steps over the energy, 2 for a lone click).
    struct Heard {
        // The sum of the squared samples, so it grows with the square of the level: half the level
        // gives a quarter of the energy.
        double energy = 0;
        // Does not depend on the level: scaling the samples by g multiplies both sums by g
        // squared, which cancels in the ratio.
        double brightness = 0;
    };

    void SetUp() override {
        startOnTheEngine();
        // Every drum hit is one sample, the same on every pass of the loop.
        engine()->setPercussionFactory(
            [](ZaveBuiltInDrumKit, double rate, const ZaveCancelToken&) { return schedulersupport::impulses(rate); });
        ZaveAudioEngine::Graph& graph = engine()->ensureGraph();
        // The tap stays installed for the whole test but copies only while recording is set, and
        // only the first channel.
        graph.engine->installTap(*graph.output, 256, [this](const audio::AudioBuffer& buffer, const audio::AudioTime&) {
            if (recording)
                output.insert(output.end(), buffer.channel(0), buffer.channel(0) + buffer.frameLength());
        });
        // Remembered so that TearDown can tell whether the engine still holds the graph that
        // carries the tap.
        tapped = &graph;
        // Only the drums sound, a one-measure loop at 120 bpm: two seconds that repeat exactly.
        session->toggleLayer(QStringLiteral("Drums"), &VTAudioLayer::soloed);
        // At 120 bpm a beat lasts half a second, so the two-second measure is four beats.
        session->setTempo(120);
        session->setLoop(QStringLiteral("measure-1"), QStringLiteral("measure-1"));
        show(stripsScene, QSize(6 * 76, 520));
    }
    void TearDown() override {
        // The tap's callback captures this fixture and has to go before the fixture does. If the
        // engine holds another graph by now, the remembered pointer is left untouched.
        if (tapped && engine()->graph() == tapped)
            tapped->engine->removeTap(*tapped->output);
    }

    void run(double seconds) {
        // Time moves in steps of 5 ms with events handled after each, so 0.5 seconds take 100
        // steps. The 1e-9 keeps a rounding error in the sum from adding one more.
        for (double done = 0; done < seconds - 1e-9; done += 0.005) {
            clock.advance(std::chrono::microseconds(5000));
            QCoreApplication::processEvents();
        }
    }
    // One pass of the loop, once what was rendered ahead with the earlier mix has played.
    Heard listen() {
        scene->settle();
        run(0.5);
        // Drops whatever an earlier call recorded, so the sums below cover this stretch alone.
        output.clear();
        recording = true;
        // Exactly one pass long, so the stretch holds the same hits wherever in the loop it
        // begins, and two recordings can be compared without lining them up.
        run(2.0);
        recording = false;
        Heard heard;
        double steps = 0;
        // The first sample has no predecessor, so steps are summed from the second on.
        for (std::size_t i = 0; i < output.size(); ++i) {
            heard.energy += double(output[i]) * output[i];
            if (i > 0)
                steps += std::pow(double(output[i]) - output[i - 1], 2);
        }
        // Silence gives 0 instead of a division by zero.
        heard.brightness = heard.energy > 0 ? steps / heard.energy : 0;
        return heard;
    }

    ZaveAudioEngine::Graph* tapped = nullptr;
    bool recording = false;
    std::vector<float> output;
};

TEST_F(ChannelStripOnTheEngine, FaderDragAndDialTurnChangeWhatIsHeard) {
    session->play(false);
    const Heard before = listen();
    // The energy is a divisor further down, so silence ends the test here.
    ASSERT_GT(before.energy, 0) << "the drums are not heard";
    const double level = layer(QStringLiteral("Drums")).level;

    // Down to a quarter of the fader's travel: the drums at a quarter of full scale.
    drag(QStringLiteral("mixer.level.drums"), QPointF(30, 110 - 100 * level), QPointF(30, 85));
    // The drag starts on the knob, at 110 - 100 * level, and ends at y = 85: (110 - 85) / 100 =
    // 0.25.
    ASSERT_NEAR(layer(QStringLiteral("Drums")).level, 0.25, 1e-9);
    const Heard quieter = listen();
    // The square root turns the energy ratio into a ratio of levels. From a level of 0.8, for
    // example, 0.25 / 0.8 = 0.3125 is expected, within one percent.
    EXPECT_NEAR(std::sqrt(quieter.energy / before.energy), 0.25 / level, 0.01 * 0.25 / level);
    EXPECT_NEAR(quieter.brightness, before.brightness, 0.01 * before.brightness) << "the level changed the tone";

    // The dial turned down closes the low-pass: the same hits, duller.
    drag(QStringLiteral("mixer.tone.drums"), QPointF(30, 30), QPointF(30, 60));
    // Below 0.48 the dial has left its open middle range, so the low-pass is at work.
    ASSERT_LT(layer(QStringLiteral("Drums")).tone, 0.48);
    const Heard duller = listen();
    EXPECT_GT(duller.energy, 0);
    // Compared with the quieter recording, which was made at the same level, so the tone is the
    // one thing that changed.
    EXPECT_LT(duller.brightness, 0.5 * quieter.brightness);
    EXPECT_TRUE(engine()->isTransportRunning());
}

} // namespace
