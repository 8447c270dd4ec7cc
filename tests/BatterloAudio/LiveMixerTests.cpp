/*
 * Plays small grooves through LiveGrooveMixer and compares frame positions, gains and events with
 * values worked out by hand. At 120 BPM and 48 kHz a quarter lasts 24000 frames and the four-beat
 * cycle 96000, which is where most expected frames come from. The mixer keeps its position,
 * sounding voices and last chosen asset from one render call to the next, so blocks must be
 * rendered in order. The event list covers just the latest block, while the frames in it count
 * from the start of playback.
 */
#include "BatterloCore/Audio/LiveGrooveMixer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace batterlo;
using Event = LiveGrooveMixer::Event;
using Sample = LiveGrooveMixer::Sample;

namespace {

SourceAudio constant(float value, int frames) {
    return SourceAudio{{std::vector<float>(size_t(frames), value)}, 48000};
}

Groove emptyGroove(double tempo = 120) {
    Groove g;
    g.notes.clear();
    g.tempo = tempo;
    return g;
}

// A counter instead of the system's random source, so choices repeat run to run.
LiveGrooveMixer mixerWith(const Groove& g) {
    LiveGrooveMixer m;
    m.groove = g;
    // The counter lives in the lambda, so each mixer starts again at 0 and tests don't influence
    // one another; mutable lets a call advance it.
    m.setRandomSource([n = std::uint64_t(0)]() mutable { return n++; });
    return m;
}

TEST(LiveGrooveMixer, ZeroFramesAndSilence) {
    LiveGrooveMixer m;
    // An empty block still has two channels, and it moves neither the frame nor the quarter
    // position.
    const SourceAudio none = m.render(0);
    ASSERT_EQ(none.channels.size(), 2u);
    EXPECT_TRUE(none.channels[0].empty());
    EXPECT_EQ(m.frame(), 0);
    EXPECT_EQ(m.quarter(), 0);

    // With nothing to play the clock still advances by the full block.
    const SourceAudio block = m.render(4800);
    EXPECT_EQ(block.sampleRate, 48000);
    EXPECT_EQ(block.channels[0], std::vector<float>(4800, 0.0f));
    EXPECT_EQ(block.channels[1], std::vector<float>(4800, 0.0f));
    EXPECT_TRUE(m.events().empty());
    EXPECT_EQ(m.frame(), 4800);
}

TEST(LiveGrooveMixer, ClickOnBarsAndBeats) {
    // No samples are assigned, so whatever notes the default groove holds can't sound and the
    // output is the click alone.
    LiveGrooveMixer m = mixerWith(Groove{});
    m.groove.tempo = 120;
    m.clickEnabled = true;
    const auto first = m.render(48000).channels[0];
    // Frame 0: a bar start at 1180 Hz; frame 24000: a beat at 920 Hz. Both at gain 0.055.
    // At 21 frames in, the 1180 Hz square has turned negative, the 920 Hz one not yet.
    EXPECT_FLOAT_EQ(first[0], 0.055f);
    // Half a period is 48000 / 1180 / 2 = 20.3 frames for the bar tone and 26.1 for the beat tone,
    // so frame 21 lies between their sign changes and tells them apart.
    EXPECT_LT(first[21], 0.0f);
    EXPECT_FLOAT_EQ(first[24000], 0.055f);
    EXPECT_GT(first[24021], 0.0f);
    EXPECT_EQ(first[1680], 0.0f); // 35 ms and gone
    EXPECT_EQ(first[12000], 0.0f);
    EXPECT_TRUE(m.events().empty()); // clicks leave no events

    // This block starts at frame 48000, two quarters in, so the click must continue the bar rather
    // than start a new one.
    const auto second = m.render(48000).channels[0];
    EXPECT_FLOAT_EQ(second[0], 0.055f);
    EXPECT_GT(second[21], 0.0f); // 920 Hz: beat 3 of the bar
}

TEST(LiveGrooveMixer, ClickSubdivisionIsClamped) {
    struct Case {
        int subdivision;
        std::vector<std::int64_t> onsets;
        std::vector<float> gains;
    } cases[] = {
        {0, {0, 24000}, {0.055f, 0.055f}},
        {1, {0, 24000}, {0.055f, 0.055f}},
        {2, {0, 12000, 24000, 36000}, {0.055f, 0.028f, 0.055f, 0.028f}},
        {7, {0, 6000, 12000, 18000, 24000}, {0.055f, 0.028f, 0.028f, 0.028f, 0.055f}},
    };
    for (const auto& c : cases) {
        LiveGrooveMixer m = mixerWith(emptyGroove(120));
        m.clickEnabled = true;
        m.subdivision = c.subdivision;
        const auto left = m.render(48000).channels[0];
        // Clicks last 1680 frames and onsets here are at least 6000 apart, so the sample at an
        // onset belongs to one click. A subdivision of 7 is held to 4, giving 24000 / 4 = 6000
        // frames; 0 is raised to 1.
        for (size_t i = 0; i < c.onsets.size(); ++i)
            EXPECT_FLOAT_EQ(left[size_t(c.onsets[i])], c.gains[i]) << c.subdivision << " onset " << i;
        if (c.subdivision <= 1) {
            EXPECT_EQ(left[12000], 0.0f);
        }
    }
}

// Tempo is held between 30 and 240 BPM: 300 gives 240 / 60 = 4 quarters a second and 10 gives 0.5.
// A tempo that isn't finite falls back to 82 BPM.
TEST(LiveGrooveMixer, TempoIsClamped) {
    struct Case {
        double tempo;
        double quarters; // after one second
    } cases[] = {{300, 4}, {10, 0.5}, {120, 2}, {NAN, 82.0 / 60}, {INFINITY, 82.0 / 60}};
    for (const auto& c : cases) {
        LiveGrooveMixer m = mixerWith(emptyGroove(c.tempo));
        m.render(48000);
        EXPECT_NEAR(m.quarter(), c.quarters, 1e-12) << c.tempo;
        EXPECT_EQ(m.frame(), 48000);
    }
}

TEST(LiveGrooveMixer, GrooveEventsAndSwing) {
    Groove g = emptyGroove(120);
    // The hat on step 2 is listed before the one on step 1, yet the events must come out in time
    // order.
    g.notes = {GrooveNote::make(DrumRole::kick, 0, 0, 0, "normal"), GrooveNote::make(DrumRole::hatClosed, 0, 0, 2, "normal"),
               GrooveNote::make(DrumRole::hatClosed, 0, 0, 1, "normal"), GrooveNote::make(DrumRole::snare, 0, 1, 0, "ghost"),
               GrooveNote::make(DrumRole::snare, 0, 3, 9, "normal")}; // step 9: outside the grid, silent
    for (double swing : {50.0, 66.0}) {
        LiveGrooveMixer m = mixerWith(g);
        m.groove.swing = swing;
        m.samples[DrumRole::kick] = {Sample(1, constant(1, 10))};
        m.samples[DrumRole::snare] = {Sample(2, constant(1, 10))};
        m.samples[DrumRole::hatClosed] = {Sample(3, constant(1, 10))};
        const auto out = m.render(48000);
        // Swing is the percentage of the beat at which the half-beat step falls: 0.50 × 24000 =
        // 12000 and 0.66 × 24000 = 15840. The hat on step 1 stays at 6000 either way.
        const std::int64_t hat = swing == 50 ? 12000 : 15840; // only the half-beat step moves
        const std::vector<Event> expected = {
            {0, DrumRole::kick, 1}, {6000, DrumRole::hatClosed, 3}, {hat, DrumRole::hatClosed, 3}, {24000, DrumRole::snare, 2}};
        EXPECT_EQ(m.events(), expected) << swing;
        EXPECT_FLOAT_EQ(out.channels[0][0], 0.3375f);
        EXPECT_FLOAT_EQ(out.channels[1][24000], 0.1575f); // a ghost note, mono on both sides
    }
    // Triplets and 6/8 never swing.
    Groove triplet = emptyGroove(120);
    // With three steps to a beat, step 1 falls at 24000 / 3 = 8000 and must stay there despite the
    // swing of 66.
    triplet.subdivisions = {3, 3, 3, 3};
    triplet.swing = 66;
    triplet.notes = {GrooveNote::make(DrumRole::kick, 0, 0, 1, "normal")};
    LiveGrooveMixer t = mixerWith(triplet);
    t.samples[DrumRole::kick] = {Sample(0, constant(1, 10))};
    t.render(24000);
    EXPECT_EQ(t.events(), (std::vector<Event>{{8000, DrumRole::kick, 0}}));
}

TEST(LiveGrooveMixer, NoImmediateRepeat) {
    Groove g = emptyGroove(120);
    for (int beat = 0; beat < 4; ++beat)
        g.notes.push_back(GrooveNote::make(DrumRole::kick, 0, beat, 0, "normal"));

    auto assets = [&](std::vector<Sample> candidates) {
        LiveGrooveMixer m = mixerWith(g);
        m.samples[DrumRole::kick] = std::move(candidates);
        // Two cycles of four kicks give eight hits, so the rule is also checked between the last
        // hit of one cycle and the first of the next.
        m.render(96000 * 2);
        std::vector<int> out;
        for (const auto& e : m.events())
            out.push_back(e.asset);
        return out;
    };
    const auto alternating = assets({Sample(4, constant(1, 10)), Sample(9, constant(1, 10))});
    ASSERT_EQ(alternating.size(), 8u);
    for (size_t i = 1; i < alternating.size(); ++i)
        EXPECT_NE(alternating[i], alternating[i - 1]);
    // A single candidate is exempt from the rule and sounds on all eight hits.
    EXPECT_EQ(assets({Sample(4, constant(1, 10))}), std::vector<int>(8, 4));
    // Two candidates that are both the previous asset leave no choice: silence.
    EXPECT_EQ(assets({Sample(4, constant(1, 10)), Sample(4, constant(1, 10))}), std::vector<int>{4});
}

TEST(LiveGrooveMixer, ClosedHatChokesTheOpenHatsDryVoiceOnly) {
    Groove g = emptyGroove(120);
    const GrooveNote open = GrooveNote::make(DrumRole::hatOpen, 0, 0, 0, "normal");
    g.notes = {open, GrooveNote::make(DrumRole::hatClosed, 0, 0, 1, "normal")}; // closed at 6000
    LiveGrooveMixer m = mixerWith(g);
    // Gated samples are looked up by note id, ahead of the list for the drum role. At 20000 frames
    // both voices outlast the block, so any drop in level comes from the choke.
    m.gatedHats[open.id] = {Sample(5, constant(1, 20000), constant(0.5f, 20000))};
    m.samples[DrumRole::hatOpen] = {Sample(6, constant(0.25f, 20000))}; // the gated list wins
    // No closed-hat sample at all: the choke happens anyway.
    const auto left = m.render(12000).channels[0];
    const float g0 = 0.3375f;
    EXPECT_FLOAT_EQ(left[5999], g0 * 1.5f);
    EXPECT_FLOAT_EQ(left[6000], g0 * 1.0f + g0 * 0.5f);
    // The choke is a linear ramp of 96 frames: k frames after 6000 the dry gain is (96 - k) / 96,
    // so it is still 1 at k = 0, half at 48 and 0 at 96.
    EXPECT_FLOAT_EQ(left[6048], g0 * (48.0f / 96.0f) + g0 * 0.5f);
    EXPECT_FLOAT_EQ(left[6095], g0 * (1.0f / 96.0f) + g0 * 0.5f);
    EXPECT_FLOAT_EQ(left[6096], g0 * 0.5f); // the dry voice is silent, the wet one rings on
    EXPECT_FLOAT_EQ(left[11999], g0 * 0.5f);
    // The closed hat has no sample and leaves no event, although it did choke the open one.
    EXPECT_EQ(m.events(), (std::vector<Event>{{0, DrumRole::hatOpen, 5}}));
}

TEST(LiveGrooveMixer, FlamGraceAndMainShareOneSample) {
    Groove g = emptyGroove(120);
    g.notes = {GrooveNote::make(DrumRole::snare, 0, 1, 0, "flam")}; // main at 24000, grace 1344 earlier
    const std::vector<Sample> two = {Sample(1, constant(1, 10)), Sample(2, constant(1, 10))};

    // The splits put both strokes in the first block (48000), part them (23000), make the grace
    // the first frame of the second block (22656) or the last frame of the first (22657). The
    // result must not depend on it.
    for (std::int64_t split : {48000, 23000, 22656, 22657}) {
        LiveGrooveMixer m = mixerWith(g);
        m.samples[DrumRole::snare] = two;
        std::vector<Event> events;
        std::vector<float> left;
        for (std::int64_t block : {split, 96000 - split}) {
            const auto out = m.render(block);
            // Events have to be collected after each block, since the next render replaces them.
            events.insert(events.end(), m.events().begin(), m.events().end());
            left.insert(left.end(), out.channels[0].begin(), out.channels[0].end());
        }
        ASSERT_EQ(events.size(), 2u) << split;
        EXPECT_EQ(events[0].frame, 22656) << split;
        EXPECT_EQ(events[1].frame, 24000) << split;
        // With two candidates a fresh choice for the main stroke would have to differ, so equal
        // assets show that the pair shares one choice, even across blocks.
        EXPECT_EQ(events[0].asset, events[1].asset) << split;
        EXPECT_FLOAT_EQ(left[22656], 0.3375f * 0.55f);
        EXPECT_FLOAT_EQ(left[24000], 0.3375f);
    }
}

TEST(LiveGrooveMixer, FlamOnTheFirstStepReachesAcrossTheCycle) {
    Groove g = emptyGroove(120);
    g.notes = {GrooveNote::make(DrumRole::snare, 0, 0, 0, "flam")};
    LiveGrooveMixer m = mixerWith(g);
    m.samples[DrumRole::snare] = {Sample(1, constant(1, 10)), Sample(2, constant(1, 10))};
    // The cycle is 96000 frames; the first pass's grace stroke would fall before 0.
    m.render(95000);
    ASSERT_EQ(m.events().size(), 2u);
    EXPECT_EQ(m.events()[0].frame, 0);
    EXPECT_EQ(m.events()[1].frame, 96000 - 1344); // the next pass's grace, already in this block
    // Kept for the next block, where the main stroke at 96000 must use the asset its grace stroke
    // already chose.
    const int grace = m.events()[1].asset;
    m.render(2000);
    ASSERT_EQ(m.events().size(), 1u);
    EXPECT_EQ(m.events()[0], (Event{96000, DrumRole::snare, grace}));
}

TEST(LiveGrooveMixer, MalformedGroovesStayQuiet) {
    Groove g = emptyGroove(120);
    g.denominator = 0;
    g.beats = -3;
    g.subdivisions.clear();
    g.notes = {GrooveNote::make(DrumRole::kick, 0, 0, 0, "normal")};
    LiveGrooveMixer m = mixerWith(g);
    m.clickEnabled = true;
    m.samples[DrumRole::kick] = {Sample(0, constant(1, 10))};
    m.render(48000);
    EXPECT_TRUE(m.events().empty());

    g = emptyGroove(120);
    // A beat of 4 / 10^12 quarters makes the bar far shorter than one frame, so 4800 frames would
    // span billions of passes if the mixer did not cap them.
    g.denominator = 1'000'000'000'000;
    g.notes = {GrooveNote::make(DrumRole::kick, 0, 0, 0, "normal")};
    LiveGrooveMixer huge = mixerWith(g);
    huge.samples[DrumRole::kick] = {Sample(0, constant(1, 10))};
    huge.render(4800); // returns, with a bounded number of passes
    EXPECT_FALSE(huge.events().empty());
    EXPECT_LE(huge.events().size(), size_t(1 << 16) + 1);
}

} // namespace
