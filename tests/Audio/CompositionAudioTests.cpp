// The composition layers (drone, progression, strum): when chords and strums start, how the
// voices glide and decay, the gate, the handover from the block rendered before the output
// starts, and rendering without allocating.

#include "support/AllocationCounter.h"
#include "support/TestSupport.h"

#include "AudioTestSupport.h"
#include "SchedulerTestSupport.h"

#include "Veltrane/AudioGraph/ZaveAudioError.h"
#include "Veltrane/Audio/ZaveCompositionAudio.h"
#include "Veltrane/Audio/ZaveElectricPianoNotes.h"
#include "Veltrane/Audio/ZaveKitDecoder.h"
#include "Veltrane/Audio/ZavePlaybackPlan.h"
#include "Veltrane/Audio/ZaveTransport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <set>
#include <thread>

using testsupport::outcome;
using K = VTLayerKind;

namespace {

constexpr double kLayerRate = 48000;

// A recording that holds `value` for `seconds`: its level tells which note sounds and how
// many overlap.
std::shared_ptr<const ZaveKitPCM> heldNote(float value, double seconds = 0.25, double rate = kLayerRate) {
    return std::make_shared<const ZaveKitPCM>(ZaveKitPCM{std::vector<float>(size_t(seconds * rate), value), rate});
}

// Piano notes at the output rate, each holding note / 1000.
ZaveCompositionAudio::PianoSource testPiano() {
    return [](int midi, double) { return std::pair{midi, heldNote(float(midi) / 1000)}; };
}

ZaveCompositionAudio::ElectricSource realElectricPiano() {
    return [](int midi, const ZaveAudioFormat& format) {
        return ZavePCMVoices::keyboard(midi, format, ZaveKeyboardTone::electricPiano);
    };
}

// Nylon notes 40…83, each holding note / 1000.
ZaveNylonNotes testNylon() {
    ZaveNylonNotes notes;
    for (int midi = 40; midi <= 83; ++midi)
        notes[midi] = heldNote(float(midi) / 1000);
    return notes;
}

VTMusicalTimeline barsOf(int count) {
    VTMusicalTimeline t;
    for (int i = 1; i <= count; ++i)
        t.measures.push_back({QStringLiteral("m%1").arg(i), {4, 4, {1, 1, 1, 1}}, {4, 4, 4, 4}});
    return t;
}

// Everything one layer renders from. At 240 bpm a 4/4 bar lasts one second (48000 frames)
// and a sixteenth 3000 frames.
struct LayerRun {
    ZaveComposition composition;
    ZavePlaybackPlan plan = ZavePlaybackPlan::make(barsOf(4), VTMeasureLoop{"m1", "m4"}, nullptr, 240);
    ZaveTransport clock = ZaveTransport::make(0, 0, 240);
    double origin = 0;
    ZaveGuitarRecordings recordings;
    ZaveNylonNotes nylon = testNylon();

    LayerRun() {
        composition.harmony.progressionSteps = ZaveHarmony::defaultSteps(); // I–vi–IV–V, a bar each
        composition.strum.A = std::vector<int>(16, 0);
        composition.strum.chain = {"A"};
    }

    // Frames [first, first + count) rendered in blocks.
    std::vector<float> render(ZaveCompositionAudio& r, K kind, qint64 first, qint64 count, qint64 block = 4800) const {
        std::vector<float> out(size_t(count), -9.0f);
        for (qint64 at = 0; at < count; at += block) {
            const qint64 n = std::min(block, count - at);
            r.render(kind, composition, recordings, nylon, plan, clock, origin, first + at,
                     std::span<float>(out.data() + at, size_t(n)), kLayerRate);
        }
        return out;
    }
};

// Frames where the signal rises by more than `step`, each with its rise.
std::vector<std::pair<qint64, float>> risesOf(const std::vector<float>& x, float step = 0.001f) {
    std::vector<std::pair<qint64, float>> out;
    for (size_t i = 1; i < x.size(); ++i)
        if (x[i] - x[i - 1] > step)
            out.push_back({qint64(i), x[i] - x[i - 1]});
    if (!x.empty() && x[0] > step)
        out.insert(out.begin(), {0, x[0]});
    return out;
}

double layerRms(const std::vector<float>& x, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += double(x[i]) * x[i];
    return std::sqrt(sum / double(to - from));
}

} // namespace

TEST(CompositionAudio, TheProgressionPlucksEveryStepAndEveryCycle) {
    LayerRun s;
    ASSERT_EQ(s.composition.harmony.stepChordNotes(0).toVector(), (std::vector<int>{48, 52, 55}));
    // Two steps of the same chord still pluck twice.
    s.composition.harmony.progressionSteps[1].degree = 0;
    ZaveCompositionAudio r(testPiano(), realElectricPiano());
    const auto out = s.render(r, K::progression, 0, 8 * 48000, 4410);
    std::vector<qint64> chords;
    for (const auto& [frame, rise] : risesOf(out))
        if (chords.empty() || frame - chords.back() > 1000)
            chords.push_back(frame);
    // Eight bars, two cycles of four steps: one chord at the start of each.
    EXPECT_EQ(chords, (std::vector<qint64>{0, 48000, 96000, 144000, 192000, 240000, 288000, 336000}));
}

TEST(CompositionAudio, ChordNotesStartTwoMillisecondsApartOrStrummed) {
    struct Case {
        bool strummed;
        std::vector<qint64> starts;
    };
    for (const Case& c : {Case{false, {0, 96, 192}}, Case{true, {0, 1344, 2688}}}) {
        LayerRun s;
        s.composition.progressionPluckIsStrummed = c.strummed;
        ZaveCompositionAudio r(testPiano(), realElectricPiano());
        const auto out = s.render(r, K::progression, 0, 4000);
        const auto found = risesOf(out);
        ASSERT_EQ(found.size(), 3u) << c.strummed;
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(found[i].first, c.starts[i]) << c.strummed;
            EXPECT_NEAR(found[i].second, 0.095 * (std::vector<int>{48, 52, 55}[i]) / 1000, 1e-6) << c.strummed;
        }
    }
}

// Notes made at the output's rate play frame for frame: each chord note starts on a whole
// frame (at 44.1 kHz 2 ms is 88.2 frames) and is read without interpolating between samples.
TEST(CompositionAudio, NotesAtTheOutputsRatePlayFrameForFrame) {
    constexpr double rate = 44100;
    LayerRun s;
    std::vector<float> tone(4000);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = float(std::sin(2 * std::numbers::pi * 5000 * double(i) / rate));
    const ZaveCompositionAudio::PianoSource piano = [&](int midi, double asked) {
        EXPECT_EQ(asked, rate);
        // Only the chord's third note (G3, the last to start) sounds.
        return std::pair{midi, std::make_shared<const ZaveKitPCM>(
                                   ZaveKitPCM{midi == 55 ? tone : std::vector<float>(tone.size(), 0.0f), rate})};
    };
    ZaveCompositionAudio r(piano, realElectricPiano());
    std::vector<float> out(3000);
    r.render(K::progression, s.composition, s.recordings, s.nylon, s.plan, s.clock, s.origin, 0, out, rate);
    const std::size_t start = 176; // 2 × 2 ms, rounded to a frame
    double worst = 0;
    for (std::size_t k = 0; k < out.size(); ++k)
        worst = std::max(worst, std::fabs(double(out[k]) - (k < start ? 0.0 : 0.095 * tone[k - start])));
    EXPECT_LT(worst, 1e-6);
}

TEST(CompositionAudio, AHarmonyFeelMakesChordsLate) {
    LayerRun s;
    s.composition.harmonyFeelMilliseconds = 45;
    ZaveCompositionAudio r(testPiano(), realElectricPiano());
    const auto out = s.render(r, K::progression, 0, 60000);
    std::vector<qint64> chords;
    for (const auto& [frame, rise] : risesOf(out))
        if (chords.empty() || frame - chords.back() > 1000)
            chords.push_back(frame);
    // The first bar's chord starts with the run; the second's 45 ms after its bar line.
    ASSERT_EQ(chords.size(), 2u);
    EXPECT_EQ(chords[0], 0);
    EXPECT_NEAR(double(chords[1]), 48000 + 0.045 * kLayerRate, 1); // within the rounding of t − feel
}

TEST(CompositionAudio, ChangingTheKeysSoundReplucksTheChord) {
    LayerRun s;
    ZaveCompositionAudio r(testPiano(), realElectricPiano());
    s.render(r, K::progression, 0, 9600);
    s.composition.keyboardTone = ZaveKeyboardTone::electricPiano;
    const auto out = s.render(r, K::progression, 9600, 9600);
    // The warm piano's 0.25 s notes fade out in 20 ms and the electric piano takes over.
    EXPECT_EQ(r.pluckCount(), 3u);
    EXPECT_GT(layerRms(out, 4800, 9600), 0.001);
}

TEST(CompositionAudio, AnUpStrokePlaysTheStringsFromTheTop) {
    LayerRun s;
    s.composition.strum.A[2] = 1; // the third sixteenth: an up-stroke on the eighth grid
    std::vector<std::pair<qint64, bool>> contacts;
    ZaveCompositionAudio r(testPiano(), realElectricPiano());
    r.onStrumContact = [&](qint64 frame, bool up) { contacts.push_back({frame, up}); };
    const auto out = s.render(r, K::strum, 0, 48000 + 9000, 1000);

    EXPECT_EQ(contacts, (std::vector<std::pair<qint64, bool>>{{6000, true}, {54000, true}}));
    const auto found = risesOf(out);
    ASSERT_GE(found.size(), 3u);
    // 55, 52, 48, twelve milliseconds apart.
    const std::pair<qint64, int> expected[] = {{6000, 55}, {6576, 52}, {7152, 48}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(found[i].first, expected[i].first) << i;
        EXPECT_NEAR(found[i].second, 0.095 * expected[i].second / 1000, 1e-6) << i;
    }
}

TEST(CompositionAudio, NotesBelowTheGuitarPlayFromItsLowestStringTransposed) {
    LayerRun s;
    s.composition.harmony.progressionSteps[0].bassPitchClass = 2; // D below C major: MIDI 38
    ASSERT_EQ(s.composition.harmony.stepChordNotes(0).front(), 38);
    s.composition.strum.A[0] = 1;
    // The 40 recording as a ramp: its slope shows how fast it is read.
    std::vector<float> ramp(48000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i) * 1e-5f;
    s.nylon[40] = std::make_shared<const ZaveKitPCM>(ZaveKitPCM{ramp, kLayerRate});
    s.nylon.erase(48); // the chord's other notes stay silent apart from the bass
    s.nylon.erase(52);
    s.nylon.erase(55);
    ZaveCompositionAudio r(testPiano(), realElectricPiano());
    EXPECT_EQ(outcome([&] { s.render(r, K::strum, 0, 100); }), "The bundled nylon guitar note is missing.");

    s.nylon = testNylon();
    s.nylon[40] = std::make_shared<const ZaveKitPCM>(ZaveKitPCM{ramp, kLayerRate});
    for (int note : {48, 52, 55})
        s.nylon[note] = heldNote(0);
    ZaveCompositionAudio fresh(testPiano(), realElectricPiano());
    const auto out = s.render(fresh, K::strum, 0, 500);
    // Two semitones down: read at 2^(−2/12) of the recording's speed.
    const double slope = (double(out[400]) - double(out[100])) / 300 / 0.095 / 1e-5;
    EXPECT_NEAR(slope, std::pow(2.0, -2.0 / 12), 1e-4);
}

TEST(CompositionAudio, MutedAndPalmMutedStrokesDecay) {
    struct Case {
        const char* articulation;
        double damping;
    };
    for (const Case& c : {Case{"muted", 90}, Case{"palm", 22}, Case{"normal", 0}}) {
        LayerRun s;
        s.composition.strum.A[0] = 1;
        s.composition.strum.articulationA = std::vector<QString>(16, QString::fromUtf8(c.articulation));
        s.composition.harmony.droneIsSingleNote = true;
        for (int note : {52, 55})
            s.nylon[note] = heldNote(0, 1);
        s.nylon[48] = heldNote(1, 1);
        ZaveCompositionAudio r(testPiano(), realElectricPiano());
        const auto out = s.render(r, K::strum, 0, 4800);
        // 50 ms in: e^(−damping × 0.05) of the note's level.
        EXPECT_NEAR(out[2400] / out[1], std::exp(-c.damping * (2399.0 / kLayerRate)), 1e-3) << c.articulation;
    }
}

TEST(CompositionAudio, MatchingGuitarRecordingsReplaceTheNylonStrum) {
    LayerRun s;
    s.composition.strum.A = std::vector<int>(16, 0);
    for (int slot : {0, 4, 8, 12})
        s.composition.strum.A[size_t(slot)] = 1;
    s.composition.usesGuitarRecordings = true;
    for (auto& step : s.composition.harmony.progressionSteps)
        step.degree = 0;
    ZaveDecodedGuitarSample recording;
    recording.mapping.id = testsupport::uuid(1);
    recording.mapping.notes = {48, 52, 55, 60};
    recording.mapping.stroke = ZaveGuitarStroke::down;
    recording.pcm = ZaveKitPCM{std::vector<float>(44100 * 30, 0.5f), 44100}; // rings on
    s.recordings = std::make_shared<const std::vector<ZaveDecodedGuitarSample>>(1, recording);
    s.nylon.clear(); // the nylon guitar is never asked for

    ZaveCompositionAudio r(testPiano(), realElectricPiano());
    const auto out = s.render(r, K::strum, 0, 100);
    EXPECT_NEAR(out[10], 0.55 * 0.5, 1e-6);
    // Four strums a bar, none cut: after seven bars only the 24 newest ring.
    s.render(r, K::strum, 100, 7 * 48000, 48000);
    EXPECT_EQ(r.guitarVoiceCount(), 24u);
    // The recording list may be replaced while its voices ring.
    s.recordings.reset();
    s.render(r, K::strum, 7 * 48000 + 100, 1000);
    // Without recordings in use the voices stop at once.
    s.composition.usesGuitarRecordings = false;
    s.nylon = testNylon();
    s.render(r, K::strum, 7 * 48000 + 1100, 1000);
    EXPECT_EQ(r.guitarVoiceCount(), 0u);
}

TEST(CompositionAudio, TheDroneGlidesBetweenChords) {
    LayerRun s;
    s.composition.harmony.droneFollowsProgression = true;
    s.composition.harmony.progressionSteps[1].degree = 2; // C major, then E minor: E and G stay
    ZaveCompositionAudio r(testPiano(), realElectricPiano());
    const auto first = s.render(r, K::drone, 0, 48000);
    EXPECT_EQ(r.droneVoiceCount(), 3u);
    // 40 ms time constant: a fifth of a second in, the voices are fully up.
    EXPECT_GT(layerRms(first, 24000, 48000), 5 * layerRms(first, 0, 96));
    // C leaves and B comes: four voices while C fades, three once it has gone.
    s.render(r, K::drone, 48000, 4800);
    EXPECT_EQ(r.droneVoiceCount(), 4u);
    s.render(r, K::drone, 52800, 24000);
    EXPECT_EQ(r.droneVoiceCount(), 3u);
}

TEST(CompositionAudio, TheBlockRenderedBeforeTheOutputStartsHandsOverWithoutAClick) {
    // The scheduler renders the first block with origin 0, then moves the origin and the tempo
    // map to the host time the output starts at. The chorus, breathing and tremolo must not
    // notice.
    for (K kind : {K::drone, K::progression, K::strum}) {
        LayerRun s;
        s.composition.strum.A[0] = 1;
        s.composition.strum.A[2] = 1;
        s.composition.keyboardTone = ZaveKeyboardTone::electricPiano;
        const qint64 pre = 14400; // 0.3 s
        ZaveCompositionAudio steady(testPiano(), realElectricPiano());
        const auto reference = s.render(steady, kind, 0, 2 * pre, 960);

        ZaveCompositionAudio handed(testPiano(), realElectricPiano());
        auto joined = s.render(handed, kind, 0, pre, pre);
        s.origin = 81234.5; // host seconds, exact in binary like the frames' times
        s.clock = ZaveTransport::make(s.origin, 0, 240);
        const auto next = s.render(handed, kind, pre, pre, 1920);
        joined.insert(joined.end(), next.begin(), next.end());

        // The same sound as one unbroken run, whatever the blocks and the origin.
        ASSERT_EQ(joined.size(), reference.size());
        double worst = 0;
        for (size_t i = 0; i < joined.size(); ++i)
            worst = std::max(worst, std::fabs(double(joined[i]) - reference[i]));
        EXPECT_LT(worst, 1e-6) << int(kind);
        // The last sample before the handover and the first after it lie as close as any
        // neighbours in the block before.
        double steepest = 0;
        for (size_t i = size_t(pre) - 2000; i + 1 < size_t(pre); ++i)
            steepest = std::max(steepest, std::fabs(double(joined[i + 1]) - joined[i]));
        EXPECT_LE(std::fabs(double(joined[size_t(pre)]) - joined[size_t(pre) - 1]), steepest * 1.5 + 1e-9) << int(kind);
    }
}

TEST(CompositionAudio, FramesOutsideAOneShotPlanAreSilentAndAdvanceNothing) {
    LayerRun s;
    s.plan = ZavePlaybackPlan::make(barsOf(1), std::nullopt, nullptr, 240);
    ZaveCompositionAudio r(testPiano(), realElectricPiano());
    const auto out = s.render(r, K::drone, 24000, 48000);
    EXPECT_GT(layerRms(out, 0, 24000), 0.001);
    for (size_t i = 24000; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0.0f) << i;
    // The voices stay as the plan's end left them.
    EXPECT_EQ(r.droneVoiceCount(), 3u);
}

TEST(CompositionAudio, AProgressionOfNoBarsIsSilentAndChangesNothing) {
    LayerRun s;
    ZaveCompositionAudio r(testPiano(), realElectricPiano());
    s.render(r, K::drone, 0, 4800);
    s.composition.harmony.progressionSteps.clear();
    const auto out = s.render(r, K::drone, 4800, 4800);
    EXPECT_EQ(out, std::vector<float>(4800, 0.0f));
    EXPECT_EQ(r.droneVoiceCount(), 3u);
}

TEST(CompositionAudio, TheGateClosesFastAndOpensAtItsAttack) {
    struct Case {
        std::vector<int> pattern;
        double attack;
        double after10ms;
    };
    const Case cases[] = {
        // Closed from the start: down to 0.0001 on a 2.5 ms time constant.
        {std::vector<int>(16, 0), 18, 0.0001 + (1 - 0.0001) * std::exp(-0.01 / 0.0025)},
        // Open throughout: stays at 1.
        {std::vector<int>(16, 1), 100, 1},
    };
    for (const Case& c : cases) {
        LayerRun s;
        s.composition.gate.enabled = true;
        s.composition.gate.target = ZaveGateTarget::drone;
        s.composition.gate.pattern = c.pattern;
        s.composition.gate.attack = c.attack;
        ZaveCompositionAudio r(testPiano(), realElectricPiano());
        s.render(r, K::drone, 0, 480);
        EXPECT_NEAR(r.gateLevel(), c.after10ms, 1e-6) << c.attack;
    }
    // Opening after a closed step takes the attack's time constant: 87.5 ms at attack 100.
    LayerRun s;
    s.composition.gate.enabled = true;
    s.composition.gate.target = ZaveGateTarget::drone;
    s.composition.gate.pattern = std::vector<int>(16, 0);
    s.composition.gate.pattern[1] = 1;
    s.composition.gate.attack = 100;
    ZaveCompositionAudio r(testPiano(), realElectricPiano());
    s.render(r, K::drone, 0, 3000);
    const double closed = r.gateLevel();
    s.render(r, K::drone, 3000, 480);
    EXPECT_NEAR(r.gateLevel(), 1 + (closed - 1) * std::exp(-0.01 / 0.0875), 1e-6);
    // A layer the gate does not target is never gated.
    r.reset();
    s.render(r, K::strum, 0, 480);
    EXPECT_EQ(r.gateLevel(), 1);
}

TEST(CompositionAudio, RenderingAllocatesNothing) {
    struct Case {
        K kind;
        ZaveKeyboardTone tone;
        bool gated;
        bool recordings;
    };
    const Case cases[] = {
        {K::drone, ZaveKeyboardTone::warmPiano, false, false},
        {K::drone, ZaveKeyboardTone::warmPiano, true, false},
        {K::progression, ZaveKeyboardTone::warmPiano, true, false},
        {K::progression, ZaveKeyboardTone::electricPiano, false, false},
        {K::strum, ZaveKeyboardTone::warmPiano, false, false},
        {K::strum, ZaveKeyboardTone::warmPiano, false, true},
    };
    ZaveDecodedGuitarSample recording;
    recording.mapping.id = testsupport::uuid(1);
    recording.mapping.notes = {55, 60, 64};
    recording.mapping.chordPitchClasses = std::vector<int>{0, 4, 7};
    recording.pcm = ZaveKitPCM{std::vector<float>(44100, 0.5f), 44100};
    for (const Case& c : cases) {
        LayerRun s;
        s.composition.keyboardTone = c.tone;
        s.composition.harmony.droneFollowsProgression = true;
        s.composition.gate.enabled = c.gated;
        s.composition.gate.target = ZaveGateTarget::both;
        s.composition.strum = ZaveStrumPattern::makeDefault();
        s.composition.usesGuitarRecordings = c.recordings;
        s.composition.harmonyFeelMilliseconds = 12;
        if (c.recordings)
            s.recordings = std::make_shared<const std::vector<ZaveDecodedGuitarSample>>(1, recording);
        s.composition.harmony.progressionSteps[2].bassPitchClass = 9;
        s.composition.harmony.progressionSteps[3].voicingSpacing = ZaveChordSpacing::open;
        int contacts = 0;
        ZaveCompositionAudio r(testPiano(), realElectricPiano());
        r.onStrumContact = [&](qint64, bool) { ++contacts; };
        r.prepare(c.kind, s.composition, kLayerRate);
        std::vector<float> block(1024);
        std::uint64_t allocations = 0;
        {
            const testsupport::AllocationCounter counter;
            // Two passes of the progression, events in every block.
            for (qint64 first = 0; first < 8 * 48000; first += qint64(block.size()))
                r.render(c.kind, s.composition, s.recordings, s.nylon, s.plan, s.clock, s.origin, first, block, kLayerRate);
            allocations = counter.count();
        }
        EXPECT_EQ(allocations, 0u) << int(c.kind) << " tone " << int(c.tone) << " gated " << c.gated;
        if (c.kind == K::strum) {
            EXPECT_GT(contacts, 8) << c.recordings;
        }
    }
}

TEST(CompositionAudio, ResetForgetsVoicesButKeepsTheHook) {
    LayerRun s;
    s.composition.strum.A[0] = 1;
    int contacts = 0;
    ZaveCompositionAudio r(testPiano(), realElectricPiano());
    r.onStrumContact = [&](qint64, bool) { ++contacts; };
    s.render(r, K::strum, 0, 2000);
    EXPECT_EQ(r.pluckCount(), 3u);
    r.reset();
    EXPECT_EQ(r.pluckCount(), 0u);
    // The same grid step strums again once the layer comes back.
    s.render(r, K::strum, 2000, 500);
    EXPECT_EQ(contacts, 2);
    EXPECT_EQ(r.pluckCount(), 3u);
}

TEST(CompositionAudio, EveryLayerFillsExactlyTheFramesAskedFor) {
    // The scheduler plays the five layers' blocks side by side: each must be as long as asked,
    // whatever the length, and the same sound as the in-place render.
    for (K kind : {K::drone, K::progression, K::strum}) {
        LayerRun s;
        s.composition.strum.A[0] = 1;
        ZaveCompositionAudio buffered(testPiano(), realElectricPiano());
        ZaveCompositionAudio inPlace(testPiano(), realElectricPiano());
        qint64 first = 0;
        for (quint32 frames : {1u, 7u, 1920u, 14400u, 48000u}) {
            const auto buffer = buffered.render(kind, s.composition, s.recordings, s.nylon, s.plan, s.clock, s.origin,
                                                first, frames, zavepcm::mono(kLayerRate));
            ASSERT_EQ(buffer->frameLength(), frames) << int(kind);
            const auto expected = s.render(inPlace, kind, first, frames, frames);
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer->channel(0))) << int(kind) << " " << frames;
            first += frames;
        }
    }
}

TEST(CompositionAudio, KeyboardSoundsFetchedOnAnotherThreadAreTakenAsTheyAre) {
    LayerRun s;
    int fetched = 0;
    const ZaveCompositionAudio::PianoSource counting = [&](int midi, double) {
        ++fetched;
        return std::pair{midi, heldNote(float(midi) / 1000)};
    };
    // Four triads, C major twice: nine distinct notes.
    ZaveCompositionAudio::KeyboardSounds sounds;
    std::thread([&] {
        sounds = ZaveCompositionAudio::fetchKeyboardSounds(s.composition, kLayerRate, nullptr, {}, counting,
                                                           realElectricPiano());
    }).join();
    EXPECT_EQ(fetched, 9);
    EXPECT_TRUE(sounds.serves(s.composition, kLayerRate));

    ZaveCompositionAudio handed(counting, realElectricPiano());
    handed.install(std::move(sounds));
    std::vector<float> out(96000);
    std::uint64_t allocations = 0;
    {
        const testsupport::AllocationCounter counter;
        for (qint64 first = 0; first < qint64(out.size()); first += 960)
            handed.render(K::progression, s.composition, s.recordings, s.nylon, s.plan, s.clock, s.origin, first,
                          std::span<float>(out.data() + first, 960), kLayerRate);
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(fetched, 9); // nothing fetched again

    ZaveCompositionAudio own(testPiano(), realElectricPiano());
    EXPECT_EQ(out, s.render(own, K::progression, 0, 96000, 960));

    // Another key: the next render fetches that harmony's notes itself.
    s.composition.harmony.keyPc = 2;
    s.render(handed, K::progression, 96000, 960);
    EXPECT_GT(fetched, 9);
}

// The circle's back and forth: a key changed back finds the piano notes it had.
TEST(CompositionAudio, AKeyChangedBackFetchesNoPianoNoteAgain) {
    LayerRun s;
    std::map<int, int> fetched;
    const ZaveCompositionAudio::PianoSource counting = [&](int midi, double) {
        ++fetched[midi];
        return std::pair{midi, heldNote(float(midi) / 1000)};
    };
    ZaveCompositionAudio r(counting, realElectricPiano());
    const int key = s.composition.harmony.keyPc;
    for (int next : {key, (key + 2) % 12, key, (key + 2) % 12, key}) {
        s.composition.harmony.keyPc = next;
        r.prepare(K::progression, s.composition, kLayerRate);
    }
    std::set<int> both = audiotest::progressionNotes(s.composition.harmony);
    s.composition.harmony.keyPc = (key + 2) % 12;
    both.merge(audiotest::progressionNotes(s.composition.harmony));
    ASSERT_EQ(fetched.size(), both.size());
    for (const auto& [note, times] : fetched)
        EXPECT_EQ(times, 1) << note;
}

TEST(CompositionAudio, OnlyNewNotesAreSynthesisedAgain) {
    // Configuring again for a change the progression does not hear (the gate, the strum, the
    // feel, the drums) makes no electric-piano note; another key makes only the notes it adds.
    struct Case {
        const char* change;
        std::function<void(ZaveComposition&)> apply;
        bool addsNotes;
    };
    const Case cases[] = {
        {"gate", [](ZaveComposition& c) { c.gate.enabled = true; }, false},
        {"strum", [](ZaveComposition& c) { c.strum.A[0] = 1; }, false},
        {"feel", [](ZaveComposition& c) { c.harmonyFeelMilliseconds = 20; }, false},
        {"drums", [](ZaveComposition& c) { c.builtInDrumKit = ZaveBuiltInDrumKit::wood; }, false},
        {"key", [](ZaveComposition& c) { c.harmony.keyPc = 2; }, true},
    };
    for (const Case& c : cases) {
        LayerRun s;
        s.composition.keyboardTone = ZaveKeyboardTone::electricPiano;
        std::set<int> made;
        const ZaveCompositionAudio::ElectricSource counting = [&](int midi, const ZaveAudioFormat& format) {
            EXPECT_TRUE(made.insert(midi).second) << c.change << ": " << midi << " made twice";
            return ZavePCMVoices::keyboard(midi, format, ZaveKeyboardTone::electricPiano);
        };
        ZaveCompositionAudio r(testPiano(), counting);
        r.prepare(K::progression, s.composition, kLayerRate);
        const std::set<int> before = audiotest::progressionNotes(s.composition.harmony);
        ASSERT_EQ(made, before);
        made.clear();
        c.apply(s.composition);
        r.prepare(K::progression, s.composition, kLayerRate);
        s.render(r, K::progression, 0, 4 * 48000);
        std::set<int> added;
        for (int note : audiotest::progressionNotes(s.composition.harmony))
            if (!before.contains(note))
                added.insert(note);
        EXPECT_EQ(!added.empty(), c.addsNotes) << c.change;
        EXPECT_EQ(made, added) << c.change;
    }
}

TEST(CompositionAudio, TheSharedElectricPianoIsPrefetchedAndTakenAsItIs) {
    LayerRun s;
    s.composition.keyboardTone = ZaveKeyboardTone::electricPiano;
    s.composition.harmony.keyPc = 5;
    ZaveCompositionAudio::prefetchElectricPiano(s.composition, kLayerRate);
    const auto sounds = ZaveCompositionAudio::fetchKeyboardSounds(s.composition, kLayerRate);
    ASSERT_FALSE(sounds.electric.empty());
    for (const auto& [midi, key] : sounds.electric) {
        // The renderer reads the shared buffers themselves: no copy per renderer.
        const auto shared = electricpianonotes::key(midi, kLayerRate);
        EXPECT_EQ(key.attack.owner, std::shared_ptr<const void>(shared.attack)) << midi;
        ASSERT_TRUE(key.loop) << midi;
        EXPECT_EQ(key.loop->owner, std::shared_ptr<const void>(shared.loop)) << midi;
    }
    // And it sounds as the directly synthesised notes do.
    ZaveCompositionAudio sharedNotes(testPiano(), ZaveCompositionAudio::synthesisedElectricPiano());
    ZaveCompositionAudio direct(testPiano(), realElectricPiano());
    EXPECT_EQ(s.render(sharedNotes, K::progression, 0, 4 * 48000), s.render(direct, K::progression, 0, 4 * 48000));
}

// Past 32 drone voices the layer stops with the voice-limit sentence; at 32 it plays on.
TEST(CompositionAudio, TooManyDroneVoicesStopTheHarmony) {
    struct Case {
        qint64 denominator;
        ZaveChordLevel level;
        std::size_t most;
        bool stops;
    };
    for (const Case& c : {Case{4, ZaveChordLevel::seventh, 20, false}, Case{16, ZaveChordLevel::seventh, 32, false},
                          Case{16, ZaveChordLevel::open, 33, true}}) {
        SCOPED_TRACE(testing::Message() << "1/" << c.denominator << " bars, level " << int(c.level));
        LayerRun s;
        s.plan = ZavePlaybackPlan::make(schedulersupport::shortBars(6, c.denominator), VTMeasureLoop{"m1", "m6"},
                                        nullptr, 240);
        s.composition = schedulersupport::crowdedDrone(c.level);
        ZaveCompositionAudio r(testPiano(), realElectricPiano());
        std::size_t most = 0;
        std::optional<QString> stopped;
        std::vector<float> block(480);
        for (qint64 first = 0; first < 4 * 48000 && !stopped; first += 480) {
            try {
                r.render(K::drone, s.composition, s.recordings, s.nylon, s.plan, s.clock, s.origin, first, block,
                         kLayerRate);
            } catch (const ZaveAudioError& error) {
                stopped = QString::fromUtf8(error.what());
            }
            most = std::max(most, r.droneVoiceCount());
        }
        EXPECT_EQ(most, c.most);
        if (c.stops)
            EXPECT_EQ(stopped, QStringLiteral("Harmony stopped: the pattern exceeds the local voice limit."));
        else
            EXPECT_FALSE(stopped);
    }
}
