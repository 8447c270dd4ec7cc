/*
 * Drives the app's output graph with known signals, nearly always through an offline renderer, and
 * checks the samples, levels and settings that come out. The usual order is to apply a mixer,
 * schedule buffers on player nodes, start them, render a stretch to let changes settle, and then
 * measure the next stretch. Taps on inner nodes or on the output show what passes at a given
 * point. Most expected levels carry the factor 0.89, the gain applied after the limiter. The two
 * tests on the null device run the engine through an audio session instead, one on a virtual clock
 * and one on the device's own thread.
 */
#include "support/TestSupport.h"

#include "AudioTestSupport.h"
#include "support/AllocationCounter.h"

#include "Veltrane/Audio/ZaveAudioGraph.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>
#include <string>

using namespace audiotest;
using audio::MixerNode;
using audio::PlayerNode;

namespace {

// The default tone of 0.5 is the flat position, so a test that passes only a level exercises
// volume alone. Solo, mute and enabled keep the defaults of VTAudioLayer.
VTAudioLayer layer(VTLayerKind kind, double level = 0.7, double tone = 0.5) {
    VTAudioLayer l;
    l.id = QString::fromUtf8(common::json::rawValue(kind).toUtf8());
    l.kind = kind;
    l.level = level;
    l.tone = tone;
    return l;
}

VTMixer mixerOf(std::vector<VTAudioLayer> layers) { return VTMixer{std::move(layers)}; }

// Every channel at level 1, tone flat.
VTMixer fullMixer() {
    // The order matters: tests edit this mixer by index, with layers[0] as the drums and layers[1]
    // as the click. There is no keyboard layer, because the keyboard channel takes its settings
    // from the progression layer.
    std::vector<VTAudioLayer> layers;
    for (auto kind : {VTLayerKind::drums, VTLayerKind::click, VTLayerKind::drone, VTLayerKind::progression,
                      VTLayerKind::strum})
        layers.push_back(layer(kind, 1.0));
    return mixerOf(layers);
}

} // namespace

// Each source reaches the output only through its own channel: silencing that channel (or the
// keyboard gate, for the keyboard) silences it, and silencing any other channel does not.
TEST(OutputGraph, EachSourcePlaysThroughItsOwnChannel) {
    // Sources and silencers are functions of the graph, not pointers, because each case builds a
    // fresh graph and the nodes exist only once that graph does.
    struct Case {
        const char* name;
        std::function<PlayerNode*(ZaveAudioGraph&)> source;
        std::function<std::vector<MixerNode*>(ZaveAudioGraph&)> silencers;
    };
    // The audition source has an empty silencer list: no channel and no gate stands between it and
    // the output, so turning down any knob must leave it audible.
    const std::vector<Case> cases{
        {"kit", [](auto& g) { return g.kitNode; }, [](auto& g) { return std::vector{g.drums.mixer}; }},
        {"click", [](auto& g) { return g.clickNode; }, [](auto& g) { return std::vector{g.click.mixer}; }},
        {"keyboard voice", [](auto& g) { return g.keyboardSlots[5].node; },
         [](auto& g) { return std::vector{g.keyboard.mixer, g.keyboardGate}; }},
        {"drone", [](auto& g) { return g.compositionNodes[0]; }, [](auto& g) { return std::vector{g.drone.mixer}; }},
        {"progression", [](auto& g) { return g.compositionNodes[1]; },
         [](auto& g) { return std::vector{g.progression.mixer}; }},
        {"strum", [](auto& g) { return g.compositionNodes[2]; }, [](auto& g) { return std::vector{g.strum.mixer}; }},
        {"audition", [](auto& g) { return g.auditionNodes[7]; }, [](auto&) { return std::vector<MixerNode*>{}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OfflineGraph o;
        auto& g = o.graph;
        PlayerNode* source = c.source(g);
        // The buffer loops, so the source keeps sounding through all the knob changes below.
        // Without that, a silence could simply mean that the buffer had ended.
        source->scheduleBuffer(sine(o.rate(), 48000, 220, 0.25), std::nullopt, true);
        source->play(0.0);
        o.renderSeconds(0.1);
        const auto silencers = c.silencers(g);
        std::vector<MixerNode*> knobs{g.keyboardGate};
        for (auto kind : ZaveAudioGraph::supportedKinds)
            knobs.push_back(g.channel(kind).mixer);
        for (MixerNode* knob : knobs) {
            knob->setOutputVolume(0.0f);
            const auto out = o.renderSeconds(0.05);
            // Only the second half is measured, 1200 of 2400 frames at 48 kHz, so what is still
            // fading just after the volume change does not count as sound.
            const bool silent = rms(out, out.size() / 2) < 1e-6;
            const bool expected = std::find(silencers.begin(), silencers.end(), knob) != silencers.end();
            EXPECT_EQ(silent, expected);
            // The knob goes back up and a stretch is rendered before the next one is tried;
            // otherwise silence from an earlier knob would be blamed on a later one.
            knob->setOutputVolume(1.0f);
            o.renderSeconds(0.05);
        }
    }
}

TEST(OutputGraph, ConnectionsAreMonoExceptTheReverbPathAndTheDevice) {
    OfflineGraph o;
    auto& g = o.graph;
    // The format is dereferenced unchecked, so a node may be listed here only if the engine
    // reports an output format for it.
    auto channels = [&](const audio::AudioNode& n) { return g.engine->outputFormat(n)->channels; };
    EXPECT_EQ(channels(*g.droneAmbienceInput), 2);
    EXPECT_EQ(channels(*g.droneAmbience), 2);
    EXPECT_EQ(channels(*g.output), 2); // the device's channels
    for (const audio::AudioNode* n : std::vector<const audio::AudioNode*>{
             g.kitNode, g.clickNode, g.compositionNodes[0], g.compositionNodes[1], g.compositionNodes[2],
             g.auditionNodes[0], g.keyboardSlots[15].node, g.keyboardGate, g.drone.mixer, g.drone.tone,
             g.keyboard.tone, g.limiter, &g.mainMixer()})
        EXPECT_EQ(channels(*n), 1);
    EXPECT_EQ(g.format, (audio::AudioFormat{48000, 1}));
}

TEST(OutputGraph, OutputIsTheLimitedMixAt89PercentOnEveryDeviceChannel) {
    OfflineGraph o;
    auto& g = o.graph;
    // An audition player avoids the channels, so no mixer has to be applied. The value 0.25 lies
    // well below the limiter's ceiling, which leaves the output gain as the only change: 0.25 ×
    // 0.89 = 0.2225.
    g.auditionNodes[0]->scheduleBuffer(constant(o.rate(), 4800, 0.25f));
    g.auditionNodes[0]->play(0.0);
    const auto out = o.renderChannels(4800);
    for (int c = 0; c < 2; ++c) {
        EXPECT_FLOAT_EQ(out[std::size_t(c)][100], 0.25f * 0.89f);
        EXPECT_FLOAT_EQ(out[std::size_t(c)][4799], 0.25f * 0.89f);
    }
}

TEST(OutputGraph, ToneMappingFollowsTheControl) {
    struct Case {
        double tone;
        double rate;
        bool lowPassOn;
        double lowPassHz;
        bool highPassOn;
        double highPassHz;
    };
    // Below the middle the low-pass follows 200 × 10^(4 × tone) Hz: tone 0.48 gives 200 × 10^1.92
    // = 16635.3. Above it the high-pass follows 20 × 10^(2 × (tone − 0.5)) Hz: tone 0.75 gives
    // 63.25. At 44.1 kHz the low-pass is capped at 0.45 of the rate, 19845 Hz, which is why 0.5
    // gives less than 20000 there while 0.495, at 19099.9, stays under the cap. Tones 0.48 and
    // 0.52 still bypass both filters although the frequency has already moved; 0.47 and 0.53
    // switch one on.
    const std::vector<Case> cases{
        {0.5, 48000, false, 20000, false, 20},    {0.48, 48000, false, 16635.3, false, 20},
        {0.52, 48000, false, 20000, false, 21.93}, {0.47, 48000, true, 15172.0, false, 20},
        {0.25, 48000, true, 2000, false, 20},     {0.0, 48000, true, 200, false, 20},
        {0.53, 48000, false, 20000, true, 22.96}, {0.75, 48000, false, 20000, true, 63.25},
        {1.0, 48000, false, 20000, true, 200},    {0.5, 44100, false, 19845, false, 20},
        {0.5, 96000, false, 20000, false, 20},    {0.495, 44100, false, 19099.9, false, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "tone " << c.tone << " at " << c.rate);
        const auto s = ZaveAudioGraph::toneSetting(c.tone, c.rate);
        EXPECT_EQ(!s.lowPassBypassed, c.lowPassOn);
        EXPECT_EQ(!s.highPassBypassed, c.highPassOn);
        // The tolerance is relative, 0.02 percent of the expected value, because the frequencies
        // span from 20 Hz to 20 kHz: about 3 Hz at 15172 Hz but only 0.004 Hz at 20 Hz.
        EXPECT_NEAR(s.lowPassHz, c.lowPassHz, c.lowPassHz * 2e-4);
        EXPECT_NEAR(s.highPassHz, c.highPassHz, c.highPassHz * 2e-4);
    }
}

TEST(OutputGraph, ApplyingTheMixerSetsEachChannelsBands) {
    OfflineGraph o;
    auto& g = o.graph;
    g.applyMixer(mixerOf({layer(VTLayerKind::drums, 0.7, 0.25), layer(VTLayerKind::click, 0.7, 0.75),
                          layer(VTLayerKind::progression, 0.7, 0.5)}),
                 false);
    const auto& drums = *g.drums.tone;
    // Band 0 is the low-pass and band 1 the high-pass in each equalizer. A tone below the middle
    // opens the first and leaves the second bypassed; a tone above it does the reverse.
    EXPECT_FALSE(drums.band(0).bypass());
    EXPECT_EQ(drums.band(0).filterType(), audio::EqualizerNode::FilterType::lowPass);
    EXPECT_NEAR(drums.band(0).frequency(), 2000.0f, 0.01f);
    EXPECT_TRUE(drums.band(1).bypass());
    const auto& click = *g.click.tone;
    EXPECT_TRUE(click.band(0).bypass());
    EXPECT_FALSE(click.band(1).bypass());
    EXPECT_EQ(click.band(1).filterType(), audio::EqualizerNode::FilterType::highPass);
    EXPECT_NEAR(click.band(1).frequency(), 63.2456f, 0.001f);
    // No layer: flat.
    for (auto* eq : {g.drone.tone, g.strum.tone, g.progression.tone, g.keyboard.tone}) {
        // The progression is flat here because its layer has tone 0.5, and the keyboard because it
        // takes the progression's tone.
        EXPECT_TRUE(eq->band(0).bypass());
        EXPECT_TRUE(eq->band(1).bypass());
    }
}

TEST(OutputGraph, ToneControlShapesWhatIsHeard) {
    struct Case {
        double tone;
        double hz;
        double minGain;
        double maxGain;
    };
    const std::vector<Case> cases{
        {0.5, 5000, 0.99, 1.01},  // flat
        {0.5, 40, 0.99, 1.01},    // flat
        {0.0, 5000, 0.0, 0.005},  // low-pass at 200 Hz
        {0.25, 500, 0.95, 1.01},  // low-pass at 2 kHz passes 500 Hz
        {0.25, 8000, 0.0, 0.1},   // … and cuts 8 kHz
        {1.0, 30, 0.0, 0.03},     // high-pass at 200 Hz
        {1.0, 2000, 0.98, 1.02},  // … passes the middle
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "tone " << c.tone << ", " << c.hz << " Hz");
        OfflineGraph o;
        auto& g = o.graph;
        g.applyMixer(mixerOf({layer(VTLayerKind::strum, 1.0, c.tone)}), false);
        // The loop is one second long and each case uses a whole number of hertz, so the sine
        // joins up with itself. A jump at the seam would add frequencies that the filter cases
        // expect to be absent.
        g.compositionNodes[2]->scheduleBuffer(sine(o.rate(), 48000, c.hz, 0.5), std::nullopt, true);
        g.compositionNodes[2]->play(0.0);
        const auto out = o.renderSeconds(1.0);
        // Dividing by the RMS of a 0.5 sine times the 0.89 output gain leaves the gain of the tone
        // stage alone, so 1 means unchanged. The first 24000 frames are skipped to let the filters
        // settle.
        const double gain = rms(out, 24000) / (0.5 / std::sqrt(2.0) * 0.89);
        EXPECT_GE(gain, c.minGain);
        EXPECT_LE(gain, c.maxGain);
    }
}

// A fader move applies the whole mixer again: bands whose value did not change keep their
// filters, and a tone move redesigns only the bands it changed.
TEST(OutputGraph, OnlyAChangedBandIsRedesigned) {
    OfflineGraph o;
    auto& g = o.graph;
    // The position in this list is the index used below: entry 4 is the strum, the one channel
    // that gets a layer in this test.
    const std::vector<audio::EqualizerNode*> eqs{g.drums.tone, g.click.tone, g.drone.tone,
                                                 g.progression.tone, g.strum.tone, g.keyboard.tone};
    // Takes a snapshot of the design counters of all six equalizers, so comparing two snapshots
    // also catches a redesign in a channel that should have been left alone.
    const auto designs = [&] {
        std::vector<std::uint64_t> out;
        for (auto* eq : eqs)
            out.push_back(eq->designCount());
        return out;
    };
    g.applyMixer(mixerOf({layer(VTLayerKind::strum, 0.7, 0.25)}), false);
    g.compositionNodes[2]->scheduleBuffer(sine(o.rate(), 4800, 440, 0.5), std::nullopt, true);
    g.compositionNodes[2]->play(0.0);
    o.renderSeconds(0.1);
    const auto settled = designs();
    // Proves that the counter moves at all; if it stayed at zero, the equality checks below would
    // pass without testing anything.
    EXPECT_GT(settled[4], 0u);

    g.applyMixer(mixerOf({layer(VTLayerKind::strum, 0.3, 0.25)}), false);
    // Writing the type that the band already has must not count as a change either.
    g.strum.tone->band(0).setFilterType(g.strum.tone->band(0).filterType());
    o.renderSeconds(0.1);
    EXPECT_EQ(designs(), settled);

    // Tone 0.25 → 0.2 moves the low-pass only.
    g.applyMixer(mixerOf({layer(VTLayerKind::strum, 0.3, 0.2)}), false);
    o.renderSeconds(0.1);
    auto expected = settled;
    // Exactly one more design: the low-pass goes from 2000 Hz to 200 × 10^0.8, about 1262 Hz,
    // while the high-pass stays bypassed with its frequency unchanged.
    expected[4] += 1;
    EXPECT_EQ(designs(), expected);
}

TEST(OutputGraph, MixerLevelsFollowMuteSoloAndTheProgressionLayer) {
    using K = VTLayerKind;
    // The layer is taken by value, so the edit works on a copy. That lets the helpers nest, as in
    // disabled(soloed(…)).
    auto with = [](VTAudioLayer l, auto edit) {
        edit(l);
        return l;
    };
    auto soloed = [&](K kind, double level = 0.7) { return with(layer(kind, level), [](auto& l) { l.soloed = true; }); };
    auto muted = [&](K kind) { return with(layer(kind), [](auto& l) { l.muted = true; }); };
    auto disabled = [&](VTAudioLayer l) { return with(l, [](auto& x) { x.enabled = false; }); };
    // Channel order: drums, click, keyboard, drone, progression, strum.
    struct Case {
        const char* name;
        VTMixer mixer;
        std::array<float, 6> volumes;
    };
    // A channel without a layer gets volume 0, and the keyboard copies whatever the progression
    // gets. A solo counts only if its layer is enabled and its kind is looked up in the graph. For
    // example, drums at 0.7 with a soloed progression at 0.5 gives drums 0 and both progression
    // and keyboard 0.5. In the last case the muted click comes first, so the second click at 0.9
    // is ignored.
    const std::vector<Case> cases{
        {"levels as stored",
         mixerOf({layer(K::drums, 0.9), layer(K::click, 0.3), layer(K::drone, 0.5), layer(K::progression, 0.6),
                  layer(K::strum, 0.2)}),
         {0.9f, 0.3f, 0.6f, 0.5f, 0.6f, 0.2f}},
        {"no progression layer silences keys and progression",
         mixerOf({layer(K::drums), layer(K::click)}),
         {0.7f, 0.7f, 0, 0, 0, 0}},
        {"a keyboard layer changes nothing, soloed or not",
         mixerOf({layer(K::drums), soloed(K::keyboard, 0.1), layer(K::progression, 0.4)}),
         {0.7f, 0, 0.4f, 0, 0.4f, 0}},
        {"solo silences every other channel",
         mixerOf({soloed(K::drums), layer(K::click), layer(K::drone), layer(K::progression), layer(K::strum)}),
         {0.7f, 0, 0, 0, 0, 0}},
        {"a soloed progression takes the keys along",
         mixerOf({layer(K::drums), soloed(K::progression, 0.5)}),
         {0, 0, 0.5f, 0, 0.5f, 0}},
        {"a soloed but disabled layer does not solo",
         mixerOf({layer(K::drums), disabled(soloed(K::click)), layer(K::strum)}),
         {0.7f, 0, 0, 0, 0, 0.7f}},
        {"muting the progression mutes the keys",
         mixerOf({layer(K::drums), muted(K::progression)}),
         {0.7f, 0, 0, 0, 0, 0}},
        {"a soloed stem or original is not in the graph",
         mixerOf({layer(K::drums), soloed(K::stem), soloed(K::originalAudio)}),
         {0.7f, 0, 0, 0, 0, 0}},
        {"the first layer of a kind counts",
         mixerOf({muted(K::click), layer(K::click, 0.9)}),
         {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto settings = ZaveAudioGraph::channelSettings(c.mixer);
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_FLOAT_EQ(settings[i].volume, c.volumes[i]) << "channel " << i;
    }
    // The keys take the progression layer's tone; a missing layer is flat.
    const auto tones = ZaveAudioGraph::channelSettings(mixerOf({layer(K::progression, 0.7, 0.2)}));
    // Index 2 is the keyboard, which has no layer of its own here; index 0, the drums, shows the
    // flat default of a missing layer.
    EXPECT_DOUBLE_EQ(tones[2].tone, 0.2);
    EXPECT_DOUBLE_EQ(tones[0].tone, 0.5);
}

TEST(OutputGraph, SoloAndMuteAreHeard) {
    OfflineGraph o;
    auto& g = o.graph;
    // Both players get the same sine, so the expected level is the same whichever one is heard. If
    // both came through, the level would double from about 0.126 to 0.252 and the checks would
    // fail.
    g.kitNode->scheduleBuffer(sine(o.rate(), 48000, 300, 0.2), std::nullopt, true);
    g.clickNode->scheduleBuffer(sine(o.rate(), 48000, 300, 0.2), std::nullopt, true);
    g.kitNode->play(0.0);
    g.clickNode->play(0.0);
    auto mixer = fullMixer();
    mixer.layers[1].soloed = true; // click
    g.applyMixer(mixer, false);
    // This stretch is thrown away so that the change of volume has finished before the level is
    // measured.
    o.renderSeconds(0.05);
    EXPECT_FLOAT_EQ(g.drums.mixer->outputVolume(), 0.0f);
    const double soloLevel = rms(o.renderSeconds(0.1));
    EXPECT_NEAR(soloLevel, 0.2 / std::sqrt(2.0) * 0.89, 1e-3);
    mixer.layers[1].soloed = false;
    mixer.layers[1].muted = true;
    g.applyMixer(mixer, false);
    o.renderSeconds(0.05);
    EXPECT_NEAR(rms(o.renderSeconds(0.1)), soloLevel, 1e-3); // only the drums now
    mixer.layers[0].muted = true;
    g.applyMixer(mixer, false);
    o.renderSeconds(0.05);
    // The players are still looping at this point, so the silence comes from the two mutes and not
    // from buffers that ran out.
    EXPECT_LT(rms(o.renderSeconds(0.1)), 1e-7);
}

TEST(OutputGraph, LimiterHoldsTheCeilingOnAHotInput) {
    OfflineGraph o;
    auto& g = o.graph;
    // Holds the peak directly behind the limiter, before the 0.89 gain, so the ceiling of 1.0 can
    // be checked apart from the final output level.
    float limited = 0;
    g.engine->installTap(*g.limiter, 1024, [&](const audio::AudioBuffer& b, const audio::AudioTime&) {
        for (std::uint32_t i = 0; i < b.frameLength(); ++i)
            limited = std::max(limited, std::fabs(b.channel(0)[i]));
    });
    // +12 dB: four times full scale, with sudden starts.
    const double hot = std::pow(10.0, 12.0 / 20.0);
    g.auditionNodes[0]->scheduleBuffer(sine(o.rate(), 24000, 440, hot));
    // Ten loud frames at the start of each 4800, beginning at frame 12000 on top of the running
    // sine. The sum can approach twice the hot level, and the limiter has to catch it without
    // warning.
    g.auditionNodes[1]->scheduleBuffer(signal(o.rate(), 24000, [&](std::uint32_t i) { return i % 4800 < 10 ? float(hot) : 0.0f; }), 12000);
    g.auditionNodes[0]->play(0.0);
    g.auditionNodes[1]->play(0.0);
    const auto out = o.renderChannels(48000);
    EXPECT_LE(limited, 1.0f);
    EXPECT_GT(limited, 0.9f); // limited, not silenced
    EXPECT_LE(peak(out[0]), 0.89f);
    EXPECT_LE(peak(out[1]), 0.89f);
    EXPECT_GT(peak(out[0]), 0.8f);
    // Once the input is quiet the gain recovers.
    g.auditionNodes[2]->scheduleBuffer(sine(o.rate(), 24000, 440, 0.5));
    g.auditionNodes[2]->play();
    const auto after = o.renderChannels(24000);
    // The loud buffers end by frame 36000 of the first render, which leaves 12000 quiet frames,
    // and another 12000 are skipped here. A limiter still holding its gain down would miss 0.5 ×
    // 0.89 = 0.445.
    EXPECT_NEAR(peak({after[0].begin() + 12000, after[0].end()}), 0.5f * 0.89f, 0.005f);
}

TEST(OutputGraph, NothingThatIsNotANumberReachesTheOutput) {
    OfflineGraph o;
    auto& g = o.graph;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    g.applyMixer(fullMixer(), false);
    // Two frames in three are NaN, with a real value between them. The drone path matters most:
    // its filters and reverb feed their own past output back, so one bad value could stay in them
    // for good.
    g.compositionNodes[0]->scheduleBuffer(signal(o.rate(), 4800, [&](std::uint32_t i) { return i % 3 ? nan : 0.3f; }));
    g.kitNode->scheduleBuffer(signal(o.rate(), 4800, [&](std::uint32_t i) { return i % 2 ? inf : -inf; }));
    // Two finite extremes overflow the mixer's sum.
    g.auditionNodes[0]->scheduleBuffer(constant(o.rate(), 4800, 3e38f));
    // 3e38 + 3e38 is above the largest float, about 3.4e38, so the sum becomes infinite although
    // each input is finite.
    g.auditionNodes[1]->scheduleBuffer(constant(o.rate(), 4800, 3e38f));
    for (auto* n : {g.compositionNodes[0], g.kitNode, g.auditionNodes[0], g.auditionNodes[1]})
        n->play(0.0);
    // Twice the length of the bad buffers, so the frames after they end are checked as well.
    auto out = o.renderChannels(9600);
    for (const auto& ch : out)
        for (float v : ch) {
            ASSERT_TRUE(std::isfinite(v));
            ASSERT_LE(std::fabs(v), 0.89f);
        }
    // The drone's reverb and filters were not poisoned: a clean tone plays afterwards.
    g.compositionNodes[0]->scheduleBuffer(sine(o.rate(), 24000, 220, 0.2));
    // The node is not started again: it is still playing since play(0.0), and the new buffer is
    // simply taken up.
    const auto later = o.renderSeconds(0.5);
    EXPECT_GT(rms(later, 4800), 0.02);
}

TEST(OutputGraph, PlayersStartedTogetherStartOnTheSameFrame) {
    OfflineGraph o;
    auto& g = o.graph;
    g.applyMixer(fullMixer(), false);
    const double start = 0.0123456; // between frames 592 and 593
    // 0.0123456 × 48000 = 592.59, which rounds to frame 593; the start goes to the nearest frame
    // and is not cut down to 592.
    const auto frame = std::int64_t(std::llround(start * o.rate()));
    std::vector<float> drums, progression;
    // A tap of one frame delivers each frame separately, so an index in the vector is a frame
    // count from the start of rendering.
    g.engine->installTap(*g.drums.mixer, 1, [&](const audio::AudioBuffer& b, const audio::AudioTime&) { drums.push_back(b.channel(0)[0]); });
    g.engine->installTap(*g.progression.mixer, 1, [&](const audio::AudioBuffer& b, const audio::AudioTime&) { progression.push_back(b.channel(0)[0]); });
    g.kitNode->scheduleBuffer(impulse(o.rate(), 0.5f), 0);
    g.compositionNodes[1]->scheduleBuffer(impulse(o.rate(), 0.25f), 0);
    // Buffer positions count from the player's own start, so this impulse should come out at frame
    // 593 + 480 = 1073.
    g.compositionNodes[1]->scheduleBuffer(impulse(o.rate(), 0.25f), 480);
    g.kitNode->play(start);
    g.compositionNodes[1]->play(start);
    const auto out = o.render(4800);

    auto firstNonZero = [](const std::vector<float>& x) {
        return std::int64_t(std::find_if(x.begin(), x.end(), [](float v) { return v != 0.0f; }) - x.begin());
    };
    // The two mixers are compared only with each other; the absolute frame is checked at the
    // output below.
    EXPECT_EQ(firstNonZero(drums), firstNonZero(progression));
    // At the output, the common start lands on the start time's frame exactly.
    EXPECT_EQ(firstNonZero(out), frame);
    EXPECT_NEAR(out[std::size_t(frame)], 0.75f * 0.89f, 1e-6);
    EXPECT_NEAR(out[std::size_t(frame + 480)], 0.25f * 0.89f, 1e-6);
    // The impulse must stay one frame wide. Any filter or resampling in the path would spread it
    // into the next frame.
    EXPECT_EQ(out[std::size_t(frame + 1)], 0.0f);
}

TEST(OutputGraph, DroneReverbRingsOnAndIsClearedWhenTheGateTakesTheDrone) {
    OfflineGraph o;
    auto& g = o.graph;
    auto mixer = fullMixer();
    g.applyMixer(mixer, false);
    g.compositionNodes[0]->scheduleBuffer(sine(o.rate(), 2400, 330, 0.5));
    g.compositionNodes[0]->play(0.0);
    o.renderSeconds(0.1);
    // The dry note has ended; the hall still rings.
    const auto tail = o.renderSeconds(0.5);
    // Looks at the last 0.1 s only, more than 0.4 s after the 50 ms note has ended, so the level
    // can come only from the reverb.
    EXPECT_GT(rms(tail, tail.size() - 4800), 1e-3);

    // Applying the same mixer again leaves the tail alone.
    g.applyMixer(mixer, false);
    EXPECT_GT(rms(o.renderSeconds(0.1)), 1e-3);

    // The gate takes the drone: the reverb is bypassed and its tail cleared.
    g.applyMixer(mixer, true);
    EXPECT_TRUE(g.droneAmbience->bypass());
    const auto gated = o.renderSeconds(0.1);
    // The first 480 frames, 10 ms, are left out to allow for the switch itself.
    EXPECT_LT(peak({gated.begin() + 480, gated.end()}), 1e-7);

    // Back to the progression: the reverb returns, cleared once more, with nothing to ring.
    g.applyMixer(mixer, false);
    EXPECT_FALSE(g.droneAmbience->bypass());
    // Nothing is skipped this time: a leftover tail would show from the first frame after the
    // bypass is lifted.
    EXPECT_LT(peak(o.renderSeconds(0.2)), 1e-7);
}

TEST(OutputGraph, TapDeliversWholeBuffersOfTheOutputMix) {
    OfflineGraph o;
    auto& g = o.graph;
    struct Delivered {
        std::int64_t sample;
        double host;
        std::vector<float> left;
    };
    std::vector<Delivered> delivered;
    g.engine->installTap(*g.output, 1024, [&](const audio::AudioBuffer& b, const audio::AudioTime& t) {
        ASSERT_EQ(b.frameLength(), 1024u);
        ASSERT_EQ(b.format().channels, 2);
        delivered.push_back({*t.sampleTime, *t.hostSeconds, {b.channel(0), b.channel(0) + 1024}});
    });
    g.auditionNodes[0]->scheduleBuffer(sine(o.rate(), 48000, 100, 0.3));
    g.auditionNodes[0]->play(0.0);
    const auto out = o.renderChannels(5000, 333)[0];
    // 5000 frames hold four whole buffers of 1024, or 4096 frames. The remaining 904 are not
    // delivered as a short buffer.
    ASSERT_EQ(delivered.size(), 4u);
    for (std::size_t k = 0; k < delivered.size(); ++k) {
        EXPECT_EQ(delivered[k].sample, std::int64_t(k * 1024));
        EXPECT_DOUBLE_EQ(delivered[k].host, double(k * 1024) / o.rate());
        EXPECT_EQ(delivered[k].left, std::vector<float>(out.begin() + long(k * 1024), out.begin() + long((k + 1) * 1024)));
    }
    g.engine->removeTap(*g.output);
    // With the 904 frames left over, another 4096 would complete four more buffers, so an
    // unchanged count proves that the tap is gone.
    o.render(4096);
    EXPECT_EQ(delivered.size(), 4u);
}

TEST(OutputGraph, RenderingWithEveryChannelBusyAllocatesNothing) {
    OfflineGraph o;
    auto& g = o.graph;
    g.applyMixer(fullMixer(), false);
    auto mixer = fullMixer();
    mixer.layers[0].tone = 0.2; // filters on
    mixer.layers[1].tone = 0.9;
    g.applyMixer(mixer, false);
    std::vector<PlayerNode*> players{g.kitNode, g.clickNode};
    players.insert(players.end(), g.compositionNodes.begin(), g.compositionNodes.end());
    players.insert(players.end(), g.auditionNodes.begin(), g.auditionNodes.end());
    for (auto& slot : g.keyboardSlots)
        players.push_back(slot.node);
    for (std::size_t i = 0; i < players.size(); ++i) {
        // A one-shot buffer is followed by a looping one. The first ends at frame 12000, inside
        // the counted stretch, so the change from one buffer to the next is covered too.
        players[i]->scheduleBuffer(sine(o.rate(), 12000, 100.0 + 37.0 * double(i), 0.05));
        players[i]->scheduleBuffer(sine(o.rate(), 4800, 90.0 + 11.0 * double(i), 0.05), std::nullopt, true);
        players[i]->play(0.0);
    }
    std::uint64_t tapped = 0;
    g.engine->installTap(*g.output, 1024, [&](const audio::AudioBuffer&, const audio::AudioTime&) { ++tapped; });
    auto block = audio::AudioBuffer::make({o.rate(), 2}, 240);
    // One block is rendered before counting starts, so anything set up on the first render is not
    // held against the steady state.
    g.engine->renderOffline(240, *block);
    testsupport::AllocationCounter counter;
    for (int i = 0; i < 400; ++i)
        g.engine->renderOffline(240, *block);
    EXPECT_EQ(counter.count(), 0u);
    // These two checks show that the counted blocks did real work: the tap fired and the last
    // block held sound.
    EXPECT_GT(tapped, 0u);
    EXPECT_GT(peak({block->channel(0), block->channel(0) + 240}), 0.0f);
}

// Ten seconds of buffers fed 0.3 s ahead, as the transport feeds them, through the null device
// on virtual time: every block is on time and the output never drops out.
TEST(OutputGraph, PlaysTenSecondsOnTheNullDeviceWithoutALateBlock) {
    using namespace std::chrono_literals;
    common::VirtualClock clock;
    clock.advance(1s);
    platform::AudioSession session(std::make_unique<platform::NullAudioBackend>(48000, clock), clock);
    ZaveAudioGraph g(48000, &session);
    ASSERT_EQ(session.sampleRate(), 48000);
    std::vector<float> heard;
    // Room for 11 seconds covers the roughly 10.2 seconds played, so the vector does not have to
    // grow while the tap fills it.
    heard.reserve(48000 * 11);
    double firstHost = -1;
    g.engine->installTap(*g.output, 1024, [&](const audio::AudioBuffer& b, const audio::AudioTime& t) {
        if (firstHost < 0)
            firstHost = *t.hostSeconds;
        heard.insert(heard.end(), b.channel(0), b.channel(0) + b.frameLength());
    });
    g.engine->start();
    EXPECT_TRUE(g.engine->isOnNullDevice());

    auto now = [&] { return std::chrono::duration<double>(clock.uptime()).count(); };
    const double origin = now() + 0.08;
    const auto step = audiotest::constant(48000, 1920, 0.25f); // 40 ms
    std::int64_t scheduled = 0;
    // Schedules 40 ms buffers end to end until they reach the given time. With the origin 0.08 s
    // ahead and 0.3 s asked for, the first call has 0.22 s to cover and schedules six buffers;
    // after that, each 40 ms step adds about one.
    auto feed = [&](double until) {
        while (origin + double(scheduled) / 48000.0 < until) {
            g.kitNode->scheduleBuffer(step, scheduled);
            scheduled += 1920;
        }
    };
    feed(now() + 0.3);
    g.kitNode->play(origin);
    // Runs 0.1 s past the ten seconds checked, because the tap hands over whole buffers only and
    // up to 1023 frames at the end may be missing.
    while (now() < origin + 10.1) {
        clock.advance(40ms);
        feed(now() + 0.3);
    }
    EXPECT_EQ(g.engine->lateBlocks(), 0u);
    g.engine->stop();

    EXPECT_EQ(session.outputProblem(), QString());
    // Turns the origin into an index into the recorded samples, counted from the host time of the
    // first tapped buffer.
    const auto start = std::size_t(std::llround((origin - firstHost) * 48000));
    ASSERT_GT(heard.size(), start + 480000);
    EXPECT_EQ(heard[start - 1], 0.0f);
    // With a constant signal, a gap, an overlap or a late buffer shows up as a wrong value at a
    // definite frame.
    for (std::size_t i = start; i < start + 480000; ++i)
        ASSERT_FLOAT_EQ(heard[i], 0.25f * 0.89f) << "frame " << i - start;
}

// The same, on the null device's own real-time thread: from one tapped buffer to the next, the
// audio thread (device loop, graph and tap together) allocates nothing.
TEST(OutputGraph, TheDeviceThreadAllocatesNothingWhileItPlays) {
    // No virtual clock is passed, so the device runs in real time and this test has to wait for
    // it.
    platform::AudioSession session(std::make_unique<platform::NullAudioBackend>(48000));
    ZaveAudioGraph g(48000, &session);
    g.applyMixer(fullMixer(), false);
    for (auto* n : {g.kitNode, g.compositionNodes[0], g.auditionNodes[0], g.keyboardSlots[0].node}) {
        n->scheduleBuffer(sine(48000, 4800, 220, 0.1), std::nullopt, true);
        n->play();
    }
    std::atomic<int> tapped{0};
    std::atomic<std::uint64_t> allocated{0};
    std::uint64_t previous = 0;
    g.engine->installTap(*g.output, 1024, [&](const audio::AudioBuffer&, const audio::AudioTime&) {
        // The count is read inside the tap because it belongs to the calling thread, here the
        // audio thread. The first call only sets the baseline, so twelve taps give eleven measured
        // intervals.
        const auto now = testsupport::threadAllocations();
        if (tapped.load() > 0)
            allocated.fetch_add(now - previous);
        previous = now;
        tapped.fetch_add(1);
    });
    g.engine->start();
    // Twelve taps take about 0.26 s of audio; the limit of 1000 sleeps of 10 ms keeps a stalled
    // device from hanging the test.
    for (int i = 0; i < 1000 && tapped.load() < 12; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    g.engine->stop();
    EXPECT_GE(tapped.load(), 12);
    EXPECT_EQ(allocated.load(), 0u);
}

// The drone's hall: a decay of roughly two seconds, heard on both sides, and silent again (and
// at rest) once it has died away.
TEST(OutputGraph, DroneHallDecaysLikeALargeHall) {
    OfflineGraph o;
    auto& g = o.graph;
    g.applyMixer(fullMixer(), false);
    g.compositionNodes[0]->scheduleBuffer(impulse(o.rate(), 1.0f), 0);
    g.compositionNodes[0]->play(0.01);
    const auto out = o.renderSeconds(12.0);
    auto level = [&](double from, double to) {
        // The tiny addend keeps log10 finite when the window is completely silent.
        return 20.0 * std::log10(rms(out, std::size_t(from * o.rate()), std::size_t(to * o.rate())) + 1e-30);
    };
    // The two windows lie one second apart, so their difference reads directly as decibels per
    // second. The bounds of 18 and 40 correspond to a 60 dB decay in about 3.3 s and 1.5 s.
    const double early = level(0.3, 0.4);
    const double later = level(1.3, 1.4);
    // 60 dB in about 2.2 s is about 27 dB per second.
    EXPECT_GT(early - later, 18.0);
    EXPECT_LT(early - later, 40.0);
    // Long after, the hall has come to rest: exact silence.
    EXPECT_EQ(peak({out.end() - 4800, out.end()}), 0.0f);
}
