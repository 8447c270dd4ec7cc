/*
 * Implements the JSON form, timing and measure editing of a groove. Notes and sticking marks carry
 * bar, beat and step numbers, while subdivisions is one flat list of step counts, a beat per entry
 * and bar after bar. Adding or removing a measure must therefore keep notes, marks, subdivisions
 * and bars in step, or later bars would read the wrong counts. Decoded numbers are not checked
 * against each other on loading, so lookups bound their indices by the real size of the list.
 */
#include "BatterloCore/Groove.h"

#include "Common/Json.h"
#include "Common/UuidText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace batterlo {

namespace json = common::json;

namespace {

// Blank slices are built from `beats`; a malformed groove from outside could name billions
// of beats, so the adding edits refuse bars wider than this instead of exhausting memory.
constexpr qint64 kMaxEditableBeats = 4096;

// Saturating step of a bar number, so far-out bar numbers from outside never overflow.
qint64 shifted(qint64 bar, qint64 delta) {
    qint64 out;
    // On overflow the bar keeps its number, so a note at the largest qint64 does not jump to a
    // negative bar.
    if (__builtin_add_overflow(bar, delta, &out))
        return bar;
    return out;
}

} // namespace

// ---- StickingMark ----

StickingMark StickingMark::fromJson(const json::Value& v) {
    StickingMark m;
    m.bar = json::required<qint64>(v, "bar");
    m.beat = json::required<qint64>(v, "beat");
    m.step = json::required<qint64>(v, "step");
    m.hand = json::required<Hand>(v, "hand");
    return m;
}

json::Value StickingMark::toJson() const {
    json::Value v = json::Value::object();
    v["bar"] = bar;
    v["beat"] = beat;
    v["step"] = step;
    v["hand"] = json::encode(hand);
    return v;
}

// ---- GrooveNote ----

GrooveNote GrooveNote::make(DrumRole role, qint64 bar, qint64 beat, qint64 step, QString articulation) {
    GrooveNote n;
    // A fresh id keeps two notes at the same position distinct; probability is left unset.
    n.id = common::uuids::make();
    n.role = role;
    n.bar = bar;
    n.beat = beat;
    n.step = step;
    n.articulation = std::move(articulation);
    return n;
}

GrooveNote GrooveNote::fromJson(const json::Value& v) {
    GrooveNote n;
    n.id = json::required<QUuid>(v, "id");
    n.role = json::required<DrumRole>(v, "role");
    n.bar = json::required<qint64>(v, "bar");
    n.beat = json::required<qint64>(v, "beat");
    n.step = json::required<qint64>(v, "step");
    n.articulation = json::required<QString>(v, "articulation");
    n.probability = json::optional<double>(v, "probability");
    return n;
}

json::Value GrooveNote::toJson() const {
    json::Value v = json::Value::object();
    v["id"] = json::encode(id);
    v["role"] = json::encode(role);
    v["bar"] = bar;
    v["beat"] = beat;
    v["step"] = step;
    v["articulation"] = json::encode(articulation);
    json::putOptional(v, "probability", probability);
    return v;
}

// ---- Groove: value and JSON ----

Groove::Groove(Empty) {}

Groove::Groove() : title(QStringLiteral("First Groove")), subdivisions{4, 4, 4, 4} {
    const QString normal = QStringLiteral("normal");
    // Kick on beats 0 and 2, snare on 1 and 3, and a closed hat on steps 0 and 2 of each beat,
    // which makes twelve notes in bar 0.
    for (qint64 beat = 0; beat < 4; ++beat) {
        notes.push_back(GrooveNote::make(beat % 2 == 0 ? DrumRole::kick : DrumRole::snare, 0, beat, 0, normal));
        notes.push_back(GrooveNote::make(DrumRole::hatClosed, 0, beat, 0, normal));
        notes.push_back(GrooveNote::make(DrumRole::hatClosed, 0, beat, 2, normal));
    }
}

Groove Groove::fromJson(const json::Value& v) {
    // Starts from the Empty constructor because the default one would create the starter notes and
    // their ids only to have them replaced.
    Groove g{Empty{}};
    g.variationSeed = json::optional<std::uint64_t>(v, "variationSeed");
    g.title = json::required<QString>(v, "title");
    g.note = json::optional<QString>(v, "note");
    g.sticking = json::optional<std::vector<StickingMark>>(v, "sticking");
    g.tempo = json::required<double>(v, "tempo");
    g.swing = json::required<double>(v, "swing");
    g.bars = json::required<qint64>(v, "bars");
    g.beats = json::required<qint64>(v, "beats");
    g.denominator = json::required<qint64>(v, "denominator");
    g.grouping = json::optional<std::vector<qint64>>(v, "grouping");
    g.showToms = json::optional<bool>(v, "showToms");
    g.showPercussion = json::optional<bool>(v, "showPercussion");
    g.showSticking = json::optional<bool>(v, "showSticking");
    g.showCount = json::optional<bool>(v, "showCount");
    g.subdivisions = json::required<std::vector<qint64>>(v, "subdivisions");
    g.notes = json::required<std::vector<GrooveNote>>(v, "notes");
    return g;
}

json::Value Groove::toJson() const {
    json::Value v = json::Value::object();
    json::putOptional(v, "variationSeed", variationSeed);
    v["title"] = json::encode(title);
    json::putOptional(v, "note", note);
    json::putOptional(v, "sticking", sticking);
    v["tempo"] = tempo;
    v["swing"] = swing;
    v["bars"] = bars;
    v["beats"] = beats;
    v["denominator"] = denominator;
    json::putOptional(v, "grouping", grouping);
    json::putOptional(v, "showToms", showToms);
    json::putOptional(v, "showPercussion", showPercussion);
    json::putOptional(v, "showSticking", showSticking);
    json::putOptional(v, "showCount", showCount);
    v["subdivisions"] = json::encode(subdivisions);
    v["notes"] = json::encode(notes);
    return v;
}

// ---- Groove: grid and timing ----

std::optional<size_t> Groove::flatBeatIndex(qint64 bar, qint64 beat) const {
    // With 4 beats to a bar, bar 2 beat 1 is entry 9. The beat is not compared with beats: bar 0
    // beat 5 yields entry 5, which belongs to bar 1, so callers that need a true position must
    // check it themselves.
    qint64 flat;
    if (__builtin_mul_overflow(bar, beats, &flat) || __builtin_add_overflow(flat, beat, &flat))
        return std::nullopt;
    if (flat < 0 || quint64(flat) >= subdivisions.size())
        return std::nullopt;
    return size_t(flat);
}

bool Groove::isInsideGrid(qint64 bar, qint64 beat, qint64 step) const {
    // This has to come before the flat lookup, which would accept a beat past the bar's end as one
    // of the next bar.
    if (bar < 0 || bar >= bars || beat < 0 || beat >= beats)
        return false;
    const auto flat = flatBeatIndex(bar, beat);
    return flat && step >= 0 && step < subdivisions[*flat];
}

std::vector<GrooveNote> Groove::activeNotes() const {
    std::vector<GrooveNote> out;
    // Notes outside the grid stay stored in notes and are only left out of this copy.
    for (const auto& n : notes)
        if (isInsideGrid(n.bar, n.beat, n.step))
            out.push_back(n);
    return out;
}

std::optional<StickingMark::Hand> Groove::hand(qint64 bar, qint64 beat, qint64 step) const {
    if (!sticking)
        return std::nullopt;
    // If several marks share a position, the first in the list decides.
    for (const auto& m : *sticking)
        if (m.bar == bar && m.beat == beat && m.step == step)
            return m.hand;
    return std::nullopt;
}

bool Groove::swingApplies(qint64 step, qint64 n) const {
    // Only the step exactly halfway through a beat swings: step 1 of 2, 2 of 4 or 3 of 6. The test
    // for n > 0 guards the division, and one half is exact in a double, so the equality is
    // reliable.
    return denominator == 4 && n != 3 && n > 0 && double(step) / double(n) == 0.5;
}

double Groove::stepStart(qint64 step, qint64 n) const {
    // swing is the percentage of the beat at which the halfway step falls: 50 is straight, 66
    // moves it to 0.66. The other steps stay on the even grid.
    return swingApplies(step, n) ? swing / 100.0 : double(step) / double(n);
}

double Groove::duration() const {
    qint64 product;
    // The integer product is exact; on overflow the doubles give an approximation instead. Two
    // bars of 4 beats at tempo 120 last 8 × 60 / 120 = 4 seconds with denominator 4, and 2 seconds
    // with denominator 8.
    const double beatCount = __builtin_mul_overflow(bars, beats, &product) ? double(bars) * double(beats) : double(product);
    return beatCount * 60.0 / tempo * 4.0 / double(denominator);
}

double Groove::time(const GrooveNote& note) const {
    // A beat without an entry or without steps has its notes at the beat's start.
    double x = 0;
    if (const auto flat = flatBeatIndex(note.bar, note.beat)) {
        const qint64 n = subdivisions[*flat];
        if (n > 0)
            x = stepStart(note.step, n);
    }
    // Computed in double so that extreme bar numbers cannot overflow. In 4/4 at tempo 120 with
    // swing 50, bar 1, beat 2, step 2 of 4 is at 6.5 beats, or 3.25 seconds.
    const double flatBeat = double(note.bar) * double(beats) + double(note.beat);
    return (flatBeat + x) * 60.0 / tempo * 4.0 / double(denominator);
}

qint64 Groove::playbackStep(qint64 bar, qint64 beat, double fraction) const {
    if (beat < 0 || beat >= beats)
        return 0;
    const auto flat = flatBeatIndex(bar, beat);
    if (!flat)
        return 0;
    const qint64 n = subdivisions[*flat];
    if (n <= 0)
        return 0;
    // The small addition lets a fraction just short of a step count as having reached it: with 4
    // steps, 0.2499999 already gives step 1.
    const double f = fraction + 0.000001;
    // The largest step whose start f has reached. Unswung starts k / n rise with k, so the
    // plain candidate comes from a floor (nudged to match exact comparisons); the swung
    // half-beat step, whose start may lie anywhere, is weighed separately.
    const bool swung = denominator == 4 && n != 3 && n % 2 == 0;
    const qint64 half = n / 2;
    qint64 best = -1;
    // A negative or NaN fraction fails this test, and unless the swung step applies below, the
    // result is step 0.
    if (f >= 0) {
        const double t = std::floor(f * double(n));
        // The limit is applied before the conversion, so a very large fraction cannot overflow
        // qint64.
        qint64 k = t >= double(n - 1) ? n - 1 : qint64(t);
        // Rounding can make floor(f × n) disagree with comparing k / n to f. These two loops
        // settle k by the comparison itself.
        while (k + 1 < n && double(k + 1) / double(n) <= f)
            ++k;
        while (k > 0 && double(k) / double(n) > f)
            --k;
        // The plain start of the halfway step does not count when swung, so k steps back. With 4
        // steps and swing 66, f = 0.6 gives k = 2 and then 1, and remains 1 because 0.66 is not
        // reached. Since half is at least 1, k cannot become negative.
        if (swung && k == half)
            --k;
        best = k;
    }
    // The maximum keeps a later plain step: at f = 0.8 in the same beat, step 3 stands although
    // the swung step 2 has also begun.
    if (swung && f >= swing / 100.0)
        best = std::max(best, half);
    return best < 0 ? 0 : best;
}

// ---- Groove: measure editing ----

qint64 Groove::defaultStepCount() const { return denominator == 8 ? 2 : 4; }

namespace {

// The entries of bar `bar` within `subdivisions`, clamped to what the list holds.
std::pair<size_t, size_t> sliceRange(const Groove& g, qint64 bar) {
    // The product of two 64-bit numbers may not fit in 64 bits, so the arithmetic is done in 128
    // bits and clamped before narrowing. With 4 beats and only 6 entries, bar 1 covers entries 4
    // to 6, end excluded. Negative beats count as 0 and give an empty range.
    const __int128 size = __int128(g.subdivisions.size());
    const __int128 beats = std::max<qint64>(g.beats, 0);
    const __int128 begin = std::clamp<__int128>(__int128(bar) * beats, 0, size);
    const __int128 end = std::clamp<__int128>((__int128(bar) + 1) * beats, begin, size);
    return {size_t(begin), size_t(end)};
}

size_t insertionIndex(const Groove& g, qint64 bar) {
    const __int128 at = __int128(bar) * std::max<qint64>(g.beats, 0);
    // A position past the end of the list becomes its end, which is a valid place to insert.
    return size_t(std::clamp<__int128>(at, 0, __int128(g.subdivisions.size())));
}

bool canBuildBlankSlice(const Groove& g) { return g.beats <= kMaxEditableBeats; }

std::vector<qint64> blankSlice(const Groove& g, qint64 steps) {
    return std::vector<qint64>(size_t(std::clamp<qint64>(g.beats, 0, kMaxEditableBeats)), steps);
}

} // namespace

void Groove::clearMeasure(qint64 bar) {
    // Notes and marks with this number go even if the bar lies outside the groove; only the reset
    // of step counts needs an existing bar. The measure itself remains, so nothing is renumbered.
    std::erase_if(notes, [&](const GrooveNote& n) { return n.bar == bar; });
    if (sticking)
        std::erase_if(*sticking, [&](const StickingMark& m) { return m.bar == bar; });
    if (bar >= 0 && bar < bars) {
        const auto [begin, end] = sliceRange(*this, bar);
        std::fill(subdivisions.begin() + qsizetype(begin), subdivisions.begin() + qsizetype(end), defaultStepCount());
    }
}

void Groove::appendMeasure(std::optional<qint64> copying) {
    // Refusals, here and further down, return before anything is modified, so a refused edit
    // leaves the groove as it was.
    if (bars > maximumBars - 1)
        return;
    if (!copying) {
        if (!canBuildBlankSlice(*this))
            return;
        // A blank measure adds only step counts and leaves notes and sticking alone.
        const auto blank = blankSlice(*this, defaultStepCount());
        subdivisions.insert(subdivisions.end(), blank.begin(), blank.end());
        bars += 1;
        return;
    }
    const qint64 source = *copying;
    if (source < 0 || source >= bars)
        return;
    const qint64 old = bars;
    // Copies are collected apart because adding to notes while looping over it could invalidate
    // the loop's iterators.
    std::vector<GrooveNote> copies;
    for (const auto& n : notes) {
        if (n.bar != source)
            continue;
        GrooveNote c = n;
        // The copy needs its own id, or two notes would share one identity.
        c.id = common::uuids::make();
        c.bar = old;
        copies.push_back(std::move(c));
    }
    notes.insert(notes.end(), copies.begin(), copies.end());
    if (sticking) {
        std::vector<StickingMark> marks;
        for (const auto& m : *sticking)
            if (m.bar == source)
                marks.push_back({old, m.beat, m.step, m.hand});
        sticking->insert(sticking->end(), marks.begin(), marks.end());
    }
    const auto [begin, end] = sliceRange(*this, source);
    // Copied out first, since a vector must not be given a range of its own elements to insert.
    const std::vector<qint64> slice(subdivisions.begin() + qsizetype(begin), subdivisions.begin() + qsizetype(end));
    subdivisions.insert(subdivisions.end(), slice.begin(), slice.end());
    bars = old + 1;
}

void Groove::insertMeasure(qint64 after, bool duplicate) {
    // The new measure follows an existing one, so nothing can be inserted ahead of bar 0.
    if (bars > maximumBars - 1 || after < 0 || after >= bars)
        return;
    // The width limit matters only for blank measures; a duplicate copies entries that already
    // exist.
    if (!duplicate && !canBuildBlankSlice(*this))
        return;
    const qint64 added = after + 1;
    std::vector<GrooveNote> copiedNotes;
    std::vector<StickingMark> copiedMarks;
    std::vector<qint64> slice;
    if (duplicate) {
        for (const auto& n : notes) {
            if (n.bar != after)
                continue;
            GrooveNote c = n;
            c.id = common::uuids::make();
            c.bar = added;
            copiedNotes.push_back(std::move(c));
        }
        if (sticking)
            for (const auto& m : *sticking)
                if (m.bar == after)
                    copiedMarks.push_back({added, m.beat, m.step, m.hand});
        const auto [begin, end] = sliceRange(*this, after);
        slice.assign(subdivisions.begin() + qsizetype(begin), subdivisions.begin() + qsizetype(end));
    } else {
        slice = blankSlice(*this, defaultStepCount());
    }
    // Later bars move up before the copies are added. With after = 1, old bar 2 becomes 3 and the
    // copies take bar 2; had they been added first, they would have been moved too.
    for (auto& n : notes)
        if (n.bar > after)
            n.bar = shifted(n.bar, 1);
    notes.insert(notes.end(), copiedNotes.begin(), copiedNotes.end());
    // Works on a copy that is stored back afterwards, so sticking holds a list from here on,
    // possibly an empty one, even if it was unset before.
    std::vector<StickingMark> marks = sticking.value_or(std::vector<StickingMark>{});
    for (auto& m : marks)
        if (m.bar > after)
            m.bar = shifted(m.bar, 1);
    marks.insert(marks.end(), copiedMarks.begin(), copiedMarks.end());
    sticking = std::move(marks);
    // With 4 beats and after = 0 the new entries go in at index 4. The index depends on beats and
    // not on bars, so it does not matter that bars grows only afterwards.
    const size_t at = insertionIndex(*this, added);
    subdivisions.insert(subdivisions.begin() + qsizetype(at), slice.begin(), slice.end());
    bars += 1;
}

void Groove::removeMeasure(qint64 bar) {
    // The last remaining measure cannot be removed.
    if (bars <= 1 || bar < 0 || bar >= bars)
        return;
    std::erase_if(notes, [&](const GrooveNote& n) { return n.bar == bar; });
    if (sticking)
        std::erase_if(*sticking, [&](const StickingMark& m) { return m.bar == bar; });
    // Runs after the erasing, so notes of the removed bar are not confused with those moving into
    // its number. The subtraction cannot overflow because n.bar is above a bar that is at least 0.
    for (auto& n : notes)
        if (n.bar > bar)
            n.bar -= 1;
    if (sticking)
        for (auto& m : *sticking)
            if (m.bar > bar)
                m.bar -= 1;
    const auto [begin, end] = sliceRange(*this, bar);
    subdivisions.erase(subdivisions.begin() + qsizetype(begin), subdivisions.begin() + qsizetype(end));
    bars -= 1;
}

void Groove::cycleHand(qint64 bar, qint64 beat, qint64 step) {
    if (!isInsideGrid(bar, beat, step))
        return;
    // Read before the erase below, which would remove the answer. Repeated calls go from no hand
    // to right, to left and back to none.
    const auto current = hand(bar, beat, step);
    std::vector<StickingMark> marks = sticking.value_or(std::vector<StickingMark>{});
    // Erases each mark at this position, so duplicates from loaded data collapse into one at most.
    std::erase_if(marks, [&](const StickingMark& m) { return m.bar == bar && m.beat == beat && m.step == step; });
    bool appended = false;
    if (!current) {
        marks.push_back({bar, beat, step, StickingMark::Hand::right});
        appended = true;
    } else if (*current == StickingMark::Hand::right) {
        marks.push_back({bar, beat, step, StickingMark::Hand::left});
        appended = true;
    }
    // Removing the final mark returns sticking to unset instead of leaving an empty list.
    if (!appended && marks.empty())
        sticking.reset();
    else
        sticking = std::move(marks);
}

} // namespace batterlo
