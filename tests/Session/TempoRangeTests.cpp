// One tempo range for every folder: each rule that accepts or refuses a tempo agrees with
// VTTempoRange at its ends and just past them, and the drum library's copy equals it.

#include "support/TestSupport.h"

#include "BatterloCore/Groove.h"
#include "Veltrane/Audio/ZaveAuditions.h"
#include "Veltrane/Audio/ZaveTransport.h"
#include "Veltrane/Drums/ZaveGroove.h"
#include "Veltrane/Lessons/ZaveLessonMaterial.h"
#include "Veltrane/Model/VTTempoRange.h"
#include "Veltrane/Model/ZaveFixture.h"
#include "Veltrane/Store/ZaveWorkspace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

static_assert(batterlo::Groove::minimumTempo == VTTempoRange::minimumBPM);
static_assert(batterlo::Groove::maximumTempo == VTTempoRange::maximumBPM);

bool accepts(const std::function<void()>& validate) {
    try {
        validate();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

ZaveGroove groove(double tempo) {
    ZaveGroove g;
    g.id = QUuid::createUuid();
    g.title = QStringLiteral("Test");
    g.tempo = tempo;
    g.swingPercent = 50;
    g.meter = VTMeter{4, 4, {4}};
    g.measures.push_back(ZaveGrooveMeasure::blank(QStringLiteral("m1"), g.meter));
    return g;
}

ZaveLessonMaterial material(double tempo) {
    ZaveLessonMaterial m;
    m.kind = QStringLiteral("scale");
    m.root = 2;
    m.collection = QStringLiteral("Major");
    m.modeIndex = 1;
    m.family = QStringLiteral("CAGED");
    m.positionIndex = 0;
    m.tempo = tempo;
    return m;
}

ZaveWorkspace workspace(double tempo) {
    ZaveWorkspace w;
    w.timeline = ZaveFixture::timeline();
    w.selectedMeasureID = QStringLiteral("measure-1");
    w.mixer = VTMixer::defaultMixer();
    w.keyboardOctave = 4;
    w.tempoBPM = tempo;
    return w;
}

bool transportTakes(double bpm) {
    ZaveTransport transport = ZaveTransport::make(0, 0, 100);
    transport.setTempo(bpm, 1);
    return transport.bpm(2) == bpm;
}

TEST(TempoRange, EveryFolderAcceptsExactlyTheOneRange) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double bpm;
        bool inside;
    } rows[] = {{29.999, false}, {30, true},     {96.5, true}, {240, true},
                {240.001, false}, {-120, false}, {nan, false}, {inf, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bpm);
        EXPECT_EQ(VTTempoRange::contains(row.bpm), row.inside);
        EXPECT_EQ(accepts([&] { groove(row.bpm).validate(); }), row.inside) << "groove";
        EXPECT_EQ(accepts([&] { material(row.bpm).validate(); }), row.inside) << "lesson material";
        EXPECT_EQ(accepts([&] { (void)workspace(row.bpm).validate(); }), row.inside) << "saved workspace";
        EXPECT_EQ(auditions::scaleAccepted({60, 62}, 2, row.bpm, 1.0), row.inside) << "scale audition";
        EXPECT_EQ(transportTakes(row.bpm), row.inside) << "transport tempo change";
    }
}

TEST(TempoRange, ClampingKeepsTheFractionAndBringsTheEndsIn) {
    EXPECT_EQ(VTTempoRange::clamped(12), 30);
    EXPECT_EQ(VTTempoRange::clamped(999), 240);
    EXPECT_EQ(VTTempoRange::clamped(-std::numeric_limits<double>::infinity()), 30);
    EXPECT_EQ(VTTempoRange::clamped(120.25), 120.25);
    EXPECT_TRUE(std::isnan(VTTempoRange::clamped(std::nan(""))));
}

} // namespace
