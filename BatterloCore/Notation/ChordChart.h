#pragma once

// Chord chart (bars of chord names, four to a row) and the fret window of a chord grip.

#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

class QPainter;

namespace batterlo {

// Which fret a chord grip starts at and how many fret rows it shows.
struct ChordGripLayout {
    std::int64_t base = 1;
    std::int64_t rows = 4;

    ChordGripLayout() = default;
    // One fret per string; 0 or less is an unfretted string and is ignored.
    explicit ChordGripLayout(const std::vector<std::int64_t>& frets);

    // Vertical centre of the fret's row, as a fraction of the grid height from its top.
    double fraction(std::int64_t fret) const;

    bool operator==(const ChordGripLayout&) const = default;
};

class ChordChartRenderer {
public:
    // The part of one chord that falls inside one bar.
    struct Segment {
        QString chord;
        std::int64_t step = 0;
        double start = 0;
        double length = 0;
        double duration = 0;
        bool continued = false;

        bool operator==(const Segment&) const = default;
    };

    using Bars = std::vector<std::vector<Segment>>;

    // The chords split into bars, or nothing when the input cannot form a chart.
    static std::optional<Bars> bars(const QStringList& chords, const std::vector<double>& durations);

    // Height in chart units of the canvas a chart of these chords needs.
    static std::optional<std::int64_t> canvasHeight(const QStringList& chords, const std::vector<double>& durations);

    // Draws the chart scaled to the rectangle's width, top-left at the rectangle's top-left,
    // into a y-down painter. Bad input draws nothing.
    static void draw(const QStringList& chords, const std::vector<double>& durations,
                     const QStringList& timeSignatures, const QRectF& rect, QPainter& painter);

    // Numerator of a valid time-signature text ("3/4" → 3), or nothing.
    static std::optional<int> timeSignatureNumerator(const QString& text);
};

} // namespace batterlo
