/*
 * Checks how drum sounds are built from layer recipes: their lengths, their levels, their fade to
 * silence and their noise source. A key of the form kit:role selects a list of layers, which
 * renderLayers turns into float samples at 48000 per second. The two helpers add a fallback for
 * roles that a kit has no recipe for, so the sweeps can cover the whole grid of kits and roles.
 * Several expectations compare floats exactly, so they depend on rendering being repeatable bit
 * for bit.
 */
#include "BatterloCore/Audio/internal/DrumSynth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace batterlo;
using namespace batterlo::drumsynth;

namespace {

const char* const kKits[] = {"studio", "analog808", "rhythm78", "earlyDigital"};

std::vector<Layer> layersFor(const QString& kit, DrumRole role) {
    auto layers = recipe(kit + ":" + drumroles::rawValue(role));
    return layers.empty() ? auxiliaryRecipe(role) : layers;
}

std::vector<float> voice(const QString& kit, DrumRole role) {
    // The length is looked up under the kit's key even when the layers came from the fallback.
    return renderLayers(layersFor(kit, role), recipeLength(kit + ":" + drumroles::rawValue(role)));
}

TEST(DrumSynth, VoiceLengths) {
    struct Case {
        const char* key;
        size_t samples;
    } cases[] = {
        {"studio:kick", 9120}, {"analog808:kick", 16321}, {"analog808:hatClosed", 3666}, {"analog808:crash", 40608},
    };
    // The sizes are rounded up in double arithmetic: 0.34 × 48000 lands just above 16320, which
    // gives 16321.
    for (const auto& c : cases)
        EXPECT_EQ(renderLayers(recipe(c.key), recipeLength(c.key)).size(), c.samples) << c.key;
    // The analog808 kick stops at 0.34 s although its sub layer's envelope runs to 0.5 s.
    EXPECT_EQ(renderLayers(recipe("analog808:kick")).size(), 24000u);

    // No layers still gives a buffer, 0.1 s of zeros, rather than an empty one.
    const auto silent = renderLayers({});
    EXPECT_EQ(silent.size(), 4800u);
    EXPECT_EQ(std::count(silent.begin(), silent.end(), 0.0f), 4800);
}

TEST(DrumSynth, RecipesCoverEveryRoleAndEndInSilence) {
    for (const char* kit : kKits) {
        for (DrumRole role : drumroles::allCases) {
            ASSERT_FALSE(layersFor(kit, role).empty()) << kit << ":" << drumroles::rawValue(role).toStdString();
            const auto sound = voice(kit, role);
            EXPECT_EQ(sound.back(), 0.0f);
            float peak = 0;
            for (float s : sound) {
                ASSERT_TRUE(std::isfinite(s));
                peak = std::max(peak, std::fabs(s));
            }
            EXPECT_GT(peak, 0.005f) << kit << ":" << drumroles::rawValue(role).toStdString();
            EXPECT_LT(peak, 1.0f);
        }
    }
    EXPECT_TRUE(recipe("studio:percussion").empty());
    EXPECT_TRUE(recipe("bt-studio:kick").empty());
    EXPECT_TRUE(auxiliaryRecipe(DrumRole::kick).empty());
    EXPECT_EQ(auxiliaryRecipe(DrumRole::cowbell).size(), 2u);
}

TEST(DrumSynth, RendersIdenticallyEveryTime) {
    for (const char* kit : kKits)
        for (DrumRole role : drumroles::allCases)
            ASSERT_EQ(voice(kit, role), voice(kit, role));
}

TEST(DrumSynth, ShorterLayerStopsAtItsOwnEnd) {
    const auto both = recipe("studio:kick");
    ASSERT_EQ(both.size(), 2u);
    const auto withSecond = renderLayers(both);
    const auto firstOnly = renderLayers({both[0]});
    // Equal sizes show that the first layer is the longer one and sets the length.
    ASSERT_EQ(withSecond.size(), firstOnly.size());
    // ⌈0.17 × 48000⌉ is 8161 in doubles (0.17 × 48000 lies just above 8160).
    int differ = 0;
    for (size_t i = 0; i < 8161; ++i)
        differ += withSecond[i] != firstOnly[i];
    EXPECT_GT(differ, 7000); // both sound until 0.17 s …
    for (size_t i = 8161; i < withSecond.size(); ++i)
        ASSERT_EQ(withSecond[i], firstOnly[i]) << i; // … then the second adds nothing
}

TEST(DrumSynth, TailFallsLinearlyOverTheLast48Samples) {
    // A constant source makes the tail visible: noise held forever is not available, so use
    // a square layer that stays at +1 for its first half period (10 Hz).
    const Layer flat{"osc", 10, 10, 0.01, 0.5, "square", 0, 0, 0};
    const auto voice = renderLayers({flat});
    ASSERT_EQ(voice.size(), 480u);
    const double r = 0.0001 / 0.5;
    for (size_t i = 400; i < 432; ++i)
        EXPECT_FLOAT_EQ(voice[i], float(0.5 * std::pow(r, (i / 48000.0) / 0.01))) << i; // untouched
    for (size_t i = 432; i < 480; ++i) {
        // The factor is 47/48 at sample 432 and exactly 0 at 479, which is why rendered voices end
        // in 0.
        const float untouched = float(0.5 * std::pow(r, (i / 48000.0) / 0.01));
        EXPECT_FLOAT_EQ(voice[i], untouched * (float(479 - i) / 48.0f)) << i;
    }
}

TEST(DrumSynth, NoiseGeneratorAndHeldQuantisedNoise) {
    NoiseGenerator g;
    // A new generator starts from a fixed state, so its first draw is known, about -0.959.
    EXPECT_DOUBLE_EQ(g.draw(), 87628868.0 / 4294967295.0 * 2 - 1);

    // earlyDigital's closed hat holds each value for 6 samples, in steps of 1/8.
    const auto hat = recipe("earlyDigital:hatClosed");
    ASSERT_EQ(hat.size(), 1u);
    ASSERT_EQ(hat[0].quant, 6);
    NoiseGenerator gen;
    HeldNoise held{hat[0].quant};
    std::set<double> values;
    double previous = 0;
    for (int i = 0; i < 600; ++i) {
        const double v = held.value(gen, i);
        if (i % 6 != 0) {
            ASSERT_EQ(v, previous) << i;
        }
        ASSERT_EQ(v * 8, std::round(v * 8)) << i;
        ASSERT_LE(std::fabs(v), 1.0);
        values.insert(v);
        previous = v;
    }
    // Steps of 1/8 from -1 to 1 allow 17 values, and 600 samples give 100 draws.
    EXPECT_GT(values.size(), 8u);
    // Unquantised noise draws afresh every sample.
    NoiseGenerator a, b;
    HeldNoise fresh{0};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(fresh.value(a, i), b.draw());
}

} // namespace
