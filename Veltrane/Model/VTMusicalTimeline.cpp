/*
 * Checks musical timelines and converts positions inside measures to absolute ticks. The checks
 * build on each other: a meter is verified before its measure, and the measures before the events
 * placed in them. Tick arithmetic relies on that order, since lengths mean something only for a
 * valid meter. Failures are thrown as VTFidelityError, and no method changes the timeline it is
 * called on.
 */
#include "Veltrane/Model/VTMusicalTimeline.h"

#include "Common/Json.h"

#include <QHash>
#include <QSet>

#include <set>

namespace cj = common::json;

namespace {

using vtfidelity::invalid;

// Stops at the first key seen twice; empty keys count like any other.
template <class T>
bool hasDuplicates(const std::vector<T>& items, auto key) {
    std::set<QString> seen;
    for (const auto& item : items)
        if (!seen.insert(key(item)).second)
            return true;
    return false;
}

} // namespace

// ---- VTMeter ----

void VTMeter::validate() const {
    if (numerator < 1 || numerator > 32)
        invalid("Meter numerator out of representable range");
    if (denominator != 2 && denominator != 4 && denominator != 8 && denominator != 16)
        invalid("Unsupported denominator");
    if (grouping.empty())
        invalid("Invalid grouping");
    for (qint64 g : grouping)
        if (g < 1 || g > 32)
            invalid("Invalid grouping");
    // With at most 32 groups of at most 32 pulses, the sum below cannot exceed 1024, so it cannot
    // overflow.
    if (grouping.size() > 32)
        invalid("Too many groups");
    qint64 sum = 0;
    for (qint64 g : grouping)
        sum += g;
    // A 7-pulse measure may be grouped 2+2+3, but not 2+2+2.
    if (sum != numerator)
        invalid("Grouping must fill the measure");
}

// The allowed denominators divide 3840 exactly: 2, 4, 8 and 16 give 1920, 960, 480 and 240 ticks.
// The zero test prevents a division by zero when the meter has not been validated.
qint64 VTMeter::pulseTicks() const { return denominator == 0 ? 0 : kTicksPerWholeNote / denominator; }

qint64 VTMeter::lengthTicks() const { return numerator * pulseTicks(); }

VTMeter VTMeter::fromJson(const cj::Value& v) { return common::json::decodeFields<VTMeter>(v); }

cj::Value VTMeter::toJson() const { return common::json::encodeFields(*this); }

// ---- VTMusicalPosition ----

VTMusicalPosition VTMusicalPosition::fromJson(const cj::Value& v) { return common::json::decodeFields<VTMusicalPosition>(v); }

cj::Value VTMusicalPosition::toJson() const { return common::json::encodeFields(*this); }

// ---- VTMeasure ----

void VTMeasure::validate() const {
    meter.validate();
    if (id.isEmpty())
        invalid("Missing measure identity");
    if (qint64(subdivisionsPerPulse.size()) != meter.numerator)
        invalid("Missing pulse subdivisions");
    // Each of these divides every allowed pulse length without remainder; the shortest, 240, gives
    // cells of 120, 80 or 60 ticks.
    for (qint64 s : subdivisionsPerPulse)
        if (s != 2 && s != 3 && s != 4)
            invalid("Unverified subdivision");
}

VTWholeMeasure VTMeasure::wholeMeasure() const {
    // Validation comes first because the loops below index subdivisionsPerPulse by pulse and
    // divide by its entries.
    validate();
    std::set<qint64> groupStarts{0};
    qint64 running = 0;
    // The last group is skipped, as its end is the end of the measure and not a new start.
    // Grouping 2+2+3 yields the starts 0, 2 and 4.
    for (size_t i = 0; i + 1 < meter.grouping.size(); ++i) {
        running += meter.grouping[i];
        groupStarts.insert(running);
    }
    const qint64 pulse = meter.pulseTicks();
    VTWholeMeasure grid;
    grid.measureID = id;
    grid.durationTicks = meter.numerator * pulse;
    for (qint64 p = 0; p < meter.numerator; ++p) {
        const qint64 s = subdivisionsPerPulse[size_t(p)];
        const qint64 cell = pulse / s;
        for (qint64 i = 0; i < s; ++i) {
            // Cells follow one another without gaps. In 4/4, pulse 1 split in two gives 960 to
            // 1440 and 1440 to 1920; only the first cell of a pulse can begin a group.
            const qint64 start = pulse * p + cell * i;
            grid.cells.push_back({p, i, start, start + cell, i == 0 && groupStarts.count(p) > 0});
        }
    }
    return grid;
}

VTMeasure VTMeasure::fromJson(const cj::Value& v) { return common::json::decodeFields<VTMeasure>(v); }

cj::Value VTMeasure::toJson() const { return common::json::encodeFields(*this); }

std::optional<VTMeasureCell> VTWholeMeasure::cell(const std::optional<VTMusicalPosition>& position) const {
    if (!position || position->measureID != measureID)
        return std::nullopt;
    // The end tick is exclusive, so a tick on a boundary belongs to the later cell.
    for (const auto& c : cells)
        if (c.startTick <= position->tick && position->tick < c.endTick)
            return c;
    return std::nullopt;
}

// ---- VTTimelineEvent ----

VTTimelineEvent VTTimelineEvent::fromJson(const cj::Value& v) { return common::json::decodeFields<VTTimelineEvent>(v); }

cj::Value VTTimelineEvent::toJson() const { return common::json::encodeFields(*this); }

// ---- VTMusicalTimeline ----

const VTMeasure& VTMusicalTimeline::measure(const QString& id) const {
    for (const auto& m : measures)
        if (m.id == id)
            return m;
    throw VTFidelityError::unknownMeasure(id);
}

void VTMusicalTimeline::validate() const {
    if (measures.empty() || measures.size() > 1024)
        invalid("Invalid measure count");
    for (const auto& m : measures)
        m.validate();
    if (hasDuplicates(measures, [](const VTMeasure& m) { return m.id; }))
        invalid("Duplicate measure identity");
    // The set holds views of the ids, not copies, which works because the events stay unchanged
    // while this function runs.
    QSet<QStringView> eventIDs;
    eventIDs.reserve(qsizetype(events.size()));
    for (const auto& e : events) {
        // An unchanged size after the insert means that the id was already there.
        const qsizetype before = eventIDs.size();
        eventIDs.insert(e.id);
        if (eventIDs.size() == before)
            invalid("Duplicate event identity");
    }
    // Where each measure starts and how long it is: one look-up per event, not a walk.
    struct Span {
        qint64 start;
        qint64 length;
    };
    // Keyed by views into the measures. Ids are known to be unique by now, so no entry overwrites
    // another.
    QHash<QStringView, Span> spans;
    spans.reserve(qsizetype(measures.size()));
    qint64 total = 0;
    for (const auto& m : measures) {
        spans.insert(m.id, {total, m.meter.lengthTicks()});
        total += m.meter.lengthTicks();
    }
    for (const auto& e : events) {
        if (e.id.isEmpty() || e.contentReference.isEmpty())
            invalid("Missing event provenance");
        const auto span = spans.constFind(e.position.measureID);
        if (span == spans.constEnd())
            throw VTFidelityError::unknownMeasure(e.position.measureID);
        if (e.position.tick < 0 || e.position.tick >= span->length)
            invalid("Position outside measure");
        const qint64 start = span->start + e.position.tick;
        // Comparing with the remaining ticks avoids adding a possibly huge duration to start. In
        // two 4/4 measures, 7680 ticks in all, an event at tick 960 of the second starts at 4800
        // and may last up to 2880, crossing barlines if need be.
        if (e.durationTicks < 0 || e.durationTicks > total - start)
            invalid("Event beyond timeline");
    }
}

void VTMusicalTimeline::validate(const VTMusicalPosition& position) const {
    const VTMeasure& m = measure(position.measureID);
    m.validate();
    if (position.tick < 0 || position.tick >= m.meter.lengthTicks())
        invalid("Position outside measure");
}

// Adds the lengths of the measures in front, validating each on the way. After two 4/4 measures,
// tick 480 of the third is 7680 + 480 = 8160. Measures behind the position are not checked.
qint64 VTMusicalTimeline::absoluteTick(const VTMusicalPosition& position) const {
    validate(position);
    qint64 sum = 0;
    for (const auto& m : measures) {
        if (m.id == position.measureID)
            return sum + position.tick;
        m.validate();
        sum += m.meter.lengthTicks();
    }
    // validate(position) has already found the measure, so the loop returns before this point.
    throw VTFidelityError::unknownMeasure(position.measureID);
}

qint64 VTMusicalTimeline::durationTicks() const {
    qint64 sum = 0;
    for (const auto& m : measures)
        sum += m.meter.lengthTicks();
    return sum;
}

VTMusicalTimeline VTMusicalTimeline::replacingEditingGrid(const VTMeasure& replacement) const {
    const VTMeasure& current = measure(replacement.id);
    // The meter must stay the same so that measure lengths, and with them the event positions,
    // remain valid; only the subdivisions can differ.
    if (!(current.meter == replacement.meter))
        invalid("Meter change needs explicit lossless migration");
    VTMusicalTimeline next = *this;
    for (auto& m : next.measures)
        if (m.id == replacement.id)
            m = replacement;
    // The copy is checked as a whole, so a caller gets either a valid timeline or an exception.
    next.validate();
    return next;
}

VTMusicalTimeline VTMusicalTimeline::fromJson(const cj::Value& v) { return common::json::decodeFields<VTMusicalTimeline>(v); }

cj::Value VTMusicalTimeline::toJson() const { return common::json::encodeFields(*this); }

// ---- VTMeasureLoop ----

VTTickRange VTMeasureLoop::tickRange(const VTMusicalTimeline& timeline) const {
    timeline.validate();
    const qint64 lower = timeline.absoluteTick({firstMeasureID, 0});
    const VTMeasure& last = timeline.measure(lastMeasureID);
    // The last measure belongs to the loop, so the upper end is where that measure stops. Looping
    // the second to third measure of a 4/4 timeline gives 3840 to 11520.
    const qint64 upper = timeline.absoluteTick({lastMeasureID, 0}) + last.meter.lengthTicks();
    // Equality is refused too: naming the second measure first and the first one last gives 3840
    // for both ends.
    if (!(lower < upper))
        invalid("Reversed loop");
    return {lower, upper};
}

VTMeasureLoop VTMeasureLoop::fromJson(const cj::Value& v) { return common::json::decodeFields<VTMeasureLoop>(v); }

cj::Value VTMeasureLoop::toJson() const { return common::json::encodeFields(*this); }
