// Groove → the drum library's groove, from which drum notation is drawn.

#include "BatterloCore/Groove.h"
#include "Veltrane/Drums/DrumBoundary.h"
#include "Veltrane/Drums/ZaveGroove.h"

#include "Common/UuidText.h"

namespace {

// Deterministic ids, so the same groove always draws the same notes.
QUuid noteID(qint64 measure, qint64 lane, qint64 pulse, qint64 cell) {
    // Each lane gets a block of 512 numbers and each measure one of 4096, so ids stay distinct up
    // to 128 pulses a lane. Measure 1, snare (index 3), pulse 2, cell 1 gives 4096 + 1536 + 1 + 8
    // + 1 = 5642, so the id ends in 00000000160a.
    const qint64 number = measure * 4096 + lane * 512 + 1 + pulse * 4 + cell;
    const QString text = QStringLiteral("00000000-0000-4000-8000-%1").arg(quint64(number), 12, 16, QLatin1Char('0'));
    return *common::uuids::parse(text);
}

} // namespace

batterlo::Groove ZaveGroove::staffGroove() const {
    batterlo::Groove g;
    g.title = title;
    g.tempo = tempo;
    g.swing = swingPercent;
    g.bars = qint64(measures.size());
    g.beats = meter.numerator;
    g.denominator = meter.denominator;
    g.grouping = meter.grouping;
    g.showCount = true;
    g.subdivisions.clear();
    // The library's groove holds one flat list, so the measures' per-pulse counts are joined in
    // measure order.
    for (const auto& m : measures)
        g.subdivisions.insert(g.subdivisions.end(), m.subdivisions.begin(), m.subdivisions.end());

    g.notes.clear();
    for (size_t mi = 0; mi < measures.size(); ++mi) {
        const ZaveGrooveMeasure& m = measures[mi];
        for (ZaveDrumRole lane : grooveroles::allCases) {
            const ZaveLaneCells* cells = m.lane(lane);
            if (!cells)
                continue;
            for (size_t p = 0; p < cells->size(); ++p) {
                const auto& pulse = (*cells)[p];
                // Four cells are stored even when fewer are in use. With a subdivision of 2, cells
                // 2 and 3 are skipped whatever they hold, and a pulse without a subdivision draws
                // nothing.
                const qint64 inUse = p < m.subdivisions.size() ? m.subdivisions[p] : 0;
                const qint64 count = std::min<qint64>(qint64(pulse.size()), inUse);
                for (qint64 c = 0; c < count; ++c) {
                    const ZaveCell& a = pulse[size_t(c)];
                    if (!a)
                        continue;
                    // A hit for which notationRole names no role is left out of the notes.
                    const auto role = notationRole(lane, *a);
                    if (!role)
                        continue;
                    // Both accented cymbal articulations are written as a plain accent;
                    // notationRole above has already been given the full articulation.
                    QString articulation = articulations::rawValue(*a);
                    if (*a == ZaveArticulation::accentRide || *a == ZaveArticulation::accentCrash)
                        articulation = QStringLiteral("accent");
                    g.notes.push_back({noteID(qint64(mi), grooveroles::index(lane), qint64(p), c), *role, qint64(mi),
                                       qint64(p), c, articulation, std::nullopt});
                }
            }
        }
    }
    return g;
}
