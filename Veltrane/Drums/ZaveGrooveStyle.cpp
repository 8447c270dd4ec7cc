/*
 * Turns a style, a meter, a detail level and a variation number into one drum measure, and
 * supplies the list of meters to choose from. The measure step asks for one weight per cell and
 * lane, then maps each non-zero weight to an articulation. Weights come from one of two
 * generators: a tabulated 16-cell pattern for 4/4, or hits derived from the meter's grouping. Both
 * write through the same accumulator, whose wrapping and keep-the-stronger rule let their steps
 * overlap. The tables are function-local statics built on first use and then only read.
 */
#include "Veltrane/Drums/ZaveGrooveStyle.h"

#include "Common/Json.h"
#include "Common/Numbers.h"

#include <algorithm>
#include <initializer_list>
#include <map>

namespace cj = common::json;

// ---- meter choices ----

QString ZaveMeterChoice::label() const {
    QStringList groups;
    for (qint64 g : meter.grouping)
        groups << QString::number(g);
    return QString::number(meter.numerator) + u'/' + QString::number(meter.denominator) + QStringLiteral(" \u00B7 ") +
           groups.join(u'+');
}

const std::vector<ZaveMeterChoice>& ZaveMeterChoice::all() {
    static const std::vector<ZaveMeterChoice> choices = [] {
        // Each grouping must add up to its numerator, because the generator takes group starts
        // from running sums of it. Row order, then grouping order, becomes the menu order.
        const std::initializer_list<std::pair<std::pair<qint64, qint64>, std::vector<std::vector<qint64>>>> table = {
            {{2, 4}, {{2}}},
            {{3, 4}, {{3}}},
            {{4, 4}, {{4}}},
            {{5, 4}, {{3, 2}, {2, 3}}},
            {{7, 4}, {{4, 3}, {3, 4}, {2, 2, 3}}},
            {{5, 8}, {{2, 3}, {3, 2}}},
            {{6, 8}, {{3, 3}, {2, 2, 2}}},
            {{7, 8}, {{2, 2, 3}, {3, 2, 2}, {2, 3, 2}}},
            {{9, 8}, {{3, 3, 3}, {2, 2, 2, 3}}},
            {{11, 8}, {{3, 3, 3, 2}, {3, 3, 2, 3}, {2, 3, 3, 3}, {2, 2, 3, 2, 2}}},
            {{12, 8}, {{3, 3, 3, 3}}},
        };
        std::vector<ZaveMeterChoice> out;
        // One choice per grouping, so the 7/4 row yields three entries.
        for (const auto& [fraction, groupings] : table)
            for (const auto& grouping : groupings)
                out.push_back({VTMeter{fraction.first, fraction.second, grouping}});
        return out;
    }();
    return choices;
}

// The grouping counts too: 4/4 grouped 2+2 is not found, since 4/4 is listed only as a single
// group of 4.
bool ZaveMeterChoice::contains(const VTMeter& meter) {
    const auto& choices = all();
    return std::any_of(choices.begin(), choices.end(), [&](const ZaveMeterChoice& c) { return c.meter == meter; });
}

// ---- styles ----

namespace groovestyles {

QString rawValue(ZaveGrooveStyle style) { return cj::rawValue(style); }
std::optional<ZaveGrooveStyle> fromRawValue(const QString& raw) { return cj::fromRawValue<ZaveGrooveStyle>(raw); }

// Capitalises the first letter of the raw value, so "indie" gives "Indie". Only straight has a
// display name that differs from its raw value.
QString name(ZaveGrooveStyle style) {
    if (style == ZaveGrooveStyle::straight)
        return QStringLiteral("Straight Rock");
    const QString raw = rawValue(style);
    return raw.left(1).toUpper() + raw.mid(1);
}

namespace {

// One optional layer of a 4/4 pattern. It joins once detail reaches the threshold, inclusive, and
// places the same weight on each of its cells.
struct PatternEvent {
    int threshold;
    GeneratorLane lane;
    std::vector<int> cells;
    double weight;
};

// The skeleton sounds at any detail level, while events are gated. An event's position in the list
// feeds the variation arithmetic in patternPath, so inserting or reordering events changes which
// cells existing variations move.
struct Pattern {
    // kick, snare, cym, rack cells of a 16-cell 4/4 measure
    std::array<std::vector<int>, 4> skeleton;
    std::vector<PatternEvent> events;
};

const std::map<ZaveGrooveStyle, Pattern>& patterns() {
    // Function-local static: built once, thread-safe.
    static const std::map<ZaveGrooveStyle, Pattern> table = [] {
        const std::array<std::vector<int>, 4> rock{{{0, 8}, {4, 12}, {0, 4, 8, 12}, {}}};
        // The cells halfway between quarter notes; offs below holds the odd sixteenths.
        const std::vector<int> quarters2{2, 6, 10, 14};
        const std::vector<int> offs{1, 3, 5, 7, 9, 11, 13, 15};
        std::map<ZaveGrooveStyle, Pattern> t;
        // At detail 30, for example, straight adds the cym cells 2, 6, 10, 14 and the kick cells
        // 6, 14 to the skeleton; the next layer waits for 42.
        t[ZaveGrooveStyle::straight] = {rock,
                                        {{20, cym, quarters2, 0.66},
                                         {28, kick, {6, 14}, 0.76},
                                         {42, cym, offs, 0.42},
                                         {52, kick, {10}, 0.78},
                                         {58, snare, {3, 11}, 0.28},
                                         {68, rack, {7, 15}, 0.36},
                                         {76, kick, {15}, 0.62},
                                         {82, snare, {7, 15}, 0.3},
                                         {90, cym, {15}, 1}}};
        t[ZaveGrooveStyle::indie] = {rock,
                                     {{18, cym, quarters2, 0.62},
                                      {28, kick, {6, 13}, 0.72},
                                      {38, cym, offs, 0.38},
                                      {48, kick, {15}, 0.65},
                                      {55, rack, {3, 10}, 0.38},
                                      {65, snare, {11}, 0.28},
                                      {74, kick, {3, 10}, 0.58},
                                      {84, cym, {7, 15}, 0.92},
                                      {92, snare, {15}, 0.45}}};
        t[ZaveGrooveStyle::funk] = {rock,
                                    {{14, cym, quarters2, 0.55},
                                     {24, kick, {3, 6, 11, 13}, 0.68},
                                     {34, cym, offs, 0.45},
                                     {42, snare, {7, 10}, 0.24},
                                     {50, rack, {2, 9, 14}, 0.48},
                                     {60, kick, {10, 15}, 0.72},
                                     {67, snare, {3, 11, 15}, 0.28},
                                     {76, cym, {7, 15}, 0.92},
                                     {85, kick, {1, 7, 14}, 0.56},
                                     {94, rack, {5, 13}, 0.62}}};
        t[ZaveGrooveStyle::soul] = {rock,
                                    {{20, cym, quarters2, 0.58},
                                     {30, kick, {6, 14}, 0.68},
                                     {42, cym, offs, 0.35},
                                     {48, rack, {7, 15}, 0.3},
                                     {58, snare, {3, 11}, 0.22},
                                     {67, kick, {10}, 0.6},
                                     {77, cym, {7, 15}, 0.78},
                                     {84, kick, {15}, 0.5},
                                     {92, snare, {15}, 0.35}}};
        t[ZaveGrooveStyle::shuffle] = {rock,
                                       {{16, cym, {3, 7, 11, 15}, 0.55},
                                        {30, kick, {6, 14}, 0.68},
                                        {43, rack, {2, 10}, 0.38},
                                        {55, kick, {15}, 0.6},
                                        {64, snare, {3, 11}, 0.24},
                                        {73, cym, quarters2, 0.36},
                                        {82, kick, {3, 10}, 0.52},
                                        {91, rack, {7, 15}, 0.58}}};
        // The one style with its own skeleton: it has rack hits at 0, 6 and 12, so they sound even
        // at the lowest detail.
        t[ZaveGrooveStyle::latin] = {{{{0, 8}, {4, 12}, {0, 4, 8, 12}, {0, 6, 12}}},
                                     {{18, cym, quarters2, 0.5},
                                      {28, rack, {3, 9, 15}, 0.52},
                                      {38, kick, {6, 13}, 0.66},
                                      {48, cym, offs, 0.32},
                                      {58, kick, {10, 15}, 0.58},
                                      {68, snare, {11}, 0.24},
                                      {78, rack, {2, 5, 10, 14}, 0.42},
                                      {88, kick, {3, 14}, 0.52}}};
        return t;
    }();
    return table;
}

using common::numbers::wrapped;

// Collects weights for four lanes of equal length. Callers may pass cells outside the measure,
// since place wraps them.
class Weights {
public:
    explicit Weights(qint64 cells) : m_cells(cells) {
        // A meter with no cells gets empty lanes instead of a negative size turned into a huge
        // one.
        for (auto& lane : m_lanes)
            lane.assign(size_t(std::max<qint64>(cells, 0)), 0.0);
    }
    // Keeps the stronger weight, so placements commute.
    void place(GeneratorLane lane, qint64 cell, double weight) {
        // Without cells there is no slot to write and no valid modulus for the wrap.
        if (m_cells <= 0)
            return;
        double& slot = m_lanes[lane][size_t(wrapped(cell, m_cells))];
        slot = std::max(slot, weight);
    }
    // Moves the lanes out, so this must be the last call on the object.
    Velocities take() { return std::move(m_lanes); }

private:
    qint64 m_cells;
    Velocities m_lanes;
};

// Expects the 16 cells of a 4/4 measure. The skeleton goes in first, then the layers the detail
// allows, then extra hits for a non-zero variation.
void patternPath(const Pattern& pattern, double detail, qint64 v, Weights& w) {
    for (int lane = 0; lane < 4; ++lane)
        for (int c : pattern.skeleton[size_t(lane)])
            w.place(GeneratorLane(lane), c, lane == cym ? 0.72 : 0.9);
    for (size_t k = 0; k < pattern.events.size(); ++k) {
        const PatternEvent& e = pattern.events[k];
        if (detail < e.threshold)
            continue;
        // Layers from threshold 45 up may shift single hits by one cell. With straight, variation
        // 1 and detail 58, the snare event has k = 4: its first hit gives 4 + 1 = 5, which wraps
        // to 0, and 1 + 0 is odd, so cell 3 becomes 4. The 0.9 backbeat already there wins. A
        // shift past 15 wraps to 0.
        for (size_t j = 0; j < e.cells.size(); ++j) {
            qint64 d = 0;
            // Reduced before adding so that extreme variations cannot overflow.
            if (v != 0 && e.threshold >= 45 && wrapped(qint64(k + j) + v % 5, 5) == 0)
                d = wrapped(v % 2 + qint64(j), 2) == 1 ? 1 : -1;
            w.place(e.lane, e.cells[j] + d, e.weight);
        }
    }
    if (v != 0) {
        // The remainder runs from -3 to 3, so negative variations differ from positive ones. For
        // -3, the cym cell is -5, which wraps to 11.
        const qint64 r = v % 4; // sign of v
        w.place(cym, 2 * r + 1, 0.62);
        // The mask keeps the kick on an even cell from 0 to 14: remainder 1 gives 8, and -3 gives
        // 0.
        w.place(kick, (2 * r + 6) & 14, 0.68);
        if (v % 2 != 0)
            w.place(rack, (2 * r + 11) & 13, 0.48);
    }
}

// Builds a measure from pulses and groups, with s cells per pulse. Later steps can only add or
// strengthen hits, never remove one.
void genericPath(ZaveGrooveStyle style, const VTMeter& meter, qint64 s, qint64 cells, double detail, qint64 v,
                 Weights& w) {
    std::vector<qint64> groupStarts;
    qint64 running = 0;
    // Group starts are in cells: 7/8 as 2+2+3 with s = 2 gives 0, 4 and 8.
    for (qint64 g : meter.grouping) {
        groupStarts.push_back(s * running);
        running += g;
    }
    const qint64 pulses = meter.numerator;

    w.place(cym, 0, 0.9);
    for (qint64 p = 1; p < pulses; ++p)
        w.place(cym, p * s, 0.66);
    // Groups alternate kick and snare, so 2+2+3 puts kicks at cells 0 and 8 and a snare at 4.
    for (size_t j = 0; j < groupStarts.size(); ++j) {
        if (j % 2 == 0)
            w.place(kick, groupStarts[j], 0.92);
        else
            w.place(snare, groupStarts[j], 0.82);
    }
    // A single group would leave the measure without a snare, so one goes on the middle pulse: in
    // 3/4, 3 / 2 = 1 and the snare lands on cell 4.
    if (groupStarts.size() == 1) {
        w.place(kick, 0, 0.95);
        w.place(snare, (pulses / 2) * s, 0.86);
    }
    if (detail >= 28)
        for (qint64 p = 1; p < pulses; p += 2)
            w.place(kick, p * s, 0.55);
    if (detail >= 42 && cells >= s)
        for (qint64 p = 0; p < pulses; ++p)
            w.place(cym, p * s + s - 1, 0.38);
    // The last cell of each group's first pulse.
    if (detail >= 58)
        for (size_t j = 0; j < groupStarts.size(); ++j)
            w.place(rack, std::max<qint64>(groupStarts[j] + s - 1, 0), j % 2 == 0 ? 0.34 : 0.42);
    // In eighth-note meters s / 2 equals s - 1, so this hits the same cells as the step at 42,
    // whose 0.38 stays.
    if (detail >= 72 && s / 2 < cells)
        for (qint64 p = 0; p < pulses; ++p)
            w.place(cym, p * s + s / 2, 0.3);
    // The style touches from here on ignore detail, so they are heard even in the sparsest
    // measure.
    if (style == ZaveGrooveStyle::funk || style == ZaveGrooveStyle::latin)
        for (qint64 g : groupStarts)
            w.place(rack, g + s / 2, 0.42);
    if (style == ZaveGrooveStyle::shuffle)
        for (qint64 p = 0; p < pulses; ++p)
            w.place(cym, p * s + s - 1, 0.48);
    // Lifts the snare groups from 0.82 to 0.94, which turns them from normal hits into accents.
    if (style == ZaveGrooveStyle::soul)
        for (size_t j = 1; j < groupStarts.size(); j += 2)
            w.place(snare, groupStarts[j], 0.94);
    // Adds a kick on the last pulse, but only in measures longer than three pulses.
    if (style == ZaveGrooveStyle::indie && cells > (meter.denominator == 8 ? 6 : 12))
        w.place(kick, cells - s, 0.6);
    if (v != 0 && cells > 0) {
        // In 3/4 with 12 cells, variation 5 gives 15, so the kick wraps to cell 3 and the cym, at
        // 19, to cell 7.
        const qint64 third = 3 * wrapped(v, cells); // 3v modulo the measure, without overflow
        w.place(kick, third, 0.62);
        w.place(cym, third + s, 0.58);
    }
}

} // namespace

Velocities velocities(ZaveGrooveStyle style, const VTMeter& meter, double detail, qint64 variation) {
    // Two cells per pulse for eighth-note meters and four otherwise, so 7/8 has 14 cells and 4/4
    // has 16.
    const qint64 s = meter.denominator == 8 ? 2 : 4;
    const qint64 cells = meter.numerator * s;
    Weights w(cells);
    const auto& table = patterns();
    const auto found = table.find(style);
    // The grouping is not looked at here: a 4/4 meter uses the style's table however it is
    // grouped.
    if (meter.numerator == 4 && meter.denominator == 4 && found != table.end())
        patternPath(found->second, detail, variation, w);
    else
        genericPath(style, meter, s, cells, detail, variation, w);
    return w.take();
}

ZaveGrooveMeasure measure(ZaveGrooveStyle style, const QString& id, const VTMeter& meter, double detail,
                          qint64 variation) {
    const Velocities w = velocities(style, meter, detail, variation);
    ZaveGrooveMeasure m = ZaveGrooveMeasure::blank(id, meter);
    // Must follow the same rule as in velocities, or the flat weight index below would point at
    // the wrong pulse.
    const qint64 s = meter.denominator == 8 ? 2 : 4;
    const std::pair<GeneratorLane, ZaveDrumRole> lanes[] = {
        {kick, ZaveDrumRole::kick}, {snare, ZaveDrumRole::snare}, {cym, ZaveDrumRole::cym}, {rack, ZaveDrumRole::rack}};
    // Only these four roles are written; other lanes stay as the blank measure made them.
    for (const auto& [generatorLane, role] : lanes) {
        ZaveLaneCells& lane = m.data[grooveroles::rawValue(role)];
        for (qint64 p = 0; p < qint64(lane.size()); ++p) {
            for (qint64 i = 0; i < s; ++i) {
                const size_t index = size_t(p * s + i);
                // A lane longer than the weights reads as silence past their end.
                const double x = index < w[generatorLane].size() ? w[generatorLane][index] : 0;
                if (x == 0)
                    continue;
                // Both bounds belong to the louder side: a weight of exactly 0.55 is normal and
                // exactly 0.9 is an accent.
                lane[size_t(p)][size_t(i)] =
                    x < 0.55 ? ZaveArticulation::ghost : (x >= 0.9 ? ZaveArticulation::accent : ZaveArticulation::normal);
            }
        }
    }
    return m;
}

} // namespace groovestyles
