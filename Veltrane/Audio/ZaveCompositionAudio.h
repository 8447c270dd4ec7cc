#pragma once

// The harmony side of the transport, rendered sample by sample into mono blocks ahead of the
// output: one instance per layer (drone, progression, strum). Each keeps its voices between
// blocks, so a chord that starts in one block rings on in the next.
//
// - drone: additive voices, one per note of the drone chord (or of the progression chord when
//   the drone follows it), gliding in and out on a 40 ms time constant, with a slow chorus,
//   breathing partials and a gentle tremolo;
// - progression: one keyboard chord per progression step and loop cycle (warm piano samples
//   or the synthesised electric piano with its sustain loop);
// - strum: one strum per contact of the strum pattern, from a matching guitar recording or
//   from the nylon-guitar notes, 12 ms apart.
// The rhythmic gate can chop the drone and progression layers in sixteenths.
//
// The oscillators (chorus, breathing, tremolo) count time from the start of the run (frame
// 0), not from the host clock, so the block rendered before the output starts hands over to
// the timed blocks without a click.
//
// Used only on the scheduler's thread. Once the keyboard sounds the composition asks for are
// in (prepare(), or install() of a set fetched on another thread), render() allocates, locks
// and waits for nothing (the buffer-returning overload allocates its buffer). A composition
// or rate that changed since is prepared by the next render itself.

#include "Veltrane/AudioGraph/AudioBuffer.h"
#include "Veltrane/Audio/ZaveKitPCM.h"
#include "Veltrane/Audio/ZavePCMBuffer.h"
#include "Veltrane/Audio/ZavePCMVoices.h"
#include "Veltrane/Harmony/ZaveComposition.h"
#include "Veltrane/Harmony/ZaveProgression.h"
#include "Veltrane/Model/VTMixer.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

struct ZaveDecodedGuitarSample;
struct ZavePlaybackPlan;
struct ZaveTransport;

// The factory nylon guitar's notes by MIDI note (the graph's sampledGuitar): a note found here
// plays as it is; any other is transposed from the nearest of the guitar's range 40…83.
using ZaveNylonNotes = std::map<int, std::shared_ptr<const ZaveKitPCM>>;
// The student's decoded guitar recordings, shared read-only: a ringing voice keeps the list
// alive after the scheduler has been handed a new one.
using ZaveGuitarRecordings = std::shared_ptr<const std::vector<ZaveDecodedGuitarSample>>;

class ZaveCompositionAudio {
public:
    static constexpr size_t sustainLimit = 32;  // more stop playback
    static constexpr size_t pluckLimit = 128;   // more stop playback
    static constexpr size_t guitarVoiceLimit = 24; // the oldest gives way

    // The piano samples that serve a MIDI note at an output rate: (the note they sound at, the
    // samples). The bank's are the note itself at the rate.
    using PianoSource = std::function<std::pair<int, std::shared_ptr<const ZaveKitPCM>>(int midi, double rate)>;
    // The electric piano's attack and loop for a MIDI note in a format.
    using ElectricSource = std::function<ZavePCMVoices::KeyboardBuffers(int midi, const ZaveAudioFormat& format)>;
    // A strum contact: the absolute frame (counted from the run's frame 0) and whether it is
    // an up-stroke.
    using StrumContact = std::function<void(qint64 frame, bool up)>;

    // Samples a voice reads, kept alive by their owner.
    struct Source {
        const float* data = nullptr;
        qint64 count = 0;
        double rate = 0;
        std::shared_ptr<const void> owner;
    };
    struct PianoNote {
        int root = 0; // the recorded note that serves it
        Source pcm;
    };
    struct ElectricKey {
        Source attack;
        std::optional<Source> loop;
    };
    // The keyboard notes one composition's progression can sound, at one rate.
    struct KeyboardSounds {
        std::optional<ZaveHarmony> harmony;
        ZaveKeyboardTone tone = ZaveKeyboardTone::warmPiano;
        double sampleRate = 0;
        std::map<int, PianoNote> piano;      // warm piano
        std::map<int, ElectricKey> electric; // electric piano

        bool serves(const ZaveComposition& composition, double rate) const;
    };

    static PianoSource bankPiano();
    static ElectricSource synthesisedElectricPiano();

    // Fetches the notes of every progression step (and `extra` notes) in the composition's
    // keys sound. Safe on any thread, so the engine may build a set away from the scheduler's
    // queue (an electric-piano note takes a while to synthesise) and hand it over with
    // install(). Notes `reuse` holds at the same rate are taken over, not made again. Throws
    // the piano's and electric piano's errors.
    static KeyboardSounds fetchKeyboardSounds(const ZaveComposition& composition, double sampleRate,
                                              const KeyboardSounds* reuse = nullptr, std::span<const int> extra = {},
                                              const PianoSource& piano = bankPiano(),
                                              const ElectricSource& electric = synthesisedElectricPiano());

    // Starts making the synthesised electric-piano notes the composition's progression can
    // sound on worker threads, when that is its keys sound; returns at once. The fetch that
    // follows finds them made, or waits only for those still being made. They are the notes
    // the shared store keeps whatever its limit, until the next call (any other sound: none).
    static void prefetchElectricPiano(const ZaveComposition& composition, double sampleRate);

    // The sampled piano of the app's resources and the synthesised electric piano (its notes
    // shared by every renderer).
    ZaveCompositionAudio();
    // Other keyboard sounds (tests, benchmarks).
    ZaveCompositionAudio(PianoSource piano, ElectricSource electric);
    ZaveCompositionAudio(const ZaveCompositionAudio&) = delete;
    ZaveCompositionAudio& operator=(const ZaveCompositionAudio&) = delete;
    ~ZaveCompositionAudio();

    // Fetches the keyboard notes every progression step (and the chord now latched) can
    // sound, at the rate, so that render() allocates nothing. Only the progression layer has
    // any; the others return at once. Throws the piano's and electric piano's errors.
    // The notes of the set prepared before are taken over too, so a key changed back (the
    // circle's usual back and forth) finds its notes made.
    void prepare(VTLayerKind kind, const ZaveComposition& composition, double sampleRate);
    // Takes a set fetched elsewhere in place of the prepared one, which is kept as the one
    // before; ringing voices keep theirs.
    void install(KeyboardSounds sounds);

    // Renders out.size() frames of the layer, the first being `firstFrame` frames after the
    // run's origin (host seconds). Frames the plan does not cover are silent and advance
    // nothing. Throws ZaveAudioError: "Harmony stopped: the pattern exceeds the local voice
    // limit." past 32 drone or 128 sampled voices, "The bundled nylon guitar note is missing."
    // and the keyboard sounds' own errors; the voices keep what the frames before had done.
    void render(VTLayerKind kind, const ZaveComposition& composition, const ZaveGuitarRecordings& guitarSamples,
                const ZaveNylonNotes& sampledGuitar, const ZavePlaybackPlan& plan, const ZaveTransport& clock,
                double origin, qint64 firstFrame, std::span<float> out, double sampleRate);
    // The same into a new buffer of `frames` frames in the (mono) format.
    audio::SharedAudioBuffer render(VTLayerKind kind, const ZaveComposition& composition,
                                    const ZaveGuitarRecordings& guitarSamples, const ZaveNylonNotes& sampledGuitar,
                                    const ZavePlaybackPlan& plan, const ZaveTransport& clock, double origin,
                                    qint64 firstFrame, quint32 frames, const ZaveAudioFormat& format);

    // Drops every voice and what the last event was, and opens the gate; the prepared
    // keyboard sounds and the strum hook stay. For a layer that stops being heard.
    void reset();

    // Told of every strum contact the strum layer renders; set by the scheduler.
    StrumContact onStrumContact;

    // What sounds now (tests).
    size_t droneVoiceCount() const { return m_sustained.size(); }
    size_t pluckCount() const { return m_plucks.size(); }
    size_t guitarVoiceCount() const { return m_guitarVoices.size(); }
    double gateLevel() const { return m_gateLevel; }

private:
    struct Sustain {
        int midi = 0;
        double frequency = 0;
        double phase = 0;
        double level = 0;
        double target = 1;
    };
    struct GuitarVoice {
        Source pcm;
        double position = 0;
        double damping = 0;
    };
    struct SampledPluck {
        int midi = 0;
        Source pcm;
        double step = 1;
        double position = 0;
        std::optional<double> release;
        double gain = 0;
        double damping = 0;
        double age = 0;
        std::optional<Source> loop;
    };
    // What the last event sounded; an equal key plucks nothing new.
    struct ChordKey {
        qint64 cycle = 0;
        int step = 0;
        ZaveChordNotes sounding;
        ZaveProgressionSound sound = ZaveProgressionSound::drone;
        ZaveKeyboardTone tone = ZaveKeyboardTone::warmPiano;
        bool operator==(const ChordKey&) const = default;
    };
    // Where one frame falls.
    struct Moment {
        bool present = false;
        double bar = 0;
        double grid = 0;
        int gridIndex = 0;
        int gridCount = 0;
        int step = 0;
        qint64 cycle = 0;
        qint64 gridStep = 0;
        bool sameEvent(const Moment& other) const {
            return present == other.present &&
                   (!present || (gridStep == other.gridStep && step == other.step && cycle == other.cycle));
        }
    };
    struct Frame; // what every frame of one render shares

    Moment momentAt(const Frame& f, qint64 index) const;
    qint64 endOfRun(const Frame& f, qint64 from, qint64 to, const Moment& start) const;
    void handleEvent(const Frame& f, const Moment& at, qint64 frame);
    void appendKeys(const std::vector<int>& notes, ZaveKeyboardTone tone, double rate, double spacing);
    void appendSampledStrum(const ZaveChordNotes& notes, const ZaveNylonNotes& bank, double rate, double damping);
    const PianoNote& pianoNote(int midi, double rate);
    const ElectricKey& electricKey(int midi, double rate);
    void mixGuitar(double* mix, qint64 frames, double rate);
    void mixPlucks(double* mix, qint64 frames, double rate);
    void mixDrone(double* mix, qint64 frames, qint64 firstFrame, double rate, bool gated);
    void applyGate(const Frame& f, double* mix, qint64 first, qint64 frames, const Moment& run);

    PianoSource m_piano;
    ElectricSource m_electric;

    std::vector<Sustain> m_sustained;
    std::vector<GuitarVoice> m_guitarVoices;
    std::vector<SampledPluck> m_plucks;
    std::optional<qint64> m_lastGrid;
    ZaveProgressionLatch m_latch;
    std::optional<ChordKey> m_lastChord;
    std::optional<int> m_lastStep;
    std::optional<qint64> m_lastCycle;
    double m_gateLevel = 1;

    KeyboardSounds m_sounds;       // of the prepared composition
    KeyboardSounds m_formerSounds; // of the harmony (or keys sound) prepared before it

    std::vector<double> m_mix; // one chunk of the block, summed in double precision
};
