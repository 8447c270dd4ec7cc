/*
 * Checks how a clock turns a frame number into a musical position. Each appended block gives a
 * start frame, a length, the quarter at its start and the meter and tempo that apply, and a lookup
 * interpolates inside the block that holds the frame. The expected values assume 48000 frames per
 * second, so at tempo 120 a quarter lasts 24000 frames. The tests also pin which block wins, how
 * many are kept and how extreme values are limited.
 */
#include "BatterloCore/PlaybackClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace batterlo;
using Position = PlaybackClock::Position;

namespace {

Groove meter(qint64 beats, qint64 denominator, double tempo = 120) {
    Groove g;
    g.beats = beats;
    g.denominator = denominator;
    g.tempo = tempo;
    return g;
}

} // namespace

TEST(PlaybackClock, BlocksAndRanges) {
    PlaybackClock clock;
    EXPECT_FALSE(clock.position(0));
    clock.append(0, 512, 0, meter(4, 4));
    // A block includes its start frame but not its end, so frames 0 to 511 are found and 512 is
    // not.
    EXPECT_TRUE(clock.position(0));
    EXPECT_TRUE(clock.position(511));
    EXPECT_FALSE(clock.position(512));
    EXPECT_FALSE(clock.position(-1));
    clock.append(1000, 0, 0, meter(4, 4)); // holds nothing
    EXPECT_FALSE(clock.position(1000));

    PlaybackClock overlap;
    overlap.append(0, 100, 0, meter(4, 4, 120));
    overlap.append(50, 100, 10, meter(4, 4, 120));
    // Frame 60 lies in both blocks and the newer one wins: quarter 10 plus 10 frames at 120 beats
    // per minute. The divisor is 48000 frames times 60 seconds. Frame 40 is only in the first
    // block.
    EXPECT_DOUBLE_EQ(overlap.position(60)->quarter, 10 + 10 * 120 / 2880000.0);
    EXPECT_DOUBLE_EQ(overlap.position(40)->quarter, 40 * 120 / 2880000.0);
}

TEST(PlaybackClock, KeepsTheNewest32Blocks) {
    PlaybackClock clock;
    for (int i = 0; i < 32; ++i)
        clock.append(i * 100, 100, i, meter(4, 4));
    EXPECT_TRUE(clock.position(50));
    // The 33rd block pushes out the oldest, which covered frames 0 to 99.
    clock.append(3200, 100, 32, meter(4, 4));
    EXPECT_FALSE(clock.position(50));
    EXPECT_TRUE(clock.position(150));
    EXPECT_TRUE(clock.position(3250));
}

TEST(PlaybackClock, Positions) {
    PlaybackClock four;
    four.append(0, 48000, 0, meter(4, 4, 120));
    EXPECT_EQ(four.position(24000), (Position{1.0, 1, 0}));
    EXPECT_EQ(four.position(36000), (Position{1.5, 1, 0.5}));

    PlaybackClock six;
    six.append(0, 48000, 0, meter(6, 8, 120));
    six.append(48000, 48000, 2, meter(6, 8, 120));
    // In 6/8 a beat is an eighth, so one quarter is beat 2. In the second block frame 72000 is at
    // quarter 3, or six eighths, which wraps to beat 0.
    EXPECT_EQ(six.position(24000), (Position{1.0, 2, 0}));
    EXPECT_EQ(six.position(72000), (Position{3.0, 0, 0}));

    PlaybackClock negative;
    negative.append(0, 48000, -1.5, meter(4, 4, 120));
    const auto p = negative.position(0);
    // Quarter -1.5 rounds down to -2, leaving a fraction of 0.5. The C++ remainder keeps the sign,
    // so the expected beat is -2.
    EXPECT_EQ(p->beat, -2 % 4);
    EXPECT_DOUBLE_EQ(p->fraction, 0.5);
}

TEST(PlaybackClock, RecordedValuesAreClamped) {
    struct Case {
        Groove groove;
        double quarterAfterOneSecond;
        qint64 beatAtOneSecond;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Tempo is held to 30 through 240, with NaN taken as 30. In the last row four quarters pass in
    // one second, and in a bar of three beats that is beat 1 of the next bar.
    const Case cases[] = {
        {meter(4, 4, 300), 4.0, 0},  // 240: one bar
        {meter(4, 4, 10), 0.5, 0},   // 30
        {meter(4, 4, std::nan("")), 0.5, 0},
        {meter(4, 4, inf), 4.0, 0},
        {meter(4, 4, -inf), 0.5, 0},
        {meter(0, 4, 120), 2.0, 0},  // one beat per bar
        {meter(4, 0, 120), 2.0, 0},  // denominator 1: a beat is four quarters
        {meter(3, 4, 240), 4.0, 1},
    };
    for (const auto& c : cases) {
        PlaybackClock clock;
        clock.append(0, 96000, 0, c.groove);
        const auto p = clock.position(48000);
        ASSERT_TRUE(p);
        EXPECT_DOUBLE_EQ(p->quarter, c.quarterAfterOneSecond) << c.groove.tempo;
        EXPECT_EQ(p->beat, c.beatAtOneSecond) << c.groove.tempo;
    }
    PlaybackClock far;
    // The block ends at frame -1, exclusive. The distance from its start to the largest frame does
    // not fit in qint64, and a quarter of 1e300 does not fit in an integer beat, so only the
    // presence of a position is checked.
    far.append(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), 1e300, meter(4, 4));
    EXPECT_FALSE(far.position(std::numeric_limits<qint64>::max()));
    EXPECT_TRUE(far.position(-5));
}
