/*
 * Turns a bar of strokes or gate steps into compact JSON, reads that JSON back into a drawing, and
 * paints it as slash notation or as hand-motion arrows. payload writes the choices and the playing
 * position, apply reduces them to sixteen slots with an articulation each, and paint or image
 * renders the result without looking at the input again. Both painters share one grid: a beat is
 * four slots, and an eighth-note drawing visits just the even ones. What apply stores is therefore
 * the rule the painters rely on, sixteen hits and sixteen articulations.
 */
#include "Veltrane/Guitar/screens/ZaveStrumNotation.h"

#include "Common/Error.h"
#include "Common/Json.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace cj = common::json;

namespace strumnotation {

namespace {

// The list starts as an explicit array so that an empty vector is written as [] and not as null.
cj::Value numbers(const std::vector<int>& values) {
    cj::Value list = cj::Value::array();
    for (int v : values)
        list.push_back(v);
    return list;
}

cj::Value texts(const QStringList& values) {
    cj::Value list = cj::Value::array();
    for (const QString& v : values)
        list.push_back(v.toStdString());
    return list;
}

// The painters floor the phase and cast it to an integer, which has no defined result for NaN or
// infinity, so such values become the fallback here.
double finite(double value, double fallback = 0) { return std::isfinite(value) ? value : fallback; }

// Gives exactly sixteen values whatever comes in: short lists are padded with 0, longer ones are
// cut, and a value that is not an array gives all zeros. An entry counts only if it is the integer
// 1, so [1, 0, 2] becomes 1, 0, 0 and thirteen more zeros.
std::vector<int> intsFrom(const cj::Value& v) {
    std::vector<int> out(16, 0);
    if (!v.is_array())
        return out;
    for (size_t i = 0; i < std::min<size_t>(16, v.size()); ++i)
        out[i] = v[i].is_number_integer() && v[i].get<std::int64_t>() == 1 ? 1 : 0;
    return out;
}

// A member, or null when it is missing (a const lookup must not insert).
const cj::Value& member(const cj::Value& object, const char* key) {
    // Static because callers hold on to the returned reference; a local null would be gone by the
    // time they read it.
    static const cj::Value none;
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

// Slots 0 to 3 read 1, e, &, a and slot 4 starts again at 2, so slot 6 is "&" and slot 12 is "4".
// An eighth-note drawing passes even slots only and so reads 1 & 2 & 3 & 4 &.
QString countLabel(int slot) {
    switch (slot % 4) {
    case 0: return QString::number(slot / 4 + 1);
    case 1: return QStringLiteral("e");
    case 2: return QStringLiteral("&");
    default: return QStringLiteral("a");
    }
}

} // namespace

// With capturing set, every position field takes a fixed value, so the same pattern and choices
// give the same text wherever the transport stands. The view compares these texts to decide
// whether to draw again.
QByteArray payload(const Input& in) {
    const bool live = !in.capturing;
    bool running = live && in.transportRunning;
    // A pinned bar shows the playing position only while it is also the current one: with
    // notationPattern "B" and current "A", the drawing of B stays unlit.
    if (in.notationPattern && *in.notationPattern != in.current)
        running = false;
    const ZaveRhythmVisualState& v = in.visual;
    cj::Value pattern = {{"A", numbers(in.A)},
                         {"B", numbers(in.B)},
                         {"current", (in.notationPattern ? *in.notationPattern : in.current).toStdString()},
                         {"subdivision", in.subdivision.toStdString()},
                         {"articulationA", texts(in.articulationA)},
                         {"articulationB", texts(in.articulationB)}};
    // The pattern's current member already carries the pinned letter, which is how apply picks the
    // right bar. An absent gate pattern is written as an empty list and is told apart from an
    // empty gate by the tool name. A contact of -1 means there is none.
    cj::Value body = {{"pattern", pattern},
                      {"tool", in.gatePattern ? "gate" : "strum"},
                      {"gatePattern", numbers(in.gatePattern.value_or(std::vector<int>{}))},
                      {"display", in.display.toStdString()},
                      {"counts", in.showsCounts},
                      {"notationPattern", in.notationPattern.value_or(QString()).toStdString()},
                      {"running", running},
                      {"heard", live ? v.heardSeconds : 0.0},
                      {"phase", live ? v.masterPhase : 0.0},
                      {"gridSeconds", live ? v.gridSeconds : 0.1},
                      {"beat", live ? v.beat : 0},
                      {"contact", live && v.strumContactSeconds ? *v.strumContactSeconds : -1.0},
                      {"up", live && v.strumUp}};
    try {
        return cj::writeBytes(body);
    } catch (const std::exception&) {
        // apply refuses this text because it has no pattern, so a failed write cannot pass for an
        // empty bar.
        return QByteArrayLiteral("{}");
    }
}

// The height grows in proportion to the width inside the 6 pixel margins, plus fixed room for the
// counts. A width of 652 with counts gives 640 * 116 / 640 + 13 + 22 = 151, and 129 without them.
// The negated comparison also turns away NaN, and a width under 12 leaves just the fixed part.
std::optional<double> proposedHeight(const Input& in, double width) {
    if (!in.gatePattern || in.display != QLatin1String("notation") || !(width > 0))
        return std::nullopt;
    return std::max(0.0, width - 12) * 116.0 / 640.0 + 13 + (in.showsCounts ? 22 : 0);
}

// Only a missing or malformed pattern object is refused here; most other members fall back to a
// default when they are absent. The hits and articulations are always filled to sixteen entries
// before the drawing is returned, since the painters index them unchecked.
Drawing Drawing::apply(const QByteArray& text) {
    const cj::Value body = cj::parse(text);
    if (!body.is_object() || !member(body, "pattern").is_object())
        throw common::DecodingError(QStringLiteral("The drawing has no pattern."));
    const cj::Value& pattern = member(body, "pattern");
    Drawing d;
    d.m_gate = body.value("tool", std::string()) == "gate";
    d.m_motion = body.value("display", std::string()) == "motion";
    d.m_counts = body.value("counts", true);
    d.m_running = body.value("running", false);
    d.m_phase = member(body, "phase").is_number() ? finite(member(body, "phase").get<double>()) : 0;
    d.m_bar = QString::fromStdString(pattern.value("current", std::string("A")));
    // Any letter other than "B" reads bar A, so an unknown or empty current still gives a drawing.
    const bool isB = d.m_bar == QLatin1String("B");
    if (d.m_gate) {
        // A gate has one step per sixteenth, so the strum's subdivision is ignored and no slot is
        // skipped.
        d.m_sixteenths = true;
        d.m_hits = intsFrom(member(body, "gatePattern"));
        d.m_articulation.assign(16, QStringLiteral("normal"));
    } else {
        d.m_sixteenths = pattern.value("subdivision", std::string()) == "sixteenth";
        d.m_hits = intsFrom(member(pattern, isB ? "B" : "A"));
        // All slots start as normal, so a short list or an entry that is not text leaves the rest
        // of the bar readable.
        d.m_articulation.assign(16, QStringLiteral("normal"));
        const cj::Value& marks = member(pattern, isB ? "articulationB" : "articulationA");
        if (marks.is_array())
            for (size_t i = 0; i < std::min<size_t>(16, marks.size()); ++i)
                if (marks[i].is_string())
                    d.m_articulation[i] = QString::fromStdString(marks[i].get<std::string>());
    }
    return d;
}

// The size is raised to at least one pixel because a QImage with a zero side is null. paint still
// gets the size asked for, so a zero or negative one yields a blank pixel.
QImage Drawing::image(int width, int height, const Colours& colours) const {
    QImage out(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it must be cleared before painting.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, width, height, colours);
    return out;
}

void Drawing::paint(QPainter& painter, double width, double height, const Colours& colours) const {
    if (width <= 0 || height <= 0)
        return;
    if (m_motion)
        paintMotion(painter, width, height, colours);
    else
        paintNotation(painter, width, height, colours);
}

// Slash rhythm on a one-line staff: a slash head with a stem for each stroke or open step, a
// rest for the silent ones, beams joining the notes of each beat, the stroke direction above
// and the counts below.
void Drawing::paintNotation(QPainter& p, double width, double height, const Colours& c) const {
    // The counts take at most a quarter of the height, and the staff is placed in what remains. At
    // a height of 100 the band is 22, the staff lies at 78 * 0.62 = 48.36 and the unit is 78 / 6 =
    // 13. Heads, stems, beams and rests are all measured in that unit.
    const double countsBand = m_counts ? std::min(22.0, height * 0.25) : 0;
    const double left = 6, right = width - 6;
    const double usable = std::max(1.0, right - left);
    const double staffY = (height - countsBand) * 0.62;
    const double unit = std::clamp((height - countsBand) / 6.0, 4.0, 18.0);
    // In eighths the step is 2 and a beat has two places, slots 0 and 2 of its four; strokes
    // stored in odd slots are not drawn.
    const int step = m_sixteenths ? 1 : 2;
    const int perBeat = 4 / step;
    const double beatWidth = usable / 4;
    const double slotWidth = beatWidth / perBeat;

    QPen staff(c.muted, 1);
    p.setPen(staff);
    p.drawLine(QPointF(left, staffY), QPointF(right, staffY));
    // Only the two ends of the bar get a vertical line.
    for (int beat = 0; beat <= 4; ++beat)
        if (beat == 0 || beat == 4)
            p.drawLine(QPointF(left + beat * beatWidth, staffY - unit * 2), QPointF(left + beat * beatWidth, staffY + unit * 2));

    // The phase counts sixteenths and may run past the bar or below zero, so it is wrapped into 0
    // to 15: 17.3 gives slot 1, and -0.5 floors to -1 and gives 15. The value -1 stands for not
    // running and matches no slot.
    const int playing = m_running ? int(((static_cast<qint64>(std::floor(m_phase)) % 16) + 16) % 16) : -1;
    QFont font = p.font();
    font.setPixelSize(int(std::max(8.0, unit * 1.1)));
    font.setBold(true);
    p.setFont(font);

    for (int beat = 0; beat < 4; ++beat) {
        std::vector<double> stemsX;
        for (int k = 0; k < perBeat; ++k) {
            const int slot = beat * 4 + k * step;
            const double x = left + beat * beatWidth + (k + 0.5) * slotWidth;
            const bool hit = m_hits[size_t(slot)] == 1;
            // In eighths a place covers two slots, so a position in slot 3 lights the place that
            // starts at slot 2.
            const bool playingHere = playing >= slot && playing < slot + step;
            const QColor colour = playingHere ? c.playing : hit ? c.ink : c.muted;
            // The glow goes down first so that the note or rest is painted over it.
            if (playingHere) {
                p.setPen(Qt::NoPen);
                QColor glow = c.playing;
                glow.setAlphaF(0.22);
                p.setBrush(glow);
                p.drawRoundedRect(QRectF(x - slotWidth / 2 + 1, staffY - unit * 3.6, slotWidth - 2, unit * 5.2), 3, 3);
            }
            if (hit) {
                const QString& touch = m_articulation[size_t(slot)];
                p.setPen(QPen(colour, std::max(1.5, unit * 0.28), Qt::SolidLine, Qt::RoundCap));
                // A muted stroke has a cross for its head, but it keeps the stem and joins the
                // beam like any other.
                if (touch == QLatin1String("muted")) {
                    p.drawLine(QPointF(x - unit * 0.5, staffY - unit * 0.5), QPointF(x + unit * 0.5, staffY + unit * 0.5));
                    p.drawLine(QPointF(x - unit * 0.5, staffY + unit * 0.5), QPointF(x + unit * 0.5, staffY - unit * 0.5));
                } else {
                    // The slash head.
                    QPainterPath head;
                    head.moveTo(x - unit * 0.7, staffY + unit * 0.55);
                    head.lineTo(x - unit * 0.2, staffY + unit * 0.55);
                    head.lineTo(x + unit * 0.7, staffY - unit * 0.55);
                    head.lineTo(x + unit * 0.2, staffY - unit * 0.55);
                    head.closeSubpath();
                    p.setPen(Qt::NoPen);
                    p.setBrush(colour);
                    p.drawPath(head);
                }
                p.setPen(QPen(colour, 1.3));
                p.drawLine(QPointF(x + unit * 0.6, staffY - unit * 0.4), QPointF(x + unit * 0.6, staffY - unit * 3));
                // Only struck slots leave a stem here, and the count decides after the beat
                // between a beam, a lone flag or nothing.
                stemsX.push_back(x + unit * 0.6);
                if (!m_gate) {
                    // The hand moves down and up by turns on the grid, rests included, so the
                    // direction follows from the place and not from the previous stroke. Slot 2 is
                    // up in eighths (2 / 2 = 1) but down in sixteenths.
                    const bool up = m_sixteenths ? slot % 2 : (slot / 2) % 2;
                    p.setPen(colour);
                    const QString mark = (touch == QLatin1String("palm") ? QStringLiteral("PM") : QString())
                                         + (up ? QStringLiteral("\u2191") : QStringLiteral("\u2193"));
                    p.drawText(QRectF(x - slotWidth / 2, staffY - unit * 5.4, slotWidth, unit * 1.8), Qt::AlignCenter, mark);
                }
            } else {
                // A rest: a small hooked stroke, one flag per sixteenth.
                p.setPen(QPen(colour, 1.4, Qt::SolidLine, Qt::RoundCap));
                QPainterPath rest;
                rest.moveTo(x - unit * 0.35, staffY - unit * 0.9);
                rest.quadTo(x, staffY - unit * 0.5, x + unit * 0.35, staffY - unit * 0.9);
                rest.lineTo(x - unit * 0.1, staffY + unit * 0.9);
                if (m_sixteenths) {
                    rest.moveTo(x - unit * 0.45, staffY - unit * 0.2);
                    rest.quadTo(x - unit * 0.1, staffY + unit * 0.1, x + unit * 0.2, staffY - unit * 0.2);
                }
                // The glow or a slash head may have left a solid brush behind, which would fill
                // the open curves of the rest.
                p.setBrush(Qt::NoBrush);
                p.drawPath(rest);
            }
            if (m_counts) {
                QFont counts = p.font();
                counts.setBold(slot % 4 == 0);
                counts.setPixelSize(int(std::clamp(countsBand * 0.62, 8.0, 14.0)));
                // The smaller count font must not outlast this label, or the stroke marks of the
                // following slots would be drawn with it.
                p.save();
                p.setFont(counts);
                p.setPen(playingHere ? c.playing : c.muted);
                p.drawText(QRectF(x - slotWidth / 2, height - countsBand, slotWidth, countsBand), Qt::AlignCenter,
                           countLabel(slot));
                p.restore();
            }
        }
        // The beat's beam (two for sixteenths) over its notes.
        if (stemsX.size() >= 2) {
            // The beam runs from the first stem to the last, passing over any rests between them.
            // Strokes on slots 0 and 3 are thus joined across the whole beat.
            p.setPen(QPen(c.ink, std::max(2.0, unit * 0.4), Qt::SolidLine, Qt::FlatCap));
            p.drawLine(QPointF(stemsX.front(), staffY - unit * 3), QPointF(stemsX.back(), staffY - unit * 3));
            if (m_sixteenths)
                p.drawLine(QPointF(stemsX.front(), staffY - unit * 2.3), QPointF(stemsX.back(), staffY - unit * 2.3));
        } else if (stemsX.size() == 1) {
            p.setPen(QPen(c.ink, 1.4));
            const double sx = stemsX.front();
            p.drawLine(QPointF(sx, staffY - unit * 3), QPointF(sx + unit * 0.7, staffY - unit * 2.2));
            if (m_sixteenths)
                p.drawLine(QPointF(sx, staffY - unit * 2.4), QPointF(sx + unit * 0.7, staffY - unit * 1.6));
        }
    }
}

// The hand's motion: one arrow per slot of the grid, down on the beat side and up between,
// drawn strong where the hand strikes and faint where it passes the strings.
void Drawing::paintMotion(QPainter& p, double width, double height, const Colours& c) const {
    // The grid is the same as in the notation, with 16 arrows for sixteenths and 8 for eighths.
    const int step = m_sixteenths ? 1 : 2;
    const int count = 16 / step;
    const double countsBand = m_counts ? std::min(24.0, height * 0.16) : 0;
    const double slotWidth = (width - 12) / count;
    const double top = height * 0.12, bottom = height - countsBand - height * 0.08;
    const int playing = m_running ? int(((static_cast<qint64>(std::floor(m_phase)) % 16) + 16) % 16) : -1;

    // The strings, as six faint lines across.
    p.setPen(QPen(c.muted, 1));
    // The lines sit at 25 to 75 percent of the arrow's length, so each arrow starts and ends clear
    // of them.
    for (int s = 0; s < 6; ++s) {
        const double y = top + (bottom - top) * (0.25 + s * 0.1);
        p.drawLine(QPointF(6, y), QPointF(width - 6, y));
    }
    for (int i = 0; i < count; ++i) {
        const int slot = i * step;
        const double x = 6 + (i + 0.5) * slotWidth;
        // The index of the place is used, not the slot, which gives the same directions as the
        // notation in both subdivisions.
        const bool up = i % 2;
        const bool hit = m_hits[size_t(slot)] == 1;
        const bool playingHere = playing >= slot && playing < slot + step;
        QColor colour = playingHere ? c.playing : hit ? c.accent : c.muted;
        // Only a pass that is neither struck nor playing is faded; the playing place keeps its
        // full colour even on a silent step.
        if (!hit && !playingHere)
            colour.setAlphaF(0.45);
        const double from = up ? bottom : top, to = up ? top : bottom;
        const double headSize = std::min(slotWidth * 0.35, 12.0);
        p.setPen(QPen(colour, hit ? 4 : 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(x, from), QPointF(x, to));
        QPainterPath head;
        head.moveTo(x, to);
        // y grows downwards, so the base of the head lies below the tip of an up arrow and above
        // the tip of a down arrow.
        head.lineTo(x - headSize, to + (up ? headSize : -headSize));
        head.lineTo(x + headSize, to + (up ? headSize : -headSize));
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPath(head);
        // Silent slots show no mark even if an articulation is stored for them, and a gate has
        // none because apply sets all its slots to normal.
        if (hit && m_articulation[size_t(slot)] != QLatin1String("normal")) {
            p.setPen(colour);
            p.drawText(QRectF(x - slotWidth / 2, top - 16, slotWidth, 14), Qt::AlignCenter,
                       m_articulation[size_t(slot)] == QLatin1String("muted") ? QStringLiteral("\u00D7") : QStringLiteral("PM"));
        }
        if (m_counts) {
            p.setPen(playingHere ? c.playing : c.muted);
            p.drawText(QRectF(x - slotWidth / 2, height - countsBand, slotWidth, countsBand), Qt::AlignCenter, countLabel(slot));
        }
    }
}

} // namespace strumnotation
