#pragma once

// The lesson-diagram page shared by the app's diagram preview and the notaprint command:
// a 1200-wide canvas, its colours and drawing primitives, the lenient reading of a diagram
// description, and the bodies both draw the same way (chord grip, keyboard, fretboard,
// groove staff and groove table, title, caption and footer).
//
// Everything here is in page coordinates with the origin at the top-left and y downward.

#include "BatterloCore/Groove.h"
#include "Common/JsonFwd.h"

#include <QColor>
#include <QRectF>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

class QPainter;

namespace lessondiagram {

inline constexpr int kPageWidth = 1200;
inline constexpr int kStandardHeight = 900;

namespace colours {
QColor paper();
QColor ink();
QColor gold();   // accents: second labels, durations, highlights
QColor teal();   // grip dots and ordinary fretboard dots
QColor keyHighlight();
QColor grey();   // held or empty strum slots
} // namespace colours

// One entry of a description read by key: a missing key, or a value of another JSON type,
// counts as absent (and an absent list as empty).
class DiagramFields {
public:
    explicit DiagramFields(const common::json::Value& object);

    bool has(const char* key) const;
    std::optional<QString> string(const char* key) const;
    std::optional<std::int64_t> integer(const char* key) const;
    // nullopt when the key is absent or not an array of that element type.
    std::optional<QStringList> strings(const char* key) const;
    std::optional<std::vector<std::int64_t>> integers(const char* key) const;
    std::optional<std::vector<double>> numbers(const char* key) const;
    std::optional<std::vector<std::vector<std::int64_t>>> integerLists(const char* key) const;

    QStringList stringsOrEmpty(const char* key) const { return strings(key).value_or(QStringList{}); }
    std::vector<std::int64_t> integersOrEmpty(const char* key) const {
        return integers(key).value_or(std::vector<std::int64_t>{});
    }

private:
    const common::json::Value& m_object;
};

// A JSON integer (a whole number written with a fraction still counts), never a Boolean.
std::optional<std::int64_t> asInteger(const common::json::Value& value);

// The drawing surface and the primitives every body uses.
class DiagramPage {
public:
    DiagramPage(QPainter& painter, double height);

    QPainter& painter() { return m_painter; }
    double height() const { return m_height; }

    // One line laid out from the top of the frame (x, top, width, 1.5 × size), cut with "…".
    void text(const QString& text, double x, double top, double width, double size,
              const QColor& colour = colours::ink(), bool centred = false);
    // One monospaced line, its line box's lower-left corner at (x, bottom), never cut.
    void gridText(const QString& text, double x, double bottom, double size, const QColor& colour);
    void line(double x1, double y1, double x2, double y2, double width = 2);
    void dot(double cx, double cy, double radius, const QColor& colour);
    void fillRect(const QRectF& rect, const QColor& colour);
    void strokeRect(const QRectF& rect, const QColor& colour, double width);
    void strokeCircle(QPointF centre, double radius, const QColor& colour, double width);

private:
    QPainter& m_painter;
    double m_height;
};

inline const QStringList kGripStringNames{"E", "A", "D", "G", "B", "e"};
inline const QStringList kFretboardStringNames{"E", "A", "D", "G", "B", "E"};

void drawBackground(DiagramPage& page);
void drawTitle(DiagramPage& page, const QString& title);
// The notes joined by three spaces, above a chord or fretboard.
void drawNotesLine(DiagramPage& page, const QStringList& notes);
// Caption of the non-groove kinds, whole.
void drawCaption(DiagramPage& page, const QString& caption);
// Groove caption (first four " · " parts) and the legend of notation or of the text grid.
void drawGrooveCaption(DiagramPage& page, const QString& caption, bool hasNotationEntry);
void drawFooter(DiagramPage& page);

// A chord box whose top (nut) line is the frame's top edge. Draws nothing and returns false
// unless frets and names agree in count, the count is 1 to 8 and every fret lies in −1…24.
bool drawGrip(DiagramPage& page, const std::vector<std::int64_t>& frets, const QStringList& names,
              const QRectF& frame);

// A piano keyboard spanning the pitches (at most three octaves and a key), pitches highlighted.
// Draws nothing and returns false when the list is empty or a pitch lies outside 0…127.
bool drawKeyboard(DiagramPage& page, const std::vector<std::int64_t>& pitches);

// The highest fret a grip or a fretboard marker may name.
inline constexpr std::int64_t kHighestFret = 24;

enum class FretboardResult { drawn, tooManyStrings, invalidMarker };
// Strings, frets and dots of a scale or pattern; stops at the first bad dot (a string index
// outside the names, a fret below 0 or above kHighestFret, not exactly three values).
FretboardResult drawFretboard(DiagramPage& page, const std::vector<std::vector<std::int64_t>>& dots,
                              const QStringList& stringNames, std::optional<std::int64_t> tonic);

// What a groove diagram can draw: four bars, as staff or as a text grid of six lanes a bar.
inline constexpr qint64 kMaxNotationBars = 4;
inline constexpr qsizetype kMaxGridRows = 24;
// The tallest page: four bars of grid or staff above the caption (1200 × 1340 pixels).
inline constexpr int kMaxPageHeight = 300 + 260 * int(kMaxNotationBars);

// The groove's notation when it is drawable here: 1–4 bars, 1–12 beats, a beat unit of 4 or 8,
// one subdivision of 2–4 per beat of every bar, at most 1200 notes.
bool isDrawableNotation(const batterlo::Groove& groove);
// The notation carried as groove JSON text, or nothing when it does not decode.
std::optional<batterlo::Groove> decodeNotation(const QString& text);

// Page height of a groove diagram: tall enough for six text rows per bar and, when the
// description carries drawable notation of `notationBars` bars, for every staff bar above
// the caption (a staff bar and a block of text rows take the same height). Both counts are
// bounded by what can be drawn before the height is worked out, so no description, however
// many rows it lists, asks for more than kMaxPageHeight.
double grooveCanvasHeight(qsizetype noteRows, std::optional<qint64> notationBars);

// One staff bar per groove bar, 230 apart from y 190, through the drum score renderer.
void drawGrooveStaff(DiagramPage& page, const batterlo::Groove& groove);

enum class GrooveGridResult { drawn, invalidGrid, missingCounts };
enum class GridFace { monospaced, proportional };
// The text table: six lane rows per bar, 260 apart, with the bar's count line above.
GrooveGridResult drawGrooveGrid(DiagramPage& page, const QStringList& labels, const QStringList& rows,
                                const QStringList& counts, GridFace face);

// "%g bar" with the plural "s" unless the duration is exactly 1.
QString durationText(double duration);

} // namespace lessondiagram
