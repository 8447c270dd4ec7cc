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
    m.data[grooveroles::rawValue(lane)][size_t(pulse)][size_t(cell)] = a;
}

} // namespace drumstest
