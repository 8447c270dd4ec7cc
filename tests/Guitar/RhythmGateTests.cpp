/*
 * Pins the step gate that opens and closes backing layers in rhythm: defaults, gain at a given
 * phase, the A and B patterns with their chain, editing, validation and the stored JSON. The whole
 * part of a phase picks one of 16 steps in a bar, and its fraction is measured against the open
 * share of that step. The bar, counted from the phase or passed in, picks pattern A or B through
 * the chain. Gain is 1 or 0 in each case tested here.
 */
#include "support/TestSupport.h"

#include "Common/Json.h"
#include "Veltrane/Guitar/ZaveRhythmGate.h"

#include <functional>
#include <limits>

using testsupport::outcome;
using Steps = std::vector<int>;
namespace cj = common::json;

namespace {

// A new gate starts disabled and then passes everything, so tests of gain or targets must switch
// it on first.
ZaveRhythmGate enabledGate() {
    ZaveRhythmGate g;
    g.enabled = true;
    return g;
}

// Written out by hand: a new layer kind is tested only once it is added here.
const VTLayerKind kAllKinds[] = {VTLayerKind::drums,  VTLayerKind::click,         VTLayerKind::drone,
                                 VTLayerKind::progression, VTLayerKind::strum, VTLayerKind::originalAudio,
                                 VTLayerKind::stem,   VTLayerKind::keyboard};

} // namespace

TEST(ZaveRhythmGate, DefaultsAndTargets) {
    const ZaveRhythmGate g;
    EXPECT_FALSE(g.enabled);
    // Counting from 0, steps 4 and 5 are open and 6 is closed; the gain cases below depend on
    // that.
    EXPECT_EQ(g.pattern, (Steps{1, 0, 1, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0}));
    EXPECT_EQ(g.patternB, std::nullopt);
    EXPECT_EQ(g.selectedPattern, std::nullopt);
    EXPECT_EQ(g.patternChain, std::nullopt);
    EXPECT_EQ(g.attack, 18);
    EXPECT_EQ(g.length, 100);
    EXPECT_EQ(g.target, ZaveGateTarget::drone);
    EXPECT_EQ(outcome([&] { g.validate(); }), "ok");

    EXPECT_EQ(gatetarget::title(ZaveGateTarget::drone), "Drone");
    EXPECT_EQ(gatetarget::title(ZaveGateTarget::progression), "Keys");
    EXPECT_EQ(gatetarget::title(ZaveGateTarget::both), "Both");
    // Pins the order of the targets as well as the set.
    EXPECT_EQ(common::json::allCases<ZaveGateTarget>(),
              (std::vector<ZaveGateTarget>{ZaveGateTarget::drone, ZaveGateTarget::progression, ZaveGateTarget::both}));

    // A disabled gate passes everything and applies to nothing.
    for (double phase : {0.0, 1.5, 3.99, -1.0, std::numeric_limits<double>::infinity()})
        EXPECT_EQ(g.gain(phase, 0.125, std::nullopt), 1);
    for (auto kind : kAllKinds)
        EXPECT_FALSE(g.applies(kind));

    // Progression also covers the keyboard layer, and both is the union of the other two. Drums,
    // click, strum, original audio and stems are not gated by any target.
    const std::pair<ZaveGateTarget, std::vector<VTLayerKind>> targets[] = {
        {ZaveGateTarget::drone, {VTLayerKind::drone}},
        {ZaveGateTarget::progression, {VTLayerKind::progression, VTLayerKind::keyboard}},
        {ZaveGateTarget::both, {VTLayerKind::drone, VTLayerKind::progression, VTLayerKind::keyboard}},
    };
    for (const auto& [target, kinds] : targets) {
        auto on = enabledGate();
        on.target = target;
        for (auto kind : kAllKinds)
            EXPECT_EQ(on.applies(kind), std::find(kinds.begin(), kinds.end(), kind) != kinds.end())
                << gatetarget::title(target).toStdString() << " " << cj::rawValue(kind).toStdString();
    }
}

TEST(ZaveRhythmGate, GainAtPhases) {
    auto g = enabledGate(); // steps 4 and 5 open, 6 closed
    // At 0.125 s per step the open share fits 8 % + 92 % of the length. Length 50 gives 54 %, so
    // phase 4.5 is open and 4.55 closed; length 99.4 gives 99.448 %. Shorter steps get a larger
    // share: at length 0 a step of 0.05 s is still open at 0.15, where one of 0.125 s has closed
    // by 0.09. A step time of 0 leaves the whole step open.
    struct Case {
        double length;
        double phase;
        double stepSeconds;
        double expected;
    } cases[] = {
        {100, 4.99, 0.125, 1},  {99.5, 4.99, 0.125, 1}, {100, 6.5, 0.125, 0},   {100, 1.0, 0.125, 0},
        {0, 4.07, 0.125, 1},    {0, 4.09, 0.125, 0},    {0, 4.15, 0.05, 1},     {0, 4.17, 0.05, 0},
        {50, 4.99, 0.01, 1},    {50, 4.5, 0.125, 1},    {50, 4.55, 0.125, 0},   {100, -0.5, 0.125, 0},
        {100, 20.0, 0.125, 1},  {100, 22.0, 0.125, 0},  {0, 4.0, 0.0, 1},       {0, 4.3, 0.0, 1},
        // From 99.5 the whole step is open, to its last moment; just below, 99.448 % of it.
        {99.5, 4.999, 0.125, 1}, {99.4, 4.999, 0.125, 0}, {99.4, 4.99, 0.125, 1},
    };
    // Phase −0.5 must count back to step 15, which is closed; cutting it off to step 0 would read
    // an open step. Phase 20 wraps to step 4 and 22 to step 6.
    for (const auto& c : cases) {
        g.length = c.length;
        EXPECT_EQ(g.gain(c.phase, c.stepSeconds, std::nullopt), c.expected)
            << "length " << c.length << " phase " << c.phase << " step " << c.stepSeconds;
    }
    g.length = 100;
    // An enabled gate answers 0 when no step can be worked out, while a disabled one gives 1 even
    // for infinity. 9.3e18 is finite but above the largest signed 64-bit integer, about 9.22e18,
    // so it cannot become a step number.
    EXPECT_EQ(g.gain(std::numeric_limits<double>::infinity(), 0.125, std::nullopt), 0);
    EXPECT_EQ(g.gain(std::numeric_limits<double>::quiet_NaN(), 0.125, std::nullopt), 0);
    EXPECT_EQ(g.gain(9.3e18, 0.125, std::nullopt), 0);
}

TEST(ZaveRhythmGate, PatternsAndChain) {
    auto g = enabledGate();
    g.pattern = Steps(16, 0);
    g.patternChain = std::vector<QString>{"A", "B"};
    // No pattern B: bars that name "B" read pattern A.
    EXPECT_EQ(g.gain(16.0, 0.125, std::nullopt), 0);

    // Only step 0 of B is open and A is fully closed, so at phases 0, 16 and 32 a gain of 1 proves
    // that B was read.
    g.patternB = Steps(16, 0);
    (*g.patternB)[0] = 1;
    EXPECT_EQ(g.gain(16.0, 0.125, std::nullopt), 1);  // bar 1 reads B
    EXPECT_EQ(g.gain(0.0, 0.125, std::nullopt), 0);   // bar 0 reads A
    EXPECT_EQ(g.gain(32.0, 0.125, std::nullopt), 0);  // bar 2 reads A
    EXPECT_EQ(g.gain(0.0, 0.125, 1), 1);              // an explicit bar wins
    EXPECT_EQ(g.gain(16.0, 0.125, 0), 0);

    // Bars from 0 up repeat the chain, so bar 7 reads entry 7 % 2 = 1. A negative bar does not
    // wrap: −3 would land on B that way, but gives A.
    EXPECT_EQ(g.patternName(-3), "A");
    EXPECT_EQ(g.patternName(1), "B");
    EXPECT_EQ(g.patternName(7), "B");
    g.patternChain.reset();
    EXPECT_EQ(g.patternName(1), "A");
}

TEST(ZaveRhythmGate, EditingPattern) {
    ZaveRhythmGate g;
    const auto original = g.pattern;
    EXPECT_EQ(g.editingPattern(), original);
    const Steps edited(16, 1);
    // While B is absent it reads as A, so editing A alone would change B too. The first edit of A
    // therefore stores the old steps as B.
    g.setEditingPattern(edited);
    EXPECT_EQ(g.pattern, edited);
    EXPECT_EQ(g.patternB, original); // B created from the old A

    g.selectedPattern = "B";
    EXPECT_EQ(g.editingPattern(), original);
    const Steps other(16, 0);
    g.setEditingPattern(other);
    EXPECT_EQ(g.patternB, other);
    EXPECT_EQ(g.pattern, edited);

    ZaveRhythmGate fresh;
    fresh.selectedPattern = "B";
    EXPECT_EQ(fresh.editingPattern(), fresh.pattern); // no B yet: shows A
    // Creating B by editing it leaves A as it was; only an edit of A copies steps across.
    fresh.setEditingPattern(other);
    EXPECT_EQ(fresh.patternB, other);
    EXPECT_EQ(fresh.pattern, original);
}

TEST(ZaveRhythmGate, Validation) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    using Edit = std::function<void(ZaveRhythmGate&)>;
    // Attack and length accept 0 to 100 with both ends included. A pattern needs exactly 16 steps
    // of 0 or 1, and a chain exactly two names, "A" or "B" in capitals. Selecting B is valid even
    // before pattern B exists, because it then reads as A. NaN has its own case because every
    // ordered comparison with it is false, so a test for "below 0 or above 100" would not catch
    // it.
    const std::pair<Edit, const char*> cases[] = {
        {[](ZaveRhythmGate&) {}, "ok"},
        {[](ZaveRhythmGate& g) { g.attack = 100; g.length = 0; }, "ok"},
        {[](ZaveRhythmGate& g) { g.attack = 100.0001; }, "Invalid rhythmic gate"},
        {[](ZaveRhythmGate& g) { g.attack = -0.1; }, "Invalid rhythmic gate"},
        {[&](ZaveRhythmGate& g) { g.length = nan; }, "Invalid rhythmic gate"},
        {[](ZaveRhythmGate& g) { g.patternChain = std::vector<QString>{"A", "B", "A"}; }, "Invalid rhythmic gate"},
        {[](ZaveRhythmGate& g) { g.patternChain = std::vector<QString>{"A", "b"}; }, "Invalid rhythmic gate"},
        {[](ZaveRhythmGate& g) { g.patternChain = std::vector<QString>{"B", "B"}; }, "ok"},
        {[](ZaveRhythmGate& g) { g.selectedPattern = "C"; }, "Invalid rhythmic gate"},
        {[](ZaveRhythmGate& g) { g.selectedPattern = "B"; }, "ok"},
        {[](ZaveRhythmGate& g) { g.pattern.push_back(0); }, "Invalid rhythmic gate"},
        {[](ZaveRhythmGate& g) { g.pattern[0] = 2; }, "Invalid rhythmic gate"},
        {[](ZaveRhythmGate& g) { g.patternB = Steps(15, 0); }, "Invalid rhythmic gate"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // A new gate for each case keeps one edit from hiding the result of the next.
        ZaveRhythmGate g;
        cases[i].first(g);
        EXPECT_EQ(outcome([&] { g.validate(); }), cases[i].second) << "case " << i;
    }
}

TEST(ZaveRhythmGate, StoredForm) {
    ZaveRhythmGate g;
    // Taken from the default gate before the edits below, and used again at the end as the valid
    // object to spoil.
    auto json = g.toJson();
    EXPECT_FALSE(json.contains("patternB") || json.contains("selectedPattern") || json.contains("patternChain"));
    EXPECT_EQ(ZaveRhythmGate::fromJson(json), g);

    g.patternChain = std::vector<QString>{"A", "A"};
    EXPECT_NE(g, ZaveRhythmGate()); // present default chain is not absent
    g.patternB = Steps(16, 1);
    g.selectedPattern = "B";
    g.target = ZaveGateTarget::progression;
    // Goes through written text and back, so the optional fields must survive parsing as well as
    // the object form.
    EXPECT_EQ(ZaveRhythmGate::fromJson(cj::parse(cj::write(g.toJson()))), g);

    for (const char* key : {"enabled", "pattern", "attack", "length", "target"}) {
        // Works on a copy, so exactly one key is missing each time. All five are required: a
        // missing key throws and is not filled with its default.
        auto missing = json;
        missing.erase(key);
        EXPECT_THROW(ZaveRhythmGate::fromJson(missing), common::DecodingError) << key;
    }
    // "Keys" is only the title shown for the progression target; the stored form does not accept
    // it as a value.
    json["target"] = "keys";
    EXPECT_THROW(ZaveRhythmGate::fromJson(json), common::DecodingError);
}
