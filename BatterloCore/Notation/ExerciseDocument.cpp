/*
 * Turns a groove into the web exercise grid and back, and moves that grid to and from JSON. The
 * constructor copies the header fields, lays out an empty grid, fills it through put and ends by
 * running groove() on the result, so a document that cannot be read back is never handed out.
 * groove() is the strict side: it checks meter, tempo, swing and grid shape, then rebuilds notes
 * in the order grid, auxiliary list, probabilities, each stage relying on the one before. The JSON
 * functions check structure and types only, so a freshly decoded document may still be refused by
 * groove().
 */
#include "BatterloCore/Notation/ExerciseDocument.h"

#include "Common/Json.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace batterlo {

namespace json = common::json;

namespace exercisedocument {
namespace {

using Kind = ExerciseFailure::Kind;

[[noreturn]] void fail(Kind kind) { throw ExerciseFailure(kind); }

// Lane order of the grid; reading walks the lanes in this order.
const std::array<QString, 6> kLanes{QStringLiteral("cym"),   QStringLiteral("rack"), QStringLiteral("floor"),
                                    QStringLiteral("snare"), QStringLiteral("kick"), QStringLiteral("stick")};
// Each beat has four slots whatever its subdivision count, which groove() limits to 2 to 4, so the
// highest step index is 3.
constexpr qint64 kSlots = 4;

// Words that name a role, such as "open" or "cross", are not accepted here; noteOf has already
// turned them into a role with "normal" before this test runs.
bool isArticulation(const QString& s) {
    return s == QLatin1String("normal") || s == QLatin1String("accent") || s == QLatin1String("ghost")
           || s == QLatin1String("flam");
}

// Must stay disjoint from the roles that placement gives a lane: a role in both would be written
// to the grid and to nativeAuxiliary, and come back as two notes.
bool isAuxiliary(DrumRole role) {
    return role == DrumRole::percussion || role == DrumRole::tambourine || role == DrumRole::clap
           || role == DrumRole::cowbell;
}

bool isLane(const QString& name) { return std::find(kLanes.begin(), kLanes.end(), name) != kLanes.end(); }

// Both ends are included; NaN and the infinities fail.
bool inRange(double x, double low, double high) { return std::isfinite(x) && x >= low && x <= high; }

// Lane and slot word of a grid note, or none for the percussion family.
struct Placement {
    QString lane;
    QString value;
    bool ownWord; // the value is a fixed word, not the note's articulation
};

// Several roles share a lane: closed hat, open hat, ride and crash all go to "cym", snare and
// cross to "snare". Two of them on the same step therefore compete for one slot, and put reports
// the collision. A new case here needs its inverse in noteOf.
std::optional<Placement> placement(const GrooveNote& note) {
    switch (note.role) {
    case DrumRole::kick: return Placement{QStringLiteral("kick"), note.articulation, false};
    case DrumRole::snare: return Placement{QStringLiteral("snare"), note.articulation, false};
    case DrumRole::rack: return Placement{QStringLiteral("rack"), note.articulation, false};
    case DrumRole::floor: return Placement{QStringLiteral("floor"), note.articulation, false};
    case DrumRole::hatClosed: return Placement{QStringLiteral("cym"), note.articulation, false};
    case DrumRole::cross: return Placement{QStringLiteral("snare"), QStringLiteral("cross"), true};
    case DrumRole::hatOpen: return Placement{QStringLiteral("cym"), QStringLiteral("open"), true};
    case DrumRole::ride: return Placement{QStringLiteral("cym"), QStringLiteral("ride"), true};
    case DrumRole::crash: return Placement{QStringLiteral("cym"), QStringLiteral("crash"), true};
    default: return std::nullopt;
    }
}

// The note a slot word stands for in a lane (the articulation is checked by the caller).
std::pair<DrumRole, QString> noteOf(const QString& lane, const QString& v) {
    const QString normal = QStringLiteral("normal");
    // In this lane three words name an instrument and anything else is taken as a closed hat's
    // articulation: "ride" gives a ride with "normal", "accent" gives an accented closed hat, and
    // a word such as "xyz" gives a closed hat that the caller then refuses.
    if (lane == QLatin1String("cym")) {
        if (v == QLatin1String("open"))
            return {DrumRole::hatOpen, normal};
        if (v == QLatin1String("ride"))
            return {DrumRole::ride, normal};
        if (v == QLatin1String("crash"))
            return {DrumRole::crash, normal};
        return {DrumRole::hatClosed, v};
    }
    if (lane == QLatin1String("snare"))
        return v == QLatin1String("cross") ? std::pair{DrumRole::cross, normal} : std::pair{DrumRole::snare, v};
    if (lane == QLatin1String("rack"))
        return {DrumRole::rack, v};
    if (lane == QLatin1String("floor"))
        return {DrumRole::floor, v};
    // Any other lane name ends up as a kick, so the caller has to filter out unknown lanes and
    // handle "stick" before calling.
    return {DrumRole::kick, v};
}

// Empty slots are written as null instead of being skipped, because a slot's position in the array
// is its step number.
json::Value slotsToJson(const ExerciseDocument::Slots& cells) {
    json::Value out = json::Value::array();
    for (const auto& s : cells)
        out.push_back(s ? json::encode(*s) : json::Value(nullptr));
    return out;
}

// Keeps whatever number of slots the input has; groove() is what insists on four. A null becomes
// an empty slot, anything else must decode as a string.
ExerciseDocument::Slots slotsFromJson(const json::Value& v) {
    if (!v.is_array())
        json::fail("expected an array of slots");
    ExerciseDocument::Slots out;
    out.reserve(v.size());
    for (const auto& s : v) {
        if (s.is_null())
            out.emplace_back(std::nullopt);
        else
            out.emplace_back(json::decode<QString>(s));
    }
    return out;
}

} // namespace
} // namespace exercisedocument

// ---- Failure ----

QString ExerciseFailure::text(Kind kind) {
    switch (kind) {
    case Kind::invalid:
        return QStringLiteral("This exercise has invalid or unsupported meter, timing, or note data.");
    case Kind::collision:
        return QStringLiteral("This pattern contains simultaneous instruments or articulations that the web "
                              "exercise format cannot represent.");
    }
    // Reached only by a value outside the enumerators; the switch has no default.
    return {};
}

// Compares against the generated sentences, so the two must stay different from each other, and
// rewording one means its earlier wording is no longer recognised.
std::optional<ExerciseFailure> ExerciseFailure::fromText(const QString& text) {
    for (Kind kind : {Kind::invalid, Kind::collision})
        if (ExerciseFailure::text(kind) == text)
            return ExerciseFailure(kind);
    return std::nullopt;
}

// ---- JSON ----

ExerciseDocument::Meter ExerciseDocument::Meter::fromJson(const json::Value& v) {
    json::requireObject(v);
    Meter m;
    m.num = json::required<qint64>(v, "num");
    m.den = json::required<qint64>(v, "den");
    m.grouping = json::optional<std::vector<qint64>>(v, "grouping");
    return m;
}

json::Value ExerciseDocument::Meter::toJson() const {
    json::Value v = json::Value::object();
    v["num"] = num;
    v["den"] = den;
    json::putOptional(v, "grouping", grouping);
    return v;
}

ExerciseDocument::Measure ExerciseDocument::Measure::fromJson(const json::Value& v) {
    json::requireObject(v);
    Measure m;
    m.subdivisions = json::required<std::vector<qint64>>(v, "subdivisions");
    const json::Value& data = json::requireKey(v, "data");
    if (!data.is_object())
        json::fail("data: expected an object");
    // Lane names are taken as they come, with no check against kLanes, and beats are not counted;
    // both are left to groove().
    for (const auto& [lane, beats] : data.items()) {
        if (!beats.is_array())
            json::fail("data: expected an array of beats");
        std::vector<Slots> entries;
        entries.reserve(beats.size());
        for (const auto& beat : beats)
            entries.push_back(exercisedocument::slotsFromJson(beat));
        m.data.emplace(QString::fromStdString(lane), std::move(entries));
    }
    return m;
}

json::Value ExerciseDocument::Measure::toJson() const {
    json::Value v = json::Value::object();
    v["subdivisions"] = json::encode(subdivisions);
    json::Value lanes = json::Value::object();
    for (const auto& [lane, beats] : data) {
        json::Value entries = json::Value::array();
        for (const Slots& cells : beats)
            entries.push_back(exercisedocument::slotsToJson(cells));
        lanes[lane.toStdString()] = std::move(entries);
    }
    v["data"] = std::move(lanes);
    return v;
}

ExerciseDocument::Chance ExerciseDocument::Chance::fromJson(const json::Value& v) {
    json::requireObject(v);
    Chance c;
    c.bar = json::required<qint64>(v, "bar");
    c.beat = json::required<qint64>(v, "beat");
    c.step = json::required<qint64>(v, "step");
    c.role = json::required<DrumRole>(v, "role");
    c.value = json::required<double>(v, "value");
    c.noteID = json::required<QUuid>(v, "noteID");
    return c;
}

json::Value ExerciseDocument::Chance::toJson() const {
    json::Value v = json::Value::object();
    v["bar"] = bar;
    v["beat"] = beat;
    v["step"] = step;
    v["role"] = json::encode(role);
    v["value"] = value;
    v["noteID"] = json::encode(noteID);
    return v;
}

// A missing required key fails the decoding, while the optional fields stay unset when absent. Key
// names must match those in toJson, or a saved document would not load again.
ExerciseDocument ExerciseDocument::fromJson(const json::Value& v) {
    json::requireObject(v);
    ExerciseDocument d;
    d.nativeProbability = json::optional<std::vector<Chance>>(v, "nativeProbability");
    d.nativeVariationSeed = json::optional<std::uint64_t>(v, "nativeVariationSeed");
    d.nativeAuxiliary = json::optional<std::vector<GrooveNote>>(v, "nativeAuxiliary");
    d.version = json::required<qint64>(v, "version");
    d.title = json::required<QString>(v, "title");
    d.note = json::optional<QString>(v, "note");
    d.tempo = json::required<double>(v, "tempo");
    d.swing = json::optional<double>(v, "swing");
    d.swingPercent = json::optional<double>(v, "swingPercent");
    d.meter = json::required<Meter>(v, "meter");
    d.measures = json::required<std::vector<Measure>>(v, "measures");
    d.showToms = json::optional<bool>(v, "showToms");
    d.showPercussion = json::optional<bool>(v, "showPercussion");
    d.showSticking = json::optional<bool>(v, "showSticking");
    d.showCount = json::optional<bool>(v, "showCount");
    return d;
}

json::Value ExerciseDocument::toJson() const {
    json::Value v = json::Value::object();
    json::putOptional(v, "nativeProbability", nativeProbability);
    json::putOptional(v, "nativeVariationSeed", nativeVariationSeed);
    json::putOptional(v, "nativeAuxiliary", nativeAuxiliary);
    v["version"] = version;
    v["title"] = json::encode(title);
    json::putOptional(v, "note", note);
    v["tempo"] = tempo;
    json::putOptional(v, "swing", swing);
    json::putOptional(v, "swingPercent", swingPercent);
    v["meter"] = meter.toJson();
    v["measures"] = json::encode(measures);
    json::putOptional(v, "showToms", showToms);
    json::putOptional(v, "showPercussion", showPercussion);
    json::putOptional(v, "showSticking", showSticking);
    json::putOptional(v, "showCount", showCount);
    return v;
}

QByteArray ExerciseDocument::encoded() const { return json::writeBytes(toJson(), {.pretty = true}); }

// ---- Groove → document ----

ExerciseDocument::ExerciseDocument(const Groove& groove) {
    // The grid stores neither a probability nor a note id, so each note with a probability leaves
    // a record here that groove() later matches by bar, beat, step and role.
    std::vector<Chance> chances;
    std::vector<GrooveNote> auxiliary;
    for (const GrooveNote& n : groove.notes) {
        if (n.probability)
            chances.push_back({n.bar, n.beat, n.step, n.role, *n.probability, n.id});
        // Independent of the test above: an auxiliary note with a probability goes into both
        // lists.
        if (exercisedocument::isAuxiliary(n.role))
            auxiliary.push_back(n);
    }
    // An empty list leaves the field unset, so "nothing to carry" has one form and equality does
    // not have to tell an empty list from a missing one.
    if (!chances.empty())
        nativeProbability = std::move(chances);
    if (!auxiliary.empty())
        nativeAuxiliary = std::move(auxiliary);
    nativeVariationSeed = groove.variationSeed;
    version = 1;
    title = groove.title;
    note = groove.note;
    tempo = groove.tempo;
    swing = groove.swing;
    // The same percentage fills both fields, so a reader that knows just one of them still gets
    // the swing.
    swingPercent = groove.swing;
    meter = Meter{groove.beats, groove.denominator, groove.grouping};

    // Has to come before the loop below. The limits keep bars times beats at 192 or less, and the
    // size test guarantees that each bar's slice of the flat subdivision list exists; without it
    // the iterators could run past the end.
    if (groove.bars < 1 || groove.bars > 16 || groove.beats < 1 || groove.beats > 12
        || groove.subdivisions.size() != size_t(groove.bars * groove.beats))
        exercisedocument::fail(Failure::Kind::invalid);
    for (qint64 bar = 0; bar < groove.bars; ++bar) {
        Measure m;
        // Subdivisions are stored flat, bar after bar. With 4 beats, bar 2 starts at index 8 and
        // takes entries 8 to 11.
        const auto first = groove.subdivisions.begin() + bar * groove.beats;
        m.subdivisions.assign(first, first + groove.beats);
        // Every lane gets its full set of empty beats, used or not, so put can index by beat and
        // step without checking the vector sizes.
        for (const QString& lane : exercisedocument::kLanes)
            m.data[lane] = std::vector<Slots>(size_t(groove.beats), Slots(exercisedocument::kSlots));
        measures.push_back(std::move(m));
    }

    for (const GrooveNote& n : groove.notes) {
        const auto p = exercisedocument::placement(n);
        // Notes without a lane are skipped; the percussion family was already collected in the
        // first pass.
        if (!p)
            continue;
        // A slot with a fixed word has no room for an articulation, so an accented ride is refused
        // rather than silently flattened. An articulation equal to the word itself is let through,
        // and reads back as "normal".
        if (p->ownWord && n.articulation != QLatin1String("normal") && n.articulation != p->value)
            exercisedocument::fail(Failure::Kind::collision);
        put(p->value, p->lane, n.bar, n.beat, n.step);
    }
    // Sticking goes through the same put as the notes, so two marks on one step are a collision
    // too, even if both name the same hand.
    if (groove.sticking)
        for (const StickingMark& mark : *groove.sticking)
            put(mark.hand == StickingMark::Hand::left ? QStringLiteral("L") : QStringLiteral("R"),
                QStringLiteral("stick"), mark.bar, mark.beat, mark.step);

    // Display flags set on the groove win; otherwise they follow from its content, for example
    // toms are shown as soon as one rack or floor note exists.
    const auto any = [&](auto pred) { return std::any_of(groove.notes.begin(), groove.notes.end(), pred); };
    showToms = groove.showToms.value_or(
        any([](const GrooveNote& n) { return n.role == DrumRole::rack || n.role == DrumRole::floor; }));
    showPercussion =
        groove.showPercussion.value_or(any([](const GrooveNote& n) { return exercisedocument::isAuxiliary(n.role); }));
    showSticking = groove.showSticking.value_or(groove.sticking && !groove.sticking->empty());
    showCount = groove.showCount.value_or(false);

    // Reading the finished document back is what checks everything the grid does not.
    (void)this->groove();
}

void ExerciseDocument::put(const QString& value, const QString& lane, qint64 bar, qint64 beat, qint64 step) {
    if (bar < 0 || bar >= qint64(measures.size()) || beat < 0 || beat >= meter.num || step < 0
        || step >= exercisedocument::kSlots)
        exercisedocument::fail(Failure::Kind::invalid);
    std::optional<QString>& slot = measures[size_t(bar)].data[lane][size_t(beat)][size_t(step)];
    // An occupied slot is a collision even when the word is the same, so two identical kicks on
    // one step fail instead of merging into one.
    if (slot)
        exercisedocument::fail(Failure::Kind::collision);
    slot = value;
}

// ---- document → groove ----

Groove ExerciseDocument::groove() const {
    // With neither field present the swing is 50, the lowest value accepted below.
    const double swingValue = swingPercent ? *swingPercent : swing ? *swing : 50.0;
    const qint64 num = meter.num;
    bool ok = version == 1 && num >= 1 && num <= 12 && (meter.den == 4 || meter.den == 8)
              && exercisedocument::inRange(tempo, Groove::minimumTempo, Groove::maximumTempo) && exercisedocument::inRange(swingValue, 50, 75)
              && !measures.empty() && measures.size() <= 16;
    // Group sizes must add up to the beats of a bar: for 7 beats, 2+2+3 passes and 3+3 fails with
    // a sum of 6.
    if (ok && meter.grouping) {
        const auto& g = *meter.grouping;
        ok = !g.empty() && qint64(g.size()) <= num
             && std::all_of(g.begin(), g.end(), [num](qint64 x) { return x >= 1 && x <= num; });
        qint64 sum = 0;
        // Adds the sizes only once they are known to lie in 1 to num, with at most num of them.
        // The sum then stays within 144, and huge numbers from a file cannot overflow it.
        for (qint64 x : g)
            sum += ok ? x : 0;
        ok = ok && sum == num;
    }
    if (!ok)
        exercisedocument::fail(Failure::Kind::invalid);

    Groove out;
    out.title = title;
    out.note = note;
    out.tempo = tempo;
    out.swing = swingValue;
    out.bars = qint64(measures.size());
    out.beats = num;
    out.denominator = meter.den;
    out.grouping = meter.grouping;
    out.showToms = showToms;
    out.showPercussion = showPercussion;
    out.showSticking = showSticking;
    out.showCount = showCount;
    out.variationSeed = nativeVariationSeed;
    // Always set, possibly to an empty list, so a groove that had no sticking at all comes back
    // with an empty one.
    out.sticking = std::vector<StickingMark>{};
    // Both lists are only appended to below, so whatever a default Groove holds has to go first.
    out.subdivisions.clear();
    out.notes.clear();

    for (size_t i = 0; i < measures.size(); ++i) {
        const Measure& m = measures[i];
        const qint64 bar = qint64(i);
        // Exactly one entry per beat in each measure keeps the flat list aligned: beat b of bar n
        // lands at n * num + b.
        if (qint64(m.subdivisions.size()) != num
            || !std::all_of(m.subdivisions.begin(), m.subdivisions.end(), [](qint64 s) { return s >= 2 && s <= 4; }))
            exercisedocument::fail(Failure::Kind::invalid);
        // The walk below visits known lanes only, so an unknown name has to be refused here or its
        // content would vanish unnoticed.
        for (const auto& entry : m.data)
            if (!exercisedocument::isLane(entry.first))
                exercisedocument::fail(Failure::Kind::invalid);
        out.subdivisions.insert(out.subdivisions.end(), m.subdivisions.begin(), m.subdivisions.end());
        // Follows kLanes rather than the map, which is sorted by name, so within a bar notes come
        // out cymbals first and kick last. A lane missing from the data counts as empty.
        for (const QString& lane : exercisedocument::kLanes) {
            const auto found = m.data.find(lane);
            if (found == m.data.end())
                continue;
            const std::vector<Slots>& beats = found->second;
            // Shape is checked for the whole lane before the loops index it by beat and step.
            if (qint64(beats.size()) != num
                || !std::all_of(beats.begin(), beats.end(),
                                [](const Slots& s) { return s.size() == size_t(exercisedocument::kSlots); }))
                exercisedocument::fail(Failure::Kind::invalid);
            for (qint64 beat = 0; beat < num; ++beat) {
                for (qint64 step = 0; step < exercisedocument::kSlots; ++step) {
                    const auto& slot = beats[size_t(beat)][size_t(step)];
                    if (!slot)
                        continue;
                    // Handled before noteOf, which would read a hand letter as a kick
                    // articulation. Only capital "R" and "L" are accepted.
                    if (lane == QLatin1String("stick")) {
                        if (*slot == QLatin1String("R"))
                            out.sticking->push_back({bar, beat, step, StickingMark::Hand::right});
                        else if (*slot == QLatin1String("L"))
                            out.sticking->push_back({bar, beat, step, StickingMark::Hand::left});
                        else
                            exercisedocument::fail(Failure::Kind::invalid);
                        continue;
                    }
                    const auto [role, articulation] = exercisedocument::noteOf(lane, *slot);
                    if (!exercisedocument::isArticulation(articulation))
                        exercisedocument::fail(Failure::Kind::invalid);
                    out.notes.push_back(GrooveNote::make(role, bar, beat, step, articulation));
                }
            }
        }
    }

    // Runs after all measures, because the step limit comes from the finished subdivision list.
    if (nativeAuxiliary) {
        for (const GrooveNote& n : *nativeAuxiliary) {
            const bool placed =
                exercisedocument::isAuxiliary(n.role) && n.bar >= 0 && n.bar < out.bars && n.beat >= 0 && n.beat < num;
            const auto flat = placed ? out.flatBeatIndex(n.bar, n.beat) : std::nullopt;
            // A missing index is tested first, so the lookup that follows never dereferences an
            // empty optional. The step has to fit the beat's own subdivisions: in a beat of 3,
            // steps 0 to 2 pass and 3 is refused.
            if (!flat || n.step < 0 || n.step >= out.subdivisions[*flat]
                || !exercisedocument::isArticulation(n.articulation)
                || (n.probability && !exercisedocument::inRange(*n.probability, 0, 1)))
                exercisedocument::fail(Failure::Kind::invalid);
            // The note is kept whole, including its id and any probability.
            out.notes.push_back(n);
        }
    }

    // Comes last so that grid notes and auxiliary notes can both be targets. A record that matches
    // no note makes the document invalid.
    if (nativeProbability) {
        for (const Chance& c : *nativeProbability) {
            if (!exercisedocument::inRange(c.value, 0, 1) || out.notes.empty())
                exercisedocument::fail(Failure::Kind::invalid);
            // The role is part of the match because a kick and a snare may share bar, beat and
            // step.
            const auto target = std::find_if(out.notes.begin(), out.notes.end(), [&c](const GrooveNote& n) {
                return n.bar == c.bar && n.beat == c.beat && n.step == c.step && n.role == c.role;
            });
            if (target == out.notes.end())
                exercisedocument::fail(Failure::Kind::invalid);
            target->probability = c.value + 0.0; // a negative zero is stored as zero
            // Gives the note its original id back, which the grid could not carry.
            target->id = c.noteID;
        }
    }
    return out;
}

Groove ExerciseDocument::read(const QByteArray& bytes) {
    // The limit is inclusive: a file of exactly maximumReadBytes is still parsed.
    if (bytes.size() > maximumReadBytes)
        exercisedocument::fail(Failure::Kind::invalid);
    return fromJson(json::parse(bytes)).groove();
}

} // namespace batterlo
