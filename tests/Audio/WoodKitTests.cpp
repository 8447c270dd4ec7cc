// The wood kit's decoded samples and the hits cut from them; the percussion bank built
// from every voice.

#include "VoiceTestSupport.h"

#include "BatterloCore/Audio/AudioFile.h"

#include "BatterloCore/Audio/BuiltinKits.h"
#include "Veltrane/Audio/ZavePCMVoices.h"
#include "Veltrane/Audio/ZavePercussionBank.h"
#include "Veltrane/Audio/ZavePercussionPreparation.h"
#include "Veltrane/Audio/ZaveWoodKit.h"

using namespace audiotest;

namespace {

// A portable kit of the given (role → sample) mapping, every sample a short float WAV.
batterlo::PortableKit smallKit(const std::map<QString, std::vector<qint64>>& mapping, int samples) {
    batterlo::PortableKit kit;
    // Sample n is a square wave of amplitude 0.1 × (n + 1), so the peak of a hit tells which
    // sample it was cut from: 0.1 for sample 0, 0.3 for sample 2. The numbers in a mapping are
    // positions in this list of assets.
    for (int n = 0; n < samples; ++n) {
        std::vector<float> s(480);
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = 0.1f * float(n + 1) * (i % 2 ? 1.0f : -1.0f);
        kit.assets.push_back({QStringLiteral("s%1.wav").arg(n), "audio/wav", batterlo::SourceAudio{{s}, 48000}.wav()});
    }
    kit.mapping = mapping;
    return kit;
}

} // namespace

TEST(WoodKit, PreparedOnceAsMono48kHzRoles) {
    const auto kit = ZaveWoodKit::prepared();
    ASSERT_TRUE(kit);
    EXPECT_EQ(kit, ZaveWoodKit::prepared());
    EXPECT_EQ(kit->id, QUuid("a2200000-0000-4000-8000-000000000001"));
    EXPECT_EQ(kit->name, "Wood Kit");
    EXPECT_EQ(kit->variation, batterlo::BuiltinKits::make("wood").variationMode);
    for (const char* role : {"kick", "snare", "hatClosed", "rack", "floor", "cross", "hatOpen", "ride", "crash"}) {
        const auto found = kit->roles.find(QString::fromLatin1(role));
        // Both checks must stop the test, since the lines after them dereference the iterator and
        // take the front of the list.
        ASSERT_NE(found, kit->roles.end()) << role;
        ASSERT_FALSE(found->second.empty()) << role;
        EXPECT_EQ(found->second.front().sampleRate, 48000) << role;
        EXPECT_GT(peak(found->second.front().samples), 0.01f) << role;
    }
}

TEST(WoodKit, BufferLengthsAndLevelsAtBothRates) {
    const auto kit = ZaveWoodKit::prepared();
    for (auto voice : percussionvoice::allCases) {
        // Clicks sound the same for every kit and are not cut from its samples.
        if (percussionvoice::isClick(voice))
            continue;
        const auto& stored = kit->roles.at(percussionvoice::roleName(voice)).front().samples;
        const auto at48 = samples(ZaveWoodKit::buffer(voice, 0.55, mono(48000)));
        // At the stored rate nothing is resampled, so the hit has one frame for each stored frame
        // and can be compared index by index.
        ASSERT_EQ(at48.size(), stored.size());
        // The odd stride visits even and odd frames alike. The match is exact because the expected
        // value is also multiplied in double and only then narrowed to float.
        for (size_t i = 0; i < stored.size(); i += 61)
            ASSERT_EQ(at48[i], float(double(stored[i]) * 0.55)) << i;
        const auto at44 = samples(ZaveWoodKit::buffer(voice, 1, mono(44100)));
        // The length is rounded to the nearest frame: 1000 stored frames would give 918.75, so
        // 919.
        EXPECT_EQ(at44.size(), size_t(std::llround(double(stored.size()) * 44100 / 48000)));
        EXPECT_EQ(samples(ZavePCMVoices::percussion(voice, 0.55, mono(48000), ZaveBuiltInDrumKit::wood)), at48);
    }
}

TEST(WoodKit, CutsTheFirstVariantAndMissesOnlyMissingRoles) {
    // hatClosed has two variants; ride is not mapped.
    const auto kit = ZaveWoodKit::decode(smallKit({{"hatClosed", {0, 1}}, {"hatOpen", {2}}, {"kick", {1}}}, 3));
    EXPECT_EQ(kit.roles.at("hatClosed").size(), 2u);
    const auto hat = samples(ZaveWoodKit::buffer(kit, ZavePercussionVoice::hat, 1, mono(48000)));
    const auto open = samples(ZaveWoodKit::buffer(kit, ZavePercussionVoice::openHat, 1, mono(48000)));
    // The closed hat peaks at 0.1, the level of sample 0; its second variant, sample 1, would read
    // 0.2.
    EXPECT_NEAR(peak(hat), 0.1f, 1e-4);
    EXPECT_NEAR(peak(open), 0.3f, 1e-4);
    EXPECT_EQ(audioOutcome([&] { ZaveWoodKit::buffer(kit, ZavePercussionVoice::ride, 1, mono(48000)); }),
              "The Wood Kit sample is missing");
    EXPECT_EQ(audioOutcome([&] { ZaveWoodKit::buffer(kit, ZavePercussionVoice::kick, 1, mono(48000)); }), "ok");

    // A 48000-frame sample becomes 44100 frames at 44.1 kHz.
    ZaveDecodedKit second{{}, {}, {}, {{"kick", {ZaveKitPCM{std::vector<float>(48000, 0.2f), 48000}}}}};
    EXPECT_EQ(samples(ZaveWoodKit::buffer(second, ZavePercussionVoice::kick, 1, mono(44100))).size(), 44100u);
}

TEST(WoodKit, RolesWithoutAShapeSoundNeutral) {
    auto portable = smallKit({{"snare", {0}}, {"kick", {0}}}, 1);
    // Both roles play the same asset, so any difference between them comes from this shape, which
    // brings the kick out at half the level of the snare.
    portable.shapes["kick"] = batterlo::KitShape{1, 0, 0.5, 0, 0, 0, 0};
    const auto kit = ZaveWoodKit::decode(portable);
    const auto& neutral = kit.roles.at("snare").front().samples;
    const auto& halved = kit.roles.at("kick").front().samples;
    ASSERT_EQ(neutral.size(), halved.size());
    // The wave changes sign at every frame and is negative at even ones, hence the absolute value.
    EXPECT_NEAR(std::fabs(neutral[100]), 0.1f, 1e-4); // unchanged by the neutral shape (before its fade)
    // This runs to the end of the samples, so the closing fade has to scale both roles alike.
    for (size_t i = 0; i < neutral.size(); i += 7)
        ASSERT_NEAR(halved[i], 0.5f * neutral[i], 1e-6) << i;
}

TEST(PercussionBank, EveryVoiceAtTheFourLevels) {
    for (auto kit : {ZaveBuiltInDrumKit::warm, ZaveBuiltInDrumKit::wood}) {
        const auto bank = ZavePercussionBank::make(kit, 44100);
        ASSERT_EQ(bank.values.size(), 11u);
        for (const auto& [voice, levels] : bank.values) {
            std::vector<double> gains;
            for (const auto& [gain, buffer] : levels) {
                gains.push_back(gain);
                EXPECT_EQ(buffer->format(), mono(44100));
            }
            // The gains are gathered in the map's own order, so this also requires it to run from
            // softest to loudest.
            EXPECT_EQ(gains, (std::vector<double>{0.38, 0.55, 1.0, 1.18}));
        }
        EXPECT_EQ(bool(bank.builtInSampleKit), kit == ZaveBuiltInDrumKit::wood);
        if (bank.builtInSampleKit) {
            EXPECT_EQ(bank.builtInSampleKit, ZaveWoodKit::prepared());
        }
    }
    EXPECT_EQ(audioOutcome([] { ZavePercussionBank::make(ZaveBuiltInDrumKit::dry, 0); }), "buffer");
    EXPECT_EQ(audioOutcome([] { ZavePercussionBank::make(ZaveBuiltInDrumKit::dry, NAN); }), "buffer");
    // The token is cancelled before the call and the rate is a valid one, so the cancellation
    // alone accounts for the exception.
    ZaveCancelToken cancelled;
    cancelled.cancel();
    EXPECT_THROW(ZavePercussionBank::make(ZaveBuiltInDrumKit::dry, 48000, cancelled), common::CancellationError);
}

TEST(PercussionBank, ANewerRequestWinsAndCancelsTheOlder) {
    ZavePercussionPreparation preparation;
    auto first = preparation.prepare(ZaveBuiltInDrumKit::dry, 48000);
    // Asked for before the first result is awaited, so the first request is superseded and has to
    // come back empty.
    auto second = preparation.prepare(ZaveBuiltInDrumKit::synth, 48000);
    EXPECT_FALSE(testsupport::await(std::move(first)).has_value());
    const auto bank = testsupport::await(std::move(second));
    ASSERT_TRUE(bank);
    // Comparing with the synth kick shows that the bank belongs to the second request and not to
    // the dry kit asked for first.
    EXPECT_EQ(samples(bank->values.at(ZavePercussionVoice::kick).at(1.0)),
              samples(ZavePCMVoices::percussion(ZavePercussionVoice::kick, 1.0, mono(48000), ZaveBuiltInDrumKit::synth)));

    // The same object takes a new request after finishing one, and cancelling without a successor
    // also leaves the result empty.
    auto third = preparation.prepare(ZaveBuiltInDrumKit::warm, 48000);
    preparation.cancel();
    EXPECT_FALSE(testsupport::await(std::move(third)).has_value());
}
