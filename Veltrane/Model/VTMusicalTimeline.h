/*
 * Describes music as an ordered list of measures plus events that refer to a measure by id and a
 * tick inside it. Absolute time is not stored but computed by adding up the measures in front.
 * VTMeasure::wholeMeasure() expands one measure into a grid of cells, and VTMeasureLoop turns two
 * measure ids into an absolute tick range. The structs can hold invalid values until a check is
 * made, and decoding from JSON does not call validate() here.
 */
#pragma once

// The musical timeline: measures with their own meters and editing grids, and the events
// placed inside them. Time is counted in integer ticks, 3840 to a whole note.
// All types are plain values; checks are explicit validate() calls that throw VTFidelityError.

#include "Common/JsonFwd.h"
#include "Veltrane/Model/VTFidelityError.h"

#include <QString>

#include <optional>
#include <vector>

// Divides evenly by each allowed denominator and then by each allowed subdivision, which keeps all
// grid ticks whole numbers.
inline constexpr qint64 kTicksPerWholeNote = 3840;
inline constexpr qint64 kTicksPerQuarterNote = 960;

struct VTMeter {
    qint64 numerator = 4;
    qint64 denominator = 4;
    // Pulses per group, in order; they must add up to the numerator. It starts empty, so a
    // default-constructed meter does not pass validate() until a grouping is set.
    std::vector<qint64> grouping;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("numerator", &VTMeter::numerator),
                          field("denominator", &VTMeter::denominator),
                          field("grouping", &VTMeter::grouping)};
    }
    bool operator==(const VTMeter& other) const { return common::json::equalFields(*this, other); }

    void validate() const;
    // numerator × (3840 / denominator); only meaningful once validated.
    qint64 lengthTicks() const;
    // Ticks of one denominator note, 480 in 7/8; 0 if the denominator is 0.
    qint64 pulseTicks() const;

    static VTMeter fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

// One step of the editing grid. Ticks count from the start of the measure, the end is exclusive,
// and both indexes start at 0.
struct VTMeasureCell {
    qint64 pulse = 0;
    qint64 subdivision = 0;
    qint64 startTick = 0;
    qint64 endTick = 0;
    // True for the first cell of a pulse that opens a group of the meter.
    bool beginsGroup = false;

    bool operator==(const VTMeasureCell&) const = default;
};

// A place relative to its measure, so it keeps its meaning when measures in front change length.
// The tick must be at least 0 and below the measure's length.
struct VTMusicalPosition {
    QString measureID;
    qint64 tick = 0;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("measureID", &VTMusicalPosition::measureID),
                          field("tick", &VTMusicalPosition::tick)};
    }
    bool operator==(const VTMusicalPosition& other) const { return common::json::equalFields(*this, other); }

    static VTMusicalPosition fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

// The grid computed by VTMeasure::wholeMeasure(), with cells in time order covering the measure
// from 0 to durationTicks. It is a snapshot and does not follow later edits of the measure.
struct VTWholeMeasure {
    QString measureID;
    qint64 durationTicks = 0;
    std::vector<VTMeasureCell> cells;

    // The first cell that contains the position, or none (absent position, other measure,
    // tick outside the measure).
    std::optional<VTMeasureCell> cell(const std::optional<VTMusicalPosition>& position) const;
};

struct VTMeasure {
    QString id;
    VTMeter meter;
    // One entry per pulse, each 2, 3 or 4, so pulses in the same measure may be split differently.
    // A 4/4 measure with 2, 2, 3, 4 has 11 cells.
    std::vector<qint64> subdivisionsPerPulse;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("id", &VTMeasure::id),
                          field("meter", &VTMeasure::meter),
                          field("subdivisionsPerPulse", &VTMeasure::subdivisionsPerPulse)};
    }
    bool operator==(const VTMeasure& other) const { return common::json::equalFields(*this, other); }

    void validate() const;
    // Validates first, and so throws for a measure that is not well formed.
    VTWholeMeasure wholeMeasure() const;

    static VTMeasure fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

enum class VTTimelineConsumer { drums, click, gate, progression, strum, visuals };

template <>
struct common::json::EnumTable<VTTimelineConsumer> {
    // The strings are the JSON form, so they must stay stable for stored timelines to be read.
    static constexpr EnumEntry<VTTimelineConsumer> entries[] = {
        {VTTimelineConsumer::drums, "drums"},           {VTTimelineConsumer::click, "click"},
        {VTTimelineConsumer::gate, "gate"},             {VTTimelineConsumer::progression, "progression"},
        {VTTimelineConsumer::strum, "strum"},           {VTTimelineConsumer::visuals, "visuals"},
    };
};

struct VTTimelineEvent {
    QString id;
    VTTimelineConsumer consumer = VTTimelineConsumer::drums;
    VTMusicalPosition position;
    // Zero is allowed. The event may run past its own measure but not past the end of the
    // timeline.
    qint64 durationTicks = 0;
    // Must not be empty; whether it refers to something that exists is not checked here.
    QString contentReference;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("id", &VTTimelineEvent::id),
                          field("consumer", &VTTimelineEvent::consumer),
                          field("position", &VTTimelineEvent::position),
                          field("durationTicks", &VTTimelineEvent::durationTicks),
                          field("contentReference", &VTTimelineEvent::contentReference)};
    }
    bool operator==(const VTTimelineEvent& other) const { return common::json::equalFields(*this, other); }

    static VTTimelineEvent fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

// A range in absolute ticks from the start of the timeline.
struct VTTickRange {
    qint64 lower = 0;
    qint64 upper = 0; // exclusive
    bool operator==(const VTTickRange&) const = default;
};

struct VTMusicalTimeline {
    // The order defines time: each measure starts where the one in front ends. A valid timeline
    // has 1 to 1024 measures with unique ids.
    std::vector<VTMeasure> measures;
    // Need not be sorted by time; ids must be unique and non-empty.
    std::vector<VTTimelineEvent> events;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("measures", &VTMusicalTimeline::measures),
                          field("events", &VTMusicalTimeline::events)};
    }
    bool operator==(const VTMusicalTimeline& other) const { return common::json::equalFields(*this, other); }

    // The first measure with this id; throws unknownMeasure.
    const VTMeasure& measure(const QString& id) const;
    // Checks measures and events together and throws at the first broken rule.
    void validate() const;
    // The position check: the measure exists, is valid, and holds the tick.
    void validate(const VTMusicalPosition& position) const;
    // Throws if the position is invalid or a measure in front of it is.
    qint64 absoluteTick(const VTMusicalPosition& position) const;
    // Sum of the measures' lengths; callers use it only on a validated timeline.
    qint64 durationTicks() const;
    // Returns a validated copy in which the measure with the same id is replaced; this timeline
    // stays as it is. The id must exist and the meter must be equal.
    VTMusicalTimeline replacingEditingGrid(const VTMeasure& measure) const;

    static VTMusicalTimeline fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

// A loop over whole measures, named by id with both ends included; the same id twice loops a
// single measure.
struct VTMeasureLoop {
    QString firstMeasureID;
    QString lastMeasureID;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("firstMeasureID", &VTMeasureLoop::firstMeasureID),
                          field("lastMeasureID", &VTMeasureLoop::lastMeasureID)};
    }
    bool operator==(const VTMeasureLoop& other) const { return common::json::equalFields(*this, other); }

    // Validates the whole timeline first, then throws if an id is unknown or the last measure
    // comes before the first.
    VTTickRange tickRange(const VTMusicalTimeline& timeline) const;

    static VTMeasureLoop fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};
