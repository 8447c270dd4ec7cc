#include "BatterloCore/Onsets/EventDetector.h"
#include "BatterloCore/Onsets/internal/OnsetMath.h"
#include "OnsetLoops.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace batterlo;

namespace {

// The seeded loops the onset benchmark measures, played and recorded (level, hiss, offset).
// A few of them, where a more sensitive setting once lost hits: in a quiet take a faint
// rise of the hiss just before a kick was picked, and the kick itself was then kept out.
const std::vector<onsetloops::Loop>& loops(onsetloops::Take take) {
    static const auto pick = [](onsetloops::Take t) {
        auto all = onsetloops::makeSet(20240611, 32, t);
        std::vector<onsetloops::Loop> some;
        for (int i : {0, 2, 12, 17, 19, 23, 25, 31})
            some.push_back(std::move(all[size_t(i)]));
        return some;
    };
    static const auto played = pick(onsetloops::Take::played);
    static const auto recorded = pick(onsetloops::Take::recorded);
    return take == onsetloops::Take::played ? played : recorded;
}

onsetloops::Score scoreAt(onsetloops::Take take, double sensitivity) {
    onsetloops::Score total;
    for (const auto& loop : loops(take)) {
        std::vector<double> onsets;
        for (const auto& hit : EventDetector::detect(loop.audio, sensitivity))
            onsets.push_back(hit.onset);
        total += onsetloops::score(loop.truth, onsets, 0.030);
    }
    return total;
}

} // namespace

// A more sensitive setting finds every hit a less sensitive one found, and every kick, in
// played and recorded takes alike; at the single-hit finder's 0.85 it stays precise too (these
// are the hard loops: over the whole set, F1 stays above 0.98 up to 1.0, bench_onsets).
TEST(EventDetectorSensitivity, RecallNeverFallsAsSensitivityRises) {
    for (const auto take : {onsetloops::Take::played, onsetloops::Take::recorded}) {
        const char* name = take == onsetloops::Take::played ? "played" : "recorded";
        int previous = 0;
        for (const double sensitivity : {0.0, 0.5, 0.6, 0.7, 0.8, 0.85, 0.9, 1.0}) {
            const auto s = scoreAt(take, sensitivity);
            SCOPED_TRACE(testing::Message() << name << " at " << sensitivity << ": P " << s.precision() << " R "
                                            << s.recall() << " F1 " << s.f1());
            EXPECT_GE(s.truePositives, previous);
            previous = s.truePositives;
            if (sensitivity >= 0.5) {
                EXPECT_EQ(s.kicksFound, s.kicks);
            }
            if (sensitivity == 0.85) {
                EXPECT_GE(s.f1(), 0.97);
            }
        }
    }
}

// The picker under the detector: a maximum in the hiss is no pick and keeps no hit out; a
// stronger maximum closer than the 28 ms gap replaces a weaker pick instead of being dropped.
TEST(EventDetectorSensitivity, FaintMaximaDoNotKeepAHitOut) {
    constexpr std::int64_t hop = 128;
    constexpr double rate = 48000; // 2.67 ms a frame: the 28 ms gap is 10.5 frames
    const auto flux = [](std::size_t faint, std::size_t strong) {
        std::vector<double> f(200, 1.0);
        f[faint] = 6.0;
        f[strong] = 60.0;
        return f;
    };
    struct Case {
        const char* title;
        std::size_t faint;
        std::size_t strong;
        double hiss;
        bool replaces;
        std::vector<std::int64_t> picks;
    };
    const std::vector<Case> cases{
        {"the faint one is hiss", 100, 110, 7.0, false, {110 * hop}},
        {"the faint one is hiss, however far apart", 100, 140, 7.0, false, {140 * hop}},
        {"above the hiss, 10 frames apart: the stronger takes its place", 100, 110, 3.0, true, {110 * hop}},
        {"11 frames apart: both", 100, 111, 3.0, true, {100 * hop, 111 * hop}},
        {"the rules as written: the first keeps the second out", 100, 110, 0.0, false, {100 * hop}},
    };
    for (const auto& c : cases) {
        const auto f = flux(c.faint, c.strong);
        const auto picks = onsetmath::pickFlux(
            f, hop, rate,
            {.lowBand = false, .factor = 0.6, .evidence = c.hiss > 0 ? std::span<const double>(f) : std::span<const double>(),
             .evidenceLevel = c.hiss, .strongerReplaces = c.replaces});
        EXPECT_EQ(picks, c.picks) << c.title;
    }
}
