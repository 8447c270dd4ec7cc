/*
 * Spells one beat of a groove as notes and rests, and gives the count text for its steps. The beat
 * is cut at step 0 and at each step with an active note, and a unit lasts until the next cut, so
 * only the first unit can be a rest. Beats of 2, 3 or 4 steps give a result; any other subdivision
 * gives an empty one.
 */
#include "BatterloCore/Notation/NotationRhythm.h"

#include <limits>
#include <set>

namespace batterlo {

std::vector<NotationEvent> NotationRhythm::pulse(const Groove& groove, qint64 bar, qint64 beat) {
    if (bar < 0 || bar >= groove.bars || beat < 0 || beat >= groove.beats)
        return {};
    const auto flat = groove.flatBeatIndex(bar, beat);
    if (!flat)
        return {};
    const qint64 subdivision = groove.subdivisions[*flat];
    if (subdivision < 2 || subdivision > 4)
        return {};

    std::set<qint64> hits;
    for (const GrooveNote& note : groove.activeNotes())
        if (note.bar == bar && note.beat == beat)
            hits.insert(note.step);
    // Step 0 is added so that the units cover the beat from its start: a lone hit on step 2 of 4
    // gives a two-step rest, then a two-step note.
    std::set<qint64> starts = hits;
    starts.insert(0);

    // With denominator 8 the whole beat is an eighth and already has one beam, so every shorter
    // value starts from there.
    const qint64 base = groove.denominator == 8 ? 1 : 0;
    std::vector<NotationEvent> events;
    for (auto it = starts.begin(); it != starts.end(); ++it) {
        const qint64 s = *it;
        const auto next = std::next(it);
        const qint64 end = next == starts.end() ? subdivision : *next;
        NotationEvent e;
        e.step = s;
        e.steps = end - s;
        e.isRest = !hits.count(s);
        if (e.steps == subdivision)
            e.beams = base;
        else if (subdivision == 2)
            e.beams = base + 1;
        else if (subdivision == 3)
            e.beams = e.steps == 1 ? base + 1 : base;
        else
            e.beams = e.steps == 1 ? base + 2 : base + 1;
        e.dotted = subdivision == 4 && e.steps == 3;
        e.triplet = subdivision == 3 && e.steps != 3;
        events.push_back(e);
    }
    return events;
}

QStringList NotationRhythm::counts(qint64 subdivision) {
    switch (subdivision) {
    case 2:
        return {QStringLiteral("1"), QStringLiteral("&")};
    case 3:
        return {QStringLiteral("1"), QStringLiteral("trip"), QStringLiteral("let")};
    case 4:
        return {QStringLiteral("1"), QStringLiteral("e"), QStringLiteral("&"), QStringLiteral("a")};
    default:
        return {};
    }
}

QString NotationRhythm::countLabel(qint64 beat, qint64 step, qint64 subdivision) {
    const QStringList syllables = counts(subdivision);
    // The largest beat number is refused because the label adds 1 to it, which would overflow.
    if (beat < 0 || beat == std::numeric_limits<qint64>::max() || step < 0 || step >= syllables.size())
        return {};
    if (step == 0)
        return QString::number(beat + 1);
    return syllables[step];
}

} // namespace batterlo
