/*
 * Lesson diagrams are made here in two stages: DiagramFields and asInteger turn loosely typed JSON
 * entries into typed optionals, and the drawing functions take decoded values and paint them
 * through DiagramPage, which works on the caller's QPainter. The background fills the whole page,
 * so it has to be painted before anything else. A groove page needs its height from
 * grooveCanvasHeight before the page is built, because captions and footer are placed upward from
 * the bottom edge. Grip, keyboard and groove grid test their input before the first stroke, while
 * the fretboard tests its markers as it draws them.
 */
#include "LessonDiagrams/LessonDiagram.h"

#include "Common/Json.h"
#include "BatterloCore/Notation/ChordChart.h"
#include "BatterloCore/Notation/DrumScoreRenderer.h"
#include "BatterloCore/Notation/NotationText.h"
#include "Common/Text.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace lessondiagram {
using namespace batterlo;

using notation::Face;
using common::json::Value;

namespace colours {
QColor paper() { return QColor::fromRgbF(0.98f, 0.96f, 0.90f); }
QColor ink() { return QColor::fromRgbF(0.09f, 0.12f, 0.10f); }
QColor gold() { return QColor::fromRgbF(0.67f, 0.34f, 0.19f); }
QColor teal() { return QColor::fromRgbF(0.12f, 0.39f, 0.36f); }
QColor keyHighlight() { return QColor::fromRgbF(0.88f, 0.68f, 0.43f); }
QColor grey() { return QColor::fromRgbF(0.5f, 0.5f, 0.5f); }
} // namespace colours

// ---- reading a description ----

std::optional<std::int64_t> asInteger(const Value& v) {
    // nlohmann counts unsigned values as integers too, so those are checked first.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        // From 2^63 upward the cast below would come out negative, so such a value counts as
        // absent.
        if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return std::int64_t(u);
    }
    if (v.is_number_integer())
        return v.get<std::int64_t>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // Accepts 3.0 as 3 but refuses 3.5, NaN and infinity. The bound stays just inside the
        // int64 limit of about 9.223e18, because converting a double beyond it is undefined
        // behaviour.
        if (std::isfinite(d) && std::floor(d) == d && d >= -9.2e18 && d <= 9.2e18)
            return std::int64_t(d);
    }
    return std::nullopt;
}

// Only a reference is kept, so the JSON value must outlive this reader.
DiagramFields::DiagramFields(const Value& object) : m_object(object) {}

// The readers below call this before indexing, because nlohmann's const operator[] requires the
// key to exist. A key holding null counts as present here, and the typed readers then refuse it.
bool DiagramFields::has(const char* key) const { return m_object.is_object() && m_object.contains(key); }

std::optional<QString> DiagramFields::string(const char* key) const {
    if (!has(key) || !m_object[key].is_string())
        return std::nullopt;
    return QString::fromStdString(m_object[key].get<std::string>());
}

std::optional<std::int64_t> DiagramFields::integer(const char* key) const {
    if (!has(key))
        return std::nullopt;
    return asInteger(m_object[key]);
}

// One element of another type discards the whole list, so ["E", 5] gives nullopt rather than a
// shortened list whose positions have shifted. An empty array is a present, empty list.
std::optional<QStringList> DiagramFields::strings(const char* key) const {
    if (!has(key) || !m_object[key].is_array())
        return std::nullopt;
    QStringList out;
    for (const Value& e : m_object[key]) {
        if (!e.is_string())
            return std::nullopt;
        out.push_back(QString::fromStdString(e.get<std::string>()));
    }
    return out;
}

std::optional<std::vector<std::int64_t>> DiagramFields::integers(const char* key) const {
    if (!has(key) || !m_object[key].is_array())
        return std::nullopt;
    std::vector<std::int64_t> out;
    for (const Value& e : m_object[key]) {
        const auto i = asInteger(e);
        if (!i)
            return std::nullopt;
        out.push_back(*i);
    }
    return out;
}

std::optional<std::vector<double>> DiagramFields::numbers(const char* key) const {
    if (!has(key) || !m_object[key].is_array())
        return std::nullopt;
    std::vector<double> out;
    for (const Value& e : m_object[key]) {
        if (!e.is_number())
            return std::nullopt;
        out.push_back(e.get<double>());
    }
    return out;
}

// A bad value at either level refuses everything, as in [[0, 3, 7], 5]. Inner lengths are not
// checked here; drawFretboard tests each marker for its three values.
std::optional<std::vector<std::vector<std::int64_t>>> DiagramFields::integerLists(const char* key) const {
    if (!has(key) || !m_object[key].is_array())
        return std::nullopt;
    std::vector<std::vector<std::int64_t>> out;
    for (const Value& list : m_object[key]) {
        if (!list.is_array())
            return std::nullopt;
        std::vector<std::int64_t> inner;
        for (const Value& e : list) {
            const auto i = asInteger(e);
            if (!i)
                return std::nullopt;
            inner.push_back(*i);
        }
        out.push_back(std::move(inner));
    }
    return out;
}

// ---- primitives ----

DiagramPage::DiagramPage(QPainter& painter, double height) : m_painter(painter), m_height(height) {
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
}

void DiagramPage::text(const QString& text, double x, double top, double width, double size, const QColor& colour,
                       bool centred) {
    // Placed as notation::drawTextInFrame places it, with one font and one measurement: a page
    // draws dozens of these, and every measurement shapes the line again.
    if (text.isEmpty())
        return;
    const QPaintDevice* device = m_painter.device();
    const QFont font = notation::font(Face::sans, size, device);
    const QFontMetricsF metrics(font, device);
    QString line = text;
    double advance = metrics.horizontalAdvance(text);
    // The elided line has its own width, so it is measured again; centring with the old advance
    // would start it left of the frame.
    if (advance > width) {
        line = metrics.elidedText(text, Qt::ElideRight, width);
        advance = metrics.horizontalAdvance(line);
    }
    const double left = centred ? x + (width - advance) / 2 : x;
    m_painter.save();
    m_painter.setFont(font);
    m_painter.setPen(QPen(colour));
    m_painter.drawText(QPointF(left, top + metrics.ascent()), line);
    m_painter.restore();
}

void DiagramPage::gridText(const QString& text, double x, double bottom, double size, const QColor& colour) {
    const QFontMetricsF m(notation::font(Face::mono, size, m_painter.device()), m_painter.device());
    notation::drawTextAtBaseline(m_painter, text, QPointF(x, bottom - m.descent()), Face::mono, size, colour);
}

// Unlike text, the shape primitives leave their pen and brush set on the painter, so each one that
// uses them sets both. Without NoBrush, an outline drawn after a dot would be filled with the
// dot's colour.
void DiagramPage::line(double x1, double y1, double x2, double y2, double width) {
    m_painter.setPen(QPen(colours::ink(), width, Qt::SolidLine, Qt::FlatCap));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void DiagramPage::dot(double cx, double cy, double radius, const QColor& colour) {
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(colour);
    m_painter.drawEllipse(QPointF(cx, cy), radius, radius);
}

void DiagramPage::fillRect(const QRectF& rect, const QColor& colour) { m_painter.fillRect(rect, colour); }

void DiagramPage::strokeRect(const QRectF& rect, const QColor& colour, double width) {
    m_painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(rect);
}

void DiagramPage::strokeCircle(QPointF centre, double radius, const QColor& colour, double width) {
    m_painter.setPen(QPen(colour, width));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawEllipse(centre, radius, radius);
}

// ---- page furniture ----

void drawBackground(DiagramPage& page) { page.fillRect(QRectF(0, 0, kPageWidth, page.height()), colours::paper()); }

void drawTitle(DiagramPage& page, const QString& title) { page.text(title, 50, 101.5, 1100, 39); }

void drawNotesLine(DiagramPage& page, const QStringList& notes) {
    page.text(notes.join(QStringLiteral("   ")), 55, 201.5, 1090, 29);
}

void drawCaption(DiagramPage& page, const QString& caption) {
    page.text(caption, 50, page.height() - 86.5, 1100, 21);
}

void drawGrooveCaption(DiagramPage& page, const QString& caption, bool hasNotationEntry) {
    const QString separator = QStringLiteral(" \u00B7 ");
    const QStringList parts = caption.split(separator);
    page.text(parts.mid(0, 4).join(separator), 50, page.height() - 112, 1100, 18);
    const QString legend =
        hasNotationEntry
            ? QStringLiteral("\u00D7 cymbal \u00B7 > accent \u00B7 ( ) ghost \u00B7 grace note: flam \u00B7 Stick lane: "
                             "cross-stick")
            : QStringLiteral("\u2022 normal \u00B7 > accent \u00B7 (\u2022) ghost \u00B7 \u00D7 cross \u00B7 \u25CB open "
                             "\u00B7 \u25C7 ride \u00B7 \u2733 crash \u00B7 \u2022\u2022 flam");
    page.text(legend, 50, page.height() - 82, 1100, 18);
}

void drawFooter(DiagramPage& page) {
    page.text(QStringLiteral("Veltrane \u00B7 Lesson material"), 50, page.height() - 29, 1100, 16);
}

// ---- grip and keyboard ----

bool drawGrip(DiagramPage& page, const std::vector<std::int64_t>& frets, const QStringList& names,
              const QRectF& frame) {
    const std::size_t n = frets.size();
    if (n != std::size_t(names.size()) || n < 1 || n > 8)
        return false;
    if (std::any_of(frets.begin(), frets.end(), [](std::int64_t f) { return f < -1 || f > 24; }))
        return false;
    const ChordGripLayout layout(frets);
    const double X = frame.left(), Y = frame.top(), W = frame.width(), h = frame.height();
    const double rows = double(layout.rows);
    // A base of 1 gets the thick nut line; a higher box has a thin top edge and its base number
    // beside the first row.
    page.line(X, Y, X + W, Y, layout.base == 1 ? 4 : 1);
    for (std::int64_t k = 1; k <= layout.rows; ++k)
        page.line(X, Y + h * double(k) / rows, X + W, Y + h * double(k) / rows, 1);
    for (std::size_t s = 0; s < n; ++s) {
        // Six strings in a width of 300 stand 60 apart. The divisor is held at 1 so that a single
        // string lands on the left edge instead of dividing zero by zero.
        const double x = X + W * double(s) / double(std::max<std::size_t>(n - 1, 1));
        page.line(x, Y, x, Y + h, 2);
        const std::int64_t fret = frets[s];
        // An open string (0) gets a ring and −1 a cross, both above the top line; only fretted
        // strings are placed by layout.fraction.
        if (fret < 1)
            page.text(fret == 0 ? QStringLiteral("\u25CB") : QStringLiteral("\u00D7"), x - 18, Y - 38, 36, 22,
                      colours::ink(), true);
        else
            page.dot(x, Y + layout.fraction(fret) * h, 8, colours::teal());
        page.text(names[qsizetype(s)], x - 18, Y + h + 14, 36, 16, colours::ink(), true);
    }
    if (layout.base >= 2)
        page.text(QString::number(layout.base), X - 45, Y + h / (2 * rows) - 17, 35, 18, colours::ink(), true);
    return true;
}

bool drawKeyboard(DiagramPage& page, const std::vector<std::int64_t>& pitches) {
    if (pitches.empty())
        return false;
    if (std::any_of(pitches.begin(), pitches.end(), [](std::int64_t p) { return p < 0 || p > 127; }))
        return false;
    const auto [lowest, highest] = std::minmax_element(pitches.begin(), pitches.end());
    // Runs from the C at or below the lowest pitch to the C after the highest, cut at three
    // octaves. For 60, 64 and 67 that is 60 to 72; for 48 and 100 it stops at 84, and 100 gets no
    // key.
    const std::int64_t low = 12 * (*lowest / 12);
    const std::int64_t high = std::min<std::int64_t>(12 * (*highest / 12) + 12, low + 36);
    auto isBlack = [](std::int64_t k) {
        const auto pc = k % 12;
        return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
    };
    auto lit = [&](std::int64_t k) { return std::find(pitches.begin(), pitches.end(), k) != pitches.end(); };
    std::vector<std::int64_t> whites;
    for (std::int64_t k = low; k <= high; ++k)
        if (!isBlack(k))
            whites.push_back(k);
    const double w = 1050.0 / double(whites.size());
    for (std::size_t t = 0; t < whites.size(); ++t) {
        const std::int64_t k = whites[t];
        const QRectF key(75 + double(t) * w, 400, w, 230);
        page.fillRect(key, lit(k) ? colours::keyHighlight() : QColor(Qt::white));
        page.strokeRect(key, colours::ink(), 1);
        if (k % 12 == 0)
            page.text(QStringLiteral("C") + QString::number(k / 12 - 1), 75 + double(t) * w, 646, w, 16,
                      colours::ink(), true);
    }
    // Black keys need a second pass because they overlap two white ones, whose fill would
    // otherwise cover them.
    for (std::int64_t k = low; k <= high; ++k) {
        if (!isBlack(k))
            continue;
        const auto below = std::count_if(whites.begin(), whites.end(), [k](std::int64_t white) { return white < k; });
        // Centres the key on the border after the white keys below it. In the range 60 to 72, w is
        // 131.25; pitch 61 has one white key below, so the border is at 206.25 and the key starts
        // at 166.875.
        const double left = 75 + double(below) * w - 0.3 * w;
        page.fillRect(QRectF(left, 400, 0.6 * w, 130), lit(k) ? colours::gold() : colours::ink());
    }
    page.text(QStringLiteral("Highlighted keys follow the ordered notes above"), 75, 687, 1050, 22);
    return true;
}

// ---- fretboard ----

FretboardResult drawFretboard(DiagramPage& page, const std::vector<std::vector<std::int64_t>>& dots,
                              const QStringList& stringNames, std::optional<std::int64_t> tonic) {
    const QStringList names = stringNames.isEmpty() ? kFretboardStringNames : stringNames;
    if (names.size() > 8)
        return FretboardResult::tooManyStrings;
    const auto n = names.size();

    // Only frets a marker may carry take part in the window, so an absurd fret from outside
    // cannot stretch it into millions of fret lines; such a dot is refused below.
    std::optional<std::int64_t> lowest, highest;
    for (const auto& d : dots) {
        if (d.size() < 2 || d[1] < 0 || d[1] > kHighestFret)
            continue;
        const std::int64_t fret = d[1];
        highest = highest ? std::max(*highest, fret) : fret;
        // Open strings count towards the highest fret only; as the lowest they would pull the
        // window down to the nut for a pattern played far up the neck.
        if (fret > 0)
            lowest = lowest ? std::min(*lowest, fret) : fret;
    }
    // Frets 5 to 8 give start 4 and end 8; open strings alone give 0 to 4. The window is at least
    // four frets long, so the divisions by span are defined.
    const std::int64_t start = std::max<std::int64_t>(lowest.value_or(1) - 1, 0);
    const std::int64_t end = std::max(start + 4, highest.value_or(4));
    const double span = double(end - start);
    // Half a fret back puts the marker between two fret lines: with start 4 and span 4, fret 5
    // lands at 287.5, midway between the lines at 180 and 395.
    auto fretX = [&](std::int64_t f) { return 180 + (double(f - start) - 0.5) * 860 / span; };
    auto stringY = [&](qsizetype s) { return 660 - 290 * double(s) / double(std::max<qsizetype>(n - 1, 1)); };

    for (qsizetype s = 0; s < n; ++s) {
        const double y = stringY(s);
        page.line(180, y, 1040, y, 2);
        page.text(names[s], 110, y - 18, 50, 22);
    }
    for (std::int64_t k = 0; k <= end - start; ++k) {
        const double x = 180 + 860 * double(k) / span;
        page.line(x, 660, x, 370, 2);
    }
    for (std::int64_t f = start + 1; f <= end; ++f)
        page.text(QString::number(f), fretX(f) - 25, 703, 50, 18, colours::ink(), true);
    if (std::any_of(dots.begin(), dots.end(), [](const auto& d) { return d.size() >= 2 && d[1] == 0; }))
        page.text(QStringLiteral("0"), 120, 703, 50, 18, colours::ink(), true);

    for (const auto& d : dots) {
        // Tested while drawing, so on invalidMarker the board and the dots before the bad one are
        // already on the page.
        if (d.size() != 3 || d[0] < 0 || d[0] >= n || d[1] < 0 || d[1] > kHighestFret)
            return FretboardResult::invalidMarker;
        const double x = d[1] == 0 ? 145 : fretX(d[1]);
        page.dot(x, stringY(qsizetype(d[0])), 12, tonic && *tonic == d[2] ? colours::gold() : colours::teal());
    }
    return FretboardResult::drawn;
}

// ---- grooves ----

bool isDrawableNotation(const Groove& g) {
    if (g.bars < 1 || g.bars > kMaxNotationBars || g.beats < 1 || g.beats > 12)
        return false;
    if (g.denominator != 4 && g.denominator != 8)
        return false;
    // The ranges tested above hold this product to at most 48, so keep them ahead of it.
    if (qint64(g.subdivisions.size()) != g.bars * g.beats)
        return false;
    if (std::any_of(g.subdivisions.begin(), g.subdivisions.end(), [](qint64 s) { return s < 2 || s > 4; }))
        return false;
    return g.notes.size() <= 1200;
}

std::optional<Groove> decodeNotation(const QString& text) {
    // Covers both malformed JSON and a groove that fromJson rejects by throwing. A decoded groove
    // may still be undrawable, which isDrawableNotation tests separately.
    try {
        return Groove::fromJson(common::json::parse(text.toUtf8()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

double grooveCanvasHeight(qsizetype noteRows, std::optional<qint64> notationBars) {
    // More rows than a grid holds are refused when the body is drawn; they never size the page.
    const qsizetype rows = std::clamp<qsizetype>(noteRows, 0, kMaxGridRows);
    // Whole-number division gives an incomplete block of rows no height. Twelve rows need 820 and
    // get the standard 900; eighteen get 1080; 24 get 1340, where the last grid line at y 1192
    // clears the caption at 1228.
    double height = std::max(double(kStandardHeight), 300.0 + 260.0 * double(rows / 6));
    if (notationBars)
        height = std::max(height, 300.0 + 260.0 * double(std::clamp<qint64>(*notationBars, 0, kMaxNotationBars)));
    return std::min(height, double(kMaxPageHeight));
}

// The bar count is taken as it stands, so isDrawableNotation has to be asked first. A fourth bar
// spans y 880 to 1070, which needs the page height from grooveCanvasHeight.
void drawGrooveStaff(DiagramPage& page, const Groove& groove) {
    QPainter& painter = page.painter();
    painter.save();
    for (qint64 bar = 0; bar < groove.bars; ++bar)
        DrumScoreRenderer::draw(groove, bar, QRectF(45, 190 + 230 * double(bar), 1110, 190), painter, true, {}, true,
                                false, std::nullopt);
    painter.restore();
}

GrooveGridResult drawGrooveGrid(DiagramPage& page, const QStringList& labels, const QStringList& rows,
                                const QStringList& counts, GridFace face) {
    const auto n = labels.size();
    if (n < 6 || n > kMaxGridRows || n % 6 != 0 || rows.size() != n)
        return GrooveGridResult::invalidGrid;
    if (counts.size() != n / 6)
        return GrooveGridResult::missingCounts;
    qsizetype longest = 0;
    for (const QString& row : rows)
        longest = std::max(longest, common::text::characterCount(row));
    // One size serves all rows, so monospaced columns line up from lane to lane. It allows 0.65 of
    // the size per character: 80 characters give about 16.5, while up to 60 keep the full 22.
    const double size = std::min(22.0, 860.0 / (double(std::max<qsizetype>(longest, 1)) * 0.65));
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype b = i / 6, r = i % 6;
        // The bottom of the lane's text. Index 13 is block 2, row 1, counted from zero: 250 + 520
        // + 32 = 802.
        const double t = 250 + 260 * double(b) + 32 * double(r);
        if (r == 0) {
            if (face == GridFace::monospaced)
                page.gridText(counts[b], 290, t - 38, size, colours::gold());
            else
                page.text(counts[b], 290, t - 38 - 1.5 * size, 850, size, colours::gold());
        }
        page.text(labels[i], 45, t - 27, 240, 18);
        // gridText takes the bottom of the line and text the top, so the proportional face steps
        // up by its frame height of 1.5 × size.
        if (face == GridFace::monospaced)
            page.gridText(rows[i], 290, t, size, colours::ink());
        else
            page.text(rows[i], 290, t - 1.5 * size, 850, size);
        page.line(290, t + 2, 1140, t + 2, 0.5);
    }
    return GrooveGridResult::drawn;
}

QString durationText(double duration) {
    char buffer[64];
    // %g drops trailing zeros, so 2.0 reads "2 bars" and 0.5 reads "0.5 bars".
    std::snprintf(buffer, sizeof buffer, "%g", duration);
    return QString::fromLatin1(buffer) + (duration == 1 ? QStringLiteral(" bar") : QStringLiteral(" bars"));
}

} // namespace lessondiagram
