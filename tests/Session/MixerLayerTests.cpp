// The mixer's layer operations: the "Keyboard" alias, ranges, switches, the playable layer
// count, and every change saved and heard.

#include "SessionFixture.h"

#include "Veltrane/Session/CoreSlice.h"

#include <QSignalSpy>

#include <cmath>
#include <limits>

using namespace sessiontest;

namespace {

// Edits a loaded session's mixer layers by name and checks what comes of it: the stored values,
// the revision, the change signals, what the audio engine was handed and what the saved document
// holds. The tests edit through the session, never through a mixer of their own. They call
// settle() before counting signals or engine configurations, and finishSaving() before reading the
// document back.
class MixerLayers : public SessionTest {
protected:
    // Core writes made before the load are dropped, so the session has to be loaded before a test
    // edits a layer.
    void SetUp() override { startAndLoad(); }
};

TEST_F(MixerLayers, TheKeyboardChannelActsOnTheProgressionLayer) {
    session->setLayerLevel(QStringLiteral("Keyboard"), 0.3);
    session->setLayerTone(QStringLiteral("Keyboard"), 0.9);
    session->toggleLayer(QStringLiteral("Keyboard"), &VTAudioLayer::muted);
    EXPECT_EQ(layer("Progression").level, 0.3);
    EXPECT_EQ(layer("Progression").tone, 0.9);
    EXPECT_TRUE(layer("Progression").muted);
    // This relies on the default mixer listing its Keyboard layer last. A default layer added
    // after it would make the check compare two different layers.
    EXPECT_EQ(layer("Keyboard"), VTMixer::defaultMixer().layers.back()) << "the keyboard layer itself is untouched";
}

TEST_F(MixerLayers, LevelAndToneStayWithinTheirRange) {
    const double inf = std::numeric_limits<double>::infinity();
    // Finite values are clamped to the nearer end, so -0.2 is stored as 0 and 1.7 as 1. Values
    // that are not finite become 1 whatever their sign, so -inf ends at 1 and not at 0.
    const struct {
        double asked;
        double stored;
    } rows[] = {{0.42, 0.42}, {-0.2, 0}, {1.7, 1}, {std::nan(""), 1}, {inf, 1}, {-inf, 1}, {0, 0}, {1, 1}};
    for (const auto& row : rows) {
        session->setLayerLevel(QStringLiteral("Drums"), row.asked);
        session->setLayerTone(QStringLiteral("Click"), row.asked);
        EXPECT_EQ(layer("Drums").level, row.stored) << row.asked;
        EXPECT_EQ(layer("Click").tone, row.stored) << row.asked;
    }
    // -0.0 compares equal to 0, so EXPECT_EQ could not tell them apart; the sign bit can.
    session->setLayerLevel(QStringLiteral("Drums"), -0.0);
    EXPECT_FALSE(std::signbit(layer("Drums").level)) << "stored as plain 0";
    // Out-of-range input is corrected silently and is not reported as an error.
    EXPECT_FALSE(session->errorMessage());
}

TEST_F(MixerLayers, SwitchesFlipOneFieldOfOneLayer) {
    // A copy of the whole mixer, so the comparison also catches a toggle that disturbs another
    // field or layer.
    const VTMixer before = session->core().mixer;
    session->toggleLayer(QStringLiteral("Drone"), &VTAudioLayer::muted);
    session->toggleLayer(QStringLiteral("Drone"), &VTAudioLayer::muted);
    EXPECT_EQ(session->core().mixer, before) << "toggled twice";

    session->toggleLayer(QStringLiteral("Click"), &VTAudioLayer::soloed);
    session->toggleLayer(QStringLiteral("Drums"), &VTAudioLayer::soloed);
    EXPECT_TRUE(layer("Click").soloed) << "another layer's solo leaves this one";
    EXPECT_TRUE(layer("Drums").soloed);

    // Drone is muted first, so that enableLayer() would be caught if it cleared the mute along
    // with setting enabled.
    session->toggleLayer(QStringLiteral("Drone"), &VTAudioLayer::muted);
    session->enableLayer(QStringLiteral("Drone"));
    EXPECT_TRUE(layer("Drone").enabled);
    EXPECT_TRUE(layer("Drone").muted) << "enabling leaves the mute";
    session->enableLayer(QStringLiteral("Drone"));
    EXPECT_TRUE(layer("Drone").enabled) << "enabling is not a toggle";

    session->toggleLayer(QStringLiteral("Drums"), &VTAudioLayer::enabled);
    EXPECT_FALSE(layer("Drums").enabled);
}

TEST_F(MixerLayers, AnUnknownLayerChangesNothing) {
    const VTSessionCore before = session->core();
    // Equal core values alone would not show that no write was recorded; the unchanged revision
    // does.
    const quint64 revision = session->revision();
    // Names are matched by exact case: "drums" is not "Drums".
    session->toggleLayer(QStringLiteral("drums"), &VTAudioLayer::muted);
    session->enableLayer(QStringLiteral("Bass"));
    session->setLayerLevel(QString(), 0.2);
    session->setLayerTone(QStringLiteral("Keys"), 0.2);
    EXPECT_EQ(session->core(), before);
    EXPECT_EQ(session->revision(), revision);
    EXPECT_FALSE(session->errorMessage());
}

TEST_F(MixerLayers, OnlyPlayableEnabledLayersCount) {
    EXPECT_EQ(session->enabledLayerCount(), 3) << "Drums, Click, Progression";
    session->enableLayer(QStringLiteral("Strum"));
    EXPECT_EQ(session->enabledLayerCount(), 4);
    session->enableLayer(QStringLiteral("Keyboard"));
    EXPECT_EQ(session->enabledLayerCount(), 4) << "the progression was already on";
    session->toggleLayer(QStringLiteral("Click"), &VTAudioLayer::muted);
    session->toggleLayer(QStringLiteral("Drums"), &VTAudioLayer::soloed);
    EXPECT_EQ(session->enabledLayerCount(), 4) << "mute and solo do not matter";

    // Keyboard, original-audio and stem layers never count.
    VTSessionCore core = session->core();
    // With every layer switched off, whatever is counted further down must come from the kinds
    // switched on below.
    for (auto& l : core.mixer.layers)
        l.enabled = false;
    for (VTLayerKind kind : {VTLayerKind::originalAudio, VTLayerKind::stem}) {
        VTAudioLayer extra;
        extra.id = common::json::rawValue(kind);
        extra.kind = kind;
        core.mixer.layers.push_back(extra);
    }
    core.mixer.layers.back().enabled = true;
    // Stops the test if the default order changes, since index 5 would then switch on some other
    // layer.
    ASSERT_EQ(core.mixer.layers[5].kind, VTLayerKind::keyboard);
    core.mixer.layers[5].enabled = true;
    // The keyboard layer has to be enabled through the core, because the name "Keyboard" leads to
    // the progression layer instead.
    session->setCore(core);
    EXPECT_EQ(session->enabledLayerCount(), 0);
}

// A fader, tone, mute or solo is a mixer-only edit: the mixer's followers hear it and the
// core's do not, the engine is handed the mixer once with no reconfiguration after it, and
// each edit is one save. Switching a layer on or off stays a core edit.
TEST_F(MixerLayers, AMixerOnlyEditReachesTheMixersFollowersAndTheEngineOnce) {
    QObject model;
    int leavingLevelsOut = 0, readingLevels = 0, saves = 0;
    coreslice::follow(&model, session.get(), coreslice::levels, [&] { ++leavingLevelsOut; });
    coreslice::follow(&model, session.get(), coreslice::position, [&] { ++readingLevels; });
    // The signal also fires for other storage states, so only arrivals at saved are counted, one
    // for each finished save.
    QObject::connect(session.get(), &ZaveSession::storageStateChanged, &model, [&] {
        saves += session->storageState() == StorageState::saved ? 1 : 0;
    });
    struct Case {
        const char* name;
        std::function<void()> edit;
        // True where the follower registered with coreslice::levels must hear the edit too. Mute
        // and solo call it once, while fader and tone moves leave it silent.
        bool switches;
    };
    const std::vector<Case> cases = {
        {"fader", [&] { session->setLayerLevel(QStringLiteral("Click"), 0.25); }, false},
        {"tone", [&] { session->setLayerTone(QStringLiteral("Drums"), 0.9); }, false},
        {"mute", [&] { session->toggleLayer(QStringLiteral("Drums"), &VTAudioLayer::muted); }, true},
        {"solo", [&] { session->toggleLayer(QStringLiteral("Click"), &VTAudioLayer::soloed); }, true},
    };
    for (const auto& c : cases) {
        // New spies for each case start at zero. The engine's and followers' counters run on
        // through the loop, so those are compared with values taken just before the edit.
        QSignalSpy core(session.get(), &ZaveSession::coreChanged), mixer(session.get(), &ZaveSession::mixerChanged);
        const size_t configurations = audio->configurations.size();
        const int mixerOnly = audio->mixerConfigurations;
        const int leftOut = leavingLevelsOut, reading = readingLevels, saved = saves;
        c.edit();
        settle();
        EXPECT_EQ(core.count(), 0) << c.name;
        EXPECT_EQ(mixer.count(), 1) << c.name;
        EXPECT_EQ(readingLevels, reading + 1) << c.name;
        EXPECT_EQ(leavingLevelsOut, leftOut + (c.switches ? 1 : 0)) << c.name;
        // A mixer handover followed by an ordinary reconfiguration would add 2 here instead of 1.
        EXPECT_EQ(audio->configurations.size(), configurations + 1) << c.name << ": handed over once, not reconfigured";
        EXPECT_EQ(audio->mixerConfigurations, mixerOnly + 1) << c.name;
        EXPECT_EQ(audio->configurations.back().mixer, session->core().mixer) << c.name;
        finishSaving();
        EXPECT_EQ(saves, saved + 1) << c.name;
        EXPECT_EQ(savedDocument().workspace.mixer, session->core().mixer) << c.name;
    }

    QSignalSpy core(session.get(), &ZaveSession::coreChanged);
    session->toggleLayer(QStringLiteral("Drums"), &VTAudioLayer::enabled);
    settle();
    EXPECT_EQ(core.count(), 1);
    // The four cases brought this counter to 4. It stays there because switching a layer on or off
    // reaches the engine as an ordinary configuration, not as a mixer-only one.
    EXPECT_EQ(audio->mixerConfigurations, int(cases.size()));
    EXPECT_EQ(audio->configurations.back().mixer, session->core().mixer);
}

TEST_F(MixerLayers, ALayerChangeIsSavedAndHeard) {
    session->setLayerLevel(QStringLiteral("Click"), 0.25);
    session->toggleLayer(QStringLiteral("Drums"), &VTAudioLayer::muted);
    settle();
    EXPECT_EQ(audio->configurations.back().mixer, session->core().mixer);
    finishSaving();
    const ZaveDocument saved = savedDocument();
    EXPECT_EQ(saved.workspace.mixer, session->core().mixer);
}

} // namespace
