#pragma once

#include "BatterloCore/Groove.h"

#include <initializer_list>
#include <tuple>

namespace fixtures {

struct Hit {
    batterlo::DrumRole role;
    qint64 bar, beat, step;
    const char* articulation = "normal";
};

// A groove of `bars` bars of beats/denominator, every beat subdivided as given (repeated
// per bar when one bar's worth is given), holding exactly these notes.
inline batterlo::Groove groove(qint64 beats, qint64 denominator, std::vector<qint64> subdivisions,
                               std::initializer_list<Hit> hits, qint64 bars = 1) {
    batterlo::Groove g;
    g.bars = bars;
    g.beats = beats;
    g.denominator = denominator;
    if (qint64(subdivisions.size()) == beats && bars > 1) {
        std::vector<qint64> all;
        for (qint64 b = 0; b < bars; ++b)
            all.insert(all.end(), subdivisions.begin(), subdivisions.end());
        subdivisions = all;
    }
    g.subdivisions = subdivisions;
    g.notes.clear();
    for (const Hit& h : hits)
        g.notes.push_back(batterlo::GrooveNote::make(h.role, h.bar, h.beat, h.step, QString::fromUtf8(h.articulation)));
    return g;
}

} // namespace fixtures
