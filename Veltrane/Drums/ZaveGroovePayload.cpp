// The groove exchange payload: reading it into a groove, writing a groove (merged into its
// original so that keys this app does not know survive), and making a groove from a timeline.

#include "Veltrane/Drums/DrumBoundary.h"
#include "Veltrane/Drums/ZaveGroove.h"
#include "Veltrane/Drums/ZaveGrooveStyle.h"

#include "Veltrane/Drums/DrumPayloadReading.h"
#include "Common/UuidText.h"

#include <array>

namespace cj = common::json;

namespace {

constexpr qsizetype kPayloadLimit = 33554432; // 32 MiB

using drumpayload::member;
using drumpayload::refuse;

// The first wrapper member that holds an object, else the top object itself.
constexpr std::array<const char*, 4> kWrappers{"grooveModelV10", "batterlo", "exercise", "groove"};

// Returns a key from kWrappers rather than the object, so exportPWA can write the merged groove
// back under the same key that parse reads from. A wrapper name holding something other than an
// object is passed over: with "batterlo": 3 and "groove": {}, the result is "groove". Null means
// the top object is the groove.
const char* wrapperKey(const cj::Value& top) {
    for (const char* key : kWrappers)
        if (const cj::Value* v = member(top, key); v && v->is_object())
            return key;
    return nullptr;
}

// Absent format and kind keys are accepted; only a present key with another value is refused. A
// contract member is refused whatever it holds.
void checkEnvelope(const cj::Value& object) {
    if (const cj::Value* format = member(object, "format")) {
        static const std::array<std::string, 3> accepted{"zto-groove", "zto-groove-v1", "veltrane-groove-v10"};
        if (!format->is_string() ||
            std::find(accepted.begin(), accepted.end(), format->get<std::string>()) == accepted.end())
            refuse("Unknown groove format; original preserved");
    }
    if (const cj::Value* kind = member(object, "kind"); kind && !(kind->is_string() && *kind == "zto-groove"))
        refuse("Unknown groove envelope kind; original preserved");
    if (member(object, "contract"))
        refuse("A kit handoff is not a groove format");
}

cj::Value parseObject(const QByteArray& bytes, const char* notAnObject) {
    // The size is tested before parsing, so an oversized payload costs no parse. It gets the same
    // message as a payload that is not an object.
    if (bytes.size() > kPayloadLimit)
        refuse(notAnObject);
    cj::Value value = cj::parse(bytes); // its error passes through
    if (!value.is_object())
        refuse(notAnObject);
    return value;
}

// The lane must have exactly one array per pulse of the meter, each with four cells, even where
// the subdivision uses fewer. The shape of the whole lane is checked before any cell is read, so a
// shape fault is reported ahead of an unknown articulation.
ZaveLaneCells readLane(const cj::Value& value, ZaveDrumRole role, qint64 pulses) {
    const QString shapeMessage = QStringLiteral("Invalid ") + drumlanes::title(gridLane(role)) + QStringLiteral(" slots");
    if (!value.is_array() || qint64(value.size()) != pulses)
        refuse(shapeMessage);
    for (const auto& pulse : value)
        if (!pulse.is_array() || qint64(pulse.size()) != kZaveCellsPerPulse)
            refuse(shapeMessage);
    ZaveLaneCells lane;
    for (const auto& pulse : value) {
        std::vector<ZaveCell> cells;
        for (const auto& cell : pulse) {
            if (cell.is_null()) {
                cells.push_back(std::nullopt);
                continue;
            }
            // Stays empty for a number, Boolean, array or object, so these are refused with the
            // same message as an unknown name.
            std::optional<ZaveArticulation> a;
            if (cell.is_string())
                a = articulations::fromRawValue(QString::fromStdString(cell.get<std::string>()));
            if (!a)
                refuse("Unknown articulation; original preserved without conversion");
            cells.push_back(a);
        }
        lane.push_back(std::move(cells));
    }
    return lane;
}

} // namespace

// Checks run from the envelope inward and the first fault throws, so a caller gets either a
// complete validated groove or none. The groove and its measures get fresh ids on each call, so
// parsing the same bytes twice gives grooves that differ in their ids.
ZaveGroove ZaveGroove::parse(const QByteArray& bytes, const QUuid& originalAssetID) {
    const cj::Value top = parseObject(bytes, "Expected a groove JSON object");
    const char* wrapper = wrapperKey(top);
    // A reference into top, not a copy, so top has to outlive every use of groove below.
    const cj::Value& groove = wrapper ? top.at(wrapper) : top;

    // Both levels are checked because a wrapped payload may carry its envelope keys outside or
    // inside the wrapper. Without a wrapper both calls see the same object.
    checkEnvelope(top);
    checkEnvelope(groove);

    // An empty optional also differs from 1, so a version that is not a whole number is refused
    // too. A missing version is accepted.
    if (const cj::Value* version = member(groove, "version"); version && integer(version) != 1)
        refuse("Groove version is unavailable; original preserved");

    // Settling the types here lets the string reads near the end go ahead without a check. A
    // teacherNote of the wrong type is refused even when note is present and would be used
    // instead.
    for (const char* key : {"title", "note", "teacherNote"})
        if (const cj::Value* v = member(groove, key); v && !v->is_string())
            refuse(QStringLiteral("Invalid ") + QString::fromUtf8(key) + QStringLiteral("; original preserved"));

    const cj::Value* meterObject = member(groove, "meter");
    const cj::Value* measureList = member(groove, "measures");
    // The code after each of these checks dereferences what was just tested, so it depends on this
    // call throwing rather than returning.
    auto missingMeter = [] { refuse("Missing meter or 1\u201332 measures"); };
    if (!meterObject || !meterObject->is_object() || !measureList || !measureList->is_array())
        missingMeter();
    const auto numerator = integer(member(*meterObject, "num"));
    const auto denominator = integer(member(*meterObject, "den"));
    const cj::Value* groupingList = member(*meterObject, "grouping");
    if (!numerator || !denominator || !groupingList || !groupingList->is_array())
        missingMeter();
    if (measureList->empty() || measureList->size() > 32)
        missingMeter();
    for (const auto& m : *measureList)
        if (!m.is_object())
            missingMeter();

    VTMeter meter{*numerator, *denominator, {}};
    for (const auto& g : *groupingList) {
        const auto size = integer(&g);
        if (!size)
            refuse("Invalid grouping");
        meter.grouping.push_back(*size);
    }
    // Runs before the lookup among supported meters, so a malformed meter is reported with its own
    // error and only a well-formed one can be called unsupported.
    meter.validate();
    if (!ZaveMeterChoice::contains(meter))
        refuse("Meter is not supported; original preserved");

    // A present key is never replaced by its older alias, even when its value is unusable.
    const cj::Value* tempoValue = member(groove, "tempo") ? member(groove, "tempo") : member(groove, "bpm");
    const cj::Value* swingValue =
        member(groove, "swingPercent") ? member(groove, "swingPercent") : member(groove, "swing");
    const auto tempo = number(tempoValue);
    const auto swing = number(swingValue);
    // This tests presence, not value: a tempo of 0 passes here and goes on to result.validate() at
    // the end.
    if (!tempo || !swing)
        refuse("Missing tempo or swing");

    std::vector<ZaveGrooveMeasure> measures;
    for (const auto& object : *measureList) {
        const cj::Value* subdivisions = member(object, "subdivisions");
        const cj::Value* data = member(object, "data");
        if (!subdivisions || !subdivisions->is_array() || !data || !data->is_object())
            refuse("Missing measure data");
        // Only known lanes are read below, so a foreign lane would be lost silently if it were not
        // refused here. A known lane that is missing is no fault.
        for (const auto& [key, value] : data->items())
            if (!grooveroles::fromRawValue(QString::fromStdString(key)))
                refuse("Unknown drum roles; original preserved without conversion");

        // Starting from a blank measure gives every lane empty cells, so a lane absent from the
        // payload is still present in the result. The blank's subdivisions are cleared because the
        // payload's own list replaces them.
        ZaveGrooveMeasure measure = ZaveGrooveMeasure::blank(common::uuids::upper(common::uuids::make()), meter);
        measure.subdivisions.clear();
        // Only the type of each entry is checked here; the list's length is not compared with the
        // meter at this point.
        for (const auto& s : *subdivisions) {
            const auto value = integer(&s);
            if (!value)
                refuse("Invalid subdivisions");
            measure.subdivisions.push_back(*value);
        }
        for (ZaveDrumRole role : grooveroles::allCases) {
            const std::string key = grooveroles::rawValue(role).toStdString();
            if (const cj::Value* lane = member(*data, key.c_str()))
                measure.data[grooveroles::rawValue(role)] = readLane(*lane, role, meter.numerator);
        }
        measures.push_back(std::move(measure));
    }

    ZaveGroove result;
    result.id = common::uuids::make();
    result.originalAssetID = originalAssetID;
    const cj::Value* title = member(groove, "title");
    result.title = title ? QString::fromStdString(title->get<std::string>()) : QStringLiteral("Groove");
    // A present note wins over teacherNote even when it is empty.
    if (const cj::Value* note = member(groove, "note"))
        result.note = QString::fromStdString(note->get<std::string>());
    else if (const cj::Value* teacherNote = member(groove, "teacherNote"))
        result.note = QString::fromStdString(teacherNote->get<std::string>());
    result.tempo = *tempo;
    result.swingPercent = *swing;
    result.meter = meter;
    result.measures = std::move(measures);
    result.validate();
    return result;
}

// Merges the groove into the original instead of building afresh: unknown keys in the outer
// object, the groove, its meter, its measures and their data are carried over, while the known
// ones are overwritten. Without an original the same steps start from an empty object.
QByteArray ZaveGroove::exportPWA(const std::optional<QByteArray>& original) const {
    validate();
    // The payload has room for grid cells only, so exporting with extra events would drop them;
    // the export is refused instead.
    if (!extraEvents.empty())
        refuse("PWA v1 cannot represent this setup's off-grid or additional events. The native setup and original are "
               "unchanged.");

    cj::Value base = cj::Value::object();
    if (original)
        base = parseObject(*original, "Original metadata could not be preserved for export");

    const char* wrapper = wrapperKey(base);
    // A copy, so the edits below reach the output only when target is moved back into base at the
    // end.
    cj::Value target = wrapper ? base.at(wrapper) : base;

    target["format"] = "zto-groove";
    target["version"] = 1;
    target["title"] = title.toStdString();
    target["note"] = note.toStdString();
    // The older names teacherNote and bpm are updated only where the original has them, so they
    // cannot disagree with note and tempo. swing is written every time, alongside swingPercent.
    if (target.contains("teacherNote"))
        target["teacherNote"] = note.toStdString();
    target["tempo"] = tempo;
    target["swing"] = swingPercent;
    target["swingPercent"] = swingPercent;
    if (target.contains("bpm"))
        target["bpm"] = tempo;

    cj::Value meterObject = target.contains("meter") && target["meter"].is_object() ? target["meter"] : cj::Value::object();
    meterObject["num"] = meter.numerator;
    meterObject["den"] = meter.denominator;
    meterObject["grouping"] = cj::encode(meter.grouping);
    target["meter"] = std::move(meterObject);

    // This points into target, so the new list is built in measureList and target's "measures" is
    // replaced only after the loop has finished reading the old one.
    const cj::Value* originalMeasures = member(target, "measures");
    cj::Value measureList = cj::Value::array();
    for (size_t i = 0; i < measures.size(); ++i) {
        const ZaveGrooveMeasure& m = measures[i];
        cj::Value entry = cj::Value::object();
        // Originals are matched by position, not by id. With four original measures and a groove
        // of two, the first two are merged and the others are not written; a measure beyond the
        // original list starts from an empty object.
        if (originalMeasures && originalMeasures->is_array() && i < originalMeasures->size() &&
            (*originalMeasures)[i].is_object())
            entry = (*originalMeasures)[i];
        entry["subdivisions"] = cj::encode(m.subdivisions);
        cj::Value data = entry.contains("data") && entry["data"].is_object() ? entry["data"] : cj::Value::object();
        for (ZaveDrumRole role : grooveroles::allCases) {
            // Every stored cell is written, including those past the subdivision, because readLane
            // asks for four cells in each pulse.
            cj::Value pulses = cj::Value::array();
            if (const ZaveLaneCells* lane = m.lane(role))
                for (const auto& pulse : *lane) {
                    cj::Value cells = cj::Value::array();
                    for (const ZaveCell& c : pulse)
                        cells.push_back(c ? cj::Value(articulations::rawValue(*c).toStdString()) : cj::Value(nullptr));
                    pulses.push_back(std::move(cells));
                }
            data[grooveroles::rawValue(role).toStdString()] = std::move(pulses);
        }
        entry["data"] = std::move(data);
        measureList.push_back(std::move(entry));
    }
    target["measures"] = std::move(measureList);

    if (wrapper)
        base[wrapper] = std::move(target);
    else
        base = std::move(target);
    return cj::writeBytes(base, {.pretty = true});
}

namespace {

// The case whose raw value is `raw`, compared without making a string.
template <class E>
std::optional<E> rawValueIn(QStringView raw) {
    for (const auto& entry : cj::EnumTable<E>::entries)
        if (raw == QLatin1StringView(entry.raw))
            return entry.value;
    return std::nullopt;
}

} // namespace

std::optional<std::pair<ZaveDrumRole, ZaveArticulation>> ZaveGroove::gridHit(const QString& reference) {
    if (reference == QLatin1String("native-editor.drums.kick.hit"))
        return std::pair{ZaveDrumRole::kick, ZaveArticulation::normal};
    if (reference == QLatin1String("native-editor.drums.snare.hit"))
        return std::pair{ZaveDrumRole::snare, ZaveArticulation::normal};
    if (reference == QLatin1String("native-editor.drums.hat.hit"))
        return std::pair{ZaveDrumRole::cym, ZaveArticulation::normal};
    // Read in place: playback asks this of every drum event after each edit.
    QStringView rest = reference;
    if (!rest.startsWith(u"pwa-groove."))
        return std::nullopt;
    // Skips the 11 characters of the prefix. For "pwa-groove.snare.ghost" the rest is
    // "snare.ghost", the dot is at 5, and the halves name the snare lane and the ghost
    // articulation. A second dot makes the reference no grid hit.
    rest = rest.mid(11);
    const qsizetype dot = rest.indexOf(u'.');
    if (dot < 0 || rest.indexOf(u'.', dot + 1) >= 0)
        return std::nullopt;
    const auto lane = rawValueIn<ZaveDrumRole>(rest.left(dot));
    const auto articulation = rawValueIn<ZaveArticulation>(rest.mid(dot + 1));
    if (!lane || !articulation)
        return std::nullopt;
    return std::pair{*lane, *articulation};
}

// Each timeline event ends up either in a grid cell or unchanged in extraEvents, so none is
// dropped. The timeline must have 1 to 32 measures sharing one meter, since a groove has a single
// meter for all of them.
ZaveGroove ZaveGroove::preserving(const VTMusicalTimeline& timeline, double tempo) {
    timeline.validate();
    if (timeline.measures.empty() || timeline.measures.size() > 32)
        refuse("Save this setup before starting a new groove");
    const VTMeter& meter = timeline.measures.front().meter;
    for (const auto& m : timeline.measures)
        if (!(m.meter == meter))
            refuse("Save this setup before starting a new groove");

    ZaveGroove groove;
    groove.id = common::uuids::make();
    groove.title = QStringLiteral("Groove");
    groove.tempo = tempo;
    groove.swingPercent = 50;
    groove.meter = meter;
    for (const auto& m : timeline.measures) {
        // Keeping the timeline's measure id lets the events below find their measure by it. The
        // blank's subdivisions give way to the timeline's, which decide where the cells fall.
        ZaveGrooveMeasure measure = ZaveGrooveMeasure::blank(m.id, meter);
        measure.subdivisions = m.subdivisionsPerPulse;
        groove.measures.push_back(std::move(measure));
    }

    const qint64 pulseTicks = kTicksPerWholeNote / meter.denominator;
    for (const auto& event : timeline.events) {
        const auto hit = gridHit(event.contentReference);
        ZaveGrooveMeasure* measure = nullptr;
        for (auto& m : groove.measures)
            if (m.id == event.position.measureID)
                measure = &m;
        bool placed = false;
        if (hit && event.consumer == VTTimelineConsumer::drums && measure) {
            // The tick counts from the start of its measure. If a pulse had 480 ticks and n were
            // 4, step would be 120: tick 1200 gives pulse 2 and remainder 240, so cell 2, while
            // tick 1250 leaves 290, which is no multiple of 120, and the event stays extra.
            // timeline.validate() has to run first, as these values serve as indexes and divisors.
            const qint64 p = event.position.tick / pulseTicks;
            const qint64 r = event.position.tick % pulseTicks;
            const qint64 n = measure->subdivisions[size_t(p)];
            const qint64 step = pulseTicks / n;
            if (r % step == 0) {
                ZaveCell& cell = measure->data[grooveroles::rawValue(hit->first)][size_t(p)][size_t(r / step)];
                // A cell holds one articulation, so the first event to reach it keeps it. A later
                // one on the same lane and cell goes to extraEvents, even with the same
                // articulation.
                if (!cell) {
                    cell = hit->second;
                    placed = true;
                }
            }
        }
        if (!placed)
            groove.extraEvents.push_back(event);
    }
    groove.validate();
    return groove;
}
