/*
 * Builds the engine's node graph for one sample rate and turns the mixer model into channel
 * volumes and filter settings. Both constructors go through build; they differ in whether the
 * nylon notes and percussion are made there or arrive ready from makeInstruments. Later changes
 * come through applyMixer, which sets what channelSettings and toneSetting work out, and
 * installPercussion, which swaps the drum sounds. Those two calculations are static and touch no
 * node.
 */
#include "Veltrane/Audio/ZaveAudioGraph.h"

#include "Veltrane/AudioGraph/AudioThread.h"
#include "Veltrane/AudioGraph/ZaveAudioError.h"
#include "Veltrane/Audio/ZaveSampleBank.h"

#include <algorithm>
#include <cmath>

ZaveNylonNotes ZaveAudioGraph::bundledNylon(double sampleRate) { return ZaveSampleBank::shared().strumNotes(sampleRate); }

ZaveAudioGraph::Instruments ZaveAudioGraph::makeInstruments(ZaveBuiltInDrumKit kit, double sampleRate,
                                                            const NylonFactory& nylon,
                                                            const PercussionFactory& percussion,
                                                            const ZaveCancelToken& cancel) {
    if (!audio::AudioFormat::standard(sampleRate, 1))
        throw ZaveAudioError::buffer();
    Instruments made;
    made.sampleRate = sampleRate;
    made.kit = kit;
    made.nylon = nylon ? nylon() : bundledNylon(sampleRate);
    // The nylon load is handed no token, so a cancellation during it is noticed only here; the
    // percussion factory gets the token itself.
    cancel.check();
    if (percussion)
        made.percussion = percussion(kit, sampleRate, cancel);
    return made;
}

ZaveAudioGraph::ZaveAudioGraph(double sampleRate, platform::AudioSession* session, const PercussionFactory& percussion) {
    if (!audio::AudioFormat::standard(sampleRate, 1) || !audio::AudioFormat::standard(sampleRate, 2))
        throw ZaveAudioError::buffer();
    // Loaded before build, so a failed load throws before an engine exists.
    sampledGuitar = bundledNylon(sampleRate);
    build(sampleRate, session);
    if (percussion)
        installPercussion(percussion(ZaveBuiltInDrumKit::warm, sampleRate, {}));
}

ZaveAudioGraph::ZaveAudioGraph(const Instruments& instruments, platform::AudioSession* session) {
    build(instruments.sampleRate, session);
    sampledGuitar = instruments.nylon;
    installPercussion(instruments.percussion);
}

void ZaveAudioGraph::build(double sampleRate, platform::AudioSession* session) {
    VT_ASSERT_CONTROL();
    using namespace audio;
    const auto mono = AudioFormat::standard(sampleRate, 1);
    const auto stereo = AudioFormat::standard(sampleRate, 2);
    if (!mono || !stereo)
        throw ZaveAudioError::buffer();
    format = *mono;
    engine = std::make_unique<AudioGraphEngine>(sampleRate, session);
    AudioGraphEngine& e = *engine;
    MixerNode& main = e.mainMixerNode();

    // The engine creates the nodes and the graph keeps plain pointers to them, so none may be used
    // once the engine is gone.
    limiter = &e.attach<PeakLimiterNode>();
    output = &e.attach<MixerNode>();
    auto makeChannel = [&] { return Channel{&e.attach<MixerNode>(), &e.attach<EqualizerNode>(2)}; };
    drums = makeChannel();
    click = makeChannel();
    keyboard = makeChannel();
    keyboardGate = &e.attach<MixerNode>();
    kitNode = &e.attach<PlayerNode>();
    clickNode = &e.attach<PlayerNode>();
    drone = makeChannel();
    droneAmbience = &e.attach<ReverbNode>();
    droneAmbienceInput = &e.attach<MixerNode>();
    progression = makeChannel();
    strum = makeChannel();
    for (auto& node : compositionNodes)
        node = &e.attach<PlayerNode>();
    for (auto& node : auditionNodes)
        node = &e.attach<PlayerNode>();
    for (auto& slot : keyboardSlots)
        slot.node = &e.attach<PlayerNode>();

    e.connect(*keyboardGate, main, format);
    // The keyboard is the one channel that reaches the main mixer through the gate, so the gate's
    // volume leaves the other five alone. Both filters start bypassed until applyMixer sets them.
    for (VTLayerKind kind : supportedKinds) {
        Channel& ch = channel(kind);
        e.connect(*ch.mixer, *ch.tone, format);
        e.connect(*ch.tone, kind == VTLayerKind::keyboard ? static_cast<AudioNode&>(*keyboardGate) : main, format);
        ch.tone->band(0).setFilterType(EqualizerNode::FilterType::lowPass);
        ch.tone->band(0).setBypass(true);
        ch.tone->band(1).setFilterType(EqualizerNode::FilterType::highPass);
        ch.tone->band(1).setFrequency(20.0f);
        ch.tone->band(1).setBypass(true);
    }
    for (auto& slot : keyboardSlots)
        e.connect(*slot.node, *keyboard.mixer, format);
    e.connect(*clickNode, *click.mixer, format);
    e.connect(*kitNode, *drums.mixer, format);

    droneAmbience->loadFactoryPreset(ReverbNode::Preset::largeHall);
    droneAmbience->setWetDryMix(27.0f);
    e.connect(*droneAmbienceInput, *droneAmbience, *stereo);
    e.connect(*droneAmbience, *drone.mixer, *stereo);

    // The index fixes the role: 0 is the drone, 1 the progression, 2 the strum. The scheduler
    // counts on the same order.
    e.connect(*compositionNodes[0], *droneAmbienceInput, format);
    e.connect(*compositionNodes[1], *progression.mixer, format);
    e.connect(*compositionNodes[2], *strum.mixer, format);
    for (auto* node : auditionNodes)
        e.connect(*node, main, format);

    e.connect(main, *limiter, format);
    e.connect(*limiter, *output, format);
    e.connect(*output, e.outputNode(), std::nullopt);
    main.setOutputVolume(1.0f);
    // Applied after the limiter, so it lowers the already limited signal by about 1 dB (20 log10
    // 0.89 = -1.01).
    output->setOutputVolume(0.89f);
}

void ZaveAudioGraph::installPercussion(PercussionBank bank) {
    VT_ASSERT_CONTROL();
    // Table and sample kit change together; a bank without a sample kit clears the old one, so no
    // samples of the previous kit stay behind.
    percussion = std::move(bank.values);
    builtInSampleKit = std::move(bank.builtInSampleKit);
}

ZaveAudioGraph::~ZaveAudioGraph() {
    VT_ASSERT_CONTROL();
    if (engine)
        engine->stop();
}

ZaveAudioGraph::Channel& ZaveAudioGraph::channel(VTLayerKind kind) {
    switch (kind) {
    case VTLayerKind::drums: return drums;
    case VTLayerKind::click: return click;
    case VTLayerKind::keyboard: return keyboard;
    case VTLayerKind::drone: return drone;
    case VTLayerKind::progression: return progression;
    case VTLayerKind::strum: return strum;
    default: break;
    }
    throw std::logic_error("the graph has no channel of that kind");
}

// Both cutoffs move on a logarithmic scale, so equal turns of the control give equal frequency
// ratios. Tone 0.25 gives c = 0.5 and a low-pass at 200 * 100^0.5 = 2000 Hz; tone 0.75 gives d =
// 0.5 and a high-pass at 20 * 10^0.5, about 63 Hz. The clamps park the idle band at its open end.
ZaveAudioGraph::ToneSetting ZaveAudioGraph::toneSetting(double tone, double sampleRate) {
    ToneSetting s;
    const double c = std::clamp(2.0 * tone, 0.0, 1.0);
    // At 44100 Hz the cap is 19845 Hz, just under the 20 kHz the formula reaches.
    s.lowPassHz = std::min(200.0 * std::pow(100.0, c), 0.45 * sampleRate);
    s.lowPassBypassed = tone >= 0.48;
    const double d = std::clamp(2.0 * (tone - 0.5), 0.0, 1.0);
    s.highPassHz = 20.0 * std::pow(10.0, d);
    s.highPassBypassed = tone <= 0.52;
    return s;
}

std::array<ZaveAudioGraph::ChannelSetting, 6> ZaveAudioGraph::channelSettings(const VTMixer& mixer) {
    std::vector<const VTAudioLayer*> audible;
    // Keyboard layers are left out, so a solo on one silences nothing. The pointers lead into
    // mixer.layers and are used only within this call.
    for (const auto& layer : mixer.layers)
        if (layer.kind != VTLayerKind::keyboard &&
            std::find(supportedKinds.begin(), supportedKinds.end(), layer.kind) != supportedKinds.end())
            audible.push_back(&layer);
    // A disabled layer's solo does not count, or it would silence the others while making no sound
    // itself.
    const bool solo = std::any_of(audible.begin(), audible.end(), [](auto* l) { return l->enabled && l->soloed; });

    std::array<ChannelSetting, 6> out;
    for (std::size_t i = 0; i < supportedKinds.size(); ++i) {
        const VTLayerKind kind = supportedKinds[i] == VTLayerKind::keyboard ? VTLayerKind::progression : supportedKinds[i];
        const auto it = std::find_if(audible.begin(), audible.end(), [kind](auto* l) { return l->kind == kind; });
        // A kind without a layer keeps the defaults: volume 0 and tone 0.5, which bypasses both
        // filters.
        if (it == audible.end())
            continue;
        const VTAudioLayer& layer = **it;
        const bool sounds = layer.enabled && !layer.muted && (!solo || layer.soloed);
        out[i].volume = sounds ? float(layer.level) : 0.0f;
        out[i].tone = layer.tone;
    }
    return out;
}

void ZaveAudioGraph::applyMixer(const VTMixer& mixer, bool droneGated) {
    VT_ASSERT_CONTROL();
    // Acts on a change only: clearing the tail on every call would cut the reverb off at each
    // level or tone change.
    if (droneGated != droneAmbience->bypass()) {
        droneAmbience->resetTail();
        droneAmbience->setBypass(droneGated);
    }
    const auto settings = channelSettings(mixer);
    for (std::size_t i = 0; i < supportedKinds.size(); ++i) {
        Channel& ch = channel(supportedKinds[i]);
        ch.mixer->setOutputVolume(settings[i].volume);
        const ToneSetting tone = toneSetting(settings[i].tone, sampleRate());
        ch.tone->band(0).setFrequency(float(tone.lowPassHz));
        ch.tone->band(0).setBypass(tone.lowPassBypassed);
        ch.tone->band(1).setFrequency(float(tone.highPassHz));
        ch.tone->band(1).setBypass(tone.highPassBypassed);
    }
}
