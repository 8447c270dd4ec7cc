// Groove → timeline events and swung play positions. Swing never enters the timeline:
// events sit on the straight grid and the engine asks scheduledTick for where they sound.

#include "Veltrane/Drums/ZaveGroove.h"

#include <algorithm>

namespace {

const ZaveGrooveMeasure* findMeasure(const ZaveGroove& groove, const QString& id) {
    for (const auto& m : groove.measures)
        if (m.id == id)
            return &m;
    return nullptr;
}

} // namespace

VTMusicalTimeline ZaveGroove::timeline() const {
    validate();
    VTMusicalTimeline result;
    for (const auto& m : measures)
        result.measures.push_back({m.id, meter, m.subdivisions});

    result.events = extraEvents;
    const qint64 pulseTicks = kTicksPerWholeNote / meter.denominator;
    for (const auto& m : measures) {
        for (ZaveDrumRole role : grooveroles::allCases) {
            const ZaveLaneCells* lane = m.lane(role);
            const QString laneKey = grooveroles::rawValue(role);
            for (size_t p = 0; p < lane->size(); ++p) {
                const qint64 n = m.subdivisions[p];
                for (qint64 c = 0; c < n; ++c) {
                    const ZaveCell& cell = (*lane)[p][size_t(c)];
                    if (!cell)
                        continue;
                    VTTimelineEvent event;
                    // Concatenated, not arg(): a measure id may itself contain "%1".
                    event.id = QStringLiteral("groove.") + m.id + u'.' + laneKey + u'.' + QString::number(p) + u'.' +
                               QString::number(c);
                    event.consumer = VTTimelineConsumer::drums;
                    event.position = {m.id, qint64(p) * pulseTicks + (c * pulseTicks) / n};
                    event.durationTicks = 0;
                    event.contentReference = QStringLiteral("pwa-groove.") + laneKey + u'.' + articulations::rawValue(*cell);
                    result.events.push_back(std::move(event));
                }
            }
        }
    }
    result.validate();
    return result;
}

std::vector<double> ZaveGroove::fractions(const ZaveGrooveMeasure& measure, qint64 pulse) const {
    const double s = swingPercent / 100.0;
    const qint64 n = pulse >= 0 && pulse < qint64(measure.subdivisions.size()) ? measure.subdivisions[size_t(pulse)] : 4;
    if (n == 2)
        return {0, s};
    if (n == 3)
        return {0, 1.0 / 3.0, 2.0 / 3.0};
    // A note on the second or fourth sixteenth (cross-stick aside) asks for sixteenth swing.
    bool sixteenths = false;
    for (ZaveDrumRole role : {ZaveDrumRole::cym, ZaveDrumRole::rack, ZaveDrumRole::floor, ZaveDrumRole::snare,
                              ZaveDrumRole::kick})
        if (measure.cell(role, pulse, 1) || measure.cell(role, pulse, 3))
            sixteenths = true;
    if (sixteenths) {
        const double f = ((swingPercent - 50) * 2.0 / 3.0 + 50) / 200.0;
        return {0, f, 0.5, 0.5 + f};
    }
    return {0, s / 2, s, s + (1 - s) / 2};
}

double ZaveGroove::scheduledTick(const VTTimelineEvent& event, const VTMusicalTimeline& timeline) const {
    const qint64 absolute = timeline.absoluteTick(event.position);
    if (!event.id.startsWith(QStringLiteral("groove.")))
        return double(absolute);
    const ZaveGrooveMeasure* measure = findMeasure(*this, event.position.measureID);
    if (!measure || meter.denominator <= 0)
        return double(absolute);
    const qint64 pulseTicks = kTicksPerWholeNote / meter.denominator;
    if (pulseTicks <= 0)
        return double(absolute);
    const qint64 t = event.position.tick;
    const qint64 p = t / pulseTicks;
    const qint64 r = t % pulseTicks;
    // The timeline passed in may not be this groove's own; an event outside the groove's grid
    // then plays unswung instead of indexing past the measure.
    if (p >= qint64(measure->subdivisions.size()))
        return double(absolute);
    const qint64 n = measure->subdivisions[size_t(p)];
    const qint64 c = (r * n) / pulseTicks;
    const std::vector<double> positions = fractions(*measure, p);
    if (c < 0 || c >= qint64(positions.size()))
        return double(absolute);
    const qint64 pulseStart = absolute - t + p * pulseTicks;
    return double(pulseStart) + double(pulseTicks) * positions[size_t(c)];
}
