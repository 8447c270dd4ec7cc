#pragma once

// One bar of a strumming pattern in rhythm-slash notation, drawn from one string per slot
// (8 eighths or 16 sixteenths): "·" is no stroke, "×" a muted stroke, a text ending in "↑"
// an up-stroke, a text beginning "PM" palm-muted, anything else a down-stroke.

#include "Common/JsonFwd.h"

#include <QRectF>
#include <QStringList>

#include <vector>

class QPainter;

namespace batterlo {

class StrumScoreRenderer {
public:
    // One notated unit of the bar.
    struct Part {
        int start = 0;
        int units = 0;
        int flags = 0;
        bool rest = false;
        bool attack = false;
        bool open = false;
        bool stem = false;
        bool dotted = false;
        bool tieTo = false;
        int source = 0;

        bool operator==(const Part&) const = default;
        static Part fromJson(const common::json::Value& value);
        common::json::Value toJson() const;
    };

    static std::vector<Part> parts(const QStringList& strokes);
    static std::vector<std::vector<Part>> beamGroups(const std::vector<Part>& parts, int base);

    // The bar is laid out 680 units wide and scaled to the rectangle's width (y-down painter).
    static void draw(const QStringList& strokes, const QStringList& counts, const QString& label,
                     const QRectF& rect, QPainter& painter);
};

} // namespace batterlo
