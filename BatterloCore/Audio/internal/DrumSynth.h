#pragma once

// Recipes and the renderer of the synthesised built-in kits' drum voices. Only the kit
// factory (and its tests) use this.

#include "BatterloCore/Audio/SynthParts.h"
#include "BatterloCore/DrumRole.h"

#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace batterlo::drumsynth {

// One decaying sound source: a swept oscillator, or filtered noise when kind is "noise".
struct Layer {
    QString kind;
    double from = 0;
    double to = 0;
    double duration = 0;
    double level = 0;
    QString wave;
    double highpass = 0;
    double lowpass = 0;
    int quant = 0;

    bool operator==(const Layer&) const = default;
};

// The layers of "<kit>:<role raw value>"; empty for any other key.
std::vector<Layer> recipe(const QString& key);

// The layers shared by every kit for percussion, tambourine, clap and cowbell; empty otherwise.
std::vector<Layer> auxiliaryRecipe(DrumRole role);

// The voice length of a recipe that is cut before its longest layer ends (the analog808
// kick stops at 0.34 s while its sub layer decays as if it lasted 0.5 s); none otherwise.
std::optional<double> recipeLength(const QString& key);

// One channel at 48000 Hz: the sum of the layers, with a 1 ms linear fade to an exact 0.
// Its length is ⌈length × 48000⌉ samples, length being the longest layer's duration unless
// given; 4800 samples for no layers.
std::vector<float> renderLayers(const std::vector<Layer>& layers, std::optional<double> length = std::nullopt);

// The noise layers of one list share one generator, restarted at 12345 per list.
using synth::NoiseGenerator;

// A noise layer's source: a fresh draw every sample, or with quant > 0 one draw every
// quant samples rounded to a multiple of 1/8 and held in between.
struct HeldNoise {
    int quant = 0;
    double held = 0;
    double value(NoiseGenerator& generator, int sample);
};

} // namespace batterlo::drumsynth
