// Keyboard voices (electric and warm piano) and the student's guitar recordings.

#include "VoiceTestSupport.h"

#include "Veltrane/AudioGraph/ZaveAudioError.h"
#include "Veltrane/Audio/ZaveElectricPianoNotes.h"
#include "Veltrane/Audio/ZavePCMVoices.h"
#include "Veltrane/Audio/ZaveSampleBank.h"
#include "Veltrane/Audio/ZaveToneSynth.h"

#include <cmath>
#include <numbers>
#include <thread>

namespace v = ZavePCMVoices;
using namespace audiotest;

TEST(ElectricPiano, LoopAndAttackLengths) {
    struct Case {
        int midi;
        double rate;
        size_t loop;
        size_t loops;
    };
    const Case cases[] = {
        {69, 48000, 6982, 17},  // loop just under 440 Hz; attack about 2.47 s
        {21, 48000, 111709, 2}, // one loop is 2.33 s, under 2.4 s: two loops, about 4.65 s
        {127, 44100, 225, 471}, // exactly 12544 Hz
        {108, 48000, 734, 157},
    };
    for (const auto& c : cases) {
        const auto key = v::keyboard(c.midi, mono(c.rate), ZaveKeyboardTone::electricPiano);
        ASSERT_TRUE(key.loop) << c.midi;
        EXPECT_EQ(samples(key.loop).size(), c.loop) << c.midi;
        EXPECT_EQ(samples(key.attack).size(), c.loop * c.loops) << c.midi;
        EXPECT_GE(double(samples(key.attack).size()) / c.rate, 2.4) << c.midi;
    }
    const double e = 48000.0 * 64 / 6982;
    EXPECT_NEAR(e, 439.99, 0.005);
}

TEST(ElectricPiano, CrossfadesIntoASeamlessLoop) {
    const double rate = 48000;
    const auto key = v::keyboard(69, mono(rate), ZaveKeyboardTone::electricPiano);
    const auto& attack = samples(key.attack);
    const auto& loop = samples(key.loop);
    const double e = rate * 64 / double(loop.size());
    // Up to 1.8 s the attack is the tone's own decaying voice.
    for (size_t i = 0; i < size_t(1.8 * rate); i += 997)
        ASSERT_FLOAT_EQ(attack[i], float(0.24 * keyboardtone::sample(ZaveKeyboardTone::electricPiano, e, i / rate, rate)))
            << i;
    // From 2.3 s on it is the loop's waveform, so the loop continues it without a jump.
    const size_t tail = attack.size() - loop.size();
    for (size_t k = 0; k < loop.size(); ++k)
        ASSERT_NEAR(attack[tail + k], loop[k], 1e-6) << k;
    EXPECT_NEAR(loop.front(), 0.0f, 1e-6);
    EXPECT_LT(std::fabs(loop.back() - loop.front()), 0.002f);

    // Near the top of the range the second harmonic is left out: a pure sine.
    const auto top = v::keyboard(127, mono(44100), ZaveKeyboardTone::electricPiano);
    const auto& pure = samples(top.loop);
    for (size_t i = 0; i < pure.size(); ++i)
        ASSERT_FLOAT_EQ(pure[i], float(0.032 * std::sin(2 * std::numbers::pi * 64 * double(i) / 225))) << i;
}

TEST(ElectricPiano, SharedKeysAreTheSynthesisedOnesMadeOnce) {
    struct Case {
        int midi;
        double rate;
    };
    const Case cases[] = {{21, 48000}, {60, 48000}, {69, 44100}, {127, 44100}};
    for (const auto& c : cases) {
        const auto direct = v::keyboard(c.midi, mono(c.rate), ZaveKeyboardTone::electricPiano);
        const auto shared = electricpianonotes::key(c.midi, c.rate);
        ASSERT_TRUE(shared.attack && shared.loop) << c.midi;
        // Bit for bit the same sound.
        EXPECT_EQ(samples(shared.attack), samples(direct.attack)) << c.midi;
        EXPECT_EQ(samples(shared.loop), samples(direct.loop)) << c.midi;
        // Asked again at the same rate: the same buffers, not a new synthesis.
        const auto again = electricpianonotes::key(c.midi, c.rate);
        EXPECT_EQ(again.attack, shared.attack) << c.midi;
        EXPECT_EQ(again.loop, shared.loop) << c.midi;
    }
}

TEST(ElectricPiano, KeysAskedForAtOnceShareOneMaking) {
    constexpr double rate = 48000;
    electricpianonotes::forget();
    // Some are already being made on the workers when the threads ask.
    electricpianonotes::prefetch({60, 64}, rate);
    std::vector<v::KeyboardBuffers> got(12);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&got, i] { got[i] = electricpianonotes::key(i % 2 ? 60 : 67, rate); });
    for (auto& t : threads)
        t.join();
    for (size_t i = 2; i < got.size(); ++i)
        EXPECT_EQ(got[i].attack, got[i % 2].attack) << i;
    EXPECT_EQ(electricpianonotes::key(64, rate).attack, electricpianonotes::key(64, rate).attack);

    // Forgotten: made afresh, the same sound.
    const auto before = electricpianonotes::key(60, rate);
    electricpianonotes::forget();
    const auto after = electricpianonotes::key(60, rate);
    EXPECT_NE(after.attack, before.attack);
    EXPECT_EQ(samples(after.attack), samples(before.attack));
}

// The store is capped in bytes: past the limit the key asked for least recently goes, never
// one of the plan now playing (the last prefetch) nor the key just asked for.
TEST(ElectricPiano, TheStoreKeepsToItsLimitAndKeepsThePlansKeys) {
    constexpr double rate = 48000;
    using electricpianonotes::storedNotes;
    electricpianonotes::forget();
    electricpianonotes::prefetch({}, rate);
    const auto a = electricpianonotes::key(60, rate);
    const auto b = electricpianonotes::key(62, rate);
    const auto c = electricpianonotes::key(64, rate);
    const auto d = electricpianonotes::key(72, rate);
    ASSERT_LE(electricpianonotes::bytesOf(d), electricpianonotes::bytesOf(b));
    EXPECT_GT(electricpianonotes::bytesOf(a), 100'000u);
    electricpianonotes::forget();

    // Room for exactly three: the fourth lets the least recently asked-for go.
    const std::size_t three = electricpianonotes::bytesOf(a) + electricpianonotes::bytesOf(b) +
                              electricpianonotes::bytesOf(c);
    electricpianonotes::setByteLimit(three);
    electricpianonotes::key(60, rate);
    electricpianonotes::key(62, rate);
    electricpianonotes::key(64, rate);
    EXPECT_EQ(storedNotes(), (std::vector<int>{60, 62, 64}));
    EXPECT_EQ(electricpianonotes::storedBytes(), three);
    electricpianonotes::key(60, rate); // 62 is now the oldest
    electricpianonotes::key(72, rate);
    EXPECT_EQ(storedNotes(), (std::vector<int>{60, 64, 72}));
    EXPECT_LE(electricpianonotes::storedBytes(), three);

    // One byte less: the plan's keys stay even past the limit; the next plan frees them.
    electricpianonotes::prefetch({60, 64}, rate);
    electricpianonotes::setByteLimit(three - 1);
    electricpianonotes::key(60, rate);
    electricpianonotes::key(64, rate);
    electricpianonotes::key(67, rate);
    electricpianonotes::key(69, rate);
    EXPECT_EQ(storedNotes(), (std::vector<int>{60, 64, 69}));
    electricpianonotes::setByteLimit(0);
    EXPECT_EQ(storedNotes(), (std::vector<int>{60, 64}));
    electricpianonotes::prefetch({64}, rate);
    EXPECT_EQ(storedNotes(), (std::vector<int>{64}));
    // A key let go is made again when asked for: the same sound.
    EXPECT_EQ(samples(electricpianonotes::key(60, rate).attack), samples(a.attack));

    electricpianonotes::setByteLimit(electricpianonotes::defaultByteLimit);
    electricpianonotes::prefetch({}, rate);
    electricpianonotes::forget();
}

TEST(ElectricPiano, AKeyThatCannotBeMadeFailsEachTime) {
    // Nothing broken is kept: every ask fails with the synthesis's own error, whether it
    // makes the key itself or a worker did.
    for (double rate : {0.0, -1.0}) {
        EXPECT_THROW(electricpianonotes::key(60, rate), ZaveAudioError) << rate;
        electricpianonotes::prefetch({60}, rate);
        EXPECT_THROW(electricpianonotes::key(60, rate), ZaveAudioError) << rate;
    }
    EXPECT_TRUE(electricpianonotes::key(60, 48000).attack);
}

TEST(WarmPiano, IsTheSampledPianoNoteWithoutLoop) {
    const auto key = v::keyboard(60, mono(48000), ZaveKeyboardTone::warmPiano);
    EXPECT_FALSE(key.loop);
    EXPECT_EQ(samples(key.attack), samples(ZaveSampleBank::shared().buffer(60, false, mono(48000), std::nullopt, 0.24)));
    EXPECT_GT(peak(samples(key.attack)), 0.01f);
}

TEST(GuitarVoice, ResamplesWithShortFadesWithinTwelveSeconds) {
    ZaveKitPCM recording{std::vector<float>(4410, 0.5f), 44100};
    recording.samples.back() = 0.25f;
    const auto out = samples(v::guitar(recording, mono(48000)));
    ASSERT_EQ(out.size(), 4800u);
    EXPECT_EQ(out.front(), 0.0f);
    EXPECT_EQ(out.back(), 0.0f);
    EXPECT_FLOAT_EQ(out[288], 0.5f); // 6 ms at 48 kHz: full level
    EXPECT_FLOAT_EQ(out[144], 0.25f);
    EXPECT_LT(out[4790], 0.5f * 10 / 1200 + 1e-6f); // inside the 25 ms fall

    EXPECT_EQ(samples(v::guitar(ZaveKitPCM{std::vector<float>(576000, 0.1f), 48000}, mono(48000))).size(), 576000u);
    EXPECT_EQ(audioOutcome([] { v::guitar(ZaveKitPCM{std::vector<float>(576001, 0.1f), 48000}, mono(48000)); }),
              "buffer"); // twelve seconds and a frame
    EXPECT_EQ(audioOutcome([] { v::guitar(ZaveKitPCM{std::vector<float>(13 * 48000, 0.1f), 48000}, mono(48000)); }),
              "buffer");
    EXPECT_EQ(audioOutcome([] { v::guitar(ZaveKitPCM{{}, 48000}, mono(48000)); }), "buffer");
    EXPECT_EQ(audioOutcome([] { v::guitar(ZaveKitPCM{{0.5f}, 0}, mono(48000)); }), "buffer");
}
