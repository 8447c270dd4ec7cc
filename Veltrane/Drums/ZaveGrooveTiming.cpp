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
    result.measures.reserve(measures.size());
    for (const auto& m : measures)
        result.measures.push_back({m.id, meter, m.subdivisions});

    // Every edit of a long groove rebuilds its timeline (and playback checks it again): the
    // references and the cell numbers are made once and shared, so an event costs one string.
    static const std::vector<QString> numbers = [] {
        std::vector<QString> n;
        for (int i = 0; i <= 64; ++i)
            n.push_back(QString::number(i));
        return n;
    }();
    const auto number = [](qint64 i) { return i >= 0 && i < qint64(numbers.size()) ? numbers[size_t(i)] : QString::number(i); };

    result.events = extraEvents;
    const qint64 pulseTicks = kTicksPerWholeNote / meter.denominator;
    QString laneKeys[grooveroles::allCases.size()];
    QString references[grooveroles::allCases.size()][articulations::allCases.size()];
    for (size_t r = 0; r < grooveroles::allCases.size(); ++r)
        laneKeys[r] = grooveroles::rawValue(grooveroles::allCases[r]);
    for (const auto& m : measures) {
        for (size_t r = 0; r < grooveroles::allCases.size(); ++r) {
            const QString& laneKey = laneKeys[r];
            const ZaveLaneCells* lane = m.lane(grooveroles::allCases[r]);
            // Concatenated, not arg(): a measure id may itself contain "%1".
            const QString prefix = QStringLiteral("groove.") + m.id + u'.' + laneKey + u'.';
            for (size_t p = 0; p < lane->size(); ++p) {
                const qint64 n = m.subdivisions[p];
                for (qint64 c = 0; c < n; ++c) {
                    const ZaveCell& cell = (*lane)[p][size_t(c)];
                    if (!cell)
                        continue;
                    QString& reference = references[r][size_t(*cell)];
                    if (reference.isEmpty())
                        reference = QStringLiteral("pwa-groove.") + laneKey + u'.' + articulations::rawValue(*cell);
                    const QString& pulse = number(qint64(p));
                    const QString& step = number(c);
                    VTTimelineEvent event;
                    event.id.reserve(prefix.size() + pulse.size() + 1 + step.size());
                    event.id.append(prefix).append(pulse).append(u'.').append(step);
                    event.consumer = VTTimelineConsumer::drums;
                    event.position = {m.id, qint64(p) * pulseTicks + (c * pulseTicks) / n};
                    event.durationTicks = 0;
                    event.contentReference = reference;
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
