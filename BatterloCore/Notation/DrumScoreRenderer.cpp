/*
 * Draws one bar of drum notation, or a range of its beats, into a painter. Checked input goes
 * through layoutFor for horizontal positions, then a pass over the beats draws rests, heads and
 * labels while collecting a Mark for each event from NotationRhythm. A second pass cuts those
 * marks into runs for beam, which adds stems, flags and beams. Vertical positions are fixed units
 * from staffY, and one scale fits them to the rectangle. Callers short of width can first split a
 * bar with fittedBeatRanges and draw each range.
 */
#include "BatterloCore/Notation/DrumScoreRenderer.h"

#include "BatterloCore/Notation/NotationText.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace batterlo {

using notation::Face;

namespace {

const QColor kPaper = QColor::fromRgbF(239 / 255.0, 238 / 255.0, 231 / 255.0);
const QColor kInk = QColor::fromRgbF(0.1, 0.1, 0.1);
const QString kLegend =
    QStringLiteral("\u25B2 Tamb: line 4 \u00B7 Clap: line 3 \u00B7 Perc: line 2 \u00B7 Cowbell: top space");

enum class Head { oval, cross, triangle };

// Drums get ovals, cymbals and cross-stick get crosses, and the roles left over, which are those
// named in the legend, get triangles.
Head headOf(DrumRole role) {
    switch (role) {
    case DrumRole::kick:
    case DrumRole::floor:
    case DrumRole::snare:
    case DrumRole::rack:
        return Head::oval;
    case DrumRole::cross:
    case DrumRole::ride:
    case DrumRole::hatClosed:
    case DrumRole::hatOpen:
    case DrumRole::crash:
        return Head::cross;
    default:
        return Head::triangle;
    }
}

// Horizontal positions in units before scaling. The trailing value is the gap kept between the end
// of the last beat and the right end of the staff.
struct Layout {
    double staffLeft, staffRight, clefA, clefB, timeSignatureX, firstNote, trailing;
    bool drawsTimeSignature;
};

// One event with the notes struck on it; rests are kept too, with x as the centre of the heads.
// The group decides which marks may share a beam, while the beat limits the second and further
// beams.
struct Mark {
    NotationEvent event;
    std::vector<GrooveNote> notes;
    double x;
    qint64 group;
    qint64 beat;
};

QPen inkPen(double width, Qt::PenCapStyle cap = Qt::FlatCap) {
    return QPen(kInk, width, Qt::SolidLine, cap, Qt::MiterJoin);
}

void stroke(QPainter& p, QPointF a, QPointF b, double width, Qt::PenCapStyle cap = Qt::FlatCap) {
    p.setPen(inkPen(width, cap));
    p.setBrush(Qt::NoBrush);
    p.drawLine(a, b);
}

void fillEllipse(QPainter& p, const QRectF& box) {
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawEllipse(box);
}

void head(QPainter& p, double x, double y, DrumRole role) {
    p.save();
    switch (headOf(role)) {
    case Head::oval:
        p.translate(x, y);
        // Minus 0.3 radians, about 17 degrees, raises the right side of the oval, since y grows
        // downward.
        p.rotate(-0.3 * 180.0 / M_PI);
        fillEllipse(p, QRectF(-4.5, -3.2, 9, 6.4));
        break;
    case Head::cross:
        stroke(p, {x - 4, y - 3.5}, {x + 4, y + 3.5}, 1.5);
        stroke(p, {x - 4, y + 3.5}, {x + 4, y - 3.5}, 1.5);
        break;
    case Head::triangle: {
        QPainterPath path({x, y - 4});
        path.lineTo(x - 4.5, y + 3);
        path.lineTo(x + 4.5, y + 3);
        path.closeSubpath();
        path.setFillRule(Qt::WindingFill);
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawPath(path);
        break;
    }
    }
    p.restore();
}

// A small head with stem, slash and flag, centred on g. It changes pen and brush without restoring
// them, so later drawing must set its own.
void grace(QPainter& p, double g, double y) {
    fillEllipse(p, QRectF(g - 2.8, y - 2, 5.6, 4));
    stroke(p, {g + 2, y}, {g + 2, y - 23}, 0.8);
    stroke(p, {g - 2, y - 14}, {g + 6, y - 19}, 0.8);
    QPainterPath flag({g + 2, y - 23});
    flag.quadTo({g + 12, y - 18}, {g + 7, y - 13});
    p.setPen(inkPen(1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(flag);
}

// Expects one run from the second pass of draw, in order of time. Stems all rise to one height, 32
// above the highest head: a hat at 53 with a kick at 93 puts the beam at 21.
void beam(QPainter& p, const std::vector<Mark>& marks) {
    std::vector<double> ys;
    for (const Mark& m : marks)
        for (const GrooveNote& n : m.notes)
            ys.push_back(DrumScoreRenderer::staffY(n.role));
    if (ys.empty())
        return;
    const double beamY = *std::min_element(ys.begin(), ys.end()) - 32;
    for (const Mark& m : marks) {
        if (m.notes.empty())
            continue;
        // Larger y is lower on the page, so this finds the bottom head. Notes struck together thus
        // share a single stem, starting from that head.
        double lowest = -1e9;
        for (const GrooveNote& n : m.notes)
            lowest = std::max(lowest, DrumScoreRenderer::staffY(n.role));
        stroke(p, {m.x + 4, lowest}, {m.x + 4, beamY}, 1.2);
    }
    qint64 levels = 0;
    for (const Mark& m : marks)
        levels = std::max(levels, m.event.beams);
    // Events with no beam count are done once they have their stem.
    if (levels <= 0)
        return;
    // A lone mark has nothing to be joined to, so it gets one curved flag per level. Returning
    // here also ensures the beam code below has at least two marks.
    if (marks.size() == 1) {
        const double x = marks.front().x;
        for (qint64 j = 0; j < levels; ++j) {
            const double ly = beamY + 5.5 * double(j);
            QPainterPath flag({x + 4, ly});
            flag.cubicTo({x + 18, ly + 5}, {x + 14, ly + 10}, {x + 10, ly + 16});
            p.setPen(inkPen(1.8));
            p.setBrush(Qt::NoBrush);
            p.drawPath(flag);
        }
        return;
    }
    const std::size_t count = marks.size();
    for (qint64 j = 0; j < levels; ++j) {
        const double ly = beamY + 5.5 * double(j);
        auto linked = [&](std::size_t a, std::size_t b) {
            // The first beam may run across beats of a group, but further ones join only marks in
            // the same beat. Both ends must carry the level.
            return marks[a].event.beams > j && marks[b].event.beams > j && (j == 0 || marks[a].beat == marks[b].beat);
        };
        for (std::size_t k = 0; k < count; ++k) {
            if (marks[k].event.beams <= j)
                continue;
            const bool toNext = k + 1 < count && linked(k, k + 1);
            const bool toPrevious = k > 0 && linked(k - 1, k);
            if (toNext)
                stroke(p, {marks[k].x + 4, ly}, {marks[k + 1].x + 4, ly}, j == 0 ? 3.5 : 2.8);
            // A mark with no partner on this level gets a short stub. In a dotted eighth followed
            // by a sixteenth, the sixteenth ends the run and its second beam points left, back to
            // the eighth.
            if (!toNext && !toPrevious) {
                const bool last = k + 1 == count;
                const std::size_t neighbour = last ? k - 1 : k + 1;
                // The stub takes 0.4 of the distance to the neighbour, at most 8: a gap of 15
                // gives 6, a gap of 30 gives 8. Two marks or more guarantee that the neighbour
                // exists.
                const double length = std::min(0.4 * std::abs(marks[neighbour].x - marks[k].x), 8.0);
                const bool left = marks[k].event.step != 0 || last;
                const double x = marks[k].x + 4;
                stroke(p, {x, ly}, {left ? x - length : x + length, ly}, 2.8);
            }
        }
    }
}

// The compact form shows the time signature only where the first bar begins; a later bar or a
// later part of a split bar leaves it out and starts its notes further left.
Layout layoutFor(const Groove& groove, qint64 bar, qint64 start, double width, bool compact) {
    const double first = DrumScoreRenderer::firstNoteOffset(groove, bar, start, compact);
    if (compact)
        return {8, width - 10, 14, 21, 42, first, 8, bar == 0 && start == 0};
    return {16, width - 20, 30, 37, 60, first, 12, true};
}

} // namespace

// The 24 extra units hold the row of counts, and draw moves the legend down by the same amount.
double DrumScoreRenderer::measureHeight(bool showsCounts) { return showsCounts ? 184 : 160; }

// Shared by layoutFor and fittedBeatRanges, so the width used for splitting agrees with the width
// drawn. In compact form 4/4 starts its notes at 64, while 12/8 needs 76 for two digits.
double DrumScoreRenderer::firstNoteOffset(const Groove& groove, qint64 bar, qint64 startingBeat, bool compact) {
    if (!compact)
        return 88;
    if (bar != 0 || startingBeat != 0)
        return 44;
    return (groove.beats > 9 || groove.denominator > 9) ? 76 : 64;
}

// Staff lines lie at 58, 68, 78, 88 and 98, so values ending in 8 sit on a line and those ending
// in 3 in a space. The crash at 48 is one line above the staff and gets its own short line in
// draw.
double DrumScoreRenderer::staffY(DrumRole role) {
    switch (role) {
    case DrumRole::kick: return 93;
    case DrumRole::floor: return 83;
    case DrumRole::snare: return 73;
    case DrumRole::cross: return 73;
    case DrumRole::rack: return 63;
    case DrumRole::cowbell: return 63;
    case DrumRole::ride: return 58;
    case DrumRole::hatClosed: return 53;
    case DrumRole::hatOpen: return 53;
    case DrumRole::crash: return 48;
    case DrumRole::percussion: return 88;
    case DrumRole::clap: return 78;
    case DrumRole::tambourine: return 68;
    }
    return 73;
}

// Gives each beat the index of the first beat in its beam group. Plain 6/8 yields {0, 0, 0, 3, 3,
// 3}, and 7/8 grouped 2, 2, 3 yields {0, 0, 2, 2, 4, 4, 4}. For other denominators, or a grouping
// that does not add up to the bar, each beat stands alone.
std::vector<qint64> DrumScoreRenderer::pulseGroups(const Groove& groove, const std::vector<qint64>& subdivisions) {
    const qint64 beats = std::max<qint64>(groove.beats, 0);
    std::vector<qint64> own(static_cast<std::size_t>(beats));
    for (qint64 i = 0; i < beats; ++i)
        own[std::size_t(i)] = i;
    if (groove.denominator != 8)
        return own;
    std::vector<qint64> grouping;
    if (groove.grouping)
        grouping = *groove.grouping;
    else if (beats >= 6 && beats % 3 == 0)
        grouping.assign(std::size_t(beats / 3), 3);
    else
        grouping.assign(std::size_t(beats), 1);
    qint64 sum = 0;
    for (qint64 g : grouping) {
        // Together with the sum test below, this keeps the writes into result within the bar.
        if (g < 1 || g > beats)
            return own;
        sum += g;
    }
    if (grouping.empty() || sum != beats)
        return own;
    std::vector<qint64> result(static_cast<std::size_t>(beats));
    qint64 first = 0;
    for (qint64 g : grouping) {
        bool triple = false;
        for (qint64 b = first; b < first + g; ++b)
            if (std::size_t(b) < subdivisions.size() && subdivisions[std::size_t(b)] == 3)
                triple = true;
        // One triplet beat splits its whole group into single beats, so no beam runs across it:
        // 6/8 with a triplet on the fifth beat becomes {0, 0, 0, 3, 4, 5}.
        for (qint64 b = first; b < first + g; ++b)
            result[std::size_t(b)] = triple ? b : first;
        first += g;
    }
    return result;
}

// Splits a bar for the compact layout into half-open beat ranges that follow each other and cover
// it completely. Unusable input gives an empty list.
std::vector<BeatRange> DrumScoreRenderer::fittedBeatRanges(const Groove& groove, qint64 bar, double width) {
    const qint64 beats = groove.beats;
    if (beats < 1 || beats > 64 || bar < 0 || bar >= groove.bars || !std::isfinite(width))
        return {};
    // Counts the whole bars present by division, which avoids multiplying bar by beats.
    if (qint64(groove.subdivisions.size()) / beats < bar + 1)
        return {};

    std::vector<qint64> boundaries;
    std::vector<qint64> groups;
    // An explicit grouping counts here for any denominator, unlike in pulseGroups; the groups of
    // three are assumed only for eighths.
    if (groove.grouping)
        groups = *groove.grouping;
    else if (beats >= 6 && beats % 3 == 0 && groove.denominator == 8)
        groups.assign(std::size_t(beats / 3), 3);
    if (!groups.empty()) {
        bool valid = qint64(groups.size()) <= beats;
        qint64 sum = 0;
        for (qint64 g : groups) {
            if (g < 1 || g > beats)
                valid = false;
            sum += g;
        }
        // Groups of 3 and 3 give boundaries 3 and 6. A grouping that does not fit leaves the list
        // empty, and the bar is then cut between any two beats.
        if (valid && sum == beats) {
            qint64 running = 0;
            for (qint64 g : groups)
                boundaries.push_back(running += g);
        }
    }

    std::vector<BeatRange> ranges;
    qint64 start = 0;
    while (start < beats) {
        // The 18 is the right margin of 10 plus the trailing 8 of the compact layout and must
        // follow changes there.
        const double room = std::max(width - firstNoteOffset(groove, bar, start, true) - 18, 1.0);
        double sum = 0;
        qint64 end = beats;
        for (qint64 i = start; i < beats; ++i) {
            qint64 steps = groove.subdivisions[std::size_t(bar * beats + i)];
            // Each step needs 14 units, counted for at least 2 and at most 4 steps, so a beat asks
            // for 28, 42 or 56.
            steps = steps < 3 ? 2 : (steps > 4 ? 4 : steps);
            sum += 14.0 * double(steps);
            // The first beat of a range is accepted however narrow the room is, so each range
            // holds at least one beat and the outer loop advances.
            if (i > start && sum > room) {
                // The largest group boundary inside (start, i], when there is one.
                qint64 best = -1;
                for (qint64 b : boundaries)
                    if (b > start && b <= i)
                        best = std::max(best, b);
                // In 6/8 with two steps a beat and width 200, the first range has 200 - 64 - 18 =
                // 118 units. The fifth beat would bring 140, so the cut falls back to boundary 3
                // and the ranges are (0, 3) and (3, 6). Without a boundary in reach the cut comes
                // right before the beat that overflows.
                end = best > 0 ? best : i;
                break;
            }
        }
        ranges.emplace_back(start, end);
        start = end;
    }
    return ranges;
}

void DrumScoreRenderer::draw(const Groove& groove, qint64 bar, const QRectF& rect, QPainter& painter,
                             bool showsCounts, const QStringList& keyLabels, bool showMeasureNumber,
                             bool compactLayout, std::optional<BeatRange> beatRange) {
    if (groove.bars < 1 || groove.bars > 1024 || groove.beats < 1 || groove.beats > 64)
        return;
    if (bar < 0 || bar >= groove.bars)
        return;
    // This comes after the bounds on bars and beats, so the product stays small. It also
    // guarantees that the slice of subdivisions taken later exists.
    if (qint64(groove.subdivisions.size()) < groove.bars * groove.beats)
        return;
    // Written as negated comparisons so that a NaN size is refused too.
    if (!(rect.width() >= 160) || !(rect.height() > 0))
        return;
    qint64 start = 0, end = groove.beats;
    if (beatRange) {
        if (beatRange->first < 0 || beatRange->second > groove.beats || beatRange->first >= beatRange->second)
            return;
        start = beatRange->first;
        end = beatRange->second;
    }

    painter.save();
    const double H = measureHeight(showsCounts);
    // Content is shrunk to the height but never enlarged. Dividing the width by the same factor
    // still fills the rectangle: 400 by 92 with counts gives scale 0.5 and W = 800.
    const double s = std::min(rect.height() / H, 1.0);
    painter.translate(rect.left(), rect.top());
    painter.scale(s, s);
    const double W = rect.width() / s;
    painter.setRenderHint(QPainter::Antialiasing, true);

    const Layout L = layoutFor(groove, bar, start, W, compactLayout);
    // The beats drawn share the remaining width equally, whatever their subdivision. A width of
    // 540 with four beats in the full layout gives (520 - 88 - 12) / 4 = 105 each.
    const double beatWidth = (L.staffRight - L.firstNote - L.trailing) / double(end - start);
    const double tripletSpan = beatWidth * 2 / 3;

    painter.fillRect(QRectF(0, 0, W, H), kPaper);
    painter.setBrush(kInk);
    painter.setPen(inkPen(1));

    for (double y : {58.0, 68.0, 78.0, 88.0, 98.0})
        stroke(painter, {L.staffLeft, y}, {L.staffRight, y}, 0.75);
    // The closing line appears only when the range reaches the end of the bar, so a split bar
    // stays open at its cut.
    if (end == groove.beats)
        stroke(painter, {L.staffRight, 58}, {L.staffRight, 98}, 1.6);
    // Two upright blocks between the second and fourth lines form the percussion clef.
    painter.fillRect(QRectF(L.clefA, 68, 3.5, 20), kInk);
    painter.fillRect(QRectF(L.clefB, 68, 3.5, 20), kInk);

    if (L.drawsTimeSignature) {
        notation::drawCentredText(painter, QString::number(groove.beats), {L.timeSignatureX, 68}, Face::sans, 18, kInk);
        notation::drawCentredText(painter, QString::number(groove.denominator), {L.timeSignatureX, 88}, Face::sans, 18,
                                  kInk);
    }
    if (showMeasureNumber)
        notation::drawCentredText(painter, QString::number(bar + 1), {L.staffRight - 5, 11}, Face::sans, 9, kInk);

    std::vector<GrooveNote> barNotes;
    for (GrooveNote& n : groove.activeNotes())
        if (n.bar == bar)
            barNotes.push_back(std::move(n));

    std::vector<qint64> barSubdivisions(groove.subdivisions.begin() + bar * groove.beats,
                                        groove.subdivisions.begin() + (bar + 1) * groove.beats);
    const std::vector<qint64> groups = pulseGroups(groove, barSubdivisions);

    std::vector<Mark> marks;
    for (qint64 R = start; R < end; ++R) {
        const qint64 subdivision = barSubdivisions[std::size_t(R)];
        // A beat with another subdivision keeps its width but gets no label, events or counts.
        if (subdivision < 2 || subdivision > 4)
            continue;
        const double beatX = double(R - start) * beatWidth + L.firstNote;
        // Labels are indexed by the beat within the bar, not within the drawn range, and beats
        // past the end of the list go without.
        if (R < keyLabels.size())
            notation::drawCentredText(painter, keyLabels[R], {beatX, 13}, Face::sans, 10, kInk);

        const auto events = NotationRhythm::pulse(groove, bar, R);
        bool triplet = false;
        for (const NotationEvent& event : events) {
            triplet = triplet || event.triplet;
            std::vector<GrooveNote> notes;
            for (const GrooveNote& n : barNotes)
                if (n.beat == R && n.step == event.step)
                    notes.push_back(n);
            const double x = double(event.step) / double(subdivision) * beatWidth + beatX;
            // Rests are recorded as well, because the second pass ends a beam at them.
            marks.push_back(Mark{event, notes, x, groups[std::size_t(R)], R});

            if (event.isRest) {
                // No beams means a quarter rest, drawn as one zigzag stroke. Shorter rests get one
                // hook per beam, 6 units apart, on a slanted stem that grows with their number.
                if (event.beams == 0) {
                    QPainterPath path({x - 2, 65});
                    path.lineTo(x + 3, 71);
                    path.lineTo(x - 3, 78);
                    path.lineTo(x + 3, 84);
                    path.quadTo({x - 8, 83}, {x - 2, 91});
                    painter.setPen(inkPen(2, Qt::RoundCap));
                    painter.setBrush(Qt::NoBrush);
                    painter.drawPath(path);
                } else {
                    for (qint64 j = 0; j < event.beams; ++j) {
                        const double y = 69 + 6 * double(j);
                        fillEllipse(painter, QRectF(x - 4, y - 2.5, 4.5, 4.5));
                        stroke(painter, {x - 1, y}, {x + 5, y - 3}, 1.3);
                    }
                    stroke(painter, {x + 5, 66}, {x - 1, 88 + 3 * double(event.beams - 1)}, 1.3);
                }
                if (event.dotted)
                    fillEllipse(painter, QRectF(x + 10, 71.7, 2.6, 2.6));
                continue;
            }
            for (const GrooveNote& note : notes) {
                const double y = staffY(note.role);
                head(painter, x, y, note.role);
                // Open and closed hats share a head and a height; the small circle above is what
                // tells them apart.
                if (note.role == DrumRole::hatOpen) {
                    painter.setPen(inkPen(1));
                    painter.setBrush(Qt::NoBrush);
                    painter.drawEllipse(QRectF(x - 3.5, y - 17, 7, 7));
                }
                if (note.role == DrumRole::crash)
                    stroke(painter, {x - 7, 48}, {x + 7, 48}, 0.9);
                if (note.articulation == QLatin1String("accent")) {
                    notation::drawCentredText(painter, QStringLiteral(">"), {x, y - 13}, Face::sans, 12, kInk);
                } else if (note.articulation == QLatin1String("ghost")) {
                    notation::drawCentredText(painter, QStringLiteral("("), {x - 8, y}, Face::sans, 12, kInk);
                    notation::drawCentredText(painter, QStringLiteral(")"), {x + 8, y}, Face::sans, 12, kInk);
                } else if (note.articulation == QLatin1String("flam")) {
                    grace(painter, x - 12, y);
                }
                if (event.dotted) {
                    // A dot on a staff line would be hard to see, so it moves up half a space: a
                    // ride at 58 has its dot at 53, while a snare at 73 is already in a space and
                    // keeps 73.
                    const bool onLine = std::fmod(std::abs(y - 58), 10.0) < 0.1;
                    const double d = onLine ? y - 5 : y;
                    fillEllipse(painter, QRectF(x + 8, d - 1.3, 2.6, 2.6));
                }
            }
        }
        if (triplet) {
            // The third note of a triplet starts two thirds into the beat, so the bracket ends
            // just past it, with a gap in the middle for the figure.
            const double x1 = beatX - 3, x2 = beatX + tripletSpan + 3, m = (x1 + x2) / 2;
            stroke(painter, {x1, 14}, {x1, 10}, 0.8);
            stroke(painter, {x1, 10}, {m - 7, 10}, 0.8);
            stroke(painter, {m + 7, 10}, {x2, 10}, 0.8);
            stroke(painter, {x2, 10}, {x2, 14}, 0.8);
            notation::drawCentredText(painter, QStringLiteral("3"), {m, 10}, Face::sans, 9, kInk);
        }
        // Sticking and counts follow the steps of the beat rather than its events, so they also
        // appear under rests.
        for (qint64 i = 0; i < subdivision; ++i) {
            const double x = double(i) / double(subdivision) * beatWidth + beatX;
            if (groove.sticking) {
                for (const StickingMark& mark : *groove.sticking) {
                    if (mark.bar == bar && mark.beat == R && mark.step == i) {
                        notation::drawCentredText(painter,
                                                  mark.hand == StickingMark::Hand::left ? QStringLiteral("L")
                                                                                        : QStringLiteral("R"),
                                                  {x, 125}, Face::sans, 10, kInk);
                        // If several marks name the same step, the first one in the list is shown.
                        break;
                    }
                }
            }
            if (showsCounts)
                notation::drawCentredText(painter, NotationRhythm::countLabel(R, i, subdivision), {x, 145}, Face::sans,
                                          9, kInk);
        }
    }

    // Stems wait for this pass because their height depends on every note in the run. A run ends
    // at a rest, at a change of group and around a mark without beams, which is handed over on its
    // own.
    std::vector<Mark> current;
    auto flush = [&] {
        if (!current.empty())
            beam(painter, current);
        current.clear();
    };
    for (const Mark& mark : marks) {
        if (mark.event.isRest) {
            flush();
        } else if (mark.event.beams == 0) {
            flush();
            current.push_back(mark);
            flush();
        } else {
            if (!current.empty() && current.back().group != mark.group)
                flush();
            current.push_back(mark);
        }
    }
    // The last run has no following mark to end it.
    flush();

    // Looks at the whole bar, so each part of a split bar shows the legend even if those notes
    // fall in another part.
    const bool handPercussion = std::any_of(barNotes.begin(), barNotes.end(), [](const GrooveNote& n) {
        return n.role == DrumRole::percussion || n.role == DrumRole::tambourine || n.role == DrumRole::clap ||
               n.role == DrumRole::cowbell;
    });
    if (handPercussion)
        notation::drawCentredText(painter, kLegend, {W / 2, showsCounts ? 169.0 : 145.0}, Face::sans, 8, kInk);

    painter.restore();
}

} // namespace batterlo
