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

// A pulse or cell number as event ids spell it, made once for the small ones.
QString cellNumber(qint64 i) {
    static const std::vector<QString> numbers = [] {
        std::vector<QString> n;
        for (int i = 0; i <= 64; ++i)
            n.push_back(QString::number(i));
        return n;
    }();
    return i >= 0 && i < qint64(numbers.size()) ? numbers[size_t(i)] : QString::number(i);
}

// Consumes `piece` from the front of `rest` when it starts there.
bool take(QStringView& rest, QStringView piece) {
    if (!rest.startsWith(piece))
        return false;
    rest = rest.mid(piece.size());
    return true;
}

// Positions of one pulse's cells as fractions of the pulse into `out`; returns how many.
int fractionsOf(double swingPercent, const ZaveGrooveMeasure& measure, qint64 pulse, std::array<double, 4>& out) {
    const double s = swingPercent / 100.0;
    const qint64 n = pulse >= 0 && pulse < qint64(measure.subdivisions.size()) ? measure.subdivisions[size_t(pulse)] : 4;
    if (n == 2) {
        out = {0, s, 0, 0};
        return 2;
    }
    if (n == 3) {
        out = {0, 1.0 / 3.0, 2.0 / 3.0, 0};
        return 3;
    }
    // A note on the second or fourth sixteenth (cross-stick aside) asks for sixteenth swing.
    bool sixteenths = false;
    for (ZaveDrumRole role : {ZaveDrumRole::cym, ZaveDrumRole::rack, ZaveDrumRole::floor, ZaveDrumRole::snare,
                              ZaveDrumRole::kick})
        if (measure.cell(role, pulse, 1) || measure.cell(role, pulse, 3))
            sixteenths = true;
    if (sixteenths) {
        const double f = ((swingPercent - 50) * 2.0 / 3.0 + 50) / 200.0;
        out = {0, f, 0.5, 0.5 + f};
    } else {
        out = {0, s / 2, s, s + (1 - s) / 2};
    }
    return 4;
}

// Where a grid event of `measure` sounds: its pulse's start plus the swung fraction of its
// cell. `absolute` is the event's straight tick and `tick` its place in the measure;
// `positions` gives the pulse's fractions (and how many) for a pulse number.
template <typename Positions>
double swungTick(const ZaveGrooveMeasure* measure, const VTMeter& meter, qint64 absolute, qint64 tick,
                 Positions&& positions) {
    if (!measure || meter.denominator <= 0)
        return double(absolute);
    const qint64 pulseTicks = kTicksPerWholeNote / meter.denominator;
    if (pulseTicks <= 0)
        return double(absolute);
    const qint64 p = tick / pulseTicks;
    const qint64 r = tick % pulseTicks;
    // The timeline passed in may not be this groove's own; an event outside the groove's grid
    // then plays unswung instead of indexing past the measure.
    if (p >= qint64(measure->subdivisions.size()))
        return double(absolute);
    const qint64 n = measure->subdivisions[size_t(p)];
    const qint64 c = (r * n) / pulseTicks;
    const std::pair<int, std::array<double, 4>>& known = positions(p);
    if (c < 0 || c >= qint64(known.first))
        return double(absolute);
    const qint64 pulseStart = absolute - tick + p * pulseTicks;
    return double(pulseStart) + double(pulseTicks) * known.second[size_t(c)];
}

// Calls visit(measure, lane index, pulse, cell, articulation) for every hit in a cell in use,
// in the timeline's order: measure, lane, pulse, cell. Stops when visit returns false.
template <typename Visit>
bool eachHit(const ZaveGroove& groove, Visit&& visit) {
    for (const auto& m : groove.measures) {
        for (size_t r = 0; r < grooveroles::allCases.size(); ++r) {
            const ZaveLaneCells* lane = m.lane(grooveroles::allCases[r]);
            for (size_t p = 0; p < lane->size(); ++p) {
                const qint64 n = m.subdivisions[p];
                for (qint64 c = 0; c < n; ++c)
                    if (const ZaveCell& cell = (*lane)[p][size_t(c)]; cell && !visit(m, r, qint64(p), c, *cell))
                        return false;
            }
        }
    }
    return true;
}

// Each lane's raw value, by position in grooveroles::allCases.
std::array<QString, grooveroles::allCases.size()> laneKeys() {
    std::array<QString, grooveroles::allCases.size()> keys;
    for (size_t r = 0; r < keys.size(); ++r)
        keys[r] = grooveroles::rawValue(grooveroles::allCases[r]);
    return keys;
}

bool isGridEvent(const VTTimelineEvent& event) { return event.id.startsWith(QStringLiteral("groove.")); }

} // namespace

VTMusicalTimeline ZaveGroove::timeline() const {
    validate();
    VTMusicalTimeline result;
    result.measures.reserve(measures.size());
    for (const auto& m : measures)
        result.measures.push_back({m.id, meter, m.subdivisions});

    // Every edit of a long groove rebuilds its timeline: the references and the cell numbers
    // are made once and shared, so an event costs one string.
    size_t hits = 0;
    eachHit(*this, [&](const ZaveGrooveMeasure&, size_t, qint64, qint64, ZaveArticulation) {
        ++hits;
        return true;
    });
    result.events.reserve(extraEvents.size() + hits);
    result.events = extraEvents;
    const qint64 pulseTicks = kTicksPerWholeNote / meter.denominator;
    const auto lanes = laneKeys();
    QString references[grooveroles::allCases.size()][articulations::allCases.size()];
    const ZaveGrooveMeasure* measure = nullptr;
    size_t prefixLane = 0;
    QString prefix;
    eachHit(*this, [&](const ZaveGrooveMeasure& m, size_t r, qint64 p, qint64 c, ZaveArticulation articulation) {
        // Concatenated, not arg(): a measure id may itself contain "%1".
        if (measure != &m || prefixLane != r) {
            measure = &m;
            prefixLane = r;
            prefix = QStringLiteral("groove.") + m.id + u'.' + lanes[r] + u'.';
        }
        QString& reference = references[r][size_t(articulation)];
        if (reference.isEmpty())
            reference = QStringLiteral("pwa-groove.") + lanes[r] + u'.' + articulations::rawValue(articulation);
        const QString pulse = cellNumber(p);
        const QString step = cellNumber(c);
        const qint64 n = m.subdivisions[size_t(p)];
        VTTimelineEvent event;
        event.id.reserve(prefix.size() + pulse.size() + 1 + step.size());
        event.id.append(prefix).append(pulse).append(u'.').append(step);
        event.consumer = VTTimelineConsumer::drums;
        event.position = {m.id, p * pulseTicks + (c * pulseTicks) / n};
        event.durationTicks = 0;
        event.contentReference = reference;
        result.events.push_back(std::move(event));
        return true;
    });
    result.validate();
    return result;
}

std::vector<double> ZaveGroove::fractions(const ZaveGrooveMeasure& measure, qint64 pulse) const {
    std::array<double, 4> out;
    const int count = fractionsOf(swingPercent, measure, pulse, out);
    return {out.begin(), out.begin() + count};
}

double ZaveGroove::scheduledTick(const VTTimelineEvent& event, const VTMusicalTimeline& timeline) const {
    const qint64 absolute = timeline.absoluteTick(event.position);
    if (!isGridEvent(event))
        return double(absolute);
    const ZaveGrooveMeasure* measure = findMeasure(*this, event.position.measureID);
    std::pair<int, std::array<double, 4>> known;
    return swungTick(measure, meter, absolute, event.position.tick, [&](qint64 p) -> const auto& {
        known.first = measure ? fractionsOf(swingPercent, *measure, p, known.second) : 0;
        return known;
    });
}

ZaveGroove::TickPlacer::TickPlacer(const ZaveGroove& groove, const VTMusicalTimeline& timeline)
    : m_groove(groove), m_timeline(timeline) {
    m_places.reserve(qsizetype(timeline.measures.size()));
    qint64 start = 0;
    for (const VTMeasure& m : timeline.measures) {
        Place place;
        place.start = start;
        place.length = m.meter.lengthTicks();
        place.measure = findMeasure(groove, m.id);
        if (place.measure)
            place.pulses.resize(place.measure->subdivisions.size());
        m_places.insert(m.id, std::move(place));
        start += m.meter.lengthTicks();
    }
}

double ZaveGroove::TickPlacer::operator()(const VTTimelineEvent& event) {
    const VTMusicalPosition& position = event.position;
    const auto found = m_places.find(position.measureID);
    // A place the timeline does not hold fails as the one-by-one look-up does.
    if (found == m_places.end() || position.tick < 0 || position.tick >= found->length)
        return m_groove.scheduledTick(event, m_timeline);
    Place& place = *found;
    const qint64 absolute = place.start + position.tick;
    if (!isGridEvent(event))
        return double(absolute);
    return swungTick(place.measure, m_groove.meter, absolute, position.tick, [&](qint64 p) -> const auto& {
        auto& known = place.pulses[size_t(p)];
        if (known.first == 0)
            known.first = fractionsOf(m_groove.swingPercent, *place.measure, p, known.second);
        return known;
    });
}

bool ZaveGroove::makesTimeline(const VTMusicalTimeline& timeline) const {
    validate();
    if (timeline.measures.size() != measures.size())
        return false;
    for (size_t i = 0; i < measures.size(); ++i) {
        const VTMeasure& theirs = timeline.measures[i];
        if (theirs.id != measures[i].id || !(theirs.meter == meter) || theirs.subdivisionsPerPulse != measures[i].subdivisions)
            return false;
    }
    const auto& events = timeline.events;
    if (events.size() < extraEvents.size() || !std::equal(extraEvents.begin(), extraEvents.end(), events.begin()))
        return false;

    // The grid's events in the order timeline() makes them, each read against the next one given.
    size_t next = extraEvents.size();
    const qint64 pulseTicks = kTicksPerWholeNote / meter.denominator;
    const auto lanes = laneKeys();
    QString articulationKeys[articulations::allCases.size()];
    for (ZaveArticulation a : articulations::allCases)
        articulationKeys[size_t(a)] = articulations::rawValue(a);
    const bool agrees = eachHit(*this, [&](const ZaveGrooveMeasure& m, size_t r, qint64 p, qint64 c, ZaveArticulation articulation) {
        if (next >= events.size())
            return false;
        const VTTimelineEvent& event = events[next++];
        const qint64 n = m.subdivisions[size_t(p)];
        if (event.consumer != VTTimelineConsumer::drums || event.durationTicks != 0 || event.position.measureID != m.id ||
            event.position.tick != p * pulseTicks + (c * pulseTicks) / n)
            return false;
        QStringView reference = event.contentReference;
        if (!take(reference, u"pwa-groove.") || !take(reference, lanes[r]) || !take(reference, u".") ||
            reference != articulationKeys[size_t(articulation)])
            return false;
        QStringView id = event.id;
        return take(id, u"groove.") && take(id, m.id) && take(id, u".") && take(id, lanes[r]) && take(id, u".") &&
               take(id, cellNumber(p)) && take(id, u".") && id == cellNumber(c);
    });
    if (!agrees)
        return false;
    return next == events.size();
}
