/*
 * Builds the in-memory grooves that the drum tests start from and then alter. blankGroove supplies
 * plain defaults and empty measures, set writes one cell at a time, and variedGrooves combines
 * both into a labelled list for tests that need a spread of shapes. None of the helpers calls
 * validate, so a test can also use them to set up a groove that must be refused.
 */
#pragma once

#include "support/TestSupport.h"
#include "Veltrane/Drums/ZaveGroove.h"

#include <QString>

#include <functional>

namespace drumstest {

using testsupport::outcome;

inline VTMeter meter(qint64 n, qint64 d, std::vector<qint64> grouping) { return {n, d, std::move(grouping)}; }

// A valid groove of `count` blank measures m1, m2, … in the given meter.
inline ZaveGroove blankGroove(const VTMeter& m = {4, 4, {4}}, int count = 1) {
    ZaveGroove g;
    g.id = QUuid::createUuid();
    g.title = QStringLiteral("Test");
    g.tempo = 100;
    g.swingPercent = 50;
    g.meter = m;
    for (int i = 1; i <= count; ++i)
        g.measures.push_back(ZaveGrooveMeasure::blank(QStringLiteral("m%1").arg(i), m));
    return g;
}

inline void set(ZaveGrooveMeasure& m, ZaveDrumRole lane, qint64 pulse, qint64 cell, ZaveCell a) {
    // pulse and cell count from zero and are not range checked, so the measure must already hold
    // them. One made by blank has four cells in each pulse, whatever its subdivisions.
    m.data[grooveroles::rawValue(lane)][size_t(pulse)][size_t(cell)] = a;
}

// Grooves whose timelines and swung positions differ in every way the grid allows: meters,
// mixed subdivisions, eighth and sixteenth swing, every lane and articulation, extra events.
inline std::vector<std::pair<const char*, ZaveGroove>> variedGrooves() {
    std::vector<std::pair<const char*, ZaveGroove>> out;
    ZaveGroove plain = blankGroove({4, 4, {4}}, 3);
    set(plain.measures[0], ZaveDrumRole::kick, 0, 0, ZaveArticulation::accent);
    set(plain.measures[1], ZaveDrumRole::snare, 1, 0, ZaveArticulation::normal);
    set(plain.measures[2], ZaveDrumRole::cym, 3, 2, ZaveArticulation::open);
    out.emplace_back("4/4 straight", plain);

    ZaveGroove mixed = blankGroove({4, 4, {4}}, 4);
    mixed.swingPercent = 66;
    for (size_t m = 0; m < mixed.measures.size(); ++m) {
        auto& measure = mixed.measures[m];
        measure.subdivisions = {4, 3, 2, 4};
        // All four cells are visited even where a pulse uses three or two, so unused cells get
        // notes as well. In measure 1, lane 1, pulse 1, cell 0 the sum is 3, which places a note,
        // and its articulation index is (1 + 3 + 1 + 0) % 10 = 5.
        for (size_t r = 0; r < grooveroles::allCases.size(); ++r)
            for (qint64 p = 0; p < 4; ++p)
                for (qint64 c = 0; c < 4; ++c)
                    if ((m + r + size_t(p) + size_t(c)) % 3 == 0)
                        set(measure, grooveroles::allCases[r], p, c,
                            articulations::allCases[(m + r * 3 + size_t(p) + size_t(c)) % articulations::allCases.size()]);
    }
    // Ticks 100 and 10 fall between grid cells, so no cell could hold these events.
    mixed.extraEvents.push_back({"count", VTTimelineConsumer::click, {"m3", 100}, 0, "click.beat"});
    mixed.extraEvents.push_back({"tom", VTTimelineConsumer::drums, {"m2", 10}, 0, "native-editor.drums.floor.hit"});
    out.emplace_back("mixed subdivisions, 66 % swing, extras", mixed);

    ZaveGroove sixteenths = blankGroove({4, 4, {4}}, 2);
    sixteenths.swingPercent = 75;
    set(sixteenths.measures[0], ZaveDrumRole::snare, 1, 1, ZaveArticulation::ghost);
    set(sixteenths.measures[0], ZaveDrumRole::cym, 1, 2, ZaveArticulation::normal);
    set(sixteenths.measures[1], ZaveDrumRole::stick, 2, 3, ZaveArticulation::cross);
    set(sixteenths.measures[1], ZaveDrumRole::cym, 2, 2, ZaveArticulation::normal);
    out.emplace_back("sixteenth swing beside a stick note", sixteenths);

    // Pulse 6 is the last of the seven counted from zero, and cell 1 is the last one an eighth
    // pulse uses.
    ZaveGroove sevenEight = blankGroove({7, 8, {2, 2, 3}}, 2);
    sevenEight.swingPercent = 60;
    set(sevenEight.measures[1], ZaveDrumRole::kick, 6, 1, ZaveArticulation::flam);
    set(sevenEight.measures[0], ZaveDrumRole::rack, 0, 0, ZaveArticulation::accentRide);
    out.emplace_back("7/8 swung", sevenEight);
    return out;
}

} // namespace drumstest
