#pragma once

// The voice builders: ready sample buffers for one percussion hit, one key of the keyboard
// and one of the student's guitar recordings. Built ahead of playback, never inside the
// output callback; safe to call from any thread.

#include "Veltrane/Audio/ZaveKitPCM.h"
#include "Veltrane/Audio/ZavePCMBuffer.h"
#include "Veltrane/Audio/ZavePercussionVoice.h"
#include "Veltrane/Drums/ZaveBuiltInDrumKit.h"
#include "Veltrane/Harmony/ZaveKeyboardTone.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace ZavePCMVoices {

// One layer of a synthesised drum voice; absent fields take their defaults when the layer
// is rendered.
struct Recipe {
    QString kind;                         // "noise"; anything else is an oscillator
    std::optional<double> from;           // Hz, default 440
    std::optional<double> to;             // Hz, default: from
    std::optional<QString> type;          // "square", "triangle", otherwise sine
    std::optional<double> dur;            // seconds, default 0.12 (oscillator) or 0.08 (noise)
    double level = 0;                     // start amplitude
    std::optional<double> hp;             // high-pass cutoff, used when > 0
    std::optional<double> lp;             // low-pass cutoff, used when > 0
    std::optional<double> bandpass;       // band-pass centre, used when > 0
    std::optional<double> q;              // default 1
    std::optional<int> quant;             // noise: a new value every quant samples
    std::optional<double> frequencyDuration;
    std::optional<double> envelopeDuration;
    std::optional<double> endLevel;       // default 0.0001

    bool operator==(const Recipe&) const = default;
    static Recipe fromJson(const common::json::Value& v);
};

// kit key → voice key → gain key → layers.
using RecipeMap = std::map<QString, std::map<QString, std::map<QString, std::vector<Recipe>>>>;

struct RecipeBank {
    int version = 1;
    RecipeMap recipes;

    bool operator==(const RecipeBank&) const = default;
};

// The bank a recipe file holds; none when it cannot be decoded or is not version 1.
std::optional<RecipeBank> readRecipeBank(const QByteArray& bytes);

// The bundled recipes ("drum-voice-recipes.json" in "PWAFidelity"), read on first use and
// kept, a missing or unusable file included, for the life of the process.
const std::optional<RecipeBank>& recipeBank();

// A gain as the recipe files key it: "%g", written the same in every locale.
QString gainKey(double gain);

// One hit of the voice at the gain for the built-in kit, written in channel 0: the click
// voices by formula for every kit, the wood kit's drums cut from its samples, every other
// kit's drums synthesised from the bundled recipes. Throws ZaveAudioError or the wood
// kit's preparation error.
audio::SharedAudioBuffer percussion(ZavePercussionVoice voice, double gain, const ZaveAudioFormat& format, ZaveBuiltInDrumKit kit);

// The 35 ms metronome click (1174.66 Hz; 1760 Hz accented).
audio::SharedAudioBuffer click(ZavePercussionVoice voice, double gain, const ZaveAudioFormat& format);

// A drum voice synthesised from the recipes of `bank` (the bundled bank in percussion()).
audio::SharedAudioBuffer pwaDrum(const std::optional<RecipeBank>& bank, ZavePercussionVoice voice, double gain,
                      const ZaveAudioFormat& format, ZaveBuiltInDrumKit kit);

// The synthesis of one layer list: the layers summed, nothing normalised.
audio::SharedAudioBuffer synthesize(const std::vector<Recipe>& layers, const ZaveAudioFormat& format);

struct KeyboardBuffers {
    audio::SharedAudioBuffer attack;
    audio::SharedAudioBuffer loop; // electric piano only (else none): repeats seamlessly after the attack
};

// The sound of one key: the warm piano is the sampled piano note (no loop); the electric
// piano an attack of at least 2.4 s that fades into a steady 64-cycle loop.
KeyboardBuffers keyboard(int midi, const ZaveAudioFormat& format, ZaveKeyboardTone tone);

// One of the student's recordings at the output rate, with a 6 ms rise and a 25 ms fall;
// at most twelve seconds long.
audio::SharedAudioBuffer guitar(const ZaveKitPCM& recording, const ZaveAudioFormat& format);

} // namespace ZavePCMVoices
