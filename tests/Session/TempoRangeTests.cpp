// One tempo range for every folder: each rule that accepts or refuses a tempo agrees with
// VTTempoRange at its ends and just past them, and the drum library's copy equals it.

#include "Drums/DrumsTestSupport.h"
#include "Lessons/LessonTestSupport.h"
#include "Store/DocumentFixture.h"
#include "support/TestSupport.h"

#include "BatterloCore/Groove.h"
#include "Veltrane/Audio/ZaveAuditions.h"
#include "Veltrane/Audio/ZaveTransport.h"
#include "Veltrane/Drums/ZaveGroove.h"
#include "Veltrane/Lessons/ZaveLessonMaterial.h"
#include "Veltrane/Model/VTTempoRange.h"
#include "Veltrane/Store/ZaveWorkspace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Checked when compiling and by exact equality, so changing either library's limit alone stops the
// build.
static_assert(batterlo::Groove::minimumTempo == VTTempoRange::minimumBPM);
static_assert(batterlo::Groove::maximumTempo == VTTempoRange::maximumBPM);

// Turns a validator that throws into a yes or no. Only exceptions derived from std::exception
// count as a refusal; anything else escapes and fails the test.
bool acceptsTempo(const std::function<void()>& validate) {
    try {
        validate();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Starts from a groove that is valid apart from its tempo, so the tempo alone decides the result.
// The two helpers below do the same.
ZaveGroove tempoGroove(double tempo) {
    ZaveGroove g = drumstest::blankGroove();
    g.tempo = tempo;
    return g;
}

ZaveLessonMaterial tempoMaterial(double tempo) {
    ZaveLessonMaterial m = lessontest::scale();
    m.tempo = tempo;
    return m;
}

ZaveWorkspace tempoWorkspace(double tempo) {
    ZaveWorkspace w = storetest::fixtureWorkspace();
    w.tempoBPM = tempo;
    return w;
}

// Sets the tempo at 1 and reads it back at 2; a refused tempo shows as a different value. NaN
// equals nothing, itself included, so its row always reads as not taken.
bool transportTakes(double bpm) {
    ZaveTransport transport = ZaveTransport::make(0, 0, 100);
    transport.setTempo(bpm, 1);
    return transport.bpm(2) == bpm;
}

TEST(TempoRange, EveryFolderAcceptsExactlyTheOneRange) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Both ends belong to the range: 30 and 240 pass, while 29.999 and 240.001 fail.
    const struct {
        double bpm;
        bool inside;
    } rows[] = {{29.999, false}, {30, true},     {96.5, true}, {240, true},
                {240.001, false}, {-120, false}, {nan, false}, {inf, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bpm);
        EXPECT_EQ(VTTempoRange::contains(row.bpm), row.inside);
        EXPECT_EQ(acceptsTempo([&] { tempoGroove(row.bpm).validate(); }), row.inside) << "groove";
        EXPECT_EQ(acceptsTempo([&] { tempoMaterial(row.bpm).validate(); }), row.inside) << "lesson material";
        EXPECT_EQ(acceptsTempo([&] { (void)tempoWorkspace(row.bpm).validate(); }), row.inside) << "saved workspace";
        EXPECT_EQ(auditions::scaleAccepted({60, 62}, 2, row.bpm, 1.0), row.inside) << "scale audition";
        EXPECT_EQ(transportTakes(row.bpm), row.inside) << "transport tempo change";
    }
}

TEST(TempoRange, ClampingKeepsTheFractionAndBringsTheEndsIn) {
    EXPECT_EQ(VTTempoRange::clamped(12), 30);
    EXPECT_EQ(VTTempoRange::clamped(999), 240);
    EXPECT_EQ(VTTempoRange::clamped(-std::numeric_limits<double>::infinity()), 30);
    EXPECT_EQ(VTTempoRange::clamped(120.25), 120.25);
    // NaN passes through unchanged, so clamping alone does not guarantee a tempo inside the range;
    // contains() still refuses it.
    EXPECT_TRUE(std::isnan(VTTempoRange::clamped(std::nan(""))));
}

} // namespace
