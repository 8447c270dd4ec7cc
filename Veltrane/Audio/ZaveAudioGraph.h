#pragma once

// The app's one output graph at one sample rate: everything that sounds (drum kit, click,
// drone, chord progression, strum, the touch keyboard and the auditions) goes through it.
//
//   kit player ──────────────── drums mixer ─ tone ─┐
//   click player ────────────── click mixer ─ tone ─┤
//   16 keyboard players ─── keyboard mixer ─ tone ─ keyboard gate ─┤
//   drone player ─ reverb input (stereo) ─ hall reverb (stereo) ─ drone mixer ─ tone ─┤
//   progression player ───── progression mixer ─ tone ─┤
//   strum player ───────────── strum mixer ─ tone ─┤
//   8 audition players ─────────────────────────────┤
//                                                main mixer ─ peak limiter ─ output mixer (0.89) ─ device
//
// Everything is mono unless marked; the output mixer plays in the device's channels.
// Each channel's tone is a two-band equaliser: band 0 a low-pass, band 1 a high-pass.

#include "Veltrane/AudioGraph/AudioBuffer.h"
#include "Veltrane/AudioGraph/AudioGraphEngine.h"
#include "Veltrane/AudioGraph/AudioNodes.h"
#include "Veltrane/Audio/ZaveCompositionAudio.h"
#include "Veltrane/Audio/ZaveKitPCM.h"
#include "Veltrane/Audio/ZavePCMVoices.h"
#include "Veltrane/Audio/ZavePercussionBank.h"
#include "Veltrane/Audio/ZavePercussionVoice.h"
#include "Veltrane/Drums/ZaveBuiltInDrumKit.h"
#include "Veltrane/Model/VTMixer.h"

#include <QUuid>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace platform {
class AudioSession;
}

class ZaveAudioGraph {
public:
    struct Channel {
        audio::MixerNode* mixer = nullptr;
        audio::EqualizerNode* tone = nullptr;
    };

    // One voice of the touch keyboard.
    struct KeyboardSlot {
        audio::PlayerNode* node = nullptr;
        // The MIDI note it sounds; none while free.
        std::optional<int> note;
        // Renewed whenever the voice is stopped, so a fade of an older note leaves it alone.
        QUuid token = QUuid::createUuid();
    };

    // A keyboard note's buffers: the attack, then (for sustained sounds) a loop.
    using KeyBuffers = ZavePCMVoices::KeyboardBuffers;

    // Percussion voice → loudness → mono buffer at the graph's rate.
    using PercussionTable = ZavePercussionTable;
    // The rendered sounds of one built-in kit, with the wood kit's samples when it is that kit.
    using PercussionBank = ZavePercussionBank;
    // Renders a built-in kit's bank at a rate, checking the token as it goes; throws on failure.
    using PercussionFactory =
        std::function<PercussionBank(ZaveBuiltInDrumKit kit, double sampleRate, const ZaveCancelToken& cancel)>;

    // The mixer layer kinds the graph plays, in channel order.
    static constexpr std::array<VTLayerKind, 6> supportedKinds{VTLayerKind::drums,       VTLayerKind::click,
                                                               VTLayerKind::keyboard,    VTLayerKind::drone,
                                                               VTLayerKind::progression, VTLayerKind::strum};

    // Loads the nylon guitar's recordings; throws the load's error.
    using NylonFactory = std::function<ZaveNylonNotes()>;

    // The sounds a graph plays that take a while to make: the nylon guitar's decoded
    // recordings and one built-in kit's rendered percussion at one rate. Made whole (on a
    // worker, or by the caller that needs them at once) before any graph takes them, and never
    // changed after.
    struct Instruments {
        double sampleRate = 0;
        ZaveBuiltInDrumKit kit = ZaveBuiltInDrumKit::warm;
        ZaveNylonNotes nylon;
        PercussionBank percussion;
    };
    // Throws the nylon factory's error, the percussion factory's error (common::CancellationError
    // once `cancel` is), and ZaveAudioError::buffer for an unusable rate. No percussion factory:
    // no percussion.
    static Instruments makeInstruments(ZaveBuiltInDrumKit kit, double sampleRate, const NylonFactory& nylon,
                                       const PercussionFactory& percussion, const ZaveCancelToken& cancel = {});
    // The app's own nylon guitar's strummed notes at a rate, made once per rate.
    static ZaveNylonNotes bundledNylon(double sampleRate);

    // Builds the whole graph at `sampleRate`, with the warm kit's percussion when a factory is
    // given. Throws ZaveAudioError::buffer when no format can be made at the rate, the nylon
    // guitar's loading error, and the factory's error. `session` supplies the output (the shared one when null).
    explicit ZaveAudioGraph(double sampleRate, platform::AudioSession* session = nullptr,
                            const PercussionFactory& percussion = {});
    // Builds the whole graph at the instruments' rate around instruments already made: nothing
    // is decoded or rendered here. Throws ZaveAudioError::buffer when no format can be made.
    ZaveAudioGraph(const Instruments& instruments, platform::AudioSession* session);
    ~ZaveAudioGraph();
    ZaveAudioGraph(const ZaveAudioGraph&) = delete;
    ZaveAudioGraph& operator=(const ZaveAudioGraph&) = delete;

    std::unique_ptr<audio::AudioGraphEngine> engine;
    // Mono, at the graph's rate: the format of every buffer the graph plays.
    audio::AudioFormat format;
    audio::PeakLimiterNode* limiter = nullptr;
    audio::MixerNode* output = nullptr;
    Channel drums;
    Channel click;
    Channel keyboard;
    audio::MixerNode* keyboardGate = nullptr;
    audio::PlayerNode* kitNode = nullptr;
    audio::PlayerNode* clickNode = nullptr;
    Channel drone;
    audio::ReverbNode* droneAmbience = nullptr;
    audio::MixerNode* droneAmbienceInput = nullptr;
    Channel progression;
    Channel strum;
    // The factory nylon-guitar notes the strum renderer plays, loaded once per process.
    ZaveNylonNotes sampledGuitar;
    // Drone, progression, strum.
    std::array<audio::PlayerNode*, 3> compositionNodes{};
    // One renderer per composition node, in the same order; touched only by the scheduler.
    std::array<ZaveCompositionAudio, 3> compositionRenderers;
    std::array<audio::PlayerNode*, 8> auditionNodes{};
    std::array<KeyboardSlot, 16> keyboardSlots;
    PercussionTable percussion;
    // The sample kit of the prepared built-in kit (only the wood kit has one).
    std::shared_ptr<const ZaveDecodedKit> builtInSampleKit;
    std::map<int, KeyBuffers> keys;

    double sampleRate() const { return format.sampleRate; }
    // Takes a bank's sounds and sample kit in place of the installed ones.
    void installPercussion(PercussionBank bank);
    audio::MixerNode& mainMixer() { return engine->mainMixerNode(); }
    // The channel of a supported kind.
    Channel& channel(VTLayerKind kind);

    // What one channel's tone control sets.
    struct ToneSetting {
        double lowPassHz = 0;
        bool lowPassBypassed = true;
        double highPassHz = 0;
        bool highPassBypassed = true;
    };
    // tone 0…1: below the middle a low-pass closes from 20 kHz (or 0.45 of the rate) to 200 Hz;
    // above it a high-pass opens from 20 Hz to 200 Hz; from 0.48 to 0.52 both are off.
    static ToneSetting toneSetting(double tone, double sampleRate);

    struct ChannelSetting {
        float volume = 0;
        double tone = 0.5;
    };
    // Per channel, in supportedKinds order: the level and tone of the first layer of the
    // channel's kind (the keyboard takes the progression layer's), silenced when that layer is
    // disabled, muted or left out by another layer's solo.
    static std::array<ChannelSetting, 6> channelSettings(const VTMixer& mixer);

    // Pushes levels and tones into the channels, and bypasses the drone's reverb while the
    // rhythmic gate pulses the drone (clearing its tail whenever that changes).
    void applyMixer(const VTMixer& mixer, bool droneGated);

private:
    void build(double sampleRate, platform::AudioSession* session);
};
