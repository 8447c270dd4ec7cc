// Kit decoding: the limits (each at its bound and one past it), role fallbacks, shaping,
// rhythm slices and guitar recordings.

#include "VoiceTestSupport.h"

#include "BatterloCore/Audio/AudioFile.h"

#include "Veltrane/Audio/ZaveKitDecoder.h"
#include "Veltrane/Audio/ZavePCMVoices.h"

#include <QTemporaryDir>

#include <cmath>

using namespace audiotest;
namespace kd = kitdecoding;

namespace {

// Writes a mono (or stereo) float WAV of `frames` frames at `rate`; value(i) gives sample i.
QString writeWav(const QTemporaryDir& dir, const QString& name, double rate, qint64 frames,
                 const std::function<float(qint64)>& value = {}, int channels = 1) {
    std::vector<float> s(size_t(frames), 0.25f);
    if (value)
        for (qint64 i = 0; i < frames; ++i)
            s[size_t(i)] = value(i);
    batterlo::SourceAudio audio{std::vector<std::vector<float>>(size_t(channels), s), rate};
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(audio.wav());
    return path;
}

ZaveKitPayload payload(std::map<QString, std::vector<qint64>> mapping, size_t samples) {
    ZaveKitPayload p;
    p.kit.name = "Test kit";
    p.kit.mapping = std::move(mapping);
    p.samples.assign(samples, QByteArray("x"));
    p.variation = "round-robin";
    return p;
}

QString decodeOutcome(const ZaveKitPayload& p, const QStringList& urls) {
    return audioOutcome([&] { kd::decode(p, urls, QUuid()); });
}

} // namespace

TEST(KitDecoding, SampleLimitsAtTheBoundAndOnePast) {
    QTemporaryDir dir;
    const QString format = "Kit samples must decode as mono/stereo audio of at most 30 seconds";
    struct Case {
        const char* name;
        double rate;
        qint64 frames;
        int channels;
        QString expected;
    };
    const Case cases[] = {
        {"30 s", 8000, 240000, 1, "ok"},
        {"30.001 s", 8000, 240008, 1, format},
        {"192 kHz", 192000, 100, 2, "ok"},
        {"192.001 kHz", 192001, 100, 1, format},
        {"8 kHz", 8000, 100, 1, "ok"},
        {"7999 Hz", 7999, 100, 1, format},
        {"one frame", 44100, 1, 1, "ok"},
        {"no frames", 44100, 0, 1, format},
    };
    for (const auto& c : cases) {
        const QString url = writeWav(dir, QString::fromLatin1(c.name) + ".wav", c.rate, c.frames, {}, c.channels);
        EXPECT_EQ(decodeOutcome(payload({{"kick", {0}}}, 1), {url}), c.expected) << c.name;
    }
    const QString three = dir.filePath("three.wav");
    {
        QFile f(three);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(batterlo::SourceAudio{{{0.1f}, {0.1f}, {0.1f}}, 44100}.wav());
    }
    EXPECT_EQ(decodeOutcome(payload({{"kick", {0}}}, 1), {three}), format);
}

TEST(KitDecoding, DecodedAndShapedTotalsAtTheBoundAndOnePast) {
    QTemporaryDir dir;
    // Two indices of one 5,760,000-frame file and one more file: 12,000,000 frames in all.
    // Samples under keys that are no role are decoded (and counted) but kept nowhere.
    const QString big = writeWav(dir, "big.wav", 192000, 5'760'000);
    const QString rest = writeWav(dir, "rest.wav", 192000, 480'000);
    const QString restAndOne = writeWav(dir, "rest1.wav", 192000, 480'001);
    const auto three = payload({{"extra", {0, 1, 2}}}, 3);
    const QString memory = "Decoded kit exceeds the local memory limit";
    EXPECT_EQ(decodeOutcome(three, {big, big, rest}), "ok");
    EXPECT_EQ(decodeOutcome(three, {big, big, restAndOne}), memory);

    // One 4,800,000-sample file shaped for five roles (kick, snare, cross from snare, rack,
    // floor from rack): 24,000,000 shaped samples.
    const QString shapedFile = writeWav(dir, "shaped.wav", 192000, 4'800'000);
    const QString shapedAndOne = writeWav(dir, "shaped1.wav", 192000, 4'800'001);
    const auto five = payload({{"kick", {0}}, {"snare", {0}}, {"rack", {0}}}, 1);
    EXPECT_EQ(decodeOutcome(five, {shapedFile}), "ok");
    EXPECT_EQ(decodeOutcome(five, {shapedAndOne}), "Shaped kit exceeds the local memory limit");

    // One shaped variant holds at most 12,000,000 samples: tune −24 makes it four times longer.
    ZaveKitShape slower;
    slower.tune = -24;
    const ZaveKitPCM quarter{std::vector<float>(3'000'000, 0.1f), 192000};
    EXPECT_EQ(kd::shape(quarter, slower).samples.size(), 12'000'000u);
    const ZaveKitPCM overQuarter{std::vector<float>(3'000'001, 0.1f), 192000};
    EXPECT_EQ(audioOutcome([&] { kd::shape(overQuarter, slower); }), "Kit shape exceeds the local memory limit");
}

TEST(KitDecoding, RolesVariantsAndFallbacks) {
    QTemporaryDir dir;
    const QString one = writeWav(dir, "one.wav", 44100, 100, [](qint64) { return 0.1f; });
    const QString two = writeWav(dir, "two.wav", 22050, 50, [](qint64) { return 0.2f; }, 2);
    auto p = payload({{"snare", {1}}, {"kick", {0, 0, 1}}, {"rack", {}}}, 2);
    p.shapes["cross"] = ZaveKitShape{1, 0, 0.5, 0, 0, 0, 0};
    const auto kit = kd::decode(p, {one, two}, QUuid("00000000-0000-4000-8000-000000000007"));
    EXPECT_EQ(kit.id, QUuid("00000000-0000-4000-8000-000000000007"));
    EXPECT_EQ(kit.name, "Test kit");
    EXPECT_EQ(kit.variation, "round-robin");
    ASSERT_EQ(kit.roles.size(), 9u);

    // A repeated index is a repeated variant; a stereo file is mixed down at its own rate.
    const auto& kick = kit.roles.at("kick");
    ASSERT_EQ(kick.size(), 3u);
    EXPECT_EQ(kick[0], kick[1]);
    EXPECT_EQ(kick[2].sampleRate, 22050);
    EXPECT_NEAR(kick[2].samples[10], 0.2f, 1e-6);
    // cross borrows the snare's samples and is shaped with its own shape.
    ASSERT_EQ(kit.roles.at("cross").size(), 1u);
    EXPECT_NEAR(kit.roles.at("cross")[0].samples[10], 0.1f, 1e-6);
    EXPECT_NEAR(kit.roles.at("snare")[0].samples[10], 0.2f, 1e-6);
    // An empty list is kept as it is (floor does not borrow through rack); no own key and no
    // fallback leaves the role empty.
    EXPECT_TRUE(kit.roles.at("rack").empty());
    EXPECT_TRUE(kit.roles.at("floor").empty());
    EXPECT_TRUE(kit.roles.at("hatClosed").empty());
    EXPECT_TRUE(kit.roles.at("ride").empty());

    EXPECT_EQ(decodeOutcome(payload({{"kick", {0}}}, 2), {one}), "Kit sample references changed");
    EXPECT_EQ(decodeOutcome(payload({{"kick", {0}}}, 1), {dir.filePath("missing.wav")}),
              "The audio file could not be opened.");
    const QString invalid = writeWav(dir, "nan.wav", 44100, 100, [](qint64 i) { return i == 40 ? NAN : 0.1f; });
    EXPECT_EQ(decodeOutcome(payload({{"kick", {0}}}, 1), {invalid}), "Kit contains invalid audio samples");

    ZaveCancelToken cancelled;
    cancelled.cancel();
    EXPECT_THROW(kd::decode(payload({{"kick", {0}}}, 1), {one}, QUuid(), cancelled), common::CancellationError);
}

TEST(KitShaping, LengthsTuneEchoAndFilters) {
    std::vector<float> noise(4800);
    quint32 s = 1;
    for (auto& x : noise) {
        s = s * 1664525u + 1013904223u;
        x = float(s) / 4294967295.0f - 0.5f;
    }
    const ZaveKitPCM pcm{noise, 48000};
    const auto same = kd::shape(pcm, ZaveKitShape{});
    ASSERT_EQ(same.samples.size(), pcm.samples.size());
    for (size_t i = 0; i < noise.size(); ++i)
        ASSERT_NEAR(same.samples[i], noise[i], 1e-6) << i;

    struct Case {
        ZaveKitShape shape;
        size_t length;
    };
    const Case lengths[] = {
        {{1, 12, 1, 0, 0, 0, 0}, 2400},
        {{1, -12, 1, 0, 0, 0, 0}, 9600},
        {{0.5, 0, 1, 0, 0, 0, 0}, 2400},
        {{1, 0, 1, 0, 0, 0, 0.01}, 4800 + 60000},
        {{1, 0, 1, 0, 0, 0, 1}, 4800 + 60000},
    };
    for (const auto& c : lengths)
        EXPECT_EQ(kd::shape(pcm, c.shape).samples.size(), c.length) << c.shape.tune << " " << c.shape.reverb;

    // Inside the ±0.015 dead band nothing is filtered; past it a high-pass near 24.6 Hz takes
    // the offset out of a constant, and at −1 a 320 Hz low-pass smooths the noise.
    const ZaveKitPCM constant{std::vector<float>(48000, 0.5f), 48000};
    const auto unfiltered = kd::shape(constant, ZaveKitShape{1, 0, 1, 0, 0, 0.01, 0});
    EXPECT_NEAR(unfiltered.samples[47000], 0.5f, 1e-6);
    const auto highPassed = kd::shape(constant, ZaveKitShape{1, 0, 1, 0, 0, 0.02, 0});
    const double decay = std::exp(-2 * std::numbers::pi * 24.63 * 0.01); // after 10 ms
    EXPECT_NEAR(highPassed.samples[480] / 0.5, decay, 0.01);
    const auto lowPassed = kd::shape(pcm, ZaveKitShape{1, 0, 1, 0, 0, -1, 0});
    double rough = 0, smooth = 0;
    for (size_t i = 1; i < noise.size(); ++i) {
        rough += std::fabs(noise[i] - noise[i - 1]);
        smooth += std::fabs(lowPassed.samples[i] - lowPassed.samples[i - 1]);
    }
    EXPECT_LT(smooth, rough / 10);

    // The echo's first tap repeats the body 43 ms later at reverb × 0.7 × 0.36.
    const ZaveKitPCM click{{1.0f}, 48000};
    const auto echoed = kd::shape(click, ZaveKitShape{1, 0, 1, 0, 0, 0, 0.5});
    ASSERT_EQ(echoed.samples.size(), 1u + 60000);
    EXPECT_FLOAT_EQ(echoed.samples[2064], float(0.5 * 0.7 * 0.36));
    EXPECT_FLOAT_EQ(echoed.samples[qint64(0.071 * 48000)], float(0.5 * 0.7 * 0.36 * 0.72)); // 3407: whole samples
}

TEST(RhythmSlice, ThirtySecondsOfSupportedAudio) {
    QTemporaryDir dir;
    const QString url = writeWav(dir, "song.wav", 8000, 8000 * 40, [](qint64 i) { return float(i % 8000) / 8000; });
    const QString message = "Rhythm slices must be at most thirty seconds of supported audio";
    const ZaveKitSlice base{QUuid(), QUuid(), 1.0, 1.5, "snare"};
    auto with = [&](double start, double end) {
        ZaveKitSlice s = base;
        s.start = start;
        s.end = end;
        return audioOutcome([&] { kd::decodeSlice(s, url, QUuid(), "Slice"); });
    };
    EXPECT_EQ(with(5, 35), "ok");
    EXPECT_EQ(with(5, 35.001), message);
    EXPECT_EQ(with(-0.1, 1), message);
    EXPECT_EQ(with(2, 2), message);
    EXPECT_EQ(with(39, 40.01), message);
    EXPECT_EQ(with(NAN, 1), message);
    EXPECT_EQ(with(1.00001, 1.00002), "buffer"); // both round to frame 8000

    const auto kit = kd::decodeSlice(base, url, QUuid("00000000-0000-4000-8000-000000000003"), "Slice");
    EXPECT_EQ(kit.variation, "first");
    EXPECT_EQ(kit.name, "Slice");
    ASSERT_EQ(kit.roles.size(), 1u);
    const auto& pcm = kit.roles.at("snare").at(0);
    EXPECT_EQ(pcm.sampleRate, 8000);
    ASSERT_EQ(pcm.samples.size(), 4000u);
    EXPECT_FLOAT_EQ(pcm.samples[0], 0.0f);
    EXPECT_FLOAT_EQ(pcm.samples[1000], 1000.0f / 8000);

    const QString fast = writeWav(dir, "fast.wav", 384000, 3840);
    ZaveKitSlice all = base;
    all.start = 0;
    all.end = 0.01;
    EXPECT_EQ(audioOutcome([&] { kd::decodeSlice(all, fast, QUuid(), "Fast"); }), "ok");
}

TEST(GuitarRecording, TwelveSecondsNormalisedWithFades) {
    QTemporaryDir dir;
    const QString url = writeWav(dir, "take.wav", 44100, 44100 * 14, [](qint64 i) {
        return 0.2f + 0.1f * float(std::sin(double(i) * 0.05)); // a tone on a DC offset
    });
    ZaveGuitarSample sample;
    sample.id = QUuid("00000000-0000-4000-8000-000000000005");
    sample.name = "G chord";
    sample.start = 1;
    sample.end = 13;
    const auto decoded = kd::decodeGuitar(sample, url);
    EXPECT_EQ(decoded.mapping, sample);
    EXPECT_EQ(decoded.pcm.sampleRate, 44100);
    ASSERT_EQ(decoded.pcm.samples.size(), 529200u);
    EXPECT_EQ(decoded.pcm.samples.front(), 0.0f);
    EXPECT_EQ(decoded.pcm.samples.back(), 0.0f);
    EXPECT_NEAR(peak(decoded.pcm.samples), 0.55f, 1e-6);
    double mean = 0;
    for (float s : decoded.pcm.samples)
        mean += s;
    EXPECT_NEAR(mean / 529200, 0, 0.001); // the offset is gone

    sample.end = 13.01;
    EXPECT_EQ(audioOutcome([&] { kd::decodeGuitar(sample, url); }), "Guitar recordings must be at most twelve seconds");
    sample.end = 13 + 1.0 / 44100; // one frame more than twelve seconds
    EXPECT_EQ(audioOutcome([&] { kd::decodeGuitar(sample, url); }), "Guitar recordings must be at most twelve seconds");

    // A quiet trim is boosted at most eight times; a silent one is refused.
    const QString quiet = writeWav(dir, "quiet.wav", 44100, 44100, [](qint64 i) { return i % 2 ? 0.01f : -0.01f; });
    sample.start = 0;
    sample.end = 1;
    EXPECT_NEAR(peak(kd::decodeGuitar(sample, quiet).pcm.samples), 0.08f, 1e-5);
    const QString silent = writeWav(dir, "silent.wav", 44100, 44100, [](qint64) { return 0.3f; });
    EXPECT_EQ(audioOutcome([&] { kd::decodeGuitar(sample, silent); }),
              "This guitar trim is silent. Choose the chord's attack and tail.");
}

namespace {

// What is left of `samples` from `from` to `to` once the best-fitting sine at `hz` is taken
// out, over that sine's own level, in dB: the images and fold-back a converter adds.
double leftOverDb(const std::vector<float>& samples, double rate, double hz, std::size_t from, std::size_t to) {
    double ss = 0, sc = 0, cc = 0, xs = 0, xc = 0;
    for (std::size_t i = from; i < to; ++i) {
        const double w = 2 * M_PI * hz * double(i) / rate, s = std::sin(w), c = std::cos(w);
        ss += s * s, sc += s * c, cc += c * c, xs += samples[i] * s, xc += samples[i] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (xs * cc - xc * sc) / det, b = (xc * ss - xs * sc) / det;
    double tone = 0, rest = 0;
    for (std::size_t i = from; i < to; ++i) {
        const double w = 2 * M_PI * hz * double(i) / rate;
        const double fit = a * std::sin(w) + b * std::cos(w);
        tone += fit * fit;
        rest += (samples[i] - fit) * (samples[i] - fit);
    }
    return 10 * std::log10(rest / tone);
}

} // namespace

// A take at any rate reaches the bank's 44.1 kHz and then the output's rate through the code
// base's resampler: a high tone comes out alone, without the images that reading between
// samples leaves (about −30 dB here).
TEST(GuitarRecording, ATakeAtAnyRateReachesTheOutputWithoutImages) {
    QTemporaryDir dir;
    constexpr double hz = 15000;
    for (double rate : {48000.0, 32000.0, 96000.0}) {
        SCOPED_TRACE(rate);
        const double tone = rate > 32000 ? hz : 9000; // inside each rate's pass band
        const QString url = writeWav(dir, QString::number(rate) + ".wav", rate, qint64(rate), [&](qint64 i) {
            return float(0.3 * std::sin(2 * M_PI * tone * double(i) / rate));
        });
        ZaveGuitarSample sample;
        sample.id = QUuid("00000000-0000-4000-8000-000000000006");
        sample.name = "high tone";
        sample.start = 0;
        sample.end = 1;
        const auto decoded = kd::decodeGuitar(sample, url);
        ASSERT_EQ(decoded.pcm.sampleRate, 44100);
        EXPECT_LT(leftOverDb(decoded.pcm.samples, 44100, tone, 4410, 39690), -80);
        for (double output : {44100.0, 48000.0}) {
            const auto played = ZavePCMVoices::guitar(decoded.pcm, *ZaveAudioFormat::standard(output, 1));
            const std::vector<float> heard(played->channel(0), played->channel(0) + played->frameLength());
            EXPECT_LT(leftOverDb(heard, output, tone, std::size_t(0.1 * output), std::size_t(0.9 * output)), -80)
                << output;
        }
    }
}

TEST(KitDecoder, RunsJobsOnItsOwnThread) {
    QTemporaryDir dir;
    const QString one = writeWav(dir, "one.wav", 44100, 100);
    ZaveKitDecoder decoder;
    auto first = decoder.decode(payload({{"kick", {0}}}, 1), {one}, QUuid());
    auto second = decoder.decode(payload({{"kick", {0}}}, 2), {one}, QUuid());
    EXPECT_EQ(testsupport::await(std::move(first)).roles.at("kick").size(), 1u);
    EXPECT_EQ(audioOutcome([&] { testsupport::await(std::move(second)); }), "Kit sample references changed");
    ZaveCancelToken cancelled;
    cancelled.cancel();
    EXPECT_THROW(testsupport::await(decoder.decodeSlice({QUuid(), QUuid(), 0, 0.001, "kick"}, one, QUuid(), "x", cancelled)),
                 common::CancellationError);
}
