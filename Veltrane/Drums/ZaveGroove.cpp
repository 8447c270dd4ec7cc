/*
 * Holds the groove's measure grid, its text view, its JSON coding and its rules. A measure maps
 * each lane name to pulses, and each pulse to a fixed number of cells, of which the subdivision
 * says how many are in use. Lanes can be coded through a JSON value or straight through a text
 * stream, and both routes must keep the same form. Decoding a lane checks types but not lengths;
 * the lengths, lane names and ranges are checked by validate, which throws at the first rule
 * broken.
 */
#include "Veltrane/Drums/ZaveGroove.h"
#include "Common/Json.h"
#include "Common/JsonStream.h"
#include "Veltrane/Model/VTTempoRange.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace cj = common::json;

// ---- lanes and articulations ----

namespace grooveroles {
QString rawValue(ZaveDrumRole role) { return cj::rawValue(role); }
std::optional<ZaveDrumRole> fromRawValue(const QString& raw) { return cj::fromRawValue<ZaveDrumRole>(raw); }
// A role absent from allCases would give the size of the list, one past the last valid index.
int index(ZaveDrumRole role) { return int(std::find(allCases.begin(), allCases.end(), role) - allCases.begin()); }
} // namespace grooveroles

namespace articulations {
QString rawValue(ZaveArticulation articulation) { return cj::rawValue(articulation); }
std::optional<ZaveArticulation> fromRawValue(const QString& raw) { return cj::fromRawValue<ZaveArticulation>(raw); }

// Each symbol is at most 3 characters, the width of a grid cell; a longer one would be cut off by
// lessonGridText.
QString symbol(ZaveArticulation articulation) {
    switch (articulation) {
    case ZaveArticulation::ghost: return QStringLiteral("(\u2022)");
    case ZaveArticulation::normal: return QStringLiteral("\u2022");
    case ZaveArticulation::accent: return QStringLiteral(">");
    case ZaveArticulation::cross: return QStringLiteral("\u00D7");
    case ZaveArticulation::open: return QStringLiteral("\u25CB");
    case ZaveArticulation::ride: return QStringLiteral("\u25C7");
    case ZaveArticulation::crash: return QStringLiteral("\u2733");
    case ZaveArticulation::flam: return QStringLiteral("\u2022\u2022");
    case ZaveArticulation::accentRide: return QStringLiteral(">\u25C7");
    case ZaveArticulation::accentCrash: return QStringLiteral(">\u2733");
    }
    return {};
}
} // namespace articulations

// ---- measure ----

ZaveGrooveMeasure ZaveGrooveMeasure::blank(const QString& id, const VTMeter& meter) {
    // A negative numerator becomes zero pulses; cast directly to size_t it would ask for an
    // enormous vector.
    const qint64 pulses = std::max<qint64>(meter.numerator, 0);
    ZaveGrooveMeasure m;
    m.id = id;
    // A 6/8 meter gives 6 pulses of 2 and a 4/4 meter 4 pulses of 4. The cells below keep their
    // full count per pulse either way, as validate demands.
    m.subdivisions.assign(size_t(pulses), meter.denominator == 8 ? 2 : 4);
    for (ZaveDrumRole role : grooveroles::allCases)
        m.data[grooveroles::rawValue(role)] =
            ZaveLaneCells(size_t(pulses), std::vector<ZaveCell>(size_t(kZaveCellsPerPulse)));
    return m;
}

// The pointer leads into this measure's own map, so it must not outlive the measure or the lane's
// entry.
const ZaveLaneCells* ZaveGrooveMeasure::lane(ZaveDrumRole role) const {
    auto it = data.find(grooveroles::rawValue(role));
    return it == data.end() ? nullptr : &it->second;
}

// An empty result means an empty cell, a missing lane or a position outside the grid, and the
// caller cannot tell which. Positions are tested while still signed, so a negative one is caught
// before the cast.
ZaveCell ZaveGrooveMeasure::cell(ZaveDrumRole role, qint64 pulse, qint64 index) const {
    const ZaveLaneCells* cells = lane(role);
    if (!cells || pulse < 0 || pulse >= qint64(cells->size()))
        return std::nullopt;
    const auto& p = (*cells)[size_t(pulse)];
    if (index < 0 || index >= qint64(p.size()))
        return std::nullopt;
    return p[size_t(index)];
}

namespace {

// Every cell takes 3 characters, every pulse the width of the widest pulse, so the count
// row and all lane rows of a measure line up column by column.
QString lessonGridText(const std::vector<std::vector<QString>>& pulses, const std::vector<qint64>& subdivisions) {
    const qint64 widest = subdivisions.empty() ? 4 : *std::max_element(subdivisions.begin(), subdivisions.end());
    // Each cell is 3 characters plus a separating space, with none after the last: a widest pulse
    // of 4 gives 15, of 2 gives 7. The outer maximum keeps a widest value of 0 from giving -1.
    const qsizetype width = qsizetype(std::max<qint64>(4 * widest - 1, 0));
    QStringList pulseTexts;
    for (const auto& cells : pulses) {
        QStringList cellTexts;
        for (const QString& text : cells)
            cellTexts << text.leftJustified(3, QLatin1Char(' '), true);
        // The final argument cuts as well as pads, so a pulse with more cells than the widest
        // subdivision loses the excess rather than pushing later columns out of line.
        pulseTexts << cellTexts.join(QLatin1Char(' ')).leftJustified(width, QLatin1Char(' '), true);
    }
    return pulseTexts.join(QStringLiteral(" | "));
}

} // namespace

// Labels each pulse with its number from 1 and its inner counts. Subdivisions {4, 2} give "1 e &
// a" and "2 &", each cell padded to 3 and both pulses to 15 characters.
QString ZaveGrooveMeasure::lessonGridCounts() const {
    std::vector<std::vector<QString>> pulses;
    for (size_t p = 0; p < subdivisions.size(); ++p) {
        std::vector<QString> cells{QString::number(p + 1)};
        switch (subdivisions[p]) {
        case 2: cells.push_back(QStringLiteral("&")); break;
        case 3: cells.insert(cells.end(), {QStringLiteral("tri"), QStringLiteral("let")}); break;
        // Any value besides 2 and 3 is counted as four, so an unvalidated subdivision still gets a
        // label.
        default: cells.insert(cells.end(), {QStringLiteral("e"), QStringLiteral("&"), QStringLiteral("a")}); break;
        }
        pulses.push_back(std::move(cells));
    }
    return lessonGridText(pulses, subdivisions);
}

// A lane that is missing from the measure gives an empty row.
QString ZaveGrooveMeasure::lessonGridRow(ZaveDrumRole role) const {
    std::vector<std::vector<QString>> pulses;
    if (const ZaveLaneCells* cells = lane(role)) {
        for (size_t p = 0; p < cells->size(); ++p) {
            const auto& pulse = (*cells)[p];
            // A pulse without a subdivision entry only occurs in an unvalidated measure; show
            // what is stored rather than reading past the list.
            const qint64 inUse = p < subdivisions.size() ? subdivisions[p] : qint64(pulse.size());
            // With 2 subdivisions only the first 2 cells are shown, and articulations stored
            // beyond them stay hidden. The lower bound turns a negative subdivision into no cells.
            const qint64 count = std::clamp<qint64>(std::min<qint64>(qint64(pulse.size()), inUse), 0, qint64(pulse.size()));
            std::vector<QString> texts;
            for (qint64 c = 0; c < count; ++c) {
                const ZaveCell& a = pulse[size_t(c)];
                texts.push_back(a ? articulations::symbol(*a) : QStringLiteral("\u00B7"));
            }
            pulses.push_back(std::move(texts));
        }
    }
    return lessonGridText(pulses, subdivisions);
}

// Accepts any number of pulses and cells, including none. The read method below must accept the
// same form, so a change to one belongs in both.
ZaveLaneCells ZaveLaneCoding::decode(const cj::Value& v) {
    if (!v.is_array())
        cj::fail("expected an array of pulses");
    ZaveLaneCells lane;
    for (const auto& pulse : v) {
        if (!pulse.is_array())
            cj::fail("expected an array of cells");
        std::vector<ZaveCell> cells;
        for (const auto& cell : pulse) {
            if (cell.is_null())
                cells.push_back(std::nullopt);
            else
                cells.push_back(cj::decode<ZaveArticulation>(cell));
        }
        lane.push_back(std::move(cells));
    }
    return lane;
}

cj::Value ZaveLaneCoding::encode(const ZaveLaneCells& lane) {
    cj::Value pulses = cj::Value::array();
    for (const auto& pulse : lane) {
        cj::Value cells = cj::Value::array();
        // Empty cells are written as explicit nulls, because a cell's place in the array is its
        // position in the pulse.
        for (const ZaveCell& c : pulse)
            cells.push_back(c ? cj::encode(*c) : cj::Value(nullptr));
        pulses.push_back(std::move(cells));
    }
    return pulses;
}

ZaveLaneCells ZaveLaneCoding::read(cj::TextReader& r) {
    if (r.peek() != cj::TextReader::Kind::array)
        cj::fail("expected an array of pulses");
    ZaveLaneCells lane;
    r.readArray([&] {
        if (r.peek() != cj::TextReader::Kind::array)
            cj::fail("expected an array of cells");
        std::vector<ZaveCell> cells;
        r.readArray([&] {
            // A null has to be taken here, before the articulation reader sees it, since it stands
            // for an empty cell and not for a name.
            if (r.takeNull())
                cells.push_back(std::nullopt);
            else
                cells.push_back(cj::readFrom<ZaveArticulation>(r));
        });
        lane.push_back(std::move(cells));
    });
    return lane;
}

namespace {

// A cell as text: null, or its articulation's name, which needs no escaping.
constexpr bool plainArticulationNames() {
    for (const auto& entry : cj::EnumTable<ZaveArticulation>::entries)
        for (const char* c = entry.raw; *c; ++c)
            if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z')))
                return false;
    return true;
}
// The build stops here if an articulation gets a name with anything but ASCII letters, because
// cellText puts quotes around names without escaping them.
static_assert(plainArticulationNames());

std::string_view cellText(const ZaveCell& cell) {
    // Built once on first use and kept for the life of the program, so the returned views stay
    // valid. Its order follows the enum table, which lets the index found there select the quoted
    // text.
    static const std::vector<std::string> quoted = [] {
        std::vector<std::string> out;
        for (const auto& entry : cj::EnumTable<ZaveArticulation>::entries)
            out.push_back('"' + std::string(entry.raw) + '"');
        return out;
    }();
    if (!cell)
        return "null";
    const auto& entries = cj::EnumTable<ZaveArticulation>::entries;
    for (size_t i = 0; i < std::size(entries); ++i)
        if (entries[i].value == *cell)
            return quoted[i];
    return "\"\"";
}

} // namespace

void ZaveLaneCoding::write(cj::TextWriter& w, const ZaveLaneCells& lane) {
    // A pulse at a time: a lane is mostly short arrays of nulls.
    w.beginArray();
    // One buffer serves all pulses and keeps its capacity between them. A pulse with two empty
    // cells becomes [null,null], the same content encode gives.
    std::string text;
    for (const auto& pulse : lane) {
        text.assign(1, '[');
        for (size_t i = 0; i < pulse.size(); ++i) {
            if (i > 0)
                text += ',';
            text += cellText(pulse[i]);
        }
        text += ']';
        w.json(text);
    }
    w.endArray();
}

ZaveGrooveMeasure ZaveGrooveMeasure::fromJson(const cj::Value& v) { return common::json::decodeFields<ZaveGrooveMeasure>(v); }

cj::Value ZaveGrooveMeasure::toJson() const { return common::json::encodeFields(*this); }

// ---- groove ----

namespace {
// Marked as not returning because it throws, so code after a failed check can rely on the
// condition.
[[noreturn]] void invalid(const char* reason) { throw ZaveGrooveError::invalid(QString::fromUtf8(reason)); }
constexpr const char* kRange = "Unsupported groove range";
constexpr const char* kShape = "Unsupported role or measure shape";
} // namespace

// The meter comes first because its numerator is the pulse count that the later shape checks
// compare with.
void ZaveGroove::validate() const {
    meter.validate();
    if (measures.empty() || measures.size() > 32)
        invalid(kRange);
    std::set<QString> ids;
    // The insertion fails for an id already in the set, so two measures may not share one, even
    // when both ids are empty.
    for (const auto& m : measures)
        if (!ids.insert(m.id).second)
            invalid(kRange);
    if (!VTTempoRange::contains(tempo))
        invalid(kRange);
    // Both 50 and 75 are allowed. The finite test is needed because NaN compares false with either
    // bound and would otherwise pass.
    if (!std::isfinite(swingPercent) || swingPercent < 50 || swingPercent > 75)
        invalid(kRange);

    // Built once, on the first call that gets this far, since the set of lanes is the same for
    // every groove.
    static const std::set<QString> laneKeys = [] {
        std::set<QString> keys;
        for (ZaveDrumRole role : grooveroles::allCases)
            keys.insert(grooveroles::rawValue(role));
        return keys;
    }();
    for (const auto& m : measures) {
        // One subdivision per pulse: a numerator of 4 needs exactly four entries, each 2, 3 or 4,
        // and they may differ within a measure.
        if (qint64(m.subdivisions.size()) != meter.numerator)
            invalid(kShape);
        for (qint64 s : m.subdivisions)
            if (s != 2 && s != 3 && s != 4)
                invalid(kShape);
        // The map's keys are unique and sorted as the set's are.
        if (!std::equal(m.data.begin(), m.data.end(), laneKeys.begin(), laneKeys.end(),
                        [](const auto& entry, const QString& key) { return entry.first == key; }))
            invalid(kShape);
        // The full cell count is required whatever the subdivision, so a pulse divided in 2 still
        // stores its unused cells.
        for (const auto& entry : m.data) {
            if (qint64(entry.second.size()) != meter.numerator)
                invalid(kShape);
            for (const auto& pulse : entry.second)
                if (qint64(pulse.size()) != kZaveCellsPerPulse)
                    invalid(kShape);
        }
    }
}

// Takes a whole number however the JSON spells it: 4 and 4.0 give 4, while 4.5, true and "4" give
// nothing. Values of magnitude 2^63 or more give nothing in every branch.
std::optional<qint64> ZaveGroove::integer(const cj::Value* value) {
    if (!value)
        return std::nullopt;
    // nlohmann keeps Booleans as their own type, so is_number() is never true for one.
    if (value->is_number_unsigned()) {
        // The unsigned case is handled first because is_number_integer is also true for unsigned
        // values, and reading a large one as signed would change its value.
        const auto u = value->get<std::uint64_t>();
        if (u >= (std::uint64_t(1) << 63))
            return std::nullopt;
        return qint64(u);
    }
    if (value->is_number_integer()) {
        const auto i = value->get<std::int64_t>();
        if (i == std::numeric_limits<std::int64_t>::min()) // magnitude 2^63
            return std::nullopt;
        return qint64(i);
    }
    if (value->is_number_float()) {
        const double d = value->get<double>();
        // This power of two is exact as a double, whereas the largest qint64 would round up to it;
        // hence the test with >=. It must precede the cast, which is undefined for values out of
        // range.
        constexpr double limit = 9223372036854775808.0; // 2^63
        if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) >= limit)
            return std::nullopt;
        return qint64(d);
    }
    return std::nullopt;
}

// Integers are accepted too and converted, which can round those beyond 2^53. A missing,
// non-numeric or non-finite value gives nothing.
std::optional<double> ZaveGroove::number(const cj::Value* value) {
    if (!value || !value->is_number())
        return std::nullopt;
    const double d = value->get<double>();
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

// No call to validate is made here, so a caller that needs the groove's rules to hold must call it
// on the result.
ZaveGroove ZaveGroove::fromJson(const cj::Value& v) { return common::json::decodeFields<ZaveGroove>(v); }

cj::Value ZaveGroove::toJson() const { return common::json::encodeFields(*this); }
