/*
 * Turns a list of strokes into one notated bar of 4/4 and paints it. The strokes become rest and
 * note units, the units are searched for runs that share a beam within a beat, and drawing uses
 * both results, leaving flags off the beamed units. Positions and lengths are counted in slots, so
 * a length of 2 is a quarter note with 8 slots but an eighth with 16.
 */
#include "BatterloCore/Notation/StrumScoreRenderer.h"

#include "Common/Json.h"
#include "BatterloCore/Notation/NotationText.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <set>

namespace batterlo {

using notation::Face;

namespace {
// A slot is silent only when its text equals this exactly; an empty string counts as a stroke and
// is drawn as a down-stroke.
const QString kEmptySlot = QStringLiteral("\u00B7");
const QString kMuted = QStringLiteral("\u00D7");
const QString kUp = QStringLiteral("\u2191");
const QString kDown = QStringLiteral("\u2193");
} // namespace

// The values fill Part by position, so they must keep the order of its fields; a swap between two
// of the same type would still compile. The keys must match those toJson writes.
StrumScoreRenderer::Part StrumScoreRenderer::Part::fromJson(const common::json::Value& v) {
    using common::json::required;
    return Part{required<int>(v, "start"),   required<int>(v, "units"),  required<int>(v, "flags"),
                required<bool>(v, "rest"),   required<bool>(v, "attack"), required<bool>(v, "open"),
                required<bool>(v, "stem"),   required<bool>(v, "dotted"), required<bool>(v, "tieTo"),
                required<int>(v, "source")};
}

common::json::Value StrumScoreRenderer::Part::toJson() const {
    return common::json::Value{{"start", start}, {"units", units},   {"flags", flags}, {"rest", rest},
                               {"attack", attack}, {"open", open},   {"stem", stem},   {"dotted", dotted},
                               {"tieTo", tieTo}, {"source", source}};
}

// Splits the bar into segments, one per stroke plus any silence before the first, and then each
// segment into units that have a note value. The units come back in order and cover all slots
// without gaps.
std::vector<StrumScoreRenderer::Part> StrumScoreRenderer::parts(const QStringList& strokes) {
    const int n = int(strokes.size());
    if (n != 8 && n != 16)
        return {};
    const int perBeat = n / 4;
    // The lengths run from long to short, so the first that fits is the longest. Those divisible
    // by 3 are dotted values, and the final 1 makes sure something always fits.
    const std::vector<int> allowed = n == 16 ? std::vector<int>{16, 12, 8, 6, 4, 3, 2, 1}
                                             : std::vector<int>{8, 6, 4, 3, 2, 1};
    std::vector<int> hits;
    for (int i = 0; i < n; ++i)
        if (strokes[i] != kEmptySlot)
            hits.push_back(i);

    struct Segment { int start, length; bool silent; int source; };
    std::vector<Segment> segments;
    if (hits.empty()) {
        segments.push_back({0, n, true, 0});
    } else {
        if (hits.front() != 0)
            segments.push_back({0, hits.front(), true, 0});
        // A stroke lasts until the next one or the end of the bar, so dots after it lengthen it
        // and do not become rests.
        for (std::size_t k = 0; k < hits.size(); ++k) {
            const int end = k + 1 < hits.size() ? hits[k + 1] : n;
            segments.push_back({hits[k], end - hits[k], false, hits[k]});
        }
    }

    std::vector<Part> result;
    for (const Segment& s : segments) {
        int position = s.start;
        int remaining = s.length;
        while (remaining > 0) {
            // A unit that starts off the beat stops at the next beat, while one on a beat may run
            // on. With 16 slots and strokes at 3 and 10, the first lasts 7 slots: one sixteenth up
            // to slot 4, tied to 6 slots, a dotted quarter.
            int cap = position % perBeat == 0 ? n : perBeat - position % perBeat;
            cap = std::min(cap, remaining);
            int unit = 1;
            for (int a : allowed)
                if (a <= cap) {
                    unit = a;
                    break;
                }
            // The length in quarter notes. It is a whole number over 2 or 4, which a double holds
            // exactly, so the equality tests below are reliable.
            const double h = double(unit) / perBeat;
            Part p;
            p.start = position;
            p.units = unit;
            p.flags = h < 0.5 ? 2 : (h < 1 ? 1 : 0);
            p.dotted = h == 0.75 || h == 1.5 || h == 3;
            p.open = h >= 2;
            p.stem = h < 4;
            p.rest = s.silent;
            // Only the first unit of a stroke is struck; the later ones are continuations, each
            // reached by a tie from the unit before.
            p.attack = !s.silent && position == s.start;
            p.tieTo = !s.silent && unit < remaining;
            // Continuations keep the slot of their stroke, because their own slot holds no stroke
            // text.
            p.source = s.source;
            result.push_back(p);
            position += unit;
            remaining -= unit;
        }
    }
    return result;
}

// Collects struck, flagged notes beat by beat, so no beam crosses a beat. Rests and tied
// continuations are left out, and a run of one note is dropped, which leaves that note its own
// flags.
std::vector<std::vector<StrumScoreRenderer::Part>> StrumScoreRenderer::beamGroups(const std::vector<Part>& parts,
                                                                                   int base) {
    if (base != 8 && base != 16)
        return {};
    std::vector<std::vector<Part>> groups;
    for (int b = 0; b < 4; ++b) {
        const int from = b * base / 4, to = (b + 1) * base / 4;
        std::vector<Part> run;
        auto close = [&] {
            if (run.size() >= 2)
                groups.push_back(run);
            run.clear();
        };
        for (const Part& p : parts) {
            if (p.flags <= 0 || !p.attack || p.rest || p.start < from || p.start >= to)
                continue;
            // A note joins the run only if it starts where the previous one ended.
            if (!run.empty() && run.back().start + run.back().units != p.start)
                close();
            run.push_back(p);
        }
        close();
    }
    return groups;
}

void StrumScoreRenderer::draw(const QStringList& strokes, const QStringList& counts, const QString& label,
                              const QRectF& rect, QPainter& painter) {
    const int n = int(strokes.size());
    if ((n != 8 && n != 16) || counts.size() != n || rect.width() <= 0)
        return;
    const QColor ink = QColor::fromRgbF(0.09f, 0.12f, 0.10f);
    auto pen = [&](double width) { return QPen(ink, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin); };
    auto line = [&](QPointF a, QPointF b, double width) {
        painter.setPen(pen(width));
        painter.drawLine(a, b);
    };
    // Centres of equal slots across 616 units starting at 46: with 8 slots each is 77 wide and
    // slot 0 lies at 84.5.
    auto slotX = [n](int i) { return (i + 0.5) * (616.0 / n) + 46; };

    painter.save();
    painter.translate(rect.left(), rect.top());
    // Only the width sets the scale, and the rectangle's height is not consulted: at width 340 the
    // counts are centred 66 below its top.
    const double scale = rect.width() / 680.0;
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);

    notation::drawCentredText(painter, label, {12, 12}, Face::sans, 15, ink);
    notation::drawCentredText(painter, QStringLiteral("4"), {12, 72}, Face::sans, 18, ink);
    notation::drawCentredText(painter, QStringLiteral("4"), {12, 90}, Face::sans, 18, ink);

    for (double y : {54.0, 66.0, 78.0, 90.0, 102.0})
        line({32, y}, {662, y}, 0.65);
    line({32, 54}, {32, 102}, 1.5);
    line({662, 54}, {662, 102}, 1.5);

    const std::vector<Part> units = parts(strokes);
    const auto groups = beamGroups(units, n);
    std::set<int> beamed;
    for (const auto& g : groups)
        for (const Part& p : g)
            beamed.insert(p.start);

    // This leaves the painter without a pen, so outlines drawn later must set their own. The brush
    // is cleared again so that paths and the open notehead stay unfilled.
    auto fillCircle = [&](QPointF topLeft, double diameter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawEllipse(QRectF(topLeft, QSizeF(diameter, diameter)));
        painter.setBrush(Qt::NoBrush);
    };

    for (std::size_t k = 0; k < units.size(); ++k) {
        const Part& u = units[k];
        const double x = slotX(u.start);
        if (u.rest) {
            if (u.units * 2 >= n) {
                // A whole rest hangs below the staff line at 66; a half or dotted half rest sits
                // on top of it.
                const double y = u.units == n ? 66 : 61;
                painter.fillRect(QRectF(x - 6, y, 12, 5), ink);
            } else if (u.flags == 0) {
                QPainterPath path({x + 2, 62});
                path.lineTo(x - 4, 71);
                path.lineTo(x + 3, 78);
                path.lineTo(x - 3, 87);
                path.lineTo(x + 2, 93);
                painter.setPen(pen(2));
                painter.drawPath(path);
            } else {
                line({x + 4, 62}, {x - 2, 91}, 1.4);
                for (int j = 0; j < u.flags; ++j) {
                    const double y = 66 + 7 * j;
                    fillCircle({x - 5, y}, 5);
                    line({x - 1, y + 2}, {x + 4, y}, 1.5);
                }
            }
        } else {
            const QString text = strokes[u.source];
            // The mute is tested before the open head, so a long muted stroke still shows a cross.
            if (text == kMuted) {
                line({x - 5, 73}, {x + 5, 83}, 2.2);
                line({x - 5, 83}, {x + 5, 73}, 2.2);
            } else if (u.open) {
                painter.save();
                painter.translate(x, 78);
                painter.rotate(-0.6 * 180.0 / M_PI);
                painter.setPen(pen(1.5));
                painter.drawRect(QRectF(-6, -2.4, 12, 4.8));
                painter.restore();
            } else {
                line({x - 6, 82}, {x + 6, 74}, 4);
            }
            if (u.stem) {
                line({x + 6, 74}, {x + 6, 46}, 1.3);
                // Beamed notes get their beams after this loop, at the stem tops; flags here would
                // double them.
                if (!beamed.count(u.start)) {
                    for (int j = 0; j < u.flags; ++j) {
                        const double y = 46 + 6 * j;
                        QPainterPath flag({x + 6, y});
                        flag.quadTo({x + 18, y + 4}, {x + 11, y + 13});
                        painter.setPen(pen(1.8));
                        painter.drawPath(flag);
                    }
                }
            }
            if (u.attack) {
                // The up arrow is matched as an ending, so "PM↑" gives an up arrow with PM above
                // it. Tied continuations get no symbol.
                const QString symbol = text.endsWith(kUp) ? kUp : (text == kMuted ? kMuted : kDown);
                notation::drawCentredText(painter, symbol, {x, 30}, Face::sans, 15, ink);
                if (text.startsWith(QStringLiteral("PM")))
                    notation::drawCentredText(painter, QStringLiteral("PM"), {x, 12}, Face::sans, 11, ink);
            }
            if (u.tieTo && k + 1 < units.size()) {
                const double nextX = slotX(units[k + 1].start);
                const QPointF a(x + 8, 88), b(nextX - 8, 88);
                QPainterPath tie(a);
                tie.quadTo({(a.x() + b.x()) / 2, 99}, b);
                painter.setPen(pen(1.2));
                painter.drawPath(tie);
            }
        }
        if (u.dotted)
            fillCircle({x + 11, 74}, 3);
    }

    for (const auto& group : groups) {
        // The 6 is the stem's offset from the slot centre, so beams end exactly on the stems.
        const double first = slotX(group.front().start) + 6, last = slotX(group.back().start) + 6;
        line({first, 46}, {last, 46}, 4);
        std::size_t i = 0;
        // The second beam joins neighbouring sixteenths. One standing alone gets a stub of 10
        // units, to the left if it ends the group and otherwise to the right: after a dotted
        // eighth, the sixteenth's stub points back to it.
        while (i < group.size()) {
            if (group[i].flags != 2) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j + 1 < group.size() && group[j + 1].flags == 2)
                ++j;
            const double a = slotX(group[i].start) + 6;
            if (j > i) {
                line({a, 52}, {slotX(group[j].start) + 6, 52}, 3);
            } else {
                const bool lastOfGroup = i + 1 == group.size();
                line({a, 52}, {lastOfGroup ? a - 10 : a + 10, 52}, 3);
            }
            i = j + 1;
        }
    }

    // Every slot gets its count, including silent ones.
    for (int i = 0; i < n; ++i)
        notation::drawCentredText(painter, counts[i], {slotX(i), 132}, Face::sans, 13, ink);

    painter.restore();
}

} // namespace batterlo
