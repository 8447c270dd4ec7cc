#pragma once

// One bar of a groove (or a range of its beats) as five-line percussion notation, laid out
// in a fixed logical space (160 units high, 184 with counts) and scaled down, never up, into
// the target rectangle of a y-down painter. Stateless; the painter's state is restored.

#include "BatterloCore/Groove.h"
#include "BatterloCore/Notation/NotationRhythm.h"

#include <QRectF>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class QPainter;

namespace batterlo {

// A half-open range of beat indices [first, second).
using BeatRange = std::pair<qint64, qint64>;

class DrumScoreRenderer {
public:
    static double measureHeight(bool showsCounts);
    static double firstNoteOffset(const Groove& groove, qint64 bar, qint64 startingBeat, bool compact);
    // The bar's beats split into consecutive ranges that each fit `width` in the compact layout.
    static std::vector<BeatRange> fittedBeatRanges(const Groove& groove, qint64 bar, double width);

    static void draw(const Groove& groove, qint64 bar, const QRectF& rect, QPainter& painter, bool showsCounts,
                     const QStringList& keyLabels = {}, bool showMeasureNumber = true, bool compactLayout = false,
                     std::optional<BeatRange> beatRange = std::nullopt);

    // Staff y of a role's note head.
    static double staffY(DrumRole role);
    // Beam-group number of every beat of a bar, from the groove's meter and the bar's subdivisions.
    static std::vector<qint64> pulseGroups(const Groove& groove, const std::vector<qint64>& subdivisions);
};

} // namespace batterlo
