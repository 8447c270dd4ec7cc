// Percussion voices: the click, the recipe synthesis and the recipe bank.

#include "VoiceTestSupport.h"

#include "Veltrane/Audio/ZavePCMVoices.h"

#include <cmath>
#include <numbers>

namespace v = ZavePCMVoices;
using namespace audiotest;

namespace {

v::Recipe osc(double from, double to, std::optional<double> dur, double level = 0.5) {
    v::Recipe r;
    r.kind = QStringLiteral("osc");
    r.from = from;
    r.to = to;
    r.dur = dur;
    r.level = level;
    return r;
}

v::Recipe noise(std::optional<int> quant, double dur = 0.05) {
    v::Recipe r;
    r.kind = QStringLiteral("noise");
    r.dur = dur;
    r.level = 1;
    r.endLevel = 1; // a flat level shows the raw source
    r.quant = quant;
    return r;
}

// Times (seconds) at which the signal crosses zero going upwards.
std::vector<double> upwardCrossings(const std::vector<float>& s, double rate) {
    std::vector<double> out;
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < 0 && s[i] >= 0)
            out.push_back(double(i) / rate);
    return out;
}

} // namespace

TEST(Click, FactsAtBothRatesAndForEveryKit) {
    for (auto voice : {ZavePercussionVoice::click, ZavePercussionVoice::accentedClick}) {
        const auto at48 = v::click(voice, 1.0, mono(48000));
        ASSERT_EQ(at48->format(), mono(48000));
        const auto& s = samples(at48);
        ASSERT_EQ(s.size(), 1680u);
        EXPECT_EQ(s.front(), 0.0f);
        EXPECT_EQ(s.back(), 0.0f);
        EXPECT_GT(peak(s), 0.1f);
        EXPECT_EQ(samples(v::click(voice, 1.0, mono(44100))).size(), 1543u);

        // The rise is linear over 72 frames: half way at frame 36, full from 72 on.
        const double f = voice == ZavePercussionVoice::click ? 1174.66 : 1760;
        auto carrier = [&](int i) {
            const double t = i / 48000.0;
            return 0.36 * std::exp(-135 * t) * std::sin(2 * std::numbers::pi * f * t);
        };
        EXPECT_NEAR(s[37] / carrier(37), 37.0 / 72, 1e-5);
        EXPECT_NEAR(s[100] / carrier(100), 1.0, 1e-5);

        // The gain scales the click; the kit never changes it.
        const auto soft = v::click(voice, 0.38, mono(48000));
        EXPECT_NEAR(samples(soft)[100], 0.38f * s[100], 1e-7);
        for (auto kit : builtinkits::allCases)
            EXPECT_EQ(samples(v::percussion(voice, 1.0, mono(48000), kit)), s) << builtinkits::rawValue(kit).toStdString();
    }
}

TEST(RecipeSynthesis, LayerLengthsAndDefaults) {
    // Without "dur" an oscillator lasts 0.12 s and anything else 0.08 s.
    v::Recipe bare = osc(200, 200, std::nullopt);
    EXPECT_EQ(samples(v::synthesize({bare}, mono(48000))).size(), 5760u);
    EXPECT_EQ(samples(v::synthesize({noise(std::nullopt, 0)}, mono(48000))).size(), 1u);
    v::Recipe undated = noise(std::nullopt);
    undated.dur.reset();
    EXPECT_EQ(samples(v::synthesize({undated}, mono(48000))).size(), 3840u);

    // The hit is as long as its longest layer; the short layer leaves silence behind it.
    const auto shortLayer = osc(300, 300, 0.05);
    const auto longLayer = osc(90, 90, 0.2);
    const auto both = samples(v::synthesize({shortLayer, longLayer}, mono(44100)));
    const auto alone = samples(v::synthesize({longLayer}, mono(44100)));
    ASSERT_EQ(both.size(), size_t(std::ceil(0.2 * 44100)));
    for (size_t i = 2205; i < both.size(); ++i)
        ASSERT_EQ(both[i], alone[i]) << i;
    EXPECT_NE(both[100], alone[100]);
    EXPECT_EQ(alone.back(), 0.0f); // the 1 ms fade ends at exactly 0
}

TEST(RecipeSynthesis, NoiseQuantisationAndDeterminism) {
    const auto stepped = samples(v::synthesize({noise(4)}, mono(48000)));
    for (size_t i = 0; i + 48 < stepped.size(); ++i) {
        if (i % 4 != 0) {
            ASSERT_EQ(stepped[i], stepped[i - 1]) << i;
        }
        ASSERT_FLOAT_EQ(stepped[i] * 8, std::round(stepped[i] * 8)) << i; // eighths (before the end fade)
    }
    for (auto quant : {std::optional<int>(1), std::optional<int>()}) {
        const auto fresh = samples(v::synthesize({noise(quant)}, mono(48000)));
        int repeats = 0, eighths = 0;
        for (size_t i = 1; i < 1000; ++i) {
            repeats += fresh[i] == fresh[i - 1];
            eighths += fresh[i] * 8 == std::round(fresh[i] * 8);
        }
        EXPECT_EQ(repeats, 0);
        EXPECT_LT(eighths, 10);
    }
    // The same recipe gives the same samples every time; the seed follows the layer's place.
    const std::vector<v::Recipe> kit{noise(std::nullopt), osc(120, 50, 0.1)};
    EXPECT_EQ(samples(v::synthesize(kit, mono(44100))), samples(v::synthesize(kit, mono(44100))));
    const auto first = samples(v::synthesize({noise(std::nullopt)}, mono(44100)));
    const auto second = samples(v::synthesize({osc(1, 1, 0.001, 0.0001), noise(std::nullopt)}, mono(44100)));
    EXPECT_NE(first[10], second[10]);
}

TEST(RecipeSynthesis, GlideAndCappedFilters) {
    v::Recipe glide = osc(180, 50, 0.2);
    glide.frequencyDuration = 0.03;
    glide.endLevel = 0.5; // keep the tail loud enough to time
    const auto s = samples(v::synthesize({glide}, mono(48000)));
    const auto crossings = upwardCrossings(s, 48000);
    ASSERT_GT(crossings.size(), 6u);
    // After 30 ms the pitch stays at 50 Hz; in the first 15 ms it is well above.
    for (size_t i = 1; i < crossings.size(); ++i)
        if (crossings[i - 1] > 0.035 && crossings[i] < 0.19) {
            EXPECT_NEAR(1 / (crossings[i] - crossings[i - 1]), 50, 0.5);
        }
    EXPECT_LT(crossings[1] - crossings[0], 1 / 100.0);

    // A low-pass beyond 0.49 × the rate is that cap; a q of 0 is 0.05.
    v::Recipe wide = noise(std::nullopt);
    wide.lp = 30000;
    v::Recipe capped = wide;
    capped.lp = 21609;
    EXPECT_EQ(samples(v::synthesize({wide}, mono(44100))), samples(v::synthesize({capped}, mono(44100))));
    v::Recipe flat = wide;
    flat.q = 0;
    v::Recipe least = wide;
    least.q = 0.05;
    EXPECT_EQ(samples(v::synthesize({flat}, mono(44100))), samples(v::synthesize({least}, mono(44100))));
}

TEST(RecipeBank, GainKeysAndMissingVoices) {
    const std::pair<double, const char*> keys[] = {{1.0, "1"}, {0.38, "0.38"}, {1.18, "1.18"}, {0.55, "0.55"},
                                                    {0.123456789, "0.123457"}, {2e-5, "2e-05"}};
    for (const auto& [gain, key] : keys)
        EXPECT_EQ(v::gainKey(gain), QString::fromLatin1(key));

    const QByteArray one = R"({"version":1,"recipes":{"warm":{"kick":{"1":[{"kind":"osc","level":0.5}],
        "0.55":[]}}}})";
    const auto bank = v::readRecipeBank(one);
    ASSERT_TRUE(bank);
    EXPECT_EQ(audioOutcome([&] { v::pwaDrum(bank, ZavePercussionVoice::kick, 1.0, mono(48000), ZaveBuiltInDrumKit::warm); }),
              "ok");
    const QString warmMissing = QStringLiteral("The bundled Warm drum voice is missing");
    EXPECT_EQ(audioOutcome([&] { v::pwaDrum(bank, ZavePercussionVoice::kick, 0.55, mono(48000), ZaveBuiltInDrumKit::warm); }),
              warmMissing); // empty list
    EXPECT_EQ(audioOutcome([&] { v::pwaDrum(bank, ZavePercussionVoice::kick, 1.18, mono(48000), ZaveBuiltInDrumKit::warm); }),
              warmMissing);
    EXPECT_EQ(audioOutcome([&] { v::pwaDrum(bank, ZavePercussionVoice::snare, 1, mono(48000), ZaveBuiltInDrumKit::warm); }),
              warmMissing);

    // Another version, or a file that is not a recipe file, leaves no bank: every recipe kit
    // fails with its own title.
    EXPECT_FALSE(v::readRecipeBank(QByteArray(one).replace(R"("version":1)", R"("version":2)")));
    EXPECT_FALSE(v::readRecipeBank(R"({"version":1,"recipes":{"warm":{"kick":{"1":[{"kind":"osc"}]}}}})"));
    EXPECT_FALSE(v::readRecipeBank("not json"));
    for (auto kit : builtinkits::allCases) {
        if (kit == ZaveBuiltInDrumKit::wood)
            continue;
        EXPECT_EQ(audioOutcome([&] { v::pwaDrum(std::nullopt, ZavePercussionVoice::ride, 1, mono(48000), kit); }),
                  "The bundled " + builtinkits::title(kit) + " drum voice is missing");
    }
    EXPECT_EQ(audioOutcome([&] {
                  v::pwaDrum(std::nullopt, ZavePercussionVoice::kick, 1, mono(48000), ZaveBuiltInDrumKit::analog808);
              }),
              "The bundled Analog 808-style drum voice is missing");
}

TEST(RecipeBank, BundledFileSoundsEveryVoiceOfEveryRecipeKit) {
    ASSERT_TRUE(v::recipeBank());
    for (auto kit : builtinkits::allCases) {
        if (kit == ZaveBuiltInDrumKit::wood)
            continue;
        for (auto voice : percussionvoice::allCases) {
            if (percussionvoice::isClick(voice))
                continue;
            float loudest = 0;
            for (double gain : {0.38, 0.55, 1.0, 1.18}) {
                const auto hit = v::percussion(voice, gain, mono(48000), kit);
                const float p = peak(samples(hit));
                ASSERT_GT(p, 0.005f) << builtinkits::rawValue(kit).toStdString() << " " << gain;
                ASSERT_LT(p, 1.5f) << builtinkits::rawValue(kit).toStdString() << " " << gain;
                if (gain == 1.18) {
                    EXPECT_GT(p, loudest * 0.9f); // accents are not softer than normal hits
                }
                loudest = std::max(loudest, p);
            }
        }
    }
}
